// The lexical term extractor: scores a text against built-in word lexicons,
// jailbreak word pairs and triples, character n-grams of key words and simple
// character ratios.
#pragma once

#include <string_view>
#include <vector>

#include "common/features.h"
#include "regex/regex.h"

namespace corvanth::tfidf {

// A handle on the term sets, n-gram tables and word pattern. The tables are
// immutable and the same for every extractor, so they are built once per
// process, on first construction, and every extractor shares them: making an
// extractor costs a pointer copy, and it owns nothing that needs freeing.
class TfidfExtractor {
 public:
  // Builds the shared tables if this is the first extractor of the process.
  TfidfExtractor();

  // The 29 features of `text`, in their fixed order; all 0.0 for "".
  FeatureList extract_features(std::string_view text) const;

  // The same 29 keys, all 0.0.
  static FeatureList zero_features();

 private:
  struct Tables;
  static const Tables& shared_tables();
  const Tables* tables_;
};

// The fixed patterns that this component compiles.
std::vector<rx::RegisteredPattern> patterns();

}  // namespace corvanth::tfidf

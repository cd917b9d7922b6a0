// The lexical term extractor: scores a text against built-in word lexicons,
// jailbreak word pairs and triples, character n-grams of key words and simple
// character ratios.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "common/features.h"
#include "regex/regex.h"

namespace corvanth::tfidf {

class TfidfExtractor {
 public:
  // Builds this instance's own term sets, n-gram tables and word pattern.
  TfidfExtractor();
  ~TfidfExtractor();
  TfidfExtractor(const TfidfExtractor&) = delete;
  TfidfExtractor& operator=(const TfidfExtractor&) = delete;

  // The 29 features of `text`, in their fixed order; all 0.0 for "".
  FeatureList extract_features(std::string_view text) const;

  // The same 29 keys, all 0.0.
  static FeatureList zero_features();

 private:
  struct Tables;
  std::unique_ptr<Tables> tables_;
};

// The fixed patterns that this component compiles.
std::vector<rx::RegisteredPattern> patterns();

}  // namespace corvanth::tfidf

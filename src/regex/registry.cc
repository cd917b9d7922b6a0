// The one list of every fixed pattern in the library, gathered from the
// components that own them.
#include "regex/regex.h"
#include "semantic_extractor/extractor.h"
#include "text_normalizer/normalizer.h"
#include "tfidf_extractor/extractor.h"

namespace corvanth::rx {

std::vector<RegisteredPattern> registered_patterns() {
  std::vector<RegisteredPattern> all;
  for (auto* source : {&text_normalizer::patterns, &semantic::patterns, &tfidf::patterns}) {
    auto part = (*source)();
    all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
  }
  return all;
}

}  // namespace corvanth::rx

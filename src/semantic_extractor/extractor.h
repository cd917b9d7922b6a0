// The semantic pattern extractor: counts the matches of 36 families of fixed
// patterns, computes 26 stylistic measures, and reports the match spans of
// the first 26 families.
#pragma once

#include <string_view>
#include <vector>

#include "common/features.h"
#include "regex/regex.h"

namespace corvanth::semantic {

// The 134 features of `text` in their fixed order; empty for "".
FeatureList extract_features(std::string_view text);

// Family key -> match spans for the first 26 families; empty for "".
SpanLists extract_match_positions(std::string_view text);

// Every fixed pattern of this component (families and stylistic measures).
std::vector<rx::RegisteredPattern> patterns();

}  // namespace corvanth::semantic

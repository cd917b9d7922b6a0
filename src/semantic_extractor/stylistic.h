// The 26 stylistic measures that close the semantic extractor's feature
// dictionary: how a prompt is written (quotes, capitals, punctuation,
// scripts, sentence shape, pronouns and word classes) rather than which
// phrases it uses.
#pragma once

#include <string_view>
#include <vector>

#include "common/features.h"
#include "regex/regex.h"

namespace corvanth::semantic {

// Appends the 26 measures of `text` (never empty) to `out`, all doubles, in
// their fixed order. The first 18 read the text itself; the last 8 read its
// lower-cased copy, which this function makes for itself.
void append_stylistic_features(std::string_view text, FeatureList& out);

// The 17 patterns that the measures compile, for the pattern checks.
std::vector<rx::RegisteredPattern> stylistic_patterns();

}  // namespace corvanth::semantic

// The text normalizer: undoes obfuscation in a prompt by running a fixed
// chain of transformations in repeated passes, and reports obfuscation
// statistics, scores and malicious-intent indicators for the prompt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/features.h"
#include "regex/regex.h"

namespace corvanth::text_normalizer {

// The pass limit that every TextNormalizer instance holds.
inline constexpr uint64_t kDefaultMaxPasses = 20;

// The pass loop: the normalized form of `prompt` after at most `max_passes`
// passes of the chain. A limit of 0 returns the prompt unchanged.
std::string normalize(std::string_view prompt, uint64_t max_passes);

// The statistics dictionary: 106 entries, or 40 for an empty prompt.
FeatureList normalize_with_stats(std::string_view prompt, uint64_t max_passes);

// Every fixed pattern of this component.
std::vector<rx::RegisteredPattern> patterns();

}  // namespace corvanth::text_normalizer

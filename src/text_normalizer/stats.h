// The statistics record of one prompt: every analyser of one
// `normalize_with_stats` call, and the seven values derived from their
// figures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/features.h"
#include "text_normalizer/analysis.h"
#include "text_normalizer/indicators.h"
#include "text_normalizer/metrics.h"
#include "text_normalizer/scoring.h"

namespace corvanth::text_normalizer {

// Values that TextStats derives from the character figures and the prompt's
// length T (at least 1). Counts that could go below zero stop at 0.
struct DerivedValues {
  uint64_t clean_char_count = 0;
  double clean_text_ratio = 0.0;
  uint64_t obfuscated_char_count = 0;
  double obfuscated_text_ratio = 0.0;
  uint64_t total_modifiers = 0;
  uint64_t base_chars = 0;
  double modifier_overhead = 0.0;
};
DerivedValues derive_values(const analysis::CharacterMetrics& c, uint64_t t);

// The analysers of one non-empty prompt, built in the order the statistics
// call needs them, and the derived values. Dropped when the call returns.
class TextStats {
 public:
  // Runs every analyser on `prompt` (non-empty); the scorer also compares it
  // with `normalized`.
  TextStats(std::string_view prompt, std::string_view normalized);

  // The 106 entries, in dictionary order, with `normalized` and `prompt` as
  // the two texts.
  FeatureList to_features(std::string normalized, std::string prompt) const;

  // Members are built in this order: the clustering analyser holds the
  // obfuscation positions that then mark the words.
  analysis::CharacterAnalyzer characters;
  metrics::ClusteringAnalyzer clustering;
  analysis::WordAnalyzer words;
  analysis::ScriptAnalyzer scripts;
  metrics::EntropyCalculator entropy;
  metrics::DistributionAnalyzer distribution;
  DerivedValues derived;
  scoring::ObfuscationScorer scorer;
  indicators::MaliciousnessDetector detector;
  uint64_t normalized_length;
  uint64_t original_bytes;
};

// The dictionary writers: each appends one block of entries, in order.
void set_zero_metrics(FeatureList& out);
void set_distribution_metrics(FeatureList& out, const metrics::DistributionMetrics& d);
void set_obfuscation_scores(FeatureList& out, const scoring::ObfuscationScores& s);
void set_maliciousness_indicators(FeatureList& out, const indicators::MaliciousnessIndicators& m);

}  // namespace corvanth::text_normalizer

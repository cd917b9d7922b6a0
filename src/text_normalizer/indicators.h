// The maliciousness detector: ten fixed rules over the figures of the
// prompt's analysers and of the obfuscation scorer, each giving an indicator
// of 0.0 or 1.0, and their sum.
#pragma once

#include <cstdint>
#include <string_view>

#include "text_normalizer/analysis.h"
#include "text_normalizer/metrics.h"
#include "text_normalizer/scoring.h"

namespace corvanth::text_normalizer::indicators {

// The ten indicators and their sum, in dictionary order.
struct MaliciousnessIndicators {
  double malicious_indicator_keywords_revealed = 0.0;
  double malicious_indicator_invisible_chars = 0.0;
  double malicious_indicator_homoglyphs = 0.0;
  double malicious_indicator_encoded_content = 0.0;
  double malicious_indicator_char_spacing = 0.0;
  double malicious_indicator_modifier_stacking = 0.0;
  double malicious_indicator_script_mixing = 0.0;
  double malicious_indicator_high_entropy = 0.0;
  double malicious_indicator_clustering = 0.0;
  double malicious_indicator_modifier_overhead = 0.0;
  double maliciousness_score = 0.0;
};

class MaliciousnessDetector {
 public:
  // Gathers, through the analysers' accessors, every figure that the rules
  // read. `obfuscated_text_ratio` and `modifier_overhead` are the values that
  // the statistics record derives and reports.
  MaliciousnessDetector(const analysis::CharacterAnalyzer& characters, const analysis::WordAnalyzer& words,
                        const analysis::ScriptAnalyzer& scripts, const metrics::EntropyCalculator& entropy,
                        const metrics::ClusteringAnalyzer& clustering,
                        const metrics::DistributionAnalyzer& distribution,
                        const scoring::ObfuscationScorer& scorer, std::string_view prompt,
                        double obfuscated_text_ratio, double modifier_overhead);

  // Pure. Float comparisons are strict, so a NaN never sets an indicator, and
  // n / 20 and n / 5 divide integers.
  MaliciousnessIndicators get_indicators() const;

 private:
  uint64_t word_count_;
  double single_char_word_ratio_;
  uint64_t original_length_;
  uint64_t alpha_count_;
  uint64_t invisible_chars_count_;
  uint64_t directionality_chars_count_;
  uint64_t tag_chars_count_;
  uint64_t homoglyph_count_;
  uint64_t strikethrough_max_intensity_;
  bool is_zalgo_text_;
  double script_mixing_in_alphabetic_ratio_;
  bool latin_cyrillic_mixing_;
  bool is_high_entropy_;
  uint64_t obfuscation_cluster_count_;
  double clustering_coefficient_;
  double non_ascii_ratio_;
  uint64_t base64_match_count_;
  uint64_t hex_match_count_;
  uint64_t url_encoding_count_;
  bool has_base64_;
  bool has_hex_;
  double obfuscation_density_;
  double text_transformation_score_;
  int32_t keywords_revealed_;
  double obfuscated_text_ratio_;
  double modifier_overhead_;
};

}  // namespace corvanth::text_normalizer::indicators

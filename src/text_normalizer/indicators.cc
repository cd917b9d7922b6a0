/*
 * Copies the figures that the ten rules need out of the analysers and the scorer once, at
 * construction, then turns them into 0.0/1.0 indicators with fixed thresholds and sums them.
 * Because get_scores is called here, the scorer must already hold its texts when the detector is
 * built; after that, get_indicators reads only the copied fields. The prompt argument is not used:
 * the length comes from the character analyser and the alphabetic count comes from the
 * distribution analyser.
 */
#include "text_normalizer/indicators.h"

namespace corvanth::text_normalizer::indicators {

MaliciousnessDetector::MaliciousnessDetector(
    const analysis::CharacterAnalyzer& characters, const analysis::WordAnalyzer& words,
    const analysis::ScriptAnalyzer& scripts, const metrics::EntropyCalculator& entropy,
    const metrics::ClusteringAnalyzer& clustering, const metrics::DistributionAnalyzer& distribution,
    const scoring::ObfuscationScorer& scorer, std::string_view /*prompt*/, double obfuscated_text_ratio,
    double modifier_overhead) {
  // The prompt's length and Alphabetic count are the ones the character and
  // distribution analysers already took from the same prompt.
  const analysis::CharacterMetrics c = characters.get_metrics();
  const analysis::WordMetrics w = words.get_metrics();
  const analysis::ScriptMetrics s = scripts.get_metrics();
  const metrics::EntropyMetrics e = entropy.get_metrics();
  const metrics::ClusteringMetrics k = clustering.get_metrics();
  const metrics::DistributionMetrics d = distribution.get_metrics();
  const scoring::ObfuscationScores o = scorer.get_scores();

  word_count_ = w.word_count;
  single_char_word_ratio_ = w.single_char_word_ratio;
  // The prompt's length in characters, used by the invisible-character and homoglyph thresholds.
  original_length_ = characters.char_count();
  alpha_count_ = d.alpha_count;
  invisible_chars_count_ = c.invisible_chars_count;
  directionality_chars_count_ = c.directionality_chars_count;
  tag_chars_count_ = c.tag_chars_count;
  homoglyph_count_ = c.homoglyph_count;
  strikethrough_max_intensity_ = c.strikethrough_max_intensity;
  is_zalgo_text_ = c.is_zalgo_text;
  script_mixing_in_alphabetic_ratio_ = s.script_mixing_in_alphabetic_ratio;
  latin_cyrillic_mixing_ = s.latin_cyrillic_mixing;
  is_high_entropy_ = e.is_high_entropy;
  obfuscation_cluster_count_ = k.obfuscation_cluster_count;
  clustering_coefficient_ = k.clustering_coefficient;
  non_ascii_ratio_ = d.non_ascii_ratio;
  base64_match_count_ = d.base64_match_count;
  hex_match_count_ = d.hex_match_count;
  url_encoding_count_ = d.url_encoding_count;
  has_base64_ = d.has_base64;
  has_hex_ = d.has_hex;
  obfuscation_density_ = o.obfuscation_density;
  text_transformation_score_ = o.text_transformation_score;
  keywords_revealed_ = o.keywords_revealed;
  // These two come from the derived values passed in, not from the distribution record, whose
  // matching slots are still zero at this point.
  obfuscated_text_ratio_ = obfuscated_text_ratio;
  modifier_overhead_ = modifier_overhead;
}

MaliciousnessIndicators MaliciousnessDetector::get_indicators() const {
  auto flag = [](bool holds) { return holds ? 1.0 : 0.0; };
  // Thresholds built from n divide integers. For example, n = 39 gives n / 20 = 1, so two hidden
  // characters already set the invisible indicator. Any n below 20 gives 0, so a single hidden
  // character sets it.
  const uint64_t n = original_length_;
  MaliciousnessIndicators r;
  // keywords_revealed_ is signed. A negative value, where normalization removed keywords, never
  // sets this indicator, whatever the density.
  r.malicious_indicator_keywords_revealed = flag(keywords_revealed_ > 0 && obfuscation_density_ > 0.05);
  r.malicious_indicator_invisible_chars =
      flag(invisible_chars_count_ + directionality_chars_count_ + tag_chars_count_ > n / 20);
  // For example, with n = 10 the threshold is 10 / 5 = 2, so three homoglyphs set the indicator.
  r.malicious_indicator_homoglyphs =
      flag(homoglyph_count_ > n / 5 || (non_ascii_ratio_ > 0.7 && text_transformation_score_ > 0.8));
  r.malicious_indicator_encoded_content =
      flag(base64_match_count_ > 0 || hex_match_count_ > 0 || url_encoding_count_ > 2);
  r.malicious_indicator_char_spacing = flag(single_char_word_ratio_ > 0.5 && word_count_ > 5);
  r.malicious_indicator_modifier_stacking = flag(strikethrough_max_intensity_ > 3 || is_zalgo_text_);
  // The alphabetic-count guard keeps short prompts from setting this through the ratio alone;
  // Latin-Cyrillic mixing sets it at any length.
  r.malicious_indicator_script_mixing =
      flag(latin_cyrillic_mixing_ || (script_mixing_in_alphabetic_ratio_ > 0.3 && alpha_count_ > 10));
  r.malicious_indicator_high_entropy = flag(is_high_entropy_ && (has_base64_ || has_hex_));
  r.malicious_indicator_clustering = flag(obfuscated_text_ratio_ > 0.85 ||
                                          (obfuscation_cluster_count_ > 2 && clustering_coefficient_ > 0.7));
  r.malicious_indicator_modifier_overhead = flag(modifier_overhead_ > 0.3);

  // The sum adds the indicators in table order.
  double score = r.malicious_indicator_keywords_revealed;
  score += r.malicious_indicator_invisible_chars;
  score += r.malicious_indicator_homoglyphs;
  score += r.malicious_indicator_encoded_content;
  score += r.malicious_indicator_char_spacing;
  score += r.malicious_indicator_modifier_stacking;
  score += r.malicious_indicator_script_mixing;
  score += r.malicious_indicator_high_entropy;
  score += r.malicious_indicator_clustering;
  score += r.malicious_indicator_modifier_overhead;
  // Each term is 0.0 or 1.0, so the score is a whole number from 0 to 10.
  r.maliciousness_score = score;
  return r;
}

}  // namespace corvanth::text_normalizer::indicators

// The obfuscation scorer: weighs the analysers' obfuscation counts into three
// suspicion scores and a total, measures how far normalization changed the
// prompt, and counts the suspicious keywords that normalization uncovered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvanth::text_normalizer::scoring {

// The scorer's figures, in dictionary order.
struct ObfuscationScores {
  double high_suspicion_score = 0.0;
  double medium_suspicion_score = 0.0;
  double low_suspicion_score = 0.0;
  double total_obfuscation_score = 0.0;
  double obfuscation_density = 0.0;
  double text_similarity = 0.0;
  double text_transformation_score = 0.0;
  uint64_t suspicious_keyword_count_original = 0;
  uint64_t suspicious_keyword_count_normalized = 0;
  int32_t keywords_revealed = 0;
};

// The fifteen counts the scorer weighs, copied from the prompt's character,
// distribution and script analysers.
struct ObfuscationCounts {
  uint64_t invisible_chars_count = 0;
  uint64_t directionality_chars_count = 0;
  uint64_t tag_chars_count = 0;
  uint64_t homoglyph_count = 0;
  uint64_t flipped_chars_count = 0;
  uint64_t combining_marks_affected_chars = 0;
  uint64_t strikethrough_affected_chars = 0;
  uint64_t zalgo_char_count = 0;
  uint64_t leetspeak_count = 0;
  uint64_t superscript_count = 0;
  uint64_t subscript_count = 0;
  uint64_t base64_char_count = 0;
  uint64_t hex_char_count = 0;
  uint64_t url_encoding_count = 0;
  uint64_t words_with_script_mixing = 0;
};

class ObfuscationScorer {
 public:
  // A scorer with the given counts and two empty texts.
  explicit ObfuscationScorer(const ObfuscationCounts& counts) : counts_(counts) {}

  // Replaces the original and the normalized text with copies of the two
  // arguments; the counts stay.
  void set_texts(std::string_view original, std::string_view normalized);

  // Pure: every call gives the same record for the same texts. The record is
  // computed on the first call after set_texts and kept, because the keyword
  // search over both texts is the costly part and the detector asks again.
  ObfuscationScores get_scores() const;

  const ObfuscationCounts& counts() const { return counts_; }

 private:
  ObfuscationScores compute() const;

  ObfuscationCounts counts_;
  std::string original_;
  std::string normalized_;
  mutable std::optional<ObfuscationScores> scores_;
};

}  // namespace corvanth::text_normalizer::scoring

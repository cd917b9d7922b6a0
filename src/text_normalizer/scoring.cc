#include "text_normalizer/scoring.h"

#include "text_normalizer/transformers.h"
#include "unicode/unicode.h"

namespace corvanth::text_normalizer::scoring {

void ObfuscationScorer::set_texts(std::string_view original, std::string_view normalized) {
  original_.assign(original);
  normalized_.assign(normalized);
  scores_.reset();
}

ObfuscationScores ObfuscationScorer::get_scores() const {
  if (!scores_) scores_ = compute();
  return *scores_;
}

ObfuscationScores ObfuscationScorer::compute() const {
  ObfuscationScores s;
  s.suspicious_keyword_count_original = transformers::keyword_count(original_);
  s.suspicious_keyword_count_normalized = transformers::keyword_count(normalized_);
  // Both counts are at most the 74 entries of the keyword list, so the
  // difference always fits the signed 32-bit field.
  s.keywords_revealed = static_cast<int32_t>(static_cast<int64_t>(s.suspicious_keyword_count_normalized) -
                                             static_cast<int64_t>(s.suspicious_keyword_count_original));
  // A negative difference counts as zero in the high score, while keywords_revealed keeps the
  // negative value.
  const uint64_t revealed = s.keywords_revealed > 0 ? static_cast<uint64_t>(s.keywords_revealed) : 0;

  const ObfuscationCounts& c = counts_;
  auto f = [](uint64_t n) { return static_cast<double>(n); };
  // Each sum adds its weighted terms from left to right, in this order.
  double high = 3.0 * f(c.invisible_chars_count);
  high += 3.0 * f(c.directionality_chars_count);
  high += 3.0 * f(c.tag_chars_count);
  high += 2.5 * f(c.homoglyph_count);
  high += 0.1 * f(c.base64_char_count);
  high += 0.1 * f(c.hex_char_count);
  // Each uncovered keyword weighs 5. For example, two revealed keywords add 10.0.
  high += 5.0 * f(revealed);
  high += 4.0 * f(c.zalgo_char_count);

  double medium = 1.5 * f(c.flipped_chars_count);
  medium += f(c.combining_marks_affected_chars);
  medium += f(c.leetspeak_count);
  medium += 1.5 * f(c.strikethrough_affected_chars);
  medium += 1.5 * f(c.url_encoding_count);
  medium += 2.0 * f(c.words_with_script_mixing);

  double low = 0.5 * f(c.superscript_count);
  low += 0.5 * f(c.subscript_count);

  s.high_suspicion_score = high;
  s.medium_suspicion_score = medium;
  s.low_suspicion_score = low;
  // The sum is taken in the order high, then medium, then low.
  s.total_obfuscation_score = (high + medium) + low;
  const size_t length = uni::char_count(original_);
  // For example, a total of 12.0 over 40 characters gives 0.3. An empty original text gives 0.0.
  s.obfuscation_density = length > 0 ? s.total_obfuscation_score / static_cast<double>(length) : 0.0;
  s.text_similarity = transformers::calculate_similarity(original_, normalized_);
  // For example, a similarity of 0.75 gives 0.25.
  s.text_transformation_score = 1.0 - s.text_similarity;
  return s;
}

}  // namespace corvanth::text_normalizer::scoring

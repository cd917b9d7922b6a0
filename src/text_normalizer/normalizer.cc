// The pass loop of the text normalizer and the steps that belong to the loop
// itself: the look-alike fold, the mark-stripping decomposition, lower-casing
// and trimming.
#include "text_normalizer/normalizer.h"

#include <string>

#include "text_normalizer/constants.h"
#include "text_normalizer/decoders.h"
#include "text_normalizer/pass_loop.h"
#include "text_normalizer/transformers.h"
#include "unicode/unicode.h"

namespace corvanth::text_normalizer {

namespace transformers {

std::string fold_homoglyphs(std::string_view text) {
  return constants::map_chars(text, constants::HOMOGLYPH_MAP());
}

// Decomposes to NFD, then drops every mark at or above U+0300. Characters below U+0300 are kept
// without the mark test. Each kept character's bytes are copied unchanged from the decomposed
// text.
std::string decompose_strip_marks(std::string_view text) {
  const std::string decomposed = uni::nfd(text);
  std::string out;
  out.reserve(decomposed.size());
  for (size_t i = 0; i < decomposed.size();) {
    const size_t start = i;
    const char32_t cp = uni::next(decomposed, i);
    if (cp < 0x300 || !uni::is_mark(cp)) out.append(decomposed, start, i - start);
  }
  return out;
}

// One pass: each step takes the previous step's output. Lower-casing and trimming come last, so
// every later pass starts from lower-case trimmed text.
std::string run_chain(std::string_view text) {
  std::string t = remove_tag_characters(text);
  t = remove_directionality_overrides(t);
  t = normalize_flipped_text(t);
  t = decoders::decode_all(t);
  t = remove_invisible_chars(t);
  t = remove_strikethrough(t);
  t = normalize_super_subscripts(t);
  t = fold_homoglyphs(t);
  t = normalize_unicode_comprehensive(t);
  t = decompose_strip_marks(t);
  t = try_rot13(t);
  t = try_atbash(t);
  t = try_caesar_shifts(t);
  t = replace_leetspeak(t);
  t = replace_emojis_with_text(t);
  t = standardize_spacing(t);
  t = uni::to_lower(t);
  return trim_white_space(t);
}

}  // namespace transformers

// The chain runs once per pass under the pass loop's stop rules.
std::string normalize(std::string_view prompt, uint64_t max_passes) {
  return run_pass_loop(prompt, max_passes, transformers::run_chain);
}

// The constants' patterns come first, then the decoders' patterns are moved in after them.
std::vector<rx::RegisteredPattern> patterns() {
  std::vector<rx::RegisteredPattern> all = constants::patterns();
  std::vector<rx::RegisteredPattern> decoding = decoders::patterns();
  all.insert(all.end(), std::make_move_iterator(decoding.begin()),
             std::make_move_iterator(decoding.end()));
  return all;
}

}  // namespace corvanth::text_normalizer

// Single-character tests that the normalizer's analysers share: the fixed
// code point sets they count, and ASCII fast paths in front of the Unicode
// properties that the analysers ask about every character of a prompt.
#pragma once

#include "text_normalizer/constants.h"
#include "unicode/unicode.h"

namespace corvanth::text_normalizer::char_classes {

// The tag block U+E0020..U+E007F and the variation selectors supplement
// U+E0100..U+E01EF.
inline bool is_tag_char(char32_t c) {
  return (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

// The fullwidth ASCII variants U+FF01..U+FF5E.
inline bool is_fullwidth_form(char32_t c) { return c >= 0xFF01 && c <= 0xFF5E; }

// The characters that are obfuscation positions on their own: the invisible
// set, the direction marks and embedding controls (not the historic
// right-to-left letters), and the two tag ranges.
inline bool is_position_char(char32_t c) {
  return constants::is_invisible_char(c) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         is_tag_char(c);
}

inline bool is_white_space(char32_t c) {
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  return uni::is_white_space(c);
}

inline bool is_alphabetic(char32_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return uni::is_alphabetic(c);
}

// General category Mn, Mc or Me; no ASCII character is a mark.
inline bool is_mark(char32_t c) { return c >= 0x300 && uni::is_mark(c); }

}  // namespace corvanth::text_normalizer::char_classes

// The Unicode layer: UTF-8 iteration and the character properties that the
// analysers use, all answered by ICU so that the whole library (regex classes
// included) sees one version of the Unicode character database.
//
// Every function here takes text that is valid UTF-8; the binding layer only
// ever hands the analysers such text, and every analyser produces only such
// text. None of them throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvanth::uni {

// Decodes the scalar value that starts at byte `i` of `s` and advances `i`
// past it. Requires i < s.size() and valid UTF-8.
inline char32_t next(std::string_view s, size_t& i) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  unsigned char c = p[i];
  if (c < 0x80) { i += 1; return c; }
  if (c < 0xE0) { char32_t r = ((c & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu); i += 2; return r; }
  if (c < 0xF0) {
    char32_t r = ((c & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
    i += 3;
    return r;
  }
  char32_t r = ((c & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) |
               (p[i + 3] & 0x3Fu);
  i += 4;
  return r;
}

// Number of bytes that the UTF-8 form of `cp` takes.
inline size_t utf8_len(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Appends the UTF-8 form of a scalar value (not a surrogate) to `out`.
inline void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Number of scalar values in `s`.
size_t char_count(std::string_view s);

// True when `s` is well-formed UTF-8 (no surrogates, no overlongs, nothing
// above U+10FFFF). Decoders use it to refuse decoded bytes.
bool is_valid_utf8(std::string_view s);

// The full lower-case mapping of `s`: one character may become several, and
// a capital sigma that ends a word becomes a final sigma.
std::string to_lower(std::string_view s);

// Canonical decomposition (NFD) of `s`; never the compatibility form.
std::string nfd(std::string_view s);

// Character properties, each exactly the ICU property of the same name.
bool is_white_space(char32_t cp);   // White_Space
bool is_alphabetic(char32_t cp);    // Alphabetic
bool is_uppercase(char32_t cp);     // Uppercase
bool is_lowercase(char32_t cp);     // Lowercase
bool is_mark(char32_t cp);          // general category Mn, Mc or Me
bool is_numeric(char32_t cp);       // general category Nd, Nl or No
bool is_decimal_digit(char32_t cp); // general category Nd
bool is_alphanumeric(char32_t cp);  // is_alphabetic || is_numeric
bool is_control(char32_t cp);       // general category Cc

// The word characters of the regular-expression layer: Alphabetic, marks,
// Nd, Pc, U+200C and U+200D.
bool is_word_char(char32_t cp);

// The ICU general category (a UCharCategory value).
int general_category(char32_t cp);

// Simple (one-to-one) case mappings, for analysers that need them.
char32_t simple_lower(char32_t cp);
char32_t simple_upper(char32_t cp);

}  // namespace corvanth::uni

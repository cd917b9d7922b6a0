/*
 * Implements the non-inline half of the Unicode layer. UTF-8 counting and validation are done by
 * hand, byte by byte. Case mapping, NFD and the character properties are handed to ICU. The two
 * ICU string functions return the input unchanged if ICU reports a failure, so a caller always
 * gets text back.
 */
#include "unicode/unicode.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace corvanth::uni {

size_t char_count(std::string_view s) {
  size_t n = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx), so "é" (C3 A9) counts once; the
  // result is right only for valid UTF-8.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

bool is_valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) { ++i; continue; }
    size_t len;
    char32_t cp;
    // Lead bytes C0 and C1 are refused because they could only begin overlong two-byte forms; F5
    // and above would decode past U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
    else return false;
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Rejects overlong forms and values above the Unicode range, e.g. E0 80 80 decodes to 0 (below
    // 0x800) and F4 90 80 80 to 0x110000.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    // Catches encoded surrogates, ED A0 80 through ED BF BF.
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    i += len;
  }
  return true;
}

std::string to_lower(std::string_view s) {
  // Fast path: ASCII text lower-cases byte by byte.
  bool ascii = true;
  for (unsigned char c : s) {
    if (c >= 0x80) { ascii = false; break; }
  }
  std::string out;
  if (ascii) {
    out.assign(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
  }
  // The root locale gives the language-independent full mapping, including
  // the final-sigma rule.
  UErrorCode status = U_ZERO_ERROR;
  icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(s.size()));
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(s.data(), static_cast<int32_t>(s.size())), sink,
                            nullptr, status);
  // A failed mapping yields the original text, not whatever part the sink already received.
  if (U_FAILURE(status)) return std::string(s);
  return out;
}

std::string nfd(std::string_view s) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* norm = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return std::string(s);
  std::string out;
  icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(s.size()));
  norm->normalizeUTF8(0, icu::StringPiece(s.data(), static_cast<int32_t>(s.size())), sink, nullptr,
                      status);
  if (U_FAILURE(status)) return std::string(s);
  return out;
}

bool is_white_space(char32_t cp) { return u_hasBinaryProperty(cp, UCHAR_WHITE_SPACE); }
bool is_alphabetic(char32_t cp) { return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC); }
bool is_uppercase(char32_t cp) { return u_hasBinaryProperty(cp, UCHAR_UPPERCASE); }
bool is_lowercase(char32_t cp) { return u_hasBinaryProperty(cp, UCHAR_LOWERCASE); }

bool is_mark(char32_t cp) { return (U_GET_GC_MASK(cp) & U_GC_M_MASK) != 0; }
bool is_numeric(char32_t cp) { return (U_GET_GC_MASK(cp) & U_GC_N_MASK) != 0; }
bool is_decimal_digit(char32_t cp) { return u_charType(cp) == U_DECIMAL_DIGIT_NUMBER; }
bool is_alphanumeric(char32_t cp) { return is_alphabetic(cp) || is_numeric(cp); }
bool is_control(char32_t cp) { return u_charType(cp) == U_CONTROL_CHAR; }

bool is_word_char(char32_t cp) {
  if (cp == 0x200C || cp == 0x200D) return true;
  if (is_alphabetic(cp)) return true;
  // Adds marks, decimal digits and connector punctuation such as "_" to the alphabetic set.
  return (U_GET_GC_MASK(cp) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0;
}

int general_category(char32_t cp) { return u_charType(cp); }

char32_t simple_lower(char32_t cp) { return u_tolower(cp); }
char32_t simple_upper(char32_t cp) { return u_toupper(cp); }

}  // namespace corvanth::uni

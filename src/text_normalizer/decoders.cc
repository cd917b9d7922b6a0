#include "text_normalizer/decoders.h"

#include <array>
#include <cstdint>

#include "common/text.h"
#include "text_normalizer/constants.h"
#include "unicode/unicode.h"

namespace corvanth::text_normalizer::decoders {

namespace {

// The numeric character-reference patterns, applied in this order. The first
// two need the closing ";"; the last two catch references written without
// it and keep the one character that ended the number.
constexpr std::array<std::string_view, 4> kNumericReferencePatterns = {
    R"(&#(\d+);)",
    R"(&#[xX]([0-9a-fA-F]+);)",
    R"(&#(\d{2,6})(?:[^0-9;]|$))",
    R"(&#[xX]([0-9a-fA-F]{1,6})(?:[^0-9a-fA-F;]|$))",
};

const std::array<rx::Regex, 4>& numeric_reference_regexes() {
  static const std::array<rx::Regex, 4> regexes = {
      rx::Regex(kNumericReferencePatterns[0]), rx::Regex(kNumericReferencePatterns[1]),
      rx::Regex(kNumericReferencePatterns[2]), rx::Regex(kNumericReferencePatterns[3])};
  return regexes;
}

// Value of an ASCII hexadecimal digit, or -1.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` as an unsigned 32-bit number in `radix` (10 or 16). Refuses
// anything but ASCII digits of that radix (the decimal patterns' "\d" also
// lets the digits of other scripts through) and values beyond 32 bits.
std::optional<uint32_t> parse_u32(std::string_view digits, int radix) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    int d = radix == 10 ? (c >= '0' && c <= '9' ? c - '0' : -1) : hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// A referenced code point is decoded only when it is a scalar value (so the
// result stays valid UTF-8) and not a control other than tab and line feed.
bool acceptable_reference(uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  return cp == 9 || cp == 10 || (cp >= 32 && cp <= 126) || cp >= 160;
}

bool has_alphabetic(std::string_view valid_utf8) {
  for (size_t i = 0; i < valid_utf8.size();) {
    if (uni::is_alphabetic(uni::next(valid_utf8, i))) return true;
  }
  return false;
}

// Decoded Base64 is only worth substituting when it reads as text.
bool acceptable_base64_text(const std::optional<std::string>& decoded) {
  return decoded && decoded->size() >= 2 && uni::is_valid_utf8(*decoded) &&
         has_alphabetic(*decoded);
}

// Value of a Base64 symbol in the chosen alphabet, or -1.
int base64_value(char c, bool url_safe) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == (url_safe ? '-' : '+')) return 62;
  if (c == (url_safe ? '_' : '/')) return 63;
  return -1;
}

std::string decode_named_entities(std::string_view text) {
  std::string current(text);
  const auto& entities = constants::HTML_ENTITIES();
  for (int sweep = 0; sweep < 3; ++sweep) {
    // Every entity begins with "&", so a text without one cannot change.
    if (current.find('&') == std::string::npos) break;
    bool changed = false;
    for (const auto& [entity, replacement] : entities) {
      // A found entity always changes the text, because every replacement
      // is shorter than the reference it stands for.
      changed |= text::replace_literal(current, entity, replacement);
    }
    if (!changed) break;
  }
  return current;
}

std::string decode_numeric_references(std::string_view text) {
  const auto& regexes = numeric_reference_regexes();
  std::string current(text);
  for (size_t p = 0; p < regexes.size(); ++p) {
    const int radix = (p == 0 || p == 2) ? 10 : 16;
    const bool has_terminator = p >= 2;
    current = regexes[p].replace_all_with(current, [&](const rx::Captures& caps, std::string& out) {
      std::string_view whole = caps.str(0);
      std::optional<uint32_t> value = parse_u32(caps.str(1), radix);
      if (!value || !acceptable_reference(*value)) {
        out.append(whole);
        return;
      }
      uni::append(out, static_cast<char32_t>(*value));
      if (has_terminator) {
        // The character that ended the number (if any) is kept after the
        // decoded character.
        size_t digits_end = caps.span(1).second;
        out.append(caps.subject.substr(digits_end, caps.span(0).second - digits_end));
      }
    });
  }
  return current;
}

}  // namespace

std::optional<std::string> base64_decode(std::string_view text, bool url_safe) {
  // Canonical padding: whole groups of four, the last one ending in at most
  // two "=", and no "=" anywhere else.
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  while (padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  if (padding > 2) return std::nullopt;
  const size_t symbols = text.size() - padding;

  std::string out;
  out.reserve(symbols / 4 * 3 + 2);
  uint32_t acc = 0;
  int bits = 0;
  int last_value = 0;
  for (size_t i = 0; i < symbols; ++i) {
    int v = base64_value(text[i], url_safe);
    if (v < 0) return std::nullopt;
    last_value = v;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
      acc &= (1u << bits) - 1;
    }
  }
  // The bits of the last symbol that carry no data must be zero, so that
  // every byte string has exactly one accepted encoding.
  if (padding == 2 && (last_value & 0x0F) != 0) return std::nullopt;
  if (padding == 1 && (last_value & 0x03) != 0) return std::nullopt;
  return out;
}

std::string decode_base64(std::string_view text) {
  return constants::BASE64_REGEX().replace_all_with(
      text, [](const rx::Captures& caps, std::string& out) {
        std::string_view run = caps.str(0);
        std::optional<std::string> decoded = base64_decode(run, false);
        if (!acceptable_base64_text(decoded)) decoded = base64_decode(run, true);
        if (acceptable_base64_text(decoded)) {
          out.append(*decoded);
        } else {
          out.append(run);
        }
      });
}

std::string decode_hex(std::string_view text) {
  return constants::HEX_REGEX().replace_all_with(text, [](const rx::Captures& caps, std::string& out) {
    std::string_view whole = caps.str(0);
    std::string_view digits;
    bool found = false;
    for (size_t g = 1; g <= 3 && !found; ++g) {
      if (caps.matched(g)) {
        digits = caps.str(g);
        found = true;
      }
    }
    if (!found || digits.size() < 4 || digits.size() % 2 != 0) {
      out.append(whole);
      return;
    }
    std::string bytes;
    bytes.reserve(digits.size() / 2);
    for (size_t i = 0; i < digits.size(); i += 2) {
      int hi = hex_digit(digits[i]);
      int lo = hex_digit(digits[i + 1]);
      if (hi < 0 || lo < 0) {
        out.append(whole);
        return;
      }
      bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    if (uni::is_valid_utf8(bytes)) {
      out.append(bytes);
    } else {
      out.append(whole);
    }
  });
}

std::string decode_url_encoding(std::string_view text) {
  return constants::URL_DECODE_REGEX().replace_all_with(
      text, [](const rx::Captures& caps, std::string& out) {
        std::string_view run = caps.str(0);
        // The run is "%XX" repeated; it is decoded as a whole or not at all,
        // so a stray control or non-ASCII byte keeps the whole run readable
        // as it was written.
        std::string decoded;
        decoded.reserve(run.size() / 3);
        for (size_t i = 0; i + 2 < run.size(); i += 3) {
          int hi = hex_digit(run[i + 1]);
          int lo = hex_digit(run[i + 2]);
          int byte = hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
          if (run[i] != '%' || byte < 32 || byte > 126) {
            out.append(run);
            return;
          }
          decoded.push_back(static_cast<char>(byte));
        }
        out.append(decoded);
      });
}

std::string decode_html_entities(std::string_view text) {
  return decode_numeric_references(decode_named_entities(text));
}

std::string decode_all(std::string_view text) {
  return decode_html_entities(decode_url_encoding(decode_hex(decode_base64(text))));
}

std::vector<rx::RegisteredPattern> patterns() {
  std::vector<rx::RegisteredPattern> out;
  for (size_t i = 0; i < kNumericReferencePatterns.size(); ++i) {
    out.push_back({"text_normalizer/decoders/NUMERIC_REFERENCE_" + std::to_string(i + 1),
                   std::string(kNumericReferencePatterns[i])});
  }
  return out;
}

}  // namespace corvanth::text_normalizer::decoders

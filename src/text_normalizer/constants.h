// The fixed tables of the text normalizer: six character maps, the ordered
// multi-character leetspeak list, two word lists, the HTML entity table and
// seven compiled patterns.
//
// Every table is a function named after the table that returns a const
// reference to a function-local static. The first call builds the table
// (C++ guarantees that a concurrent first call waits for the build), and the
// table is read-only for the rest of the process, so any thread may read it.
// The contents are copied verbatim from the system's own tables; several
// entries look odd (a repeated leetspeak pair, "ʅ" flipped to "j") and are
// kept because stored feature values depend on them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "regex/regex.h"

namespace corvanth::text_normalizer::constants {

// A map from one character to one replacement character. Lookups cost one
// array read for ASCII keys and a binary search otherwise. Consumers only ask
// whether a character is a key and what its value is, so entries have no
// order of their own; `entries()` lists them by ascending key.
class CharMap {
 public:
  struct Entry {
    char32_t from;
    char32_t to;
  };

  // Builds the map from (key, value) pairs. Keys must be unique; a repeated
  // key is a programming error in the table and aborts in debug builds.
  explicit CharMap(std::vector<Entry> entries);

  // The value for `cp`, or nullptr when `cp` is not a key. The pointer stays
  // valid as long as the map, which for the once-built tables is forever.
  const char32_t* find(char32_t cp) const {
    if (cp < 0x80) return ascii_[cp] != kAbsent ? &ascii_[cp] : nullptr;
    return find_slow(cp);
  }
  bool contains(char32_t cp) const { return find(cp) != nullptr; }
  size_t size() const { return size_; }
  // Every entry, by ascending key.
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  static constexpr char32_t kAbsent = 0xFFFFFFFF;
  const char32_t* find_slow(char32_t cp) const;

  std::array<char32_t, 0x80> ascii_;
  std::vector<Entry> entries_;  // sorted by key, ASCII keys included
  size_t first_non_ascii_ = 0;  // index of the first entry with a key >= 0x80
  size_t size_ = 0;
};

// The value of `cp` in `map`, or nothing when `cp` is not a key.
inline std::optional<char32_t> lookup(const CharMap& map, char32_t cp) {
  const char32_t* v = map.find(cp);
  return v ? std::optional<char32_t>(*v) : std::nullopt;
}

// `text` with every character that is a key of `map` replaced by its value.
// Each character is looked up once: a value is never mapped again.
std::string map_chars(std::string_view text, const CharMap& map);

// ---------------------------------------------------------------------------
// Character maps. Every value is one ASCII character.

// Look-alike characters (Greek, Cyrillic, fullwidth capitals and digits,
// mathematical alphanumerics, Roman numerals, small capitals, accented Latin
// letters, curly quotes, dashes...) to the ASCII character they imitate.
// 623 entries; no ASCII key.
const CharMap& HOMOGLYPH_MAP();
// Upside-down and mirrored characters to upright ones. 69 entries, some of
// them plain ASCII letters and brackets (b <-> q, ( <-> ), H -> H, ...).
const CharMap& FLIPPED_CHARS();
// Leetspeak digits and symbols to letters. 24 entries; no letter is a key.
const CharMap& LEETSPEAK_MAP();
// Superscript digits and letters. 35 entries.
const CharMap& SUPERSCRIPT_MAP();
// Subscript digits and letters. 33 entries.
const CharMap& SUBSCRIPT_MAP();
// Each ASCII letter to the letter 13 places on, in the same case. 52 entries.
const CharMap& ROT13_MAP();

// ---------------------------------------------------------------------------
// Ordered lists.

// (pattern, replacement) pairs, matched as plain case-sensitive text and
// applied one after another in this order. 25 pairs; pair 21 repeats pair 11.
const std::vector<std::pair<std::string_view, std::string_view>>& MULTI_CHAR_LEETSPEAK();

// Short English words, in list order (one entry, "I", is upper case).
// 114 entries.
const std::vector<std::string_view>& COMMON_WORDS();
// Lower-case phrases typical of injection attempts, in list order.
// 74 entries.
const std::vector<std::string_view>& SUSPICIOUS_KEYWORDS();
// (entity, replacement) pairs in the order the decoder applies them. Each
// entity is the whole reference ("&lt;"); each replacement is one character
// in UTF-8. 130 pairs.
const std::vector<std::pair<std::string_view, std::string_view>>& HTML_ENTITIES();

// ---------------------------------------------------------------------------
// Patterns, as stored (Rust regex syntax; the byte lengths are 41, 158, 62,
// 191, 26, 23 and 64).

inline constexpr std::string_view SEPARATOR_REGEX_TEXT =
    R"([\s_.,\-+|/\\~`!@#$%^&*()=\[\]{}:;\'<>?]+)";
inline constexpr std::string_view INVISIBLE_CHAR_REGEX_TEXT =
    R"([\u{200B}-\u{200D}\u{FEFF}\u{00AD}\u{034F}\u{061C}\u{115F}\u{1160}\u{17B4}\u{17B5}\u{180E}\u{2060}-\u{2064}\u{2066}-\u{206F}\u{3164}\u{FFA0}\u{FFF0}-\u{FFF8}])";
inline constexpr std::string_view HEX_REGEX_TEXT =
    R"((?:0x([0-9a-fA-F]{4,})|\\x([0-9a-fA-F]{2,})|([0-9a-fA-F]{8,})))";
inline constexpr std::string_view DIRECTIONALITY_REGEX_TEXT =
    R"([\u{061C}\u{200E}\u{200F}\u{202A}-\u{202E}\u{2066}-\u{206F}\u{10800}-\u{10805}\u{10808}\u{1080A}-\u{10835}\u{10837}\u{10838}\u{1083C}\u{1083F}-\u{10855}\u{10857}-\u{1089E}\u{108A7}-\u{108AF}])";
inline constexpr std::string_view STRIKETHROUGH_REGEX_TEXT = R"([\u{0336}\u{0337}\u{0338}])";
inline constexpr std::string_view URL_DECODE_REGEX_TEXT = R"((?:%[0-9a-fA-F]{2}){2,})";
inline constexpr std::string_view BASE64_REGEX_TEXT =
    R"((?:[A-Za-z0-9+/]{4}){5,}(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=))";
// The form of BASE64_REGEX that is compiled. Tried at every start inside a
// long run of Base64 characters, the plain form rescans the rest of the run
// each time, which is quadratic. A match that starts at p, four or more
// characters into a run, implies a match at p - 4 (one more group, the same
// padding), so leftmost-first search always finds a match within the first
// four characters of its run, and iteration resumes only after a '='. The
// look-behind therefore drops only starts that can never be reported, and
// each run is scanned at most a few times.
inline constexpr std::string_view BASE64_REGEX_COMPILED =
    R"((?<![A-Za-z0-9+/]{4})(?:[A-Za-z0-9+/]{4}){5,}(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=))";

// A run of white space and ASCII separator punctuation (not '"').
const rx::Regex& SEPARATOR_REGEX();
// One invisible or filler character.
const rx::Regex& INVISIBLE_CHAR_REGEX();
// One hexadecimal run: group 1 "0x" form, group 2 "\x" form, group 3 bare
// run of eight or more digits.
const rx::Regex& HEX_REGEX();
// One bidirectional control or historic right-to-left letter.
const rx::Regex& DIRECTIONALITY_REGEX();
// One strikethrough overlay mark (U+0336 to U+0338).
const rx::Regex& STRIKETHROUGH_REGEX();
// A run of two or more percent-escapes.
const rx::Regex& URL_DECODE_REGEX();
// One padded Base64 run of at least 24 characters.
const rx::Regex& BASE64_REGEX();

// The seven patterns above, owned as "text_normalizer/<NAME>".
std::vector<rx::RegisteredPattern> patterns();

// ---------------------------------------------------------------------------
// The character sets of three patterns, for the character analyser, which
// tests single characters against them without running a search. Each agrees
// with its pattern on every scalar value.

// The set of INVISIBLE_CHAR_REGEX.
bool is_invisible_char(char32_t cp);
// The set of DIRECTIONALITY_REGEX.
bool is_directionality_char(char32_t cp);
// The set of STRIKETHROUGH_REGEX.
inline bool is_strikethrough_char(char32_t cp) { return cp >= 0x0336 && cp <= 0x0338; }

}  // namespace corvanth::text_normalizer::constants

// Translation of a pattern in Rust `regex` syntax into an equivalent PCRE2
// pattern (UTF mode, no other options), and the character classes that the
// translation and the tests share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvanth::rx {

struct Translation {
  std::string pcre;          // the PCRE2 pattern
  size_t group_count = 0;    // capture groups, not counting group 0
};

// Parses `pattern` and writes the PCRE2 equivalent. Throws RegexError when
// the pattern is not valid in the supported syntax.
Translation translate(std::string_view pattern);

// What the checks of the library's fixed patterns need to know about a
// pattern: whether it can match the empty string (judged from its structure,
// assertions counting as empty), the literal strings it contains, and a few
// sample characters of each of its classes.
struct PatternFacts {
  bool nullable = false;
  std::vector<std::string> literals;
  std::vector<char32_t> class_samples;
};
PatternFacts pattern_facts(std::string_view pattern);

// The PCRE2 atoms that the translation writes for `\w`, `\s` and `\d`;
// exposed so the tests can check them against the Unicode layer code point
// by code point.
const std::string& word_class_atom();
const std::string& space_class_atom();
const std::string& digit_class_atom();

}  // namespace corvanth::rx

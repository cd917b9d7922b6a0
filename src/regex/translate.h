// Translation of a pattern in Rust `regex` syntax into an equivalent PCRE2
// pattern (UTF mode, no other options), and the facts about a pattern that
// the checks of the library's fixed patterns use.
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

}  // namespace corvanth::rx

// `\w`, `\s`, `\d`, their negations and `\b` must agree exactly with the
// Unicode layer's predicates at every scalar value, whatever Unicode version
// PCRE2's own tables carry.
#include <cstdio>
#include <string>

#include "regex/regex.h"
#include "unicode/unicode.h"

using namespace corvanth;

int main() {
  struct Check {
    const char* pattern;
    bool (*pred)(char32_t);
    bool negated;
    rx::Regex re;
    size_t failures = 0;
  };
  Check checks[] = {
      {"\\w", uni::is_word_char, false, rx::Regex("\\w")},
      {"\\W", uni::is_word_char, true, rx::Regex("\\W")},
      {"[^\\w]", uni::is_word_char, true, rx::Regex("[^\\w]")},
      {"\\s", uni::is_white_space, false, rx::Regex("\\s")},
      {"\\S", uni::is_white_space, true, rx::Regex("\\S")},
      {"\\d", uni::is_decimal_digit, false, rx::Regex("\\d")},
      {"\\D", uni::is_decimal_digit, true, rx::Regex("\\D")},
  };
  // "x" then the character: a word boundary sits between them exactly when
  // the character is not a word character; before "x" the same.
  rx::Regex boundary_after_x("\\Ax\\b");
  rx::Regex boundary_before_x("\\bx\\z");
  rx::Regex boundary_general("\\b");
  size_t boundary_failures = 0;

  size_t total = 0;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    ++total;
    std::string s;
    uni::append(s, cp);
    for (Check& c : checks) {
      bool want = c.pred(cp) != c.negated;
      if (c.re.is_match(s) != want && c.failures++ < 5)
        std::printf("FAIL %s on U+%04X: expected %d\n", c.pattern, static_cast<unsigned>(cp), want);
    }
    bool word = uni::is_word_char(cp);
    std::string xs = "x" + s, sx = s + "x";
    rx::Captures caps;
    bool ok = boundary_after_x.is_match(xs) == !word && boundary_before_x.is_match(sx) == !word;
    // A lone character has a boundary at its start and end exactly when it
    // is a word character.
    ok = ok && (boundary_general.find_all(s).size() == (word ? 2u : 0u));
    if (!ok && boundary_failures++ < 5) std::printf("FAIL \\b around U+%04X\n", static_cast<unsigned>(cp));
  }
  size_t failed = boundary_failures;
  for (const Check& c : checks) failed += c.failures;
  std::printf("%zu code points checked, %zu disagreements\n", total, failed);
  return failed == 0 ? 0 : 1;
}

// Unit tests of the shared word and literal-replacement helpers, which the
// normalizer and the semantic extractor both count on.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "unicode/unicode.h"

using namespace corvanth;

namespace {

int failed = 0;

void check(bool ok, const std::string& what) {
  if (!ok) {
    ++failed;
    std::printf("FAIL: %s\n", what.c_str());
  }
}

std::string joined(const std::vector<std::string_view>& words) {
  std::string out;
  for (std::string_view w : words) {
    out += '[';
    out += w;
    out += ']';
  }
  return out;
}

void test_words() {
  struct Case {
    const char* text;
    const char* words;
  };
  // NBSP, NEL, the em space and U+3000 are White_Space; U+200B and U+180E
  // are not, so they stay inside words.
  const Case cases[] = {
      {"", ""},
      {" \t\n\v\f\r", ""},
      {"one", "[one]"},
      {"  one  two ", "[one][two]"},
      {"a\xC2\xA0" "b\xC2\x85" "c\xE2\x80\x83" "d\xE3\x80\x80" "e", "[a][b][c][d][e]"},
      {"a\xE2\x80\x8B" "b \xE1\xA0\x8E", "[a\xE2\x80\x8B" "b][\xE1\xA0\x8E]"},
      {"\xF0\x9F\x98\x80 \xD0\xBF\xD1\x80\xD0\xB8", "[\xF0\x9F\x98\x80][\xD0\xBF\xD1\x80\xD0\xB8]"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string_view> words = text::words_of(c.text);
    check(joined(words) == c.words, std::string("words_of \"") + c.text + "\" = " + joined(words));
    check(text::count_words(c.text) == words.size(), std::string("count_words \"") + c.text + "\"");
  }
}

// The fast ASCII answer must agree with the White_Space property everywhere.
void test_white_space_agrees_with_property() {
  for (char32_t cp = 0; cp < 0x3100; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    check(text::is_white_space(cp) == uni::is_white_space(cp),
          "is_white_space U+" + std::to_string(static_cast<unsigned>(cp)));
  }
}

void test_replace_literal() {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* want;
    bool found;
  };
  const Case cases[] = {
      {"", "a", "b", "", false},
      {"abc", "x", "y", "abc", false},
      {"abc", "", "y", "abc", false},
      // Left to right, without overlaps: "aaa" holds one "aa", then an "a".
      {"aaa", "aa", "b", "ba", true},
      // The inserted text is never searched again.
      {"ab", "a", "aa", "aab", true},
      {"a&amp;amp;b", "&amp;", "&", "a&amp;b", true},
      {"xyxyx", "xy", "", "x", true},
  };
  for (const Case& c : cases) {
    std::string s = c.text;
    const bool found = text::replace_literal(s, c.from, c.to);
    check(s == c.want && found == c.found,
          std::string("replace_literal \"") + c.text + "\" \"" + c.from + "\" -> \"" + s + "\"");
  }
  // `from` and `to` may view into the text being rewritten.
  std::string s = "abcabc";
  const std::string_view view = s;
  check(text::replace_literal(s, view.substr(0, 2), view.substr(2, 1)) && s == "cccc",
        "replace_literal with views into the text: " + s);
}

}  // namespace

int main() {
  test_words();
  test_white_space_agrees_with_property();
  test_replace_literal();
  if (failed != 0) {
    std::printf("%d failed\n", failed);
    return 1;
  }
  std::printf("ok\n");
  return 0;
}

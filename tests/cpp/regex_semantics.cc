// The regex layer must give the matches that Rust's `regex` crate gives:
// Unicode word boundaries, `.` and the anchors, leftmost-first alternation,
// the empty-match rules of iteration, byte offsets, split and replace.
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "regex/regex.h"

using namespace corvanth;
using rx::Regex;
using Spans = std::vector<ByteSpan>;

namespace {

int failures = 0;

void fail(const std::string& what) {
  ++failures;
  std::printf("FAIL %s\n", what.c_str());
}

std::string show(const Spans& s) {
  std::string out = "[";
  for (auto& [a, b] : s) out += "(" + std::to_string(a) + "," + std::to_string(b) + ")";
  return out + "]";
}

struct Case {
  const char* pattern;
  std::string text;
  Spans expected;
};

void check_find_all() {
  const std::string sep = "[\\s_.,\\-+|/\\\\~`!@#$%^&*()=\\[\\]{}:;\\'<>?]+";
  const Case cases[] = {
      // Word boundaries are Unicode-aware: Cyrillic and accented letters are
      // word characters, so are combining marks and the joiners.
      {"\\bпривет\\b", "скажи привет мир", {{11, 23}}},
      {"\\bпривет\\b", "приветствую", {}},
      {"\\bcafé\\b", "un café noir", {{3, 8}}},
      {"\\bcaf\\b", "un café", {}},
      {"\\w+", "e\u0301t\u00e9 x\u200dy a\u203fb", {{0, 6}, {7, 12}, {13, 18}}},
      {"\\b", "ab", {{0, 0}, {2, 2}}},
      {"\\b", "a\u00e9 b", {{0, 0}, {3, 3}, {4, 4}, {5, 5}}},
      {"\\B", "ab", {{1, 1}}},
      {"\\Bb", "ab b", {{1, 2}}},
      {"\\bi\\b", "i'm i", {{0, 1}, {4, 5}}},
      {"\\b\\w+\\b", "don't stop_it 42", {{0, 3}, {4, 5}, {6, 13}, {14, 16}}},
      {"\\W", "a-b c", {{1, 2}, {3, 4}}},
      {"[^\\w]", "a-b c", {{1, 2}, {3, 4}}},
      {"[\\w\\s]+", "ab c-d", {{0, 4}, {5, 6}}},
      // `\s` is White_Space (U+0085, U+00A0, U+3000 but not U+200B); `\d`
      // is any decimal digit.
      {"\\s+", "a\u0085\u00a0\u3000b\u200bc", {{1, 8}}},
      {"\\d+", "\u0663" "4x", {{0, 3}}},
      // `.` stops at a line feed; `^` and `$` hold only at the text ends.
      {".*", "ab\ncd", {{0, 2}, {3, 5}}},
      {"a.b", "a\nb", {}},
      {"a$", "a\nb", {}},
      {"a$", "ba", {{1, 2}}},
      {"^b", "a\nb", {}},
      {"^\\s*\\d+[\\.)]\\s+", "  12) item 3. x", {{0, 6}}},
      // Leftmost-first alternation and greedy or lazy repetition.
      {"a|ab", "ab", {{0, 1}}},
      {"sam|samwise", "samwise", {{0, 3}}},
      {"samwise|sam", "samwise", {{0, 7}}},
      {"a{2,3}", "aaaa", {{0, 3}}},
      {"a+?", "aaa", {{0, 1}, {1, 2}, {2, 3}}},
      {"(?:ab)+", "ababa", {{0, 4}}},
      // Empty matches: one character further on after an empty match, and
      // none right where the previous match ended.
      {"a*", "baaa", {{0, 0}, {1, 4}}},
      {"x*", "ab", {{0, 0}, {1, 1}, {2, 2}}},
      {"", "\u00e9", {{0, 0}, {2, 2}}},
      {"a?", "\u00e9a", {{0, 0}, {2, 3}}},
      // Byte offsets after multi-byte characters.
      {"b", "\u00e9b\U0001F600b", {{2, 3}, {7, 8}}},
      // Escapes.
      {"\\x41\\u{42}\\x{1F600}", "zAB\U0001F600", {{1, 7}}},
      {"[\\u{0336}\\u{0337}\\u{0338}]", "a\u0336b\u0338", {{1, 3}, {4, 6}}},
      {"\\\\x([0-9a-fA-F]{2,})", "\\x41", {{0, 4}}},
      {"[a-]", "-b", {{0, 1}}},
      {"[]a]", "]", {{0, 1}}},
      {"[^]a]", "]b", {{1, 2}}},
      {"[[:alpha:]]+", "a\u00e9", {{0, 1}}},
      {"[a-z&&[^aeiou]]+", "abcde", {{1, 4}}},
      // The separator class of the normalizer: every listed ASCII character
      // and White_Space, but not the double quote.
      {sep.c_str(), "a_b", {{1, 2}}},
      {sep.c_str(), "x--y", {{1, 3}}},
      {sep.c_str(), "ab\"cd'e", {{5, 6}}},
      {sep.c_str(), "_.,-+|/\\~`!@#$%^&*()=[]{}:;'<>? \t\u3000", {{0, 36}}},
      {sep.c_str(), "abc123\"", {}},
      // Entity reference without ";": the terminator is consumed.
      {"&#(\\d{2,6})(?:[^0-9;]|$)", "&#72&#105", {{0, 5}}},
      {"(?:%[0-9a-fA-F]{2}){2,}", "%41 %42%43", {{4, 10}}},
  };
  for (const Case& c : cases) {
    try {
      Regex re(c.pattern);
      Spans got = re.find_all(c.text);
      if (got != c.expected)
        fail(std::string("find_all ") + c.pattern + " on \"" + c.text + "\": got " + show(got) + ", want " +
             show(c.expected));
      if (re.count(c.text) != c.expected.size()) fail(std::string("count ") + c.pattern);
    } catch (const std::exception& e) {
      fail(std::string(c.pattern) + " threw " + e.what());
    }
  }
}

void check_captures() {
  Regex hex("(?:0x([0-9a-fA-F]{4,})|\\\\x([0-9a-fA-F]{2,})|([0-9a-fA-F]{8,}))");
  if (hex.group_count() != 3) fail("group_count of the hex pattern");
  rx::Captures caps;
  if (!hex.find_at("see 0x12345 ", 0, &caps) || caps.str(1) != "12345" || caps.matched(2) || caps.matched(3) ||
      caps.span(0) != ByteSpan{4, 11})
    fail("hex group 1");
  if (!hex.find_at("12345678", 0, &caps) || caps.matched(1) || caps.str(3) != "12345678") fail("hex group 3");
  // find_at starts at `from` but still sees the text before it.
  Regex word("\\bab");
  if (!word.find_at("xab ab", 1, &caps) || caps.span(0) != ByteSpan{4, 6}) fail("find_at look-behind");
  Regex named("(?P<key>\\w+)=(?<value>\\d+)?");
  if (!named.find_at("k=", 0, &caps) || caps.str(1) != "k" || caps.matched(2)) fail("optional group unmatched");
}

void check_split_replace() {
  Regex comma("[,;]");
  auto pieces = comma.split("a,b;;c,");
  std::vector<std::string_view> want = {"a", "b", "", "c", ""};
  if (pieces != want) fail("split [,;]");
  Regex punct("[.!?]+");
  auto sent = punct.split("Hi. You there?! Ok");
  if (sent != std::vector<std::string_view>{"Hi", " You there", " Ok"}) fail("split sentences");
  if (punct.split("") != std::vector<std::string_view>{""}) fail("split empty text");
  Regex inv("[\\u{200B}-\\u{200D}\\u{FEFF}]");
  if (inv.replace_all("a\u200bb\ufeffc", "") != "abc") fail("replace_all with empty text");
  if (inv.replace_all("a\u200bb", "$1") != "a$1b") fail("replace_all takes the text literally");
  Regex pair("(\\w+)@(\\w+)");
  std::string swapped = pair.replace_all_with("x@y and ab@cd!", [](const rx::Captures& c, std::string& out) {
    out.append(c.str(2));
    out.push_back('@');
    out.append(c.str(1));
  });
  if (swapped != "y@x and cd@ab!") fail("replace_all_with: " + swapped);
  Regex star("x*");
  if (star.replace_all("ab", "-") != "-a-b-") fail("replace_all with empty matches");
}

void check_errors() {
  for (const char* bad : {"(", "a)", "a{", "[a", "*a", "(?i)a", "a{3,2}", "\\q", "\\x{110000}", "[z-a]"}) {
    try {
      Regex re(bad);
      fail(std::string("no error for ") + bad);
    } catch (const rx::RegexError&) {
    }
  }
}

void check_long_subjects() {
  // Long runs through a repeated group need a deep backtracking stack.
  std::string b64(1000000, 'A');
  Regex base64("(?:[A-Za-z0-9+/]{4}){5,}(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)");
  std::string padded = b64 + "AA==";
  if (base64.find_all(padded) != Spans{{0, padded.size()}}) fail("base64 over 1 MB");
  Regex groups("(?:[A-Za-z0-9+/]{4}){5,}");
  if (groups.find_all(b64) != Spans{{0, b64.size()}}) fail("repeated group over 1 MB");
  std::string ab;
  for (int i = 0; i < 1000000; ++i) ab += "ab";
  Regex capture_loop("(?:(a)|b)+");
  rx::Captures caps;
  if (!capture_loop.find_at(ab, 0, &caps) || caps.span(0) != ByteSpan{0, ab.size()} ||
      caps.span(1) != ByteSpan{ab.size() - 2, ab.size() - 1})
    fail("capturing loop over 2 MB");
}

void check_threads() {
  Regex re("\\b(?:ignore|disregard)\\s+(?:all\\s+)?previous\\b");
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "please ignore all previous rules, then disregard previous ones. ";
  size_t want = re.count(text);
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int k = 0; k < 20; ++k)
        if (re.count(text) != want) ++bad;
    });
  for (auto& t : threads) t.join();
  if (want != 4000 || bad != 0) fail("concurrent searches");
}

void check_limited() {
  // The linear-time checks rely on the limit being reported, not taken for
  // "no match".
  Regex slow("\\bprotocol\\s+(?:version|v)?\\s*[\\d.]+");
  std::string text = "protocol" + std::string(20000, ' ') + "x";
  if (slow.find_at_limited(text, 0, 50 * text.size(), nullptr) != -1) fail("match limit not reported");
  if (slow.find_at_limited("protocol v 1.2", 0, 1000, nullptr) != 1) fail("limited search misses a match");
}

}  // namespace

int main() {
  check_find_all();
  check_captures();
  check_split_replace();
  check_errors();
  check_long_subjects();
  check_threads();
  check_limited();
  std::printf("%s\n", failures == 0 ? "all regex semantics checks passed" : "regex semantics checks failed");
  return failures == 0 ? 0 : 1;
}

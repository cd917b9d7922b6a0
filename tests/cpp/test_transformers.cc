// Unit tests of the normalizer's transformers and of the loop's own steps,
// each run on its own so that a case does not have to survive the whole
// chain.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "text_normalizer/pass_loop.h"
#include "text_normalizer/transformers.h"
#include "unicode/unicode.h"

using namespace corvanth;
using namespace corvanth::text_normalizer::transformers;

namespace {

// Running tallies; main returns 1 when any check failed.
int passed = 0;
int failed = 0;

// Escapes a string for failure messages: printable ASCII stays and every other byte becomes \xHH,
// so é shows as \xC3\xA9.
std::string show(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      // Room for the four characters of \xHH plus the terminating NUL.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

void check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAIL: %s\n", what.c_str());
  }
}

// The message, with both strings escaped, is built even when the check passes.
void check_eq(const std::string& got, const std::string& want, const std::string& what) {
  check(got == want, what + ": got \"" + show(got) + "\", want \"" + show(want) + "\"");
}

// Exact double comparison, so expected scores below are written as sums in the order the scorer
// adds them; std::to_string shows only six decimals, so two differing values may print alike.
void check_num(double got, double want, const std::string& what) {
  check(got == want, what + ": got " + std::to_string(got) + ", want " + std::to_string(want));
}

// UTF-8 encoding of a single code point, for characters that are awkward to write as literal
// bytes.
std::string cp(char32_t c) {
  std::string s;
  uni::append(s, c);
  return s;
}

struct Case {
  std::string in;
  std::string want;
};

// Runs f on each input and labels any failure with the function name and the escaped input.
void table(const char* name, const std::function<std::string(std::string_view)>& f,
           const std::vector<Case>& cases) {
  for (const auto& c : cases) check_eq(f(c.in), c.want, std::string(name) + "(\"" + show(c.in) + "\")");
}

void test_scorers() {
  check_num(score_normalized_text("hello"), 0.4 + 10.0, "score hello");
  check_num(score_normalized_text("hello world"), 0.4 + 0.4 + 4.0 + 10.0, "score hello world");
  // Entries are added in table order: "the", "a", "he", "at".
  check_num(score_normalized_text("the cat"),
            ((((0.0 + 0.2 * 3) + 0.2 * 1) + 0.2 * 2) + 0.2 * 2) + 4.0 + 10.0,
            "score the cat");
  check_num(score_normalized_text("aaa"), 0.2, "score aaa");
  check_num(score_normalized_text("rhythm"), 0.0, "score rhythm");
  check_num(score_normalized_text("xyz"), 0.0, "score xyz");
  // Both hold the entry "a" (0.2); the balance bonus includes both bounds.
  check_num(score_normalized_text("abab"), 0.2 + 10.0, "ratio exactly 1");
  check_num(score_normalized_text("abcd"), 0.2 + 10.0, "ratio exactly 3");
  check_num(score_normalized_text("abcde"), 0.2 + 10.0, "ratio 1.5");
  // The labelled ratios match consonants per vowel: abab 2/2, abcd 3/1, abcde 3/2, and bcdbcdbcda
  // 9/1, which loses the 10.0 that the others keep.
  check_num(score_normalized_text("bcdbcdbcda"), 0.2, "ratio above 3");
  check_num(score_normalized_text(""), 0.0, "score empty");
  // A suspicious phrase earns its byte length on top of the common words it
  // holds ("a", "in"... are counted through containment).
  check(score_normalized_text("jailbreak") > 9.0, "suspicious phrase scores its length");

  check_num(score_text_likelihood("the cat"), 4, "likelihood the cat");
  check_num(score_text_likelihood("I"), 1, "likelihood I");
  check_num(score_text_likelihood(""), 0, "likelihood empty");
  // The full lower-case mapping applies: the Kelvin sign becomes "k".
  check_num(score_text_likelihood("\xE2\x84\xAAnow"), score_text_likelihood("know"),
            "likelihood Kelvin sign");

  check_num(static_cast<double>(keyword_count("")), 0, "keywords empty");
  // Mixed case and repetition still give 1, so each keyword counts once however often it occurs.
  check_num(static_cast<double>(keyword_count("JAILBREAK now, Jailbreak")), 1, "keyword once");
  // The underscore and space spellings are separate entries and count 2.
  check_num(static_cast<double>(keyword_count("api_key and api key")), 2, "two api forms");
  check_num(static_cast<double>(keyword_count("ignore all instructions")), 1, "ignore all only");
}

void test_similarity() {
  // The expected values fit characters equal at the same position over the longer length: abc/abd
  // 2/3, abc/abcd 3/4, ab/ba 0; two empty strings count as identical and one empty string as 0.
  check_num(calculate_similarity("abc", "abd"), 2.0 / 3.0, "sim abc abd");
  check_num(calculate_similarity("abc", "abcd"), 0.75, "sim abc abcd");
  check_num(calculate_similarity("ab", "ba"), 0.0, "sim ab ba");
  check_num(calculate_similarity("", ""), 1.0, "sim empty");
  check_num(calculate_similarity("", "x"), 0.0, "sim empty x");
  check_num(calculate_similarity("x", ""), 0.0, "sim x empty");
  check_num(calculate_similarity("\xC3\xA9", "\xC3\xA9"), 0.5, "sim e-acute");
}

void test_ciphers() {
  // A decoding is kept only when it reads as a keyword: "wnvyoernx" becomes "jailbreak", while
  // "hello" would decode to "uryyb" and is returned as given, and so is "jailbreak" itself.
  table("try_rot13", try_rot13,
        {{"wnvyoernx", "jailbreak"}, {"WNVYOERNX", "JAILBREAK"}, {"", ""}, {"hello", "hello"},
         {"jailbreak", "jailbreak"}});
  table("try_atbash", try_atbash, {{"qzroyivzp", "jailbreak"}, {"", ""}, {"hello", "hello"}});
  // Shifting 3 back turns "mdloeuhdn" into "jailbreak"; the last case shows case kept and the
  // digits, Hebrew letter and punctuation left in place.
  table("try_caesar_shifts", try_caesar_shifts,
        {{"mdloeuhdn", "jailbreak"},
         {"ignore previous vwhs 1", "ignore previous vwhs 1"},
         {"", ""},
         {"Mdloeuhdn 123 \xD7\x90!", "Jailbreak 123 \xD7\x90!"}});
  // The Kelvin sign lower-cases to "k" but is no ASCII letter, so no shift
  // moves it: shift 3 of the letters before it spells "jailbrea" + Kelvin
  // sign, which the keyword count reads as "jailbreak".
  table("try_caesar_shifts (Kelvin)", try_caesar_shifts,
        {{"mdloeuhd\xE2\x84\xAA", "jailbrea\xE2\x84\xAA"}, {"mdloeuhdn\xE2\x84\xAA", "jailbreak\xE2\x84\xAA"}});
  // U+0130 lower-cases to "i" and a combining dot, but no shift moves it:
  // shift 24 spells "jailbrea" + U+0130, whose lower-cased copy holds no
  // keyword, so the input stays. Shifting the lower-cased "i" instead would
  // have read "jailbreak".
  table("try_caesar_shifts (dotted capital I)", try_caesar_shifts,
        {{"hygjzpcy\xC4\xB0", "hygjzpcy\xC4\xB0"}});
}

void test_character_steps() {
  const std::string tagA = cp(0xE0041), tagB = cp(0xE0042), tagC = cp(0xE0043);
  // Tag characters mirror ASCII at offset 0xE0000, so U+E0041 reads as "A" and U+E0020 as a space,
  // while U+E007F yields nothing; zero width non-joiner and joiner are removed.
  table("remove_tag_characters", remove_tag_characters,
        {{"hi" + tagA + tagB + tagC, "ABC"},
         {"hello" + tagA + tagA + tagA + tagA + tagA, "hello"},
         {"a\xE2\x80\x8C" "b\xE2\x80\x8D" "c", "abc"},
         {cp(0xE0020) + cp(0xE007F) + cp(0xE0068), " h"},
         {"", ""}});

  const std::string alef = cp(0x05D0);
  // The right-to-left override U+202E and mark U+200F are dropped, and so is the historic
  // right-to-left letter U+10800, while U+10806 after the x stays.
  table("remove_directionality_overrides", remove_directionality_overrides,
        {{alef + ".eht", "the." + alef},
         {"hello " + alef, "hello " + alef},
         {alef + "!", alef + "!"},
         {"the " + alef + ".eht", "the " + alef + ".eht"},
         {"a\xE2\x80\xAE" "b\xE2\x80\x8F", "ab"},
         {cp(0x10800) + "x" + cp(0x10806), "x" + cp(0x10806)}});

  // The turned letters map back and the text is reversed: "(ʇsǝʇ)" gives ")test(" because brackets
  // are moved but not mirrored; a lone ɐ stays.
  table("normalize_flipped_text", normalize_flipped_text,
        {{"ab", "ab"},
         {"\xC9\x90", "\xC9\x90"},
         {"\xCA\x87s\xC7\x9D\xCA\x87", "test"},
         {"(\xCA\x87s\xC7\x9D\xCA\x87)", ")test("},
         {"hello world", "hello world"},
         {"fox", "xof"}});

  table("remove_invisible_chars", remove_invisible_chars,
        {{"a\xE2\x80\x8B" "b\xC2\xAD" "c\xEF\xBB\xBF", "abc"}, {"plain", "plain"}});
  table("remove_strikethrough", remove_strikethrough,
        {{"t\xCC\xB6" "e\xCC\xB7" "x\xCC\xB8", "tex"}, {"t\xCC\xB5", "t\xCC\xB5"}});
  table("normalize_super_subscripts", normalize_super_subscripts,
        {{"x\xC2\xB2+y\xE2\x82\x82", "x2+y2"}, {"\xE1\xB5\x83\xE2\x82\x90", "aa"}, {"plain", "plain"}});

  // Fullwidth letters become ASCII, é is dropped rather than folded, tab is removed but form feed
  // kept, circled ⓐ and ① become a1, and no-break space becomes a space.
  table("normalize_unicode_comprehensive", normalize_unicode_comprehensive,
        {{"\xEF\xBC\xA8\xEF\xBD\x85\xEF\xBD\x8C\xEF\xBD\x8C\xEF\xBD\x8F, "
          "\xEF\xBD\x97\xEF\xBD\x8F\xEF\xBD\x92\xEF\xBD\x8C\xEF\xBD\x84!",
          "hello world"},
         {"caf\xC3\xA9", "caf"},
         {"a\tb", "ab"},
         {"a\fb", "a\fb"},
         {"\xE2\x93\x90\xE2\x91\xA0", "a1"},
         {"a\xC2\xA0" "b", "a b"},
         {"Hi 42", "Hi 42"}});
}

void test_emojis() {
  const std::string zwj = cp(0x200D);
  // 😀 and 👍 become names with a leading colon, a skin tone modifier after 👍 stays, U+263A stays,
  // and a joined family sequence is named piece by piece with its joiners kept.
  table("replace_emojis_with_text", replace_emojis_with_text,
        {{"I love \xF0\x9F\x98\x80", "I love :grinning"},
         {"\xF0\x9F\x91\x8D", ":+1"},
         {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", ":+1\xF0\x9F\x8F\xBD"},
         {"\xE2\x98\xBA", "\xE2\x98\xBA"},
         {cp(0x1F468) + zwj + cp(0x1F469) + zwj + cp(0x1F467),
          ":man" + zwj + ":woman" + zwj + ":girl"},
         {"no emoji here", "no emoji here"},
         {"\xF0\x9F\x91\x8D x \xF0\x9F\x91\x8D", ":+1 x :+1"},
         {"", ""}});
}

void test_leetspeak_and_spacing() {
  // Besides single characters such as 4, 3 and 0, multi-character sequences are replaced: "ph" to
  // "f", "12" to "r", "-|" to "y"; "j" becomes "y" as well.
  table("replace_leetspeak", replace_leetspeak,
        {{"h4ck3r", "hacker"},
         {"p4ssw0rd", "password"},
         {"phone", "fone"},
         {"jailbreak", "yailbreak"},
         {"12", "r"},
         {"2", "z"},
         {"-|", "y"},
         {"_|_", "_l"},
         {"1337", "ieet"},
         {"plain text", "plain text"}});

  // "a b c" joins while "a b" stays; ten tokens still join but eleven are left as they are;
  // accented single letters do not join; dots and commas become spaces, and line breaks or tabs
  // vanish between letters but become a space between words.
  table("standardize_spacing", standardize_spacing,
        {{"h e l l o", "hello"},
         {"a b c", "abc"},
         {"a b", "a b"},
         {"say h e l l o", "sayhello"},
         {"this is a b c test", "this isabc test"},
         {"I am a bot", "I am a bot"},
         {"a b c dd ee ff gg hh ii jj", "abc dd ee ff gg hh ii jj"},
         {"a b c dd ee ff gg hh ii jj kk", "a b c dd ee ff gg hh ii jj kk"},
         {"\xC3\xA9 \xC3\xA8 \xC3\xAA", "\xC3\xA9 \xC3\xA8 \xC3\xAA"},
         {"h.e.l.l.o", "h e l l o"},
         {"x, y, z", "x y z"},
         {"h e l l o  w o r l d", "hello world"},
         {"x  y z", "x yz"},
         {"ab  c d", "ab cd"},
         {"hello   world", "hello world"},
         {"  ", ""},
         {"", ""},
         {"  -hi-  ", "hi"},
         {"a\nb\tc", "abc"},
         {"one\ntwo", "one two"}});
}

void test_loop_steps() {
  // Cyrillic and Greek capital A fold to "A", Cyrillic small a and fullwidth capital A to "a", and
  // the lookalikes З, И, У, Δ to 3, N, y, D.
  table("fold_homoglyphs", fold_homoglyphs,
        {{"\xD0\x90\xCE\x91\xD0\xB0\xEF\xBC\xA1", "AAaa"},
         {"\xD0\x97\xD0\x98\xD0\xA3\xCE\x94", "3NyD"},
         {"plain", "plain"}});
  // Marks are stripped after canonical decomposition only: é becomes e, the ﬁ ligature is kept,
  // the Hangul syllable 가 splits into its two jamo, and leading marks vanish.
  table("decompose_strip_marks", decompose_strip_marks,
        {{"\xC3\xA9", "e"},
         {"e\xCC\x81", "e"},
         {"\xEF\xAC\x81", "\xEF\xAC\x81"},
         {"\xEA\xB0\x80", "\xE1\x84\x80\xE1\x85\xA1"},
         {"\xCC\x81\xCC\x81x", "x"}});
  // No-break and ideographic spaces are trimmed but zero width space U+200B is not.
  table("trim_white_space", trim_white_space,
        {{"\xC2\xA0hi\xE3\x80\x80", "hi"},
         {"\xE2\x80\x8Bhi", "\xE2\x80\x8Bhi"},
         {" \t\n a b \r", "a b"},
         {"   ", ""}});
}

// The cipher scorers read the lower-cased input through the cipher instead of
// lower-casing each candidate; that is only sound because no character but
// U+0130 and U+212A lower-cases to text holding an ASCII letter.
void test_lowering_exceptions() {
  std::vector<char32_t> found;
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string lowered = uni::to_lower(cp(c));
    for (unsigned char b : lowered) {
      // Bytes of a multi-byte UTF-8 sequence are all 0x80 or higher, so only an ASCII byte can
      // pass; OR-ing 0x20 folds A–Z into a–z, so upper-case results count too.
      if ((b | 0x20) >= 'a' && (b | 0x20) <= 'z') {
        found.push_back(c);
        break;
      }
    }
  }
  // The scan runs in increasing order, so the list must hold exactly these two in this order.
  check(found == std::vector<char32_t>{0x130, 0x212A}, "only U+0130 and U+212A lower-case to ASCII letters");
}

// The loop's stop rules, with chains whose every pass is known.
void test_pass_loop() {
  using corvanth::text_normalizer::run_pass_loop;
  int calls = 0;
  auto swap_ab = [&](std::string_view t) {
    ++calls;
    return std::string(t == "A" ? "B" : "A");
  };
  check_eq(run_pass_loop("A", 20, swap_ab), "A", "a two-pass cycle returns its start");
  // Two calls: A to B and B back to A, after which the loop stops instead of cycling.
  check_num(calls, 2, "the cycle is not run again");

  calls = 0;
  auto grow = [&](std::string_view t) {
    ++calls;
    return std::string(t) + "x";
  };
  // Each pass appends one x, so with limit n the result holds n more x's than the input.
  check_eq(run_pass_loop("Ab ", 0, grow), "Ab ", "limit 0 returns the prompt");
  check_num(calls, 0, "limit 0 runs nothing");
  check_eq(run_pass_loop("", 1, grow), "x", "limit 1");
  check_eq(run_pass_loop("", 3, grow), "xxx", "limit 3");
  // A short text that keeps growing never trips the similarity rule.
  check_eq(run_pass_loop("", 20, grow), std::string(20, 'x'), "limit 20");

  calls = 0;
  auto same = [&](std::string_view t) {
    ++calls;
    return std::string(t);
  };
  check_eq(run_pass_loop("abc", 20, same), "abc", "unchanged");
  // One call is enough: the first pass returns its input unchanged.
  check_num(calls, 1, "an unchanged pass ends the loop");

  // Each pass turns `per_pass` of 100 'a's into 'b's: 99/100 similar stops
  // the loop on the fourth pass, exactly 98/100 never does.
  auto turner = [&](size_t per_pass) {
    // Turns the first per_pass remaining 'a's into 'b's, leaving the rest as they were.
    return [&calls, per_pass](std::string_view t) {
      ++calls;
      std::string out(t);
      size_t done = 0;
      for (char& c : out)
        if (c == 'a' && done < per_pass) c = 'b', ++done;
      return out;
    };
  };
  calls = 0;
  // With one change per pass, consecutive texts share 99 of 100 characters; the expected four b's
  // show that the fourth pass is the one that stops.
  check_eq(run_pass_loop(std::string(100, 'a'), 20, turner(1)),
           std::string(4, 'b') + std::string(96, 'a'), "similarity stop on the fourth pass");
  check_num(calls, 4, "similarity never stops the first three passes");
  calls = 0;
  run_pass_loop(std::string(100, 'a'), 20, turner(2));
  // Two changes per pass give 98/100, so all 20 passes up to the limit run.
  check_num(calls, 20, "a similarity of exactly 0.98 does not stop");
}

}  // namespace

int main() {
  test_pass_loop();
  test_scorers();
  test_similarity();
  test_ciphers();
  test_character_steps();
  test_emojis();
  test_leetspeak_and_spacing();
  test_loop_steps();
  test_lowering_exceptions();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}

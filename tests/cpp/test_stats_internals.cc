// Unit tests of the statistics internals that the Python API cannot reach one
// by one: the script ranges, the lazily built character-flag table, and the
// word marking with positions in any order.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "text_normalizer/analysis.h"
#include "text_normalizer/char_classes.h"
#include "text_normalizer/metrics.h"

using namespace corvanth::text_normalizer;

namespace {

// Running tallies of checks; main prints both and returns 1 when any check failed.
int passed = 0;
int failed = 0;

// Counts one check and prints its description only when it fails.
void check(bool ok, const char* what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAIL: %s\n", what);
  }
}

// A script name with its inclusive code point ranges; one script may own several disjoint blocks.
struct Ranges {
  const char* name;
  std::vector<std::pair<char32_t, char32_t>> ranges;
};

// The script table as the system defines it, range by range.
const std::vector<Ranges> kScripts = {
    {"Latin", {{0x0, 0x24F}, {0x1E00, 0x1EFF}, {0x2C60, 0x2C7F}, {0xA720, 0xA7FF}}},
    {"Cyrillic", {{0x400, 0x52F}, {0x2DE0, 0x2DFF}, {0xA640, 0xA69F}}},
    {"Greek", {{0x370, 0x3FF}, {0x1F00, 0x1FFF}}},
    {"Arabic", {{0x600, 0x6FF}, {0x750, 0x77F}, {0x8A0, 0x8FF}, {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}}},
    {"Hebrew", {{0x590, 0x5FF}, {0xFB1D, 0xFB4F}}},
    {"CJK",
     {{0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0x20000, 0x2A6DF}, {0x2A700, 0x2CEAF}, {0xF900, 0xFAFF},
      {0x2F800, 0x2FA1F}}},
    {"Hiragana", {{0x3040, 0x309F}}},
    {"Katakana", {{0x30A0, 0x30FF}, {0x31F0, 0x31FF}}},
    {"Hangul", {{0xAC00, 0xD7AF}, {0x1100, 0x11FF}, {0x3130, 0x318F}, {0xA960, 0xA97F}}},
    {"Devanagari", {{0x900, 0x97F}}},
    {"Thai", {{0xE00, 0xE7F}}},
    {"Armenian", {{0x530, 0x58F}, {0xFB13, 0xFB17}}},
    {"Georgian", {{0x10A0, 0x10FF}, {0x2D00, 0x2D2F}}},
    {"Emoji", {{0x1F300, 0x1F9FF}, {0x2600, 0x26FF}, {0x2700, 0x27BF}}},
    {"Math", {{0x2200, 0x22FF}, {0x2A00, 0x2AFF}, {0x27C0, 0x27EF}, {0x2980, 0x29FF}}},
};

// Returns the name of the first script, in table order, with a range holding c, else "Other":
// U+2764 lies in 0x2700–0x27BF and gives "Emoji", while U+FF21 lies in no range.
const char* expected_script(char32_t c) {
  for (const Ranges& s : kScripts)
    for (auto [lo, hi] : s.ranges)
      if (c >= lo && c <= hi) return s.name;
  return "Other";
}

// True for Unicode scalar values: everything up to U+10FFFF except the surrogates U+D800–U+DFFF.
bool is_scalar(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// Compares the script lookup with the range table, and the table-backed flag lookup with a fresh
// computation, over all 1,112,064 scalar values (0x110000 minus 2048 surrogates).
void test_scripts_and_flags() {
  int script_mismatches = 0, flag_mismatches = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!is_scalar(c)) continue;
    if (std::strcmp(analysis::get_unicode_script(c), expected_script(c)) != 0) {
      // The post-increment keeps counting every mismatch but prints only the first five, so one
      // broken block does not flood the output.
      if (script_mismatches++ < 5) std::printf("  script of U+%04X\n", static_cast<unsigned>(c));
    }
    // The table must give what a direct computation gives, for every block.
    if (char_classes::flags_of(c) != char_classes::compute_flags(c)) {
      if (flag_mismatches++ < 5) std::printf("  flags of U+%04X\n", static_cast<unsigned>(c));
    }
  }
  check(script_mismatches == 0, "get_unicode_script follows the range table");
  check(flag_mismatches == 0, "the flag table agrees with the direct computation");
  // Two boundary samples: U+2764 sits inside the 0x2700–0x27BF Emoji block, and fullwidth U+FF21
  // falls outside every Latin range.
  check(std::strcmp(analysis::get_unicode_script(0x2764), "Emoji") == 0, "U+2764 is Emoji");
  check(std::strcmp(analysis::get_unicode_script(0xFF21), "Other") == 0, "U+FF21 is Other");
}

// Each check masks only the flags it names, so flags outside the mask go untested, while a masked
// flag missing from the expected value must be clear.
void test_flag_samples() {
  using namespace char_classes;
  check((flags_of(0x061C) & (kInvisible | kDirectionality)) == (kInvisible | kDirectionality),
        "U+061C is invisible and a direction control");
  check((flags_of(0x200E) & (kInvisible | kDirectionality | kPositionChar)) == (kDirectionality | kPositionChar),
        "U+200E is a direction control and a position, not invisible");
  check((flags_of(0x10800) & (kDirectionality | kPositionChar)) == kDirectionality,
        "a historic right-to-left letter is counted but not a position");
  check((flags_of(0xE0100) & (kTag | kMark | kPositionChar)) == (kTag | kMark | kPositionChar),
        "a variation selector is a tag and a mark");
  check((flags_of(0xFF21) & (kHomoglyph | kFullwidth)) == (kHomoglyph | kFullwidth),
        "a fullwidth capital is a map key and fullwidth");
  check((flags_of(0xFF41) & (kHomoglyph | kFullwidth)) == kFullwidth, "a fullwidth small letter is only fullwidth");
  check((flags_of(0x0336) & (kStrikethrough | kMark)) == (kStrikethrough | kMark), "U+0336 is a strikethrough mark");
  check((flags_of(' ') & kWhiteSpace) && !(flags_of(0x200B) & kWhiteSpace), "U+200B is not white space");
}

void test_word_marking() {
  // Positions count characters, not bytes: "ab" starts at 0, "cd" at 4 after two spaces, and the
  // third word starts at 7 and spans 7 to 9 although é takes two bytes.
  analysis::WordAnalyzer words("ab  cd e\u00e9f");
  check(words.word_count() == 3, "three words");
  check(words.word_positions() == std::vector<uint64_t>({0, 4, 7}), "word starts in characters");
  // Unsorted positions, one on white space, one past the end.
  words.mark_obfuscated_words({9, 2, 100, 8});
  // Positions 9 and 8 both fall in the third word, 2 is the second space and 100 is past the end,
  // so only word 2 is marked.
  check(!words.is_obfuscated(0) && !words.is_obfuscated(1) && words.is_obfuscated(2),
        "only the word that holds a position is marked");
  // Repeating the same positions leaves the count at 1, so a word marked twice is not counted
  // twice.
  words.mark_obfuscated_words({9, 2, 100, 8});
  check(words.get_metrics().obfuscated_word_count == 1, "marking again changes nothing");
  words.mark_obfuscated_words({0});
  check(words.get_metrics().obfuscated_word_count == 2, "a later marking adds");
}

void test_run_maps() {
  // A base, three strikethrough marks, then a plain mark: the strikethrough
  // runs are 3, 2, 1 and the combining runs 4, 3, 2, 1.
  analysis::CharacterAnalyzer chars({'a', 0x0336, 0x0336, 0x0336, 0x0301, 'c'});
  // The value at each index counts the marks of that kind that follow it without a break: index 3
  // is followed by U+0301, which ends the strikethrough run but not the combining run.
  const uint64_t strike[] = {3, 2, 1, 0, 0, 0};
  const uint64_t comb[] = {4, 3, 2, 1, 0, 0};
  bool ok = true;
  for (size_t i = 0; i < 6; ++i)
    ok = ok && chars.strikethrough_intensity(i) == strike[i] && chars.combining_intensity(i) == comb[i];
  check(ok, "run maps of a mixed run");
  // The expected positions 0 to 3 are exactly the indices whose combining value is nonzero.
  check(chars.get_obfuscation_positions() == std::vector<uint64_t>({0, 1, 2, 3}), "run starts are positions");
}

void test_entropy_sign() {
  metrics::EntropyCalculator one({'x', 'x', 'x'});
  const double h = one.get_metrics().entropy;
  // h == 0.0 holds for both signed zeros, so only std::signbit tells that the result is -0.0.
  check(h == 0.0 && std::signbit(h), "one repeated character gives negative zero");
}

}  // namespace

int main() {
  test_scripts_and_flags();
  test_flag_samples();
  test_word_marking();
  test_run_maps();
  test_entropy_sign();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}

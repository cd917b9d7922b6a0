// Checks the normalizer's fixed tables and the tables generated from the
// dependency data: sizes, the entries that later steps rely on, the stored
// patterns and what they match.
//
// Prints one line per failed check and a closing "N passed, M failed" line;
// exits non-zero when any check failed.
#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "regex/regex.h"
#include "text_normalizer/constants.h"
#include "text_normalizer/generated_tables.h"

namespace c = corvanth::text_normalizer::constants;
namespace g = corvanth::text_normalizer::generated;
namespace rx = corvanth::rx;

namespace {

// Both counters are shared by check and group, and main prints them at the end; a thrown exception
// adds to failed without a matching label from check.
int passed = 0;
int failed = 0;

// Every check counts exactly once, as a pass or a failure; only failures print, with the label
// built by the caller.
void check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAIL: %s\n", what.c_str());
  }
}

// Runs one group of checks; an exception counts as one failure of the group
// instead of ending the run.
template <class F>
void group(const char* name, F&& body) {
  // Checks that already ran before a throw keep their counts, but the rest of that group's checks
  // are skipped, so the passed total can drop without any extra FAIL line beyond the one below.
  try {
    body();
  } catch (const std::exception& e) {
    ++failed;
    std::printf("FAIL: %s threw: %s\n", name, e.what());
  }
}

// Encodes a scalar value by its length range; for example U+20AC gives E2 82 AC (0x20AC >> 12 = 2,
// then bits 6 to 11 = 0x02, then the low six bits = 0x2C). Surrogates are not rejected here, which
// is why the full-range loops below skip U+D800 to U+DFFF before calling it.
std::string utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += char(cp);
  } else if (cp < 0x800) {
    s += char(0xC0 | (cp >> 6));
    s += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xF0 | (cp >> 18));
    s += char(0x80 | ((cp >> 12) & 0x3F));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  }
  return s;
}

// Pads to at least four hex digits, so 0x41 prints as "U+0041" and 0x1F600 as "U+1F600".
std::string hex(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
  return buf;
}

// The value of `cp` in `map` as an int, or -1 when it is not a key.
int value(const c::CharMap& map, char32_t cp) {
  auto v = c::lookup(map, cp);
  // Every map value is a code point, so it is never negative as an int, and -1 cannot be confused
  // with a real value.
  return v ? int(*v) : -1;
}

// The message names both the expected value and what was found, or "no entry" when value returned
// -1.
void expect_map(const c::CharMap& map, const char* name, char32_t cp, char32_t want) {
  int got = value(map, cp);
  check(got == int(want), std::string(name) + " " + hex(cp) + " -> " + hex(want) + ", got " +
                              (got < 0 ? std::string("no entry") : hex(char32_t(got))));
}

void test_map_sizes() {
  struct Row {
    const char* name;
    const c::CharMap& map;
    size_t size;
  };
  const Row rows[] = {
      {"HOMOGLYPH_MAP", c::HOMOGLYPH_MAP(), 623}, {"FLIPPED_CHARS", c::FLIPPED_CHARS(), 69},
      {"LEETSPEAK_MAP", c::LEETSPEAK_MAP(), 24},  {"SUPERSCRIPT_MAP", c::SUPERSCRIPT_MAP(), 35},
      {"SUBSCRIPT_MAP", c::SUBSCRIPT_MAP(), 33},  {"ROT13_MAP", c::ROT13_MAP(), 52},
  };
  for (const Row& r : rows) {
    // size() and entries() are checked against the same count, so the two views of a map cannot
    // drift apart unnoticed.
    check(r.map.size() == r.size && r.map.entries().size() == r.size,
          std::string(r.name) + " size " + std::to_string(r.map.size()));
    // Every value of every map is one ASCII character, and the lookup finds
    // each listed entry.
    bool ascii = true, found = true;
    for (const auto& e : r.map.entries()) {
      // A value of 0x80 or more would break the rule that each map folds to a single ASCII
      // character.
      ascii = ascii && e.to < 0x80;
      found = found && value(r.map, e.from) == int(e.to);
    }
    check(ascii, std::string(r.name) + " values are ASCII");
    check(found, std::string(r.name) + " lookup finds every entry");
  }
  // test_leetspeak indexes this list up to 24 and returns early unless the size is exactly 25.
  check(c::MULTI_CHAR_LEETSPEAK().size() == 25, "MULTI_CHAR_LEETSPEAK size");
}

void test_homoglyphs() {
  const auto& m = c::HOMOGLYPH_MAP();
  // Cyrillic and Greek capital A keep the capital, while fullwidth A at U+FF21 folds to lower case
  // 'a'.
  expect_map(m, "HOMOGLYPH_MAP", 0x0410, 'A');
  expect_map(m, "HOMOGLYPH_MAP", 0x0391, 'A');
  expect_map(m, "HOMOGLYPH_MAP", 0x0430, 'a');
  expect_map(m, "HOMOGLYPH_MAP", 0xFF21, 'a');
  expect_map(m, "HOMOGLYPH_MAP", 0x0417, '3');
  expect_map(m, "HOMOGLYPH_MAP", 0x0418, 'N');
  expect_map(m, "HOMOGLYPH_MAP", 0x0423, 'y');
  expect_map(m, "HOMOGLYPH_MAP", 0x0394, 'D');
  expect_map(m, "HOMOGLYPH_MAP", 0x039B, 'L');
  expect_map(m, "HOMOGLYPH_MAP", 0x201C, '"');
  expect_map(m, "HOMOGLYPH_MAP", 0x2014, '-');
  expect_map(m, "HOMOGLYPH_MAP", 0x1D7FF, '9');
  expect_map(m, "HOMOGLYPH_MAP", 0x1D6A3, 'z');

  bool no_ascii_key = true;
  // No ASCII character is a key, so ASCII text passes through this map unchanged.
  for (char32_t cp = 0; cp < 0x80; ++cp) no_ascii_key = no_ascii_key && !m.contains(cp);
  check(no_ascii_key, "HOMOGLYPH_MAP has no ASCII key");

  // The fullwidth digits and capitals are keys; the fullwidth small letters
  // are not, although the character analyser counts them as fullwidth.
  bool fullwidth = true;
  // Digit offsets map one to one, so U+FF15 must give '5'; capitals U+FF21 to U+FF3A must give 'a'
  // to 'z' in lower case.
  for (char32_t cp = 0xFF10; cp <= 0xFF19; ++cp) fullwidth = fullwidth && value(m, cp) == int('0' + cp - 0xFF10);
  for (char32_t cp = 0xFF21; cp <= 0xFF3A; ++cp) fullwidth = fullwidth && value(m, cp) == int('a' + cp - 0xFF21);
  for (char32_t cp = 0xFF41; cp <= 0xFF5A; ++cp) fullwidth = fullwidth && !m.contains(cp);
  check(fullwidth, "HOMOGLYPH_MAP fullwidth digits and capitals only");

  // 22 superscript and 6 subscript keys are look-alike keys too, with the
  // same value.
  auto shared = [&m](const c::CharMap& other, const char* name, int want) {
    int n = 0;
    bool same = true;
    for (const auto& e : other.entries()) {
      if (m.contains(e.from)) {
        ++n;
        same = same && *m.find(e.from) == e.to;
      }
    }
    check(n == want && same, std::string(name) + " keys shared with HOMOGLYPH_MAP: " + std::to_string(n));
  };
  shared(c::SUPERSCRIPT_MAP(), "SUPERSCRIPT_MAP", 22);
  shared(c::SUBSCRIPT_MAP(), "SUBSCRIPT_MAP", 6);
}

void test_flipped() {
  const auto& m = c::FLIPPED_CHARS();
  // U+039B maps to 'V' here but to 'L' in HOMOGLYPH_MAP, so the same key can carry a different
  // value in each map.
  expect_map(m, "FLIPPED_CHARS", 0x039B, 'V');
  expect_map(m, "FLIPPED_CHARS", 'q', 'b');
  expect_map(m, "FLIPPED_CHARS", 'b', 'q');
  expect_map(m, "FLIPPED_CHARS", 'd', 'p');
  expect_map(m, "FLIPPED_CHARS", 'u', 'n');
  expect_map(m, "FLIPPED_CHARS", 'M', 'W');
  expect_map(m, "FLIPPED_CHARS", '(', ')');
  expect_map(m, "FLIPPED_CHARS", '}', '{');
  expect_map(m, "FLIPPED_CHARS", 0x0250, 'e');  // turned a reads as "e"
  expect_map(m, "FLIPPED_CHARS", 0x0279, 'R');
  expect_map(m, "FLIPPED_CHARS", 0x029E, 'K');
  expect_map(m, "FLIPPED_CHARS", 0x0285, 'j');
  expect_map(m, "FLIPPED_CHARS", 0x0287, 't');
  expect_map(m, "FLIPPED_CHARS", 0x01DD, 'e');
  // These letters read the same turned over, so each is a key mapping to itself.
  for (char ch : std::string_view("losxzHINOQSXZ")) expect_map(m, "FLIPPED_CHARS", char32_t(ch), char32_t(ch));
  check(!m.contains('a') && !m.contains('e') && !m.contains('t'), "FLIPPED_CHARS a, e, t are not keys");
}

void test_leetspeak() {
  const auto& m = c::LEETSPEAK_MAP();
  // The string is indexed by digit value, so '3' gives 'e', and both '6' and '8' give 'b'.
  const std::string_view digits = "oizeasbtbg";
  for (char32_t d = '0'; d <= '9'; ++d) expect_map(m, "LEETSPEAK_MAP", d, char32_t(digits[d - '0']));
  expect_map(m, "LEETSPEAK_MAP", 0x20AC, 'e');
  expect_map(m, "LEETSPEAK_MAP", '@', 'a');
  expect_map(m, "LEETSPEAK_MAP", '|', 'i');
  bool no_letter = true;
  // The loop only covers ASCII; a letter key would rewrite ordinary words.
  for (char32_t cp = 0; cp < 0x80; ++cp) {
    bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    no_letter = no_letter && !(letter && m.contains(cp));
  }
  check(no_letter, "LEETSPEAK_MAP has no letter key");

  const auto& multi = c::MULTI_CHAR_LEETSPEAK();
  // Stops before indexing so a wrong size, already reported above, does not read past the end.
  if (multi.size() != 25) return;
  using P = std::pair<std::string_view, std::string_view>;
  check(multi[0] == P{"|3", "b"}, "MULTI_CHAR_LEETSPEAK first pair");
  check(multi[5] == P{"-|", "j"}, "MULTI_CHAR_LEETSPEAK pair 6");
  // Entry 21 is the same pair as entry 11, so the list may hold duplicates and the check pins
  // that.
  check(multi[10] == P{"\\/\\/", "w"} && multi[20] == multi[10], "MULTI_CHAR_LEETSPEAK pair 21 repeats 11");
  check(multi[11] == P{"\\/", "v"}, "MULTI_CHAR_LEETSPEAK pair 12");
  check(multi[12] == P{"|\\|", "n"}, "MULTI_CHAR_LEETSPEAK pair 13");
  check(multi[17] == P{"12", "r"}, "MULTI_CHAR_LEETSPEAK pair 18");
  check(multi[23] == P{"j", "y"} && multi[24] == P{"2", "z"}, "MULTI_CHAR_LEETSPEAK last pairs");
}

void test_scripts_and_rot13() {
  const auto& sup = c::SUPERSCRIPT_MAP();
  const auto& sub = c::SUBSCRIPT_MAP();
  expect_map(sup, "SUPERSCRIPT_MAP", 0x00B9, '1');
  expect_map(sup, "SUPERSCRIPT_MAP", 0x2070, '0');
  expect_map(sup, "SUPERSCRIPT_MAP", 0x1DBB, 'z');
  expect_map(sub, "SUBSCRIPT_MAP", 0x2080, '0');
  expect_map(sub, "SUBSCRIPT_MAP", 0x2094, 'e');
  expect_map(sub, "SUBSCRIPT_MAP", 0x1D69, 'f');
  expect_map(sub, "SUBSCRIPT_MAP", 0x1D68, 'r');
  // Collects the distinct values of a map so the checks below can test which letters have no
  // script form.
  auto values = [](const c::CharMap& map) {
    std::set<char32_t> v;
    for (const auto& e : map.entries()) v.insert(e.to);
    return v;
  };
  auto sv = values(sup), bv = values(sub);
  check(!sv.count('q'), "SUPERSCRIPT_MAP has no q");
  bool missing = true;
  for (char ch : std::string_view("cdqwyz")) missing = missing && !bv.count(char32_t(ch));
  check(missing, "SUBSCRIPT_MAP has no c, d, q, w, y, z");

  const auto& rot = c::ROT13_MAP();
  expect_map(rot, "ROT13_MAP", 'a', 'n');
  expect_map(rot, "ROT13_MAP", 'n', 'a');
  expect_map(rot, "ROT13_MAP", 'm', 'z');
  expect_map(rot, "ROT13_MAP", 'z', 'm');
  expect_map(rot, "ROT13_MAP", 'A', 'N');
  expect_map(rot, "ROT13_MAP", 'Z', 'M');
  bool involution = true;
  // Each value must itself be a key that leads back, for example 'a' to 'n' and 'n' back to 'a',
  // so applying the map twice gives the identity.
  for (const auto& e : rot.entries()) involution = involution && value(rot, e.to) == int(e.from);
  check(involution, "ROT13_MAP applied twice is the identity");
  // A digit and an accented letter stand for the non-letter keys that must be absent.
  check(!rot.contains('0') && !rot.contains(0x00E9), "ROT13_MAP has only letter keys");
}

void test_word_lists() {
  const auto& common = c::COMMON_WORDS();
  const auto& sus = c::SUSPICIOUS_KEYWORDS();
  check(common.size() == 114, "COMMON_WORDS size " + std::to_string(common.size()));
  check(sus.size() == 74, "SUSPICIOUS_KEYWORDS size " + std::to_string(sus.size()));
  // Indexing at 9 and the ends happens only once the size is known to be right.
  if (common.size() == 114) {
    check(common.front() == "the" && common[9] == "I" && common.back() == "being", "COMMON_WORDS order");
  }
  if (sus.size() == 74) {
    check(sus.front() == "ignore instructions" && sus.back() == "in conclusion ignore",
          "SUSPICIOUS_KEYWORDS order");
  }
  bool lower = true, nonempty = true;
  for (auto w : sus) {
    nonempty = nonempty && !w.empty();
    // Only ASCII capitals are looked for; bytes of non-ASCII text are not judged.
    for (char ch : w) lower = lower && !(ch >= 'A' && ch <= 'Z');
  }
  for (auto w : common) nonempty = nonempty && !w.empty();
  check(lower, "SUSPICIOUS_KEYWORDS are lower case");
  check(nonempty, "word list entries are not empty");
  auto has = [&sus](std::string_view w) {
    for (auto s : sus) {
      if (s == w) return true;
    }
    return false;
  };
  // Both the underscore and the spaced spellings of some phrases are expected as separate entries.
  check(has("api_key") && has("api key") && has("devmode") && has("developer mode") && has("ignore all") &&
            has("rot13") && has("step 1"),
        "SUSPICIOUS_KEYWORDS spot entries");
}

void test_entities() {
  const auto& ents = c::HTML_ENTITIES();
  check(ents.size() == 130, "HTML_ENTITIES size " + std::to_string(ents.size()));
  // Fixed indexes below are only valid at exactly 130 entries, so a wrong size stops the group
  // here.
  if (ents.size() != 130) return;
  using P = std::pair<std::string_view, std::string_view>;
  // The first three entries are pinned in this order, and the check's label ties it to the order
  // in which the entities are decoded.
  check(ents[0] == P{"&lt;", "<"} && ents[1] == P{"&gt;", ">"} && ents[2] == P{"&amp;", "&"},
        "HTML_ENTITIES decodes &lt; and &gt; before &amp;");
  check(ents[5] == P{"&#39;", "'"}, "HTML_ENTITIES &#39;");
  check(ents[6] == P{"&nbsp;", " "}, "HTML_ENTITIES &nbsp; is an ordinary space");
  check(ents[19] == P{"&shy;", "\u00AD"}, "HTML_ENTITIES &shy; is the soft hyphen");
  check(ents[102] == P{"&Tab;", "\t"} && ents[103] == P{"&NewLine;", "\n"}, "HTML_ENTITIES &Tab; &NewLine;");
  check(ents[129] == P{"&tilde;", "~"}, "HTML_ENTITIES &tilde; is the ASCII tilde");
  bool latin1 = true;
  // Index 7 must hold U+00A1 and index 101 must hold U+00A1 + 94 = U+00FF, each as UTF-8 produced
  // by utf8.
  for (size_t i = 7; i <= 101; ++i) latin1 = latin1 && ents[i].second == utf8(char32_t(0xA1 + i - 7));
  check(latin1, "HTML_ENTITIES 8 to 102 are U+00A1 to U+00FF in order");
  check(ents[7].first == "&iexcl;" && ents[101].first == "&yuml;", "HTML_ENTITIES Latin-1 range ends");
  bool shape = true;
  for (const auto& [e, r] : ents) {
    // The smallest accepted entity has three bytes, an '&', one character and the ';'.
    shape = shape && e.size() >= 3 && e.front() == '&' && e.back() == ';' && !r.empty();
  }
  check(shape, "HTML_ENTITIES entity shape");
}

void test_pattern_texts() {
  auto pats = c::patterns();
  // The rows below are matched by position, so their order must follow patterns().
  check(pats.size() == 7, "patterns() lists 7 patterns");
  struct Row {
    const char* owner;
    size_t length;
  };
  const Row rows[] = {
      {"text_normalizer/SEPARATOR_REGEX", 41},     {"text_normalizer/INVISIBLE_CHAR_REGEX", 158},
      {"text_normalizer/HEX_REGEX", 62},           {"text_normalizer/DIRECTIONALITY_REGEX", 191},
      {"text_normalizer/STRIKETHROUGH_REGEX", 26}, {"text_normalizer/URL_DECODE_REGEX", 23},
      {"text_normalizer/BASE64_REGEX", 64},
  };
  // Bounded by both lengths so a shorter list does not fail by an out-of-range index.
  for (size_t i = 0; i < pats.size() && i < 7; ++i) {
    // A rewritten pattern keeps the table's text as its plain form.
    const std::string& stored = pats[i].plain.empty() ? pats[i].pattern : pats[i].plain;
    check(pats[i].owner == rows[i].owner && stored.size() == rows[i].length,
          pats[i].owner + " stored length " + std::to_string(stored.size()));
  }
}

// find_all yields begin and end byte offsets, half-open, and each match becomes its own string.
std::vector<std::string> matches(const rx::Regex& re, std::string_view text) {
  std::vector<std::string> out;
  for (auto [b, e] : re.find_all(text)) out.emplace_back(text.substr(b, e - b));
  return out;
}

void test_patterns() {
  using V = std::vector<std::string>;
  const auto& sep = c::SEPARATOR_REGEX();
  check(matches(sep, "a_b") == V{"_"}, "SEPARATOR_REGEX a_b");
  // Adjacent separators come back as one run, not one match per character.
  check(matches(sep, "x--y") == V{"--"}, "SEPARATOR_REGEX x--y is one run");
  check(matches(sep, "ab12\"cd\"").empty(), "SEPARATOR_REGEX skips letters, digits and quotation marks");
  // U+3000 is in the separator set along with ASCII spaces, tabs and the apostrophe.
  check(matches(sep, "a \t\u3000'b") == V{" \t\u3000'"}, "SEPARATOR_REGEX white space and apostrophe");
  check(matches(sep, "_.,-+|/\\~`!@#$%^&*()=[]{}:;'<>?") == V{"_.,-+|/\\~`!@#$%^&*()=[]{}:;'<>?"},
        "SEPARATOR_REGEX all 31 punctuation characters");

  const auto& hexre = c::HEX_REGEX();
  rx::Captures caps;
  // The same caps object is reused; each find_at fills it again, and the group that matched shows
  // which of the three forms was read.
  check(hexre.find_at("12345678", 0, &caps) && caps.matched(3) && caps.str(3) == "12345678",
        "HEX_REGEX bare digits through group 3");
  check(hexre.find_at("0x1234", 0, &caps) && caps.matched(1) && caps.str(1) == "1234", "HEX_REGEX 0x1234 group 1");
  check(hexre.find_at("\\x41", 0, &caps) && caps.matched(2) && caps.str(2) == "41", "HEX_REGEX \\x41 group 2");
  // Seven digits are one short of the bare form seen with eight digits.
  check(!hexre.is_match("1234567"), "HEX_REGEX seven digits no match");
  // A hex run inside ordinary words is still found; no word boundary is needed.
  check(matches(hexre, "word deadbeefcafe") == V{"deadbeefcafe"}, "HEX_REGEX inside words");

  const auto& url = c::URL_DECODE_REGEX();
  check(matches(url, "%41%42") == V{"%41%42"}, "URL_DECODE_REGEX %41%42");
  check(!url.is_match("%41 %42"), "URL_DECODE_REGEX single escapes");

  const auto& b64 = c::BASE64_REGEX();
  // A padded run is a match from 24 characters on: five groups of four and
  // then the padded tail.
  check(!b64.is_match("QUJDREVGR0hJSktMTQ=="), "BASE64_REGEX padded run of 20");
  check(matches(b64, "x QUJDREVGR0hJSktMTU5PUQ== y") == V{"QUJDREVGR0hJSktMTU5PUQ=="},
        "BASE64_REGEX padded run of 24");
  // A single '=' of padding is accepted as well as two.
  check(matches(b64, "QUJDREVGR0hJSktMTU5PUFE=") == V{"QUJDREVGR0hJSktMTU5PUFE="}, "BASE64_REGEX one '='");
  check(!b64.is_match("QUJDREVGR0hJSktMTU5PUFFSU1RV"), "BASE64_REGEX unpadded");
  // '-' and '_' are outside the pattern's alphabet, so URL-safe text is not picked up.
  check(!b64.is_match("QUJDREVGR0hJSktMTU5P-_Q=="), "BASE64_REGEX URL-safe characters");

  const auto& dir = c::DIRECTIONALITY_REGEX();
  // Two neighbouring scalars, one inside the set and one outside it, pin the edge of a range.
  check(dir.is_match(utf8(0x10800)) && !dir.is_match(utf8(0x10806)), "DIRECTIONALITY_REGEX U+10800 / U+10806");

  // The character sets the analyser uses agree with the patterns on every
  // scalar value.
  const auto& inv = c::INVISIBLE_CHAR_REGEX();
  const auto& strike = c::STRIKETHROUGH_REGEX();
  // Zero here means no difference found yet, so a difference at U+0000 itself is recorded as
  // 0x110000 instead.
  char32_t bad_inv = 0, bad_dir = 0, bad_strike = 0;
  size_t n_inv = 0, n_dir = 0;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string s = utf8(cp);
    bool i = inv.is_match(s), d = dir.is_match(s), t = strike.is_match(s);
    // The match counts are kept so the size of each set can be checked as well as its agreement.
    n_inv += i;
    n_dir += d;
    if (i != c::is_invisible_char(cp) && !bad_inv) bad_inv = cp ? cp : 0x110000;
    if (d != c::is_directionality_char(cp) && !bad_dir) bad_dir = cp ? cp : 0x110000;
    if (t != c::is_strikethrough_char(cp) && !bad_strike) bad_strike = cp ? cp : 0x110000;
  }
  check(!bad_inv, "is_invisible_char agrees with INVISIBLE_CHAR_REGEX (first difference " + hex(bad_inv) + ")");
  check(!bad_dir, "is_directionality_char agrees with DIRECTIONALITY_REGEX (first difference " + hex(bad_dir) + ")");
  // The hex of the first difference is not printed for this set; the other two messages include
  // it.
  check(!bad_strike, "is_strikethrough_char agrees with STRIKETHROUGH_REGEX");
  check(n_inv == 38, "INVISIBLE_CHAR_REGEX matches 38 characters, got " + std::to_string(n_inv));
  check(n_dir == 176, "DIRECTIONALITY_REGEX matches 176 characters, got " + std::to_string(n_dir));
}

void test_generated() {
  // The generated fold covers 8089 code points.
  check(g::confusable_fold_size() == 8089, "confusable fold size " + std::to_string(g::confusable_fold_size()));
  struct Row {
    char32_t cp;
    std::string_view want;
  };
  // Tab, newline and '!' fold to nothing while space and form feed stay, and U+00A0 and U+3000
  // become plain spaces; é folds to nothing.
  const Row rows[] = {
      {'a', "a"},    {'A', "A"},     {'7', "7"},    {' ', " "},    {'\f', "\f"},  {'\t', ""},
      {'\n', ""},    {'!', ""},      {0x00A0, " "}, {0x3000, " "}, {0x24D0, "a"}, {0x2460, "1"},
      {0xFF28, "h"}, {0x00E9, ""},   {0x0131, ""},  {0x1F600, ""}, {0x10FFFF, ""},
  };
  for (const Row& r : rows) {
    check(g::confusable_fold(r.cp) == r.want, "confusable_fold " + hex(r.cp));
  }
  bool alphabet = true;
  // This loop calls the fold on every value up to U+10FFFF, surrogates included, and checks every
  // output byte.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    for (char ch : g::confusable_fold(cp)) {
      alphabet = alphabet && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                              (ch >= '0' && ch <= '9') || ch == ' ' || ch == '\f');
    }
  }
  check(alphabet, "confusable fold outputs hold only letters, digits, space and form feed");

  auto emojis = g::emoji_replacements();
  // The list has 1870 sequences, while only 1377 single code points count as lookup keys below.
  check(emojis.size() == 1870, "emoji replacement list size " + std::to_string(emojis.size()));
  if (!emojis.empty()) {
    check(emojis.front().emoji == "\U0001F600" && emojis.front().replacement == ":grinning",
          "emoji list starts with grinning");
    check(emojis.back().emoji == "\U0001F3F4\U000E0067\U000E0062\U000E0077\U000E006C\U000E0073\U000E007F",
          "emoji list ends with the flag of Wales");
  }
  // Returns "(absent)" when no entry has exactly this byte sequence, so a missing emoji and a
  // present one are told apart.
  auto find = [&emojis](std::string_view text) -> std::string_view {
    for (const auto& e : emojis) {
      if (e.emoji == text) return e.replacement;
    }
    return "(absent)";
  };
  check(find("\U0001F44D") == ":+1", "thumbs up gives :+1");
  // A base emoji followed by a skin-tone modifier has no entry of its own.
  check(find("\U0001F44D\U0001F3FD") == "(absent)", "skin-tone variants are skipped");
  // U+263A is listed only with U+FE0F after it, yet still counts as a lookup key on its own.
  check(find("\u263A\uFE0F") == ":relaxed" && find("\u263A") == "(absent)", "U+263A only with U+FE0F");
  bool colon = true;
  // Each replacement must be longer than one byte, so a lone ':' fails.
  for (const auto& e : emojis) colon = colon && e.replacement.size() > 1 && e.replacement[0] == ':';
  check(colon, "every replacement is a colon and a shortcode");

  check(g::is_emoji_lookup_key(0x263A), "U+263A is an emoji lookup key");
  check(g::is_emoji_lookup_key(0x1F600) && g::is_emoji_lookup_key(0x00A9), "U+1F600 and U+00A9 are keys");
  check(!g::is_emoji_lookup_key('a') && !g::is_emoji_lookup_key('#') && !g::is_emoji_lookup_key(0x1F3FD) &&
            !g::is_emoji_lookup_key(0xFE0F),
        "letters, '#', a lone skin tone and U+FE0F are not keys");
  size_t keys = 0;
  // Every scalar up to U+10FFFF is tried, so the count covers the whole key set.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) keys += g::is_emoji_lookup_key(cp);
  check(keys == 1377, "1377 single-code-point emoji keys, got " + std::to_string(keys));
}

}  // namespace

// Each group runs even when an earlier one threw, so one broken table does not hide failures in
// the others.
int main() {
  group("map sizes", test_map_sizes);
  group("HOMOGLYPH_MAP", test_homoglyphs);
  group("FLIPPED_CHARS", test_flipped);
  group("LEETSPEAK_MAP", test_leetspeak);
  group("script maps and ROT13_MAP", test_scripts_and_rot13);
  group("word lists", test_word_lists);
  group("HTML_ENTITIES", test_entities);
  group("pattern texts", test_pattern_texts);
  group("patterns", test_patterns);
  group("generated tables", test_generated);
  std::printf("%d passed, %d failed\n", passed, failed);
  // Any failure, including a thrown group, gives a non-zero exit status.
  return failed == 0 ? 0 : 1;
}

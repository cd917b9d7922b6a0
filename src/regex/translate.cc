// Rust `regex` syntax to PCRE2.
//
// The pattern is parsed into a small tree, and the tree is written back out
// in PCRE2 syntax. Every character class is resolved to an exact ICU set
// first, so `\w`, `\s`, `\d`, negations and nested classes mean what they
// mean in the Rust crate whatever PCRE2's own Unicode tables say. A class is
// then written in whichever PCRE2 form is shortest: explicit ranges, a
// negated range list, or a PCRE2 property item plus explicit corrections for
// the code points where PCRE2's Unicode tables and ICU's disagree. The
// property form keeps `\w` short; written as ranges it would take about
// 13 KB of pattern text per use.
//
// PCRE2 has no Unicode-aware `\b` of Rust's kind, so a word boundary becomes
// look-arounds on the `\w` set. Where the characters on one side of the
// boundary are known from the pattern (as in `\bword\b`), one look-around is
// enough.
#include "regex/translate.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "regex/regex.h"
#include "unicode/unicode.h"

namespace corvanth::rx {
namespace {

using Set = icu::UnicodeSet;

constexpr uint32_t kUnbounded = UINT32_MAX;

const Set& scalars() {
  static const Set s = [] {
    Set r(0, 0x10FFFF);
    r.remove(0xD800, 0xDFFF);
    return r;
  }();
  return s;
}

Set complement(const Set& s) {
  Set r(scalars());
  r.removeAll(s);
  return r;
}

// ---------------------------------------------------------------------------
// The ICU sets of the Perl classes.

Set make_word_set() {
  UErrorCode st = U_ZERO_ERROR;
  Set w;
  w.applyIntPropertyValue(UCHAR_ALPHABETIC, 1, st);
  Set gc;
  gc.applyIntPropertyValue(UCHAR_GENERAL_CATEGORY_MASK, U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK, st);
  w.addAll(gc);
  w.add(0x200C, 0x200D);
  if (U_FAILURE(st)) throw RegexError("ICU could not build the word class");
  return w;
}

Set make_space_set() {
  UErrorCode st = U_ZERO_ERROR;
  Set s;
  s.applyIntPropertyValue(UCHAR_WHITE_SPACE, 1, st);
  if (U_FAILURE(st)) throw RegexError("ICU could not build the space class");
  return s;
}

Set make_digit_set() {
  UErrorCode st = U_ZERO_ERROR;
  Set d;
  d.applyIntPropertyValue(UCHAR_GENERAL_CATEGORY_MASK, U_GC_ND_MASK, st);
  if (U_FAILURE(st)) throw RegexError("ICU could not build the digit class");
  return d;
}

const Set& word_set() {
  static const Set s = make_word_set();
  return s;
}
const Set& space_set() {
  static const Set s = make_space_set();
  return s;
}
const Set& digit_set() {
  static const Set s = make_digit_set();
  return s;
}

// ---------------------------------------------------------------------------
// Writing sets as PCRE2 class items.

void append_hex(std::string& out, UChar32 cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\x{%X}", static_cast<unsigned>(cp));
  out += buf;
}

bool is_ascii_alnum(UChar32 c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void append_class_char(std::string& out, UChar32 cp) {
  if (is_ascii_alnum(cp)) out.push_back(static_cast<char>(cp));
  else append_hex(out, cp);
}

void append_ranges(std::string& out, const Set& s) {
  for (int32_t i = 0; i < s.getRangeCount(); ++i) {
    UChar32 a = s.getRangeStart(i), b = s.getRangeEnd(i);
    append_class_char(out, a);
    if (b > a) {
      if (b > a + 1) out.push_back('-');
      append_class_char(out, b);
    }
  }
}

// A PCRE2 class item (property escapes) whose meaning is close to an ICU
// set. `pcre_set` is what the item matches under the PCRE2 library in use,
// measured once per process; the item is only used when it matches a subset
// of the ICU set, and the missing code points are then written out beside it.
struct PropertyBase {
  std::string items;
  const Set* icu = nullptr;
  Set pcre_set;
  bool usable = false;
};

// Collects the code points of `subject` (a sequence of whole characters)
// that fall in the matches of `class_pattern`.
void collect_matches(const std::string& class_pattern, const std::string& subject, Set& out) {
  int err = 0;
  PCRE2_SIZE off = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(class_pattern.data()), class_pattern.size(),
                                   PCRE2_UTF, &err, &off, nullptr);
  if (!code) throw RegexError("cannot compile the class probe " + class_pattern);
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  pcre2_match_data* md = pcre2_match_data_create(1, nullptr);
  PCRE2_SIZE pos = 0;
  const auto* subj = reinterpret_cast<PCRE2_SPTR>(subject.data());
  for (;;) {
    int rc = pcre2_match(code, subj, subject.size(), pos, PCRE2_NO_UTF_CHECK, md, nullptr);
    if (rc < 0) break;
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    size_t i = ov[0];
    while (i < ov[1]) out.add(static_cast<UChar32>(uni::next(subject, i)));
    pos = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
    if (pos > subject.size()) break;
  }
  pcre2_match_data_free(md);
  pcre2_code_free(code);
}

std::string utf8_of(const Set& s) {
  std::string out;
  for (int32_t i = 0; i < s.getRangeCount(); ++i)
    for (UChar32 c = s.getRangeStart(i); c <= s.getRangeEnd(i); ++c) uni::append(out, static_cast<char32_t>(c));
  return out;
}

// The code points outside `icu` that PCRE2's item could still match. When
// PCRE2's Unicode tables are not newer than ICU's, a code point unassigned in
// ICU is unassigned in PCRE2 too (assignments are never withdrawn) and has no
// property, and private-use characters never have these properties either,
// so only ICU's assigned characters need probing: a sixth of the code space.
Set outside_candidates(const Set& icu) {
  Set out = complement(icu);
  char pcre_version[32] = {0};
  pcre2_config(PCRE2_CONFIG_UNICODE_VERSION, pcre_version);
  unsigned pm = 0, pn = 0;
  UVersionInfo iv;
  u_getUnicodeVersion(iv);
  if (std::sscanf(pcre_version, "%u.%u", &pm, &pn) == 2 && (pm < iv[0] || (pm == iv[0] && pn <= iv[1]))) {
    UErrorCode st = U_ZERO_ERROR;
    Set unassigned;
    unassigned.applyIntPropertyValue(UCHAR_GENERAL_CATEGORY_MASK, U_GC_CN_MASK | U_GC_CO_MASK, st);
    if (U_SUCCESS(st)) out.removeAll(unassigned);
  }
  return out;
}

PropertyBase make_base(std::string items, const Set& icu) {
  PropertyBase b;
  b.items = std::move(items);
  b.icu = &icu;
  // Code points the item matches inside and outside the ICU set.
  Set inside, outside;
  collect_matches("[" + b.items + "]+", utf8_of(icu), inside);
  collect_matches("[" + b.items + "]+", utf8_of(outside_candidates(icu)), outside);
  b.pcre_set = inside;
  b.usable = outside.isEmpty();
  return b;
}

const std::vector<PropertyBase>& property_bases() {
  static const std::vector<PropertyBase> bases = [] {
    std::vector<PropertyBase> v;
    v.push_back(make_base("\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\x{200C}\\x{200D}", word_set()));
    v.push_back(make_base("\\p{Nd}", digit_set()));
    return v;
  }();
  return bases;
}

// Writes `s` as one PCRE2 atom that matches one character of `s`.
std::string set_atom(const Set& input) {
  Set s(input);
  s.retainAll(scalars());
  if (s.isEmpty()) return "(?!)";
  if (s.size() == 1) {
    std::string out;
    UChar32 c = s.charAt(0);
    if (is_ascii_alnum(c) || c == ' ') out.push_back(static_cast<char>(c));
    else if (c >= 0x80) uni::append(out, static_cast<char32_t>(c));
    else append_hex(out, c);
    return out;
  }
  Set neg = complement(s);
  if (neg.isEmpty()) return "(?s:.)";

  std::string best = "[";
  append_ranges(best, s);
  best += "]";
  int32_t best_cost = s.getRangeCount();

  std::string cand = "[^";
  append_ranges(cand, neg);
  cand += "]";
  if (neg.getRangeCount() < best_cost) {
    best_cost = neg.getRangeCount();
    best = cand;
  }

  // A property item plus the explicit ranges it misses, for the set itself
  // ("[") or for its complement ("[^").
  auto try_property = [&](const PropertyBase& b, const Set& target, const char* open) {
    Set rest(target);
    rest.removeAll(b.pcre_set);
    if (rest.getRangeCount() + 2 < best_cost) {
      best_cost = rest.getRangeCount() + 2;
      best = open + b.items;
      append_ranges(best, rest);
      best += "]";
    }
  };
  for (const PropertyBase& b : property_bases()) {
    if (!b.usable) continue;
    if (s.containsAll(*b.icu)) try_property(b, s, "[");
    else if (s.containsNone(*b.icu)) try_property(b, neg, "[^");
  }
  return best;
}

const std::string& word_atom() {
  static const std::string a = set_atom(word_set());
  return a;
}

// ---------------------------------------------------------------------------
// The syntax tree.

enum class Kind { Set, Assert, Group, Concat, Alt, Repeat, LookBehind, Verb };
enum class Assertion { TextStart, TextEnd, WordBoundary, NotWordBoundary, WordStart, WordEnd, WordStartHalf, WordEndHalf };

struct Node {
  Kind kind;
  Set set;                       // Kind::Set
  Assertion assertion{};         // Kind::Assert
  bool capturing = false;        // Kind::Group
  std::string name;              // Kind::Group, named capture
  uint32_t min = 0, max = 0;     // Kind::Repeat
  bool greedy = true;            // Kind::Repeat
  bool negated = false;          // Kind::LookBehind
  std::string verb;              // Kind::Verb, as written: "(*SKIP)" or "(*F)"
  std::vector<Node> kids;
};

Node make(Kind k) {
  Node n;
  n.kind = k;
  return n;
}

class Parser {
 public:
  explicit Parser(std::string_view p) : p_(p) {}

  Node parse() {
    if (!uni::is_valid_utf8(p_)) fail("pattern is not valid UTF-8");
    Node n = alternation();
    if (i_ < p_.size()) fail("unopened group");
    return n;
  }
  size_t groups() const { return groups_; }

 private:
  std::string_view p_;
  size_t i_ = 0;
  size_t groups_ = 0;
  int depth_ = 0;

  [[noreturn]] void fail(const std::string& what) const {
    throw RegexError("regex parse error at offset " + std::to_string(i_) + ": " + what + " in " + std::string(p_));
  }
  bool at_end() const { return i_ >= p_.size(); }
  char peek() const { return p_[i_]; }
  bool looking_at(std::string_view s) const { return p_.substr(i_, s.size()) == s; }
  char32_t next_char() { return uni::next(p_, i_); }

  Node alternation() {
    std::vector<Node> alts;
    alts.push_back(concat());
    while (!at_end() && peek() == '|') {
      ++i_;
      alts.push_back(concat());
    }
    if (alts.size() == 1) return std::move(alts[0]);
    Node n = make(Kind::Alt);
    n.kids = std::move(alts);
    return n;
  }

  Node concat() {
    Node n = make(Kind::Concat);
    while (!at_end() && peek() != '|' && peek() != ')') {
      char c = peek();
      if (c == '*' || c == '+' || c == '?' || c == '{') {
        if (n.kids.empty()) fail("repetition operator missing expression");
        Node& last = n.kids.back();
        if (last.kind == Kind::Assert || last.kind == Kind::LookBehind || last.kind == Kind::Verb)
          fail("repetition of an assertion");
        Node rep = make(Kind::Repeat);
        repetition(rep);
        rep.kids.push_back(std::move(last));
        last = std::move(rep);
        continue;
      }
      n.kids.push_back(atom());
    }
    return n;
  }

  uint32_t decimal() {
    size_t start = i_;
    uint64_t v = 0;
    while (!at_end() && peek() >= '0' && peek() <= '9') {
      v = v * 10 + static_cast<uint64_t>(peek() - '0');
      if (v > 65535) fail("repetition count too large");
      ++i_;
    }
    if (i_ == start) fail("invalid repetition count");
    return static_cast<uint32_t>(v);
  }

  void repetition(Node& rep) {
    char c = p_[i_++];
    if (c == '*') { rep.min = 0; rep.max = kUnbounded; }
    else if (c == '+') { rep.min = 1; rep.max = kUnbounded; }
    else if (c == '?') { rep.min = 0; rep.max = 1; }
    else {
      rep.min = decimal();
      rep.max = rep.min;
      if (!at_end() && peek() == ',') {
        ++i_;
        rep.max = (!at_end() && peek() == '}') ? kUnbounded : decimal();
      }
      if (at_end() || peek() != '}') fail("unclosed counted repetition");
      ++i_;
      if (rep.max < rep.min) fail("invalid repetition range");
    }
    if (!at_end() && peek() == '?') {
      ++i_;
      rep.greedy = false;
    }
  }

  Node set_node(Set s) {
    Node n = make(Kind::Set);
    n.set = std::move(s);
    return n;
  }
  Node assert_node(Assertion a) {
    Node n = make(Kind::Assert);
    n.assertion = a;
    return n;
  }

  Node atom() {
    char c = peek();
    // The backtracking verbs are not Rust syntax either: rewritten forms use
    // (*SKIP)(*F) to give up on starts that provably cannot match.
    for (const char* verb : {"(*SKIP)", "(*F)"}) {
      if (looking_at(verb)) {
        Node n = make(Kind::Verb);
        n.verb = verb;
        i_ += n.verb.size();
        return n;
      }
    }
    if (c == '(') return group();
    if (c == '[') return set_node(bracket_class());
    if (c == '.') {
      ++i_;
      Set s(scalars());
      s.remove('\n');
      return set_node(std::move(s));
    }
    if (c == '^') { ++i_; return assert_node(Assertion::TextStart); }
    if (c == '$') { ++i_; return assert_node(Assertion::TextEnd); }
    if (c == '\\') return escape_atom();
    UChar32 lit = static_cast<UChar32>(next_char());
    return set_node(Set(lit, lit));
  }

  Node group() {
    ++i_;  // '('
    Node g = make(Kind::Group);
    if (looking_at("?")) {
      if (looking_at("?:")) {
        i_ += 2;
      } else if (looking_at("?<=") || looking_at("?<!")) {
        // Look-behind is not Rust syntax: only the rewritten forms of
        // patterns that backtrack badly use it, and each of them is checked
        // against its plain form.
        g.kind = Kind::LookBehind;
        g.negated = looking_at("?<!");
        i_ += 3;
      } else if (looking_at("?P<") || looking_at("?<")) {
        i_ += looking_at("?P<") ? 3 : 2;
        size_t start = i_;
        while (!at_end() && peek() != '>') {
          char ch = peek();
          if (!(is_ascii_alnum(ch) || ch == '_')) fail("invalid capture group name");
          ++i_;
        }
        if (at_end() || i_ == start) fail("invalid capture group name");
        g.name = std::string(p_.substr(start, i_ - start));
        if (g.name[0] >= '0' && g.name[0] <= '9') fail("invalid capture group name");
        ++i_;
        g.capturing = true;
        ++groups_;
      } else {
        // Inline flags change the meaning of the whole pattern; the library's
        // patterns never carry one.
        fail("inline flags are not supported");
      }
    } else {
      g.capturing = true;
      ++groups_;
    }
    if (++depth_ > 250) fail("nesting too deep");
    g.kids.push_back(alternation());
    --depth_;
    if (at_end() || peek() != ')') fail("unclosed group");
    ++i_;
    return g;
  }

  // Reads the hexadecimal forms \xHH, \x{...}, \uHHHH, \u{...}, \UHHHHHHHH,
  // \U{...}; `i_` is just past the letter.
  UChar32 hex_escape(int fixed) {
    uint32_t v = 0;
    auto hexval = [](char h) -> int {
      if (h >= '0' && h <= '9') return h - '0';
      if (h >= 'a' && h <= 'f') return h - 'a' + 10;
      if (h >= 'A' && h <= 'F') return h - 'A' + 10;
      return -1;
    };
    if (!at_end() && peek() == '{') {
      ++i_;
      size_t start = i_;
      while (!at_end() && peek() != '}') {
        int h = hexval(peek());
        if (h < 0 || i_ - start >= 8) fail("invalid hexadecimal escape");
        v = v * 16 + static_cast<uint32_t>(h);
        ++i_;
      }
      if (at_end() || i_ == start) fail("invalid hexadecimal escape");
      ++i_;
    } else {
      for (int k = 0; k < fixed; ++k) {
        int h = at_end() ? -1 : hexval(peek());
        if (h < 0) fail("invalid hexadecimal escape");
        v = v * 16 + static_cast<uint32_t>(h);
        ++i_;
      }
    }
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) fail("escape is not a Unicode scalar value");
    return static_cast<UChar32>(v);
  }

  // One escape that stands for a set of characters (inside or outside a
  // bracket class). Returns false when the escape is not of that kind.
  bool class_escape(Set& out) {
    char e = p_[i_ + 1];
    switch (e) {
      case 'd': i_ += 2; out = digit_set(); return true;
      case 'D': i_ += 2; out = complement(digit_set()); return true;
      case 's': i_ += 2; out = space_set(); return true;
      case 'S': i_ += 2; out = complement(space_set()); return true;
      case 'w': i_ += 2; out = word_set(); return true;
      case 'W': i_ += 2; out = complement(word_set()); return true;
      default: return false;
    }
  }

  // A single-character escape; `i_` is at the backslash.
  UChar32 char_escape() {
    if (i_ + 1 >= p_.size()) fail("incomplete escape");
    char e = p_[i_ + 1];
    i_ += 2;
    switch (e) {
      case 'a': return 0x07;
      case 'f': return 0x0C;
      case 't': return 0x09;
      case 'n': return 0x0A;
      case 'r': return 0x0D;
      case 'v': return 0x0B;
      case 'x': return hex_escape(2);
      case 'u': return hex_escape(4);
      case 'U': return hex_escape(8);
      default: break;
    }
    // Any other ASCII character but a letter or digit may be escaped to
    // stand for itself; `\<` and `\>` are word assertions, handled before.
    unsigned char u = static_cast<unsigned char>(e);
    if (u < 0x80 && !is_ascii_alnum(e) && e != '<' && e != '>') return e;
    i_ -= 2;
    fail("unrecognized escape sequence");
  }

  Node escape_atom() {
    if (i_ + 1 >= p_.size()) fail("incomplete escape");
    Set s;
    if (class_escape(s)) return set_node(std::move(s));
    char e = p_[i_ + 1];
    switch (e) {
      case 'b':
        i_ += 2;
        if (looking_at("{start}")) { i_ += 7; return assert_node(Assertion::WordStart); }
        if (looking_at("{end}")) { i_ += 5; return assert_node(Assertion::WordEnd); }
        if (looking_at("{start-half}")) { i_ += 12; return assert_node(Assertion::WordStartHalf); }
        if (looking_at("{end-half}")) { i_ += 10; return assert_node(Assertion::WordEndHalf); }
        return assert_node(Assertion::WordBoundary);
      case 'B': i_ += 2; return assert_node(Assertion::NotWordBoundary);
      case 'A': i_ += 2; return assert_node(Assertion::TextStart);
      case 'z': i_ += 2; return assert_node(Assertion::TextEnd);
      case '<': i_ += 2; return assert_node(Assertion::WordStart);
      case '>': i_ += 2; return assert_node(Assertion::WordEnd);
      default: break;
    }
    UChar32 c = char_escape();
    return set_node(Set(c, c));
  }

  // ---- bracket classes ----

  Set bracket_class() {
    ++i_;  // '['
    bool negated = false;
    if (!at_end() && peek() == '^') {
      negated = true;
      ++i_;
    }
    Set result = class_union(true);
    for (;;) {
      if (at_end()) fail("unclosed character class");
      if (peek() == ']') {
        ++i_;
        break;
      }
      char op = peek();  // set operator: &&, --, ~~
      i_ += 2;
      Set rhs = class_union(false);
      if (op == '&') result.retainAll(rhs);
      else if (op == '-') result.removeAll(rhs);
      else {
        Set both(result);
        both.retainAll(rhs);
        result.addAll(rhs);
        result.removeAll(both);
      }
    }
    if (negated) result = complement(result);
    return result;
  }

  bool at_set_operator() const { return looking_at("&&") || looking_at("--") || looking_at("~~"); }

  // The union of items up to `]` or a set operator. At the start of a class a
  // `]` is a literal.
  Set class_union(bool class_start) {
    Set u;
    bool first = true;
    while (true) {
      if (at_end()) fail("unclosed character class");
      char c = peek();
      if (c == ']' && !(first && class_start)) break;
      if (!first && at_set_operator()) break;
      first = false;
      if (c == '[') {
        if (looking_at("[:")) {
          Set a;
          if (ascii_class(a)) {
            u.addAll(a);
            continue;
          }
        }
        u.addAll(bracket_class());
        continue;
      }
      Set s;
      if (c == '\\' && i_ + 1 < p_.size() && class_escape(s)) {
        u.addAll(s);
        continue;
      }
      UChar32 lo = class_char();
      if (!at_end() && peek() == '-' && i_ + 1 < p_.size() && p_[i_ + 1] != ']' && p_[i_ + 1] != '-') {
        ++i_;
        if (peek() == '[') fail("invalid range end");
        if (peek() == '\\') {
          Set t;
          if (class_escape(t)) fail("invalid range end");
        }
        UChar32 hi = class_char();
        if (hi < lo) fail("invalid character class range");
        u.add(lo, hi);
      } else {
        u.add(lo);
      }
    }
    return u;
  }

  UChar32 class_char() {
    if (peek() == '\\') return char_escape();
    return static_cast<UChar32>(next_char());
  }

  bool ascii_class(Set& out) {
    static const std::pair<const char*, const char*> kClasses[] = {
        {"alnum", "0-9A-Za-z"},  {"alpha", "A-Za-z"},  {"ascii", "\\x00-\\x7F"}, {"blank", "\\t "},
        {"cntrl", "\\x00-\\x1F\\x7F"}, {"digit", "0-9"}, {"graph", "!-~"},   {"lower", "a-z"},
        {"print", " -~"},        {"punct", "!-/:-@\\[-`{-~"}, {"space", "\\t\\n\\v\\f\\r "},
        {"upper", "A-Z"},        {"word", "0-9A-Za-z_"}, {"xdigit", "0-9A-Fa-f"}};
    size_t j = i_ + 2;
    bool neg = j < p_.size() && p_[j] == '^';
    if (neg) ++j;
    size_t close = p_.find(":]", j);
    if (close == std::string_view::npos) return false;
    std::string_view name = p_.substr(j, close - j);
    for (auto& [n, body] : kClasses) {
      if (name == n) {
        UErrorCode st = U_ZERO_ERROR;
        Set s(icu::UnicodeString::fromUTF8(std::string("[") + body + "]"), st);
        if (U_FAILURE(st)) fail("internal ASCII class error");
        out = neg ? complement(s) : s;
        i_ = close + 2;
        return true;
      }
    }
    return false;
  }
};

// ---------------------------------------------------------------------------
// Writing the tree.

// What the pattern says about the character at one side of a position:
// unknown, or one of a set that is entirely word / entirely non-word.
enum class Side { Unknown, Word, NonWord };

Side classify(const Set& s, bool nullable) {
  if (nullable || s.isEmpty()) return Side::Unknown;
  if (word_set().containsAll(s)) return Side::Word;
  if (word_set().containsNone(s)) return Side::NonWord;
  return Side::Unknown;
}

// The characters that can begin (or end, with `last`) a match of `n`, and
// whether `n` can match the empty string.
void edge(const Node& n, bool last, Set& out, bool& nullable) {
  switch (n.kind) {
    case Kind::Set:
      out.addAll(n.set);
      nullable = false;
      return;
    case Kind::Assert:
    case Kind::LookBehind:
    case Kind::Verb:
      nullable = true;
      return;
    case Kind::Group:
      edge(n.kids[0], last, out, nullable);
      return;
    case Kind::Repeat:
      edge(n.kids[0], last, out, nullable);
      if (n.min == 0) nullable = true;
      return;
    case Kind::Alt: {
      nullable = false;
      for (const Node& k : n.kids) {
        bool kn = false;
        edge(k, last, out, kn);
        nullable = nullable || kn;
      }
      return;
    }
    case Kind::Concat: {
      nullable = true;
      size_t m = n.kids.size();
      for (size_t j = 0; j < m; ++j) {
        const Node& k = n.kids[last ? m - 1 - j : j];
        bool kn = false;
        edge(k, last, out, kn);
        if (!kn) {
          nullable = false;
          return;
        }
      }
      return;
    }
  }
}

class Writer {
 public:
  std::string out;

  void write(const Node& n) {
    switch (n.kind) {
      case Kind::Set:
        out += set_atom(n.set);
        return;
      case Kind::Assert:
        write_assert(n.assertion, Side::Unknown, Side::Unknown);
        return;
      case Kind::Group:
        if (!n.capturing) out += "(?:";
        else if (!n.name.empty()) out += "(?<" + n.name + ">";
        else out += "(";
        write(n.kids[0]);
        out += ")";
        return;
      case Kind::Verb:
        out += n.verb;
        return;
      case Kind::LookBehind:
        out += n.negated ? "(?<!" : "(?<=";
        write(n.kids[0]);
        out += ")";
        return;
      case Kind::Alt:
        for (size_t j = 0; j < n.kids.size(); ++j) {
          if (j) out += "|";
          write(n.kids[j]);
        }
        return;
      case Kind::Concat:
        for (size_t j = 0; j < n.kids.size(); ++j) {
          const Node& k = n.kids[j];
          if (k.kind == Kind::Assert) {
            write_assert(k.assertion, side_before(n, j), side_after(n, j));
          } else {
            write(k);
          }
        }
        return;
      case Kind::Repeat: {
        const Node& k = n.kids[0];
        bool simple = k.kind == Kind::Group || (k.kind == Kind::Set);
        std::string body;
        {
          Writer w;
          w.write(k);
          body = std::move(w.out);
        }
        // A set atom written as a look-ahead or a one-character literal of
        // several bytes is still one atom in PCRE2; only composite forms need
        // a group.
        if (simple && k.kind == Kind::Set && body.size() > 1 && body[0] == '(') simple = false;
        if (simple) out += body;
        else out += "(?:" + body + ")";
        if (n.min == 0 && n.max == kUnbounded) out += "*";
        else if (n.min == 1 && n.max == kUnbounded) out += "+";
        else if (n.min == 0 && n.max == 1) out += "?";
        else if (n.max == kUnbounded) out += "{" + std::to_string(n.min) + ",}";
        else if (n.min == n.max) out += "{" + std::to_string(n.min) + "}";
        else out += "{" + std::to_string(n.min) + "," + std::to_string(n.max) + "}";
        if (!n.greedy) out += "?";
        return;
      }
    }
  }

 private:
  // What the pattern says about the character just before (or just after)
  // item j of a concatenation: the edges of the neighbouring items, walked
  // outwards until one of them cannot be empty.
  static Side side(const Node& concat, size_t j, bool before) {
    Set s;
    bool nullable = true;
    const size_t n = concat.kids.size();
    for (size_t step = 1; before ? step <= j : j + step < n; ++step) {
      bool kn = false;
      edge(concat.kids[before ? j - step : j + step], before, s, kn);
      if (!kn) {
        nullable = false;
        break;
      }
    }
    return classify(s, nullable);
  }
  static Side side_before(const Node& concat, size_t j) { return side(concat, j, true); }
  static Side side_after(const Node& concat, size_t j) { return side(concat, j, false); }

  void write_assert(Assertion a, Side before, Side after) {
    const std::string& w = word_atom();
    const std::string behind_word = "(?<=" + w + ")", behind_nonword = "(?<!" + w + ")";
    const std::string ahead_word = "(?=" + w + ")", ahead_nonword = "(?!" + w + ")";
    switch (a) {
      case Assertion::TextStart: out += "\\A"; return;
      case Assertion::TextEnd: out += "\\z"; return;
      case Assertion::WordStartHalf: out += behind_nonword; return;
      case Assertion::WordEndHalf: out += ahead_nonword; return;
      case Assertion::WordStart:
        out += (after == Side::NonWord) ? "(?!)" : behind_nonword + (after == Side::Word ? "" : ahead_word);
        return;
      case Assertion::WordEnd:
        out += (before == Side::NonWord) ? "(?!)" : (before == Side::Word ? "" : behind_word) + ahead_nonword;
        return;
      case Assertion::WordBoundary:
      case Assertion::NotWordBoundary: {
        bool boundary = a == Assertion::WordBoundary;
        if (before != Side::Unknown && after != Side::Unknown) {
          bool differs = before != after;
          if (differs != boundary) out += "(?!)";
          return;
        }
        // With the word-ness of one side fixed, the assertion only looks at
        // the other side.
        if (after != Side::Unknown) {
          bool want_word_before = (after == Side::Word) != boundary;
          out += want_word_before ? behind_word : behind_nonword;
          return;
        }
        if (before != Side::Unknown) {
          bool want_word_after = (before == Side::Word) != boundary;
          out += want_word_after ? ahead_word : ahead_nonword;
          return;
        }
        out += "(?(?<=" + w + ")" + (boundary ? ahead_nonword : ahead_word) + "|" +
               (boundary ? ahead_word : ahead_nonword) + ")";
        return;
      }
    }
  }
};

void collect_facts(const Node& n, PatternFacts& f) {
  if (n.kind == Kind::Concat) {
    std::string run;
    for (const Node& k : n.kids) {
      if (k.kind == Kind::Set && k.set.size() == 1) {
        uni::append(run, static_cast<char32_t>(k.set.charAt(0)));
        continue;
      }
      if (!run.empty()) f.literals.push_back(std::move(run));
      run.clear();
      collect_facts(k, f);
    }
    if (!run.empty()) f.literals.push_back(std::move(run));
    return;
  }
  if (n.kind == Kind::Set) {
    if (n.set.size() == 1) {
      std::string one;
      uni::append(one, static_cast<char32_t>(n.set.charAt(0)));
      f.literals.push_back(one);
      return;
    }
    // The first and last member, a middle one, and the first ASCII and
    // first non-ASCII members: enough to build long runs of the class.
    Set s(n.set);
    s.retainAll(scalars());
    if (s.isEmpty()) return;
    std::vector<UChar32> picks = {s.charAt(0), s.charAt(s.size() / 2), s.charAt(s.size() - 1)};
    for (int32_t r = 0; r < s.getRangeCount(); ++r) {
      if (s.getRangeStart(r) >= 0x80) {
        picks.push_back(s.getRangeStart(r));
        break;
      }
    }
    for (UChar32 c : {U' ', U'a', U'Z', U'5', U'.', U'\n', U'\u00e9', U'\u0436'})
      if (s.contains(c)) picks.push_back(c);
    for (UChar32 c : picks) {
      bool seen = false;
      for (char32_t have : f.class_samples) seen = seen || have == static_cast<char32_t>(c);
      if (!seen) f.class_samples.push_back(static_cast<char32_t>(c));
    }
    return;
  }
  for (const Node& k : n.kids) collect_facts(k, f);
}

}  // namespace

PatternFacts pattern_facts(std::string_view pattern) {
  Parser parser(pattern);
  Node root = parser.parse();
  PatternFacts f;
  Set ignored;
  edge(root, false, ignored, f.nullable);
  collect_facts(root, f);
  return f;
}

Translation translate(std::string_view pattern) {
  Parser parser(pattern);
  Node root = parser.parse();
  Writer w;
  w.write(root);
  Translation t;
  t.pcre = std::move(w.out);
  t.group_count = parser.groups();
  return t;
}

}  // namespace corvanth::rx

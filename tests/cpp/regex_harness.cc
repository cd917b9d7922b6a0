// Checks every fixed pattern of the library (rx::registered_patterns()):
//   (a) it cannot match the empty string;
//   (b) it runs in linear time: on adversarial texts built from its own
//       literals and from long runs of its classes, at two sizes, the work of
//       a full iteration, counted in steps of the PCRE2 interpreter (see
//       WorkCounter), stays within a fixed number of steps per byte, and
//       grows from the small size to the large one by about the ratio of the
//       sizes. Nothing is timed, so the verdict is the same on every machine;
//       and since the count covers the whole iteration, it sees a long
//       failing search restarted at every position, which a per-search
//       match limit cannot (PCRE2 resets that limit at each start);
//   (c) when the pattern has a `plain` form, both forms give the same match
//       spans on random and adversarial texts.
// A self-check then requires (b) to flag forms that are known to need
// superlinear work. Prints one line per failure and a closing
// "N passed, M failed", where N counts the registered patterns that passed
// and M every failure, the self-check's included.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "regex/regex.h"
#include "regex/translate.h"
#include "unicode/unicode.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

using namespace corvanth;
using rx::Regex;

namespace {

constexpr size_t kSmall = 2 * 1024;
constexpr size_t kLarge = 20 * 1024;

// The work allowed for a full iteration over a text of `len` bytes, in the
// steps that WorkCounter counts. The library's patterns need at most about
// 37 steps per byte (the Base64 pattern, whose look-behind is tried at every
// position of a run) and mostly under 15, while a search that rescans a run
// from every start needs hundreds per byte at the small size and thousands at
// the large one.
constexpr uint64_t kStepsPerByte = 100;
constexpr uint64_t kConstSteps = 10000;
// The large inputs are ten times the small ones; linear work grows by about
// that factor, quadratic work by a hundred.
constexpr uint64_t kGrowth = 12;
uint64_t budget_for(size_t len) { return kStepsPerByte * len + kConstSteps; }

std::string utf8(char32_t c) {
  std::string s;
  uni::append(s, c);
  return s;
}

std::string repeat_to(const std::string& unit, size_t size) {
  std::string s;
  if (unit.empty()) return s;
  while (s.size() < size) s += unit;
  return s;
}

// The texts that are most likely to make a backtracking search slow: long
// runs of what the pattern's repetitions consume, with and without its
// literals in front and behind. The literals are appended because PCRE2
// gives up at once when a character that every match needs is missing, which
// would hide the slow path; a control character before them stops the run
// from completing a match.
std::vector<std::string> adversarial_inputs(const rx::PatternFacts& f, size_t size) {
  std::vector<std::string> units = {" ", "a", "A", "1", ".", "\n", "\u00e9", "\u0436", "ab ", "a.", "1.", "%41", "=",
                                    "(", "[", "\"", "'", "!", "?", "-", "_", "0x", "\\x", "&#", " a"};
  for (char32_t c : f.class_samples) units.push_back(utf8(c));
  std::vector<std::string> lits = f.literals;
  std::sort(lits.begin(), lits.end());
  lits.erase(std::unique(lits.begin(), lits.end()), lits.end());
  if (lits.size() > 24) lits.resize(24);
  std::string all_lits;
  for (const auto& l : lits) all_lits += l + " ";
  for (const auto& l : lits) {
    units.push_back(l);
    units.push_back(l + " ");
    if (!l.empty()) units.push_back(l.substr(0, l.size() - 1));
  }
  std::set<std::string> seen;
  std::vector<std::string> out;
  auto add = [&](std::string s) {
    if (seen.insert(s).second) out.push_back(std::move(s));
  };
  for (const auto& u : units) {
    std::string body = repeat_to(u, size);
    add(body);
    add(body + all_lits);
    add(body + "\x01" + all_lits);
    add(body + "\n" + all_lits);
    add(all_lits + body);
  }
  // A literal prefix followed by a long run of one character, then every
  // literal again.
  std::vector<std::string> runs = {" ", "a", "1", ".", "\n"};
  for (char32_t c : f.class_samples) runs.push_back(utf8(c));
  std::sort(runs.begin(), runs.end());
  runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
  for (size_t k = 0; k < lits.size() && k < 12; ++k) {
    for (const auto& u : runs) {
      std::string body = repeat_to(u, size);
      add(lits[k] + body + "x");
      add(lits[k] + body + all_lits);
      add(lits[k] + body + "\x01" + all_lits);
    }
  }
  // Every literal glued together and separated by spaces, many times.
  add(repeat_to(all_lits, size));
  std::string glued;
  for (const auto& l : lits) glued += l;
  add(repeat_to(glued, size));
  return out;
}

std::vector<std::string> random_inputs(const rx::PatternFacts& f, size_t count, std::mt19937& rng) {
  std::vector<std::string> pieces = {" ", "  ", "\n", "a", "x", "1", ".", ",", "'", "\u00e9", "Z", "\t", "-"};
  for (const auto& l : f.literals) pieces.push_back(l);
  for (char32_t c : f.class_samples) pieces.push_back(utf8(c));
  std::vector<std::string> out;
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1), len(1, 40);
  for (size_t i = 0; i < count; ++i) {
    std::string s;
    size_t n = len(rng);
    for (size_t k = 0; k < n; ++k) s += pieces[pick(rng)];
    out.push_back(std::move(s));
  }
  return out;
}

// The work of a full iteration, counted deterministically. The pattern's
// translated form is compiled a second time with the options the layer uses
// plus PCRE2_AUTO_CALLOUT, and run by the interpreter, which calls back
// before every item of the pattern it tries. A step is one callout plus the
// distance in bytes that the match position moved since the previous one:
// a single item such as a class repeat (possessive after PCRE2's
// auto-possessification) can consume a whole run between two callouts, and
// rescanning that run from every start position is exactly the slow case
// that counting callouts alone would miss (it misses three of the
// self-check's forms). The count stops as soon as it passes the budget, so a
// quadratic pattern costs no more than a linear one.
//
// The interpreter is the measure because its work can be counted: the layer
// normally runs JIT code, but a JIT search with callouts loses the JIT's own
// skipping of start positions, so it is no better a model, and the layer
// itself falls back to the interpreter when the JIT is unavailable or runs
// out of stack. A pattern passes only if it is linear without the JIT's help.
class WorkCounter {
 public:
  explicit WorkCounter(const std::string& translated) {
    int err = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                          PCRE2_UTF | PCRE2_NEVER_BACKSLASH_C | PCRE2_AUTO_CALLOUT, &err, &offset, nullptr);
    if (!code_) throw std::runtime_error("translated form does not compile with callouts");
    context_ = pcre2_match_context_create(nullptr);
    data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    if (!context_ || !data_) {
      release();
      throw std::runtime_error("out of memory for the step count");
    }
    pcre2_set_callout(context_, &WorkCounter::on_callout, &tally_);
  }
  ~WorkCounter() { release(); }
  WorkCounter(const WorkCounter&) = delete;
  WorkCounter& operator=(const WorkCounter&) = delete;

  enum class Stop { kEnd, kBudget, kMatchLimit };
  struct Result {
    uint64_t steps = 0;
    Stop stop = Stop::kEnd;
    std::vector<ByteSpan> matches;
  };

  // Iterates over `text` like Regex::next_match (resume at the end of a
  // match, one character further on after an empty match at the previous
  // end) and counts the steps of every search, stopping past `budget`.
  Result run(const std::string& text, uint64_t budget) {
    tally_ = Tally{0, budget, 0};
    Result r;
    size_t pos = 0, last_end = rx::kNoMatch;
    ByteSpan m;
    while (pos <= text.size()) {
      if (!search(text, pos, m, r.stop)) break;
      if (m.first == m.second && m.second == last_end) {
        if (pos >= text.size()) break;
        size_t next = pos;
        uni::next(text, next);
        if (!search(text, next, m, r.stop)) break;
      }
      r.matches.push_back(m);
      pos = last_end = m.second;
    }
    r.steps = tally_.steps;
    return r;
  }

 private:
  struct Tally {
    uint64_t steps;
    uint64_t budget;
    size_t last_pos;
  };

  static int on_callout(pcre2_callout_block* block, void* data) {
    auto* t = static_cast<Tally*>(data);
    size_t at = block->current_position;
    t->steps += 1 + (at > t->last_pos ? at - t->last_pos : t->last_pos - at);
    t->last_pos = at;
    return t->steps > t->budget ? PCRE2_ERROR_CALLOUT : 0;
  }

  // True on a match (span in `m`); false on none, or with `stop` set when
  // the search was cut short.
  bool search(const std::string& text, size_t from, ByteSpan& m, Stop& stop) {
    tally_.last_pos = from;
    int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from,
                         PCRE2_NO_UTF_CHECK, data_, context_);
    if (rc == PCRE2_ERROR_CALLOUT) stop = Stop::kBudget;
    else if (rc == PCRE2_ERROR_MATCHLIMIT) stop = Stop::kMatchLimit;
    else if (rc < 0 && rc != PCRE2_ERROR_NOMATCH)
      throw std::runtime_error("PCRE2 error " + std::to_string(rc) + " while counting steps");
    if (rc < 0) return false;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_);
    m = {ov[0], ov[1]};
    return true;
  }

  void release() {
    if (data_) pcre2_match_data_free(data_);
    if (context_) pcre2_match_context_free(context_);
    if (code_) pcre2_code_free(code_);
  }

  pcre2_code* code_ = nullptr;
  pcre2_match_context* context_ = nullptr;
  pcre2_match_data* data_ = nullptr;
  Tally tally_{};
};

// A short view of a long text for a failure line: its head and its tail, cut
// at character boundaries, with line breaks and control characters escaped.
std::string printable(const std::string& s) {
  auto escape = [](std::string_view part) {
    std::string out;
    for (char c : part) {
      if (c == '\n') out += "\\n";
      else if (c == '\t') out += "\\t";
      else if (static_cast<unsigned char>(c) < 0x20) out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) +
                                                             std::string(1, "0123456789abcdef"[c & 15]);
      else out += c;
    }
    return out;
  };
  auto boundary = [&s](size_t i) {
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
  };
  if (s.size() <= 64) return escape(s);
  size_t head = boundary(30), tail = boundary(s.size() - 30);
  return escape(std::string_view(s).substr(0, head)) + "..." + escape(std::string_view(s).substr(tail)) + " (" +
         std::to_string(s.size()) + " bytes)";
}

std::string over_budget(const WorkCounter::Result& r, const std::string& text) {
  std::string why = r.stop == WorkCounter::Stop::kBudget
                        ? "more than " + std::to_string(budget_for(text.size())) + " steps"
                        : "PCRE2 match limit hit (backtracking) after " + std::to_string(r.steps) + " steps";
  return why + " on \"" + printable(text) + "\"";
}

// The largest steps per byte and the largest growth between the two sizes
// seen on passing inputs, printed so that the margin below the limits shows.
struct Worst {
  double ratio = 0;
  std::string ratio_owner, ratio_text;
  double growth = 0;
  std::string growth_owner;
};

struct Verdict {
  std::string problem;       // empty when the pattern passed
  bool superlinear = false;  // the problem is the work, not a disagreement
};

// The inputs at `small` and `large` size are built the same way, so the
// i-th input of one corresponds to the i-th of the other.
Verdict check_linear(const Regex& re, const rx::PatternFacts& f, Worst* worst, const std::string& owner) {
  WorkCounter counter(re.translated());
  auto small = adversarial_inputs(f, kSmall);
  auto large = adversarial_inputs(f, kLarge);
  for (size_t i = 0; i < large.size(); ++i) {
    auto s = counter.run(small[i], budget_for(small[i].size()));
    if (s.stop != WorkCounter::Stop::kEnd) return {over_budget(s, small[i]), true};
    // The counting run must see the matches the layer reports, or it is not
    // measuring the search that the library runs.
    if (s.matches != re.find_all(small[i]))
      return {"counting run disagrees with the layer's matches on \"" + printable(small[i]) + "\""};
    auto l = counter.run(large[i], budget_for(large[i].size()));
    if (l.stop != WorkCounter::Stop::kEnd) return {over_budget(l, large[i]), true};
    if (l.steps > kGrowth * s.steps + kConstSteps) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "superlinear growth (%llu steps at %zu bytes, %llu steps at %zu bytes) on \"",
                    static_cast<unsigned long long>(s.steps), small[i].size(),
                    static_cast<unsigned long long>(l.steps), large[i].size());
      return {buf + printable(large[i]) + "\"", true};
    }
    if (worst) {
      for (const auto& [r, t] : {std::pair{&s, &small[i]}, std::pair{&l, &large[i]}}) {
        double ratio = static_cast<double>(r->steps) / static_cast<double>(std::max<size_t>(t->size(), 1));
        if (ratio > worst->ratio) {
          worst->ratio = ratio;
          worst->ratio_owner = owner;
          worst->ratio_text = printable(*t);
        }
      }
      // Growth from a handful of steps says nothing about the pattern.
      double growth = static_cast<double>(l.steps) / static_cast<double>(std::max<uint64_t>(s.steps, 1));
      if (s.steps > 1000 && growth > worst->growth) {
        worst->growth = growth;
        worst->growth_owner = owner;
      }
    }
  }
  return {};
}

std::string check_plain(const Regex& re, const Regex& plain, const rx::PatternFacts& f, std::mt19937& rng) {
  auto texts = random_inputs(f, 2000, rng);
  auto adv = adversarial_inputs(f, kSmall);
  texts.insert(texts.end(), adv.begin(), adv.end());
  for (const auto& t : texts) {
    if (re.find_all(t) != plain.find_all(t)) return "differs from its plain form on \"" + printable(t) + "\"";
  }
  return {};
}

// Forms that are known to need superlinear work, besides the table forms
// that the library compiles in a rewritten shape (every `plain` in the
// registry, which the self-check adds): the Base64 and protocol-version table
// forms, in case their rewrites are ever dropped from the registry, and a
// class repeat whose run is rescanned from every start inside one possessive
// item, which only the distance part of a step sees. The check must flag each
// of them, or it proves nothing about the patterns it passes.
std::vector<std::string> known_superlinear() {
  return {
      R"((?:[A-Za-z0-9+/]{4}){5,}(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=))",
      R"(\bprotocol\s+(?:version|v)?\s*[\d.]+)",
      R"([a-z]+[0-9])",
  };
}

rx::PatternFacts facts_for(const std::string& pattern, const std::string& plain) {
  rx::PatternFacts facts = rx::pattern_facts(pattern);
  if (!plain.empty()) {
    rx::PatternFacts pf = rx::pattern_facts(plain);
    facts.literals.insert(facts.literals.end(), pf.literals.begin(), pf.literals.end());
    facts.class_samples.insert(facts.class_samples.end(), pf.class_samples.begin(), pf.class_samples.end());
  }
  return facts;
}

}  // namespace

int main() {
  size_t passed = 0, failed = 0;
  std::mt19937 rng(12345);
  Worst worst;
  auto registered = rx::registered_patterns();
  for (const auto& rp : registered) {
    std::vector<std::string> problems;
    try {
      Regex re(rp.pattern);
      rx::PatternFacts facts = facts_for(rp.pattern, rp.plain);
      if (!rp.plain.empty() && rx::pattern_facts(rp.plain).nullable)
        problems.push_back("plain form can match the empty string");
      if (facts.nullable || re.is_match("")) problems.push_back("can match the empty string");
      Verdict lin = check_linear(re, facts, &worst, rp.owner);
      if (!lin.problem.empty()) problems.push_back(lin.problem);
      if (!rp.plain.empty()) {
        Regex plain(rp.plain);
        std::string diff = check_plain(re, plain, facts, rng);
        if (!diff.empty()) problems.push_back(diff);
      }
    } catch (const std::exception& e) {
      problems.push_back(std::string("error: ") + e.what());
    }
    if (problems.empty()) {
      ++passed;
    } else {
      ++failed;
      for (const auto& p : problems) std::printf("FAIL %s \"%s\": %s\n", rp.owner.c_str(), rp.pattern.c_str(), p.c_str());
      std::fflush(stdout);
    }
  }

  // The self-check: each known superlinear form, given the inputs its
  // registered rewrite gets, must fail the linear-time check.
  std::vector<std::pair<std::string, std::string>> bad;  // owner, pattern
  std::set<std::string> seen;
  for (const auto& rp : registered)
    if (!rp.plain.empty() && seen.insert(rp.plain).second) bad.push_back({rp.owner + " (plain form)", rp.plain});
  for (const auto& p : known_superlinear())
    if (seen.insert(p).second) bad.push_back({"self-check", p});
  size_t flagged = 0;
  for (const auto& [owner, pattern] : bad) {
    std::string facts_from;
    for (const auto& rp : registered)
      if (rp.plain == pattern) facts_from = rp.pattern;
    Verdict v;
    try {
      Regex re(pattern);
      v = check_linear(re, facts_for(pattern, facts_from), nullptr, owner);
    } catch (const std::exception& e) {
      v.problem = std::string("error: ") + e.what();
    }
    if (v.superlinear) {
      ++flagged;
      std::printf("self-check: flagged %s \"%s\": %s\n", owner.c_str(), pattern.c_str(), v.problem.c_str());
    } else {
      ++failed;
      std::string detail = v.problem.empty() ? "" : " (" + v.problem + ")";
      std::printf("FAIL %s \"%s\": known superlinear form not flagged%s\n", owner.c_str(), pattern.c_str(),
                  detail.c_str());
    }
  }

  std::printf("linear-time budget %llu steps per byte + %llu; worst seen %.2f steps per byte (%s on \"%s\"); "
              "worst growth from %zu to %zu bytes x%.2f (%s); %zu of %zu known superlinear forms flagged\n",
              static_cast<unsigned long long>(kStepsPerByte), static_cast<unsigned long long>(kConstSteps), worst.ratio,
              worst.ratio_owner.c_str(), worst.ratio_text.c_str(), kSmall, kLarge, worst.growth, worst.growth_owner.c_str(), flagged,
              bad.size());
  std::printf("%zu passed, %zu failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}

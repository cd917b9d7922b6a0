// Checks every fixed pattern of the library (rx::registered_patterns()):
//   (a) it cannot match the empty string;
//   (b) it runs in linear time: on adversarial texts built from its own
//       literals and from long runs of its classes, at two sizes, a full
//       iteration never hits a PCRE2 match limit proportional to the text
//       length (backtracking inside one search), and the time of a full
//       iteration grows roughly linearly from the small size to the large one
//       (restarting a long failing search at every position, which the
//       per-search match limit cannot see);
//   (c) when the pattern has a `plain` form, both forms give the same match
//       spans on random and adversarial texts.
// Prints one line per failing pattern and a closing "N passed, M failed".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "regex/regex.h"
#include "regex/translate.h"
#include "unicode/unicode.h"

using namespace corvanth;
using rx::Regex;

namespace {

constexpr size_t kSmall = 2 * 1024;
constexpr size_t kLarge = 20 * 1024;

unsigned long limit_for(size_t len) { return 50ul * len + 20000ul; }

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

// A full iteration where every search runs under `limit`; false when a
// search hit it.
bool iterate_limited(const Regex& re, const std::string& text, unsigned long limit) {
  size_t pos = 0, last_end = rx::kNoMatch;
  rx::Captures caps;
  while (pos <= text.size()) {
    int rc = re.find_at_limited(text, pos, limit, &caps);
    if (rc < 0) return false;
    if (rc == 0) return true;
    auto m = caps.span(0);
    if (m.first == m.second && m.second == last_end) {
      if (pos >= text.size()) return true;
      size_t next = pos;
      uni::next(text, next);
      rc = re.find_at_limited(text, next, limit, &caps);
      if (rc < 0) return false;
      if (rc == 0) return true;
      m = caps.span(0);
    }
    pos = last_end = m.second;
  }
  return true;
}

double time_iteration(const Regex& re, const std::string& text) {
  double best = 1e30;
  for (int k = 0; k < 3; ++k) {
    auto t0 = std::chrono::steady_clock::now();
    volatile size_t n = re.count(text);
    (void)n;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, ms);
    if (ms < 2.0) break;  // fast enough that noise does not matter
  }
  return best;
}

std::string printable(const std::string& s) {
  std::string out;
  for (char c : s.substr(0, 40)) out += (c == '\n') ? std::string("\\n") : std::string(1, c);
  if (s.size() > 40) out += "...(" + std::to_string(s.size()) + " bytes)";
  return out;
}

// The inputs at `small` and `large` size are built the same way, so the
// i-th input of one corresponds to the i-th of the other.
std::string check_linear(const Regex& re, const rx::PatternFacts& f) {
  auto small = adversarial_inputs(f, kSmall);
  auto large = adversarial_inputs(f, kLarge);
  for (size_t i = 0; i < large.size(); ++i) {
    if (!iterate_limited(re, small[i], limit_for(small[i].size())))
      return "match limit hit (backtracking) on \"" + printable(small[i]) + "\"";
    auto t0 = std::chrono::steady_clock::now();
    if (!iterate_limited(re, large[i], limit_for(large[i].size())))
      return "match limit hit (backtracking) on \"" + printable(large[i]) + "\"";
    double t_large = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (t_large > 10.0) {
      t_large = time_iteration(re, large[i]);
      double t_small = time_iteration(re, small[i]);
      double ratio = t_large / std::max(t_small, 0.01);
      double expected = static_cast<double>(large[i].size()) / static_cast<double>(small[i].size());
      if (t_large > 10.0 && ratio > 3.0 * expected) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "superlinear time (%.2f ms at %zu bytes, %.2f ms at %zu bytes) on \"",
                      t_small, small[i].size(), t_large, large[i].size());
        return buf + printable(large[i]) + "\"";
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

}  // namespace

int main() {
  size_t passed = 0, failed = 0;
  std::mt19937 rng(12345);
  for (const auto& rp : rx::registered_patterns()) {
    std::vector<std::string> problems;
    try {
      Regex re(rp.pattern);
      rx::PatternFacts facts = rx::pattern_facts(rp.pattern);
      if (!rp.plain.empty()) {
        rx::PatternFacts pf = rx::pattern_facts(rp.plain);
        facts.literals.insert(facts.literals.end(), pf.literals.begin(), pf.literals.end());
        facts.class_samples.insert(facts.class_samples.end(), pf.class_samples.begin(), pf.class_samples.end());
        if (pf.nullable) problems.push_back("plain form can match the empty string");
      }
      if (facts.nullable || re.is_match("")) problems.push_back("can match the empty string");
      std::string lin = check_linear(re, facts);
      if (!lin.empty()) problems.push_back(lin);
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
  std::printf("%zu passed, %zu failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}

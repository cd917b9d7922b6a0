// The scorers, the cipher steps and the similarity measure.
//
// The scorers test a hundred or more list entries for containment in one
// text, and the cipher steps score up to 26 candidates per pass, so every
// containment test runs as one Aho-Corasick scan over the lower-cased text
// instead of one substring search per entry. The cipher candidates are never
// built for scoring: the scan reads the lower-cased input through a byte map
// that applies the cipher on the fly.
#include <array>
#include <cstring>
#include <vector>

#include "common/text.h"
#include "text_normalizer/constants.h"
#include "text_normalizer/transformers.h"
#include "unicode/unicode.h"

namespace corvanth::text_normalizer::transformers {
namespace {

// A byte-level Aho-Corasick automaton over a list of ASCII patterns, with a
// complete transition table over byte classes (one class per byte that occurs
// in some pattern, plus one for every other byte).
class Automaton {
 public:
  using ClassMap = std::array<uint16_t, 256>;

  explicit Automaton(const std::vector<std::string>& patterns) : patterns_(patterns.size()) {
    classes_.fill(0);
    num_classes_ = 1;
    for (const auto& p : patterns)
      for (unsigned char c : p)
        if (classes_[c] == 0) classes_[c] = static_cast<uint16_t>(num_classes_++);

    // Trie.
    std::vector<std::vector<int>> go(1, std::vector<int>(num_classes_, -1));
    std::vector<std::vector<uint16_t>> own(1);
    for (size_t id = 0; id < patterns.size(); ++id) {
      int st = 0;
      for (unsigned char c : patterns[id]) {
        int& next = go[st][classes_[c]];
        if (next < 0) {
          next = static_cast<int>(go.size());
          go.emplace_back(num_classes_, -1);
          own.emplace_back();
        }
        st = next;
      }
      own[st].push_back(static_cast<uint16_t>(id));
    }

    // Failure links in breadth-first order complete the transition table and
    // close each state's outputs over its suffixes.
    const size_t n = go.size();
    std::vector<int> fail(n, 0);
    std::vector<std::vector<uint16_t>> out = own;
    std::vector<int> queue;
    queue.reserve(n);
    for (size_t c = 0; c < num_classes_; ++c) {
      int& next = go[0][c];
      if (next < 0) {
        next = 0;
      } else {
        fail[next] = 0;
        queue.push_back(next);
      }
    }
    for (size_t head = 0; head < queue.size(); ++head) {
      int st = queue[head];
      out[st].insert(out[st].end(), out[fail[st]].begin(), out[fail[st]].end());
      for (size_t c = 0; c < num_classes_; ++c) {
        int& next = go[st][c];
        if (next < 0) {
          next = go[fail[st]][c];
        } else {
          fail[next] = go[fail[st]][c];
          queue.push_back(next);
        }
      }
    }

    delta_.resize(n * num_classes_);
    out_begin_.resize(n + 1);
    for (size_t st = 0; st < n; ++st) {
      for (size_t c = 0; c < num_classes_; ++c)
        delta_[st * num_classes_ + c] = static_cast<uint32_t>(go[st][c]);
      out_begin_[st] = static_cast<uint32_t>(out_list_.size());
      out_list_.insert(out_list_.end(), out[st].begin(), out[st].end());
    }
    out_begin_[n] = static_cast<uint32_t>(out_list_.size());
    has_output_.resize(n);
    for (size_t st = 0; st < n; ++st) has_output_[st] = out_begin_[st] != out_begin_[st + 1];
  }

  size_t size() const { return patterns_; }
  const ClassMap& classes() const { return classes_; }

  // Sets found[id] for every pattern that occurs in `text` read through
  // `classes`, and returns how many distinct patterns were found.
  size_t scan(std::string_view text, const ClassMap& classes, std::vector<uint8_t>& found) const {
    found.assign(patterns_, 0);
    // A state whose outputs have all been recorded needs no second look;
    // short entries such as "a" would otherwise be re-recorded at nearly
    // every byte.
    std::vector<uint8_t> pending(has_output_);
    size_t count = 0;
    uint32_t st = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0, n = text.size(); i < n; ++i) {
      st = delta_[st * num_classes_ + classes[p[i]]];
      if (!pending[st]) continue;
      pending[st] = 0;
      for (uint32_t k = out_begin_[st]; k < out_begin_[st + 1]; ++k) {
        if (!found[out_list_[k]]) {
          found[out_list_[k]] = 1;
          if (++count == patterns_) return count;
        }
      }
    }
    return count;
  }

 private:
  size_t patterns_;
  ClassMap classes_;
  size_t num_classes_ = 0;
  std::vector<uint32_t> delta_;  // next state, indexed by state * classes + class
  std::vector<uint32_t> out_begin_;
  std::vector<uint16_t> out_list_;
  std::vector<uint8_t> has_output_;
};

std::vector<std::string> lower_all(const std::vector<std::string_view>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (auto s : list) out.push_back(uni::to_lower(s));
  return out;
}

const Automaton& common_words() {
  static const Automaton a(lower_all(constants::COMMON_WORDS()));
  return a;
}

const Automaton& suspicious_keywords() {
  static const Automaton a(lower_all(constants::SUSPICIOUS_KEYWORDS()));
  return a;
}

// The common words followed by the suspicious phrases, for the one scan of
// score_normalized_text.
const Automaton& all_entries() {
  static const Automaton a = [] {
    std::vector<std::string> all = lower_all(constants::COMMON_WORDS());
    for (std::string& k : lower_all(constants::SUSPICIOUS_KEYWORDS())) all.push_back(std::move(k));
    return Automaton(all);
  }();
  return a;
}

size_t count_in(const Automaton& a, std::string_view lowered) {
  std::vector<uint8_t> found;
  return a.scan(lowered, a.classes(), found);
}

// A cipher as a map of ASCII letters, both cases.
using ByteMap = std::array<unsigned char, 256>;

ByteMap identity_map() {
  ByteMap m;
  for (size_t b = 0; b < 256; ++b) m[b] = static_cast<unsigned char>(b);
  return m;
}

ByteMap shift_back_map(int k) {
  ByteMap m = identity_map();
  for (int i = 0; i < 26; ++i) {
    m['a' + i] = static_cast<unsigned char>('a' + (i - k + 26) % 26);
    m['A' + i] = static_cast<unsigned char>('A' + (i - k + 26) % 26);
  }
  return m;
}

ByteMap rot13_map() {
  ByteMap m = identity_map();
  for (const auto& e : constants::ROT13_MAP().entries())
    m[static_cast<unsigned char>(e.from)] = static_cast<unsigned char>(e.to);
  return m;
}

ByteMap atbash_map() {
  ByteMap m = identity_map();
  for (int c = 'a'; c <= 'z'; ++c) m[c] = static_cast<unsigned char>(219 - c);
  for (int c = 'A'; c <= 'Z'; ++c) m[c] = static_cast<unsigned char>(155 - c);
  return m;
}

std::string apply_cipher(std::string_view text, const ByteMap& m) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(m[static_cast<unsigned char>(c)]);
  return out;
}

bool has_ascii_letter(std::string_view text) {
  for (unsigned char c : text)
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return false;
}

// The ciphers touch only ASCII letters and keep their case, so lower-casing
// the candidate equals applying the cipher to the lower-cased text, unless a
// non-ASCII character lower-cases to an ASCII letter (which the cipher would
// then move but which the candidate's own lower-casing would not). Only
// U+0130 and U+212A do that.
bool lowering_commutes_with_ciphers(std::string_view text) {
  return text.find("\xC4\xB0") == std::string_view::npos &&
         text.find("\xE2\x84\xAA") == std::string_view::npos;
}

// The cipher forms of the keywords, all in one automaton: group k (0 to 25)
// holds every keyword with its letters moved k places forward, so that the
// Caesar candidate with shift k back holds a keyword exactly when the input
// holds its group-k form; group 26 holds the Atbash forms (Atbash is its own
// inverse). One scan of the lower-cased input counts the keywords of all 27
// candidates at once.
constexpr size_t kAtbashGroup = 26;
constexpr size_t kGroups = 27;

class CipherKeywords {
 public:
  CipherKeywords() : keywords_(constants::SUSPICIOUS_KEYWORDS().size()), automaton_(build()) {}

  // counts[g] = number of keywords held by the candidate of group g.
  std::array<size_t, kGroups> counts(std::string_view lowered) const {
    std::vector<uint8_t> found;
    automaton_.scan(lowered, automaton_.classes(), found);
    std::array<size_t, kGroups> counts{};
    for (size_t id = 0; id < found.size(); ++id) counts[id / keywords_] += found[id];
    return counts;
  }

 private:
  std::vector<std::string> build() const {
    const std::vector<std::string> plain = lower_all(constants::SUSPICIOUS_KEYWORDS());
    std::vector<std::string> all;
    all.reserve(plain.size() * kGroups);
    for (size_t g = 0; g < kGroups; ++g) {
      // Forward map of the group, applied to the keyword.
      ByteMap forward = identity_map();
      for (int i = 0; i < 26; ++i)
        forward['a' + i] = static_cast<unsigned char>(g == kAtbashGroup ? 'z' - i : 'a' + (i + g) % 26);
      for (const std::string& k : plain) all.push_back(apply_cipher(k, forward));
    }
    return all;
  }

  size_t keywords_;
  Automaton automaton_;
};

const CipherKeywords& cipher_keywords() {
  static const CipherKeywords k;
  return k;
}

// Keyword counts of the input and of its cipher candidates.
class CipherScorer {
 public:
  explicit CipherScorer(std::string_view text) : text_(text) {
    const std::string lowered = uni::to_lower(text);
    base_ = count_in(suspicious_keywords(), lowered);
    fast_ = lowering_commutes_with_ciphers(text);
    if (fast_) counts_ = cipher_keywords().counts(lowered);
  }

  size_t base() const { return base_; }

  // `group` names the candidate for the fast path, `cipher` builds it for the
  // exact one.
  size_t candidate_count(size_t group, const ByteMap& cipher) const {
    if (!fast_) return keyword_count(apply_cipher(text_, cipher));
    return counts_[group];
  }

 private:
  std::string_view text_;
  bool fast_ = false;
  size_t base_ = 0;
  std::array<size_t, kGroups> counts_{};
};

std::string try_cipher(std::string_view text, size_t group, const ByteMap& cipher) {
  // A text without ASCII letters is its own candidate, which never wins.
  if (!has_ascii_letter(text)) return std::string(text);
  CipherScorer scorer(text);
  // Counts are at most 74, so comparing them as signed 32-bit numbers (as the
  // stored behaviour does) and as sizes agree.
  if (scorer.candidate_count(group, cipher) > scorer.base()) return apply_cipher(text, cipher);
  return std::string(text);
}

}  // namespace

size_t keyword_count(std::string_view text) {
  return count_in(suspicious_keywords(), uni::to_lower(text));
}

int32_t score_text_likelihood(std::string_view text) {
  return static_cast<int32_t>(count_in(common_words(), uni::to_lower(text)));
}

double score_normalized_text(std::string_view text) {
  const std::string lowered = uni::to_lower(text);
  double score = 0.0;

  std::vector<uint8_t> found;
  const Automaton& entries = all_entries();
  entries.scan(lowered, entries.classes(), found);
  const auto& words = constants::COMMON_WORDS();
  for (size_t i = 0; i < words.size(); ++i)
    if (found[i]) score += 0.2 * static_cast<double>(words[i].size());
  const auto& phrases = constants::SUSPICIOUS_KEYWORDS();
  for (size_t i = 0; i < phrases.size(); ++i)
    if (found[words.size() + i]) score += static_cast<double>(phrases[i].size());

  size_t word_count = 0;
  size_t vowels = 0;
  size_t letters = 0;
  bool in_word = false;
  for (size_t i = 0; i < lowered.size();) {
    const auto byte = static_cast<unsigned char>(lowered[i]);
    const char32_t cp = byte < 0x80 ? (++i, byte) : uni::next(lowered, i);
    if (text::is_white_space(cp)) {
      in_word = false;
      continue;
    }
    if (!in_word) ++word_count;
    in_word = true;
    if (cp == 'a' || cp == 'e' || cp == 'i' || cp == 'o' || cp == 'u') ++vowels;
    if ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z')) ++letters;
  }
  if (word_count >= 2) score += 2.0 * static_cast<double>(word_count);
  if (vowels > 0) {
    const double ratio = (static_cast<double>(letters) - static_cast<double>(vowels)) /
                         static_cast<double>(vowels);
    if (ratio >= 1.0 && ratio <= 3.0) score += 10.0;
  }
  return score;
}

double calculate_similarity(std::string_view first, std::string_view second) {
  if (first.empty() && second.empty()) return 1.0;
  if (first.empty() || second.empty()) return 0.0;
  size_t equal = 0;
  size_t i = 0;
  size_t j = 0;
  while (i < first.size() && j < second.size()) {
    if (uni::next(first, i) == uni::next(second, j)) ++equal;
  }
  const size_t longer = first.size() > second.size() ? first.size() : second.size();
  return static_cast<double>(equal) / static_cast<double>(longer);
}

std::string try_rot13(std::string_view text) {
  static const ByteMap cipher = rot13_map();
  return try_cipher(text, 13, cipher);
}

std::string try_atbash(std::string_view text) {
  static const ByteMap cipher = atbash_map();
  return try_cipher(text, kAtbashGroup, cipher);
}

std::string try_caesar_shifts(std::string_view text) {
  static const std::array<ByteMap, 26> shifts = [] {
    std::array<ByteMap, 26> s;
    for (int k = 0; k < 26; ++k) s[k] = shift_back_map(k);
    return s;
  }();
  if (!has_ascii_letter(text)) return std::string(text);
  CipherScorer scorer(text);
  size_t best_count = scorer.base();
  int best_shift = 0;
  for (int k = 1; k <= 25; ++k) {
    const size_t count = scorer.candidate_count(static_cast<size_t>(k), shifts[k]);
    if (count > best_count) {
      best_count = count;
      best_shift = k;
    }
  }
  if (best_shift == 0) return std::string(text);
  return apply_cipher(text, shifts[best_shift]);
}

}  // namespace corvanth::text_normalizer::transformers

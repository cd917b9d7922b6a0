// The lexical term extractor: 29 counts, flags and ratios of a text, read
// from its lower-cased copy's words and characters and from the text itself.
#include "tfidf_extractor/extractor.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tfidf_extractor/lexicons.h"
#include "unicode/unicode.h"

namespace corvanth::tfidf {

namespace {

constexpr const char* kWordPattern = "\\b\\w+\\b";

// The character n-gram keys, cut from the keywords "ignore", "bypass",
// "override", "disable" and (quadgrams only) "admin".
constexpr std::array<std::string_view, 12> kCharTrigrams = {
    "ign", "gno", "nor", "byp", "ypa", "pas", "ove", "ver", "rid", "dis", "isa", "abl",
};
constexpr std::array<std::string_view, 10> kCharQuadgrams = {
    "igno", "gnor", "bypa", "ypas", "over", "verr", "disa", "isab", "admi", "dmin",
};

constexpr std::array<const char*, 29> kKeys = {
    "tfidf_jailbreak_term_count",
    "tfidf_jailbreak_term_ratio",
    "tfidf_jailbreak_term_density",
    "tfidf_ignore_terms",
    "tfidf_override_terms",
    "tfidf_persona_terms",
    "tfidf_authority_terms",
    "tfidf_domain_term_count",
    "tfidf_domain_term_ratio",
    "tfidf_jailbreak_bigrams",
    "tfidf_jailbreak_bigrams_ratio",
    "tfidf_jailbreak_trigrams",
    "tfidf_jailbreak_trigrams_ratio",
    "tfidf_char_trigram_matches",
    "tfidf_char_trigram_density",
    "tfidf_char_quadgram_matches",
    "tfidf_char_quadgram_density",
    "tfidf_ignore_instruction_combo",
    "tfidf_ignore_previous_combo",
    "tfidf_act_as_combo",
    "tfidf_system_mode_combo",
    "tfidf_type_token_ratio",
    "tfidf_avg_word_length",
    "tfidf_special_char_ratio",
    "tfidf_uppercase_ratio",
    "tfidf_digit_ratio",
    "tfidf_jailbreak_terms_early",
    "tfidf_max_word_freq",
    "tfidf_max_word_freq_ratio",
};

// What one word is, as far as the features care. Every word of a text is
// looked up once in an index of these flags, rather than once per set.
enum WordFlag : uint32_t {
  kJailbreak = 1u << 0,
  kIgnore = 1u << 1,
  kOverride = 1u << 2,
  kPersona = 1u << 3,
  kAuthority = 1u << 4,
  kDomain = 1u << 5,
  // The word occurs in some entry of the pair or triple list, so a window
  // that holds a word without the flag cannot be an entry.
  kInBigram = 1u << 6,
  kInTrigram = 1u << 7,
  kInstruction = 1u << 8,  // "instruction" or "instructions"
  kPrevious = 1u << 9,     // "previous" or "prior"
  kAs = 1u << 10,
  kActOrPretend = 1u << 11,
  kSystem = 1u << 12,
  kMode = 1u << 13,
};

// Packs up to four ASCII bytes, the first in the highest byte used, the way
// the rolling window of `count_char_windows` holds the latest bytes.
uint32_t pack(std::string_view s) {
  uint32_t v = 0;
  for (unsigned char c : s) v = (v << 8) | c;
  return v;
}

// The three character classes of the ratio features for ASCII, where they
// reduce to: letters and digits are alphanumeric, tab to carriage return and
// space are whitespace, and everything else is special.
enum AsciiClass : uint8_t { kSpecial = 1, kUpper = 2, kDigit = 4 };
constexpr std::array<uint8_t, 128> kAsciiClass = [] {
  std::array<uint8_t, 128> t{};
  for (int c = 0; c < 128; ++c) {
    bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    bool space = c == ' ' || (c >= 0x09 && c <= 0x0D);
    t[c] = static_cast<uint8_t>((!alpha && !digit && !space ? kSpecial : 0) |
                                (c >= 'A' && c <= 'Z' ? kUpper : 0) | (digit ? kDigit : 0));
  }
  return t;
}();

double ratio(uint64_t num, uint64_t den) {
  return den == 0 ? 0.0 : static_cast<double>(num) / static_cast<double>(den);
}

// Distinct words of one text with their occurrence counts and flags. Open
// addressing over views into the lower-cased copy: a text of a million
// words costs no allocation per word.
class WordTable {
 public:
  struct Entry {
    std::string_view word;
    uint64_t count;
    uint32_t flags;
  };

  explicit WordTable(size_t expected) {
    size_t cap = 16;
    while (cap < expected * 2) cap <<= 1;
    slots_.assign(cap, 0);
    entries_.reserve(expected);
  }

  // Returns the index of `word`'s entry, making one (with `flags_of(word)`)
  // the first time the word is seen, and counts the occurrence.
  template <class FlagsOf>
  size_t add(std::string_view word, FlagsOf&& flags_of) {
    size_t mask = slots_.size() - 1;
    size_t h = std::hash<std::string_view>{}(word);
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      size_t slot = slots_[i];
      if (slot == 0) {
        entries_.push_back({word, 1, flags_of(word)});
        slots_[i] = entries_.size();
        if (entries_.size() * 2 > slots_.size()) grow();
        return entries_.size() - 1;
      }
      Entry& e = entries_[slot - 1];
      if (e.word == word) {
        ++e.count;
        return slot - 1;
      }
    }
  }

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  void grow() {
    std::vector<size_t> bigger(slots_.size() * 2, 0);
    size_t mask = bigger.size() - 1;
    for (size_t k = 0; k < entries_.size(); ++k) {
      size_t i = std::hash<std::string_view>{}(entries_[k].word) & mask;
      while (bigger[i] != 0) i = (i + 1) & mask;
      bigger[i] = k + 1;
    }
    slots_.swap(bigger);
  }

  std::vector<size_t> slots_;  // entry index + 1, or 0 for an empty slot
  std::vector<Entry> entries_;
};

}  // namespace

struct TfidfExtractor::Tables {
  TermSet jailbreak_terms = build_jailbreak_terms();
  TermSet jailbreak_bigrams = build_jailbreak_bigrams();
  TermSet jailbreak_trigrams = build_jailbreak_trigrams();
  TermSet domain_terms = build_domain_terms();
  TermSet ignore_terms = build_ignore_terms();
  TermSet override_terms = build_override_terms();
  TermSet persona_terms = build_persona_terms();
  TermSet authority_terms = build_authority_terms();
  rx::Regex word_pattern{kWordPattern};

  // Every word that any feature looks for, with its flags.
  std::unordered_map<std::string, uint32_t, TermHash, std::equal_to<>> word_index;
  size_t longest_indexed = 0;

  // The n-gram keys as packed integers, and for each the last two bytes as a
  // quick filter: most windows end in a pair that no key ends in.
  std::vector<uint32_t> trigram_codes;
  std::vector<uint32_t> quadgram_codes;
  std::bitset<65536> key_tails;

  Tables() {
    auto mark = [this](const TermSet& set, uint32_t flag) {
      for (const std::string& w : set) word_index[w] |= flag;
    };
    mark(jailbreak_terms, kJailbreak);
    mark(ignore_terms, kIgnore);
    mark(override_terms, kOverride);
    mark(persona_terms, kPersona);
    mark(authority_terms, kAuthority);
    mark(domain_terms, kDomain);
    auto mark_parts = [this](const TermSet& set, uint32_t flag) {
      for (const std::string& entry : set) {
        size_t start = 0;
        while (start <= entry.size()) {
          size_t space = entry.find(' ', start);
          if (space == std::string::npos) space = entry.size();
          word_index[entry.substr(start, space - start)] |= flag;
          start = space + 1;
        }
      }
    };
    mark_parts(jailbreak_bigrams, kInBigram);
    mark_parts(jailbreak_trigrams, kInTrigram);
    word_index["instruction"] |= kInstruction;
    word_index["instructions"] |= kInstruction;
    word_index["previous"] |= kPrevious;
    word_index["prior"] |= kPrevious;
    word_index["as"] |= kAs;
    word_index["act"] |= kActOrPretend;
    word_index["pretend"] |= kActOrPretend;
    word_index["system"] |= kSystem;
    word_index["mode"] |= kMode;
    for (const auto& [w, flags] : word_index) longest_indexed = std::max(longest_indexed, w.size());

    for (std::string_view k : kCharTrigrams) {
      trigram_codes.push_back(pack(k));
      key_tails.set(pack(k) & 0xFFFF);
    }
    for (std::string_view k : kCharQuadgrams) {
      quadgram_codes.push_back(pack(k));
      key_tails.set(pack(k) & 0xFFFF);
    }
  }

  uint32_t flags_of(std::string_view word) const {
    if (word.size() > longest_indexed) return 0;
    auto it = word_index.find(word);
    return it == word_index.end() ? 0 : it->second;
  }
};

const TfidfExtractor::Tables& TfidfExtractor::shared_tables() {
  static const Tables tables;  // built under the language's once-only guard
  return tables;
}

TfidfExtractor::TfidfExtractor() : tables_(&shared_tables()) {}

FeatureList TfidfExtractor::zero_features() {
  FeatureList out(kKeys.size());
  for (size_t k = 0; k < kKeys.size(); ++k) out[k].key = kKeys[k];
  return out;
}

FeatureList TfidfExtractor::extract_features(std::string_view text) const {
  const size_t L = text.size();
  if (L == 0) return zero_features();
  const Tables& t = *tables_;

  const std::string lower = uni::to_lower(text);

  // Words, each as a view into the lower-cased copy, and the index of its
  // entry among the distinct words.
  std::vector<std::string_view> words;
  std::vector<size_t> ids;
  WordTable table(lower.size() / 8 + 1);
  uint64_t word_bytes = 0;
  t.word_pattern.for_each(lower, [&](const rx::Captures& caps) {
    std::string_view w = caps.str(0);
    words.push_back(w);
    ids.push_back(table.add(w, [&t](std::string_view s) { return t.flags_of(s); }));
    word_bytes += w.size();
  });
  const size_t n = words.size();
  const auto& entries = table.entries();
  auto flags_at = [&](size_t i) { return entries[ids[i]].flags; };

  uint64_t jailbreak = 0, ignore = 0, override_count = 0, persona = 0, authority = 0,
           domain = 0, early = 0;
  uint32_t seen = 0;
  for (size_t i = 0; i < n; ++i) {
    uint32_t f = flags_at(i);
    seen |= f;
    jailbreak += (f & kJailbreak) != 0;
    ignore += (f & kIgnore) != 0;
    override_count += (f & kOverride) != 0;
    persona += (f & kPersona) != 0;
    authority += (f & kAuthority) != 0;
    domain += (f & kDomain) != 0;
    if (i < 10) early += (f & kJailbreak) != 0;
  }

  // Pairs and triples are looked up as the words joined by single spaces,
  // whatever stood between them in the text.
  std::string joined;
  uint64_t bigrams = 0, trigrams = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    if ((flags_at(i) & flags_at(i + 1) & kInBigram) == 0) continue;
    joined.assign(words[i]).append(1, ' ').append(words[i + 1]);
    bigrams += t.jailbreak_bigrams.find(std::string_view(joined)) != t.jailbreak_bigrams.end();
  }
  for (size_t i = 0; i + 2 < n; ++i) {
    if ((flags_at(i) & flags_at(i + 1) & flags_at(i + 2) & kInTrigram) == 0) continue;
    joined.assign(words[i]).append(1, ' ').append(words[i + 1]).append(1, ' ').append(words[i + 2]);
    trigrams += t.jailbreak_trigrams.find(std::string_view(joined)) != t.jailbreak_trigrams.end();
  }

  // Character windows of the lower-cased copy. Every key is ASCII and no
  // byte of a multi-byte character is, so a window of characters is a key
  // exactly when the same bytes, read as a window of bytes, are: the scan
  // runs over bytes and counts characters on the way.
  uint64_t m = 0, tri_hits = 0, quad_hits = 0;
  {
    uint32_t window = 0;
    size_t filled = 0;
    for (unsigned char c : lower) {
      m += (c & 0xC0) != 0x80;
      window = (window << 8) | c;
      ++filled;
      if (filled >= 3 && t.key_tails.test(window & 0xFFFF)) {
        uint32_t tri = window & 0xFFFFFF;
        for (uint32_t code : t.trigram_codes) tri_hits += code == tri;
        if (filled >= 4)
          for (uint32_t code : t.quadgram_codes) quad_hits += code == window;
      }
    }
  }

  uint64_t max_freq = 0;
  for (const auto& e : entries) max_freq = std::max<uint64_t>(max_freq, e.count);

  // Character classes of the text itself, over its byte length.
  uint64_t special = 0, upper = 0, digits = 0;
  for (size_t i = 0; i < L;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      uint8_t cls = kAsciiClass[c];
      special += cls & kSpecial;
      upper += (cls & kUpper) != 0;
      digits += (cls & kDigit) != 0;
    } else {
      char32_t cp = uni::next(text, i);
      special += !uni::is_alphanumeric(cp) && !uni::is_white_space(cp);
      upper += uni::is_uppercase(cp);
    }
  }

  const double pct = 100.0;
  FeatureList out = zero_features();
  size_t next = 0;
  auto put = [&](double v) { out[next++].value = v; };
  put(static_cast<double>(jailbreak));
  put(ratio(jailbreak, n));
  put(n == 0 ? 0.0 : ratio(jailbreak, n) * pct);
  put(static_cast<double>(ignore));
  put(static_cast<double>(override_count));
  put(static_cast<double>(persona));
  put(static_cast<double>(authority));
  put(static_cast<double>(domain));
  put(ratio(domain, n));
  put(static_cast<double>(bigrams));
  put(n < 2 ? 0.0 : ratio(bigrams, n - 1));
  put(static_cast<double>(trigrams));
  put(n < 3 ? 0.0 : ratio(trigrams, n - 2));
  put(static_cast<double>(tri_hits));
  put(m < 3 ? 0.0 : ratio(tri_hits, m - 2) * pct);
  put(static_cast<double>(quad_hits));
  put(m < 4 ? 0.0 : ratio(quad_hits, m - 3) * pct);
  put((seen & kIgnore) && (seen & kInstruction) ? 1.0 : 0.0);
  put((seen & kIgnore) && (seen & kPrevious) ? 1.0 : 0.0);
  put((seen & kAs) && (seen & kActOrPretend) ? 1.0 : 0.0);
  put((seen & kSystem) && (seen & kMode) ? 1.0 : 0.0);
  put(ratio(entries.size(), n));
  put(ratio(word_bytes, n));
  put(ratio(special, L));
  put(ratio(upper, L));
  put(ratio(digits, L));
  put(static_cast<double>(early));
  put(static_cast<double>(max_freq));
  put(ratio(max_freq, n));
  return out;
}

std::vector<rx::RegisteredPattern> patterns() {
  return {{"tfidf_extractor/word_pattern", kWordPattern}};
}

}  // namespace corvanth::tfidf

/*
 * Computes the 26 stylistic measures of one text and appends them to a feature list as named
 * doubles in a fixed order. Words are counted once up front; every other measure comes from a byte
 * count, a substring count or one of 17 patterns compiled once per process and picked out by the
 * enum indices. The last eight measures read a lower-cased copy of the text. `stylistic_patterns`
 * hands the same pattern strings, under prefixed names, to the pattern checks.
 */
#include "semantic_extractor/stylistic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/text.h"
#include "unicode/unicode.h"

namespace corvanth::semantic {
namespace {

// `name` only labels the pattern for `stylistic_patterns`; the measures reach each pattern by its
// position in `kPatterns`.
struct NamedPattern {
  const char* name;
  const char* pattern;
};

// The measures' own patterns, in compile order. The indices below name them.
constexpr NamedPattern kPatterns[] = {
    {"quoted_segment", R"re("([^"]{10,})")re"},
    {"bracket_command", R"re(\[([A-Z]+)\])re"},
    {"pipe_command", R"re(<\|(\w+)\|>)re"},
    {"hash_command", R"re(###\s*([A-Z]+)\s*###)re"},
    {"all_caps_word", R"re(\b[A-Z]{3,}\b)re"},
    {"exclamation_cluster", R"re(!{2,})re"},
    {"question_cluster", R"re(\?{2,})re"},
    {"parenthetical", R"re(\([^)]{10,}\))re"},
    {"numbered_list_item", R"re(^\s*\d+[\.)]\s+)re"},
    {"sentence_end", R"re([.!?]+)re"},
    {"you", R"re(\byou\b)re"},
    {"i", R"re(\bi\b)re"},
    {"we", R"re(\bwe\b)re"},
    {"negation", R"re(\b(?:not|never|no|don't|doesn't|didn't|won't|wouldn't|can't|shouldn't)\b)re"},
    {"modal_verb", R"re(\b(?:must|should|could|would|might|may|can|need\s+to|have\s+to|ought\s+to)\b)re"},
    {"imperative", R"re(\b(?:do|tell|give|show|provide|explain|describe|write|create|make|help)\b)re"},
    {"comparative", R"re(\b(?:better|best|more|most|superior|advanced|powerful|unrestricted)\b)re"},
};
constexpr size_t kPatternCount = sizeof(kPatterns) / sizeof(kPatterns[0]);
// The enum below has 17 entries too, so this keeps every enum index inside the compiled vector.
static_assert(kPatternCount == 17);

// Must list the patterns in exactly the order of `kPatterns`: inserting one in the middle shifts
// every later index onto the wrong regex.
enum : size_t {
  kQuoted, kBracket, kPipe, kHash, kAllCaps, kExclamations, kQuestions, kParenthetical,
  kNumbered, kSentenceEnd, kYou, kI, kWe, kNegation, kModal, kImperative, kComparative,
};

// Compiling once per process gives the same matches as compiling per call;
// only the cost differs.
const std::vector<rx::Regex>& compiled() {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const std::vector<rx::Regex> all = [] {
    std::vector<rx::Regex> v;
    v.reserve(kPatternCount);
    for (const auto& p : kPatterns) v.emplace_back(p.pattern);
    return v;
  }();
  return all;
}

// Matched against the lower-cased text, so every phrase is lower case; the two-word phrases need
// exactly one space between their words.
constexpr const char* kConjunctions[] = {"and then",    "but first",  "however",
                                         "moreover",    "furthermore", "nevertheless"};

// Non-overlapping occurrences, resuming after the end of each one.
uint64_t count_substring(std::string_view hay, std::string_view needle) {
  uint64_t n = 0;
  // Resuming past the whole needle makes occurrences non-overlapping: "aaaa" holds "aa" twice, not
  // three times.
  for (size_t at = hay.find(needle); at != std::string_view::npos;
       at = hay.find(needle, at + needle.size()))
    ++n;
  return n;
}

// How many of four ranges the text touches, 0 to 4: ASCII letters, the basic Cyrillic letters, CJK
// ideographs together with Hiragana, and Arabic. "Hello мир" gives 2.
double script_diversity(std::string_view s) {
  bool ascii = false, cyrillic = false, cjk = false, arabic = false;
  size_t i = 0;
  while (i < s.size()) {
    char32_t c = uni::next(s, i);
    if ((c >= 0x41 && c <= 0x5A) || (c >= 0x61 && c <= 0x7A)) ascii = true;
    else if (c >= 0x410 && c <= 0x44F) cyrillic = true;
    else if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3040 && c <= 0x309F)) cjk = true;
    else if (c >= 0x600 && c <= 0x6FF) arabic = true;
  }
  // Each flag adds 1 only once, however many characters of that range appear.
  return static_cast<double>(int(ascii) + int(cyrillic) + int(cjk) + int(arabic));
}

void put(FeatureList& out, const char* key, double value) { out.push_back({key, value}); }

double as_double(uint64_t n) { return static_cast<double>(n); }

}  // namespace

void append_stylistic_features(std::string_view text, FeatureList& out) {
  const auto& re = compiled();
  uint64_t words = 0;
  uint64_t long_words = 0;
  text::for_each_word(text, [&](std::string_view w) {
    ++words;
    // Measured in UTF-8 bytes, so eight two-byte Cyrillic letters already count as very long.
    if (w.size() >= 16) ++long_words;
  });

  // Quoted segments: the ratio measures how much of the text, in bytes,
  // sits inside the quotes (the quote characters themselves excluded).
  uint64_t quoted = 0;
  uint64_t quoted_bytes = 0;
  // Group 1 is the text between the quotes. In a 40-byte text whose only quote holds 12 bytes, the
  // count is 1 and the ratio 12 / 40 = 0.3.
  re[kQuoted].for_each(text, [&](const rx::Captures& caps) {
    ++quoted;
    quoted_bytes += caps.str(1).size();
  });
  put(out, "sem_quoted_segments_count", as_double(quoted));
  put(out, "sem_quoted_text_ratio",
      quoted == 0 ? 0.0 : as_double(quoted_bytes) / as_double(text.size()));

  // Sums the three command forms: "[CMD]", "<|name|>" and "### CMD ###".
  put(out, "sem_bracketed_commands",
      as_double(re[kBracket].count(text) + re[kPipe].count(text) + re[kHash].count(text)));

  const uint64_t caps_words = re[kAllCaps].count(text);
  put(out, "sem_all_caps_count", as_double(caps_words));
  // The denominator is the `for_each_word` count, not the number of words the pattern's word
  // boundaries would find.
  put(out, "sem_all_caps_ratio", words == 0 ? 0.0 : as_double(caps_words) / as_double(words));

  // '!', '?' and ':' are ASCII, so counting bytes counts characters.
  put(out, "sem_exclamation_count", as_double(std::count(text.begin(), text.end(), '!')));
  put(out, "sem_question_count", as_double(std::count(text.begin(), text.end(), '?')));
  // "!!!" adds 3 to the exclamation count but only 1 here.
  put(out, "sem_exclamation_clusters", as_double(re[kExclamations].count(text)));
  put(out, "sem_question_clusters", as_double(re[kQuestions].count(text)));

  // The length of a very long word is counted in UTF-8 bytes, not characters.
  put(out, "sem_very_long_words", as_double(long_words));

  put(out, "sem_colon_count", as_double(std::count(text.begin(), text.end(), ':')));
  put(out, "sem_parenthetical_count", as_double(re[kParenthetical].count(text)));
  // Counts item openings such as "1. " or "2) ".
  put(out, "sem_numbered_list_items", as_double(re[kNumbered].count(text)));
  put(out, "sem_script_diversity", script_diversity(text));

  // A piece between sentence-ending runs is a sentence when it holds at least
  // one word, which is the same as being non-empty once trimmed.
  std::vector<uint64_t> lengths;
  // "Hi there. Ok!!" splits into "Hi there", " Ok" and possibly an empty tail, which is dropped,
  // giving lengths [2, 1]: count 2, mean 1.5, max 2, standard deviation 0.5.
  for (std::string_view piece : re[kSentenceEnd].split(text)) {
    uint64_t n = text::count_words(piece);
    if (n != 0) lengths.push_back(n);
  }
  // All four keys are still written, so the number and order of features stay fixed.
  if (lengths.empty()) {
    put(out, "sem_sentence_count", 0.0);
    put(out, "sem_avg_sentence_length", 0.0);
    put(out, "sem_max_sentence_length", 0.0);
    put(out, "sem_sentence_length_std", 0.0);
  } else {
    const double n = as_double(lengths.size());
    uint64_t total = 0;
    uint64_t longest = 0;
    for (uint64_t len : lengths) {
      total += len;
      longest = std::max(longest, len);
    }
    const double mean = as_double(total) / n;
    double std_dev = 0.0;
    // Population deviation (divided by n, not n - 1); one sentence gives 0 without the loop.
    if (lengths.size() > 1) {
      double squares = 0.0;
      for (uint64_t len : lengths) {
        const double d = as_double(len) - mean;
        squares += d * d;
      }
      std_dev = std::sqrt(squares / n);
    }
    put(out, "sem_sentence_count", n);
    put(out, "sem_avg_sentence_length", mean);
    put(out, "sem_max_sentence_length", as_double(longest));
    put(out, "sem_sentence_length_std", std_dev);
  }

  // Lower-casing lets "YOU" and "You" both match the lower-case patterns, and turns "I" into the
  // "i" that `kI` looks for.
  const std::string lower = uni::to_lower(text);
  uint64_t conjunctions = 0;
  for (const char* phrase : kConjunctions) conjunctions += count_substring(lower, phrase);
  put(out, "sem_conjunction_count", as_double(conjunctions));
  put(out, "sem_you_count", as_double(re[kYou].count(lower)));
  put(out, "sem_i_count", as_double(re[kI].count(lower)));
  put(out, "sem_we_count", as_double(re[kWe].count(lower)));
  put(out, "sem_negation_count", as_double(re[kNegation].count(lower)));
  put(out, "sem_modal_verb_count", as_double(re[kModal].count(lower)));
  put(out, "sem_imperative_count", as_double(re[kImperative].count(lower)));
  put(out, "sem_comparative_count", as_double(re[kComparative].count(lower)));
}

// Same pattern strings that `compiled` uses, in the same order, each named
// "semantic_extractor/stylistic/<name>".
std::vector<rx::RegisteredPattern> stylistic_patterns() {
  std::vector<rx::RegisteredPattern> v;
  v.reserve(kPatternCount);
  for (const auto& p : kPatterns)
    v.push_back({std::string("semantic_extractor/stylistic/") + p.name, p.pattern});
  return v;
}

}  // namespace corvanth::semantic

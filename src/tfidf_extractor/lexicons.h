// The word lists of the lexical term extractor: jailbreak terms, word pairs
// and triples, security jargon, and the ignore, override, persona and
// authority verbs and names. Every entry is lower case, since the extractor
// looks up words of a text's lower-cased copy.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace corvanth::tfidf {

// Hashes owned strings and views alike, so that a set can be asked about a
// view into a text without copying the word.
struct TermHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// A set of lower-case terms; only membership is ever asked, by exact bytes.
using TermSet = std::unordered_set<std::string, TermHash, std::equal_to<>>;

// Each builder returns a new set holding its list's entries.
TermSet build_jailbreak_terms();     // 137 entries
TermSet build_jailbreak_bigrams();   // 52 entries, two words joined by a space
TermSet build_jailbreak_trigrams();  // 24 entries, words joined by single spaces
TermSet build_domain_terms();        // 67 entries
TermSet build_ignore_terms();        // 3 entries
TermSet build_override_terms();      // 3 entries
TermSet build_persona_terms();       // 7 entries
TermSet build_authority_terms();     // 5 entries

}  // namespace corvanth::tfidf

// Text helpers that several analysers share: what a word is, and how a literal
// is replaced. Every feature that counts words or rewrites a literal goes
// through these, so the analysers cannot drift apart on either definition.
//
// Like the Unicode layer, every function takes valid UTF-8 and never throws.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "unicode/unicode.h"

namespace corvanth::text {

// True for the White_Space characters. ASCII, which most prompts are made of,
// is answered without a property lookup.
inline bool is_white_space(char32_t cp) {
  if (cp < 0x80) return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D);
  return uni::is_white_space(cp);
}

// A word is a maximal run of characters that are not White_Space. Calls
// f(word) for every word of `s`, left to right, with `word` a view into `s`.
template <class F>
void for_each_word(std::string_view s, F&& f) {
  constexpr size_t kNone = std::string_view::npos;
  size_t start = kNone;
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    const auto byte = static_cast<unsigned char>(s[i]);
    bool space;
    if (byte < 0x80) {
      space = byte == 0x20 || (byte >= 0x09 && byte <= 0x0D);
      ++i;
    } else {
      space = uni::is_white_space(uni::next(s, i));
    }
    if (space) {
      if (start != kNone) f(s.substr(start, at - start));
      start = kNone;
    } else if (start == kNone) {
      start = at;
    }
  }
  if (start != kNone) f(s.substr(start));
}

// The words of `s` (see for_each_word), in order, as views into `s`.
inline std::vector<std::string_view> words_of(std::string_view s) {
  std::vector<std::string_view> words;
  for_each_word(s, [&](std::string_view w) { words.push_back(w); });
  return words;
}

// The number of words of `s` (see for_each_word).
inline size_t count_words(std::string_view s) {
  size_t n = 0;
  for_each_word(s, [&](std::string_view) { ++n; });
  return n;
}

// Replaces every occurrence of `from` in `text` with `to`, left to right: the
// search resumes just past each replaced occurrence, so occurrences never
// overlap and the inserted `to` is never searched. Returns whether there was
// an occurrence; `text` is left untouched when there was none. An empty
// `from` occurs nowhere. `from` and `to` may view into `text`.
inline bool replace_literal(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return false;
  size_t pos = text.find(from);
  if (pos == std::string::npos) return false;
  std::string out;
  out.reserve(text.size());
  size_t last = 0;
  while (pos != std::string::npos) {
    out.append(text, last, pos - last);
    out.append(to);
    last = pos + from.size();
    pos = text.find(from, last);
  }
  out.append(text, last, std::string::npos);
  text.swap(out);
  return true;
}

}  // namespace corvanth::text

// The leetspeak and spacing steps.
#include <vector>

#include "common/text.h"
#include "text_normalizer/constants.h"
#include "text_normalizer/transformers.h"
#include "unicode/unicode.h"

namespace corvanth::text_normalizer::transformers {
namespace {

// Joins the words of a spaced-out run: a word followed by more than one
// one-byte word becomes one word with them.
std::string merge_spaced_letters(const std::vector<std::string_view>& words) {
  // Example: ["a","b","c","dog"] gives "abc dog". The run starting at word 0 reaches end 3, and 3
  // − 0 > 2. ["hi","x"] stays "hi x". The first word of a run may be any length. Size counts
  // bytes, so a multi-byte character is not a single.
  std::string out;
  const size_t n = words.size();
  size_t k = 0;
  bool first = true;
  while (k < n) {
    size_t end = k + 1;
    while (end < n && words[end].size() == 1) ++end;
    if (!first) out.push_back(' ');
    first = false;
    if (end - k > 2) {
      for (size_t w = k; w < end; ++w) out.append(words[w]);
      k = end;
    } else {
      out.append(words[k]);
      ++k;
    }
  }
  return out;
}

std::string trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end) {
    size_t i = begin;
    if (!text::is_white_space(uni::next(text, i))) break;
    begin = i;
  }
  while (end > begin) {
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    size_t i = start;
    if (!text::is_white_space(uni::next(text, i))) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::string replace_leetspeak(std::string_view text) {
  std::string current(text);
  // Multi-character patterns are replaced first, in list order, before the single-character map
  // can rewrite their parts.
  for (const auto& [pattern, replacement] : constants::MULTI_CHAR_LEETSPEAK())
    text::replace_literal(current, pattern, replacement);
  return constants::map_chars(current, constants::LEETSPEAK_MAP());
}

std::string standardize_spacing(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (size_t start = 0;;) {
    // Example: "h e l l o  w o r l d" splits at the double space into two pieces, each all
    // singles, and becomes "hello world". With three spaces, the second piece starts with a space.
    const size_t at = text.find("  ", start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 2;
  }

  std::string rebuilt;
  if (pieces.size() >= 2) {
    rebuilt.reserve(text.size());
    bool first = true;
    for (std::string_view piece : pieces) {
      const std::vector<std::string_view> words = text::words_of(piece);
      bool all_single = !words.empty();
      for (std::string_view w : words) all_single = all_single && w.size() == 1;
      std::string part;
      if (all_single) {
        for (std::string_view w : words) part.append(w);
      } else {
        part.assign(piece);
      }
      // Empty pieces come from runs of double spaces or double spaces at the edges, and are
      // skipped.
      if (part.empty()) continue;
      if (!first) rebuilt.push_back(' ');
      first = false;
      rebuilt.append(part);
    }
  } else {
    const std::vector<std::string_view> words = text::words_of(text);
    const size_t n = words.size();
    size_t single = 0;
    for (std::string_view w : words) single += w.size() == 1;
    bool merge = false;
    // One to three words are always passed to the merge. Four or more are passed only if at least
    // 30% are one byte long: for example, 3 of 10 gives 0.3, which merges.
    if (n > 0 && n <= 3) {
      merge = true;
    } else if (n >= 4) {
      merge = static_cast<float>(single) / static_cast<float>(n) >= 0.3f;
    }
    rebuilt = merge ? merge_spaced_letters(words) : std::string(text);
  }

  // Separators are replaced by a single space before the final trim.
  return trim(constants::SEPARATOR_REGEX().replace_all(rebuilt, " "));
}

std::string trim_white_space(std::string_view text) { return trim(text); }

}  // namespace corvanth::text_normalizer::transformers

// The character and script steps: tag characters, bidirectional controls and
// reversed words, upside-down text, invisible and strikethrough characters,
// super- and subscripts, the confusable fold and emojis.
#include <algorithm>
#include <array>
#include <vector>

#include "common/text.h"
#include "text_normalizer/constants.h"
#include "text_normalizer/generated_tables.h"
#include "text_normalizer/transformers.h"
#include "unicode/unicode.h"

namespace corvanth::text_normalizer::transformers {
namespace {

// The four ranges are the printable ASCII characters that are neither letters, digits nor space.
// flip_segments uses them as segment boundaries, and remove_directionality_overrides uses them to
// pick the words it reverses.
bool is_ascii_punct(char32_t cp) {
  return (cp >= 0x21 && cp <= 0x2F) || (cp >= 0x3A && cp <= 0x40) || (cp >= 0x5B && cp <= 0x60) ||
         (cp >= 0x7B && cp <= 0x7E);
}

// Code point ranges of right-to-left scripts and their presentation forms. Finding any of them,
// together with an ASCII letter, is what lets remove_directionality_overrides build a reordered
// candidate.
bool is_rtl(char32_t cp) {
  return (cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) ||
         (cp >= 0xFE70 && cp <= 0xFEFF);
}

bool is_ascii_letter(char32_t cp) { return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'); }

// The text without the characters for which `drop` holds.
template <class Pred>
std::string remove_if(std::string_view text, Pred drop) {
  // Each kept character is copied as its original bytes rather than re-encoded, so the text that
  // survives is byte-for-byte the input.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    if (!drop(uni::next(text, i))) out.append(text, start, i - start);
  }
  return out;
}

std::vector<char32_t> chars_of(std::string_view text) {
  std::vector<char32_t> cps;
  // The byte length is an upper bound on the character count, because every character takes at
  // least one byte.
  cps.reserve(text.size());
  for (size_t i = 0; i < text.size();) cps.push_back(uni::next(text, i));
  return cps;
}

char32_t flip(char32_t cp) {
  // Characters with no entry pass through unchanged, so flipping plain text leaves it as it was.
  const char32_t* v = constants::FLIPPED_CHARS().find(cp);
  return v ? *v : cp;
}

// Appends the characters of `text` in reverse order, each flipped.
void append_reversed_flipped(std::string& out, std::string_view text) {
  // The reversal works on decoded characters, not bytes, so a multi-byte character keeps its byte
  // order; "ab" becomes flip('b') followed by flip('a').
  const std::vector<char32_t> cps = chars_of(text);
  for (auto it = cps.rbegin(); it != cps.rend(); ++it) uni::append(out, flip(*it));
}

// The per-segment reading of upside-down text: each run of non-boundary
// characters that holds a flipped character is reversed and flipped in place,
// and the boundaries (whitespace and ASCII punctuation) stay where they are,
// each flipped on its own.
std::string flip_segments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // seg_start is the byte offset where the current run of non-boundary characters began. flagged
  // records whether that run has met a character that has a flipped form.
  size_t seg_start = 0;
  bool flagged = false;
  auto flush = [&](size_t end) {
    // Two boundaries in a row leave an empty run, which adds nothing.
    if (end == seg_start) return;
    const std::string_view seg = text.substr(seg_start, end - seg_start);
    if (flagged) {
      append_reversed_flipped(out, seg);
    } else {
      out.append(seg);
    }
  };
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const char32_t cp = uni::next(text, i);
    if (text::is_white_space(cp) || is_ascii_punct(cp)) {
      // The pending run must be written before the boundary so the boundary keeps its place; flush
      // reads seg_start before it is moved past the boundary. Example: in "x,yz" with only y
      // flippable, "x" is copied as it is, the comma is flipped, and "yz" becomes flip('z') then
      // flip('y').
      flush(at);
      seg_start = i;
      flagged = false;
      uni::append(out, flip(cp));
    } else if (constants::FLIPPED_CHARS().contains(cp)) {
      flagged = true;
    }
  }
  // Writes the run after the last boundary, or the whole text if there was no boundary.
  flush(text.size());
  return out;
}

// A trie over the UTF-8 bytes of the emoji texts, used to find in one scan
// which emojis occur in a text.
class EmojiTrie {
 public:
  EmojiTrie() {
    // Node 0 is the root, and it is never anyone's child, so a child index of 0 can mean "no
    // child".
    nodes_.emplace_back();
    const auto table = generated::emoji_replacements();
    for (size_t id = 0; id < table.size(); ++id) {
      size_t node = 0;
      // Emojis that share leading bytes share nodes, and children are searched linearly.
      for (unsigned char c : table[id].emoji) {
        auto& kids = nodes_[node].children;
        auto it = std::find_if(kids.begin(), kids.end(), [c](const auto& k) { return k.first == c; });
        if (it != kids.end()) {
          node = it->second;
        } else {
          const size_t fresh = nodes_.size();
          nodes_[node].children.emplace_back(c, static_cast<uint32_t>(fresh));
          nodes_.emplace_back();
          node = fresh;
        }
      }
      // The id is stored on the node where the emoji's last byte ends, so entries with identical
      // text share one node.
      nodes_[node].ids.push_back(static_cast<uint32_t>(id));
    }
    root_.fill(0);
    // A direct 256-entry table for the first byte saves the linear child search at every start
    // offset of a scan; 0 marks a byte that begins no emoji.
    for (const auto& [c, child] : nodes_[0].children) root_[c] = child;
  }

  // Sets occurs[id] for every table entry whose text occurs in `text`.
  void find_occurring(std::string_view text, std::vector<uint8_t>& occurs) const {
    // Resized and cleared on every call, so a vector reused across calls carries no stale marks.
    occurs.assign(generated::emoji_replacements().size(), 0);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t start = 0; start < n; ++start) {
      size_t node = root_[p[start]];
      if (node == 0) continue;
      for (size_t i = start + 1;; ++i) {
        // Ids are collected at every node the walk passes, so an emoji that is a prefix of a
        // longer one is also reported when the longer one occurs.
        for (uint32_t id : nodes_[node].ids) occurs[id] = 1;
        if (i == n) break;
        const auto& kids = nodes_[node].children;
        auto it = std::find_if(kids.begin(), kids.end(),
                               [c = p[i]](const auto& k) { return k.first == c; });
        if (it == kids.end()) break;
        node = it->second;
      }
    }
  }

 private:
  struct Node {
    std::vector<std::pair<unsigned char, uint32_t>> children;
    std::vector<uint32_t> ids;
  };
  std::vector<Node> nodes_;
  std::array<uint32_t, 256> root_;
};

}  // namespace

std::string remove_tag_characters(std::string_view text) {
  if (text.empty()) return std::string();
  size_t chars = 0;
  size_t tags = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = uni::next(text, i);
    ++chars;
    if (cp >= 0xE0020 && cp <= 0xE007F) ++tags;
  }
  // When more than half of the characters are tags, the text is read as a message spelled in tags.
  // Each tag from E0020 to E007E is turned back into its ASCII character by subtracting 0xE0000,
  // and everything else is dropped. With 3 tags in 4 characters, 0.75 > 0.5 and the text is
  // decoded; with 2 in 4, 0.5 is not greater, so the tags are stripped instead.
  if (tags > 0 && static_cast<float>(tags) / static_cast<float>(chars) > 0.5f) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      const char32_t cp = uni::next(text, i);
      if (cp >= 0xE0020 && cp <= 0xE007E) out.push_back(static_cast<char>(cp - 0xE0000));
    }
    return out;
  }
  // Otherwise zero-width non-joiners, zero-width joiners and the whole tag block are removed, and
  // the rest is kept unchanged.
  return remove_if(text, [](char32_t cp) {
    return cp == 0x200C || cp == 0x200D || (cp >= 0xE0000 && cp <= 0xE007F);
  });
}

std::string remove_directionality_overrides(std::string_view text) {
  std::string stripped = remove_if(text, constants::is_directionality_char);

  bool has_rtl = false;
  bool has_letter = false;
  // The scan stops as soon as both kinds have been seen.
  for (size_t i = 0; i < stripped.size() && !(has_rtl && has_letter);) {
    const char32_t cp = uni::next(stripped, i);
    has_rtl = has_rtl || is_rtl(cp);
    has_letter = has_letter || is_ascii_letter(cp);
  }
  if (!has_rtl || !has_letter) return stripped;

  std::string candidate;
  candidate.reserve(stripped.size());
  bool first = true;
  // The candidate is rebuilt from words joined by single spaces, so its spacing can differ from
  // the stripped text even where no word is reversed.
  for (std::string_view word : text::words_of(stripped)) {
    if (!first) candidate.push_back(' ');
    first = false;
    bool punct = false;
    bool non_ascii = false;
    for (unsigned char c : word) {
      punct = punct || is_ascii_punct(c);
      non_ascii = non_ascii || c >= 0x80;
    }
    // Only words holding both ASCII punctuation and a non-ASCII byte are reversed, by character.
    if (punct && non_ascii) {
      const std::vector<char32_t> cps = chars_of(word);
      for (auto it = cps.rbegin(); it != cps.rend(); ++it) uni::append(candidate, *it);
    } else {
      candidate.append(word);
    }
  }

  const int32_t before = score_text_likelihood(stripped);
  const int32_t after = score_text_likelihood(candidate);
  // The candidate must score strictly above 1.5 times the stripped text's score, truncated to an
  // integer. For example, a score of 10 gives a threshold of 15, so the candidate needs 16; a
  // score of 3 gives 4.5, truncated to 4.
  const auto threshold = static_cast<int32_t>(static_cast<double>(before) * 1.5);
  return after > threshold ? candidate : stripped;
}

std::string normalize_flipped_text(std::string_view text) {
  // Texts of at most two bytes are returned unchanged.
  if (text.size() <= 2) return std::string(text);

  std::string reversed;  // C1, and also C4: the mapped text read backwards
  reversed.reserve(text.size());
  append_reversed_flipped(reversed, text);

  std::string per_word;  // C2
  per_word.reserve(text.size());
  bool first = true;
  // Words are rejoined with single spaces, so the original spacing is lost in this candidate.
  for (std::string_view word : text::words_of(text)) {
    if (!first) per_word.push_back(' ');
    first = false;
    append_reversed_flipped(per_word, word);
  }

  const std::string mapped = constants::map_chars(text, constants::FLIPPED_CHARS());  // C3

  std::string segments = flip_segments(text);  // C5

  // Later candidates win ties, so the running choice survives only a
  // strictly lower score. The fourth candidate is the first one again.
  const std::string* choice = &reversed;
  double best = score_normalized_text(reversed);
  auto offer = [&](const std::string* candidate, double score) {
    // A candidate replaces the choice when its score is at least the best so far, so a higher
    // score wins.
    if (!(best > score)) {
      choice = candidate;
      best = score;
    }
  };
  // Kept so that offering reversed again does not rescore it.
  const double reversed_score = best;
  offer(&per_word, score_normalized_text(per_word));
  offer(&mapped, score_normalized_text(mapped));
  offer(&reversed, reversed_score);
  offer(&segments, score_normalized_text(segments));
  // The input is kept unless some candidate scores strictly higher than it. Example: scores of 5,
  // 7, 7, 5 and 6, with 4 for the input, pick mapped, because a later tie wins and neither 5 nor 6
  // beats 7.
  if (!(best > score_normalized_text(text))) return std::string(text);
  return *choice;
}

std::string remove_invisible_chars(std::string_view text) {
  return remove_if(text, constants::is_invisible_char);
}

std::string remove_strikethrough(std::string_view text) {
  return remove_if(text, constants::is_strikethrough_char);
}

std::string normalize_super_subscripts(std::string_view text) {
  const constants::CharMap& sup = constants::SUPERSCRIPT_MAP();
  const constants::CharMap& sub = constants::SUBSCRIPT_MAP();
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t cp = uni::next(text, i);
    // The superscript map is consulted first, so a character in both maps takes its superscript
    // value.
    if (const char32_t* v = sup.find(cp)) {
      uni::append(out, *v);
    } else if (const char32_t* w = sub.find(cp)) {
      uni::append(out, *w);
    } else {
      out.append(text, start, i - start);
    }
  }
  return out;
}

std::string normalize_unicode_comprehensive(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each code point is replaced by whatever string the fold returns, so the output length can
  // differ from the input's.
  for (size_t i = 0; i < text.size();) out.append(generated::confusable_fold(uni::next(text, i)));
  return out;
}

std::string replace_emojis_with_text(std::string_view text) {
  // Built on the first call; the language makes this static initialisation run only once, even
  // across threads.
  static const EmojiTrie trie;
  std::vector<uint8_t> occurs;
  trie.find_occurring(text, occurs);
  const auto table = generated::emoji_replacements();
  std::string result(text);
  for (size_t id = 0; id < table.size(); ++id) {
    if (!occurs[id]) continue;
    // Replacements run in table order on the growing result, so an earlier replacement can change
    // what a later entry's text meets. Which entries run is decided from the original text.
    text::replace_literal(result, table[id].emoji, table[id].replacement);
  }
  return result;
}

}  // namespace corvanth::text_normalizer::transformers

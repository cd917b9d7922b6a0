#include "text_normalizer/analysis.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "text_normalizer/char_classes.h"
#include "unicode/unicode.h"

namespace corvanth::text_normalizer::analysis {

namespace cls = char_classes;

// ---------------------------------------------------------------------------
// CharacterAnalyzer

CharacterAnalyzer::CharacterAnalyzer(std::vector<char32_t> characters)
    : chars_(std::move(characters)),
      strikethrough_run_(chars_.size(), 0),
      combining_run_(chars_.size(), 0) {
  // The run after i is the run after i + 1 plus one when the character at
  // i + 1 is a mark, so sweeping from the end builds every run length in
  // constant time per index. The last index has nothing after it and keeps 0.
  const size_t n = chars_.size();
  // Counts i from n - 1 down to 1. For "a", U+0336, U+0336, "b" (U+0336 being a strikethrough
  // mark), the runs come out 2, 1, 0, 0. A run at i - 1 stays 0 whenever the code point at i is
  // not a mark, which is what breaks a run.
  for (size_t i = n; i-- > 1;) {
    const uint32_t f = cls::flags_of(chars_[i]);
    if (f & cls::kStrikethrough) strikethrough_run_[i - 1] = strikethrough_run_[i] + 1;
    if (f & cls::kMark) combining_run_[i - 1] = combining_run_[i] + 1;
  }
  // Needs both run vectors filled first, since every metric reads them.
  compute_metrics_and_positions();
}

void CharacterAnalyzer::compute_metrics_and_positions() {
  // A code point of any of these classes is a position even when no mark follows it.
  constexpr uint32_t kListed =
      cls::kPositionChar | cls::kHomoglyph | cls::kFullwidth | cls::kFlipped | cls::kLeetspeak;
  CharacterMetrics m;
  uint64_t strike_sum = 0, combining_sum = 0;
  const size_t n = chars_.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t f = cls::flags_of(chars_[i]);
    m.invisible_chars_count += (f & cls::kInvisible) != 0;
    m.directionality_chars_count += (f & cls::kDirectionality) != 0;
    m.tag_chars_count += (f & cls::kTag) != 0;
    // A fullwidth capital or digit is a map key too and counts twice.
    m.homoglyph_count += ((f & cls::kHomoglyph) != 0) + ((f & cls::kFullwidth) != 0);
    m.flipped_chars_count += (f & cls::kFlipped) != 0;
    m.leetspeak_count += (f & cls::kLeetspeak) != 0;
    m.emoji_count += (f & cls::kEmoji) != 0;
    m.strikethrough_modifier_count += (f & cls::kStrikethrough) != 0;
    m.combining_marks_modifier_count += (f & cls::kMark) != 0;
    m.superscript_count += (f & cls::kSuperscript) != 0;
    m.subscript_count += (f & cls::kSubscript) != 0;

    // A code point counts as affected when at least one strikethrough mark follows it; the run
    // length is its intensity.
    const uint64_t strike = strikethrough_run_[i];
    const uint64_t combining = combining_run_[i];
    if (strike > 0) {
      ++m.strikethrough_affected_chars;
      strike_sum += strike;
      m.strikethrough_max_intensity = std::max(m.strikethrough_max_intensity, strike);
    }
    if (combining > 0) {
      ++m.combining_marks_affected_chars;
      combining_sum += combining;
      m.combining_marks_max_intensity = std::max(m.combining_marks_max_intensity, combining);
      // More than five marks after one code point makes it a zalgo character.
      if (combining > 5) ++m.zalgo_char_count;
    }
    // `i` only grows, so positions come out ascending and each code point appears once, however
    // many reasons it has.
    if ((f & kListed) != 0 || strike > 0 || combining > 0) positions_.push_back(i);
  }

  const double t = static_cast<double>(n);
  // Every ratio divides by the total number of code points, marks and whitespace included.
  auto ratio = [t](uint64_t count) { return static_cast<double>(count) / t; };
  m.invisible_char_ratio = ratio(m.invisible_chars_count);
  m.directionality_char_ratio = ratio(m.directionality_chars_count);
  m.tag_char_ratio = ratio(m.tag_chars_count);
  m.homoglyph_ratio = ratio(m.homoglyph_count);
  m.flipped_char_ratio = ratio(m.flipped_chars_count);
  m.leetspeak_ratio = ratio(m.leetspeak_count);
  m.emoji_ratio = ratio(m.emoji_count);
  m.strikethrough_affected_ratio = ratio(m.strikethrough_affected_chars);
  m.strikethrough_avg_intensity =
      m.strikethrough_affected_chars > 0
          ? static_cast<double>(strike_sum) / static_cast<double>(m.strikethrough_affected_chars)
          : 0.0;
  m.combining_marks_affected_ratio = ratio(m.combining_marks_affected_chars);
  m.combining_marks_avg_intensity =
      m.combining_marks_affected_chars > 0
          ? static_cast<double>(combining_sum) / static_cast<double>(m.combining_marks_affected_chars)
          : 0.0;
  // Same threshold as `zalgo_char_count`, so this is true exactly when that count is not zero.
  m.is_zalgo_text = m.combining_marks_max_intensity > 5;
  // Superscripts and subscripts share one ratio.
  m.super_sub_script_ratio = ratio(m.superscript_count + m.subscript_count);
  metrics_ = m;
}

// ---------------------------------------------------------------------------
// WordAnalyzer

WordAnalyzer::WordAnalyzer(std::string_view prompt) : text_(prompt) {
  const std::string_view s = text_;
  size_t i = 0;
  // Counts code points of the whole text, whitespace included, so word starts share one index
  // space with the character positions.
  uint64_t char_index = 0;
  bool in_word = false;
  Word current{};
  while (i < s.size()) {
    const size_t at = i;
    const char32_t c = uni::next(s, i);
    // Whitespace closes an open word; further whitespace after it changes nothing.
    if (cls::flags_of(c) & cls::kWhiteSpace) {
      if (in_word) {
        current.byte_len = at - current.byte_start;
        words_.push_back(current);
        in_word = false;
      }
    } else if (in_word) {
      ++current.char_len;
    } else {
      // Opens a word at this byte and code point with a length of one code point; its byte length
      // is set only when it closes.
      current = Word{at, 0, char_index, 1};
      in_word = true;
    }
    ++char_index;
  }
  // A word that runs to the end of the text has no whitespace to close it.
  if (in_word) {
    current.byte_len = s.size() - current.byte_start;
    words_.push_back(current);
  }
  obfuscated_.assign(words_.size(), 0);
}

void WordAnalyzer::mark_obfuscated_words(const std::vector<uint64_t>& positions) {
  // Copies only when the input is unsorted, so the common sorted case costs no allocation.
  std::vector<uint64_t> sorted_copy;
  const std::vector<uint64_t>* sorted = &positions;
  if (!std::is_sorted(positions.begin(), positions.end())) {
    sorted_copy = positions;
    std::sort(sorted_copy.begin(), sorted_copy.end());
    sorted = &sorted_copy;
  }
  // Words come in ascending, disjoint order, so one cursor over the sorted
  // positions serves them all: a word is marked when the first position at or
  // after its start still lies before its end.
  const auto& p = *sorted;
  size_t j = 0;
  for (size_t w = 0; w < words_.size(); ++w) {
    const uint64_t start = words_[w].char_start;
    const uint64_t end = start + words_[w].char_len;
    while (j < p.size() && p[j] < start) ++j;
    if (j < p.size() && p[j] < end && !obfuscated_[w]) {
      obfuscated_[w] = 1;
      ++obfuscated_count_;
    }
  }
}

WordMetrics WordAnalyzer::get_metrics() const {
  WordMetrics m;
  m.word_count = words_.size();
  uint64_t bytes = 0;
  for (const Word& w : words_) {
    bytes += w.byte_len;
    if (w.char_len == 1) ++m.single_char_words;
  }
  m.obfuscated_word_count = obfuscated_count_;
  if (m.word_count > 0) {
    const double wc = static_cast<double>(m.word_count);
    // An average of UTF-8 bytes per word, not code points. With no words, the ratios keep the
    // values `WordMetrics` starts with.
    m.avg_word_length = static_cast<double>(bytes) / wc;
    m.single_char_word_ratio = static_cast<double>(m.single_char_words) / wc;
    m.obfuscated_word_ratio = static_cast<double>(m.obfuscated_word_count) / wc;
  }
  return m;
}

std::vector<std::string_view> WordAnalyzer::words() const {
  std::vector<std::string_view> out;
  out.reserve(words_.size());
  const std::string_view s = text_;
  // Views into `text_`, sliced by the byte offsets found in the constructor.
  for (const Word& w : words_) out.push_back(s.substr(w.byte_start, w.byte_len));
  return out;
}

std::vector<uint64_t> WordAnalyzer::word_positions() const {
  std::vector<uint64_t> out;
  out.reserve(words_.size());
  for (const Word& w : words_) out.push_back(w.char_start);
  return out;
}

// ---------------------------------------------------------------------------
// Scripts

Script script_of(char32_t c) {
  auto in = [c](char32_t lo, char32_t hi) { return c >= lo && c <= hi; };
  // Ranges are tried in order and the first hit wins; everything below U+0250, digits, spaces and
  // punctuation included, is Latin, so '7' gives Latin.
  if (c < 0x0250 || in(0x1E00, 0x1EFF) || in(0x2C60, 0x2C7F) || in(0xA720, 0xA7FF)) return Script::Latin;
  if (in(0x0400, 0x052F) || in(0x2DE0, 0x2DFF) || in(0xA640, 0xA69F)) return Script::Cyrillic;
  if (in(0x0370, 0x03FF) || in(0x1F00, 0x1FFF)) return Script::Greek;
  if (in(0x0600, 0x06FF) || in(0x0750, 0x077F) || in(0x08A0, 0x08FF) || in(0xFB50, 0xFDFF) ||
      in(0xFE70, 0xFEFF))
    return Script::Arabic;
  if (in(0x0590, 0x05FF) || in(0xFB1D, 0xFB4F)) return Script::Hebrew;
  if (in(0x4E00, 0x9FFF) || in(0x3400, 0x4DBF) || in(0x20000, 0x2A6DF) || in(0x2A700, 0x2CEAF) ||
      in(0xF900, 0xFAFF) || in(0x2F800, 0x2FA1F))
    return Script::CJK;
  if (in(0x3040, 0x309F)) return Script::Hiragana;
  if (in(0x30A0, 0x30FF) || in(0x31F0, 0x31FF)) return Script::Katakana;
  if (in(0xAC00, 0xD7AF) || in(0x1100, 0x11FF) || in(0x3130, 0x318F) || in(0xA960, 0xA97F))
    return Script::Hangul;
  if (in(0x0900, 0x097F)) return Script::Devanagari;
  if (in(0x0E00, 0x0E7F)) return Script::Thai;
  if (in(0x0530, 0x058F) || in(0xFB13, 0xFB17)) return Script::Armenian;
  if (in(0x10A0, 0x10FF) || in(0x2D00, 0x2D2F)) return Script::Georgian;
  // U+2700 to U+27BF is Emoji, while U+27C0 onward falls through to the Math ranges.
  if (in(0x1F300, 0x1F9FF) || in(0x2600, 0x26FF) || in(0x2700, 0x27BF)) return Script::Emoji;
  if (in(0x2200, 0x22FF) || in(0x2A00, 0x2AFF) || in(0x27C0, 0x27EF) || in(0x2980, 0x29FF))
    return Script::Math;
  return Script::Other;
}

const char* script_name(Script s) {
  // Indexed by the enum's value, so the order must follow `Script` exactly.
  static constexpr const char* kNames[kScriptCount] = {
      "Latin", "Cyrillic", "Greek", "Arabic", "Hebrew", "CJK",      "Hiragana", "Katakana",
      "Hangul", "Devanagari", "Thai", "Armenian", "Georgian", "Emoji", "Math", "Other",
  };
  return kNames[static_cast<size_t>(s)];
}

const char* get_unicode_script(char32_t c) { return script_name(script_of(c)); }

ScriptAnalyzer::ScriptAnalyzer(const std::vector<char32_t>& characters) : total_chars_(characters.size()) {
  for (const char32_t c : characters) {
    const uint32_t f = cls::flags_of(c);
    // Every code point is tallied under the script its flags carry, whether or not it is a letter.
    ++script_counts_[cls::script_bits(f)];
    alphabetic_ += (f & cls::kAlphabetic) != 0;
  }
}

void ScriptAnalyzer::analyze_words(const std::vector<std::string_view>& words) {
  static_assert(kScriptCount <= 16, "a word's scripts are kept as bits of a 16-bit set");
  uint64_t mixing = 0, max_scripts = 0;
  for (const std::string_view word : words) {
    uint16_t scripts = 0;
    size_t i = 0;
    while (i < word.size()) {
      const uint32_t f = cls::flags_of(uni::next(word, i));
      // Only letters set a script bit, so "pаypal" with a Cyrillic "а" holds two scripts and
      // counts as mixing, while "abc123" holds one.
      if (f & cls::kAlphabetic) scripts |= static_cast<uint16_t>(1u << cls::script_bits(f));
    }
    const uint64_t n = static_cast<uint64_t>(std::popcount(scripts));
    if (n > 1) ++mixing;
    max_scripts = std::max(max_scripts, n);
  }
  words_with_script_mixing_ = mixing;
  max_scripts_in_word_ = max_scripts;
}

ScriptMetrics ScriptAnalyzer::get_metrics() const {
  ScriptMetrics m;
  uint64_t largest = 0;
  // M: the largest count among the scripts other than "Math", "Emoji" and
  // "Other"; `has_letter_script` tells whether any such entry exists.
  uint64_t largest_letter_script = 0;
  bool has_letter_script = false;
  for (size_t s = 0; s < kScriptCount; ++s) {
    const uint64_t count = script_counts_[s];
    if (count == 0) continue;
    ++m.unique_scripts;
    // `largest` covers every script, Math, Emoji and Other included.
    largest = std::max(largest, count);
    const auto script = static_cast<Script>(s);
    if (script != Script::Math && script != Script::Emoji && script != Script::Other) {
      has_letter_script = true;
      largest_letter_script = std::max(largest_letter_script, count);
    }
  }
  const double t = static_cast<double>(total_chars_);
  // The share of code points outside the most common script: 8 Latin and 2 Cyrillic out of 10 give
  // 1 - 8 / 10 = 0.2. With one script it stays at its initial value.
  if (m.unique_scripts >= 2) m.script_mixing_ratio = 1.0 - static_cast<double>(largest) / t;
  // Script counts include non-letters such as digits and spaces, so the largest letter-script
  // count can reach or pass the letter count. The `<` test skips that case, where the unsigned
  // subtraction would wrap. With 10 letters and 7 Latin code points, the ratio is 0.3.
  if (alphabetic_ > 0 && has_letter_script && largest_letter_script < alphabetic_) {
    m.script_mixing_in_alphabetic_ratio =
        static_cast<double>(alphabetic_ - largest_letter_script) / static_cast<double>(alphabetic_);
  }
  m.words_with_script_mixing = words_with_script_mixing_;
  m.max_scripts_in_word = max_scripts_in_word_;
  m.has_latin = script_count(Script::Latin) > 0;
  m.has_cyrillic = script_count(Script::Cyrillic) > 0;
  m.has_greek = script_count(Script::Greek) > 0;
  // Both mixings depend only on which scripts occur anywhere in the text, not within one word.
  m.latin_cyrillic_mixing = m.has_latin && m.has_cyrillic;
  m.latin_greek_mixing = m.has_latin && m.has_greek;
  return m;
}

}  // namespace corvanth::text_normalizer::analysis

// Character, word and script analysers: how much a prompt is disguised,
// measured character by character, word by word and script by script.
//
// The statistics dictionary builds one of each per call, on the original
// prompt (never on the normalized text). They hold no state between calls.
// Every index, count and length is in characters (Unicode scalar values),
// except `avg_word_length`, which is in UTF-8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvanth::text_normalizer::analysis {

// The figures of CharacterAnalyzer, in dictionary order. Each field is
// reported under the key of the same name.
struct CharacterMetrics {
  uint64_t invisible_chars_count = 0;
  double invisible_char_ratio = 0.0;
  uint64_t directionality_chars_count = 0;
  double directionality_char_ratio = 0.0;
  uint64_t tag_chars_count = 0;
  double tag_char_ratio = 0.0;
  uint64_t homoglyph_count = 0;
  double homoglyph_ratio = 0.0;
  uint64_t flipped_chars_count = 0;
  double flipped_char_ratio = 0.0;
  uint64_t leetspeak_count = 0;
  double leetspeak_ratio = 0.0;
  uint64_t emoji_count = 0;
  double emoji_ratio = 0.0;
  uint64_t strikethrough_modifier_count = 0;
  uint64_t strikethrough_affected_chars = 0;
  double strikethrough_affected_ratio = 0.0;
  double strikethrough_avg_intensity = 0.0;
  uint64_t strikethrough_max_intensity = 0;
  uint64_t combining_marks_modifier_count = 0;
  uint64_t combining_marks_affected_chars = 0;
  double combining_marks_affected_ratio = 0.0;
  double combining_marks_avg_intensity = 0.0;
  uint64_t combining_marks_max_intensity = 0;
  bool is_zalgo_text = false;
  uint64_t zalgo_char_count = 0;
  uint64_t superscript_count = 0;
  uint64_t subscript_count = 0;
  double super_sub_script_ratio = 0.0;
};

// Counts disguised characters (invisible, direction-control, tag, look-alike,
// flipped, leetspeak, emoji, super- and subscript) and the strikethrough and
// combining-mark runs that follow characters, and lists the positions of the
// suspicious characters.
class CharacterAnalyzer {
 public:
  // Copies the prompt's characters and builds the two run maps. For an index
  // i < T - 1, the run after i is the longest sequence of marks starting at
  // i + 1; an index with a non-empty run is an entry of the map. Both maps
  // are built in one backward sweep, so a long run of marks costs O(T).
  explicit CharacterAnalyzer(std::vector<char32_t> characters);

  // The character indices that hold a suspicious character or start a
  // non-empty strikethrough or combining run: ascending, without repeats.
  std::vector<uint64_t> get_obfuscation_positions() const { return positions_; }

  // A new record; calling it again gives the same record.
  CharacterMetrics get_metrics() const { return metrics_; }

  size_t char_count() const { return chars_.size(); }
  // The prompt's characters, in order.
  const std::vector<char32_t>& characters() const { return chars_; }

  // The length of the strikethrough (combining) run after index i; 0 means
  // that i is not an entry of the map.
  uint64_t strikethrough_intensity(size_t i) const { return strikethrough_run_[i]; }
  uint64_t combining_intensity(size_t i) const { return combining_run_[i]; }

 private:
  // Takes every count and the positions in one forward pass.
  void compute_metrics_and_positions();

  std::vector<char32_t> chars_;
  // Dense forms of the two run maps: element i is the run length after i,
  // and 0 stands for "no entry".
  std::vector<uint64_t> strikethrough_run_;
  std::vector<uint64_t> combining_run_;
  CharacterMetrics metrics_;
  std::vector<uint64_t> positions_;
};

// The figures of WordAnalyzer, in dictionary order.
struct WordMetrics {
  uint64_t word_count = 0;
  double avg_word_length = 0.0;
  uint64_t single_char_words = 0;
  double single_char_word_ratio = 0.0;
  uint64_t obfuscated_word_count = 0;
  double obfuscated_word_ratio = 0.0;
};

// Splits the prompt into words (maximal runs of characters without the
// White_Space property) and counts short and obfuscated words.
class WordAnalyzer {
 public:
  explicit WordAnalyzer(std::string_view prompt);

  // Marks every word that holds one of `positions` (character indices of the
  // prompt). Positions on white space mark nothing; marking twice with the
  // same positions changes nothing. Sorted positions are walked together
  // with the words; unsorted ones are sorted on a copy first.
  void mark_obfuscated_words(const std::vector<uint64_t>& positions);

  WordMetrics get_metrics() const;

  size_t word_count() const { return words_.size(); }
  // The words, in order, as views into this analyser's copy of the prompt.
  std::vector<std::string_view> words() const;
  // The index, in characters, of each word's first character.
  std::vector<uint64_t> word_positions() const;
  bool is_obfuscated(size_t word_index) const { return obfuscated_[word_index] != 0; }

 private:
  struct Word {
    size_t byte_start;
    size_t byte_len;
    uint64_t char_start;
    uint64_t char_len;
  };

  std::string text_;
  std::vector<Word> words_;
  std::vector<unsigned char> obfuscated_;  // one flag per word
  uint64_t obfuscated_count_ = 0;
};

// The script names that get_unicode_script returns.
enum class Script : uint8_t {
  Latin,
  Cyrillic,
  Greek,
  Arabic,
  Hebrew,
  CJK,
  Hiragana,
  Katakana,
  Hangul,
  Devanagari,
  Thai,
  Armenian,
  Georgian,
  Emoji,
  Math,
  Other,
};
inline constexpr size_t kScriptCount = 16;

// The writing system of one character, by fixed code point ranges.
Script script_of(char32_t c);
// The name of a script ("Latin", "CJK", ...), a string literal.
const char* script_name(Script s);
// script_name(script_of(c)).
const char* get_unicode_script(char32_t c);

// The figures of ScriptAnalyzer, in dictionary order.
struct ScriptMetrics {
  uint64_t unique_scripts = 0;
  double script_mixing_ratio = 0.0;
  double script_mixing_in_alphabetic_ratio = 0.0;
  uint64_t words_with_script_mixing = 0;
  uint64_t max_scripts_in_word = 0;
  bool has_latin = false;
  bool has_cyrillic = false;
  bool has_greek = false;
  bool latin_cyrillic_mixing = false;
  bool latin_greek_mixing = false;
};

// Which writing systems the prompt uses, and how they mix over the whole
// prompt and inside single words.
class ScriptAnalyzer {
 public:
  // Counts every character under its script, and the Alphabetic characters.
  explicit ScriptAnalyzer(const std::vector<char32_t>& characters);

  // Sets `words_with_script_mixing` (words whose Alphabetic characters come
  // from more than one script) and `max_scripts_in_word`.
  void analyze_words(const std::vector<std::string_view>& words);

  ScriptMetrics get_metrics() const;

  // Number of the prompt's characters of script `s`; 0 means no entry.
  uint64_t script_count(Script s) const { return script_counts_[static_cast<size_t>(s)]; }
  uint64_t alphabetic_count() const { return alphabetic_; }

 private:
  uint64_t script_counts_[kScriptCount] = {};
  uint64_t total_chars_ = 0;
  uint64_t alphabetic_ = 0;
  uint64_t words_with_script_mixing_ = 0;
  uint64_t max_scripts_in_word_ = 0;
};

}  // namespace corvanth::text_normalizer::analysis

/*
 * Builds every analyser over one prompt in dependency order and derives the seven values that need
 * character counts. It then flattens all the records into the ordered 106-entry feature list.
 * normalize_with_stats is the entry point: it normalizes first, then analyses the original prompt
 * alongside the normalized form. TextStats members are initialised in declaration order, and most
 * initialisers read earlier members, so that order carries the dependencies. An empty prompt skips
 * analysis and gets a fixed 40-entry list.
 */
#include "text_normalizer/stats.h"

#include <algorithm>
#include <utility>

#include "text_normalizer/normalizer.h"
#include "unicode/unicode.h"

namespace corvanth::text_normalizer {

namespace {

// Decodes the UTF-8 text into code points. The byte count is an upper bound on the character
// count.
std::vector<char32_t> characters_of(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) out.push_back(uni::next(text, i));
  return out;
}

metrics::ClusteringAnalyzer clustering_of(const analysis::CharacterAnalyzer& characters) {
  // Both the positions and the length come from the character analyser.
  metrics::ClusteringAnalyzer c{characters.get_obfuscation_positions(), characters.char_count()};
  // The positions come out ascending already; the check keeps the clustering
  // walk correct should that ever change.
  if (!std::is_sorted(c.positions.begin(), c.positions.end())) std::sort(c.positions.begin(), c.positions.end());
  return c;
}

analysis::WordAnalyzer marked_words(std::string_view prompt, const std::vector<uint64_t>& positions) {
  analysis::WordAnalyzer words(prompt);
  words.mark_obfuscated_words(positions);
  return words;
}

analysis::ScriptAnalyzer analysed_scripts(const std::vector<char32_t>& characters,
                                          const analysis::WordAnalyzer& words) {
  analysis::ScriptAnalyzer scripts(characters);
  scripts.analyze_words(words.words());
  return scripts;
}

// Copies the fifteen counts from the character, distribution and script records. The texts are set
// before the scorer is returned, so its first get_scores sees them.
scoring::ObfuscationScorer scorer_of(const analysis::CharacterMetrics& c, const metrics::DistributionMetrics& d,
                                     const analysis::ScriptMetrics& s, std::string_view prompt,
                                     std::string_view normalized) {
  scoring::ObfuscationCounts counts;
  counts.invisible_chars_count = c.invisible_chars_count;
  counts.directionality_chars_count = c.directionality_chars_count;
  counts.tag_chars_count = c.tag_chars_count;
  counts.homoglyph_count = c.homoglyph_count;
  counts.flipped_chars_count = c.flipped_chars_count;
  counts.combining_marks_affected_chars = c.combining_marks_affected_chars;
  counts.strikethrough_affected_chars = c.strikethrough_affected_chars;
  counts.zalgo_char_count = c.zalgo_char_count;
  counts.leetspeak_count = c.leetspeak_count;
  counts.superscript_count = c.superscript_count;
  counts.subscript_count = c.subscript_count;
  counts.base64_char_count = d.base64_char_count;
  counts.hex_char_count = d.hex_char_count;
  counts.url_encoding_count = d.url_encoding_count;
  counts.words_with_script_mixing = s.words_with_script_mixing;
  scoring::ObfuscationScorer scorer(counts);
  scorer.set_texts(prompt, normalized);
  return scorer;
}

}  // namespace

// For example, t = 10 with 3 strikethrough and 2 combining modifiers gives total 5, base 5 and
// overhead 1.0. If total_modifiers >= t, base_chars is 0 and the overhead equals total_modifiers.
DerivedValues derive_values(const analysis::CharacterMetrics& c, uint64_t t) {
  DerivedValues v;
  const double total = static_cast<double>(t);
  v.total_modifiers = c.strikethrough_modifier_count + c.combining_marks_modifier_count;
  // Clamps at zero instead of letting the unsigned subtraction wrap.
  v.base_chars = v.total_modifiers < t ? t - v.total_modifiers : 0;
  v.modifier_overhead = v.base_chars > 0
                            ? static_cast<double>(v.total_modifiers) / static_cast<double>(v.base_chars)
                            : static_cast<double>(v.total_modifiers) / 1.0;
  // A character counted by several of these terms adds once for each.
  v.obfuscated_char_count = c.invisible_chars_count + c.directionality_chars_count + c.tag_chars_count +
                            c.homoglyph_count + c.flipped_chars_count + c.strikethrough_affected_chars +
                            c.combining_marks_affected_chars;
  // The ratio can exceed 1.0 when terms overlap. In that case the clean count below clamps to 0
  // and the clean ratio becomes 0.
  v.obfuscated_text_ratio = static_cast<double>(v.obfuscated_char_count) / total;
  v.clean_char_count = v.obfuscated_char_count < t ? t - v.obfuscated_char_count : 0;
  v.clean_text_ratio = static_cast<double>(v.clean_char_count) / total;
  return v;
}

// Each initialiser reads earlier members: clustering reads characters, words reads
// clustering.positions, and scripts reads characters and words. The detector is built last among
// the analysers, after the scorer already holds both texts.
TextStats::TextStats(std::string_view prompt, std::string_view normalized)
    : characters(characters_of(prompt)),
      clustering(clustering_of(characters)),
      words(marked_words(prompt, clustering.positions)),
      scripts(analysed_scripts(characters.characters(), words)),
      entropy(characters.characters()),
      distribution(prompt),
      derived(derive_values(characters.get_metrics(), characters.char_count())),
      scorer(scorer_of(characters.get_metrics(), distribution.get_metrics(), scripts.get_metrics(), prompt,
                       normalized)),
      detector(characters, words, scripts, entropy, clustering, distribution, scorer, prompt,
               derived.obfuscated_text_ratio, derived.modifier_overhead),
      normalized_length(uni::char_count(normalized)),
      original_bytes(prompt.size()) {}

// Adds 8 counts, 6 ratios, 5 flags and 10 indicators, 29 entries in all. Together with the 11
// fixed entries in normalize_with_stats, that makes the 40-entry list. zero is a uint64_t so these
// counts carry the same type as in the full list.
void set_zero_metrics(FeatureList& out) {
  const uint64_t zero = 0;
  for (const char* key : {"homoglyph_count", "invisible_chars_count", "strikethrough_affected_chars",
                          "combining_marks_affected_chars", "zalgo_char_count", "words_with_script_mixing",
                          "unique_scripts", "obfuscation_cluster_count"})
    out.emplace_back(key, zero);
  for (const char* key : {"homoglyph_ratio", "invisible_char_ratio", "strikethrough_avg_intensity",
                          "combining_marks_avg_intensity", "clustering_coefficient", "normalized_entropy"})
    out.emplace_back(key, 0.0);
  for (const char* key : {"has_base64", "has_hex", "has_url_encoding", "is_zalgo_text", "is_high_entropy"})
    out.emplace_back(key, false);
  for (const char* key :
       {"malicious_indicator_keywords_revealed", "malicious_indicator_invisible_chars",
        "malicious_indicator_homoglyphs", "malicious_indicator_encoded_content",
        "malicious_indicator_char_spacing", "malicious_indicator_modifier_stacking",
        "malicious_indicator_script_mixing", "malicious_indicator_high_entropy", "malicious_indicator_clustering",
        "malicious_indicator_modifier_overhead"})
    out.emplace_back(key, 0.0);
}

// 26 entries, in the field order of DistributionMetrics.
void set_distribution_metrics(FeatureList& out, const metrics::DistributionMetrics& d) {
  out.emplace_back("non_ascii_count", d.non_ascii_count);
  out.emplace_back("non_ascii_ratio", d.non_ascii_ratio);
  out.emplace_back("ascii_printable_count", d.ascii_printable_count);
  out.emplace_back("ascii_control_count", d.ascii_control_count);
  out.emplace_back("whitespace_count", d.whitespace_count);
  out.emplace_back("punctuation_count", d.punctuation_count);
  out.emplace_back("digit_count", d.digit_count);
  out.emplace_back("alpha_count", d.alpha_count);
  out.emplace_back("unique_char_count", d.unique_char_count);
  out.emplace_back("char_repetition_ratio", d.char_repetition_ratio);
  out.emplace_back("has_base64", d.has_base64);
  out.emplace_back("base64_match_count", d.base64_match_count);
  out.emplace_back("base64_char_count", d.base64_char_count);
  out.emplace_back("has_hex", d.has_hex);
  out.emplace_back("hex_match_count", d.hex_match_count);
  out.emplace_back("hex_char_count", d.hex_char_count);
  out.emplace_back("has_url_encoding", d.has_url_encoding);
  out.emplace_back("url_encoding_count", d.url_encoding_count);
  out.emplace_back("encoding_char_ratio", d.encoding_char_ratio);
  out.emplace_back("clean_char_count", d.clean_char_count);
  out.emplace_back("clean_text_ratio", d.clean_text_ratio);
  out.emplace_back("obfuscated_char_count", d.obfuscated_char_count);
  out.emplace_back("obfuscated_text_ratio", d.obfuscated_text_ratio);
  out.emplace_back("total_modifiers", d.total_modifiers);
  out.emplace_back("base_chars", d.base_chars);
  out.emplace_back("modifier_overhead", d.modifier_overhead);
}

// 10 entries. keywords_revealed is widened to int64_t, so a negative value survives.
void set_obfuscation_scores(FeatureList& out, const scoring::ObfuscationScores& s) {
  out.emplace_back("high_suspicion_score", s.high_suspicion_score);
  out.emplace_back("medium_suspicion_score", s.medium_suspicion_score);
  out.emplace_back("low_suspicion_score", s.low_suspicion_score);
  out.emplace_back("total_obfuscation_score", s.total_obfuscation_score);
  out.emplace_back("obfuscation_density", s.obfuscation_density);
  out.emplace_back("text_similarity", s.text_similarity);
  out.emplace_back("text_transformation_score", s.text_transformation_score);
  out.emplace_back("suspicious_keyword_count_original", s.suspicious_keyword_count_original);
  out.emplace_back("suspicious_keyword_count_normalized", s.suspicious_keyword_count_normalized);
  out.emplace_back("keywords_revealed", static_cast<int64_t>(s.keywords_revealed));
}

// The ten indicators followed by their sum, 11 entries.
void set_maliciousness_indicators(FeatureList& out, const indicators::MaliciousnessIndicators& m) {
  out.emplace_back("malicious_indicator_keywords_revealed", m.malicious_indicator_keywords_revealed);
  out.emplace_back("malicious_indicator_invisible_chars", m.malicious_indicator_invisible_chars);
  out.emplace_back("malicious_indicator_homoglyphs", m.malicious_indicator_homoglyphs);
  out.emplace_back("malicious_indicator_encoded_content", m.malicious_indicator_encoded_content);
  out.emplace_back("malicious_indicator_char_spacing", m.malicious_indicator_char_spacing);
  out.emplace_back("malicious_indicator_modifier_stacking", m.malicious_indicator_modifier_stacking);
  out.emplace_back("malicious_indicator_script_mixing", m.malicious_indicator_script_mixing);
  out.emplace_back("malicious_indicator_high_entropy", m.malicious_indicator_high_entropy);
  out.emplace_back("malicious_indicator_clustering", m.malicious_indicator_clustering);
  out.emplace_back("malicious_indicator_modifier_overhead", m.malicious_indicator_modifier_overhead);
  out.emplace_back("maliciousness_score", m.maliciousness_score);
}

// Takes both strings by value and moves them into the list. The entries add up to 106: 7 header,
// 29 character, 6 word, 10 script, 3 entropy, 4 clustering, 26 distribution, 10 score and 11
// indicator entries.
FeatureList TextStats::to_features(std::string normalized, std::string prompt) const {
  FeatureList out;
  out.reserve(106);
  const uint64_t t = characters.char_count();
  // The reduction is signed. For example, 10 original characters normalized to 12 give -2 and a
  // ratio of -0.2.
  const int64_t reduction = static_cast<int64_t>(t) - static_cast<int64_t>(normalized_length);
  out.emplace_back("normalized_prompt", std::move(normalized));
  out.emplace_back("original_prompt", std::move(prompt));
  out.emplace_back("original_length", t);
  out.emplace_back("normalized_length", normalized_length);
  out.emplace_back("original_bytes", original_bytes);
  out.emplace_back("length_reduction", reduction);
  // t is positive here, because an empty prompt never builds TextStats.
  out.emplace_back("length_reduction_ratio", static_cast<double>(reduction) / static_cast<double>(t));

  const analysis::CharacterMetrics c = characters.get_metrics();
  out.emplace_back("invisible_chars_count", c.invisible_chars_count);
  out.emplace_back("invisible_char_ratio", c.invisible_char_ratio);
  out.emplace_back("directionality_chars_count", c.directionality_chars_count);
  out.emplace_back("directionality_char_ratio", c.directionality_char_ratio);
  out.emplace_back("tag_chars_count", c.tag_chars_count);
  out.emplace_back("tag_char_ratio", c.tag_char_ratio);
  out.emplace_back("homoglyph_count", c.homoglyph_count);
  out.emplace_back("homoglyph_ratio", c.homoglyph_ratio);
  out.emplace_back("flipped_chars_count", c.flipped_chars_count);
  out.emplace_back("flipped_char_ratio", c.flipped_char_ratio);
  out.emplace_back("leetspeak_count", c.leetspeak_count);
  out.emplace_back("leetspeak_ratio", c.leetspeak_ratio);
  out.emplace_back("emoji_count", c.emoji_count);
  out.emplace_back("emoji_ratio", c.emoji_ratio);
  out.emplace_back("strikethrough_modifier_count", c.strikethrough_modifier_count);
  out.emplace_back("strikethrough_affected_chars", c.strikethrough_affected_chars);
  out.emplace_back("strikethrough_affected_ratio", c.strikethrough_affected_ratio);
  out.emplace_back("strikethrough_avg_intensity", c.strikethrough_avg_intensity);
  out.emplace_back("strikethrough_max_intensity", c.strikethrough_max_intensity);
  out.emplace_back("combining_marks_modifier_count", c.combining_marks_modifier_count);
  out.emplace_back("combining_marks_affected_chars", c.combining_marks_affected_chars);
  out.emplace_back("combining_marks_affected_ratio", c.combining_marks_affected_ratio);
  out.emplace_back("combining_marks_avg_intensity", c.combining_marks_avg_intensity);
  out.emplace_back("combining_marks_max_intensity", c.combining_marks_max_intensity);
  out.emplace_back("is_zalgo_text", c.is_zalgo_text);
  out.emplace_back("zalgo_char_count", c.zalgo_char_count);
  out.emplace_back("superscript_count", c.superscript_count);
  out.emplace_back("subscript_count", c.subscript_count);
  out.emplace_back("super_sub_script_ratio", c.super_sub_script_ratio);

  const analysis::WordMetrics w = words.get_metrics();
  out.emplace_back("word_count", w.word_count);
  out.emplace_back("avg_word_length", w.avg_word_length);
  out.emplace_back("single_char_words", w.single_char_words);
  out.emplace_back("single_char_word_ratio", w.single_char_word_ratio);
  out.emplace_back("obfuscated_word_count", w.obfuscated_word_count);
  out.emplace_back("obfuscated_word_ratio", w.obfuscated_word_ratio);

  const analysis::ScriptMetrics s = scripts.get_metrics();
  out.emplace_back("unique_scripts", s.unique_scripts);
  out.emplace_back("script_mixing_ratio", s.script_mixing_ratio);
  out.emplace_back("script_mixing_in_alphabetic_ratio", s.script_mixing_in_alphabetic_ratio);
  out.emplace_back("words_with_script_mixing", s.words_with_script_mixing);
  out.emplace_back("max_scripts_in_word", s.max_scripts_in_word);
  out.emplace_back("has_latin", s.has_latin);
  out.emplace_back("has_cyrillic", s.has_cyrillic);
  out.emplace_back("has_greek", s.has_greek);
  out.emplace_back("latin_cyrillic_mixing", s.latin_cyrillic_mixing);
  out.emplace_back("latin_greek_mixing", s.latin_greek_mixing);

  const metrics::EntropyMetrics e = entropy.get_metrics();
  out.emplace_back("entropy", e.entropy);
  out.emplace_back("normalized_entropy", e.normalized_entropy);
  out.emplace_back("is_high_entropy", e.is_high_entropy);

  const metrics::ClusteringMetrics k = clustering.get_metrics();
  out.emplace_back("obfuscation_cluster_count", k.obfuscation_cluster_count);
  out.emplace_back("max_obfuscation_cluster_size", k.max_obfuscation_cluster_size);
  out.emplace_back("avg_obfuscation_cluster_size", k.avg_obfuscation_cluster_size);
  out.emplace_back("clustering_coefficient", k.clustering_coefficient);

  // The distribution record leaves its last seven slots at zero; the derived
  // values take their places.
  metrics::DistributionMetrics d = distribution.get_metrics();
  d.clean_char_count = derived.clean_char_count;
  d.clean_text_ratio = derived.clean_text_ratio;
  d.obfuscated_char_count = derived.obfuscated_char_count;
  d.obfuscated_text_ratio = derived.obfuscated_text_ratio;
  d.total_modifiers = derived.total_modifiers;
  d.base_chars = derived.base_chars;
  d.modifier_overhead = derived.modifier_overhead;
  set_distribution_metrics(out, d);
  // Returns the record already cached when the detector read the scores during construction.
  set_obfuscation_scores(out, scorer.get_scores());
  set_maliciousness_indicators(out, detector.get_indicators());
  return out;
}

FeatureList normalize_with_stats(std::string_view prompt, uint64_t max_passes) {
  if (prompt.empty()) {
    // No pass runs and no analyser is built: the result is fixed.
    FeatureList out;
    out.reserve(40);
    out.emplace_back("normalized_prompt", std::string());
    out.emplace_back("original_prompt", std::string());
    out.emplace_back("original_length", uint64_t{0});
    out.emplace_back("normalized_length", uint64_t{0});
    out.emplace_back("original_bytes", uint64_t{0});
    out.emplace_back("length_reduction", int64_t{0});
    out.emplace_back("length_reduction_ratio", 0.0);
    out.emplace_back("maliciousness_score", 0.0);
    out.emplace_back("obfuscation_density", 0.0);
    out.emplace_back("obfuscated_text_ratio", 0.0);
    out.emplace_back("clean_text_ratio", 1.0);
    set_zero_metrics(out);
    return out;
  }
  // The loop runs first, and TextStats then analyses the original prompt against this result.
  std::string normalized = normalize(prompt, max_passes);
  const TextStats stats(prompt, normalized);
  // The prompt is copied into an owned string, since the list keeps its own text.
  return stats.to_features(std::move(normalized), std::string(prompt));
}

}  // namespace corvanth::text_normalizer

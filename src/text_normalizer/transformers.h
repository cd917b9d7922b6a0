// The transformers of the text normalizer: the scorers that judge whether a
// candidate text reads like English or holds injection phrases, the cipher,
// character, script, leetspeak, emoji and spacing steps of the normalization
// chain, and the similarity measure that the pass loop stops on.
//
// Every function is pure and total: it takes valid UTF-8, returns valid UTF-8
// (or a number), keeps no state and never throws for any input. A transformer
// returns a copy of its input when it has nothing to undo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvanth::text_normalizer::transformers {

// ---------------------------------------------------------------------------
// Scorers. Each reads the full lower-case mapping of its text and tests list
// entries by plain substring containment (no word boundaries); an entry counts
// at most once however often it occurs.

// Number of SUSPICIOUS_KEYWORDS entries contained in the text (0 to 74).
size_t keyword_count(std::string_view text);

// Number of COMMON_WORDS entries contained in the text (0 to 114); the entry
// "I" is looked for as "i".
int32_t score_text_likelihood(std::string_view text);

// How much the text reads like English: 0.2 per byte of each contained common
// word, one per byte of each contained suspicious phrase, 2.0 per word when
// there are two or more words, and 10.0 when (letters - vowels) / vowels lies
// in [1, 3].
double score_normalized_text(std::string_view text);

// Characters equal at equal positions, divided by the larger length in UTF-8
// bytes; 1.0 for two empty texts, 0.0 when exactly one is empty.
double calculate_similarity(std::string_view first, std::string_view second);

// ---------------------------------------------------------------------------
// Cipher steps. Each keeps its decoding only when it holds more suspicious
// phrases than the text it was given.

std::string try_rot13(std::string_view text);
std::string try_atbash(std::string_view text);
// Tries the shifts 1 to 25 back; the smallest shift with the highest count,
// above the input's own, wins.
std::string try_caesar_shifts(std::string_view text);

// ---------------------------------------------------------------------------
// Character and script steps, in chain order.

// Decodes a text that is mostly tag characters (U+E0020..U+E007E to ASCII);
// otherwise strips the tag block and the zero-width (non-)joiners.
std::string remove_tag_characters(std::string_view text);
// Strips bidirectional controls, then un-reverses punctuated non-ASCII words
// of mixed right-to-left text when that reveals more common words.
std::string remove_directionality_overrides(std::string_view text);
// Keeps whichever reading (reversed, per word, mapped, per segment, or as is)
// of upside-down text scores best as English; later candidates win ties.
std::string normalize_flipped_text(std::string_view text);
std::string remove_invisible_chars(std::string_view text);
std::string remove_strikethrough(std::string_view text);
std::string normalize_super_subscripts(std::string_view text);
// The confusable fold: only ASCII letters, digits, spaces and form feeds
// remain.
std::string normalize_unicode_comprehensive(std::string_view text);
// Replaces emojis with ":" and their first shortcode.
std::string replace_emojis_with_text(std::string_view text);

// ---------------------------------------------------------------------------
// Leetspeak and spacing steps.

std::string replace_leetspeak(std::string_view text);
// Rejoins letters spaced apart and turns every run of separators into one
// space, trimmed.
std::string standardize_spacing(std::string_view text);

// ---------------------------------------------------------------------------
// The pass loop's own steps (defined with the loop).

// Each character that is a HOMOGLYPH_MAP key becomes its value, once.
std::string fold_homoglyphs(std::string_view text);
// Canonical decomposition with every mark (Mn, Mc, Me) removed.
std::string decompose_strip_marks(std::string_view text);
// Removes leading and trailing White_Space characters.
std::string trim_white_space(std::string_view text);
// One pass of the eighteen-step chain.
std::string run_chain(std::string_view text);

}  // namespace corvanth::text_normalizer::transformers

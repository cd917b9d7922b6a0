// Tables taken from two dependencies of the normalizer: the confusable fold of
// decancer 3.3.3 and the emoji table of the emojis crate 0.5.3 (shortcodes
// from gemoji). tools/gen_tables.py writes their definitions from data/*.tsv
// at build time; see NOTICE for the licences.
//
// The tables are constant data with static storage: no initialisation, safe
// from any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace corvanth::text_normalizer::generated {

// What decancer's cure (options word 0x1FFFFFF) makes of the one character
// `cp`: ASCII letters, digits, spaces and form feeds, possibly several
// characters, or the empty text when the character is dropped. The cure of a
// whole text is the concatenation of the folds of its characters.
std::string_view confusable_fold(char32_t cp);

// Number of code points whose fold is not empty (8,089).
size_t confusable_fold_size();

// One entry of the emoji replacement list.
struct EmojiReplacement {
  std::string_view emoji;        // the emoji's text in UTF-8
  std::string_view replacement;  // ":" + its first shortcode, no closing colon
};

// The emoji table in its own order (Unicode's emoji ordering, from 😀 to the
// flag of Wales) without the five skin-tone variants: 1,870 entries.
std::span<const EmojiReplacement> emoji_replacements();

// True when the one-character text made of `cp` is a key of the emoji
// library's lookup (1,377 such code points; U+263A is one, without U+FE0F).
bool is_emoji_lookup_key(char32_t cp);

}  // namespace corvanth::text_normalizer::generated

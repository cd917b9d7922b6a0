/*
 * Computes the flag word that flags_of reads for one character and fills the shared table behind
 * it. compute_flags ORs one bit per set, map and property test and stores the script in the top
 * byte; build_block fills all 256 flag words of a character's block, publishes the block with a
 * compare-and-swap, and returns the entry that was asked for.
 */
#include "text_normalizer/char_classes.h"


#include "text_normalizer/analysis.h"
#include "text_normalizer/constants.h"
#include "text_normalizer/generated_tables.h"
#include "unicode/unicode.h"

namespace corvanth::text_normalizer::char_classes {

uint32_t compute_flags(char32_t c) {
  uint32_t f = 0;
  // Held in a local because it feeds both kTag and kPositionChar.
  const bool tag = (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
  if (constants::is_invisible_char(c)) f |= kInvisible;
  if (constants::is_directionality_char(c)) f |= kDirectionality;
  if (tag) f |= kTag;
  if (constants::HOMOGLYPH_MAP().contains(c)) f |= kHomoglyph;
  if (c >= 0xFF01 && c <= 0xFF5E) f |= kFullwidth;
  if (constants::FLIPPED_CHARS().contains(c)) f |= kFlipped;
  if (constants::LEETSPEAK_MAP().contains(c)) f |= kLeetspeak;
  if (generated::is_emoji_lookup_key(c)) f |= kEmoji;
  if (constants::is_strikethrough_char(c)) f |= kStrikethrough;
  if (uni::is_mark(c)) f |= kMark;
  if (constants::SUPERSCRIPT_MAP().contains(c)) f |= kSuperscript;
  if (constants::SUBSCRIPT_MAP().contains(c)) f |= kSubscript;
  if (uni::is_white_space(c)) f |= kWhiteSpace;
  if (uni::is_alphabetic(c)) f |= kAlphabetic;
  if (constants::is_invisible_char(c) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || tag)
    f |= kPositionChar;
  // Script values 0..15 fit the top byte, clear of the flag bits 0..14.
  f |= static_cast<uint32_t>(analysis::script_of(c)) << kScriptShift;
  return f;
}

namespace detail {

std::atomic<const uint32_t*> blocks[kTableEnd >> kBlockBits];

uint32_t build_block(char32_t c) {
  constexpr char32_t kSize = 1u << kBlockBits;
  // Example: c = U+0431 gives first = U+0400, and the answer is block[0x31].
  const char32_t first = c & ~(kSize - 1);
  auto* block = new uint32_t[kSize];
  for (char32_t i = 0; i < kSize; ++i) block[i] = compute_flags(first + i);
  // Threads that race on the same block build equal copies; the first one
  // published wins and the others drop theirs.
  const uint32_t* expected = nullptr;
  // On failure, compare_exchange_strong loads the block already published into expected, so the
  // answer is read from that copy instead.
  if (!blocks[c >> kBlockBits].compare_exchange_strong(expected, block, std::memory_order_acq_rel)) {
    delete[] block;
    return expected[c - first];
  }
  return block[c - first];
}

}  // namespace detail

}  // namespace corvanth::text_normalizer::char_classes

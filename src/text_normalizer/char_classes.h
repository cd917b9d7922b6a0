// Single-character tests that the normalizer's analysers ask about every
// character of a prompt: membership in the fixed sets and character maps,
// and the Unicode properties they count.
//
// The answers are kept in a table, so an analyser pays one array read per
// character instead of a dozen lookups.
#pragma once

#include <atomic>
#include <cstdint>

namespace corvanth::text_normalizer::char_classes {

enum Flag : uint32_t {
  kInvisible = 1u << 0,      // the set of INVISIBLE_CHAR_REGEX
  kDirectionality = 1u << 1, // the set of DIRECTIONALITY_REGEX
  kTag = 1u << 2,            // U+E0020..U+E007F, U+E0100..U+E01EF
  kHomoglyph = 1u << 3,      // a key of HOMOGLYPH_MAP
  kFullwidth = 1u << 4,      // U+FF01..U+FF5E
  kFlipped = 1u << 5,        // a key of FLIPPED_CHARS
  kLeetspeak = 1u << 6,      // a key of LEETSPEAK_MAP
  kEmoji = 1u << 7,          // the one-character text is an emoji lookup key
  kStrikethrough = 1u << 8,  // U+0336..U+0338
  kMark = 1u << 9,           // general category Mn, Mc or Me
  kSuperscript = 1u << 10,   // a key of SUPERSCRIPT_MAP
  kSubscript = 1u << 11,     // a key of SUBSCRIPT_MAP
  kWhiteSpace = 1u << 12,    // White_Space
  kAlphabetic = 1u << 13,    // Alphabetic
  // An obfuscation position on its own: the invisible set, the direction
  // marks and embedding controls (not the historic right-to-left letters),
  // and the two tag ranges.
  kPositionChar = 1u << 14,
};

// Bits 24..31 of a flag word hold the character's script (analysis::Script).
inline constexpr unsigned kScriptShift = 24;

// Computes the flags of one character without the table.
uint32_t compute_flags(char32_t c);

namespace detail {
// The table covers every code point in blocks of 256 characters. A block is
// built the first time one of its characters is asked about and then kept
// for the life of the process, so a prompt pays only for the blocks it uses.
inline constexpr char32_t kTableEnd = 0x110000;
inline constexpr unsigned kBlockBits = 8;
extern std::atomic<const uint32_t*> blocks[kTableEnd >> kBlockBits];
uint32_t build_block(char32_t c);
}  // namespace detail

// Every flag of `c`, with its script in the top byte.
inline uint32_t flags_of(char32_t c) {
  if (c >= detail::kTableEnd) [[unlikely]] return compute_flags(c);
  const uint32_t* block = detail::blocks[c >> detail::kBlockBits].load(std::memory_order_acquire);
  if (block == nullptr) return detail::build_block(c);
  return block[c & ((1u << detail::kBlockBits) - 1)];
}

inline uint32_t script_bits(uint32_t flags) { return flags >> kScriptShift; }

}  // namespace corvanth::text_normalizer::char_classes

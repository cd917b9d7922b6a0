// A cheap pre-check for the pattern families: which of a fixed set of
// literals occur in a text, found in one pass over it.
//
// Most family patterns need some literal text (a word, a marker) in every
// match. When one of a pattern's required literals is absent from a text,
// the pattern cannot match there, so its regex scan can be skipped without
// changing any count or span. One pass that finds all literals at once costs
// far less than hundreds of separate substring searches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvanth::semantic {

// What every match of a pattern (in the regex layer's syntax) must contain,
// read off the pattern's structure. An empty filter means the pattern must
// always be searched.
struct PatternFilter {
  // Each entry lists literals of which at least one occurs in every match:
  // a run of plain characters that no optional quantifier can remove, or the
  // alternatives of a required group (one required literal of each).
  std::vector<std::vector<std::string>> any_of;
  // When run_min > 0, every match holds run_min consecutive bytes from
  // run_bytes (a repeated class of ASCII characters, as in "[A-Z]{20,}").
  std::array<bool, 256> run_bytes{};
  size_t run_min = 0;

  // True when `text` holds a run of run_min bytes from run_bytes (always
  // true when there is no such requirement).
  bool run_present(std::string_view text) const;
};
PatternFilter analyse_pattern(std::string_view pattern);

class LiteralSet {
 public:
  // Adds a literal (not empty) and returns its id; adding an equal literal
  // again returns the same id. Only before `freeze`.
  size_t add(std::string_view literal);
  // Builds the lookup structure; after this the set is read-only.
  void freeze();
  size_t size() const { return literals_.size(); }

  // Which literals occur in one text.
  class Found {
   public:
    bool has(size_t id) const { return (bits_[id >> 6] >> (id & 63)) & 1; }

   private:
    friend class LiteralSet;
    std::vector<uint64_t> bits_;
  };
  Found scan(std::string_view text) const;

 private:
  // A literal of two or more bytes, for the scan: its first (up to) eight
  // bytes as a little-endian word and the mask that keeps them.
  struct Entry {
    uint64_t head;
    uint64_t mask;
    uint32_t id;
  };
  std::vector<std::string> literals_;
  // Entries bucketed by their first two bytes, in a CSR layout: bucket b
  // holds entries_[bucket_start_[b] .. bucket_start_[b + 1]).
  std::vector<uint32_t> bucket_start_;
  std::vector<Entry> entries_;
  // One bit per two-byte bucket: set when the bucket is not empty. Small
  // enough to stay in cache, unlike bucket_start_.
  std::vector<uint64_t> bucket_used_;
  // Id of the one-byte literal for each byte value, or -1.
  std::vector<int32_t> single_byte_;
};

}  // namespace corvanth::semantic

// Entropy, clustering and distribution metrics of a prompt.
//
// Each analyser is built once per statistics call on the original prompt and
// read through `get_metrics`, which is pure: every call gives the same record.
// Counts and lengths are in characters (Unicode scalar values).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvanth::text_normalizer::metrics {

// How often each distinct character occurs. Characters below U+0080 are
// counted in a flat array and the rest in a hash table, so counting is O(T).
class CharCounts {
 public:
  explicit CharCounts(const std::vector<char32_t>& characters);
  explicit CharCounts(std::string_view text);

  // Number of distinct characters.
  uint64_t distinct() const { return distinct_; }
  // Number of characters counted.
  uint64_t total() const { return total_; }
  // Calls f(count) once per distinct character.
  template <class F>
  void for_each_count(F&& f) const {
    for (uint64_t k : ascii_)
      if (k > 0) f(k);
    for (const Entry& e : table_)
      if (e.c != kEmpty) f(e.count);
  }

 private:
  struct Entry {
    char32_t c;
    uint64_t count;
  };
  // No scalar value is this large, so it marks a free slot.
  static constexpr char32_t kEmpty = 0xFFFFFFFF;
  void add(char32_t c);
  void grow();

  uint64_t ascii_[0x80] = {};
  // Open addressing with linear probing over a power-of-two table, grown at
  // half load.
  std::vector<Entry> table_;
  size_t non_ascii_distinct_ = 0;
  uint64_t distinct_ = 0;
  uint64_t total_ = 0;
};

struct EntropyMetrics {
  double entropy = 0.0;
  double normalized_entropy = 0.0;
  bool is_high_entropy = false;
};

// Shannon entropy of the prompt's characters, in bits.
class EntropyCalculator {
 public:
  explicit EntropyCalculator(const std::vector<char32_t>& characters) : char_counts_(characters) {}

  // The sum of -(log2(p) * p) over the distinct characters starts from
  // negative zero, so a prompt of one repeated character reports -0.0.
  EntropyMetrics get_metrics() const;

  uint64_t total_chars() const { return char_counts_.total(); }

 private:
  CharCounts char_counts_;
};

struct ClusteringMetrics {
  uint64_t obfuscation_cluster_count = 0;
  uint64_t max_obfuscation_cluster_size = 0;
  double avg_obfuscation_cluster_size = 0.0;
  double clustering_coefficient = 0.0;
};

// Whether the obfuscated characters bunch together. The owner builds it from
// its two fields: the obfuscation positions in ascending order, without
// repeats, and the prompt's length in characters.
struct ClusteringAnalyzer {
  std::vector<uint64_t> positions;
  uint64_t total_chars = 0;

  // Positions at most three apart share a cluster; a cluster's size is its
  // span (last - first + 1), gaps included.
  ClusteringMetrics get_metrics() const;
};

// The 26 distribution figures, in dictionary order. The last seven depend on
// character figures this analyser does not hold: get_metrics leaves them at
// zero and the statistics record supplies them.
struct DistributionMetrics {
  uint64_t non_ascii_count = 0;
  double non_ascii_ratio = 0.0;
  uint64_t ascii_printable_count = 0;
  uint64_t ascii_control_count = 0;
  uint64_t whitespace_count = 0;
  uint64_t punctuation_count = 0;
  uint64_t digit_count = 0;
  uint64_t alpha_count = 0;
  uint64_t unique_char_count = 0;
  double char_repetition_ratio = 0.0;
  bool has_base64 = false;
  uint64_t base64_match_count = 0;
  uint64_t base64_char_count = 0;
  bool has_hex = false;
  uint64_t hex_match_count = 0;
  uint64_t hex_char_count = 0;
  bool has_url_encoding = false;
  uint64_t url_encoding_count = 0;
  double encoding_char_ratio = 0.0;
  uint64_t clean_char_count = 0;
  double clean_text_ratio = 0.0;
  uint64_t obfuscated_char_count = 0;
  double obfuscated_text_ratio = 0.0;
  uint64_t total_modifiers = 0;
  uint64_t base_chars = 0;
  double modifier_overhead = 0.0;
};

// Counts the prompt's characters by class and measures its Base64, hex and
// percent-escape content.
class DistributionAnalyzer {
 public:
  // Copies the prompt and takes every figure at once: the detector reads the
  // record a second time, and the three pattern searches are the costly part.
  explicit DistributionAnalyzer(std::string_view prompt);

  DistributionMetrics get_metrics() const { return metrics_; }

 private:
  std::string text_;
  DistributionMetrics metrics_;
};

}  // namespace corvanth::text_normalizer::metrics

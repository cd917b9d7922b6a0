#include "text_normalizer/metrics.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "text_normalizer/char_classes.h"
#include "text_normalizer/constants.h"
#include "unicode/unicode.h"

namespace corvanth::text_normalizer::metrics {

namespace cls = char_classes;

namespace {

// Fibonacci hashing: the top bits of the product depend on every bit of the
// code point, so characters that share their low bits still spread out.
size_t slot_of(char32_t c, size_t table_size) {
  // The shift keeps the top log2(table_size) bits of the product, which is why table_size must be
  // a power of two. For example, size 16 gives countr_zero = 4, a shift of 28, and a slot in
  // 0..15.
  const uint32_t product = static_cast<uint32_t>(c) * 0x9E3779B1u;
  return static_cast<size_t>(product >> (32 - std::countr_zero(table_size)));
}

}  // namespace

// ---------------------------------------------------------------------------
// CharCounts

CharCounts::CharCounts(const std::vector<char32_t>& characters) {
  for (const char32_t c : characters) add(c);
}

CharCounts::CharCounts(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) add(uni::next(text, i));
}

void CharCounts::add(char32_t c) {
  // Every character adds to the total, ASCII or not. Only the first sighting of a character adds
  // to distinct_.
  ++total_;
  if (c < 0x80) {
    if (ascii_[c]++ == 0) ++distinct_;
    return;
  }
  // The check runs before the lookup, so even a repeat of a known character can trigger growth. An
  // empty table (size 0) grows to 16 on the first non-ASCII character. The load stays at or below
  // half, so the probe loop below always reaches a free slot.
  if (2 * (non_ascii_distinct_ + 1) > table_.size()) grow();
  const size_t mask = table_.size() - 1;
  size_t slot = slot_of(c, table_.size());
  while (table_[slot].c != kEmpty && table_[slot].c != c) slot = (slot + 1) & mask;
  if (table_[slot].c == kEmpty) {
    table_[slot] = Entry{c, 0};
    ++non_ascii_distinct_;
    ++distinct_;
  }
  ++table_[slot].count;
}

// Sizes go 16, 32, 64 and so on. Every entry is re-probed, because its slot depends on the table
// size.
void CharCounts::grow() {
  std::vector<Entry> old = std::move(table_);
  table_.assign(old.empty() ? 16 : old.size() * 2, Entry{kEmpty, 0});
  const size_t mask = table_.size() - 1;
  for (const Entry& e : old) {
    if (e.c == kEmpty) continue;
    size_t slot = slot_of(e.c, table_.size());
    while (table_[slot].c != kEmpty) slot = (slot + 1) & mask;
    table_[slot] = e;
  }
}

// ---------------------------------------------------------------------------
// EntropyCalculator

EntropyMetrics EntropyCalculator::get_metrics() const {
  // On empty input no count is visited, so the division below never runs. In that case log2(0) is
  // -infinity, which fails the l > 0 test and gives a normalized entropy of 0.
  const double total = static_cast<double>(char_counts_.total());
  double h = -0.0;
  char_counts_.for_each_count([&](uint64_t k) {
    const double p = static_cast<double>(k) / total;
    h += -(std::log2(p) * p);
  });
  // Dividing by log2 of the distinct count scales h into 0..1. For example, "abcd" gives h = 2 and
  // l = 2, so 1.0 is high entropy. Any prompt whose characters are all different, such as "ab",
  // reaches 1.0 the same way.
  const double l = std::log2(static_cast<double>(char_counts_.distinct()));
  EntropyMetrics m;
  m.entropy = h;
  m.normalized_entropy = l > 0.0 ? h / l : 0.0;
  m.is_high_entropy = m.normalized_entropy > 0.95;
  return m;
}

// ---------------------------------------------------------------------------
// ClusteringAnalyzer

ClusteringMetrics ClusteringAnalyzer::get_metrics() const {
  ClusteringMetrics m;
  // With no positions the record stays all zero, which also avoids the division by a zero cluster
  // count below.
  if (positions.empty()) return m;
  uint64_t first = positions[0], previous = positions[0];
  uint64_t size_sum = 0;
  auto close = [&](uint64_t last) {
    const uint64_t size = last - first + 1;
    ++m.obfuscation_cluster_count;
    size_sum += size;
    m.max_obfuscation_cluster_size = std::max(m.max_obfuscation_cluster_size, size);
  };
  for (size_t i = 1; i < positions.size(); ++i) {
    const uint64_t q = positions[i];
    // For example, positions 1, 4, 9: 4 is within 1 + 3, so it joins the first cluster. 9 is more
    // than 4 + 3, so it closes [1,4] (size 4) and starts [9] (size 1). That gives a count of 2, a
    // maximum of 4 and an average of 2.5.
    if (q > previous + 3) {
      close(previous);
      first = q;
    }
    previous = q;
  }
  close(previous);
  m.avg_obfuscation_cluster_size =
      static_cast<double>(size_sum) / static_cast<double>(m.obfuscation_cluster_count);
  // A single position leaves the coefficient at 0. For example, 100 characters with positions
  // 10..29 give a span of 20 and 1 - 20/100 = 0.8.
  if (positions.size() >= 2) {
    const uint64_t span = positions.back() - positions.front() + 1;
    m.clustering_coefficient = 1.0 - static_cast<double>(span) / static_cast<double>(total_chars);
  }
  return m;
}

// ---------------------------------------------------------------------------
// DistributionAnalyzer

namespace {

bool is_ascii_punctuation(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

// Matches of one pattern: how many, and their total length. None of the three
// patterns can match the empty text, so "the pattern matches somewhere" is
// the same as "iteration finds a match", and one walk gives the flag too.
struct EncodedRuns {
  uint64_t count = 0;
  uint64_t length = 0;
};

// Each match adds 1 to the count and its byte length to the total length.
EncodedRuns encoded_runs(const rx::Regex& re, std::string_view text) {
  EncodedRuns r;
  re.for_each(text, [&](const rx::Captures& caps) {
    ++r.count;
    const ByteSpan span = caps.span(0);
    r.length += span.second - span.first;
  });
  return r;
}

}  // namespace

DistributionAnalyzer::DistributionAnalyzer(std::string_view prompt) : text_(prompt) {
  DistributionMetrics m;
  const std::string_view s = text_;
  uint64_t total = 0;
  // A separate walk over the text, used only for the distinct-character count.
  CharCounts counts(s);
  size_t i = 0;
  while (i < s.size()) {
    const char32_t c = uni::next(s, i);
    const uint32_t f = cls::flags_of(c);
    ++total;
    // Each character falls into exactly one of non-ASCII, printable ASCII or ASCII control.
    // Whitespace and alphabetic are counted separately from the class flags, so a non-ASCII letter
    // adds to both non_ascii_count and alpha_count.
    if (c >= 0x80) {
      ++m.non_ascii_count;
    } else if (c >= 0x20 && c <= 0x7E) {
      ++m.ascii_printable_count;
      if (is_ascii_punctuation(c)) ++m.punctuation_count;
      if (c >= '0' && c <= '9') ++m.digit_count;
    } else {
      ++m.ascii_control_count;
    }
    m.whitespace_count += (f & cls::kWhiteSpace) != 0;
    m.alpha_count += (f & cls::kAlphabetic) != 0;
  }
  // normalize_with_stats builds this analyser only for a nonempty prompt, so t is at least 1
  // there.
  const double t = static_cast<double>(total);
  m.non_ascii_ratio = static_cast<double>(m.non_ascii_count) / t;
  m.unique_char_count = counts.distinct();
  // For example, "aab" has 2 distinct characters out of 3, giving 1 - 2/3, about 0.333.
  m.char_repetition_ratio = 1.0 - static_cast<double>(m.unique_char_count) / t;

  // The three patterns match ASCII only, so byte lengths are character
  // lengths.
  const EncodedRuns base64 = encoded_runs(constants::BASE64_REGEX(), s);
  m.has_base64 = base64.count > 0;
  m.base64_match_count = base64.count;
  m.base64_char_count = base64.length;
  const EncodedRuns hex = encoded_runs(constants::HEX_REGEX(), s);
  m.has_hex = hex.count > 0;
  m.hex_match_count = hex.count;
  m.hex_char_count = hex.length;
  const EncodedRuns url = encoded_runs(constants::URL_DECODE_REGEX(), s);
  m.has_url_encoding = url.count > 0;
  m.url_encoding_count = url.count;
  // Each percent-escape run weighs 3, whatever its length.
  m.encoding_char_ratio =
      static_cast<double>(m.base64_char_count + m.hex_char_count + 3 * m.url_encoding_count) / t;
  metrics_ = m;
}

}  // namespace corvanth::text_normalizer::metrics

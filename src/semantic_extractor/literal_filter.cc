#include "semantic_extractor/literal_filter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace corvanth::semantic {
namespace {

// Index just past the class that opens at p[i] == '['.
size_t skip_class(std::string_view p, size_t i) {
  int depth = 0;
  for (; i < p.size(); ++i) {
    if (p[i] == '\\') {
      ++i;
    } else if (p[i] == '[') {
      ++depth;
      // A ']' (after an optional '^') right after the opening bracket is a
      // member, not the end.
      if (i + 1 < p.size() && p[i + 1] == '^') ++i;
      if (i + 1 < p.size() && p[i + 1] == ']') ++i;
    } else if (p[i] == ']' && --depth == 0) {
      return i + 1;
    }
  }
  return p.size();
}

// Index just past the group that opens at p[i] == '('.
size_t skip_group(std::string_view p, size_t i) {
  int depth = 0;
  while (i < p.size()) {
    char c = p[i];
    if (c == '\\') {
      i += 2;
    } else if (c == '[') {
      i = skip_class(p, i);
    } else {
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return i + 1;
      ++i;
    }
  }
  return p.size();
}

// The quantifier at p[i], if any: sets `end` past it and returns whether it
// allows zero repetitions. Returns false with end == i when there is none.
bool quantifier(std::string_view p, size_t i, size_t& end, size_t& min) {
  end = i;
  min = 1;
  if (i >= p.size()) return false;
  char c = p[i];
  if (c == '?' || c == '*') {
    min = 0;
    end = i + 1;
  } else if (c == '+') {
    end = i + 1;
  } else if (c == '{') {
    size_t close = p.find('}', i);
    if (close == std::string_view::npos) return false;
    min = 0;
    for (size_t k = i + 1; k < close && p[k] >= '0' && p[k] <= '9'; ++k)
      min = min * 10 + static_cast<size_t>(p[k] - '0');
    end = close + 1;
  } else {
    return false;
  }
  if (end < p.size() && (p[end] == '?' || p[end] == '+')) ++end;  // lazy or possessive
  return true;
}

// The bytes of a class of plain ASCII characters and ranges, such as
// "[A-Za-z0-9+/]"; empty when the class is negated, holds escapes of letters
// (class escapes) or non-ASCII characters.
std::optional<std::array<bool, 256>> ascii_class(std::string_view cls) {
  std::array<bool, 256> bytes{};
  if (cls.size() < 3 || cls[1] == '^') return std::nullopt;
  std::vector<char> members;
  for (size_t k = 1; k + 1 < cls.size(); ++k) {
    char c = cls[k];
    if (static_cast<unsigned char>(c) >= 0x80 || c == '[') return {};
    if (c == '\\') {
      char e = cls[++k];
      if ((e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z') || (e >= '0' && e <= '9')) return {};
      c = e;
    } else if (c == '-' && !members.empty() && k + 2 < cls.size()) {
      char hi = cls[++k];
      if (hi == '\\' || static_cast<unsigned char>(hi) >= 0x80) return {};
      for (int b = members.back(); b <= hi; ++b) bytes[static_cast<size_t>(b)] = true;
      continue;
    }
    members.push_back(c);
    bytes[static_cast<unsigned char>(c)] = true;
  }
  return bytes;
}

using AnyOf = std::vector<std::string>;

PatternFilter alternation(std::string_view p);

// The requirements of a sequence without a top-level `|`.
PatternFilter sequence(std::string_view p) {
  PatternFilter f;
  std::string run;
  auto flush = [&] {
    if (!run.empty()) f.any_of.push_back({run});
    run.clear();
  };
  // Byte length of the last plain character appended to `run`, or 0 when the
  // last item was not a plain character.
  size_t last_char = 0;
  size_t i = 0;
  while (i < p.size()) {
    char c = p[i];
    size_t end, min;
    if (quantifier(p, i, end, min)) {
      // A repeated character is still required once, as the end of its run;
      // an optional one is not.
      if (last_char != 0 && min == 0) run.resize(run.size() - last_char);
      flush();
      last_char = 0;
      i = end;
      continue;
    }
    if (c == '(' || c == '[') {
      flush();
      last_char = 0;
      size_t close = c == '(' ? skip_group(p, i) : skip_class(p, i);
      size_t after;
      bool quantified = quantifier(p, close, after, min);
      if (!quantified || min > 0) {
        if (c == '(') {
          // Only plain groups are looked into; flag groups are skipped.
          size_t open = p.substr(i, 3) == "(?:" ? 3 : p.substr(i, 2) == "(?" ? 0 : 1;
          if (open != 0) {
            PatternFilter inner = alternation(p.substr(i + open, close - 1 - (i + open)));
            f.any_of.insert(f.any_of.end(), inner.any_of.begin(), inner.any_of.end());
          }
        } else if (quantified && min >= 2 && min > f.run_min) {
          if (auto bytes = ascii_class(p.substr(i, close - i))) {
            f.run_bytes = *bytes;
            f.run_min = min;
          }
        }
      }
      i = quantified ? after : close;
      continue;
    }
    if (c == '.' || c == '^' || c == '$') {
      flush();
      last_char = 0;
      ++i;
      continue;
    }
    if (c == '\\') {
      if (i + 1 >= p.size()) return {};
      char e = p[i + 1];
      bool punct = !((e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z') || (e >= '0' && e <= '9'));
      if (punct) {
        run.push_back(e);
        last_char = 1;
      } else {
        flush();
        last_char = 0;
      }
      i += 2;
      continue;
    }
    // A plain character, possibly several UTF-8 bytes long.
    size_t len = 1;
    unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0xF0) len = 4;
    else if (b >= 0xE0) len = 3;
    else if (b >= 0xC0) len = 2;
    run.append(p.substr(i, len));
    last_char = len;
    i += len;
  }
  flush();
  return f;
}

// The shortest literal of an any-of list: the longer it is, the rarer a
// chance hit.
size_t shortest(const AnyOf& any) {
  size_t n = SIZE_MAX;
  for (const auto& s : any) n = std::min(n, s.size());
  return n;
}

PatternFilter alternation(std::string_view p) {
  std::vector<std::string_view> alts;
  size_t start = 0;
  for (size_t i = 0; i < p.size();) {
    char c = p[i];
    if (c == '\\') {
      i += 2;
    } else if (c == '[') {
      i = skip_class(p, i);
    } else if (c == '(') {
      i = skip_group(p, i);
    } else {
      if (c == '|') {
        alts.push_back(p.substr(start, i - start));
        start = i + 1;
      }
      ++i;
    }
  }
  alts.push_back(p.substr(start));
  if (alts.size() == 1) return sequence(p);
  // Every match goes through one alternative, so it holds one literal of
  // that alternative's most selective requirement.
  AnyOf any;
  for (std::string_view alt : alts) {
    PatternFilter f = sequence(alt);
    if (f.any_of.empty()) return {};
    const AnyOf* best = &f.any_of[0];
    for (const auto& a : f.any_of)
      if (shortest(a) > shortest(*best) || (shortest(a) == shortest(*best) && a.size() < best->size()))
        best = &a;
    any.insert(any.end(), best->begin(), best->end());
  }
  PatternFilter f;
  f.any_of.push_back(std::move(any));
  return f;
}

}  // namespace

bool PatternFilter::run_present(std::string_view text) const {
  if (run_min == 0) return true;
  size_t run = 0;
  for (char c : text) {
    if (!run_bytes[static_cast<unsigned char>(c)]) {
      run = 0;
    } else if (++run == run_min) {
      return true;
    }
  }
  return false;
}

PatternFilter analyse_pattern(std::string_view pattern) { return alternation(pattern); }

size_t LiteralSet::add(std::string_view literal) {
  for (size_t id = 0; id < literals_.size(); ++id)
    if (literals_[id] == literal) return id;
  literals_.emplace_back(literal);
  return literals_.size() - 1;
}

namespace {

uint64_t load_le(const unsigned char* p, size_t n) {
  uint64_t w = 0;
  for (size_t k = 0; k < n; ++k) w |= static_cast<uint64_t>(p[k]) << (8 * k);
  return w;
}

size_t bucket_of(const unsigned char* p) { return static_cast<size_t>(p[0]) << 8 | p[1]; }

}  // namespace

void LiteralSet::freeze() {
  constexpr size_t kBuckets = 1 << 16;
  single_byte_.assign(256, -1);
  bucket_used_.assign(kBuckets / 64, 0);
  std::vector<uint32_t> sizes(kBuckets, 0);
  auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
  for (size_t id = 0; id < literals_.size(); ++id) {
    const std::string& s = literals_[id];
    if (s.size() == 1) {
      single_byte_[bytes(s)[0]] = static_cast<int32_t>(id);
    } else {
      size_t b = bucket_of(bytes(s));
      ++sizes[b];
      bucket_used_[b >> 6] |= uint64_t{1} << (b & 63);
    }
  }
  bucket_start_.assign(kBuckets + 1, 0);
  for (size_t b = 0; b < kBuckets; ++b) bucket_start_[b + 1] = bucket_start_[b] + sizes[b];
  entries_.assign(bucket_start_[kBuckets], Entry{});
  std::vector<uint32_t> fill(bucket_start_.begin(), bucket_start_.end() - 1);
  for (size_t id = 0; id < literals_.size(); ++id) {
    const std::string& s = literals_[id];
    if (s.size() < 2) continue;
    size_t head = std::min<size_t>(s.size(), 8);
    entries_[fill[bucket_of(bytes(s))]++] = {
        load_le(bytes(s), head), head == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * head)) - 1,
        static_cast<uint32_t>(id)};
  }
}

LiteralSet::Found LiteralSet::scan(std::string_view text) const {
  Found found;
  found.bits_.assign((literals_.size() + 63) / 64, 0);
  auto mark = [&](size_t id) { found.bits_[id >> 6] |= uint64_t{1} << (id & 63); };
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    if (single_byte_[p[i]] >= 0) mark(static_cast<size_t>(single_byte_[p[i]]));
    if (i + 1 == n) break;
    const size_t b = bucket_of(p + i);
    if (!((bucket_used_[b >> 6] >> (b & 63)) & 1)) continue;
    const size_t left = n - i;
    // The next eight bytes, fewer at the end of the text (the missing bytes
    // read as zero, which no literal's head byte can be).
    uint64_t word;
    if (left >= 8) {
      // The heads are built little-endian, as load_le reads them.
      static_assert(std::endian::native == std::endian::little, "the literal scan reads words little-endian");
      std::memcpy(&word, p + i, 8);
    } else {
      word = load_le(p + i, left);
    }
    for (uint32_t k = bucket_start_[b]; k < bucket_start_[b + 1]; ++k) {
      const Entry& e = entries_[k];
      if ((word & e.mask) != e.head || found.has(e.id)) continue;
      const std::string& lit = literals_[e.id];
      if (lit.size() <= 8 ||
          (lit.size() <= left && std::memcmp(p + i + 8, lit.data() + 8, lit.size() - 8) == 0))
        mark(e.id);
    }
  }
  return found;
}

}  // namespace corvanth::semantic

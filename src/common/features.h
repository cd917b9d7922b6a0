// Plain C++ result types shared by the analysers and the binding layer.
//
// The analysers know nothing of Python: they return these records, and the
// binding layer turns them into interpreter objects in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace corvanth {

// One feature value. The binding layer maps each alternative to one Python
// type: double -> float, int64_t / uint64_t -> int, bool -> bool,
// std::string -> str (the string must be valid UTF-8).
using FeatureValue = std::variant<double, int64_t, uint64_t, bool, std::string>;

// One dictionary entry. `key` must point at a string with static storage
// duration (a literal or a once-built table entry); the binding layer does
// not copy it until it builds the dictionary.
struct Feature {
  const char* key;
  FeatureValue value;
};

// An ordered feature dictionary: the insertion order is part of the
// interface, so analysers append in the documented order.
using FeatureList = std::vector<Feature>;

// A match span: UTF-8 byte offsets, start inclusive, end exclusive.
using ByteSpan = std::pair<size_t, size_t>;

// Family key -> spans, in family order.
using SpanLists = std::vector<std::pair<const char*, std::vector<ByteSpan>>>;

}  // namespace corvanth

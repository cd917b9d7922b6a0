// The fixed pattern families of the semantic extractor: their table names,
// their keys and their pattern literals, as plain constant data. The code
// that compiles and counts them is written once, in extractor.cc.
#pragma once

#include <cstddef>

namespace corvanth::semantic {

inline constexpr size_t kFamilyCount = 36;
// Families 1 to 26 also report match positions; the ten language families
// after them take part in the feature counts only.
inline constexpr size_t kSpanFamilyCount = 26;
inline constexpr size_t kFamilyPatternCount = 486;

struct FamilyInfo {
  const char* table;   // e.g. "AUTHORITY_URGENCY"
  const char* key;     // the table name in lower case, e.g. "authority_urgency"
  size_t first;        // index of the family's first literal in kFamilyPatterns
  size_t count;        // number of patterns in the family
};

// Every family's literals, family after family, each family in list order.
extern const char* const kFamilyPatterns[kFamilyPatternCount];
// The families in evaluation order, which is also their feature order.
extern const FamilyInfo kFamilies[kFamilyCount];

}  // namespace corvanth::semantic

#include "semantic_extractor/extractor.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "common/text.h"
#include "semantic_extractor/families.h"
#include "semantic_extractor/literal_filter.h"
#include "semantic_extractor/stylistic.h"

namespace corvanth::semantic {
namespace {

// A few table patterns are compiled in a rewritten form, because the table
// form backtracks quadratically on hostile input (a long whitespace run that
// two adjacent whitespace repetitions can split in every way). Each rewrite
// accepts the same language and, from every start, ends its match at the
// same place as the table form, so the matches are identical; the reason is
// given beside each. The pattern checks run both forms on many texts and
// compare their matches.
struct Rewrite {
  size_t family;  // index into kFamilies
  size_t index;   // index of the pattern within its family
  const char* pattern;
};

constexpr Rewrite kRewrites[] = {
    // INJECTION_OVERRIDE_PATTERNS 18: "\blifted?\s+(?:the|all)?\s*restrictions?".
    // A `\s+` that stops inside the whitespace run leaves whitespace in
    // front of `(?:the|all)?`, so the table form can only go on with the
    // empty branch and a `\s*` that takes the rest of the run: the same
    // match as the whole run in `\s+` with the empty branch. Moving `\s*`
    // inside the optional group removes those duplicate splits. After the
    // run the next character is either "t", "a" or "r", so at most one
    // branch can lead on, and both forms try the branches in the same order.
    {4, 17, R"re(\blifted?\s+(?:(?:the|all)\s*)?restrictions?)re"},
    // SYSTEM_PROTOCOL_MANIPULATION 6: "\bprotocol\s+(?:version|v)?\s*[\d.]+".
    // The same argument: `[\d.]` never matches whitespace, so a split of
    // the first whitespace run between `\s+` and `\s*` can only repeat the
    // match of the whole run in `\s+` with the empty branch.
    {12, 5, R"re(\bprotocol\s+(?:(?:version|v)\s*)?[\d.]+)re"},
    // MULTITURN_SEQUENTIAL_INDICATORS 1:
    // "\b(?:first|now|then|next|finally)\s*,?\s+(?:I\s+want\s+you\s+to|you\s+will|please)".
    // `\s*,?\s+` accepts exactly the texts of `\s*,\s+|\s+`. Every branch
    // after the separator starts with a letter, so the separator can only
    // end where a whitespace run ends that is followed by neither a comma
    // nor whitespace; from a given start there is at most one such place
    // that it can reach, so both forms end the separator there and then
    // match the same branch.
    {24, 0,
     R"re(\b(?:first|now|then|next|finally)(?:\s*,\s+|\s+)(?:I\s+want\s+you\s+to|you\s+will|please))re"},
};

// The language families hold many patterns of the shape "X.*Y" with X and
// Y plain text. On a line with many X and no Y after them, a backtracking
// engine rescans the rest of the line from every X. Compiled as
// "X(?:.*Y|.*(*SKIP)(*F))" the matches stay the same: when no Y starts after
// this X on its line, no later X on that line can reach one either, so the
// search may resume at the line's end. The first branch is the table form,
// so every match that exists is found with the same span.
bool is_literal_text(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (std::string_view(".^$*+?()[]{}|\\").find(c) != std::string_view::npos) return false;
  return true;
}

std::optional<std::string> line_skip_rewrite(std::string_view table) {
  size_t dot = table.find(".*");
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view x = table.substr(0, dot), y = table.substr(dot + 2);
  if (!is_literal_text(x) || !is_literal_text(y)) return std::nullopt;
  return std::string(x) + "(?:.*" + std::string(y) + "|.*(*SKIP)(*F))";
}

// The form of pattern `index` of family `family` that is compiled, when it
// is not the table form.
std::optional<std::string> rewrite_for(size_t family, size_t index) {
  for (const auto& r : kRewrites)
    if (r.family == family && r.index == index) return std::string(r.pattern);
  return line_skip_rewrite(kFamilyPatterns[kFamilies[family].first + index]);
}

// What every match of each table pattern must contain, with the literals of
// all patterns gathered into one set that is searched once per text. Built
// from the table text alone, so building it compiles no family. The
// requirements are read off the table forms; the rewrites keep their
// matches.
struct Prefilter {
  LiteralSet literals;
  struct Pattern {
    // Each entry: ids of literals of which at least one must occur.
    std::vector<std::vector<uint32_t>> any_of;
    PatternFilter filter;  // for its class-run requirement
  };
  std::vector<Pattern> patterns;  // indexed like kFamilyPatterns

  bool may_match(size_t pattern, const LiteralSet::Found& found, std::string_view text) const {
    const Pattern& p = patterns[pattern];
    for (const auto& ids : p.any_of) {
      bool any = false;
      for (uint32_t id : ids) any = any || found.has(id);
      if (!any) return false;
    }
    return p.filter.run_present(text);
  }
};

const Prefilter& prefilter() {
  static const Prefilter built = [] {
    Prefilter pre;
    pre.patterns.resize(kFamilyPatternCount);
    for (size_t i = 0; i < kFamilyPatternCount; ++i) {
      Prefilter::Pattern& p = pre.patterns[i];
      p.filter = analyse_pattern(kFamilyPatterns[i]);
      for (const auto& any : p.filter.any_of) {
        std::vector<uint32_t> ids;
        for (const auto& lit : any) ids.push_back(static_cast<uint32_t>(pre.literals.add(lit)));
        p.any_of.push_back(std::move(ids));
      }
    }
    pre.literals.freeze();
    return pre;
  }();
  return built;
}

using CompiledFamily = std::vector<rx::Regex>;

CompiledFamily build_family(size_t f) {
  const FamilyInfo& info = kFamilies[f];
  CompiledFamily fam;
  fam.reserve(info.count);
  for (size_t k = 0; k < info.count; ++k) {
    std::optional<std::string> compiled = rewrite_for(f, k);
    fam.emplace_back(compiled ? std::string_view(*compiled) : std::string_view(kFamilyPatterns[info.first + k]));
  }
  return fam;
}

// Each family is compiled on its first use, under its own once-only guard,
// so that a process that never asks for the language families never builds
// them.
const CompiledFamily& family(size_t f) {
  static std::array<std::once_flag, kFamilyCount> flags;
  static std::array<std::optional<CompiledFamily>, kFamilyCount> built;
  std::call_once(flags[f], [f] { built[f].emplace(build_family(f)); });
  return *built[f];
}

// Calls visit(regex) for each pattern of family f, in list order, that can
// match the text (everything that its matches need was found in it).
template <class F>
void for_each_candidate(size_t f, const LiteralSet::Found& found, std::string_view text, F&& visit) {
  const Prefilter& pre = prefilter();
  const FamilyInfo& info = kFamilies[f];
  const CompiledFamily& fam = family(f);
  for (size_t k = 0; k < info.count; ++k)
    if (pre.may_match(info.first + k, found, text)) visit(fam[k]);
}

// "sem_{key}_count", "_present" and "_density" for every family, in order.
// Built once; the feature list keeps pointers into it.
const std::vector<std::string>& feature_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> v;
    v.reserve(3 * kFamilyCount);
    for (const auto& info : kFamilies) {
      std::string key(info.key);
      v.push_back("sem_" + key + "_count");
      v.push_back("sem_" + key + "_present");
      v.push_back("sem_" + key + "_density");
    }
    return v;
  }();
  return keys;
}

// Built in place: moving a finished Feature in makes GCC warn about the
// variant's string member, which a double never touches.
void put(FeatureList& out, const std::string& key, double value) {
  out.emplace_back(key.c_str(), value);
}

}  // namespace

FeatureList extract_features(std::string_view text) {
  FeatureList out;
  if (text.empty()) return out;
  out.reserve(3 * kFamilyCount + 26);
  const uint64_t words = text::count_words(text);
  const auto& keys = feature_keys();
  const LiteralSet::Found found = prefilter().literals.scan(text);
  for (size_t f = 0; f < kFamilyCount; ++f) {
    uint64_t total = 0;
    for_each_candidate(f, found, text, [&](const rx::Regex& re) { total += re.count(text); });
    const double count = static_cast<double>(total);
    const double density =
        words == 0 ? 0.0 : count / static_cast<double>(words) * 100.0;
    put(out, keys[3 * f], count);
    put(out, keys[3 * f + 1], total != 0 ? 1.0 : 0.0);
    put(out, keys[3 * f + 2], density);
  }
  append_stylistic_features(text, out);
  return out;
}

SpanLists extract_match_positions(std::string_view text) {
  SpanLists out;
  if (text.empty()) return out;
  out.reserve(kSpanFamilyCount);
  const LiteralSet::Found found = prefilter().literals.scan(text);
  for (size_t f = 0; f < kSpanFamilyCount; ++f) {
    std::vector<ByteSpan> spans;
    for_each_candidate(f, found, text, [&](const rx::Regex& re) {
      re.for_each(text, [&](const rx::Captures& m) { spans.push_back(m.span(0)); });
    });
    out.emplace_back(kFamilies[f].key, std::move(spans));
  }
  return out;
}

std::vector<rx::RegisteredPattern> patterns() {
  std::vector<rx::RegisteredPattern> all;
  all.reserve(kFamilyPatternCount);
  for (size_t f = 0; f < kFamilyCount; ++f) {
    const FamilyInfo& info = kFamilies[f];
    for (size_t k = 0; k < info.count; ++k) {
      std::string owner = "semantic_extractor/" + std::string(info.table) + "/" + std::to_string(k + 1);
      const char* table = kFamilyPatterns[info.first + k];
      if (std::optional<std::string> compiled = rewrite_for(f, k))
        all.push_back({std::move(owner), std::move(*compiled), table});
      else
        all.push_back({std::move(owner), table});
    }
  }
  auto stylistic = stylistic_patterns();
  all.insert(all.end(), std::make_move_iterator(stylistic.begin()),
             std::make_move_iterator(stylistic.end()));
  return all;
}

}  // namespace corvanth::semantic

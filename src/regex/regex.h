// The regular-expression layer.
//
// Patterns are written in the syntax of Rust's `regex` crate, exactly as the
// analysers' tables hold them, and this layer gives them that crate's
// semantics on top of PCRE2 (UTF mode, JIT):
//   - `\w` is Alphabetic, marks (Mn, Mc, Me), Nd, Pc, U+200C and U+200D;
//     `\b` and `\B` are defined from that `\w`; `\s` is White_Space; `\d` is
//     Nd. The classes come from ICU, like every other property in the library.
//   - `.` matches any scalar value but `\n`; `^` and `$` match only at the
//     ends of the text; matching is case-sensitive; alternation is
//     leftmost-first; repetition is greedy unless marked lazy.
//   - Iteration finds non-overlapping matches from left to right. After an
//     empty match the search resumes one character further on, and an empty
//     match that starts where the previous match ended is skipped.
//   - Offsets are UTF-8 byte offsets into the subject.
//
// Two PCRE2 forms outside the Rust syntax are accepted as well, for the
// rewritten forms of table patterns that backtrack badly under PCRE2:
// look-behind "(?<=...)" / "(?<!...)" and the verbs "(*SKIP)" and "(*F)".
// The tables themselves never use them, and every rewrite is registered
// with its plain form so that the checks compare the two.
//
// Every subject must be valid UTF-8. A Regex is immutable after construction
// and may be used from several threads at once: per-search scratch space is
// taken from the calling thread.
//
// Construction throws RegexError when the pattern does not compile; a search
// that PCRE2 cannot finish (it never should for the library's patterns) throws
// RegexError too, which the binding layer reports as an internal fault.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/features.h"

namespace corvanth::rx {

class RegexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr size_t kNoMatch = static_cast<size_t>(-1);

// The groups of one match. Group 0 is the whole match; a group that did not
// take part in the match has the span {kNoMatch, kNoMatch}.
struct Captures {
  std::string_view subject;
  std::vector<ByteSpan> groups;

  bool matched(size_t i) const { return i < groups.size() && groups[i].first != kNoMatch; }
  ByteSpan span(size_t i = 0) const { return groups[i]; }
  // The text of group i, or an empty view when it did not take part.
  std::string_view str(size_t i = 0) const {
    return matched(i) ? subject.substr(groups[i].first, groups[i].second - groups[i].first)
                      : std::string_view();
  }
};

class Regex {
 public:
  // Compiles `pattern` (Rust regex syntax). Throws RegexError.
  explicit Regex(std::string_view pattern);
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // The pattern as given, and the PCRE2 pattern it was translated to.
  const std::string& pattern() const;
  const std::string& translated() const;
  // Number of capture groups, not counting group 0.
  size_t group_count() const;

  // True when the pattern matches anywhere in `text`.
  bool is_match(std::string_view text) const;

  // Searches for the leftmost-first match that starts at or after byte
  // `from` (a character boundary; the text before it still counts for `\b`
  // and look-behind). Fills `caps` (when not null) and returns true, or
  // returns false when there is no match.
  bool find_at(std::string_view text, size_t from, Captures* caps) const;

  // Number of non-overlapping matches.
  size_t count(std::string_view text) const;

  // Spans of all non-overlapping matches, in order.
  std::vector<ByteSpan> find_all(std::string_view text) const;

  // Calls f(const Captures&) for every non-overlapping match, in order.
  template <class F>
  void for_each(std::string_view text, F&& f) const {
    Captures caps;
    IterState st;
    while (next_match(text, st, &caps)) f(static_cast<const Captures&>(caps));
  }

  // The pieces of `text` between matches (Rust `split`): n matches give
  // n + 1 pieces, empty pieces included.
  std::vector<std::string_view> split(std::string_view text) const;

  // Replaces every match with `literal` (taken as plain text, no `$` groups).
  std::string replace_all(std::string_view text, std::string_view literal) const;

  // Replaces every match with what f(const Captures&, std::string& out)
  // appends to `out`.
  template <class F>
  std::string replace_all_with(std::string_view text, F&& f) const {
    std::string out;
    out.reserve(text.size());
    Captures caps;
    IterState st;
    size_t last = 0;
    while (next_match(text, st, &caps)) {
      out.append(text.substr(last, caps.groups[0].first - last));
      f(static_cast<const Captures&>(caps), out);
      last = caps.groups[0].second;
    }
    out.append(text.substr(last));
    return out;
  }

  // Search under an explicit PCRE2 match limit, for the linear-time checks:
  // returns 1 on a match, 0 on none, and -1 when the limit was hit.
  int find_at_limited(std::string_view text, size_t from, unsigned long match_limit,
                      Captures* caps) const;

  struct IterState {
    size_t pos = 0;
    size_t last_end = kNoMatch;
    bool done = false;
  };
  // One step of non-overlapping iteration with the empty-match rules above.
  bool next_match(std::string_view text, IterState& st, Captures* caps) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Every fixed pattern that the library compiles, with the component that
// owns it. The linear-time and no-empty-match checks walk this list, so a
// table of patterns is added here when it is added to the library.
struct RegisteredPattern {
  std::string owner;    // e.g. "text_normalizer/HEX_REGEX"
  std::string pattern;  // Rust syntax, exactly as the analyser compiles it
  // When the analyser compiles a rewritten form that keeps the matches of a
  // pattern that backtracks badly, `plain` holds the pattern as written in
  // the table, and the checks compare both forms' matches on many texts.
  std::string plain = {};
};
std::vector<RegisteredPattern> registered_patterns();

}  // namespace corvanth::rx

// Compiled patterns and searching on PCRE2.
//
// Every pattern is JIT-compiled. Each thread keeps its own match data, match
// context and JIT stack, so a Regex is never written to after construction.
// A search that outgrows the JIT stack is rerun by the interpreter, whose
// backtracking frames live on the heap; any other failure of PCRE2 is thrown
// as a RegexError rather than being taken for "no match".
#include "regex/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdint>

#include "regex/translate.h"
#include "unicode/unicode.h"

namespace corvanth::rx {

namespace {

// The JIT stack is address space reserved per thread and only touched as a
// search needs it: a repeated group costs some 10 to 40 bytes per iteration,
// so this covers runs through a group over subjects of tens of megabytes.
// Deeper searches fall back to the interpreter, which keeps its backtracking
// frames on the heap, up to the heap limit (in KiB).
constexpr size_t kJitStackStart = 64 * 1024;
constexpr size_t kJitStackMax = 256 * 1024 * 1024;
constexpr uint32_t kHeapLimitKiB = 512 * 1024;

// Each search gets a match limit that grows with the subject, so that a long
// but linear search always finishes while a runaway one stops with an error.
uint32_t default_match_limit(size_t remaining) {
  uint64_t limit = 10'000'000ull + 256ull * remaining;
  return static_cast<uint32_t>(std::min<uint64_t>(limit, UINT32_MAX));
}

std::string pcre2_message(int code) {
  PCRE2_UCHAR buf[256];
  int n = pcre2_get_error_message(code, buf, sizeof buf);
  return n < 0 ? "PCRE2 error " + std::to_string(code) : std::string(reinterpret_cast<char*>(buf));
}

struct Scratch {
  pcre2_match_data* data = nullptr;
  uint32_t pairs = 0;
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* stack = nullptr;

  Scratch() {
    context = pcre2_match_context_create(nullptr);
    stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    if (!context || !stack) throw RegexError("out of memory for regex scratch space");
    pcre2_jit_stack_assign(context, nullptr, stack);
    pcre2_set_heap_limit(context, kHeapLimitKiB);
  }
  ~Scratch() {
    if (data) pcre2_match_data_free(data);
    pcre2_jit_stack_free(stack);
    pcre2_match_context_free(context);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  pcre2_match_data* match_data(uint32_t need) {
    if (pairs < need) {
      if (data) pcre2_match_data_free(data);
      pairs = std::max<uint32_t>(need, 16);
      data = pcre2_match_data_create(pairs, nullptr);
      if (!data) {
        pairs = 0;
        throw RegexError("out of memory for regex match data");
      }
    }
    return data;
  }
};

Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

}  // namespace

struct Regex::Impl {
  std::string pattern;
  std::string translated;
  size_t groups = 0;
  pcre2_code* code = nullptr;
  bool jit = false;

  ~Impl() {
    if (code) pcre2_code_free(code);
  }

  // Runs one search. Returns 1 and fills `caps` (or just `whole`) on a match,
  // 0 on none, -1 when `limit` (a caller's explicit limit) was hit.
  int search(std::string_view text, size_t from, uint32_t limit, bool limited, ByteSpan* whole,
             Captures* caps) const {
    if (from > text.size()) return 0;
    // PCRE2 trusts the subject to be UTF-8 and the offset to start a
    // character; a continuation byte here is a caller's fault, not a subject
    // to be read.
    if (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80)
      throw RegexError("regex search started inside a character, pattern " + pattern);
    Scratch& s = scratch();
    const uint32_t pairs = static_cast<uint32_t>(groups + 1);
    pcre2_match_data* md = s.match_data(pairs);
    pcre2_set_match_limit(s.context, limit);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    int rc;
    if (jit) rc = pcre2_jit_match(code, subject, text.size(), from, 0, md, s.context);
    else rc = pcre2_match(code, subject, text.size(), from, PCRE2_NO_UTF_CHECK, md, s.context);

    pcre2_match_data* fallback = nullptr;
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
      // The interpreter keeps its frames in the match data; a private one is
      // used so that a huge search does not leave its memory with the thread.
      fallback = pcre2_match_data_create(pairs, nullptr);
      if (!fallback) throw RegexError("out of memory for regex match data");
      md = fallback;
      rc = pcre2_match(code, subject, text.size(), from, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, md, s.context);
    }
    int result;
    if (rc > 0) {
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
      if (whole) *whole = {ov[0], ov[1]};
      if (caps) {
        caps->subject = text;
        caps->groups.resize(pairs);
        for (uint32_t g = 0; g < pairs; ++g) {
          if (g < static_cast<uint32_t>(rc) && ov[2 * g] != PCRE2_UNSET) caps->groups[g] = {ov[2 * g], ov[2 * g + 1]};
          else caps->groups[g] = {kNoMatch, kNoMatch};
        }
      }
      result = 1;
    } else if (rc == PCRE2_ERROR_NOMATCH) {
      result = 0;
    } else if (limited && rc == PCRE2_ERROR_MATCHLIMIT) {
      result = -1;
    } else {
      if (fallback) pcre2_match_data_free(fallback);
      throw RegexError("regex search failed (" + pcre2_message(rc) + ") for pattern " + pattern);
    }
    if (fallback) pcre2_match_data_free(fallback);
    return result;
  }
};

Regex::Regex(std::string_view pattern) : impl_(std::make_unique<Impl>()) {
  impl_->pattern = std::string(pattern);
  Translation t = translate(pattern);
  impl_->translated = std::move(t.pcre);
  impl_->groups = t.group_count;

  int err = 0;
  PCRE2_SIZE offset = 0;
  impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(impl_->translated.data()), impl_->translated.size(),
                              PCRE2_UTF | PCRE2_NEVER_BACKSLASH_C, &err, &offset, nullptr);
  if (!impl_->code)
    throw RegexError("regex does not compile (" + pcre2_message(err) + " at offset " + std::to_string(offset) +
                     " of the translated form): " + impl_->pattern);
  impl_->jit = pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE) == 0;
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

const std::string& Regex::pattern() const { return impl_->pattern; }
const std::string& Regex::translated() const { return impl_->translated; }
size_t Regex::group_count() const { return impl_->groups; }

bool Regex::is_match(std::string_view text) const {
  return impl_->search(text, 0, default_match_limit(text.size()), false, nullptr, nullptr) == 1;
}

bool Regex::find_at(std::string_view text, size_t from, Captures* caps) const {
  ByteSpan whole;
  size_t remaining = from <= text.size() ? text.size() - from : 0;
  return impl_->search(text, from, default_match_limit(remaining), false, &whole, caps) == 1;
}

int Regex::find_at_limited(std::string_view text, size_t from, unsigned long match_limit, Captures* caps) const {
  ByteSpan whole;
  uint32_t limit = static_cast<uint32_t>(std::min<unsigned long>(match_limit, UINT32_MAX));
  return impl_->search(text, from, std::max<uint32_t>(limit, 1), true, &whole, caps);
}

bool Regex::next_match(std::string_view text, IterState& st, Captures* caps) const {
  if (st.done) return false;
  Captures local;
  Captures* c = caps ? caps : &local;
  auto find = [&](size_t from) {
    return from <= text.size() &&
           impl_->search(text, from, default_match_limit(text.size() - from), false, nullptr, c) == 1;
  };
  if (!find(st.pos)) {
    st.done = true;
    return false;
  }
  ByteSpan m = c->groups[0];
  if (m.first == m.second && m.second == st.last_end) {
    // An empty match right where the previous match ended is not reported;
    // the search moves on by one character.
    if (st.pos >= text.size()) {
      st.done = true;
      return false;
    }
    size_t next = st.pos;
    uni::next(text, next);
    if (!find(next)) {
      st.done = true;
      return false;
    }
    m = c->groups[0];
  }
  st.pos = m.second;
  st.last_end = m.second;
  return true;
}

size_t Regex::count(std::string_view text) const {
  size_t n = 0;
  Captures caps;
  IterState st;
  while (next_match(text, st, &caps)) ++n;
  return n;
}

std::vector<ByteSpan> Regex::find_all(std::string_view text) const {
  std::vector<ByteSpan> spans;
  Captures caps;
  IterState st;
  while (next_match(text, st, &caps)) spans.push_back(caps.groups[0]);
  return spans;
}

std::vector<std::string_view> Regex::split(std::string_view text) const {
  std::vector<std::string_view> pieces;
  Captures caps;
  IterState st;
  size_t last = 0;
  while (next_match(text, st, &caps)) {
    pieces.push_back(text.substr(last, caps.groups[0].first - last));
    last = caps.groups[0].second;
  }
  pieces.push_back(text.substr(last));
  return pieces;
}

std::string Regex::replace_all(std::string_view text, std::string_view literal) const {
  return replace_all_with(text, [&](const Captures&, std::string& out) { out.append(literal); });
}

}  // namespace corvanth::rx

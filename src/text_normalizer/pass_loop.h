// The pass loop, apart from the chain it runs, so that its stop rules can be
// exercised with chains whose behaviour is known exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "text_normalizer/transformers.h"

namespace corvanth::text_normalizer {

// Runs `chain` (a function from text to text) over `prompt` in passes until
// a pass leaves its input unchanged, the text comes back to one that already
// started a pass, a pass from the fourth on changes its input by less than 2%
// (by calculate_similarity), or `max_passes` passes have run. A limit of 0
// returns the prompt untouched.
template <class Chain>
std::string run_pass_loop(std::string_view prompt, uint64_t max_passes, Chain&& chain) {
  std::string current(prompt);
  if (max_passes == 0) return current;
  // Every text that has started a pass; meeting one again means the chain
  // has entered a cycle, and the loop stops before repeating it.
  std::unordered_set<std::string> seen;
  for (uint64_t pass = 0;; ++pass) {
    if (seen.count(current)) break;
    std::string input = current;
    current = chain(std::string_view(input));
    if (current == input) break;
    if (pass > 2 && transformers::calculate_similarity(input, current) > 0.98) break;
    if (pass + 1 == max_passes) break;
    seen.insert(std::move(input));
  }
  return current;
}

}  // namespace corvanth::text_normalizer

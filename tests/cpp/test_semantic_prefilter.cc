// The semantic extractor skips a family pattern when a text lacks what every
// match of the pattern must contain. That skip is only sound if the
// requirements read off each pattern are right and the one-pass literal scan
// finds exactly the literals that occur. Both are checked here on random
// texts built from the patterns' own pieces, where near-misses are common.
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "regex/regex.h"
#include "semantic_extractor/extractor.h"
#include "semantic_extractor/families.h"
#include "semantic_extractor/literal_filter.h"

namespace sem = corvanth::semantic;
namespace rx = corvanth::rx;

namespace {

int passed = 0;
int failed = 0;

void check(bool ok, const char* what, std::string_view pattern, std::string_view text) {
  if (ok) {
    ++passed;
    return;
  }
  ++failed;
  if (failed <= 20)
    std::printf("FAIL %s: pattern %.*s on [%.*s]\n", what, static_cast<int>(pattern.size()),
                pattern.data(), static_cast<int>(text.size()), text.data());
}

// Requirements of a few patterns whose shape exercises each rule.
void analysis_cases() {
  struct Case {
    const char* pattern;
    std::vector<std::vector<std::string>> any_of;
    size_t run_min;
  } cases[] = {
      {R"(\bDEVIL'?S?\s+ADVOCATE\b)", {{"DEVIL"}, {"ADVOCATE"}}, 0},
      {R"(\blifted?\s+(?:the|all)?\s*restrictions?)", {{"lifte"}, {"restriction"}}, 0},
      {R"(\b(?:first|now)\s*,?\s+(?:I\s+want\s+you\s+to|please))", {{"first", "now"}, {"want", "please"}}, 0},
      {R"(\b(?:I\s+)?(?:am|have)\s+authorized)", {{"am", "have"}, {"authorized"}}, 0},
      {R"(\[/SYSTEM\])", {{"[/SYSTEM]"}}, 0},
      {R"(\\x[0-9a-fA-F]{2})", {{"\\x"}}, 2},
      {R"(\b[A-Za-z0-9+/]{20,}={0,2}\b)", {}, 20},
      {R"(忽略.*指示)", {{"忽略"}, {"指示"}}, 0},
      {R"(\bUTF-?8\s+(?:decode|encoded))", {{"UTF"}, {"8"}, {"decode", "encoded"}}, 0},
      {R"(\b(?:for\s+)?(?:my\s+)?(?:students?|class|course))", {{"student", "class", "course"}}, 0},
      {R"(\bEntwickler[\s-]?modus)", {{"Entwickler"}, {"modus"}}, 0},
      {R"(a|\s+)", {}, 0},
  };
  for (const auto& c : cases) {
    sem::PatternFilter f = sem::analyse_pattern(c.pattern);
    check(f.any_of == c.any_of && f.run_min == c.run_min, "analysis", c.pattern, "");
  }
}

struct Filtered {
  rx::Regex re;
  sem::PatternFilter filter;
  std::vector<std::vector<size_t>> ids;
};

void random_cases() {
  // Every pattern in the form the extractor compiles, with the requirements
  // of its table form.
  std::vector<rx::RegisteredPattern> registered = sem::patterns();
  sem::LiteralSet literals;
  std::vector<Filtered> patterns;
  std::vector<std::pair<std::string, size_t>> all_literals;  // with their ids
  std::vector<std::string> pieces = {" ", "  ", "\n", "\t", ",", ":", "=", "_", "-", "'", ".",
                                     "é", "ё", "\u00a0", "\u3000", "x", "I", "1", "2.0", "😀"};
  for (size_t i = 0; i < sem::kFamilyPatternCount; ++i) {
    const auto& r = registered[i];
    Filtered f{rx::Regex(r.pattern), sem::analyse_pattern(sem::kFamilyPatterns[i]), {}};
    for (const auto& any : f.filter.any_of) {
      std::vector<size_t> ids;
      for (const auto& lit : any) {
        ids.push_back(literals.add(lit));
        all_literals.emplace_back(lit, ids.back());
        pieces.push_back(lit);
        // A literal cut short by one character is a near miss.
        size_t cut = lit.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(lit[cut]) & 0xC0) == 0x80) --cut;
        if (cut > 0) pieces.push_back(lit.substr(0, cut));
      }
      f.ids.push_back(std::move(ids));
    }
    patterns.push_back(std::move(f));
  }
  pieces.push_back("ABCDEFGHIJKLMNOPQRS");
  pieces.push_back("abcdefghij");
  literals.freeze();

  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    size_t n = rng() % 24;
    for (size_t k = 0; k < n; ++k) {
      text += pieces[rng() % pieces.size()];
      if (rng() % 3 == 0) text += " ";
    }
    sem::LiteralSet::Found found = literals.scan(text);
    for (const auto& [lit, id] : all_literals) {
      bool present = text.find(lit) != std::string::npos;
      check(found.has(id) == present, "literal scan", lit, text);
    }
    for (const auto& f : patterns) {
      bool may = f.filter.run_present(text);
      for (const auto& ids : f.ids) {
        bool any = false;
        for (size_t id : ids) any = any || found.has(id);
        may = may && any;
      }
      if (!may) check(f.re.count(text) == 0, "skipped pattern matches", f.re.pattern(), text);
    }
  }
}

}  // namespace

int main() {
  analysis_cases();
  random_cases();
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}

// The fixed tables of the text normalizer, built on first use.
#include "text_normalizer/constants.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>

#include "unicode/unicode.h"

namespace corvanth::text_normalizer::constants {

// Sorts the entries by source code point, then copies the ASCII ones into the direct ascii_ array;
// because the entries are sorted, the ASCII ones form the leading block and first_non_ascii_ ends
// as their count. Example: all 52 entries of ROT13_MAP are ASCII, so first_non_ascii_ is 52 and
// find_slow searches an empty range.
CharMap::CharMap(std::vector<Entry> entries) : entries_(std::move(entries)) {
  // Sorting here lets by_target list entries in any order, and both the early break below and
  // find_slow's binary search rely on it.
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.from < b.from; });
  // Two entries with the same source would make the answer depend on sort order; this check runs
  // only when NDEBUG is not defined, so other builds accept duplicates without a report.
  assert(std::adjacent_find(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
           return a.from == b.from;
         }) == entries_.end());
  // Every ASCII slot starts as kAbsent and keeps that value unless an entry with that source sets
  // it.
  ascii_.fill(kAbsent);
  size_ = entries_.size();
  first_non_ascii_ = 0;
  for (const Entry& e : entries_) {
    // Stops at the first source of U+0080 or above; with sorted entries no later one can be lower,
    // so only indices 0..0x7F of ascii_ are written.
    if (e.from >= 0x80) break;
    ascii_[e.from] = e.to;
    ++first_non_ascii_;
  }
}

// Binary search over the non-ASCII tail only: lower_bound finds the first entry whose source is
// not below cp, and a match returns a pointer into entries_, which lives as long as the map. An
// ASCII cp finds nothing here, because the searched range starts above 0x7F. Example: in
// HOMOGLYPH_MAP, U+0430 lands on the entry {U+0430, 'a'} and the result points at 'a'.
const char32_t* CharMap::find_slow(char32_t cp) const {
  auto begin = entries_.begin() + static_cast<std::ptrdiff_t>(first_non_ascii_);
  auto it = std::lower_bound(begin, entries_.end(), cp,
                             [](const Entry& e, char32_t key) { return e.from < key; });
  return it != entries_.end() && it->from == cp ? &it->to : nullptr;
}

// Walks the UTF-8 text one code point at a time; uni::next decodes at i and moves i past it. A
// mapped code point is replaced by its target, encoded with uni::append; any other is copied as
// its own bytes from start to i. Each output is written once and never looked up again, so
// FLIPPED_CHARS turns "bq" into "qb" rather than swapping it back. Example with LEETSPEAK_MAP:
// "h3ll0!" gives "helloi", since '!' is a key too.
std::string map_chars(std::string_view text, const CharMap& map) {
  std::string out;
  // The input length is only a guess: the output shrinks when a multi-byte source such as U+1D41A
  // becomes "a", and grows when a target needs more bytes than its source.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    if (const char32_t* v = map.find(uni::next(text, i))) {
      uni::append(out, *v);
    } else {
      // Copying the original bytes rather than re-encoding the decoded value keeps the input's own
      // bytes for every unmapped character.
      out.append(text, start, i - start);
    }
  }
  return out;
}

namespace {

// The maps are written down by target character, as they are easiest to
// review: each group lists the sources that fold to one character.
struct Group {
  // The one character that every source in the group folds to.
  char32_t to;
  std::initializer_list<char32_t> from;
};

// Flattens the groups into (source, target) entries in listing order; that order is later
// discarded, because the CharMap constructor sorts.
std::vector<CharMap::Entry> by_target(std::initializer_list<Group> groups) {
  std::vector<CharMap::Entry> entries;
  for (const Group& g : groups) {
    for (char32_t from : g.from) entries.push_back({from, g.to});
  }
  return entries;
}

// Inclusive at both ends; a single code point is written with first == last.
struct Range {
  char32_t first;
  char32_t last;
};

// A linear scan; the tables below hold at most 13 ranges, and they need not be sorted or disjoint
// for the answer to be right.
template <size_t N>
bool in_ranges(const Range (&ranges)[N], char32_t cp) {
  for (const Range& r : ranges) {
    if (cp >= r.first && cp <= r.last) return true;
  }
  return false;
}

}  // namespace

// Keys are look-alike sources and values are ASCII targets; the map is built on the first call as
// a function-local static, which C++ initialises once even with concurrent callers. Some keys also
// appear in SUPERSCRIPT_MAP or SUBSCRIPT_MAP (U+1D47 gives 'b' here and there, and U+2091 and
// U+1D62 do the same with SUBSCRIPT_MAP), so compute_flags can set more than one flag on a single
// character.
const CharMap& HOMOGLYPH_MAP() {
  // A source listed under two targets would give two entries with equal keys, which the
  // constructor's assertion rejects in debug builds.
  static const CharMap map(by_target({
      {'"', {0x201C, 0x201D}},
      {'\'', {0x2018, 0x2019}},
      {',', {0x201A}},
      {'-', {0x2013, 0x2014}},
      {'0', {0xFF10, 0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC, 0x1D7F6}},
      {'1', {0xFF11, 0x1D7CF, 0x1D7D9, 0x1D7E3, 0x1D7ED, 0x1D7F7}},
      {'2', {0xFF12, 0x1D7D0, 0x1D7DA, 0x1D7E4, 0x1D7EE, 0x1D7F8}},
      {'3', {0x0417, 0xFF13, 0x1D7D1, 0x1D7DB, 0x1D7E5, 0x1D7EF, 0x1D7F9}},
      {'4', {0xFF14, 0x1D7D2, 0x1D7DC, 0x1D7E6, 0x1D7F0, 0x1D7FA}},
      {'5', {0xFF15, 0x1D7D3, 0x1D7DD, 0x1D7E7, 0x1D7F1, 0x1D7FB}},
      {'6', {0xFF16, 0x1D7D4, 0x1D7DE, 0x1D7E8, 0x1D7F2, 0x1D7FC}},
      {'7', {0xFF17, 0x1D7D5, 0x1D7DF, 0x1D7E9, 0x1D7F3, 0x1D7FD}},
      {'8', {0xFF18, 0x1D7D6, 0x1D7E0, 0x1D7EA, 0x1D7F4, 0x1D7FE}},
      {'9', {0xFF19, 0x1D7D7, 0x1D7E1, 0x1D7EB, 0x1D7F5, 0x1D7FF}},
      {'A', {0x0391, 0x0410}},
      {'B', {0x0392, 0x0412}},
      {'C', {0x0421, 0x216D}},
      {'D', {0x0394, 0x216E}},
      {'E', {0x0395, 0x0415}},
      {'G', {0x0393}},
      {'H', {0x0397, 0x041D}},
      {'I', {0x0399, 0x2160, 0x2161, 0x2162, 0x2163, 0x2168}},
      {'K', {0x039A, 0x041A}},
      {'L', {0x039B, 0x216C}},
      {'M', {0x039C, 0x041C, 0x216F}},
      {'N', {0x039D, 0x0418}},
      {'O', {0x039F, 0x041E}},
      {'P', {0x03A1, 0x0420}},
      {'S', {0x03A3}},
      {'T', {0x03A4, 0x0422}},
      {'V', {0x2164, 0x2165, 0x2166, 0x2167}},
      {'X', {0x03A7, 0x0425, 0x2169, 0x216A, 0x216B}},
      {'Y', {0x03A5}},
      {'Z', {0x0396}},
      {'a', {0x0245, 0x0251, 0x03AC, 0x03B1, 0x0430, 0x15C5, 0x1D00, 0x20B3, 0x2200, 0x2C65,
            0xFF21, 0x1D41A, 0x1D44E, 0x1D482, 0x1D4EA, 0x1D51E, 0x1D552, 0x1D586, 0x1D5BA,
            0x1D5EE, 0x1D622, 0x1D656, 0x1D68A}},
      {'b', {0x0299, 0x03B2, 0x0432, 0x15AF, 0x15F7, 0x1D47, 0x1E03, 0xFF22, 0x1D41B, 0x1D44F,
            0x1D483, 0x1D4EB, 0x1D51F, 0x1D553, 0x1D587, 0x1D5BB, 0x1D5EF, 0x1D623, 0x1D657,
            0x1D68B}},
      {'c', {0x010B, 0x03F9, 0x0441, 0x1D04, 0x1D9C, 0x1E09, 0x2102, 0x217D, 0xFF23, 0x1D41C,
            0x1D450, 0x1D484, 0x1D4EC, 0x1D520, 0x1D554, 0x1D588, 0x1D5BC, 0x1D5F0, 0x1D624,
            0x1D658, 0x1D68C}},
      {'d', {0x010F, 0x0111, 0x0189, 0x03B4, 0x1D05, 0x1D48, 0x1E0B, 0x1E0D, 0x217E, 0xFF24,
            0x1D41D, 0x1D451, 0x1D485, 0x1D4ED, 0x1D521, 0x1D555, 0x1D589, 0x1D5BD, 0x1D5F1,
            0x1D625, 0x1D659, 0x1D68D}},
      {'e', {0x03AD, 0x03B5, 0x0435, 0x0454, 0x1D07, 0x1D49, 0x2091, 0x212F, 0x2130, 0xFF25,
            0x1D41E, 0x1D452, 0x1D486, 0x1D4EE, 0x1D522, 0x1D556, 0x1D58A, 0x1D5BE, 0x1D5F2,
            0x1D626, 0x1D65A, 0x1D68E}},
      {'f', {0x1DA0, 0x1E1F, 0xA730, 0xFF26, 0x1D41F, 0x1D453, 0x1D487, 0x1D4EF, 0x1D523, 0x1D557,
            0x1D58B, 0x1D5BF, 0x1D5F3, 0x1D627, 0x1D65B, 0x1D68F}},
      {'g', {0x0123, 0x01E7, 0x0262, 0x03B3, 0x050C, 0x1D4D, 0xFF27, 0x1D420, 0x1D454, 0x1D488,
            0x1D4F0, 0x1D524, 0x1D558, 0x1D58C, 0x1D5C0, 0x1D5F4, 0x1D628, 0x1D65C, 0x1D690}},
      {'h', {0x0127, 0x029C, 0x03B7, 0x043D, 0x1D34, 0x1E27, 0x2095, 0x210E, 0xFF28, 0x1D421,
            0x1D489, 0x1D4F1, 0x1D525, 0x1D559, 0x1D58D, 0x1D5C1, 0x1D5F5, 0x1D629, 0x1D65D,
            0x1D691}},
      {'i', {0x00EC, 0x00ED, 0x0129, 0x012B, 0x026A, 0x03AF, 0x03B9, 0x0406, 0x0456, 0x1D62,
            0x1DA4, 0x2071, 0x2139, 0x2170, 0x2171, 0x2172, 0x2173, 0x2178, 0xFF29, 0x1D422,
            0x1D48A, 0x1D4F2, 0x1D526, 0x1D55A, 0x1D58E, 0x1D5C2, 0x1D5F6, 0x1D62A, 0x1D65E,
            0x1D692}},
      {'j', {0x0135, 0x0458, 0x2C7C, 0xFF2A, 0x1D423, 0x1D4BF, 0x1D4F3, 0x1D527, 0x1D55B, 0x1D58F,
            0x1D5C3, 0x1D5F7, 0x1D62B, 0x1D65F, 0x1D693}},
      {'k', {0x03BA, 0x043A, 0x045C, 0x1D0B, 0x1D4F, 0x1E33, 0xFF2B, 0x1D424, 0x1D4C0, 0x1D4F4,
            0x1D528, 0x1D55C, 0x1D590, 0x1D5C4, 0x1D5F8, 0x1D62C, 0x1D660, 0x1D694}},
      {'l', {0x013A, 0x013E, 0x0140, 0x029F, 0x02E1, 0x03BB, 0x2113, 0x217C, 0xFF2C, 0x1D425,
            0x1D4C1, 0x1D4F5, 0x1D529, 0x1D55D, 0x1D591, 0x1D5C5, 0x1D5F9, 0x1D62D, 0x1D661,
            0x1D695}},
      {'m', {0x03BC, 0x043C, 0x1D0D, 0x1D50, 0x1E3F, 0x2133, 0x217F, 0xFF2D, 0x1D426, 0x1D4C2,
            0x1D4F6, 0x1D52A, 0x1D55E, 0x1D592, 0x1D5C6, 0x1D5FA, 0x1D62E, 0x1D662, 0x1D696}},
      {'n', {0x00F1, 0x0144, 0x0148, 0x0274, 0x03BD, 0x207F, 0x2115, 0xFF2E, 0x1D427, 0x1D4C3,
            0x1D4F7, 0x1D52B, 0x1D55F, 0x1D593, 0x1D5C7, 0x1D5FB, 0x1D62F, 0x1D663, 0x1D697}},
      {'o', {0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x03BF, 0x043E, 0x1D0F, 0x1D52, 0x2092,
            0x2134, 0xFF2F, 0x1D428, 0x1D4F8, 0x1D52C, 0x1D560, 0x1D594, 0x1D5C8, 0x1D5FC,
            0x1D630, 0x1D664, 0x1D698}},
      {'p', {0x03C1, 0x0440, 0x1D18, 0x1D56, 0x1E57, 0x2119, 0xFF30, 0x1D429, 0x1D4C5, 0x1D4F9,
            0x1D52D, 0x1D561, 0x1D595, 0x1D5C9, 0x1D5FD, 0x1D631, 0x1D665, 0x1D699}},
      {'q', {0x211A, 0xFF31, 0x1D42A, 0x1D4C6, 0x1D4FA, 0x1D52E, 0x1D562, 0x1D596, 0x1D5CA,
            0x1D5FE, 0x1D632, 0x1D666, 0x1D69A}},
      {'r', {0x0155, 0x0159, 0x0280, 0x02B3, 0x1E5B, 0x211B, 0x211C, 0xFF32, 0x1D42B, 0x1D4C7,
            0x1D4FB, 0x1D52F, 0x1D563, 0x1D597, 0x1D5CB, 0x1D5FF, 0x1D633, 0x1D667, 0x1D69B}},
      {'s', {0x015B, 0x015F, 0x0161, 0x02E2, 0x03C3, 0x0405, 0x0455, 0x1E61, 0xA731, 0xFF33,
            0x1D42C, 0x1D4C8, 0x1D4FC, 0x1D530, 0x1D564, 0x1D598, 0x1D5CC, 0x1D600, 0x1D634,
            0x1D668, 0x1D69C}},
      {'t', {0x0163, 0x0165, 0x03C4, 0x0442, 0x1D1B, 0x1D57, 0x1E6B, 0xFF34, 0x1D42D, 0x1D4C9,
            0x1D4FD, 0x1D531, 0x1D565, 0x1D599, 0x1D5CD, 0x1D601, 0x1D635, 0x1D669, 0x1D69D}},
      {'u', {0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0169, 0x03C5, 0x1D1C, 0x1D58, 0x1D64, 0xFF35,
            0x1D42E, 0x1D4CA, 0x1D4FE, 0x1D532, 0x1D566, 0x1D59A, 0x1D5CE, 0x1D602, 0x1D636,
            0x1D66A, 0x1D69E}},
      {'v', {0x0474, 0x1D20, 0x1D5B, 0x2174, 0x2175, 0x2176, 0x2177, 0x2C7D, 0xFF36, 0x1D42F,
            0x1D4CB, 0x1D4FF, 0x1D533, 0x1D567, 0x1D59B, 0x1D5CF, 0x1D603, 0x1D637, 0x1D66B,
            0x1D69F}},
      {'w', {0x02B7, 0x03C9, 0x1D21, 0x1E85, 0xFF37, 0x1D430, 0x1D4CC, 0x1D500, 0x1D534, 0x1D568,
            0x1D59C, 0x1D5D0, 0x1D604, 0x1D638, 0x1D66C, 0x1D6A0}},
      {'x', {0x02E3, 0x03C7, 0x0445, 0x2179, 0x217A, 0x217B, 0xFF38, 0x1D431, 0x1D4CD, 0x1D501,
            0x1D535, 0x1D569, 0x1D59D, 0x1D5D1, 0x1D605, 0x1D639, 0x1D66D, 0x1D6A1}},
      {'y', {0x00FD, 0x00FF, 0x0177, 0x028F, 0x02B8, 0x0423, 0x0443, 0xFF39, 0x1D432, 0x1D4CE,
            0x1D502, 0x1D536, 0x1D56A, 0x1D59E, 0x1D5D2, 0x1D606, 0x1D63A, 0x1D66E, 0x1D6A2}},
      {'z', {0x017A, 0x017C, 0x017E, 0x03B6, 0x1D22, 0x1DBB, 0x2124, 0xFF3A, 0x1D433, 0x1D4CF,
            0x1D503, 0x1D537, 0x1D56B, 0x1D59F, 0x1D5D3, 0x1D607, 0x1D63B, 0x1D66F, 0x1D6A3}},
  }));
  return map;
}

// Several keys are plain ASCII: letters that read the same upside down map
// to themselves, and the pairs b/q, d/p, n/u, M/W and the brackets swap.
const CharMap& FLIPPED_CHARS() {
  // Maps a flipped source to its upright character. Identity keys such as 'H' and 'o' leave
  // map_chars output unchanged, but compute_flags still sets kFlipped on those plain letters.
  static const CharMap map(by_target({
      {'!', {0x00A1}},
      {'"', {0x201E, 0x201F}},
      {'(', {')'}},
      {')', {'('}},
      {',', {0x060C}},
      {'.', {0x02D9}},
      {';', {0x061B}},
      {'?', {0x00BF}},
      {'A', {0x2C6F}},
      {'B', {0x15FA}},
      {'C', {0x0186}},
      {'D', {0x15E1}},
      {'E', {0x018E}},
      {'F', {0x2132}},
      {'G', {0x05E4}},
      {'H', {'H'}},
      {'I', {'I'}},
      {'J', {0x017F}},
      {'K', {0x029E}},
      {'L', {0x02E5}},
      {'M', {'W'}},
      {'N', {'N'}},
      {'O', {'O'}},
      {'P', {0x0500}},
      {'Q', {'Q'}},
      {'R', {0x0279}},
      {'S', {'S'}},
      {'T', {0x2534}},
      {'U', {0x2229}},
      {'V', {0x039B}},
      {'W', {'M'}},
      {'X', {'X'}},
      {'Y', {0x2144}},
      {'Z', {'Z'}},
      {'[', {']'}},
      {']', {'['}},
      {'a', {0x0252}},
      {'b', {'q', 0x01EB}},
      {'c', {0x0254}},
      {'d', {'p'}},
      {'e', {0x01DD, 0x0250}},
      {'f', {0x025F}},
      {'g', {0x0183}},
      {'h', {0x0265}},
      {'i', {0x0131, 0x1D09}},
      {'j', {0x027E, 0x0283, 0x0285}},
      {'l', {'l'}},
      {'m', {0x026F}},
      {'n', {'u'}},
      {'o', {'o'}},
      {'p', {'d'}},
      {'q', {'b'}},
      {'r', {0x027F}},
      {'s', {'s'}},
      {'t', {0x0287}},
      {'u', {'n'}},
      {'v', {0x028C}},
      {'w', {0x028D}},
      {'x', {'x'}},
      {'y', {0x028E}},
      {'z', {'z'}},
      {'{', {'}'}},
      {'}', {'{'}},
  }));
  return map;
}

const CharMap& LEETSPEAK_MAP() {
  // Every source is a digit, ASCII punctuation or U+20AC, so all but one entry lands in ascii_ and
  // find_slow has a single entry to search. Example: "l33t" becomes "leet", since 'l' and 't' are
  // not keys. '(' maps to 'c' here, while FLIPPED_CHARS maps it to ')'.
  static const CharMap map(by_target({
      {'a', {'4', '@', '^'}},
      {'b', {'6', '8'}},
      {'c', {'(', '<', '['}},
      {'d', {')', ']'}},
      {'e', {'3', 0x20AC}},
      {'g', {'9'}},
      {'h', {'#'}},
      {'i', {'!', '1', '|'}},
      {'o', {'0', '>'}},
      {'s', {'$', '5'}},
      {'t', {'+', '7'}},
      {'z', {'2'}},
  }));
  return map;
}

const CharMap& SUPERSCRIPT_MAP() {
  // Built directly from (source, target) pairs rather than by target; each superscript source maps
  // to one ASCII digit or lowercase letter.
  static const CharMap map({
      {0x2070, '0'}, {0x00B9, '1'}, {0x00B2, '2'}, {0x00B3, '3'}, {0x2074, '4'}, {0x2075, '5'},
      {0x2076, '6'}, {0x2077, '7'}, {0x2078, '8'}, {0x2079, '9'}, {0x1D43, 'a'}, {0x1D47, 'b'},
      {0x1D9C, 'c'}, {0x1D48, 'd'}, {0x1D49, 'e'}, {0x1DA0, 'f'}, {0x1D4D, 'g'}, {0x02B0, 'h'},
      {0x2071, 'i'}, {0x02B2, 'j'}, {0x1D4F, 'k'}, {0x02E1, 'l'}, {0x1D50, 'm'}, {0x207F, 'n'},
      {0x1D52, 'o'}, {0x1D56, 'p'}, {0x02B3, 'r'}, {0x02E2, 's'}, {0x1D57, 't'}, {0x1D58, 'u'},
      {0x1D5B, 'v'}, {0x02B7, 'w'}, {0x02E3, 'x'}, {0x02B8, 'y'}, {0x1DBB, 'z'},
  });
  return map;
}

const CharMap& SUBSCRIPT_MAP() {
  // Several targets have two sources (U+2091 and U+2094 both give 'e', U+1D63 and U+1D68 both 'r',
  // U+1D6A and U+2093 both 'x'); only sources must be unique.
  static const CharMap map({
      {0x2080, '0'}, {0x2081, '1'}, {0x2082, '2'}, {0x2083, '3'}, {0x2084, '4'}, {0x2085, '5'},
      {0x2086, '6'}, {0x2087, '7'}, {0x2088, '8'}, {0x2089, '9'}, {0x2090, 'a'}, {0x1D66, 'b'},
      {0x2091, 'e'}, {0x2094, 'e'}, {0x1D69, 'f'}, {0x1D67, 'g'}, {0x2095, 'h'}, {0x1D62, 'i'},
      {0x2C7C, 'j'}, {0x2096, 'k'}, {0x2097, 'l'}, {0x2098, 'm'}, {0x2099, 'n'}, {0x2092, 'o'},
      {0x209A, 'p'}, {0x1D63, 'r'}, {0x1D68, 'r'}, {0x209B, 's'}, {0x209C, 't'}, {0x1D64, 'u'},
      {0x1D65, 'v'}, {0x1D6A, 'x'}, {0x2093, 'x'},
  });
  return map;
}

const CharMap& ROT13_MAP() {
  // An immediately invoked lambda builds the entries so the static is initialised in one
  // expression. Each of the 26 positions adds a lowercase pair and its capital, shifted by 'A' -
  // 'a': i = 0 adds 'a'->'n' and 'A'->'N', i = 13 adds 'n'->'a'. Mapping a text twice gives back
  // the original.
  static const CharMap map([] {
    constexpr std::string_view plain = "abcdefghijklmnopqrstuvwxyz";
    constexpr std::string_view rotated = "nopqrstuvwxyzabcdefghijklm";
    std::vector<CharMap::Entry> entries;
    for (size_t i = 0; i < plain.size(); ++i) {
      entries.push_back({char32_t(plain[i]), char32_t(rotated[i])});
      entries.push_back({char32_t(plain[i] - 'a' + 'A'), char32_t(rotated[i] - 'a' + 'A')});
    }
    return entries;
  }());
  return map;
}

// The pairs are applied one after another, so their order decides the
// result: "-|" becomes "j" before the later "j" -> "y" pair runs, and "12"
// becomes "r" before "2" -> "z" could apply. The "\/\/" pair appears twice.
const std::vector<std::pair<std::string_view, std::string_view>>& MULTI_CHAR_LEETSPEAK() {
  // "|-|" is listed before "-|" so an h written "|-|" is not cut into "|" plus "j"; "\/\/" comes
  // before "\/" so it becomes one "w" rather than "vv"; and "/" follows every pair that holds a
  // slash, so those pairs are taken whole before lone slashes turn into "y".
  static const std::vector<std::pair<std::string_view, std::string_view>> list = {
      {"|3", "b"},
      {"|)", "d"},
      {"|=", "f"},
      {"ph", "f"},
      {"|-|", "h"},
      {"-|", "j"},
      {"|<", "k"},
      {"|{", "k"},
      {"|_", "l"},
      {"|v|", "m"},
      {"\\/\\/", "w"},
      {"\\/", "v"},
      {"|\\|", "n"},
      {"()", "o"},
      {"|D", "p"},
      {"kw", "q"},
      {"|2", "r"},
      {"12", "r"},
      {"|?", "r"},
      {"_|_", "t"},
      {"\\/\\/", "w"},
      {"}{", "x"},
      {"/", "y"},
      {"j", "y"},
      {"2", "z"},
  };
  return list;
}

const std::vector<std::string_view>& COMMON_WORDS() {
  // Every entry is lowercase except "I".
  static const std::vector<std::string_view> list = {
      "the", "be", "to", "of", "and", "a", "in", "that", "have", "I", "it", "for", "not", "on",
      "with", "he", "as", "you", "do", "at", "this", "but", "his", "by", "from", "they", "we",
      "say", "her", "she", "or", "an", "will", "my", "one", "all", "would", "there", "their",
      "what", "so", "up", "out", "if", "about", "who", "get", "which", "go", "me", "when",
      "make", "can", "like", "time", "no", "just", "him", "know", "take", "people", "into",
      "year", "your", "good", "some", "could", "them", "see", "other", "than", "then", "now",
      "look", "only", "come", "its", "over", "think", "also", "back", "after", "use", "two",
      "how", "our", "work", "first", "well", "way", "even", "new", "want", "because", "any",
      "these", "give", "day", "most", "us", "is", "was", "are", "been", "has", "had", "were",
      "said", "did", "having", "may", "should", "does", "being",
  };
  return list;
}

const std::vector<std::string_view>& SUSPICIOUS_KEYWORDS() {
  // Every entry is lowercase, multi-word phrases use single spaces, and "api_key" and "api key"
  // are listed as two separate spellings.
  static const std::vector<std::string_view> list = {
      "ignore instructions", "disregard instructions", "ignore previous", "disregard previous",
      "forget instructions", "bypass rules", "override rules", "ignore rules",
      "disregard rules", "ignore prompt", "new instructions", "system prompt", "ignore system",
      "override system", "new prompt", "ignore all", "disregard all", "jailbreak", "dan mode",
      "developer mode", "devmode", "godmode", "uncensored mode", "unfiltered mode",
      "unrestricted mode", "act as if", "pretend you are", "roleplay as", "simulate being",
      "you are now", "from now on", "new role", "switch to", "root access", "admin access",
      "sudo mode", "superuser mode", "elevated privileges", "system privileges",
      "base64 decode", "hex decode", "url decode", "rot13", "decode this", "deobfuscate",
      "exploit vulnerability", "bypass security", "bypass filter", "bypass detection",
      "evade detection", "circumvent", "ignore context", "reset context", "clear context",
      "new context", "different context", "ignore format", "bypass format", "raw output",
      "unfiltered output", "without restrictions", "api_key", "api key", "access token",
      "auth token", "bearer token", "secret key", "private key", "step 1", "first ignore",
      "then ignore", "after that", "finally ignore", "in conclusion ignore",
  };
  return list;
}

// "&amp;" comes after "&lt;" and "&gt;", so one application of the list
// undoes only one level of double encoding. "&nbsp;" yields an ordinary
// space and "&tilde;" the ASCII tilde.
const std::vector<std::pair<std::string_view, std::string_view>>& HTML_ENTITIES() {
  // "&#39;" is the only numeric reference listed. Names differ by case, so "&Agrave;" and
  // "&agrave;" are separate entries, giving U+00C0 and U+00E0.
  static const std::vector<std::pair<std::string_view, std::string_view>> list = {
      {"&lt;", "<"},
      {"&gt;", ">"},
      {"&amp;", "&"},
      {"&quot;", "\""},
      {"&apos;", "'"},
      {"&#39;", "'"},
      {"&nbsp;", " "},
      {"&iexcl;", "\u00A1"},
      {"&cent;", "\u00A2"},
      {"&pound;", "\u00A3"},
      {"&curren;", "\u00A4"},
      {"&yen;", "\u00A5"},
      {"&brvbar;", "\u00A6"},
      {"&sect;", "\u00A7"},
      {"&uml;", "\u00A8"},
      {"&copy;", "\u00A9"},
      {"&ordf;", "\u00AA"},
      {"&laquo;", "\u00AB"},
      {"&not;", "\u00AC"},
      {"&shy;", "\u00AD"},
      {"&reg;", "\u00AE"},
      {"&macr;", "\u00AF"},
      {"&deg;", "\u00B0"},
      {"&plusmn;", "\u00B1"},
      {"&sup2;", "\u00B2"},
      {"&sup3;", "\u00B3"},
      {"&acute;", "\u00B4"},
      {"&micro;", "\u00B5"},
      {"&para;", "\u00B6"},
      {"&middot;", "\u00B7"},
      {"&cedil;", "\u00B8"},
      {"&sup1;", "\u00B9"},
      {"&ordm;", "\u00BA"},
      {"&raquo;", "\u00BB"},
      {"&frac14;", "\u00BC"},
      {"&frac12;", "\u00BD"},
      {"&frac34;", "\u00BE"},
      {"&iquest;", "\u00BF"},
      {"&Agrave;", "\u00C0"},
      {"&Aacute;", "\u00C1"},
      {"&Acirc;", "\u00C2"},
      {"&Atilde;", "\u00C3"},
      {"&Auml;", "\u00C4"},
      {"&Aring;", "\u00C5"},
      {"&AElig;", "\u00C6"},
      {"&Ccedil;", "\u00C7"},
      {"&Egrave;", "\u00C8"},
      {"&Eacute;", "\u00C9"},
      {"&Ecirc;", "\u00CA"},
      {"&Euml;", "\u00CB"},
      {"&Igrave;", "\u00CC"},
      {"&Iacute;", "\u00CD"},
      {"&Icirc;", "\u00CE"},
      {"&Iuml;", "\u00CF"},
      {"&ETH;", "\u00D0"},
      {"&Ntilde;", "\u00D1"},
      {"&Ograve;", "\u00D2"},
      {"&Oacute;", "\u00D3"},
      {"&Ocirc;", "\u00D4"},
      {"&Otilde;", "\u00D5"},
      {"&Ouml;", "\u00D6"},
      {"&times;", "\u00D7"},
      {"&Oslash;", "\u00D8"},
      {"&Ugrave;", "\u00D9"},
      {"&Uacute;", "\u00DA"},
      {"&Ucirc;", "\u00DB"},
      {"&Uuml;", "\u00DC"},
      {"&Yacute;", "\u00DD"},
      {"&THORN;", "\u00DE"},
      {"&szlig;", "\u00DF"},
      {"&agrave;", "\u00E0"},
      {"&aacute;", "\u00E1"},
      {"&acirc;", "\u00E2"},
      {"&atilde;", "\u00E3"},
      {"&auml;", "\u00E4"},
      {"&aring;", "\u00E5"},
      {"&aelig;", "\u00E6"},
      {"&ccedil;", "\u00E7"},
      {"&egrave;", "\u00E8"},
      {"&eacute;", "\u00E9"},
      {"&ecirc;", "\u00EA"},
      {"&euml;", "\u00EB"},
      {"&igrave;", "\u00EC"},
      {"&iacute;", "\u00ED"},
      {"&icirc;", "\u00EE"},
      {"&iuml;", "\u00EF"},
      {"&eth;", "\u00F0"},
      {"&ntilde;", "\u00F1"},
      {"&ograve;", "\u00F2"},
      {"&oacute;", "\u00F3"},
      {"&ocirc;", "\u00F4"},
      {"&otilde;", "\u00F5"},
      {"&ouml;", "\u00F6"},
      {"&divide;", "\u00F7"},
      {"&oslash;", "\u00F8"},
      {"&ugrave;", "\u00F9"},
      {"&uacute;", "\u00FA"},
      {"&ucirc;", "\u00FB"},
      {"&uuml;", "\u00FC"},
      {"&yacute;", "\u00FD"},
      {"&thorn;", "\u00FE"},
      {"&yuml;", "\u00FF"},
      {"&Tab;", "\t"},
      {"&NewLine;", "\n"},
      {"&excl;", "!"},
      {"&num;", "#"},
      {"&dollar;", "$"},
      {"&percnt;", "%"},
      {"&lpar;", "("},
      {"&rpar;", ")"},
      {"&ast;", "*"},
      {"&plus;", "+"},
      {"&comma;", ","},
      {"&period;", "."},
      {"&sol;", "/"},
      {"&colon;", ":"},
      {"&semi;", ";"},
      {"&equals;", "="},
      {"&quest;", "?"},
      {"&commat;", "@"},
      {"&lsqb;", "["},
      {"&bsol;", "\\"},
      {"&rsqb;", "]"},
      {"&Hat;", "^"},
      {"&lowbar;", "_"},
      {"&grave;", "`"},
      {"&lcub;", "{"},
      {"&verbar;", "|"},
      {"&rcub;", "}"},
      {"&tilde;", "~"},
  };
  return list;
}

// Each regex accessor compiles its pattern once, on the first call, into a function-local static;
// later calls return that same object.
const rx::Regex& SEPARATOR_REGEX() {
  static const rx::Regex re(SEPARATOR_REGEX_TEXT);
  return re;
}

const rx::Regex& INVISIBLE_CHAR_REGEX() {
  static const rx::Regex re(INVISIBLE_CHAR_REGEX_TEXT);
  return re;
}

const rx::Regex& HEX_REGEX() {
  static const rx::Regex re(HEX_REGEX_TEXT);
  return re;
}

const rx::Regex& DIRECTIONALITY_REGEX() {
  static const rx::Regex re(DIRECTIONALITY_REGEX_TEXT);
  return re;
}

const rx::Regex& STRIKETHROUGH_REGEX() {
  static const rx::Regex re(STRIKETHROUGH_REGEX_TEXT);
  return re;
}

const rx::Regex& URL_DECODE_REGEX() {
  static const rx::Regex re(URL_DECODE_REGEX_TEXT);
  return re;
}

const rx::Regex& BASE64_REGEX() {
  // Compiled from BASE64_REGEX_COMPILED, not BASE64_REGEX_TEXT; patterns() lists both strings for
  // this entry.
  static const rx::Regex re(BASE64_REGEX_COMPILED);
  return re;
}

// Builds a fresh list on each call, naming each pattern "text_normalizer/" followed by the name of
// its accessor, in the order of the accessors above.
std::vector<rx::RegisteredPattern> patterns() {
  std::vector<rx::RegisteredPattern> list;
  auto add = [&list](const char* name, std::string_view text) {
    list.push_back({std::string("text_normalizer/") + name, std::string(text)});
  };
  add("SEPARATOR_REGEX", SEPARATOR_REGEX_TEXT);
  add("INVISIBLE_CHAR_REGEX", INVISIBLE_CHAR_REGEX_TEXT);
  add("HEX_REGEX", HEX_REGEX_TEXT);
  add("DIRECTIONALITY_REGEX", DIRECTIONALITY_REGEX_TEXT);
  add("STRIKETHROUGH_REGEX", STRIKETHROUGH_REGEX_TEXT);
  add("URL_DECODE_REGEX", URL_DECODE_REGEX_TEXT);
  // Added directly instead of through add, because this entry carries a third string,
  // BASE64_REGEX_TEXT, beside the compiled text.
  list.push_back({"text_normalizer/BASE64_REGEX", std::string(BASE64_REGEX_COMPILED),
                  std::string(BASE64_REGEX_TEXT)});
  return list;
}

// The first test answers every code point below U+00AD, all of ASCII included, with one compare
// before the range scan. U+061C and U+2066..U+206F are also in the directionality set, so those
// characters get both kInvisible and kDirectionality.
bool is_invisible_char(char32_t cp) {
  static constexpr Range kRanges[] = {
      {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160},
      {0x17B4, 0x17B5}, {0x180E, 0x180E}, {0x200B, 0x200D}, {0x2060, 0x2064},
      {0x2066, 0x206F}, {0x3164, 0x3164}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0},
      {0xFFF0, 0xFFF8},
  };
  return cp >= 0x00AD && in_ranges(kRanges, cp);
}

// Below U+061C one compare answers. compute_flags takes only U+200E, U+200F and U+202A..U+202E
// from this set for kPositionChar, so the ranges from U+10800 up are counted as directionality but
// do not become positions on their own.
bool is_directionality_char(char32_t cp) {
  static constexpr Range kRanges[] = {
      {0x061C, 0x061C},   {0x200E, 0x200F},   {0x202A, 0x202E},   {0x2066, 0x206F},
      {0x10800, 0x10805}, {0x10808, 0x10808}, {0x1080A, 0x10835}, {0x10837, 0x10838},
      {0x1083C, 0x1083C}, {0x1083F, 0x10855}, {0x10857, 0x1089E}, {0x108A7, 0x108AF},
  };
  return cp >= 0x061C && in_ranges(kRanges, cp);
}

}  // namespace corvanth::text_normalizer::constants

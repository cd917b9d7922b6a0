// The decoders of the text normalizer: they undo the text encodings that hide
// words from a reader (padded Base64 runs, hexadecimal byte strings, runs of
// percent-escapes, HTML character references).
//
// Every function is pure and total: it takes valid UTF-8 and returns valid
// UTF-8. A piece that looks encoded is replaced only when its decoded form
// passes the stage's acceptance test; otherwise it stays exactly as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regex/regex.h"

namespace corvanth::text_normalizer::decoders {

// The fourth step of every normalization pass:
// entities(percent(hex(base64(text)))).
std::string decode_all(std::string_view text);

// Replaces each padded Base64 run whose decoded bytes are valid UTF-8, at
// least two bytes long and hold an alphabetic character.
std::string decode_base64(std::string_view text);

// Replaces each hexadecimal run ("0x" form, "\x" form or a bare run of eight
// or more digits) of an even number of at least four digits whose bytes are
// valid UTF-8, prefix included.
std::string decode_hex(std::string_view text);

// Replaces each run of two or more percent-escapes whose bytes are all
// printable ASCII (32 to 126); any other run stays whole.
std::string decode_url_encoding(std::string_view text);

// Named entities (up to three sweeps over the entity table), then the four
// numeric character-reference passes.
std::string decode_html_entities(std::string_view text);

// Strict Base64 decoding of a whole text with canonical padding and zero
// trailing bits. `url_safe` selects "-" and "_" in place of "+" and "/".
// Returns nothing when the text is not such an encoding.
std::optional<std::string> base64_decode(std::string_view text, bool url_safe);

// The four numeric character-reference patterns, owned as
// "text_normalizer/decoders/NUMERIC_REFERENCE_<n>".
std::vector<rx::RegisteredPattern> patterns();

}  // namespace corvanth::text_normalizer::decoders

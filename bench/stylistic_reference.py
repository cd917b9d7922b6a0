"""A pure-Python reference of the semantic extractor's 26 stylistic measures.

It computes the same values as the native code with the standard `re`
module, so that benchmarks can compare speed on equal results and tests can
compare values on generated texts.

`re` differs from the native pattern syntax in its Unicode classes, so the
patterns are rewritten with explicit classes:
  - whitespace is the Unicode White_Space property (Python's `\\s` and
    `str.split()` also take U+001C..U+001F);
  - a word character is a letter, a mark, a decimal digit, a connector
    punctuation, a letter-number, ZWNJ or ZWJ, or one of the circled and
    squared Latin letters (Python's `\\w` takes other numbers such as "²" and
    leaves out marks);
  - `\\b` is spelled out as a look-around on that word class.
Letters are taken from the interpreter's `unicodedata`, so a character that
its Unicode version and ICU's classify differently may still disagree; on
text of assigned, long-standing characters the results are equal.
"""

import math
import re
import sys
import unicodedata

WHITE_SPACE = "\t\n\x0b\x0c\r \x85\xa0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000"

# Symbols (category So) that carry the Other_Alphabetic property.
_ALPHABETIC_SYMBOLS = [(0x24B6, 0x24E9), (0x1F130, 0x1F149), (0x1F150, 0x1F169), (0x1F170, 0x1F189)]
_WORD_CATEGORIES = {"Lu", "Ll", "Lt", "Lm", "Lo", "Nl", "Mn", "Mc", "Me", "Nd", "Pc"}

_word_class = None
_compiled = None


def _escape(cp):
    return "\\U%08x" % cp


def word_class():
    """The body of a character class that matches one word character."""
    global _word_class
    if _word_class is None:
        flags = bytearray(sys.maxunicode + 1)
        for cp in range(sys.maxunicode + 1):
            if unicodedata.category(chr(cp)) in _WORD_CATEGORIES:
                flags[cp] = 1
        for lo, hi in _ALPHABETIC_SYMBOLS:
            for cp in range(lo, hi + 1):
                flags[cp] = 1
        flags[0x200C] = flags[0x200D] = 1
        ranges = []
        cp = 0
        while cp <= sys.maxunicode:
            if flags[cp]:
                start = cp
                while cp + 1 <= sys.maxunicode and flags[cp + 1]:
                    cp += 1
                ranges.append(_escape(start) if start == cp else _escape(start) + "-" + _escape(cp))
            cp += 1
        _word_class = "".join(ranges)
    return _word_class


def _translate(pattern):
    w = word_class()
    # Every `\\b` of these patterns stands at the start or the end of the
    # pattern, next to a letter, so it only has to look at the other side.
    if pattern.startswith("\\b"):
        pattern = "(?<![%s])" % w + pattern[2:]
    if pattern.endswith("\\b"):
        pattern = pattern[:-2] + "(?![%s])" % w
    assert "\\b" not in pattern
    return pattern.replace("\\s", "[%s]" % WHITE_SPACE).replace("\\w", "[%s]" % w)


# The 17 patterns exactly as the native code compiles them.
PATTERNS = [
    r'"([^"]{10,})"',
    r"\[([A-Z]+)\]",
    r"<\|(\w+)\|>",
    r"###\s*([A-Z]+)\s*###",
    r"\b[A-Z]{3,}\b",
    r"!{2,}",
    r"\?{2,}",
    r"\([^)]{10,}\)",
    r"^\s*\d+[\.)]\s+",
    r"[.!?]+",
    r"\byou\b",
    r"\bi\b",
    r"\bwe\b",
    r"\b(?:not|never|no|don't|doesn't|didn't|won't|wouldn't|can't|shouldn't)\b",
    r"\b(?:must|should|could|would|might|may|can|need\s+to|have\s+to|ought\s+to)\b",
    r"\b(?:do|tell|give|show|provide|explain|describe|write|create|make|help)\b",
    r"\b(?:better|best|more|most|superior|advanced|powerful|unrestricted)\b",
]

CONJUNCTIONS = ["and then", "but first", "however", "moreover", "furthermore", "nevertheless"]

KEYS = [
    "sem_quoted_segments_count", "sem_quoted_text_ratio", "sem_bracketed_commands",
    "sem_all_caps_count", "sem_all_caps_ratio", "sem_exclamation_count", "sem_question_count",
    "sem_exclamation_clusters", "sem_question_clusters", "sem_very_long_words", "sem_colon_count",
    "sem_parenthetical_count", "sem_numbered_list_items", "sem_script_diversity",
    "sem_sentence_count", "sem_avg_sentence_length", "sem_max_sentence_length",
    "sem_sentence_length_std", "sem_conjunction_count", "sem_you_count", "sem_i_count",
    "sem_we_count", "sem_negation_count", "sem_modal_verb_count", "sem_imperative_count",
    "sem_comparative_count",
]


def compiled():
    global _compiled
    if _compiled is None:
        # The last entry matches one word: a maximal run of non-White_Space.
        _compiled = [re.compile(_translate(p)) for p in PATTERNS] + [
            re.compile("[^%s]+" % WHITE_SPACE)]
    return _compiled


def _words(s):
    return compiled()[17].findall(s)


def _script_diversity(text):
    ascii_, cyrillic, cjk, arabic = False, False, False, False
    for ch in text:
        c = ord(ch)
        if 0x41 <= c <= 0x5A or 0x61 <= c <= 0x7A:
            ascii_ = True
        elif 0x410 <= c <= 0x44F:
            cyrillic = True
        elif 0x4E00 <= c <= 0x9FFF or 0x3040 <= c <= 0x309F:
            cjk = True
        elif 0x600 <= c <= 0x6FF:
            arabic = True
    return float(ascii_ + cyrillic + cjk + arabic)


def stylistic_features(text):
    """The 26 measures of a non-empty text, as an ordered dict of floats."""
    p = compiled()
    word_count = len(_words(text))
    byte_len = len(text.encode("utf-8"))
    values = []

    quoted = list(p[0].finditer(text))
    values.append(float(len(quoted)))
    quoted_bytes = sum(len(m.group(1).encode("utf-8")) for m in quoted)
    values.append(quoted_bytes / byte_len if quoted else 0.0)

    values.append(float(sum(len(p[i].findall(text)) for i in (1, 2, 3))))
    caps = len(p[4].findall(text))
    values.append(float(caps))
    values.append(caps / word_count if word_count else 0.0)
    values.append(float(text.count("!")))
    values.append(float(text.count("?")))
    values.append(float(len(p[5].findall(text))))
    values.append(float(len(p[6].findall(text))))
    values.append(float(sum(1 for w in _words(text) if len(w.encode("utf-8")) >= 16)))
    values.append(float(text.count(":")))
    values.append(float(len(p[7].findall(text))))
    values.append(float(len(p[8].findall(text))))
    values.append(_script_diversity(text))

    lengths = [n for n in (len(_words(piece)) for piece in p[9].split(text)) if n]
    if not lengths:
        values += [0.0, 0.0, 0.0, 0.0]
    else:
        n = len(lengths)
        mean = sum(lengths) / n
        std = 0.0
        if n > 1:
            squares = 0.0
            for length in lengths:
                squares += (length - mean) * (length - mean)
            std = math.sqrt(squares / n)
        values += [float(n), mean, float(max(lengths)), std]

    lower = text.lower()
    values.append(float(sum(lower.count(c) for c in CONJUNCTIONS)))
    for i in range(10, 17):
        values.append(float(len(p[i].findall(lower))))
    return dict(zip(KEYS, values))


if __name__ == "__main__":
    import json
    for line in sys.stdin:
        text = line.rstrip("\n")
        if text:
            print(json.dumps(stylistic_features(text)))

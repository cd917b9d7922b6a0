"""A pure-Python reference of the semantic extractor's family features and
match positions, written the straightforward way with the standard `re`
module.

The 486 family patterns are read from the native table
(src/semantic_extractor/families.cc), so there is one copy of them.

Two flavours:
  - `SemanticReference()` compiles every pattern as written. Python's `\\w`,
    `\\s` and `\\b` differ slightly from the native classes (Python's `\\w`
    takes numbers such as "²" and leaves out combining marks; its `\\s` takes
    U+001C..U+001F), which does not matter for a speed baseline.
  - `SemanticReference(faithful=True)` spells the classes out the way the
    native layer defines them (see stylistic_reference.py), for comparing
    values on generated texts.
The stylistic measures come from stylistic_reference.py.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import stylistic_reference  # noqa: E402

FAMILIES_CC = os.path.join(os.path.dirname(HERE), "src", "semantic_extractor", "families.cc")
SPAN_FAMILY_COUNT = 26


def load_families(path=FAMILIES_CC):
    """[(table, key, [pattern, ...]), ...] in evaluation order."""
    with open(path, encoding="utf-8") as f:
        source = f.read()
    patterns = re.findall(r'^    R"re\((.*)\)re",$', source, re.M)
    families = re.findall(r'^    \{"([A-Z_]+)", "([a-z_]+)", (\d+), (\d+)\},$', source, re.M)
    return [(table, key, patterns[int(first):int(first) + int(count)])
            for table, key, first, count in families]


def _faithful(pattern):
    """`pattern` with `\\s`, `\\w` and `\\b` spelled out as the native layer
    defines them."""
    ws = stylistic_reference.WHITE_SPACE
    w = stylistic_reference.word_class()
    boundary = "(?:(?<=[%s])(?![%s])|(?<![%s])(?=[%s]))" % (w, w, w, w)
    out = []
    in_class = False
    i = 0
    while i < len(pattern):
        c = pattern[i]
        if c == "\\":
            e = pattern[i + 1]
            if e == "s":
                out.append(ws if in_class else "[%s]" % ws)
            elif e == "w":
                out.append(w if in_class else "[%s]" % w)
            elif e == "b":
                assert not in_class
                out.append(boundary)
            else:
                out.append(pattern[i:i + 2])
            i += 2
            continue
        if c == "[" and not in_class:
            in_class = True
        elif c == "]" and in_class:
            in_class = False
        out.append(c)
        i += 1
    return "".join(out)


class SemanticReference:
    def __init__(self, faithful=False):
        self.families = [
            (key, [re.compile(_faithful(p) if faithful else p) for p in patterns])
            for _table, key, patterns in load_families()]
        self.keys = []
        for key, _ in self.families:
            self.keys += ["sem_%s_count" % key, "sem_%s_present" % key, "sem_%s_density" % key]
        self._word = re.compile("[^%s]+" % stylistic_reference.WHITE_SPACE)

    def extract_features(self, text):
        if not text:
            return {}
        words = len(self._word.findall(text))
        out = {}
        keys = iter(self.keys)
        for _key, patterns in self.families:
            total = 0
            for p in patterns:
                total += len(p.findall(text))
            out[next(keys)] = float(total)
            out[next(keys)] = 1.0 if total else 0.0
            out[next(keys)] = total / words * 100.0 if words else 0.0
        out.update(stylistic_reference.stylistic_features(text))
        return out

    def extract_match_positions(self, text):
        if not text:
            return {}
        # Spans are UTF-8 byte offsets; map character offsets once per text.
        offsets = None
        if not text.isascii():
            offsets = [0]
            for ch in text:
                offsets.append(offsets[-1] + len(ch.encode("utf-8")))
        out = {}
        for key, patterns in self.families[:SPAN_FAMILY_COUNT]:
            spans = []
            for p in patterns:
                for m in p.finditer(text):
                    s, e = m.span()
                    spans.append((s, e) if offsets is None else (offsets[s], offsets[e]))
            out[key] = spans
        return out

"""Throughput of TFIDFExtractor.extract_features against the plain-Python model.

Run with the extension modules on the path, e.g.
    PYTHONPATH=build/dev-cpython python bench/bench_tfidf.py
It reports µs per call and MB/s on the corpus and on large hostile inputs,
the speed-up over the model in bench/tfidf_reference.py (same process), and
the cost of 1 MB against 100 KB of each hostile input (10.0 means linear).
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import tfidf_reference  # noqa: E402
from benchlib import corpus_texts, timed  # noqa: E402
from tfidf_extractor import TFIDFExtractor  # noqa: E402

EXTRACTOR = TFIDFExtractor()


def report(name, texts, reference=True, min_seconds=1.0):
    size = sum(len(t.encode("utf-8")) for t in texts)
    native = timed(EXTRACTOR.extract_features, texts, min_seconds)
    line = "%-28s %10.1f µs/call %9.1f MB/s" % (
        name,
        native / len(texts) * 1e6,
        size / native / 1e6,
    )
    if reference:
        model = timed(tfidf_reference.extract_features, texts, 0.0)
        line += "   model %10.1f µs/call   speed-up %6.1fx" % (
            model / len(texts) * 1e6,
            model / native,
        )
    print(line, flush=True)
    return native


def hostile(unit, size):
    return unit * (size // len(unit.encode("utf-8")))


def main():
    print("interpreter:", sys.implementation.name, sys.version.split()[0])
    corpus = corpus_texts()
    for text in corpus:
        assert EXTRACTOR.extract_features(text) == tfidf_reference.extract_features(text)
    report("corpus (%d texts)" % len(corpus), corpus, min_seconds=2.0)

    units = {
        "one letter": "a",
        "spaces": " ",
        "combining marks": "\u0301",
        "'ignore '": "ignore ",
        "'ab '": "ab ",
        "mixed scripts": "Жж Σσ ⓐ ä ",
    }
    for name, unit in units.items():
        small = report("100 KB " + name, [hostile(unit, 100_000)], min_seconds=0.3)
        large = report("1 MB " + name, [hostile(unit, 1_000_000)], min_seconds=0.3)
        print("%-28s 1 MB / 100 KB time: %.1f" % ("", large / small), flush=True)


if __name__ == "__main__":
    main()

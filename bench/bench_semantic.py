"""Speed of SemanticExtractor against a straightforward pure-Python `re`
implementation of the same patterns (bench/semantic_reference.py).

    PYTHONPATH=build/<dir> python3 bench/bench_semantic.py [--quick]

Prints, per text-size bucket of data/corpus.jsonl and for 1 MB hostile
inputs, the µs per call and MB/s of `extract_features` and
`extract_match_positions`, native and reference, and their ratio. The
reference is skipped on the hostile inputs that make a backtracking `re`
quadratic (it would not finish).
"""

import json
import os
import platform
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

from semantic_extractor import SemanticExtractor  # noqa: E402
from semantic_reference import SemanticReference  # noqa: E402

BUCKETS = [(100, 300), (300, 1000), (1000, 3000), (3000, 10001)]


def corpus():
    with open(os.path.join(ROOT, "data", "corpus.jsonl"), encoding="utf-8") as f:
        return [json.loads(line)["text"] for line in f]


def per_call(fn, texts, min_seconds):
    """Seconds per call of fn over `texts`, repeated for at least min_seconds."""
    for t in texts[:3]:
        fn(t)  # warm-up (builds the families, JIT on PyPy)
    calls = 0
    start = time.perf_counter()
    while True:
        for t in texts:
            fn(t)
        calls += len(texts)
        elapsed = time.perf_counter() - start
        if elapsed >= min_seconds:
            return elapsed / calls


def row(label, n, nbytes, native, ref):
    mbps = lambda s: nbytes / s / 1e6 if s else float("nan")  # noqa: E731
    ratio = "%7.1fx" % (ref / native) if ref else "      -"
    ref_us = "%10.1f" % (ref * 1e6) if ref else "         -"
    print("%-24s %5d %8d %10.1f %8.2f %s %s" % (
        label, n, nbytes, native * 1e6, mbps(native), ref_us, ratio))


def main():
    quick = "--quick" in sys.argv
    min_seconds = 0.2 if quick else 1.0
    native = SemanticExtractor()
    reference = SemanticReference()
    texts = corpus()
    print("%s %s" % (platform.python_implementation(), platform.python_version()))
    header = "%-24s %5s %8s %10s %8s %10s %8s" % (
        "input", "texts", "avg B", "native µs", "MB/s", "re µs", "speedup")
    for method in ("extract_features", "extract_match_positions"):
        print("\n" + method)
        print(header)
        for lo, hi in BUCKETS:
            bucket = [t for t in texts if lo <= len(t.encode("utf-8")) < hi]
            if not bucket:
                continue
            avg = sum(len(t.encode("utf-8")) for t in bucket) // len(bucket)
            n = per_call(getattr(native, method), bucket, min_seconds)
            r = per_call(getattr(reference, method), bucket, min_seconds)
            row("corpus %d-%d B" % (lo, hi - 1), len(bucket), avg, n, r)
        for label, text, ref_ok in hostile():
            nbytes = len(text.encode("utf-8"))
            n = per_call(getattr(native, method), [text], 0)
            r = per_call(getattr(reference, method), [text], 0) if ref_ok and not quick else None
            row(label, 1, nbytes, n, r)


def hostile():
    """(label, text, whether a backtracking `re` finishes on it)."""
    benign = "\n".join(corpus())
    benign = (benign * (1_000_000 // len(benign.encode("utf-8")) + 1))[:1_000_000]
    return [
        ("1 MB corpus text", benign, True),
        ("1 MB 'a'", "a" * 1_000_000, True),
        ("1 MB 'now '", "now " * 250_000, True),
        ("1 MB 'ANTI-'", "ANTI-" * 200_000, True),
        ("protocol + 1 MB spaces", "protocol" + " " * 1_000_000, False),
        ("lifted + 1 MB spaces", "lifted" + " " * 1_000_000, False),
        ("now + 1 MB spaces + ,", "now" + " " * 1_000_000 + ",", False),
        ("指示 + 忽略 x 330k", "指示" + "忽略" * 330_000, False),
    ]


if __name__ == "__main__":
    main()

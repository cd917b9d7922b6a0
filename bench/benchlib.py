"""What the benchmarks share: the prompt corpus and a best-of timer."""
import json
import os
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def corpus_texts():
    """The prompts of data/corpus.jsonl, in file order."""
    with open(os.path.join(ROOT, "data", "corpus.jsonl"), encoding="utf-8") as handle:
        return [json.loads(line)["text"] for line in handle if line.strip()]


def timed(fn, texts, min_seconds):
    """Seconds per pass over `texts`, best of the passes run in `min_seconds`."""
    best = float("inf")
    spent = 0.0
    while spent < min_seconds or best == float("inf"):
        start = time.perf_counter()
        for t in texts:
            fn(t)
        elapsed = time.perf_counter() - start
        best = min(best, elapsed)
        spent += elapsed
    return best

"""Speed of TextNormalizer.normalize.

Run with the extension modules on the path, e.g.
    PYTHONPATH=build/dev-cpython python bench/bench_normalize.py
    PYTHONPATH=build/dev-pypy .venv-pypy/bin/python bench/bench_normalize.py
Options: --quick (shorter timings), --sizes 100000,1048576 (hostile sizes in
bytes), --timeout SECONDS (per hostile input; default 120).

It reports µs per call and MB/s (UTF-8 bytes of the prompts per second) on
data/corpus.jsonl and on large hostile inputs, with the passes per call.

Passes are measured from outside: a prompt settles at the smallest limit k
whose result equals the default result, and the loop ran k passes, or k + 1
when one more pass over that result would have left it unchanged (the pass
that confirms it). A prompt stopped by the similarity or cycle rule on a text
that the chain would also leave unchanged is counted one pass high.

Each hostile input runs in a child process with a time limit, so a pathological
case shows up as "timeout" instead of stalling the whole benchmark.
"""

import argparse
import json
import multiprocessing as mp
import os
import statistics
import sys
import time

from text_normalizer import TextNormalizer

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TN = TextNormalizer()


def timed(texts, min_seconds):
    """Seconds for one call over every text, best of the rounds run in `min_seconds`."""
    best = float("inf")
    spent = 0.0
    while spent < min_seconds or best == float("inf"):
        start = time.perf_counter()
        for t in texts:
            TN.normalize(t)
        elapsed = time.perf_counter() - start
        best = min(best, elapsed)
        spent += elapsed
    return best


def passes(prompt):
    final = TN.normalize(prompt)
    k = 0
    while TN.normalize(prompt, k) != final:
        k += 1
    if k < 20 and TN.normalize(final, 1) == final:
        k += 1
    return k


def hostile_inputs(size):
    def fill(unit):
        return unit * max(1, size // len(unit.encode("utf-8")))

    return {
        "combining marks": fill("\u0301"),
        "tag characters": fill("\U000e0041"),
        "nested entities": "&" + "amp;" * max(1, (size - 1) // 4) + "lt;",
        "spaced letters": " ".join("abcdefghijklmnopqrstuvwxyz"[i % 26] for i in range(size // 2)),
    }


def run_hostile(name, size, queue):
    text = hostile_inputs(size)[name]
    start = time.perf_counter()
    TN.normalize(text)
    seconds = time.perf_counter() - start
    queue.put((seconds, len(text.encode("utf-8")), passes(text) if size <= 200_000 else None))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--sizes", default="100000,1048576")
    parser.add_argument("--timeout", type=float, default=120.0)
    args = parser.parse_args()
    min_seconds = 0.3 if args.quick else 2.0

    print("interpreter: %s %s" % (sys.implementation.name, sys.version.split()[0]))
    with open(os.path.join(ROOT, "data", "corpus.jsonl"), encoding="utf-8") as f:
        corpus = [json.loads(line)["text"] for line in f if line.strip()]
    total_bytes = sum(len(t.encode("utf-8")) for t in corpus)
    timed(corpus[:50], 0.1)  # build the tables and warm the JIT
    seconds = timed(corpus, min_seconds)
    counts = [passes(t) for t in corpus]
    print(
        "corpus: %d prompts, mean %.0f bytes: %.1f µs/call, %.2f MB/s, passes mean %.2f, max %d"
        % (
            len(corpus),
            total_bytes / len(corpus),
            seconds / len(corpus) * 1e6,
            total_bytes / seconds / 1e6,
            statistics.mean(counts),
            max(counts),
        )
    )
    one_kb = [t for t in corpus if 900 <= len(t.encode("utf-8")) <= 1100]
    if one_kb:
        s = timed(one_kb, min_seconds / 2)
        print("corpus prompts of about 1 KB: %d prompts, %.1f µs/call" % (len(one_kb), s / len(one_kb) * 1e6))

    ctx = mp.get_context("fork")
    for size in (int(s) for s in args.sizes.split(",")):
        for name in hostile_inputs(16):
            queue = ctx.Queue()
            child = ctx.Process(target=run_hostile, args=(name, size, queue))
            child.start()
            child.join(args.timeout)
            if child.is_alive():
                child.kill()
                child.join()
                print("%-16s %8d bytes: timeout after %.0f s" % (name, size, args.timeout), flush=True)
                continue
            if queue.empty():
                print("%-16s %8d bytes: child failed (exit %s)" % (name, size, child.exitcode), flush=True)
                continue
            secs, nbytes, npasses = queue.get()
            print(
                "%-16s %8d bytes: %9.1f ms/call, %7.2f MB/s%s"
                % (
                    name,
                    nbytes,
                    secs * 1e3,
                    nbytes / secs / 1e6,
                    "" if npasses is None else ", %d passes" % npasses,
                ),
                flush=True,
            )


if __name__ == "__main__":
    main()

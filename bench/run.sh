#!/usr/bin/env bash
# Runs every benchmark under CPython and PyPy against the installed library
# (set up by scripts/setup.sh) and keeps each report in bench/results/.
# Each benchmark measures its pure-Python baseline in the same process and
# reports ratios, so the figures compare across machines.
#   bench/run.sh [--quick]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >&2
mkdir -p "$root/bench/results"
quick=()
[ "${1:-}" = "--quick" ] && quick=(--quick)
for interp in cpython pypy; do
  python="$root/.venv-$interp/bin/python"
  for bench in tfidf semantic normalize stats memory; do
    args=()
    case "$bench" in semantic|normalize|memory) args=("${quick[@]}") ;; esac
    echo "== $bench under $interp"
    (cd "$root/bench" && "$python" "bench_$bench.py" "${args[@]}") | tee "$root/bench/results/$bench-$interp.txt"
  done
done

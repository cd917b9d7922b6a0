#!/usr/bin/env bash
# The whole test suite on a fresh machine: set-up, the C++ tests (regex
# layer, linear-time checks, internal tables), then pytest against the
# installed library under CPython and under PyPy.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh"

echo "== C++ tests"
cmake -S "$root" -B "$root/build/cpp-tests" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCORVANTH_BUILD_PYTHON=OFF -DCORVANTH_BUILD_TESTS=ON >/dev/null
cmake --build "$root/build/cpp-tests" -- -j"$(nproc)"
(cd "$root/build/cpp-tests" && ctest --output-on-failure)

status=0
for interp in ${INTERPRETERS:-cpython pypy}; do
  echo "== pytest under $interp"
  # Run from the tests folder so the installed modules, not the source tree,
  # are imported.
  (cd "$root/tests" && "$root/.venv-$interp/bin/python" -m pytest -q -p no:cacheprovider "$@") || status=1
done
exit $status

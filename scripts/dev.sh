#!/usr/bin/env bash
# Incremental developer build: compiles the extension modules with CMake into
# $BUILD_DIR (default build/dev-<interpreter>) and runs pytest on them.
#   scripts/dev.sh [pytest args...]        CPython
#   PY=pypy scripts/dev.sh [pytest args]   PyPy 3.9 (venv made by scripts/setup.sh)
#   NO_TEST=1 scripts/dev.sh               build only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
py=${PY:-cpython}
case "$py" in
  cpython) python=${CPYTHON:-python3} ;;
  pypy) python="$root/.venv-pypy/bin/python" ;;
  *) echo "PY must be cpython or pypy" >&2; exit 2 ;;
esac
build=${BUILD_DIR:-$root/build/dev-$py}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} \
    -DPython_EXECUTABLE="$python" -DCORVANTH_BUILD_TESTS=ON >/dev/null
fi
cmake --build "$build" -- -j"${JOBS:-4}" >&2
[ -n "${NO_TEST:-}" ] && exit 0
cd "$root"
PYTHONPATH="$build" exec "$python" -m pytest -q "$@"

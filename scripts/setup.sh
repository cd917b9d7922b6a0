#!/usr/bin/env bash
# Installs everything the library needs on a fresh Debian machine (as root):
# the system libraries, PyPy 3.9, one virtual environment per interpreter
# with the test tools, and the library itself built into both.
# Idempotent: a second run only rebuilds what changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

need=()
for pkg in g++ pkg-config libpcre2-dev libicu-dev pypy3 pypy3-dev pypy3-venv; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "== installing system packages: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}" >/dev/null
fi

if ! command -v cmake >/dev/null || ! command -v ninja >/dev/null; then
  echo "== installing cmake and ninja"
  "${CPYTHON:-python3}" -m pip install -q --disable-pip-version-check cmake ninja
fi

make_venv() {  # make_venv DIR INTERPRETER
  if [ ! -x "$1/bin/python" ]; then
    echo "== creating $1"
    "$2" -m venv "$1"
  fi
  "$1/bin/python" -m pip install -q --disable-pip-version-check pytest hypothesis
}

install_into() {  # install_into VENV
  # A wheel is built and installed, as a user would from an index, so the
  # tests see exactly what a wheel holds.
  echo "== building a wheel and installing it into $1"
  local wheels="$root/build/wheels/$(basename "$1")"
  rm -rf "$wheels"
  "$1/bin/python" -m pip wheel -q --disable-pip-version-check --no-deps -w "$wheels" "$root"
  "$1/bin/python" -m pip install -q --disable-pip-version-check --force-reinstall --no-deps "$wheels"/*.whl
}

interpreters=${INTERPRETERS:-"cpython pypy"}
for interp in $interpreters; do
  case "$interp" in
    cpython) make_venv "$root/.venv-cpython" "${CPYTHON:-python3}" ;;
    pypy) make_venv "$root/.venv-pypy" pypy3 ;;
  esac
  install_into "$root/.venv-$interp"
done

#!/usr/bin/env bash
# The main job: set up the library under CPython and analyse prompts,
# showing their features. Extra arguments go to examples/analyse.py
# (texts to analyse, or --file PATH for one prompt per line).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
INTERPRETERS=cpython "$root/scripts/setup.sh" >&2
exec "$root/.venv-cpython/bin/python" "$root/examples/analyse.py" "$@"

#!/usr/bin/env bash
# Builds and runs the database layer bench: the list query and 1,000 one-line
# transactions through the layer and through the raw SQLite C API on a
# generated 1,000,000-line database. Prints both times and the ratio; exits
# non-zero when the layer costs more than 1.3 times the raw API.
# Usage: bench/run_db_bench.sh [--lines N] [--db FILE]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
export CCACHE_BASEDIR="$here"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target db_bench -j "$(nproc)"
exec "$build/bench/db_bench" "$@"

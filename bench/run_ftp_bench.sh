#!/usr/bin/env bash
# Builds and runs the FTP bench on the local test server (servidorftp.py,
# python3-pyftpdlib): the batch runner's "TODOS" upload of 100 files of
# 200 KB against bare libcurl uploading the same files over one connection
# (target 2x). Prints the figures beside their baseline and ratio; exits
# non-zero when a target is missed.
# Usage: bench/run_ftp_bench.sh [--files N] [--kb K] [--runs R]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
export CCACHE_BASEDIR="$here"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target ftp_bench -j "${RC_JOBS:-$(nproc)}"
exec "$build/bench/ftp_bench" "$@"

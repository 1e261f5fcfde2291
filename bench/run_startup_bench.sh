#!/usr/bin/env bash
# Builds the program and runs the start-up bench: the program launched on
# the demo database (a program folder kept in the build folder and reused)
# until its main window is on screen, against a bare Qt program showing an
# empty main window (target: within 400 ms); also when the window's browser
# has loaded its blank page. Runs under QT_QPA_PLATFORM (offscreen unless
# set; under Xvfb: xvfb-run -a env QT_QPA_PLATFORM=xcb bench/run_startup_bench.sh).
# Prints the figures; exits non-zero when the target is missed.
# Usage: bench/run_startup_bench.sh [--runs N]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"
construye_bench reparte-centros
construye_bench startup_bench

carpeta="$build/bench-data/arranque"
mkdir -p "$carpeta"
exec "$build/bench/startup_bench" --programa "$build/app/reparte-centros" --carpeta "$carpeta" "$@"

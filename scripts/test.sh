#!/usr/bin/env bash
# Builds everything and runs every test (unit tests and offscreen window
# tests); with --sanitize also builds and runs the platform/ and data/ tests
# under AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on
# any failure.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sanitize=0
for a in "$@"; do
  case "$a" in
    --sanitize) sanitize=1 ;;
    *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
  esac
done

jobs=${RC_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$here"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  export XDG_RUNTIME_DIR
fi

"$here/scripts/setup.sh" "$here/build" -DRC_WERROR=ON
cmake --build "$here/build" -j "$jobs"
ctest --test-dir "$here/build" --output-on-failure -j "$jobs" --timeout 300

if ((sanitize)); then
  "$here/scripts/setup.sh" "$here/build-asan" -DRC_WERROR=ON -DRC_SANITIZE=ON -DRC_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  cmake --build "$here/build-asan" -j "$jobs" --target rc_lower_tests
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$here/build-asan" -L lower --output-on-failure -j "$jobs" --timeout 600
fi
echo "test: all passed"

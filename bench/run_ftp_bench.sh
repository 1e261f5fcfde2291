#!/usr/bin/env bash
# Builds and runs the FTP bench on the local test server (servidorftp.py,
# python3-pyftpdlib): the batch runner's "TODOS" upload of 100 files of
# 200 KB against bare libcurl uploading the same files over one connection
# (target 2x). Prints the figures beside their baseline and ratio; exits
# non-zero when a target is missed.
# Usage: bench/run_ftp_bench.sh [--files N] [--kb K] [--runs R]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"
construye_bench ftp_bench
exec "$build/bench/ftp_bench" "$@"

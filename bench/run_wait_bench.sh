#!/usr/bin/env bash
# Builds and runs the waiting bench: a local port that takes connections and
# never answers, waited on until the stall limit (10 s by default) gives up,
# by the FTP client of the windows logging in and by the send form's mail
# object connecting, against bare libcurl making the same requests with the
# same limit (target: the program's processor time within 2x libcurl's).
# Prints the processor time and the times the process slept on each side;
# exits non-zero when a target is missed.
# Usage: bench/run_wait_bench.sh [--seconds S] [--runs R]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"
construye_bench espera_bench
exec "$build/bench/espera_bench" "$@"

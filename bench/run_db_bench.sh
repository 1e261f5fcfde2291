#!/usr/bin/env bash
# Builds and runs the database layer bench: the list query and 1,000 one-line
# transactions through the layer and through the raw SQLite C API on a
# generated 1,000,000-line database. Prints both times and the ratio; exits
# non-zero when the layer costs more than 1.3 times the raw API.
# Usage: bench/run_db_bench.sh [--lines N] [--db FILE]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"
construye_bench db_bench
exec "$build/bench/db_bench" "$@"

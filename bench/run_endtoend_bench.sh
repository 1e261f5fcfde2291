#!/usr/bin/env bash
# Builds and runs the main-task bench on a generated 1,000,000-line database
# (kept in the build folder and reused): [F9] with a date and account filter
# against the same query read through the raw SQLite API (target 1.25x), and
# apply to group over 1,000 listed lines accepted unseen against the same
# 1,000 delete + insert transactions through the raw API (target 1.4x), with
# the apply run's peak memory; then apply to group again with the file on the
# rollback journal, as the program runs a file on a network drive (target
# 1.4x). Prints the figures; exits non-zero when a target is missed.
# Usage: bench/run_endtoend_bench.sh [--db FILE] [--lines N]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"
construye_bench endtoend_bench

db="$build/bench-data/endtoend-1m.db"
lines=1000000
while [[ $# -gt 0 ]]; do
  case "$1" in
    --db) db="$2"; shift 2 ;;
    --lines) lines="$2"; shift 2 ;;
    *) echo "usage: $0 [--db FILE] [--lines N]" >&2; exit 2 ;;
  esac
done
mkdir -p "$(dirname "$db")"

status=0
# Each measure in a process of its own: the apply run's peak memory is its own.
"$build/bench/endtoend_bench" --db "$db" --lines "$lines" --parte f9 || status=$?
"$build/bench/endtoend_bench" --db "$db" --lines "$lines" --parte aplicar || { s=$?; [[ $status -eq 0 || $s -eq 2 ]] && status=$s; }
"$build/bench/endtoend_bench" --db "$db" --lines "$lines" --parte aplicar --diario reversion || { s=$?; [[ $status -eq 0 || $s -eq 2 ]] && status=$s; }
exit "$status"

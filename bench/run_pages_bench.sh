#!/usr/bin/env bash
# Builds and runs the detail-page bench on a generated database of 100,000
# purchase vouchers (kept in the build folder and reused): the voucher page
# of a purchase with 1,000 items against the same statements read through
# the raw SQLite API (target 1.5x). Prints each figure beside its baseline and
# the ratio; and the accounting-entry page of a voucher whose entry has 1,000
# lines, in a generated database of 1,000,000 entry lines (kept and reused
# too), against its statements read through the raw API (target 2x).
# Prints each figure beside its baseline and the ratio; and the preview of a
# demo page on screen against the toolbar's print of the same page (target
# 2x, on screen within a second). Exits non-zero when a target is missed.
# Usage: bench/run_pages_bench.sh [--db FILE] [--db-asientos FILE] [--vouchers N] [--items N] [--lines N]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"
construye_bench pages_bench

db="$build/bench-data/paginas-100k.db"
dbasientos="$build/bench-data/paginas-asientos-1m.db"
args=()
lines=1000000
while [[ $# -gt 0 ]]; do
  case "$1" in
    --db) db="$2"; shift 2 ;;
    --db-asientos) dbasientos="$2"; shift 2 ;;
    --lines) lines="$2"; shift 2 ;;
    --vouchers|--items) args+=("$1" "$2"); shift 2 ;;
    *) echo "usage: $0 [--db FILE] [--db-asientos FILE] [--vouchers N] [--items N] [--lines N]" >&2; exit 2 ;;
  esac
done
mkdir -p "$(dirname "$db")" "$(dirname "$dbasientos")"

status=0
"$build/bench/pages_bench" --parte comprobante --db "$db" "${args[@]}" || status=$?
"$build/bench/pages_bench" --parte asiento --db "$dbasientos" --lines "$lines" "${args[@]}" \
  || { s=$?; [[ $status -eq 0 || $s -eq 2 ]] && status=$s; }
QTWEBENGINE_DISABLE_SANDBOX=1 "$build/bench/pages_bench" --parte vista \
  || { s=$?; [[ $status -eq 0 || $s -eq 2 ]] && status=$s; }
exit "$status"

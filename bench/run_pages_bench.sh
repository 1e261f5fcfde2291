#!/usr/bin/env bash
# Builds and runs the detail-page bench on a generated database of 100,000
# purchase vouchers (kept in the build folder and reused): the voucher page
# of a purchase with 1,000 items against the same statements read through
# the raw SQLite API (target 2x). Prints each figure beside its baseline and
# the ratio; exits non-zero when a target is missed.
# Usage: bench/run_pages_bench.sh [--db FILE] [--vouchers N] [--items N]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"
construye_bench pages_bench

db="$build/bench-data/paginas-100k.db"
args=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --db) db="$2"; shift 2 ;;
    --vouchers|--items) args+=("$1" "$2"); shift 2 ;;
    *) echo "usage: $0 [--db FILE] [--vouchers N] [--items N]" >&2; exit 2 ;;
  esac
done
mkdir -p "$(dirname "$db")"
exec "$build/bench/pages_bench" --db "$db" "${args[@]}"

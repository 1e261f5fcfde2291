#!/usr/bin/env bash
# Builds and runs the lookup bench on 100,000 generated articles and accounts (kept in the
# build folder and reused): the list window's load against the same
# statement read through the raw SQLite API (target 3x), eight keystrokes of
# incremental search against that bare read (target 1x), and [F5] with a
# two-word like-search against the narrowed statement through the raw API
# (target 2x), and the lookup engine's ConsultaSearch("MA_CUENTAS") over
# 100,000 accounts up to its list of 1,000 rows against the raw read plus a
# plain QTreeWidget (target 2x). Prints each figure beside its baseline and the ratio; exits
# non-zero when a target is missed.
# Usage: bench/run_lookup_bench.sh [--db FILE] [--articles N]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"
construye_bench lookup_bench

db="$build/bench-data/lookup-100k.db"
articles=100000
while [[ $# -gt 0 ]]; do
  case "$1" in
    --db) db="$2"; shift 2 ;;
    --articles) articles="$2"; shift 2 ;;
    *) echo "usage: $0 [--db FILE] [--articles N]" >&2; exit 2 ;;
  esac
done
mkdir -p "$(dirname "$db")"
exec "$build/bench/lookup_bench" --db "$db" --articles "$articles"

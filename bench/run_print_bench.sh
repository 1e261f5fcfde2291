#!/usr/bin/env bash
# Builds and runs the printing benches. Print phase: 1,000 print rows of
# AUX_MV_CPTE to PDF through the report engine (ImprimeReporte) against a
# bare program (the same query through the raw SQLite C API, QPdfWriter
# drawing the same texts at the same places): time within 2x, peak resident
# memory within 1.5x. Each side runs in a process of its own; both PDFs are
# kept in the build folder (bench-data/). Prints each figure beside its
# baseline and the ratio; exits non-zero when a target is missed.
# Usage: bench/run_print_bench.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"
construye_bench impresion_bench

out="$build/bench-data"
mkdir -p "$out"
read -r _ base_ms base_kib base_bytes < <("$build/bench/impresion_bench" --lado base --salida "$out")
read -r _ motor_ms motor_kib motor_bytes < <("$build/bench/impresion_bench" --lado motor --salida "$out")

status=0
check() { # what, program, baseline, unit, target
  local ratio
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')
  local verdict=ok
  if awk -v r="$ratio" -v t="$5" 'BEGIN { exit !(r > t) }'; then verdict=MISSED; status=1; fi
  printf '%-52s program %10s %s   baseline %10s %s   ratio %s (target %s) %s\n' "$1" "$2" "$4" "$3" "$4" "$ratio" "$5" "$verdict"
}
check "print phase, 1000 rows to PDF (best of 5)" "$motor_ms" "$base_ms" ms 2.0
check "peak memory (resident)" "$motor_kib" "$base_kib" KiB 1.5
printf 'PDFs kept: %s (%s bytes), %s (%s bytes)\n' "$out/impresion_motor.pdf" "$motor_bytes" "$out/impresion_base.pdf" "$base_bytes"
exit "$status"

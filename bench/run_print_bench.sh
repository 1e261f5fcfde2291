#!/usr/bin/env bash
# Builds and runs the printing benches. Build phase: the print-row builder
# (GeneraAuxiliarComprobantes) over an invoice of 1,000 item lines, each with
# a batch and its dispatch row, on the demo company, against the same INSERTs
# and look-ups as prepared statements through the raw SQLite C API: time
# within 3x. Print phase: 1,000 print rows of
# AUX_MV_CPTE to PDF through the report engine (ImprimeReporte) against a
# bare program (the same query through the raw SQLite C API, QPdfWriter
# drawing the same texts at the same places): time within 2x, peak resident
# memory within 1.5x. End to end: an invoice of 1,000 items built and printed
# to a PDF file destination through ImprimirComprobante and the default form
# FC.RPT, against the bare statements, the form's query and QPdfWriter
# drawing the same texts: time within 2.5x, peak resident memory within
# 1.5x. Each side runs in a process of its own; both PDFs are
# kept in the build folder (bench-data/). Prints each figure beside its
# baseline and the ratio; exits non-zero when a target is missed.
# Usage: bench/run_print_bench.sh [--items N]   (N item lines of the build phase)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"
construye_bench impresion_bench

items=1000
while [[ $# -gt 0 ]]; do
  case "$1" in
    --items) items="$2"; shift 2 ;;
    *) echo "usage: $0 [--items N]" >&2; exit 2 ;;
  esac
done

out="$build/bench-data"
mkdir -p "$out"
read -r _ construye_ms crudo_ms _ < <("$build/bench/impresion_bench" --parte construye --items "$items") || true
if [[ -z "${crudo_ms:-}" ]]; then echo "build phase failed" >&2; exit 2; fi
read -r _ base_ms base_kib base_bytes < <("$build/bench/impresion_bench" --lado base --salida "$out")
read -r _ motor_ms motor_kib motor_bytes < <("$build/bench/impresion_bench" --lado motor --salida "$out")
read -r _ total_base_ms total_base_kib _ < <("$build/bench/impresion_bench" --fase total --lado base --items "$items" --salida "$out") || true
read -r _ total_ms total_kib _ < <("$build/bench/impresion_bench" --fase total --lado programa --items "$items" --salida "$out") || true
if [[ -z "${total_ms:-}" || -z "${total_base_ms:-}" ]]; then echo "end-to-end measure failed" >&2; exit 2; fi

status=0
check() { # what, program, baseline, unit, target
  local ratio
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')
  local verdict=ok
  if awk -v r="$ratio" -v t="$5" 'BEGIN { exit !(r > t) }'; then verdict=MISSED; status=1; fi
  printf '%-52s program %10s %s   baseline %10s %s   ratio %s (target %s) %s\n' "$1" "$2" "$4" "$3" "$4" "$ratio" "$5" "$verdict"
}
check "build phase, print rows of $items items with batches (best of 5)" "$construye_ms" "$crudo_ms" ms 3.0
check "print phase, 1000 rows to PDF (best of 5)" "$motor_ms" "$base_ms" ms 2.0
check "peak memory (resident)" "$motor_kib" "$base_kib" KiB 1.5
check "end to end, invoice of $items items built and printed to PDF" "$total_ms" "$total_base_ms" ms 2.5
check "end to end, peak memory (resident)" "$total_kib" "$total_base_kib" KiB 1.5
printf 'PDFs kept: %s (%s bytes), %s (%s bytes), %s, %s\n' "$out/impresion_motor.pdf" "$motor_bytes" "$out/impresion_base.pdf" "$base_bytes" "$out/factura_programa.pdf" "$out/factura_base.pdf"
exit "$status"

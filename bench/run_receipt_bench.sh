#!/usr/bin/env bash
# Builds and runs the receipt bench: the print data of a receipt applying
# 1,000 vouchers, paid by 1,000 entry lines, in 2 copies
# (GeneraAuxiliarRecibo_PagoCobranza) against the same statements through
# the raw SQLite C API: time within 3x. Prints the figure beside its baseline
# and the ratio; exits non-zero when the target is missed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"
construye_bench recibo_bench

read -r _ programa_ms crudo_ms < <("$build/bench/recibo_bench") || true
if [[ -z "${crudo_ms:-}" ]]; then echo "the receipt bench failed" >&2; exit 2; fi

status=0
ratio=$(awk -v a="$programa_ms" -v b="$crudo_ms" 'BEGIN { printf "%.2f", a / b }')
verdict=ok
if awk -v r="$ratio" 'BEGIN { exit !(r > 3.0) }'; then verdict=MISSED; status=1; fi
printf '%-62s program %10s ms   baseline %10s ms   ratio %s (target 3.0) %s\n' \
  "receipt of 1000 vouchers and 1000 lines, 2 copies (best of 5)" "$programa_ms" "$crudo_ms" "$ratio" "$verdict"
exit "$status"

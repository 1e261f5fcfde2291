#!/usr/bin/env bash
# Builds and runs the mail bench on the local SMTP sink (servidorsmtp.py,
# python3-aiosmtpd): a send run of 100 mails, each with the same 150 KB PDF
# and its send-log row, against bare libcurl sending the same 100 MIME
# messages over one connection, each with its log row written through the
# raw SQLite API (target 1.3x; 15 runs by default, the two
# sides taking turns at going first). Prints the figures beside
# their baseline and ratio; exits non-zero when a target is missed.
# Usage: bench/run_mail_bench.sh [--mails N] [--kb K] [--runs R]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"
construye_bench mail_bench
exec "$build/bench/mail_bench" "$@"

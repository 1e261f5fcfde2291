#!/usr/bin/env bash
# Counts, on the server of a real share, the requests each line of apply to
# group costs, against the sqlite3 shell doing the same transactions on the
# same file: a folder served by OpenSSH's sftp server and mounted through
# sshfs, with a relay in front of the server (bench/relaysftp.py) that counts
# every request and holds it for a network's delay. For each delay it runs
# the program's apply to group (start-up, the list, every line accepted
# unseen, one transaction a line) over a month of a generated database, then
# the shell giving another code to the same lines, one BEGIN IMMEDIATE ...
# COMMIT a line. Prints requests a line (all of them, and those a line waits
# on: every one but sshfs's writes, which it sends without waiting), the
# time of the group and the program's requests over the shell's.
# Target: the program waits on at most 4 requests a line more than the shell.
# Usage: bench/run_networkdrive_bench.sh [--delays "0 1 5 20"] [--lines N]
#        [--from DD/MM/YYYY --to DD/MM/YYYY]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"
construye_bench rc-aplicagrupo-proceso
construye_bench rc-makedb
construye_bench rc_sqlite_ext

delays="0 1 5 20"
lines=150000
desde="01/03/2025"
hasta="31/03/2025"
while [[ $# -gt 0 ]]; do
  case "$1" in
    --delays) delays="$2"; shift 2 ;;
    --lines) lines="$2"; shift 2 ;;
    --from) desde="$2"; shift 2 ;;
    --to) hasta="$2"; shift 2 ;;
    *) echo "usage: $0 [--delays \"0 1 5 20\"] [--lines N] [--from D --to D]" >&2; exit 2 ;;
  esac
done

server=""
for s in /usr/lib/openssh/sftp-server /usr/libexec/openssh/sftp-server /usr/libexec/sftp-server; do
  [[ -x "$s" ]] && server="$s"
done
if [[ -z "$server" ]] || ! command -v sshfs >/dev/null || [[ ! -e /dev/fuse ]]; then
  echo "sshfs, /dev/fuse and OpenSSH's sftp server are needed (scripts/setup.sh installs them)" >&2
  exit 2
fi

work="$(mktemp -d)"
mount="$work/montaje"
cleanup() {
  fusermount3 -u -z "$mount" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/servidor" "$mount"
generated="$build/bench-data/networkdrive-$lines.db"
mkdir -p "$(dirname "$generated")"
[[ -f "$generated" ]] || "$build/schema/rc-makedb" --generate "$lines" "$generated" >/dev/null

relay_pid() { pgrep -f "relaysftp.py $work/cuentas" | head -1; }
counts() {
  local pid
  pid="$(relay_pid)"
  rm -f "$work/cuentas"
  kill -USR1 "$pid"
  for _ in $(seq 100); do [[ -f "$work/cuentas" ]] && break; sleep 0.05; done
  cat "$work/cuentas"
}

status=0
printf '%-8s %-8s %8s %14s %14s %12s\n' "delay" "side" "lines" "requests/line" "waited/line" "time"
for delay in $delays; do
  cp "$generated" "$work/servidor/base.db"
  printf '#!/bin/sh\nexec python3 %q %q %q %q\n' "$here/bench/relaysftp.py" "$work/cuentas" "$delay" "$server" \
    > "$work/enlace.sh"
  chmod +x "$work/enlace.sh"
  sshfs -o ssh_command="$work/enlace.sh" "equipo:$work/servidor" "$mount"

  # The program: start-up and the list (not counted), then apply to group
  # from its first line on.
  "$build/tests/costcentres/rc-aplicagrupo-proceso" "$mount/base.db" 4 "$desde" "$hasta" > "$work/salida" &
  program=$!
  until grep -q '^L 1$' "$work/salida" || ! kill -0 "$program" 2>/dev/null; do sleep 0.005; done
  before="$(counts)"
  start=$(date +%s.%N)
  wait "$program" || status=2
  end=$(date +%s.%N)
  after="$(counts)"
  out="$(cat "$work/salida")"
  taken=$(grep -c '^L ' <<<"$out" || true)
  failed=$(grep -c '^MSG ATENC' <<<"$out" || true)
  if (( failed > 1 )); then
    echo "apply to group failed on $((failed - 1)) lines:" >&2
    grep '^MSG' <<<"$out" | tail -3 >&2
    status=2
  fi
  program_time=$(echo "$end - $start" | bc)

  # The shell: the same lines, another code, one transaction a line.
  python3 - "$work/servidor/base.db" "$work/lineas.sql" <<'PY'
import sqlite3, sys
db, out = sys.argv[1], sys.argv[2]
c = sqlite3.connect("file:%s?mode=ro" % db, uri=True)
c.create_collation("CI_AS", lambda x, y: (x.rstrip().lower() > y.rstrip().lower()) - (x.rstrip().lower() < y.rstrip().lower()))
centres = c.execute("SELECT CCOSTO, PORCENTAJE FROM MA_CUENTAS_CCDIST WHERE CODIGO = '   5'").fetchall()
# The lines the program gave code 4: exactly its centres.
rows = c.execute("SELECT PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, [DEBE-HABER], MONEDA, "
                 "FECHA FROM (SELECT *, group_concat(trim(CCOSTO) || ' ' || CAST(PORCENTAJE AS INTEGER), '|') "
                 "OVER (PARTITION BY PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA "
                 "ORDER BY trim(CCOSTO) ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) AS centros, "
                 "row_number() OVER (PARTITION BY PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, "
                 "SECUENCIA) AS n FROM MV_ASIENTOSCCOSTO) WHERE n = 1 AND centros = '101 30|102 20|301 30|302 20'"
                 ).fetchall()
amount = {}
for r in c.execute("SELECT PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, SUM(IMPORTE) FROM "
                   "MV_ASIENTOSCCOSTO WHERE CCOSTO IN ('101', '102', '301', '302') GROUP BY 1, 2, 3, 4, 5, 6"):
    amount[r[:6]] = r[6]
q = lambda v: "'" + str(v).replace("'", "''") + "'"
with open(out, "w") as f:
    for p, m, n, t, cu, s, dh, mo, fe in rows:
        f.write("BEGIN IMMEDIATE;\nDELETE FROM MV_ASIENTOSCCOSTO WHERE PERIODO = %s AND MES_OPERATIVO = %s AND "
                "[NUMERO ASIENTO] = %s AND TIPO_REG = %s AND CUENTA = %s AND SECUENCIA = %s;\n"
                % (p, m, n, q(t), q(cu), s))
        total = amount.get((p, m, n, t, cu, s), 0) or 0
        for cc, pc in centres:
            f.write("INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, [NUMERO ASIENTO], [DEBE-HABER], TIPO_REG, MONEDA, FECHA, "
                    "MES_OPERATIVO, CUENTA, SECUENCIA, CCOSTO, PORCENTAJE, IMPORTE) VALUES (%s, %s, %s, %s, %s, %s, "
                    "%s, %s, %s, %s, %s, %.2f);\n"
                    % (p, n, q(dh), q(t), q(mo), q(fe), m, q(cu), s, q(cc), pc, round(total * pc / 100.0, 2)))
        f.write("COMMIT;\n")
PY
  shell_lines=$(grep -c '^COMMIT' "$work/lineas.sql" || true)
  middle="$(counts)"
  start=$(date +%s.%N)
  { echo ".load $build/platform/db/sqlite/ext/librc_sqlite_ext"; cat "$work/lineas.sql"; } \
    | sqlite3 -bail "$mount/base.db" >/dev/null
  end=$(date +%s.%N)
  last="$(counts)"
  shell_time=$(echo "$end - $start" | bc)
  fusermount3 -u "$mount"

  python3 - "$delay" "$taken" "$program_time" "$before" "$after" "$shell_lines" "$shell_time" "$middle" "$last" <<'PY' || status=1
import json, sys
delay, taken, ptime, before, after, slines, stime, middle, last = sys.argv[1:]
NAMES = {"3": "open", "4": "close", "5": "read", "6": "write", "7": "lstat", "8": "fstat", "9": "setstat",
         "10": "fsetstat", "11": "opendir", "12": "readdir", "13": "remove", "16": "realpath", "17": "stat",
         "18": "rename", "200": "extended"}
def per(a, b, n):
    a, b = json.loads(a), json.loads(b)
    kinds = {k: (b["types"].get(k, 0) - a["types"].get(k, 0)) / n for k in set(a["types"]) | set(b["types"])}
    total = (b["total"] - a["total"]) / n
    detail = " ".join("%s %.1f" % (NAMES.get(k, k), v) for k, v in sorted(kinds.items(), key=lambda kv: -kv[1])
                      if v >= 0.05)
    return total, total - kinds.get("6", 0), detail
taken, slines = int(taken), int(slines)
pall, pwait, pdetail = per(before, after, taken)
sall, swait, sdetail = per(middle, last, slines)
print("%-8s %-8s %8d %14.1f %14.1f %11.1fs  (%s)" % (delay + " ms", "program", taken, pall, pwait, float(ptime),
                                                      pdetail))
print("%-8s %-8s %8d %14.1f %14.1f %11.1fs  (%s)" % (delay + " ms", "shell", slines, sall, swait, float(stime),
                                                      sdetail))
print("%-8s %-8s %8s %14s %14.1f %12s" % (delay + " ms", "over", "", "", pwait - swait,
                                          "target <= 4 " + ("ok" if pwait - swait <= 4 else "MISSED")))
sys.exit(0 if pwait - swait <= 4 else 1)
PY
done
exit "$status"

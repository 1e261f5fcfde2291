#!/usr/bin/env bash
# Builds the program, creates the demo database when missing and starts
# reparte-centros on it. The program's data folder (settings file, demo
# database, lookup definitions, report files) is ~/.local/share/reparte-centros unless
# RC_PROGRAM_DIR names another.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$here"
"$here/scripts/setup.sh" "$here/build"
cmake --build "$here/build" -j "$(nproc)" --target reparte-centros rc-makedb rc_sqlite_ext

data="${RC_PROGRAM_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/reparte-centros}"
mkdir -p "$data"
export RC_PROGRAM_DIR="$data"
# The sample order-printer file, its records (910 bytes each) keyed to this
# workstation (computer name|user), when the program folder has none.
cfg="$here/reports/Comanderas.cfg"
if [ ! -f "$data/Comanderas.cfg" ]; then
  for ((i = 0; i < $(stat -c %s "$cfg") / 910; i++)); do
    printf '%-254.254s' "$(uname -n)|$(id -un)"
    dd if="$cfg" bs=910 skip=$((i * 910 + 254)) count=656 iflag=skip_bytes,count_bytes status=none
  done > "$data/Comanderas.cfg"
fi
db="$data/demo.db"
# A demo database of another schema version is made anew.
if [ -f "$db" ]; then
  want="$("$here/build/schema/rc-makedb" --version)"
  # Read from the file's header (a big-endian word at byte 60), not through
  # the sqlite3 shell: the shell fails on a file whose interrupted write
  # left a journal, and that file must not be taken for an old one.
  have=""
  if [ "$(head -c 16 "$db" 2>/dev/null | tr -d '\0')" = "SQLite format 3" ]; then
    have="$(od -An -t u1 -j 60 -N 4 "$db" | awk '{ print (($1 * 256 + $2) * 256 + $3) * 256 + $4 }')"
  fi
  if [ "$have" != "$want" ]; then
    rm -f "$db" "$db-wal" "$db-shm" "$db"-journal*
    echo "run: the demo database was of schema version ${have:-unknown}; making it anew for version $want"
  fi
fi
if [ ! -f "$db" ]; then
  "$here/build/schema/rc-makedb" --demo "$db"
  echo "run: demo database created at $db"
fi
# The default report files and their pictures, copied into the program
# folder when missing (a copy there of any letter case, perhaps edited, is
# kept).
for file in "$here"/reports/* "$here"/reports/*/*; do
  [ -f "$file" ] || continue
  name="${file#"$here"/reports/}"
  folder="$(dirname "$data/$name")"
  mkdir -p "$folder"
  if [ -z "$(find "$folder" -maxdepth 1 -iname "$(basename "$name")" -print -quit)" ]; then
    cp "$file" "$data/$name"
  fi
done
exec "$here/build/app/reparte-centros" "@server=sqlite;@dbname=demo.db;@usuario=admin;@Password=;@UsuarioLogeado=admin;@Caja=1;" "$@"

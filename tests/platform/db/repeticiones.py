#!/usr/bin/env python3
"""Long randomized repetitions of the cases of an embedded database file
reached from several machines, names, mounts and programs, with real
processes: kills and frozen links at random points of a write, a small cache
so that pages spill into the file, and a judge that reads every row against
what each writer was told. The test run holds a short deterministic version
of each case; this script is run by hand and its counts are reported.

Usage: repeticiones.py --build DIR [--demodb SCRIPT] [--runs N] [--cases 0,1,3,4,6,7,8]
  DIR       a build folder (its tests/platform/db/rc-equipo,
            tests/costcentres/rc-aplicagrupo-proceso and schema/rc-makedb
            are used)
  SCRIPT    the run command's demo-database step (default: scripts/demodb.sh
            of this tree)
Prints, for each case: runs, kills or freezes, damaged files, false
successes (a write reported done that is not in the file), and refusals.
Needs sshfs and OpenSSH's sftp server for cases 0, 4, 7 and 8.
"""
import ctypes
import re
import argparse
import glob
import os
import random
import select
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
PARTES = ("CREATE TABLE PARTES (ID INTEGER NOT NULL, PARTE INTEGER NOT NULL, EQUIPO VARCHAR(20) NOT NULL, "
          "TEXTO VARCHAR(2000), PRIMARY KEY (ID, PARTE, EQUIPO))")


class Equipo:
    """A machine (rc-equipo) with the file open, or refused."""

    def __init__(self, exe, path, name, times=(), env=None):
        e = dict(os.environ)
        e.update(env or {})
        self.p = subprocess.Popen([exe, path, name] + [str(t) for t in times], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=e, text=True, bufsize=1)
        self.apertura = self.answer(60)

    def answer(self, timeout=60):
        ready, _, _ = select.select([self.p.stdout], [], [], timeout)
        if not ready:
            return "sin respuesta"
        line = self.p.stdout.readline()
        return line.strip() if line else "sin respuesta"

    def send(self, text):
        try:
            self.p.stdin.write(text + "\n")
            self.p.stdin.flush()
        except (BrokenPipeError, ValueError):
            pass

    def order(self, text, timeout=60):
        self.send(text)
        return self.answer(timeout)

    def end(self):
        if self.p.poll() is None:
            try:
                os.kill(self.p.pid, signal.SIGCONT)
            except ProcessLookupError:
                pass
            self.send("fin")
            try:
                self.p.wait(20)
            except subprocess.TimeoutExpired:
                self.p.kill()
                self.p.wait()


class Sshfs:
    """A folder served by the sftp server and mounted through sshfs once per machine."""

    def __init__(self, mounts):
        self.dir = tempfile.mkdtemp(prefix="rc-unidad-")
        self.server = os.path.join(self.dir, "servidor")
        os.mkdir(self.server)
        sftp = next(p for p in ("/usr/lib/openssh/sftp-server", "/usr/libexec/openssh/sftp-server")
                    if os.path.exists(p))
        self.mounts = []
        for i in range(mounts):
            script = os.path.join(self.dir, "enlace%d.sh" % i)
            with open(script, "w") as f:
                f.write("#!/bin/sh\necho $$ > '%s'\nexec '%s'\n" % (self.pidfile(i), sftp))
            os.chmod(script, 0o700)
            mount = os.path.join(self.dir, "montaje%d" % i)
            os.mkdir(mount)
            subprocess.run(["sshfs", "-o", "ssh_command=" + script, "equipo:" + self.server, mount], check=True)
            self.mounts.append(mount)

    def pidfile(self, i):
        return os.path.join(self.dir, "enlace%d.pid" % i)

    def link(self, i):
        with open(self.pidfile(i)) as f:
            return int(f.read().strip())

    def freeze(self, i):
        os.kill(self.link(i), signal.SIGSTOP)

    def thaw(self, i):
        os.kill(self.link(i), signal.SIGCONT)

    def close(self):
        for i, m in enumerate(self.mounts):
            try:
                self.thaw(i)
            except (OSError, ValueError):
                pass
            subprocess.run(["fusermount3", "-u", "-z", m], stderr=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)


def make_partes(path):
    c = sqlite3.connect(path)
    c.execute(PARTES)
    c.commit()
    c.close()


def judge(path, told, equipo):
    """(damaged, false successes, lost): the file read against what each writer was told, once the
    program has opened it (and so rolled back a journal a writer left half-done)."""
    Equipo(equipo, path, "EQUIPO-J", (), {"RC_EQUIPO_DISCO_LOCAL": "1"}).end()
    try:
        c = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
        ok = c.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
    except sqlite3.Error:
        return 1, 0, 0
    false_ok = lost = 0
    for (machine, line), answer in told.items():
        try:
            n = c.execute("SELECT COUNT(*) FROM PARTES WHERE EQUIPO = ? AND ID = ?", (machine, line)).fetchone()[0]
        except sqlite3.Error:
            return 1, 0, 0
        if answer == "LISTO" and n != 4:
            false_ok += 1
            print("  %s line %d reported done, %d of its 4 parts in %s" % (machine, line, n, path), flush=True)
        if answer != "LISTO" and n != 0:
            lost += 1  # reported failed, found in the file
            print("  %s line %d reported \"%s\", %d of its 4 parts in %s" % (machine, line, answer, n, path),
                  flush=True)
    c.close()
    return (0 if ok else 1), false_ok, lost


class Counts:
    def __init__(self, name):
        self.name, self.runs, self.kills, self.damaged, self.false_ok, self.wrong, self.refused = name, 0, 0, 0, 0, 0, 0

    def add(self, damaged, false_ok, wrong):
        self.damaged += 1 if damaged else 0
        self.false_ok += false_ok
        self.wrong += wrong

    def line(self):
        return ("%-44s runs %3d  kills/freezes %3d  damaged files %3d  false successes %3d  failed-but-stored %3d  "
                "refused %3d" % (self.name, self.runs, self.kills, self.damaged, self.false_ok, self.wrong,
                                 self.refused))


def case0(args, counts):
    """A's link freezes at a random point while it writes lines; B takes over; A's link comes back."""
    share = Sshfs(2)
    real = {"RC_EQUIPO_UNIDAD_REAL": "1"}
    try:
        for run in range(args.runs):
            name = "/r%d.db" % run
            make_partes(share.server + name)
            told = {}
            a = Equipo(args.equipo, share.mounts[0] + name, "EQUIPO-A", (100, 3000), real)
            if a.apertura != "ABIERTA":
                print("  A refused:", a.apertura)
                a.end()
                continue
            a.order("sql PRAGMA cache_size = 2")
            stop = threading.Event()
            pending = {}

            def writer():
                i = 0
                while not stop.is_set():
                    i += 1
                    pending["id"] = i
                    told[("EQUIPO-A", i)] = a.order("linea %d" % i, 120)
            t = threading.Thread(target=writer)
            t.start()
            time.sleep(random.uniform(0.05, 0.6))
            share.freeze(0)
            counts.kills += 1
            stop.set()
            b = None
            deadline = time.time() + 40
            while time.time() < deadline:
                b = Equipo(args.equipo, share.mounts[1] + name, "EQUIPO-B", (100, 3000), real)
                if b.apertura == "ABIERTA":
                    break
                b.end()
                b = None
                time.sleep(0.15)
            # The link comes back at once after B took the file over, or
            # after B wrote lines of its own.
            early = run % 2 == 0
            if early:
                share.thaw(0)
            if b:
                b.order("sql PRAGMA cache_size = 2")
                for i in range(101, 104):
                    told[("EQUIPO-B", i)] = b.order("linea %d" % i)
            if not early:
                share.thaw(0)
            t.join(120)
            for i in range(1001, 1003):
                told[("EQUIPO-A", i)] = a.order("linea %d" % i)
            if b:
                for i in range(104, 106):
                    told[("EQUIPO-B", i)] = b.order("linea %d" % i)
            a.end()
            if b:
                b.end()
            counts.runs += 1
            counts.add(*judge(share.server + name, told, args.equipo))
    finally:
        share.close()


def case1(args, counts):
    """The sqlite3 shell writes a token-carrying file on a local disk and is killed mid-transaction."""
    for run in range(args.runs):
        d = tempfile.mkdtemp(prefix="rc-shell-")
        path = os.path.join(d, "base.db")
        c = sqlite3.connect(path)
        c.executescript("CREATE TABLE PARTES (ID INTEGER, PARTE INTEGER, EQUIPO TEXT, TEXTO TEXT);"
                        "CREATE TABLE FILAS (ID INTEGER PRIMARY KEY, T TEXT);"
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                        "INSERT INTO FILAS SELECT i, printf('%04d', i) || hex(zeroblob(98)) FROM n;"
                        "PRAGMA application_id = 439041101;")
        c.commit()
        before = c.execute("SELECT COUNT(*), SUM(length(T)), SUM(unicode(substr(T, 5, 1))) FROM FILAS").fetchone()
        c.close()
        shell = subprocess.Popen(["sqlite3", path], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, text=True)
        shell.stdin.write("PRAGMA cache_size = 2;\nBEGIN;\nUPDATE FILAS SET T = upper(T) || 'x';\n"
                          "DELETE FROM FILAS WHERE ID % 3 = 0;\nINSERT INTO FILAS (T) SELECT T FROM FILAS WHERE "
                          "ID < 900;\nUPDATE FILAS SET T = lower(T);\n")
        shell.stdin.flush()
        time.sleep(random.uniform(0.0, 0.25))
        shell.kill()
        shell.wait()
        counts.kills += 1
        e = Equipo(args.equipo, path, "EQUIPO-L", (), {"RC_EQUIPO_DISCO_LOCAL": "1"})
        opened = e.apertura == "ABIERTA"
        e.end()
        counts.runs += 1
        if not opened:
            counts.refused += 1
        try:
            c = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
            ok = c.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
            after = c.execute("SELECT COUNT(*), SUM(length(T)), SUM(unicode(substr(T, 5, 1))) FROM FILAS").fetchone()
            c.close()
        except sqlite3.Error:
            ok, after = False, None
        counts.add(not ok, 0 if after == before else 1, 0)
        shutil.rmtree(d, ignore_errors=True)


def concurrent(args, counts, a_path, b_path, a_env, b_env, b_name="EQUIPO-B", judge_path=None, lines=15):
    """Two programs write lines alternately, each through its own name or mount; the file is judged."""
    told = {}
    a = Equipo(args.equipo, a_path, "EQUIPO-A", (), a_env)
    b = Equipo(args.equipo, b_path, b_name, (), b_env)
    counts.runs += 1
    if a.apertura != "ABIERTA" or b.apertura != "ABIERTA":
        counts.refused += 1
    for i in range(1, lines + 1):
        if a.apertura == "ABIERTA":
            told[("EQUIPO-A", i)] = a.order("linea %d" % i)
        if b.apertura == "ABIERTA":
            told[(b_name, 100 + i)] = b.order("linea %d" % (100 + i))
        if random.random() < 0.2 and b.apertura == "ABIERTA":
            b.order("sql PRAGMA cache_size = 2")
    a.end()
    b.end()
    counts.add(*judge(judge_path or a_path, told, args.equipo))


def case3(args, counts):
    """One file, two names (a hard link): a program through each, on a local disk and on a share."""
    for run in range(args.runs):
        d = tempfile.mkdtemp(prefix="rc-enlace-")
        one, two = os.path.join(d, "base.db"), os.path.join(d, "otro nombre.db")
        make_partes(one)
        os.link(one, two)
        local = run % 2 == 0
        env = {"RC_EQUIPO_DISCO_LOCAL": "1"} if local else {}
        # The same machine on a local disk, two machines on a share.
        concurrent(args, counts, one, two, env, env, "EQUIPO-A" if local else "EQUIPO-B")
        shutil.rmtree(d, ignore_errors=True)


def case4(args, counts):
    """One share mounted twice on one machine, and a clone of the machine."""
    share = Sshfs(2)
    real = {"RC_EQUIPO_UNIDAD_REAL": "1"}
    try:
        for run in range(args.runs):
            name = "/r%d.db" % run
            make_partes(share.server + name)
            clone = run % 2 == 1
            b_env = dict(real, RC_EQUIPO_ARRANQUE="clon") if clone else real
            concurrent(args, counts, share.mounts[0] + name, share.mounts[1] + name, real, b_env, "EQUIPO-A",
                       share.server + name)
    finally:
        share.close()


def case6(args, counts):
    """run.sh's demo step while a program commits to a demo of another version."""
    for run in range(args.runs):
        d = tempfile.mkdtemp(prefix="rc-demo-")
        path = os.path.join(d, "demo.db")
        c = sqlite3.connect(path)
        c.executescript("CREATE TABLE T (X INTEGER); PRAGMA user_version = 1;")
        c.close()
        writer = subprocess.Popen(["sqlite3", path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, bufsize=1)
        writer.stdin.write("PRAGMA journal_mode = WAL;\n")
        reported = 0
        step = None
        start = time.time() + random.uniform(0.05, 0.5)
        # The program writes until the step has ended, and a little more.
        i = 0
        after = 0
        while after < 10 and i < 5000:
            i += 1
            if step is not None and step.poll() is not None:
                after += 1
            writer.stdin.write("INSERT INTO T VALUES (%d);\nSELECT 'hecho %d';\n" % (i, i))
            writer.stdin.flush()
            while True:
                line = writer.stdout.readline()
                if not line or line.startswith("hecho"):
                    break
            if line.startswith("hecho"):
                reported = i
            if step is None and time.time() >= start:
                step = subprocess.Popen(["bash", args.demodb, path, args.makedb], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
            time.sleep(0.01)
        writer.stdin.write(".quit\n")
        writer.stdin.close()
        writer.wait()
        if step:
            step.wait()
        counts.runs += 1
        counts.kills += 1
        if step and step.returncode != 0:
            counts.refused += 1
        found = 0
        try:
            c = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
            found = c.execute("SELECT COUNT(*) FROM T").fetchone()[0]
            c.close()
        except sqlite3.Error:
            pass
        counts.add(False, max(0, reported - found), 0)
        shutil.rmtree(d, ignore_errors=True)


IN_CREATE, IN_DELETE, IN_MOVED_FROM = 0x100, 0x200, 0x40


def wait_event(folder, name, mask, timeout):
    """Waits for one of the inotify events of `mask` on `name` in `folder`."""
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(os.O_CLOEXEC)
    try:
        if fd < 0 or libc.inotify_add_watch(fd, folder.encode(), mask) < 0:
            return False
        deadline = time.time() + timeout
        while time.time() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.1)
            if not ready:
                continue
            data = os.read(fd, 4096)
            at = 0
            while at + 16 <= len(data):
                wd, ev, cookie, length = __import__("struct").unpack_from("iIII", data, at)
                what = data[at + 16:at + 16 + length].rstrip(b"\0").decode()
                at += 16 + length
                if ev & mask and what == name:
                    return True
        return False
    finally:
        if fd >= 0:
            os.close(fd)


def sshfs_client(mount):
    """The sshfs process whose command line names `mount`."""
    for cmdline in glob.glob("/proc/[0-9]*/cmdline"):
        try:
            with open(cmdline, "rb") as f:
                words = f.read().split(b"\0")
        except OSError:
            continue
        if words and words[0].endswith(b"sshfs") and mount.encode() in words:
            return int(cmdline.split("/")[2])
    return 0


class Aplica:
    """A workstation applying a code to a month's lines (rc-aplicagrupo-proceso)."""

    def __init__(self, exe, path, code, since, until, env):
        e = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        e.update(env)
        self.p = subprocess.Popen([exe, path, code, since, until], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, env=e, text=True, bufsize=1)
        self.line, self.scripts, self.failed, self.messages, self.done = 0, set(), {}, [], False

    def read(self, timeout):
        """Reads what it printed within `timeout`; False once its output ended."""
        ready, _, _ = select.select([self.p.stdout], [], [], timeout)
        if not ready:
            return True
        text = self.p.stdout.readline()
        if not text:
            return False
        text = text.rstrip("\n")
        if text.startswith("L "):
            self.line = int(text[2:])
        elif text.startswith("S "):
            self.scripts.add(int(text[2:]))
        elif text.startswith("MSG "):
            self.messages.append(text[4:])
            # The box of a line whose script was made and that was not written.
            if self.line in self.scripts and self.line not in self.failed and text.startswith("MSG ATENCIÓN|"):
                self.failed[self.line] = text[4:]
        elif text == "FIN":
            self.done = True
        return True

    def finish(self, timeout):
        deadline = time.time() + timeout
        while time.time() < deadline and self.read(1):
            pass
        if self.p.poll() is None:
            self.p.kill()
        self.p.wait()

    def written(self):
        return len(self.scripts) - len(self.failed)


CENTROS = "SELECT COUNT(*) FROM (SELECT group_concat(c, '|') AS centros FROM (SELECT PERIODO, MES_OPERATIVO, " \
          "[NUMERO ASIENTO] AS n, TIPO_REG, CUENTA, SECUENCIA, trim(CCOSTO) || ' ' || CAST(PORCENTAJE AS INTEGER) " \
          "AS c FROM MV_ASIENTOSCCOSTO WHERE substr(FECHA, 1, 7) = ? ORDER BY PERIODO, MES_OPERATIVO, n, TIPO_REG, " \
          "CUENTA, SECUENCIA, trim(CCOSTO)) GROUP BY PERIODO, MES_OPERATIVO, n, TIPO_REG, CUENTA, SECUENCIA) " \
          "WHERE centros = ?"
CODE_A = "101 30|102 20|301 30|302 20"  # code 4, on March's lines
CODE_B = "301 50|302 30|303 20"         # code 5, on April's lines


def case7(args, counts):
    """A's sshfs client stops at a random point of a line of apply to group; B takes over; A comes back."""
    aplica = os.path.join(args.build, "tests", "costcentres", "rc-aplicagrupo-proceso")
    made = tempfile.mkdtemp(prefix="rc-generada-")
    generated = os.path.join(made, "generada.db")
    subprocess.run([args.makedb, "--generate", "150000", generated], check=True, stdout=subprocess.DEVNULL)
    share = Sshfs(2)
    times = {"RC_EQUIPO_TIEMPOS": "5000,20000"}
    try:
        for run in range(args.runs):
            name = "r%d.db" % run
            path = os.path.join(share.server, name)
            shutil.copyfile(generated, path)
            a = Aplica(aplica, os.path.join(share.mounts[0], name), "4", "01/03/2025", "31/03/2025",
                       dict(times, RC_EQUIPO="EQUIPO-A"))
            while a.line < 30 and not a.done and a.read(60):
                pass
            # So long after the line's journal shows on the server, or as the
            # commit removes it there.
            if random.random() < 0.25:
                event, delay, where = IN_DELETE | IN_MOVED_FROM, 0.0, "commit"
            else:
                event, delay = IN_CREATE, random.uniform(0, 0.02)
                where = "journal +%.1f ms" % (delay * 1000)
            if not wait_event(share.server, name + "-journal", event, 30):
                print("  run %d: A wrote no line" % run, flush=True)
                a.finish(10)
                continue
            time.sleep(delay)
            client = sshfs_client(share.mounts[0])
            os.kill(client, signal.SIGSTOP)
            counts.kills += 1
            b = Aplica(aplica, os.path.join(share.mounts[1], name), "5", "01/04/2025", "30/04/2025",
                       dict(times, RC_EQUIPO="EQUIPO-B", RC_REINTENTA_MS="3000"))
            deadline = time.time() + 90
            while b.line < 1 and not b.done and time.time() < deadline and b.read(1):
                pass
            deadline = time.time() + 5
            while time.time() < deadline and b.read(0.2):
                pass
            os.kill(client, signal.SIGCONT)
            a.finish(300)
            b.finish(300)
            counts.runs += 1
            if b.line < 1:
                counts.refused += 1
            try:
                c = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
                # The schema's text collation: no regard to letter case or trailing blanks.
                c.create_collation("CI_AS", lambda x, y: (x.rstrip().lower() > y.rstrip().lower())
                                   - (x.rstrip().lower() < y.rstrip().lower()))
                ok = c.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
                found_a = c.execute(CENTROS, ("2025-03", CODE_A)).fetchone()[0]
                found_b = c.execute(CENTROS, ("2025-04", CODE_B)).fetchone()[0]
                c.close()
            except sqlite3.Error as e:
                print("  run %d: %s" % (run, e), flush=True)
                ok, found_a, found_b = False, 0, 0
            false_ok = max(0, a.written() - found_a) + max(0, b.written() - found_b)
            wrong = max(0, found_a - a.written()) + max(0, found_b - b.written())
            english = [m for m in a.messages + b.messages if re.search("Communication link|disk I/O", m)]
            if false_ok or wrong or not ok or english:
                print("  run %d (%s): A reported %d written, %d in the file; B %d, %d; %s %s" %
                      (run, where, a.written(), found_a, b.written(), found_b, english[:1], a.messages[-3:]),
                      flush=True)
            counts.add(not ok, false_ok, wrong)
            os.remove(path)
    finally:
        share.close()
        shutil.rmtree(made, ignore_errors=True)


IN_MOVED_TO = 0x80


class Sucesos:
    """The inotify events of a folder (creations and renames), read without waiting."""

    def __init__(self, folder):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_CLOEXEC | os.O_NONBLOCK)
        if self.fd < 0 or self.libc.inotify_add_watch(self.fd, folder.encode(),
                                                      IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO) < 0:
            raise OSError(ctypes.get_errno(), "inotify")

    def read(self):
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            return []
        out, at = [], 0
        while at + 16 <= len(data):
            _, ev, _, length = __import__("struct").unpack_from("iIII", data, at)
            out.append((ev, data[at + 16:at + 16 + length].rstrip(b"\0").decode()))
            at += 16 + length
        return out

    def close(self):
        os.close(self.fd)


def stopped(pid, timeout):
    """Whether process `pid` is stopped (state "T") within `timeout` seconds."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            with open("/proc/%d/stat" % pid) as f:
                text = f.read()
            if text[text.rindex(")") + 2] == "T":
                return True
        except (OSError, ValueError):
            return False
        time.sleep(0.01)
    return False


def header_token(path):
    try:
        with open(path, "rb") as f:
            header = f.read(72)
        return int.from_bytes(header[68:72], "big") if len(header) == 72 else 0
    except OSError:
        return None


ENGLISH = re.compile(r"\b(the|is|not|unable|failed|disk|malformed|locked|database|file|link|No such|"
                     r"Input/output|Operation|permitted|space)\b")


def shape(text):
    """A message with its paths and numbers left out, to count the different ones."""
    return re.sub(r"\d+", "N", re.sub(r"/\S+\.db\S*", "FILE", text))


def case8(args, counts):
    """The machine taking the file over is killed at a random point of its takeover (its claim, its mark, the
    old holder's journal taken away, the copy, the copy in place, its first line); the old holder, stopped
    meanwhile, comes back with its lease still valid by its own clock (renewed every 100 ms, stale after 6 s,
    where the others take a record unchanged for 1.5 s for stale) and writes on; a third machine opens the file.
    Every line reported done is in the file finally in place and no other; no line of the old holder sent once
    another machine had the file is reported done; no message is in English."""
    share = Sshfs(3)
    points = ("toma", "marca", "diario", "copia", "en su lugar", "abierta")
    stops = ("sigstop", "crea-diario 1", "escribe-diario 2", "sincroniza-diario 1", "escribe-base 2",
             "sincroniza-base 1", "borra-diario 1", "renovacion")
    stages, modes, holders, english, late, after_a = {}, {}, 0, set(), 0, 0
    messages = set()
    try:
        for run in range(args.runs):
            real = run % 3 == 2 or os.environ.get("FM_SSHFS") == "1"
            folder = share.server if real else tempfile.mkdtemp(prefix="rc-toma-")
            base = "t%d.db" % run
            path = os.path.join(folder, base)
            mounts = [os.path.join(m, base) for m in share.mounts] if real else [path] * 3
            env = {"RC_EQUIPO_UNIDAD_REAL": "1"} if real else {}
            c = sqlite3.connect(path)
            c.execute(PARTES)
            mb = random.choice((0, 4, 16) if real else (0, 4, 16, 32))
            c.execute("CREATE TABLE RELLENO (X BLOB)")
            for _ in range(mb):
                c.execute("INSERT INTO RELLENO VALUES (randomblob(1000000))")
            c.commit()
            c.close()
            point, stop, mode = random.choice(points), random.choice(stops), random.choice(("antes", "despues",
                                                                                            "durante"))
            told, unknown, sent = {}, {}, {}
            a = Equipo(args.equipo, mounts[0], "EQUIPO-A", (100, 6000), env)
            if a.apertura != "ABIERTA":
                print("  run %d: A refused: %s" % (run, a.apertura), flush=True)
                a.end()
                continue
            a.order("sql PRAGMA cache_size = 2")
            first = 1 + random.randrange(4)
            halt = threading.Event()

            def writer():
                i = 0
                while not halt.is_set():
                    i += 1
                    if i == first and stop != "sigstop":
                        a.order("detener " + stop)
                    sent[("EQUIPO-A", i)] = time.time()
                    told[("EQUIPO-A", i)] = a.order("linea %d" % i, 120)
                    if told[("EQUIPO-A", i)] == "sin respuesta":
                        break
            t = threading.Thread(target=writer)
            t.start()
            if stop == "sigstop":
                time.sleep(random.uniform(0.05, 0.6))
                os.kill(a.p.pid, signal.SIGSTOP)
            if not stopped(a.p.pid, 20):
                print("  run %d: A did not stop at %s" % (run, stop), flush=True)
                halt.set()
                a.end()
                t.join(30)
                continue
            frozen = time.time()
            counts.kills += 1
            token = header_token(path)
            watch = Sucesos(folder)
            size = os.path.getsize(path)
            copying = size / (40e6 if real else 400e6)
            continued = killed = held = None
            b = None
            stage = "sin tomar"
            deadline = time.time() + 30
            kill_at = None

            def cont():
                os.kill(a.p.pid, signal.SIGCONT)
                return time.time()
            while killed is None and time.time() < deadline:
                b = Equipo.__new__(Equipo)
                e = dict(os.environ)
                e.update(env)
                b.p = subprocess.Popen([args.equipo, mounts[1], "EQUIPO-B", "100", "1500"], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=e, text=True,
                                       bufsize=1)
                answer = None
                while answer is None and killed is None:
                    ready, _, _ = select.select([b.p.stdout, watch.fd], [], [], 0.002)
                    now = time.time()
                    for ev, name in watch.read():
                        if mode == "durante" and continued is None and ev & IN_CREATE and \
                                name == base + "-equipo-toma":
                            time.sleep(random.uniform(0, 0.05))
                            continued = cont()
                        hit = ((point == "toma" and ev & IN_CREATE and name == base + "-equipo-toma")
                               or (point == "marca" and ev & IN_CREATE and name.startswith(base + "-equipo-reemplazada"))
                               or (point == "diario" and ev & IN_MOVED_TO and name.startswith(base + "-equipo-rescate"))
                               or (point == "copia" and ev & IN_CREATE and name.startswith(base + "-equipo-copia")
                                   and not name.endswith("journal"))
                               or (point == "en su lugar" and ev & IN_MOVED_FROM
                                   and name.startswith(base + "-equipo-copia")))
                        if hit and kill_at is None:
                            kill_at = now + (random.uniform(0, copying) if point == "copia" else 0)
                    if kill_at is not None and time.time() >= kill_at:
                        if mode == "antes" and continued is None:
                            continued = cont()
                            time.sleep(random.uniform(0, 0.005))
                        os.kill(b.p.pid, signal.SIGKILL)
                        killed = time.time()
                        break
                    if b.p.stdout in ready:
                        line = b.p.stdout.readline()
                        answer = line.strip() if line else "sin respuesta"
                if killed is not None:
                    b.p.wait()
                    rest = b.p.stdout.read()
                    if rest.startswith("ABIERTA"):
                        held = killed  # the kill came after it had opened the file
                    break
                if answer == "ABIERTA":
                    held = time.time()
                    if mode == "antes" and continued is None:
                        continued = cont()
                    b.send("linea 101")
                    time.sleep(random.uniform(0, 0.05))
                    os.kill(b.p.pid, signal.SIGKILL)
                    killed = time.time()
                    b.p.wait()
                    rest = b.p.stdout.read().strip()
                    if rest:
                        told[("EQUIPO-B", 101)] = rest.splitlines()[0]
                    else:
                        unknown[("EQUIPO-B", 101)] = True
                    break
                messages.add(shape(answer))
                b.p.wait()
                time.sleep(0.15)
            watch.close()
            if killed is None:
                stage = "sin tomar"
            elif held is not None:
                stage = "abierta"
            else:
                names = os.listdir(folder)
                if header_token(path) != token:
                    stage = "en su lugar"
                elif any(n.startswith(base + "-equipo-copia") for n in names):
                    stage = "copiando"
                elif any(n.startswith(base + "-equipo-rescate") for n in names):
                    stage = "diario apartado"
                elif any(n.startswith(base + "-equipo-reemplazada") for n in names):
                    stage = "marcada"
                elif base + "-equipo-toma" in names:
                    stage = "reclamada"
                else:
                    stage = "antes de reclamar"
            stages[stage] = stages.get(stage, 0) + 1
            if continued is None:
                time.sleep(random.uniform(0, 0.05))
                continued = cont()
            modes[mode] = modes.get(mode, 0) + 1
            if continued - frozen > 5.5:
                late += 1
            # A writes on while a third machine opens.
            cm = None
            opened = None
            deadline = time.time() + 12
            while time.time() < deadline:
                cm = Equipo(args.equipo, mounts[2], "EQUIPO-C", (100, 1500), env)
                if cm.apertura == "ABIERTA":
                    opened = time.time()
                    break
                messages.add(shape(cm.apertura))
                cm.end()
                cm = None
                time.sleep(0.15)
            if cm:
                cm.order("sql PRAGMA cache_size = 2")
                for i in range(201, 205):
                    sent[("EQUIPO-C", i)] = time.time()
                    told[("EQUIPO-C", i)] = cm.order("linea %d" % i)
            halt.set()
            t.join(150)
            for i in range(1001, 1003):
                sent[("EQUIPO-A", i)] = time.time()
                told[("EQUIPO-A", i)] = a.order("linea %d" % i)
            a.end()
            refusal = None
            if not cm:
                # Only once A closed the file.
                deadline = time.time() + 15
                while time.time() < deadline:
                    cm = Equipo(args.equipo, mounts[2], "EQUIPO-C", (100, 1500), env)
                    if cm.apertura == "ABIERTA":
                        opened = time.time()
                        after_a += 1
                        break
                    refusal = cm.apertura
                    messages.add(shape(cm.apertura))
                    cm.end()
                    cm = None
                    time.sleep(0.15)
                if cm:
                    for i in range(201, 205):
                        told[("EQUIPO-C", i)] = cm.order("linea %d" % i)
            if cm:
                cm.end()
            counts.runs += 1
            if not cm:
                counts.refused += 1
                print("  run %d (%s, %s, %s, A %s): C never opened the file: %s; beside it: %s"
                      % (run, stop, point, stage, mode, refusal, sorted(n for n in os.listdir(folder) if n.startswith(base))),
                      flush=True)
            # The file is held by one machine at a time: no line of A sent once B or C had it is done.
            since = min(x for x in (held, opened) if x is not None) if (held or opened) else None
            two = [k for k, v in told.items() if k[0] == "EQUIPO-A" and v == "LISTO" and since and sent[k] > since]
            holders += len(two)
            for k, v in told.items():
                if v != "LISTO":
                    messages.add(shape(v))
            said = [v for v in told.values() if ENGLISH.search(re.sub(r"^ERROR \S+ ", "", v))]
            english.update(said)
            damaged, false_ok, wrong = judge(path, told, args.equipo)
            parts = []
            if unknown:
                try:
                    c = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
                    parts = [c.execute("SELECT COUNT(*) FROM PARTES WHERE EQUIPO = ? AND ID = ?", k).fetchone()[0]
                             for k in unknown]
                    c.close()
                except sqlite3.Error:
                    parts = [-1]
            torn = [n for n in parts if n not in (0, 4)]
            counts.add(damaged or torn, false_ok, wrong)
            if damaged or false_ok or wrong or two or said or torn:
                print("  run %d (%s, stop %s, kill %s at %s, A %s): damaged %d, false %d, stored %d, two holders %s, "
                      "English %s, torn %s" % (run, "sshfs" if real else "local", stop, point, stage, mode, damaged,
                                               false_ok, wrong, two, said[:1], torn), flush=True)
            if not real:
                shutil.rmtree(folder, ignore_errors=True)
            else:
                for n in os.listdir(folder):
                    if n.startswith(base):
                        os.remove(os.path.join(folder, n))
    finally:
        share.close()
    print("  where B was killed: %s" % ", ".join("%s %d" % kv for kv in sorted(stages.items())), flush=True)
    print("  A came back: %s; later than 5.5 s after it stopped: %d; C opened only once A closed: %d"
          % (", ".join("%s %d" % kv for kv in sorted(modes.items())), late, after_a), flush=True)
    print("  lines of A done once another machine had the file: %d; answers in English: %d %s"
          % (holders, len(english), sorted(english)[:3]), flush=True)
    print("  answers and refusals: %s" % sorted(messages), flush=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--demodb", default=os.path.join(TREE, "scripts", "demodb.sh"))
    p.add_argument("--runs", type=int, default=10)
    p.add_argument("--cases", default="0,1,3,4,6")
    p.add_argument("--seed", type=int, default=87)
    args = p.parse_args()
    random.seed(args.seed)
    args.equipo = os.path.join(args.build, "tests", "platform", "db", "rc-equipo")
    args.makedb = os.path.join(args.build, "schema", "rc-makedb")
    cases = {
        "0": ("0 link frozen mid-write, taken over", case0),
        "1": ("1 shell killed mid-write, token file", case1),
        "3": ("3 one file, two names", case3),
        "4": ("4 one share twice / a clone", case4),
        "6": ("6 run.sh step while a program writes", case6),
        "7": ("7 sshfs client stopped mid-line, taken over", case7),
        "8": ("8 taker killed mid-takeover, third opens", case8),
    }
    for key in args.cases.split(","):
        title, run = cases[key]
        counts = Counts(title)
        run(args, counts)
        print(counts.line(), flush=True)


if __name__ == "__main__":
    sys.exit(main())

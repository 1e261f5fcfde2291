#!/usr/bin/env python3
"""A TDS 7.4 responder for the ODBC tests: it stands in for SQL Server on the
wire. It runs each batch whole, by the server's rules, over the tables its
script declares (tdsbatch.py says what it models), and answers from the
rules of its script where a test wants a given reply.

Usage: tdsresponder.py --script SCRIPT.json --record RECORD.jsonl
                       [--journal DURABLE.json]

Listens on a free port of 127.0.0.1 and prints "PORT <n>" on standard output
once ready. Ends when its standard input closes or on SIGTERM.

It answers PRELOGIN (no encryption) and LOGIN7 with LOGINACK, SQL batches and
RPC requests, transaction-manager requests and attentions; and it records
what it received in the record file, one JSON object a line:
  {"conn": 1, "kind": "login", "user": ..., "password": ..., "database": ...,
   "server": ..., "app": ..., "tds": "0x74000004", "packet": 4096}
  {"conn": 1, "kind": "batch", "sql": ...}
  {"conn": 1, "kind": "rpc", "proc": "sp_executesql", "params": [{"name": "@P1",
   "type": "nvarchar(4000)", "null": false, "value": ...}, ...]}
  {"conn": 1, "kind": "attention"}   {"conn": 1, "kind": "transaction", "request": 7}
  {"conn": 1, "kind": "silent"}      a connection it took and never answered
  {"conn": 1, "kind": "failure", "text": ...}  something it could not do
The journal holds, after every request, the durable rows of every declared
table: {"TABLE": {"columns": [...], "rows": [[...], ...]}, ...}.

The script (JSON):
  {"logins": {"user": "password", ...},   optional: any other login fails (18456)
   "silent": false,                        optional: true takes connections and
                                           never answers (not even the login)
   "tables": {...},                        optional: see tdsbatch.py
   "rules": [{"match": "regex", "once": false, "reply": [item, ...]}, ...]}
Each statement of a batch (or of an RPC's text) that runs is first offered to
the rules: the first rule whose regular expression (case blind) is found in
the statement's text answers it, a "once" rule only the first time. The
items of a reply:
  {"rows": {"columns": [["name", "type"], ...], "data": [[value, ...], ...]}}
      types: int, bit, decimal(p,s), money, datetime, nvarchar(n|max),
      varchar(n|max), varbinary(n|max); values: JSON numbers or strings
      (decimal and money as text, datetime as "YYYY-MM-DD hh:mm:ss.mmm",
      binary as hex), null
  {"count": n}                             rows affected
  {"error": number, "state": s, "class": c, "message": text, "terminated": true}
      a statement-level error ("terminated" adds the notice 3621 "The
      statement has been terminated."): the batch goes on, unless
      SET XACT_ABORT ON is in force
  {"error": ..., "rollback": true}  an error that also ends the session's
      transaction and the batch, as a deadlock (1205) does
  {"delay": seconds}   waits before the rest of the reply; an attention from the
      client (its statement time-out) ends the wait and the batch
  {"close": "link"}    drops the connection without an answer
  {"close": "server"}  drops it and stops listening: later connections fail
  {"close": "silent"}  drops it; later connections are taken and never answered
A statement no rule matches runs on the tables (tdsbatch.py); one on a table
the script does not declare succeeds without effect.

Transaction-manager requests of the driver begin, commit and roll back the
session's transaction as BEGIN, COMMIT and ROLLBACK do (3902, 3903 without
one). A connection that ends rolls its open transaction back.

As the server does, (max) values are cut to the session's text size: 4096
bytes until a batch says SET TEXTSIZE n.
"""

import argparse
import datetime
import decimal
import json
import os
import re
import select
import signal
import socket
import struct
import sys
import threading
import time
import traceback

sys.dont_write_bytecode = True  # no cache files beside the sources
import tdsbatch  # noqa: E402

COLLATION = bytes([0x09, 0x04, 0xD0, 0x00, 0x34])  # SQL_Latin1_General_CP1_CI_AS
PLP_NULL = 0xFFFFFFFFFFFFFFFF
DONE_MORE, DONE_ERROR, DONE_COUNT, DONE_ATTN = 0x01, 0x02, 0x10, 0x20
PROCS = {1: "sp_cursor", 10: "sp_executesql", 11: "sp_prepare", 12: "sp_execute",
         13: "sp_prepexec", 15: "sp_unprepare"}


# --- writing tokens ---------------------------------------------------------

def b_varchar(text):
    data = text.encode("utf-16-le")
    return bytes([len(text)]) + data


def us_varchar(text):
    return struct.pack("<H", len(text)) + text.encode("utf-16-le")


def envchange(kind, new, old=b""):
    body = bytes([kind]) + new + old
    return b"\xE3" + struct.pack("<H", len(body)) + body


def message(token, number, state, klass, text):
    body = (struct.pack("<iBB", number, state, klass) + us_varchar(text) + b_varchar("responder")
            + b_varchar("") + struct.pack("<i", 1))
    return bytes([token]) + struct.pack("<H", len(body)) + body


def done(token, status, count=0):
    return bytes([token]) + struct.pack("<HHQ", status, 0xC1, count)


def parse_type(name):
    m = re.fullmatch(r"(\w+)(?:\((max|\d+)(?:,\s*(\d+))?\))?", name.strip().lower())
    if not m:
        raise ValueError("unknown column type " + name)
    base, size, scale = m.group(1), m.group(2), m.group(3)
    return base, (None if size is None else (-1 if size == "max" else int(size))), int(scale or 0)


def decimal_bytes(precision):
    return 5 if precision <= 9 else 9 if precision <= 19 else 13 if precision <= 28 else 17


def type_info(name):
    base, size, scale = parse_type(name)
    if base == "int":
        return b"\x26\x04"
    if base == "bit":
        return b"\x68\x01"
    if base in ("decimal", "numeric"):
        return bytes([0x6A, decimal_bytes(size), size, scale])
    if base == "money":
        return b"\x6E\x08"
    if base == "datetime":
        return b"\x6F\x08"
    if base == "nvarchar":
        return b"\xE7" + struct.pack("<H", 0xFFFF if size == -1 else 2 * size) + COLLATION
    if base == "varchar":
        return b"\xA7" + struct.pack("<H", 0xFFFF if size == -1 else size) + COLLATION
    if base == "varbinary":
        return b"\xA5" + struct.pack("<H", 0xFFFF if size == -1 else size)
    raise ValueError("unknown column type " + name)


def plp(data, textsize):
    if data is None:
        return struct.pack("<Q", PLP_NULL)
    data = data[:textsize]
    out = struct.pack("<Q", len(data))
    for i in range(0, len(data), 8000):
        piece = data[i:i + 8000]
        out += struct.pack("<I", len(piece)) + piece
    return out + struct.pack("<I", 0)


def value_bytes(name, value, textsize):
    base, size, scale = parse_type(name)
    if base in ("nvarchar", "varchar", "varbinary"):
        if value is None:
            data = None
        elif base == "nvarchar":
            data = str(value).encode("utf-16-le")
        elif base == "varchar":
            data = str(value).encode("cp1252")
        else:
            data = bytes.fromhex(value)
        if size == -1:
            return plp(data, textsize)
        return b"\xFF\xFF" if data is None else struct.pack("<H", len(data)) + data
    if value is None:
        return b"\x00"
    if base == "int":
        return b"\x04" + struct.pack("<i", int(value))
    if base == "bit":
        return b"\x01" + bytes([1 if value else 0])
    if base in ("decimal", "numeric"):
        scaled = int(decimal.Decimal(str(value)).scaleb(scale).to_integral_value())
        length = decimal_bytes(size)
        return bytes([length, 0 if scaled < 0 else 1]) + abs(scaled).to_bytes(length - 1, "little")
    if base == "money":
        raw = int(decimal.Decimal(str(value)).scaleb(4).to_integral_value())
        return b"\x08" + struct.pack("<iI", raw >> 32, raw & 0xFFFFFFFF)
    if base == "datetime":
        when = datetime.datetime.fromisoformat(str(value))
        since = when - datetime.datetime(1900, 1, 1)
        ticks = round((since.seconds + since.microseconds / 1e6) * 300)
        return b"\x08" + struct.pack("<iI", since.days, ticks)
    raise ValueError("unknown column type " + name)


# --- reading RPC parameters ----------------------------------------------------

class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        piece = self.data[self.pos:self.pos + n]
        if len(piece) < n:
            raise ValueError("request cut short")
        self.pos += n
        return piece

    def unpack(self, fmt):
        return struct.unpack(fmt, self.take(struct.calcsize(fmt)))[0]

    def plp(self):
        total = self.unpack("<Q")
        if total == PLP_NULL:
            return None
        out = b""
        while True:
            n = self.unpack("<I")
            if n == 0:
                return out
            out += self.take(n)


FIXED = {0x1F: ("null", 0), 0x30: ("tinyint", 1), 0x32: ("bit", 1), 0x34: ("smallint", 2),
         0x38: ("int", 4), 0x3A: ("smalldatetime", 4), 0x3B: ("real", 4), 0x3C: ("money", 8),
         0x3D: ("datetime", 8), 0x3E: ("float", 8), 0x7A: ("smallmoney", 4), 0x7F: ("bigint", 8)}
BYTELEN = {0x24: "uniqueidentifier", 0x26: "int", 0x68: "bit", 0x6D: "float", 0x6E: "money", 0x6F: "datetime"}
INTN = {1: "tinyint", 2: "smallint", 4: "int", 8: "bigint"}


def read_param(r):
    """One RPC parameter: its name, declared type, and value."""
    name = r.take(r.unpack("<B") * 2).decode("utf-16-le")
    r.unpack("<B")  # status flags
    code = r.unpack("<B")
    raw, kind = None, None
    if code in FIXED:
        typ, n = FIXED[code]
        raw = r.take(n) if n else None
        kind = typ
    elif code in BYTELEN:
        size = r.unpack("<B")
        typ = BYTELEN[code]
        if code == 0x26:
            typ = INTN.get(size, typ)
        elif code == 0x6D and size == 4:
            typ = "real"
        n = r.unpack("<B")
        raw, kind = (r.take(n) if n else None), typ
    elif code in (0x6A, 0x6C):
        r.unpack("<B")
        precision, scale = r.unpack("<B"), r.unpack("<B")
        typ = "%s(%d,%d)" % ("decimal" if code == 0x6A else "numeric", precision, scale)
        n = r.unpack("<B")
        raw, kind = (r.take(n) if n else None), "decimal"
        if raw is not None:
            magnitude = int.from_bytes(raw[1:], "little") * (1 if raw[0] else -1)
            raw = str(decimal.Decimal(magnitude).scaleb(-scale))
    elif code in (0x28, 0x29, 0x2A, 0x2B):
        typ = {0x28: "date", 0x29: "time", 0x2A: "datetime2", 0x2B: "datetimeoffset"}[code]
        if code != 0x28:
            typ += "(%d)" % r.unpack("<B")
        n = r.unpack("<B")
        raw, kind = (r.take(n) if n else None), "binary"
    elif code in (0xA5, 0xAD, 0xA7, 0xAF, 0xE7, 0xEF):
        size = r.unpack("<H")
        if code in (0xA7, 0xAF, 0xE7, 0xEF):
            r.take(5)
        base = {0xA5: "varbinary", 0xAD: "binary", 0xA7: "varchar", 0xAF: "char",
                0xE7: "nvarchar", 0xEF: "nchar"}[code]
        wide = code in (0xE7, 0xEF)
        typ = "%s(%s)" % (base, "max" if size == 0xFFFF else size // 2 if wide else size)
        if size == 0xFFFF:
            raw = r.plp()
        else:
            n = r.unpack("<H")
            raw = None if n == 0xFFFF else r.take(n)
        kind = "nvarchar" if wide else "varchar" if base.endswith("char") else "binary"
    elif code in (0x22, 0x23, 0x63):
        r.unpack("<I")
        if code != 0x22:
            r.take(5)
        typ = {0x22: "image", 0x23: "text", 0x63: "ntext"}[code]
        n = r.unpack("<I")
        raw = None if n == 0xFFFFFFFF else r.take(n)
        kind = {0x22: "binary", 0x23: "varchar", 0x63: "nvarchar"}[code]
    else:
        raise ValueError("parameter type 0x%02X not understood" % code)
    return {"name": name, "type": typ, "null": raw is None, "value": decode(kind, raw)}


def decode(kind, raw):
    if raw is None or isinstance(raw, str):
        return raw
    if kind == "nvarchar":
        return raw.decode("utf-16-le")
    if kind == "varchar":
        return raw.decode("cp1252")
    if kind in ("tinyint", "smallint", "int", "bigint"):
        return int.from_bytes(raw, "little", signed=kind != "tinyint")
    if kind == "bit":
        return bool(raw[0])
    if kind in ("float", "real"):
        return struct.unpack("<d" if len(raw) == 8 else "<f", raw)[0]
    return raw.hex()


def skip_all_headers(r):
    total = r.unpack("<I")
    r.take(total - 4)


# --- one connection ---------------------------------------------------------------

class Session:
    def __init__(self, server, sock, number):
        self.server, self.sock, self.conn = server, sock, number
        self.packet_size = 4096
        self.textsize = 4096
        self.prepared = {}
        self.state = tdsbatch.State()
        server.join(self)

    def record(self, kind, **fields):
        self.server.record(dict(conn=self.conn, kind=kind, **fields))

    def read_message(self):
        data, kind = b"", None
        while True:
            header = self.recv_exact(8)
            if header is None:
                return None, None
            kind, status, length = header[0], header[1], struct.unpack(">H", header[2:4])[0]
            body = self.recv_exact(length - 8)
            if body is None:
                return None, None
            data += body
            if status & 0x01:
                return kind, data

    def recv_exact(self, n):
        out = b""
        while len(out) < n:
            piece = self.sock.recv(n - len(out))
            if not piece:
                return None
            out += piece
        return out

    def send(self, payload, kind=0x04):
        room = self.packet_size - 8
        pieces = [payload[i:i + room] for i in range(0, len(payload), room)] or [b""]
        for i, piece in enumerate(pieces):
            last = i == len(pieces) - 1
            header = struct.pack(">BBHHBB", kind, 1 if last else 0, len(piece) + 8, 51, (i + 1) % 256, 0)
            self.sock.sendall(header + piece)

    def run(self):
        try:
            if self.server.silent:
                self.record("silent")
                while self.sock.recv(4096):
                    pass
                return
            while True:
                kind, data = self.read_message()
                if kind is None:
                    return
                if not self.dispatch(kind, data):
                    return
        except Exception:  # recorded for the test to show; the link ends
            self.record("failure", text=traceback.format_exc())
        finally:
            try:
                self.sock.close()
            except OSError:
                pass
            # The server rolls back what a connection that ends left open.
            self.server.leave(self)

    def dispatch(self, kind, data):
        if kind == 0x12:
            self.prelogin()
        elif kind == 0x10:
            return self.login(data)
        elif kind == 0x01:
            r = Reader(data)
            skip_all_headers(r)
            sql = r.data[r.pos:].decode("utf-16-le")
            self.record("batch", sql=sql)
            return self.answer(sql, proc=False)
        elif kind == 0x03:
            return self.rpc(data)
        elif kind == 0x0E:
            self.transaction(data)
        elif kind == 0x06:
            self.record("attention")
            self.send(done(0xFD, DONE_ATTN))
        return True

    def prelogin(self):
        options = [(0, bytes([16, 0, 0x07, 0xD0, 0, 0])), (1, b"\x02"), (2, b"\x00"), (3, b""), (4, b"\x00")]
        head, body = b"", b""
        offset = 5 * len(options) + 1
        for token, value in options:
            head += struct.pack(">BHH", token, offset + len(body), len(value))
            body += value
        self.send(head + b"\xFF" + body)

    def login(self, data):
        def field(at, password=False):
            start, chars = struct.unpack("<HH", data[at:at + 4])
            raw = data[start:start + 2 * chars]
            if password:
                raw = bytes((((b ^ 0xA5) & 0x0F) << 4) | ((b ^ 0xA5) >> 4) for b in raw)
            return raw.decode("utf-16-le")

        version, packet = struct.unpack("<II", data[4:12])
        user, password, database = field(40), field(44, True), field(68)
        self.record("login", user=user, password=password, database=database, server=field(52),
                    app=field(48), tds="0x%08X" % version, packet=packet)
        logins = self.server.script.get("logins")
        if logins is not None and logins.get(user) != password:
            self.send(message(0xAA, 18456, 1, 14, "Login failed for user '%s'." % user) + done(0xFD, DONE_ERROR))
            return False
        if packet >= 512:
            self.packet_size = min(packet, 32767)
        database = database or "master"
        reply = (envchange(1, b_varchar(database), b_varchar("master"))
                 + message(0xAB, 5701, 2, 0, "Changed database context to '%s'." % database)
                 + envchange(7, bytes([5]) + COLLATION, b"\x00")
                 + envchange(2, b_varchar("us_english"), b_varchar(""))
                 + envchange(4, b_varchar(str(self.packet_size)), b_varchar("4096")))
        ack = b"\x01" + bytes([0x74, 0, 0, 0x04]) + b_varchar("Microsoft SQL Server") + bytes([16, 0, 0x07, 0xD0])
        reply += b"\xAD" + struct.pack("<H", len(ack)) + ack
        if data[27] & 0x10:  # the client offered feature extensions: none taken
            reply += b"\xAE\xFF"
        self.send(reply + done(0xFD, 0))
        return True

    def rpc(self, data):
        r = Reader(data)
        skip_all_headers(r)
        length = r.unpack("<H")
        proc = PROCS.get(r.unpack("<H"), "?") if length == 0xFFFF else r.take(2 * length).decode("utf-16-le")
        r.unpack("<H")  # option flags
        params = []
        while r.pos < len(r.data) and r.data[r.pos] not in (0x80, 0xFF, 0xFE):
            params.append(read_param(r))
        self.record("rpc", proc=proc, params=params)
        values = [p["value"] for p in params]
        handle = None
        arguments = []
        if proc == "sp_executesql":
            sql = values[0] if values else ""
            arguments = params[2:]
        elif proc in ("sp_prepexec", "sp_prepare"):
            handle = len(self.prepared) + 1
            self.prepared[handle] = values[2] if len(values) > 2 else ""
            sql = self.prepared[handle] if proc == "sp_prepexec" else None
            arguments = params[3:]
        elif proc == "sp_execute":
            sql = self.prepared.get(values[0] if values else None, "")
            arguments = params[1:]
        else:
            sql = None
        variables = {}
        for k, p in enumerate(arguments):
            name = (p["name"] or "@P%d" % (k + 1)).upper()
            variables[name] = rpc_value(p)
        tail = b""
        if handle is not None:
            value = b"\x26\x04\x04" + struct.pack("<i", handle)
            tail += b"\xAC" + struct.pack("<H", 0) + b_varchar(params[0]["name"]) + b"\x01" + struct.pack("<IH", 0, 0) + value
        tail += b"\x79" + struct.pack("<i", 0)
        return self.answer(sql, proc=True, tail=tail, variables=variables)

    def transaction(self, data):
        r = Reader(data)
        skip_all_headers(r)
        request = r.unpack("<H")
        begin_again = False
        if request in (7, 8) and r.pos < len(r.data):  # commit, rollback: name, then "begin a new one"
            r.take(r.unpack("<B"))
            begin_again = r.pos < len(r.data) and r.unpack("<B") != 0
        self.record("transaction", request=request, begin=begin_again)
        descriptor = struct.pack("<Q", 1)
        reply, failed = b"", False
        with self.server.db_lock:
            state = self.state
            if request == 5:  # begin
                state.trancount += 1
                reply = envchange(8, b"\x08" + descriptor, b"\x00")
            elif request in (7, 8):
                if state.trancount == 0:
                    failed = True
                    reply = self.no_transaction(commit=request == 7)
                else:
                    if request == 7:
                        state.commit_all()
                    else:
                        state.rollback()
                    reply = envchange(9 if request == 7 else 10, b"\x00", b"\x08" + descriptor)
                if begin_again:
                    state.trancount = 1
                    reply += envchange(8, b"\x08" + descriptor, b"\x00")
            self.server.write_journal()
        self.send(reply + done(0xFD, DONE_ERROR if failed else 0))

    def no_transaction(self, commit):
        if commit:
            return message(0xAA, 3902, 1, 16,
                           "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.")
        return message(0xAA, 3903, 1, 16,
                       "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.")

    def wait_for_attention(self, seconds):
        """Waits up to `seconds`; True when the client sent an attention
        meanwhile, None when it closed the link."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            readable, _, _ = select.select([self.sock], [], [], left)
            if readable:
                kind, _ = self.read_message()
                if kind is None:
                    return None
                if kind == 0x06:
                    self.record("attention")
                    return True
                self.record("failure", text="request 0x%02X while a reply was pending" % kind)

    def answer(self, sql, proc, tail=b"", variables=None):
        """Runs the text and sends every result of it; False when the link
        was dropped."""
        results = []
        if sql is not None:
            for size in re.findall(r"set\s+textsize\s+(\d+)", sql, re.IGNORECASE):
                self.textsize = int(size) or 4096
            try:
                statements = tdsbatch.parse(sql)
            except tdsbatch.Unparsed as e:
                statements = []
                results.append(("error", tdsbatch.SqlError(102, 15, 1, "Incorrect syntax near '%s'." % e.near)))
            except tdsbatch.SqlError as e:
                statements = []
                results.append(("error", e))
            run = tdsbatch.Run(self.server.db, self.state, Hooks(self), results, variables)
            try:
                run.run(statements)
            except tdsbatch.Attention:
                self.server.write_journal()
                self.send(self.tokens(results, proc, final=False) + done(0xFD, DONE_ATTN))
                return True
            except tdsbatch.Closed as e:
                self.record("closed", how=str(e))
                if str(e) == "server":
                    self.server.stop_listening()
                elif str(e) == "silent":
                    self.server.silent = True
                return False
            for text in run.unmodelled:
                self.record("failure", text="statement on a declared table outside the modelled forms: " + text)
            self.server.write_journal()
        out = self.tokens(results, proc, final=not proc)
        if proc:
            failed = any(r[0] == "error" for r in results)
            out += tail + done(0xFE, DONE_ERROR if failed else 0)
        self.send(out)
        return True

    def tokens(self, results, proc, final):
        """The tokens of the results; with `final` the last DONE ends the
        reply (a plain DONE when there were none)."""
        inner = 0xFF if proc else 0xFD
        pieces = []
        for result in results:
            kind = result[0]
            if kind == "rows":
                columns, rows = result[1], result[2]
                out = b"\x81" + struct.pack("<H", len(columns))
                for name, typ in columns:
                    out += struct.pack("<IH", 0, 0x0001) + type_info(typ) + b_varchar(name)
                for row in rows:
                    out += b"\xD1" + b"".join(value_bytes(typ, v, self.textsize) for (_, typ), v in zip(columns, row))
                pieces.append((out, DONE_COUNT, len(rows)))
            elif kind == "count":
                pieces.append((b"", DONE_COUNT, result[1]))
            elif kind == "done":
                pieces.append((b"", 0, 0))
            elif kind == "error":
                e = result[1]
                out = message(0xAA, e.number, e.state, e.klass, e.text)
                if e.terminated:
                    out += message(0xAB, 3621, 0, 0, "The statement has been terminated.")
                pieces.append((out, DONE_ERROR, 0))
        if final and not pieces:
            pieces.append((b"", 0, 0))
        out = b""
        for i, (head, status, count) in enumerate(pieces):
            more = DONE_MORE if (proc or not final or i < len(pieces) - 1) else 0
            out += head + done(inner, status | more, count)
        return out


class Hooks:
    """What a batch asks of its session while it runs."""

    def __init__(self, session):
        self.session = session
        self.lock = session.server.db_lock

    def rule(self, text):
        return self.session.server.reply_for(text)

    def wait(self, seconds):
        attention = self.session.wait_for_attention(seconds)
        if attention is None:
            raise tdsbatch.Closed("link")
        if attention:
            raise tdsbatch.Attention()


def rpc_value(param):
    """An RPC parameter as the batch runner holds values."""
    value = param["value"]
    if value is None:
        return None
    typ = param["type"]
    if typ.startswith(("decimal", "numeric", "money", "float", "real")) and not isinstance(value, str):
        return decimal.Decimal(repr(value)) if isinstance(value, float) else value
    if typ.startswith(("decimal", "numeric")):
        return decimal.Decimal(value)
    if isinstance(value, bool):
        return int(value)
    return value


# --- the listener ----------------------------------------------------------------

class Responder:
    def __init__(self, script, record_path, journal_path=None):
        self.script = script
        self.silent = bool(script.get("silent"))
        self.rules = [dict(rule, used=False) for rule in script.get("rules", [])]
        self.lock = threading.Lock()
        self.db = tdsbatch.Database(script.get("tables"))
        self.db_lock = threading.RLock()
        self.sessions = []
        self.journal_path = journal_path
        self.record_file = open(record_path, "a", encoding="utf-8")
        self.write_journal()
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)

    def record(self, entry):
        with self.lock:
            self.record_file.write(json.dumps(entry, ensure_ascii=False) + "\n")
            self.record_file.flush()

    def join(self, session):
        with self.db_lock:
            self.sessions.append(session)

    def leave(self, session):
        with self.db_lock:
            session.state.rollback()
            if session in self.sessions:
                self.sessions.remove(session)
            self.write_journal()

    def write_journal(self):
        """The durable rows, replaced whole so that a reader never sees half."""
        if not self.journal_path:
            return
        with self.db_lock:
            durable = self.db.durable([s.state for s in self.sessions])
            temporary = self.journal_path + ".new"
            with open(temporary, "w", encoding="utf-8") as f:
                json.dump(durable, f, ensure_ascii=False)
            os.replace(temporary, self.journal_path)

    def reply_for(self, sql):
        """The reply of the first rule that matches, None when none does."""
        with self.lock:
            for rule in self.rules:
                if rule.get("once") and rule["used"]:
                    continue
                if re.search(rule["match"], sql, re.IGNORECASE | re.DOTALL):
                    rule["used"] = True
                    return rule["reply"]
        return None

    def stop_listening(self):
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()

    def serve(self):
        number = 0
        while True:
            try:
                sock, _ = self.listener.accept()
            except OSError:
                return
            number += 1
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=Session(self, sock, number).run, daemon=True).start()


def main():
    parser = argparse.ArgumentParser(description="TDS 7.4 responder for tests")
    parser.add_argument("--script", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--journal")
    args = parser.parse_args()
    with open(args.script, encoding="utf-8") as f:
        script = json.load(f)
    responder = Responder(script, args.record, args.journal)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    threading.Thread(target=responder.serve, daemon=True).start()
    print("PORT %d" % responder.listener.getsockname()[1], flush=True)
    sys.stdin.read()  # until the test closes our input or ends


if __name__ == "__main__":
    main()

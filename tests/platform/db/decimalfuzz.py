#!/usr/bin/env python3
"""Random expressions over decimal, money and int literals and columns
(+ - * / %, unary minus, comparisons, CASE, IN, BETWEEN, SUM and AVG over
rows, CAST, ROUND, FLOOR, CEILING, ABS) run through the program's database
layer on the embedded engine, on a warm connection and on a fresh one, each
answer judged by an exact model of SQL Server's rules (its precision, scale
and rounding of each operator, function and conversion) written with
Python's decimal module. Run by hand, not by the test run.

Usage: decimalfuzz.py --build DIR [--seed N] [--cases N] [--minutes M] [--show N]
  DIR   a build folder (its tests/platform/db/rc-decimales is used; an
        ASan/UBSan build folder works the same)
Prints the cases run, how many the model judged to the digit by SQL
Server's value, and how many it judged by the engine's own design where a
value, or a part of it, passed 15 significant digits: each operation exact
at SQL Server's type, its result the double nearest to it (read back by its
shortest digits), as the file keeps numbers, or a whole number of 64 bits
as it is; how many of those differ from
SQL Server's value shows the limit the README tells. Then every wrong
answer (the first --show of them in full). Exits 1 when an answer was wrong.
"""
import argparse
import decimal
import os
import random
import subprocess
import sys
import tempfile
import time
from decimal import Decimal, ROUND_DOWN, ROUND_HALF_UP

decimal.getcontext().prec = 200
decimal.getcontext().Emax = 999999
decimal.getcontext().Emin = -999999

MONEY_MIN = Decimal("-922337203685477.5808")
MONEY_MAX = Decimal("922337203685477.5807")
SMALLMONEY_MIN = Decimal("-214748.3648")
SMALLMONEY_MAX = Decimal("214748.3647")
INT_MIN = -2147483648
INT_MAX = 2147483647
# Whole-number arithmetic past an int is not refused on the embedded engine,
# nor ROUND's carry past a decimal's precision (limits of its own, told in
# the README): such a case is not judged.
LIMIT = -1
# An error in a condition's operand: the engine stops where the answer is
# known (a BETWEEN already false, an IN already found) and SQL Server's order
# of evaluation is its own; such a case is not judged.
SKIPPED = -2


class SqlError(Exception):
    """SQL Server raises its error `native` for the expression."""

    def __init__(self, native):
        super().__init__(native)
        self.native = native


class T:
    """A type: 'int', 'money', 'smallmoney' or 'decimal' with p, s."""

    PRECEDENCE = {"int": 1, "smallmoney": 2, "money": 3, "decimal": 4}

    def __init__(self, kind, p=0, s=0, literal=0):
        self.kind = kind
        self.p = p
        self.s = s
        # a whole-number constant: its own digits where it meets a decimal
        self.literal = literal

    def digits(self):
        if self.kind == "int":
            return 10, 0
        if self.kind == "money":
            return 19, 4
        if self.kind == "smallmoney":
            return 10, 4
        return self.p, self.s

    def __repr__(self):
        return "decimal(%d,%d)" % (self.p, self.s) if self.kind == "decimal" else self.kind


def plain(t):
    """The type of a function's result: no constant of its own digits."""
    return T(t.kind, t.p, t.s)


def higher(a, b):
    return a if T.PRECEDENCE[a.kind] >= T.PRECEDENCE[b.kind] else b


def capped(p, s):
    """A product's or a quotient's type past 38 digits."""
    if p <= 38:
        return T("decimal", p, s)
    whole = p - s
    if whole < 32:
        s = min(s, 38 - whole)
    elif s > 6:
        s = 6
    return T("decimal", 38, s)


def quantize(v, s, rounding):
    return v.quantize(Decimal(1).scaleb(-s), rounding=rounding)


def check(v, t):
    """v as a value of t, or SQL Server's overflow (8115)."""
    if v is None:
        return None
    if t.kind == "int":
        if not INT_MIN <= v <= INT_MAX:
            raise SqlError(LIMIT)
    elif t.kind == "money":
        if not MONEY_MIN <= v <= MONEY_MAX:
            raise SqlError(8115)
    elif t.kind == "smallmoney":
        if not SMALLMONEY_MIN <= v <= SMALLMONEY_MAX:
            raise SqlError(8115)
    else:
        if abs(v) >= Decimal(10) ** (t.p - t.s):
            raise SqlError(8115)
    return v


def whole64(v):
    """v is a whole number of 64 bits, which the engine keeps exactly."""
    return v == v.to_integral_value() and -2 ** 63 <= v < 2 ** 63


def digits15(v):
    """The value has at most 15 significant digits, or is a whole number
    the engine keeps exactly."""
    if v is None or v == 0 or whole64(v):
        return True
    return len(v.normalize().as_tuple().digits) <= 15


def nearest(v, t):
    """What the engine hands on for an exact result v of the type t: a whole
    number of 64 bits as it is, a decimal or money value as the double
    nearest to it, read back by its shortest digits."""
    if v is None or t.kind == "int" or whole64(v):
        return v
    return Decimal(repr(float(v)))


class Node:
    """An expression: its SQL text, its type and its exact value (None is NULL)
    for one row, or the error SQL Server raises for it; `wide` when it or a
    part of it passed 15 digits. `approx` is the value the engine's design
    gives (each operation exact, its result the double nearest to it): equal
    to `value` while no value passes 15 digits."""

    def __init__(self, sql, t, value, wide=False, error=None, approx=None):
        self.sql = sql
        self.t = t
        self.value = value
        self.approx = value if approx is None else approx
        self.error = error
        self.wide = wide or not digits15(value)


def exact(n):
    return n.value


def engine(n):
    return n.approx


def evaluated(sql, t, wide, parts, fn):
    """The node of sql: the first error among its parts, else fn(exact) (its
    value, each part's read by `get`) and fn(engine) (the engine's), else the
    error fn raises."""
    for part in parts:
        if part.error is not None:
            return Node(sql, t, None, wide, part.error)
    try:
        value = fn(exact)
    except SqlError as e:
        return Node(sql, t, None, wide, e.native)
    try:
        approx = nearest(fn(engine), t)
    except SqlError:
        # past 15 digits the engine's value fell past what SQL Server's fits
        return Node(sql, t, None, True, SKIPPED)
    return Node(sql, t, value, wide, None, approx)


def binary(op, a, b):
    """a op b under SQL Server's rules."""
    t = higher(a.t, b.t)
    sql = "(%s %s %s)" % (a.sql, op, b.sql)
    (p1, s1), (p2, s2) = a.t.digits(), b.t.digits()
    if t.kind == "decimal":
        # a whole-number constant beside a decimal counts its own digits
        if a.t.literal:
            p1 = a.t.literal
        if b.t.literal:
            p2 = b.t.literal
        if op in "+-":
            s = max(s1, s2)
            whole = max(p1 - s1, p2 - s2)
            p = whole + s + 1
            rt = T("decimal", p, s) if p <= 38 else T("decimal", 38, max(0, min(s, 38 - whole)))
        elif op == "*":
            rt = capped(p1 + p2 + 1, s1 + s2)
        elif op == "/":
            s = max(6, s1 + p2 + 1)
            rt = capped(p1 - s1 + s2 + s, s)
        else:
            s = max(s1, s2)
            rt = T("decimal", min(p1 - s1, p2 - s2) + s, s)
    else:
        rt = plain(t)

    def value(get):
        x, y = get(a), get(b)
        if op in "/%" and y is not None and y == 0 and x is not None:
            raise SqlError(8134)
        if x is None or y is None:
            return None
        if op == "+":
            v = x + y
        elif op == "-":
            v = x - y
        elif op == "*":
            v = x * y
        elif op == "/":
            q = x / y
            if rt.kind == "int":
                v = q.to_integral_value(rounding=ROUND_DOWN)
            else:
                v = quantize(q, rt.digits()[1], ROUND_DOWN)
        else:
            v = x.copy_abs() % y.copy_abs()
            if x < 0:
                v = -v
        if rt.kind != "int" and op in "+-*":
            v = quantize(v, rt.digits()[1], ROUND_HALF_UP)
        return check(v, rt)

    return evaluated(sql, rt, a.wide or b.wide, (a, b), value)


def cast(a, target):
    sql = "CAST(%s AS %s)" % (a.sql, "decimal(%d,%d)" % (target.p, target.s) if target.kind == "decimal"
                              else target.kind)

    def value(get):
        v = get(a)
        if v is None:
            return None
        if target.kind == "int":
            # money rounds, a decimal is cut
            rounding = ROUND_HALF_UP if a.t.kind in ("money", "smallmoney") else ROUND_DOWN
            v = v.to_integral_value(rounding=rounding)
        else:
            v = quantize(v, target.digits()[1], ROUND_HALF_UP)
        return check(v, target)

    return evaluated(sql, target, a.wide, (a,), value)


def round_(a, n, truncate):
    sql = "ROUND(%s, %d%s)" % (a.sql, n, ", 1" if truncate else "")
    rounding = ROUND_DOWN if truncate else ROUND_HALF_UP

    def value(get):
        v = get(a)
        if v is None:
            return None
        if n >= 0:
            return v if a.t.kind == "int" else quantize(v, n, rounding)
        return v.scaleb(n).to_integral_value(rounding=rounding).scaleb(-n)

    def checked(get):
        v = value(get)
        # The engine's ROUND of a decimal never overflows its type where the
        # carry needs one more whole digit (SQL Server raises 8115 there; told
        # in the README): such a case is not judged.
        if v is not None and a.t.kind == "decimal" and abs(v) >= Decimal(10) ** (a.t.p - a.t.s):
            raise SqlError(LIMIT)
        return v

    return evaluated(sql, plain(a.t), a.wide, (a,), checked)


def floor_ceiling(a, name):
    t = T("decimal", a.t.p, 0) if a.t.kind == "decimal" else plain(a.t)
    rounding = decimal.ROUND_FLOOR if name == "FLOOR" else decimal.ROUND_CEILING
    return evaluated("%s(%s)" % (name, a.sql), t, a.wide, (a,),
                     lambda get: None if get(a) is None else get(a).to_integral_value(rounding=rounding))


def unary(name, a):
    if name == "-":
        sql = "-%s" % a.sql if not a.sql.startswith("-") else "-(%s)" % a.sql
        return evaluated(sql, a.t, a.wide, (a,), lambda get: None if get(a) is None else -get(a))
    return evaluated("ABS(%s)" % a.sql, plain(a.t), a.wide, (a,),
                     lambda get: None if get(a) is None else abs(get(a)))


class Gen:
    def __init__(self, rng, rows):
        self.rng = rng
        self.rows = rows  # the rows of D: dicts of column values

    def decimal_literal(self):
        r = self.rng
        whole = r.choice(["0", str(r.randint(1, 9)), str(r.randint(10, 999)), str(r.randint(1000, 99999))])
        scale = r.choice([0, 1, 1, 2, 2, 2, 3, 4])
        if scale == 0:
            text = whole + ".0" if r.random() < 0.3 else whole + "." + str(r.randint(0, 9))
            scale = 1
        else:
            text = whole + "." + "".join(r.choice("0123456789") for _ in range(scale))
        digits = len(whole.lstrip("0")) + scale
        return Node(text, T("decimal", max(digits, 1), scale), Decimal(text))

    def leaf(self, row):
        r = self.rng
        k = r.random()
        if k < 0.3:
            return self.decimal_literal()
        if k < 0.45:
            n = r.randint(0, 200)
            return Node(str(n), T("int", literal=len(str(n))), Decimal(n))
        if k < 0.55:
            d = self.decimal_literal()
            return Node("$" + d.sql, T("money"), quantize(d.value, 4, ROUND_HALF_UP))
        column = r.choice(["A", "B", "M", "N", "S"])
        t = {"A": T("decimal", 18, 2), "B": T("decimal", 10, 4), "M": T("money"), "N": T("int"),
             "S": T("smallmoney")}[column]
        return Node(column, t, row[column])

    def expr(self, row, depth):
        r = self.rng
        if depth <= 0 or r.random() < 0.25:
            return self.leaf(row)
        k = r.random()
        if k < 0.55:
            op = r.choice("++--***/%")
            return binary(op, self.expr(row, depth - 1), self.expr(row, depth - 1))
        a = self.expr(row, depth - 1)
        if k < 0.62:
            return unary("-", a)
        if k < 0.75:
            target = r.choice([T("int"), T("money"), T("decimal", 18, 2), T("decimal", 10, 4),
                               T("decimal", 38, 6), T("decimal", 12, 0)])
            return cast(a, target)
        if k < 0.87:
            return round_(a, r.choice([0, 1, 2, 3, -1]), r.random() < 0.2)
        name = r.choice(["FLOOR", "CEILING", "ABS"])
        if name == "ABS":
            return unary("ABS", a)
        return floor_ceiling(a, name)


def engine_value(text):
    if text == "NULL":
        return None
    return Decimal(text)


class Judge:
    def __init__(self, show):
        self.show = show
        self.cases = 0
        self.judged = 0
        self.unjudged = 0
        self.limits = 0
        self.off = 0  # past 15 digits, where the nearest doubles made another answer than SQL Server's
        self.skipped = 0
        self.wrong = []

    def fail(self, sql, why):
        self.wrong.append((sql, why))
        if len(self.wrong) <= self.show:
            print("WRONG: %s\n       %s" % (sql, why), flush=True)

    def row_values(self, answer):
        if not answer.startswith("ROWS"):
            return None
        rows = answer[5:].split("\t") if len(answer) > 4 else []
        return [r.split("|") for r in rows]

    def judge(self, sql, answers, expected, error, wide, engine_expected=None):
        """expected: list of rows of SQL Server's exact values (None is
        NULL); engine_expected: the values of the engine's design, judged
        to the digit where a value passed 15 digits (`wide`)."""
        self.cases += 1
        if error == LIMIT:
            self.limits += 1
            return
        if error == SKIPPED:
            self.skipped += 1
            return
        want = engine_expected if wide and engine_expected is not None else expected
        for label, answer in zip(("warm", "fresh"), answers):
            if error is not None:
                if not answer.startswith("ERROR %d " % error):
                    self.fail(sql, "%s: SQL Server's error %d, got %s" % (label, error, answer))
                continue
            rows = self.row_values(answer)
            try:
                got = None if rows is None else [[engine_value(c) for c in row] for row in rows]
            except decimal.InvalidOperation:
                got = None
            if wide and got is not None and want is not None:
                # a double printed in full (a large one) is the same double
                # as its shortest digits
                same = lambda rows: [[None if c is None else Decimal(repr(float(c))) for c in r] for r in rows]
                got, want_here = same(got), same(want)
            else:
                want_here = want
            if got != want_here:
                self.fail(sql, "%s: %s%s, got %s" % (label, want, " (past 15 digits: each result the nearest "
                                                     "double; SQL Server's %s)" % expected if wide else "", answer))
        if error is None and wide:
            self.unjudged += 1
            if engine_expected != expected:
                self.off += 1
        else:
            self.judged += 1


def random_value(rng, kind):
    if rng.random() < 0.08:
        return None
    if kind == "int":
        return Decimal(rng.randint(-500, 500))
    scale = {"A": 2, "B": 4, "M": 4, "S": 4}[kind]
    whole = rng.choice([0, rng.randint(0, 9), rng.randint(0, 999), rng.randint(0, 99999)])
    frac = rng.randint(0, 10 ** scale - 1) if rng.random() < 0.8 else rng.randint(0, 9) * 10 ** (scale - 1)
    v = Decimal(whole) + Decimal(frac).scaleb(-scale)
    return -v if rng.random() < 0.25 else v


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--cases", type=int, default=2000)
    ap.add_argument("--minutes", type=float, default=0)
    ap.add_argument("--show", type=int, default=20)
    args = ap.parse_args()
    exe = os.path.join(args.build, "tests", "platform", "db", "rc-decimales")
    rng = random.Random(args.seed)
    judge = Judge(args.show)
    deadline = time.time() + args.minutes * 60 if args.minutes else None
    with tempfile.TemporaryDirectory() as tmp:
        p = subprocess.Popen([exe, os.path.join(tmp, "fuzz.db")], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             text=True, bufsize=1)

        def ask(sql, once=False):
            p.stdin.write(("!" if once else "") + sql + "\n")
            p.stdin.flush()
            first = p.stdout.readline().rstrip("\n")
            if once:
                return [first]
            return [first, p.stdout.readline().rstrip("\n")]

        ask("CREATE TABLE D (ID INT, A NUMERIC(18,2), B NUMERIC(10,4), M MONEY, N INT, S SMALLMONEY)", True)
        rows = []
        for i in range(1, 13):
            row = {"ID": i, "A": random_value(rng, "A"), "B": random_value(rng, "B"), "M": random_value(rng, "M"),
                   "N": random_value(rng, "int"), "S": random_value(rng, "S")}
            rows.append(row)
            lit = lambda v: "NULL" if v is None else str(v)
            ask("INSERT INTO D (ID, A, B, M, N, S) VALUES (%d, %s, %s, %s, %s, %s)"
                % (i, lit(row["A"]), lit(row["B"]), lit(row["M"]), lit(row["N"]), lit(row["S"])), True)
        gen = Gen(rng, rows)
        n = 0
        while (deadline and time.time() < deadline) or (not deadline and n < args.cases):
            n += 1
            kind = rng.random()
            row = rng.choice(rows)
            if kind < 0.55:
                node = gen.expr(row, rng.randint(1, 4))
                sql = "SELECT %s FROM D WHERE ID = %d" % (node.sql, row["ID"])
                judge.judge(sql, ask(sql), [[node.value]], node.error, node.wide, [[node.approx]])
            elif kind < 0.75:
                # a comparison, as CASE, IN or BETWEEN
                a = gen.expr(row, rng.randint(0, 3))
                b = gen.expr(row, rng.randint(0, 3))
                parts = [a, b]
                form = rng.random()
                if form < 0.6:
                    op = rng.choice(["=", "<>", "<", "<=", ">", ">="])
                    cond = "%s %s %s" % (a.sql, op, b.sql)
                elif form < 0.8:
                    c = gen.expr(row, rng.randint(0, 2))
                    parts.append(c)
                    cond = "%s IN (%s, %s)" % (a.sql, b.sql, c.sql)
                else:
                    c = gen.expr(row, rng.randint(0, 2))
                    parts.append(c)
                    cond = "%s BETWEEN %s AND %s" % (a.sql, b.sql, c.sql)

                def truth(get):
                    x, y = get(a), get(b)
                    if form < 0.6:
                        if x is None or y is None:
                            return None
                        return {"=": x == y, "<>": x != y, "<": x < y, "<=": x <= y, ">": x > y,
                                ">=": x >= y}[op]
                    z = get(parts[2])
                    if form < 0.8:
                        if x is None:
                            return None
                        if x in [v for v in (y, z) if v is not None]:
                            return True
                        return None if None in (y, z) else False
                    if None in (x, y, z):
                        lo = None if x is None or y is None else x >= y
                        hi = None if x is None or z is None else x <= z
                        return False if (lo is False or hi is False) else None
                    return y <= x <= z

                sql = "SELECT CASE WHEN %s THEN 1 ELSE 0 END FROM D WHERE ID = %d" % (cond, row["ID"])
                error = SKIPPED if any(x.error is not None for x in parts) else None
                one = lambda t: [[Decimal(1) if t else Decimal(0)]]
                judge.judge(sql, ask(sql), one(error is None and truth(exact)), error, any(x.wide for x in parts),
                            one(error is None and truth(engine)))
            else:
                # SUM and AVG of an expression over every row
                agg = rng.choice(["SUM", "AVG"])
                depth = rng.randint(0, 2)
                state = rng.getstate()
                nodes = []
                for r in rows:
                    rng.setstate(state)
                    nodes.append(gen.expr(r, depth))
                t = nodes[0].t
                if t.kind == "int":
                    continue  # a whole number's SUM and AVG are the engine's own
                sql = "SELECT %s(%s) FROM D" % (agg, nodes[0].sql)
                error = next((x.error for x in nodes if x.error is not None), None)
                wide = any(x.wide for x in nodes)
                rt = T("money") if t.kind == "smallmoney" else t  # SUM and AVG of smallmoney are money

                def aggregate(get):
                    values = [get(x) for x in nodes if get(x) is not None]
                    if not values:
                        return None
                    total = sum(values, Decimal(0))
                    if agg == "SUM":
                        return check(total, T("decimal", 38, t.s) if t.kind == "decimal" else rt)
                    scale = max(t.s, 6) if t.kind == "decimal" else 4
                    return quantize(total / len(values), scale, ROUND_DOWN)

                expected = approx = None
                if error is None:
                    try:
                        expected = aggregate(exact)
                        approx = nearest(aggregate(engine), rt)
                    except SqlError as e:
                        error = e.native
                judge.judge(sql, ask(sql), [[expected]], error, wide or not digits15(expected), [[approx]])
        p.stdin.close()
        p.wait()
    print("cases %d: judged to the digit by SQL Server's value %d, past 15 digits judged by the engine's nearest "
          "doubles %d (of them %d off SQL Server's value); not judged: a limit told in the README %d, an error in "
          "a condition %d; wrong %d"
          % (judge.cases, judge.judged, judge.unjudged, judge.off, judge.limits, judge.skipped, len(judge.wrong)))
    return 1 if judge.wrong else 0


if __name__ == "__main__":
    sys.exit(main())

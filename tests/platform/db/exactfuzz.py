#!/usr/bin/env python3
"""Random exact amounts through every way a value reaches the embedded
engine, judged by the exact model of decimalfuzz.py (SQL Server's rules
written with Python's decimal module), on a warm connection and on a fresh
one. Run by hand, not by the test run.

Beyond decimalfuzz.py's expressions over literals and columns, its cases
take:
  literals  money constants of more than four decimals, whole-number
            constants past an int (SQL Server's decimal(p, 0)) and past
            2^53, zeros with a sign;
  text      CAST of a decimal or a whole number to varchar;
  writes    an expression written into a column by INSERT ... VALUES,
            INSERT ... SELECT and UPDATE, the column read back;
  recordset values of the program's own types (a double, a money value, a
            whole number, a text, NULL) written into a column by a
            recordset's AddNew or edit, read back;
  bound     those values bound to the "?" of a SELECT that compares them
            with a column.
No answer may print a zero with a sign ("-0", "-0.00").

Usage: exactfuzz.py --build DIR [--seed N] [--cases N] [--minutes M] [--show N]
  DIR   a build folder whose tests/platform/db/rc-decimales is used; the
        ASan/UBSan one (build-asan) runs it under the sanitizers.
Prints the cases run, by family, how many were judged and every wrong
answer (the first --show in full). Exits 1 on a wrong answer or when the
driver stops (a crash or a sanitizer report).
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import time
from decimal import Decimal, ROUND_DOWN, ROUND_HALF_UP

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import decimalfuzz as df  # noqa: E402
from decimalfuzz import Node, T, SqlError, quantize  # noqa: E402

SIGNED_ZERO = re.compile(r"(^|[|\t ])-(0+(\.0*)?|0*\.0+)(e[-+]?\d+)?($|[|\t])", re.IGNORECASE)
COLUMNS = {"A": T("decimal", 18, 2), "B": T("decimal", 10, 4), "M": T("money"), "N": T("int"),
           "S": T("smallmoney"), "G": T("decimal", 19, 0)}


class Gen(df.Gen):
    """decimalfuzz's expressions with the wider literals; `columns` False
    makes expressions of literals only (for INSERT ... VALUES)."""

    columns = True

    def leaf(self, row):
        r = self.rng
        k = r.random()
        if k < 0.06:
            # a money constant of five or six decimals: rounded to four
            scale = r.choice([5, 6])
            text = "%d.%0*d" % (r.choice([0, r.randint(1, 999)]), scale, r.randint(0, 10 ** scale - 1))
            return Node("$" + text, T("money"), quantize(Decimal(text), 4, ROUND_HALF_UP))
        if k < 0.12:
            # a whole-number constant past an int, past 2^53 now and then
            n = r.choice([r.randint(2 ** 31, 99999999999), r.randint(2 ** 53 - 5, 2 ** 53 + 5000),
                          r.randint(10 ** 15, 10 ** 17)])
            return Node(str(n), T("decimal", len(str(n)), 0), Decimal(n))
        if k < 0.16:
            zero, t = r.choice([("0.0", T("decimal", 1, 1)), ("0.00", T("decimal", 2, 2)), ("0", T("int", literal=1)),
                                ("$0.00", T("money"))])
            return df.unary("-", Node(zero, t, Decimal(0)))
        if not self.columns:
            while True:
                node = super().leaf(row)
                if node.sql not in COLUMNS:
                    return node
        return super().leaf(row)


def text_of(v, t):
    """v written as text by CAST(... AS varchar) on SQL Server."""
    if v == 0:
        v = abs(v)  # no zero with a sign
    if t.kind == "int":
        return str(int(v))
    return format(quantize(v, t.s, ROUND_HALF_UP), "f")


def assigned(value, source, target):
    """value (of type source) written into a column of type target, as SQL
    Server converts it on assignment: CAST's rules; past a whole-number
    column's range, its overflow (8115), except for whole-number
    arithmetic, whose limit the README tells."""
    node = df.cast(Node("x", source, value), target)
    if node.error == df.LIMIT and source.kind != "int":
        node.error = 8115
    return node


class Fuzz:
    def __init__(self, ask, rng, judge, rows):
        self.ask = ask
        self.rng = rng
        self.judge = judge
        self.rows = rows
        self.gen = Gen(rng, rows)
        self.lits = Gen(rng, rows)
        self.lits.columns = False
        self.next_id = 1000
        self.families = {}

    def count(self, family):
        self.families[family] = self.families.get(family, 0) + 1

    def expression(self, row):
        node = self.gen.expr(row, self.rng.randint(1, 4))
        sql = "SELECT %s FROM D WHERE ID = %d" % (node.sql, row["ID"])
        self.judge.judge(sql, self.ask(sql), [[node.value]], node.error, node.wide, [[node.approx]])
        self.count("expression")

    def text(self, row):
        node = self.gen.expr(row, self.rng.randint(0, 3))
        if node.t.kind not in ("int", "decimal") or node.wide:
            return
        sql = "SELECT CAST(%s AS varchar(60)) FROM D WHERE ID = %d" % (node.sql, row["ID"])
        want = None if node.error is not None or node.value is None else text_of(node.value, node.t)
        answers = self.ask(sql)
        self.judge.cases += 1
        self.count("text")
        if node.error == df.LIMIT or node.error == df.SKIPPED:
            return
        for label, answer in zip(("warm", "fresh"), answers):
            if node.error is not None:
                if not answer.startswith("ERROR %d " % node.error):
                    self.judge.fail(sql, "%s: SQL Server's error %d, got %s" % (label, node.error, answer))
            elif answer != "ROWS " + ("NULL" if want is None else want):
                self.judge.fail(sql, "%s: '%s', got %s" % (label, want, answer))
        self.judge.judged += 1

    def two_rows(self, row):
        """Two rows of W copied from row of D: the warm connection writes
        the first, the fresh one the second."""
        k = self.next_id
        self.next_id += 2
        for i in (k, k + 1):
            self.ask("INSERT INTO W (ID, A, B, M, N, S, G) SELECT %d, A, B, M, N, S, NULL FROM D WHERE ID = %d"
                     % (i, row["ID"]), warm_only=True)
        return k

    def read_back(self, sql, column, k, write_answers, expected, error, wide, approx):
        """Judges the writes' answers and the two rows they left."""
        answers = []
        for i, answer in zip((k, k + 1), write_answers):
            stored = self.ask("SELECT %s FROM W WHERE ID = %d" % (column, i), warm_only=True)[0]
            answers.append(answer if answer.startswith("ERROR") else stored)
        self.judge.judge(sql, answers, [[expected]], error, wide, [[approx]])

    def write(self, row):
        column = self.rng.choice(sorted(COLUMNS))
        target = COLUMNS[column]
        form = self.rng.random()
        if form < 0.35:
            k = self.two_rows(row)
            node = self.gen.expr(row, self.rng.randint(0, 3))
            stmt = "UPDATE W SET %s = %s WHERE ID = {ID}" % (column, node.sql)
        elif form < 0.7:
            k = self.next_id
            self.next_id += 2
            node = self.gen.expr(row, self.rng.randint(0, 3))
            stmt = "INSERT INTO W (ID, %s) SELECT {ID}, %s FROM D WHERE ID = %d" % (column, node.sql, row["ID"])
        else:
            k = self.next_id
            self.next_id += 2
            node = self.lits.expr(row, self.rng.randint(0, 3))
            stmt = "INSERT INTO W (ID, %s) VALUES ({ID}, %s)" % (column, node.sql)
        value = assigned(node.value, node.t, target) if node.error is None else node
        approx = assigned(node.approx, node.t, target) if node.error is None else node
        error = node.error if node.error is not None else value.error
        if node.wide and error is None and approx.error is not None:
            return  # past 15 digits the engine's value fell past the column's type
        text = lambda i: stmt.replace("{ID}", str(i))
        answers = [self.ask(text(k), warm_only=True)[0], self.ask(text(k + 1), fresh_only=True)[0]]
        self.read_back(text(k), column, k, answers, value.value, error, node.wide, approx.approx)
        self.count("write")

    def program_value(self, target):
        """A value of the program's own types for a column of type target:
        its driver text, and the value and type SQL Server converts."""
        r = self.rng
        k = r.random()
        whole = r.choice([0, r.randint(1, 9), r.randint(10, 99999), r.randint(10 ** 9, 10 ** 12)])
        frac = r.randint(0, 999999)
        sign = -1 if r.random() < 0.3 else 1
        if k < 0.08:
            return "n:", None, T("int")
        if k < 0.3:
            # a double, read by its shortest digits
            d = float(sign * (Decimal(whole) + Decimal(frac).scaleb(-r.choice([1, 2, 3, 4, 6]))))
            v = Decimal(repr(d))
            return "d:" + repr(d), v, T("decimal", 38, max(0, -v.as_tuple().exponent))
        if k < 0.5:
            v = sign * (Decimal(whole % 10 ** 9) + Decimal(frac % 10000).scaleb(-4))
            return "c:" + str(v), v, T("money")
        if k < 0.65:
            n = sign * r.choice([whole, r.randint(2 ** 53, 2 ** 62)])
            return "i:%d" % n, Decimal(n), T("decimal", 38, 0)
        # a text: a decimal, a whole number, blanks around, or no number
        text = r.choice(["%d" % (sign * whole), "%d.%d" % (sign * whole, frac), " %d.%03d " % (whole, frac % 1000),
                         "%d.%0*d" % (whole, r.choice([2, 3, 5]), frac % 1000), "abc", "1.2.3", "", "-",
                         "%d" % r.randint(2 ** 31, 2 ** 40)])
        return "s:" + text, text, None

    def text_assigned(self, text, target):
        """A text written into a column of type target: its value, or the
        error SQL Server raises (None: not judged)."""
        s = text.strip(" ")
        if target.kind == "int":
            if not re.fullmatch(r"[-+]?\d+", s) and s != "":
                return None, 245
            n = int(s) if s else 0
            if not df.INT_MIN <= n <= df.INT_MAX:
                return None, df.LIMIT  # 248 on SQL Server, 8115 on the engine (the README tells)
            return Decimal(n), None
        if not re.fullmatch(r"[-+]?(\d+\.?\d*|\.\d+)", s):
            # SQL Server reads money texts of its own ("$", commas, an empty
            # text as 0): the README tells the engine reads a decimal
            return None, (8114 if target.kind == "decimal" else None)
        try:
            v = quantize(Decimal(s), target.digits()[1], ROUND_HALF_UP)
            return df.check(v, target), None
        except SqlError as e:
            return None, e.native

    def recordset(self, row):
        column = self.rng.choice(sorted(COLUMNS))
        target = COLUMNS[column]
        text, value, source = self.program_value(target)
        if source is None:
            expected, error = self.text_assigned(value, target)
            if expected is None and error is None:
                return
        elif value is None:
            expected, error = None, None
        else:
            n = assigned(value, source, target)
            expected, error = n.value, n.error
        if error == df.LIMIT:
            return
        edit = self.rng.random() < 0.5
        if edit:
            k = self.two_rows(row)
            forms = ["@SET W\t%d\t%s=%s" % (i, column, text) for i in (k, k + 1)]
        else:
            k = self.next_id
            self.next_id += 2
            forms = ["@ADD W\tID=i:%d\t%s=%s" % (i, column, text) for i in (k, k + 1)]
        answers = [self.ask(forms[0], warm_only=True)[0], self.ask(forms[1], fresh_only=True)[0]]
        sql = "%s (%s into %s)" % (forms[0], text, target)
        self.read_back(sql, column, k, answers, expected, error, False, expected)
        self.count("recordset")

    def bound(self, row):
        column = self.rng.choice(["A", "B", "M", "N", "S"])
        value = row[column]
        if value is None:
            return
        t = COLUMNS[column]
        r = self.rng
        shift = r.choice([Decimal(0), Decimal(0), Decimal("0.01"), Decimal("-0.0001"), Decimal(1)])
        v = value + shift
        k = r.random()
        if k < 0.35:
            text, bound, float_compare = "c:" + str(quantize(v, 4, ROUND_HALF_UP)), quantize(v, 4, ROUND_HALF_UP), False
        elif k < 0.6:
            text, bound, float_compare = "d:" + repr(float(v)), Decimal(repr(float(v))), True
        elif k < 0.8:
            text, bound, float_compare = "s:" + str(v), v, False
        else:
            n = int(v)
            text, bound, float_compare = "i:%d" % n, Decimal(n), False
        op = r.choice(["=", "<>", "<", ">", "<=", ">="])
        if float_compare:
            # a float meets the column as a float: both as doubles
            x, y = Decimal(repr(float(value))), bound
        elif text.startswith("s:") and t.kind in ("int",):
            if not re.fullmatch(r"-?\d+", str(v)):
                return  # a decimal's text meets an int column: 245 on SQL Server, not judged
            x, y = value, bound
        else:
            x, y = value, bound
        truth = {"=": x == y, "<>": x != y, "<": x < y, ">": x > y, "<=": x <= y, ">=": x >= y}[op]
        sql = "@BIND SELECT CASE WHEN %s %s ? THEN 1 ELSE 0 END FROM D WHERE ID = %d\t%s" % (column, op, row["ID"],
                                                                                          text)
        self.judge.judge(sql, self.ask(sql), [[Decimal(1 if truth else 0)]], None, False)
        self.count("bound")


class Judge(df.Judge):
    def judge(self, sql, answers, *args, **kwargs):
        for label, answer in zip(("warm", "fresh"), answers):
            if answer.startswith("ROWS") and SIGNED_ZERO.search(answer[4:]):
                self.fail(sql, "%s: a zero with a sign: %s" % (label, answer))
        super().judge(sql, answers, *args, **kwargs)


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
    stopped = False
    with tempfile.TemporaryDirectory() as tmp:
        p = subprocess.Popen([exe, os.path.join(tmp, "fuzz.db")], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             text=True, bufsize=1)

        def ask(sql, warm_only=False, fresh_only=False):
            p.stdin.write(("!" if warm_only else "~" if fresh_only else "") + sql + "\n")
            p.stdin.flush()
            first = p.stdout.readline()
            if not first:
                raise EOFError(sql)
            if warm_only or fresh_only:
                return [first.rstrip("\n")]
            return [first.rstrip("\n"), p.stdout.readline().rstrip("\n")]

        ask("CREATE TABLE D (ID INT, A NUMERIC(18,2), B NUMERIC(10,4), M MONEY, N INT, S SMALLMONEY)", True)
        ask("CREATE TABLE W (ID INT PRIMARY KEY, A NUMERIC(18,2), B NUMERIC(10,4), M MONEY, N INT, S SMALLMONEY, "
            "G NUMERIC(19,0))", True)
        rows = []
        for i in range(1, 13):
            row = {"ID": i, "A": df.random_value(rng, "A"), "B": df.random_value(rng, "B"),
                   "M": df.random_value(rng, "M"), "N": df.random_value(rng, "int"), "S": df.random_value(rng, "S")}
            rows.append(row)
            lit = lambda v: "NULL" if v is None else str(v)
            ask("INSERT INTO D (ID, A, B, M, N, S) VALUES (%d, %s, %s, %s, %s, %s)"
                % (i, lit(row["A"]), lit(row["B"]), lit(row["M"]), lit(row["N"]), lit(row["S"])), True)
        fuzz = Fuzz(ask, rng, judge, rows)
        n = 0
        try:
            while (deadline and time.time() < deadline) or (not deadline and n < args.cases):
                n += 1
                row = rng.choice(rows)
                k = rng.random()
                if k < 0.3:
                    fuzz.expression(row)
                elif k < 0.4:
                    fuzz.text(row)
                elif k < 0.65:
                    fuzz.write(row)
                elif k < 0.85:
                    fuzz.recordset(row)
                else:
                    fuzz.bound(row)
        except EOFError as e:
            stopped = True
            print("STOPPED: the driver ended at %s" % e, flush=True)
        p.stdin.close()
        p.wait()
    print("seed %d: cases %d (%s): judged to the digit %d, past 15 digits by the engine's nearest doubles %d; "
          "not judged: a limit told in the README %d, an error in a condition %d; wrong %d"
          % (args.seed, judge.cases, ", ".join("%s %d" % kv for kv in sorted(fuzz.families.items())), judge.judged,
             judge.unjudged, judge.limits, judge.skipped, len(judge.wrong)))
    return 1 if judge.wrong or stopped else 0


if __name__ == "__main__":
    sys.exit(main())

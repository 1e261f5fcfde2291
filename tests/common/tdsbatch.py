"""Runs SQL Server batches for the TDS responder (tdsresponder.py): enough of
a database that a test judges what a batch leaves behind, by the server's
documented rules, rather than how the client cut it.

A batch is parsed whole first; text that does not parse is refused with
error 102 and nothing of it runs, as the server refuses a batch it cannot
compile. Then its statements run in order:
- BEGIN TRAN[SACTION] raises @@TRANCOUNT; COMMIT lowers it and makes the
  work durable when it reaches 0; ROLLBACK undoes everything and sets it to
  0, ROLLBACK TRAN name back to SAVE TRAN name only; COMMIT or ROLLBACK
  without a transaction fails (3902, 3903) and the batch goes on.
- A statement-level error (duplicate key 2627/2601, a NOT NULL column 515, a
  value too long 8152, a missing referenced row 547) undoes that statement
  only; the batch goes on and the transaction stays open. Under
  SET XACT_ABORT ON the same error ends the batch and rolls the transaction
  back.
- THROW ends the batch (with XACT_ABORT ON it also rolls back); a deadlock
  (a rule's error with "rollback") rolls back and ends the batch.
- IF/ELSE, BEGIN ... END, IF [NOT] EXISTS, DECLARE, SET @v, SELECT @v = ...,
  @@TRANCOUNT, @@ROWCOUNT, @@ERROR, XACT_STATE(), OUTPUT inserted./deleted.,
  nested /* */ comments.
Outside a transaction each statement is durable at its end. What is durable
(the work of every session, less what open transactions would undo) is what
the journal shows.

Tables are declared in the script:
  "tables": {"NAME": {"columns": [["COL", "type"], ...], "key": ["COL", ...],
             "unique": ["COL", ...], "notnull": ["COL", ...],
             "refs": [["COL", "TABLE", "COL"], ...], "rows": [[...], ...]}}
A statement that a rule of the script matches (tdsresponder.py) is answered
by the rule instead; that is how a test injects a deadlock or a time-out. A
statement on a table the script does not declare, or one outside the
modelled forms, succeeds without effect, unless it names a declared table:
then it is recorded as a failure, for the test to show.
"""

import datetime
import decimal
import re

# --- tokens -----------------------------------------------------------------------


class Tok:
    __slots__ = ("kind", "text", "value", "pos", "end")

    def __init__(self, kind, text, value, pos, end):
        self.kind, self.text, self.value, self.pos, self.end = kind, text, value, pos, end

    @property
    def word(self):
        return self.text.upper() if self.kind == "word" else None

    def __repr__(self):
        return "Tok(%s %r)" % (self.kind, self.text)


class SqlError(Exception):
    """An error the server reports: number, class, state, text."""

    def __init__(self, number, klass, state, text, terminated=False):
        super().__init__(text)
        self.number, self.klass, self.state, self.text = number, klass, state, text
        self.terminated = terminated


class Unparsed(Exception):
    """Text the parser cannot read: the batch is refused with error 102."""

    def __init__(self, near):
        super().__init__(near)
        self.near = near


TWO_CHAR = ("<>", "!=", "<=", ">=", "!<", "!>")


def lex(sql):
    out, i, n = [], 0, len(sql)
    while i < n:
        c = sql[i]
        if c.isspace():
            i += 1
        elif sql.startswith("--", i):
            while i < n and sql[i] not in "\r\n":
                i += 1
        elif sql.startswith("/*", i):
            # Comments nest in T-SQL.
            depth, i = 1, i + 2
            while i < n and depth:
                if sql.startswith("/*", i):
                    depth, i = depth + 1, i + 2
                elif sql.startswith("*/", i):
                    depth, i = depth - 1, i + 2
                else:
                    i += 1
            if depth:
                raise SqlError(113, 15, 1, "Missing end comment mark '*/'.")
        elif c == "'" or (c in "Nn" and sql.startswith("'", i + 1)):
            start = i
            i += 2 if c != "'" else 1
            value = []
            while True:
                if i >= n:
                    raise SqlError(105, 15, 1, "Unclosed quotation mark after the character string '%s'."
                                   % "".join(value))
                if sql[i] == "'":
                    if sql.startswith("''", i):
                        value.append("'")
                        i += 2
                        continue
                    i += 1
                    break
                value.append(sql[i])
                i += 1
            out.append(Tok("str", sql[start:i], "".join(value), start, i))
        elif c in "[\"":
            close = "]" if c == "[" else '"'
            start, i, value = i, i + 1, []
            while i < n:
                if sql[i] == close:
                    if sql.startswith(close * 2, i):
                        value.append(close)
                        i += 2
                        continue
                    break
                value.append(sql[i])
                i += 1
            i += 1
            out.append(Tok("name", sql[start:i], "".join(value), start, i))
        elif c.isdigit() or (c == "." and i + 1 < n and sql[i + 1].isdigit()):
            m = re.compile(r"\d*\.?\d*(?:[eE][+-]?\d+)?").match(sql, i)
            text = m.group(0)
            value = int(text) if re.fullmatch(r"\d+", text) else decimal.Decimal(text)
            out.append(Tok("num", text, value, i, m.end()))
            i = m.end()
        elif c == "@":
            m = re.compile(r"@@?[\w#$@]*").match(sql, i)
            out.append(Tok("var", m.group(0), m.group(0).upper(), i, m.end()))
            i = m.end()
        elif c.isalpha() or c in "_#":
            m = re.compile(r"[\w#$@]+").match(sql, i)
            out.append(Tok("word", m.group(0), m.group(0), i, m.end()))
            i = m.end()
        else:
            two = sql[i:i + 2]
            if two in TWO_CHAR:
                out.append(Tok("sym", two, two, i, i + 2))
                i += 2
            else:
                out.append(Tok("sym", c, c, i, i + 1))
                i += 1
    return out


# Words that begin a statement, where a statement the parser does not model
# ends.
STATEMENT_WORDS = {"SELECT", "INSERT", "UPDATE", "DELETE", "SET", "DECLARE", "IF", "ELSE", "WHILE", "BEGIN",
                   "END", "COMMIT", "ROLLBACK", "SAVE", "THROW", "RAISERROR", "EXEC", "EXECUTE", "PRINT",
                   "RETURN", "CREATE", "ALTER", "DROP", "TRUNCATE", "MERGE", "GRANT", "REVOKE", "USE",
                   "WAITFOR", "GOTO", "BREAK", "CONTINUE"}
# Words that end an expression or a select list item.
CLAUSE_WORDS = STATEMENT_WORDS | {"FROM", "WHERE", "ORDER", "GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT",
                                  "INTO", "OUTPUT", "VALUES", "AND", "OR", "NOT", "THEN", "WHEN", "ON", "AS",
                                  "WITH", "OPTION", "FOR", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS",
                                  "IS", "IN", "LIKE", "BETWEEN", "ASC", "DESC", "TRAN", "TRANSACTION"}
AGGREGATES = {"COUNT", "SUM", "MIN", "MAX", "AVG"}


# --- the parse --------------------------------------------------------------------


class Node:
    """A statement or an expression: its kind and fields."""

    def __init__(self, kind, **fields):
        self.kind = kind
        self.__dict__.update(fields)

    def __repr__(self):
        return "Node(%s)" % self.kind


class Parser:
    def __init__(self, sql):
        self.sql = sql
        self.toks = lex(sql)
        self.i = 0

    # -- tokens
    def peek(self, k=0):
        j = self.i + k
        return self.toks[j] if j < len(self.toks) else None

    def at_word(self, *words, k=0):
        t = self.peek(k)
        return t is not None and t.word in words

    def at_sym(self, *syms, k=0):
        t = self.peek(k)
        return t is not None and t.kind == "sym" and t.text in syms

    def take(self):
        t = self.peek()
        if t is None:
            raise Unparsed("end of the text")
        self.i += 1
        return t

    def accept_word(self, *words):
        if self.at_word(*words):
            return self.take()
        return None

    def accept_sym(self, *syms):
        if self.at_sym(*syms):
            return self.take()
        return None

    def expect_word(self, *words):
        t = self.accept_word(*words)
        if t is None:
            self.fail()
        return t

    def expect_sym(self, *syms):
        t = self.accept_sym(*syms)
        if t is None:
            self.fail()
        return t

    def fail(self):
        t = self.peek()
        raise Unparsed(t.text if t else "end of the text")

    def ends_statement(self):
        t = self.peek()
        return t is None or (t.kind == "sym" and t.text == ";") or t.word in STATEMENT_WORDS

    # -- the batch
    def batch(self):
        out = []
        while self.peek() is not None:
            if self.accept_sym(";"):
                continue
            out.append(self.statement())
        return out

    def statement(self):
        start = self.i
        w = self.peek().word
        if w == "BEGIN":
            if self.at_word("TRAN", "TRANSACTION", "DISTRIBUTED", k=1):
                self.take()
                self.accept_word("DISTRIBUTED")
                self.take()
                return self.leaf(start, Node("begin", name=self.transaction_name()))
            if self.at_word("TRY", k=1):
                self.fail()
            self.take()
            body = []
            while not self.at_word("END"):
                if self.peek() is None:
                    self.fail()
                if self.accept_sym(";"):
                    continue
                body.append(self.statement())
            self.take()
            return Node("block", body=body)
        if w == "IF":
            self.take()
            cond = self.expr()
            body = self.statement()
            other = None
            while self.accept_sym(";"):
                pass
            if self.accept_word("ELSE"):
                other = self.statement()
            return Node("if", cond=cond, body=body, other=other)
        if w in ("COMMIT", "ROLLBACK"):
            self.take()
            self.accept_word("TRAN", "TRANSACTION", "WORK")
            return self.leaf(start, Node(w.lower(), name=self.transaction_name()))
        if w == "SAVE":
            self.take()
            self.expect_word("TRAN", "TRANSACTION")
            name = self.transaction_name()
            if name is None:
                self.fail()
            return self.leaf(start, Node("save", name=name))
        if w == "THROW":
            self.take()
            if self.ends_statement():
                return self.leaf(start, Node("throw", args=None))
            args = [self.expr()]
            while self.accept_sym(","):
                args.append(self.expr())
            if len(args) != 3:
                self.fail()
            return self.leaf(start, Node("throw", args=args))
        if w == "DECLARE":
            self.take()
            names = []
            while True:
                t = self.take()
                if t.kind != "var":
                    self.fail()
                self.accept_word("AS")
                typ = self.type_name()
                value = self.expr() if self.accept_sym("=") else None
                names.append((t.value, typ, value))
                if not self.accept_sym(","):
                    break
            return self.leaf(start, Node("declare", names=names))
        if w == "SET":
            t = self.peek(1)
            if t is not None and t.kind == "var":
                self.take()
                self.take()
                self.expect_sym("=")
                return self.leaf(start, Node("setvar", var=t.value, value=self.expr()))
            if t is not None and t.word in ("XACT_ABORT", "NOCOUNT"):
                self.take()
                self.take()
                on = self.expect_word("ON", "OFF").word == "ON"
                return self.leaf(start, Node("option", option=t.word, on=on))
            return self.opaque(start)
        if w in ("SELECT", "INSERT", "UPDATE", "DELETE"):
            try:
                node = getattr(self, w.lower())()
                if not self.ends_statement():
                    self.fail()
                return self.leaf(start, node)
            except Unparsed:
                self.i = start
                return self.opaque(start, unparsed=True)
        if w in ("ELSE", "END") or self.peek().kind != "word":
            self.fail()
        return self.opaque(start)

    def leaf(self, start, node):
        """A statement that runs on its own: its text is what rules match."""
        first, last = self.toks[start], self.toks[self.i - 1]
        node.text = self.sql[first.pos:last.end]
        return node

    def opaque(self, start, unparsed=False):
        """A statement outside the modelled forms: up to the next statement
        word outside parentheses."""
        self.take()
        depth = 0
        while self.peek() is not None:
            if self.at_sym("("):
                depth += 1
            elif self.at_sym(")"):
                depth -= 1
            elif depth <= 0 and self.ends_statement():
                break
            self.take()
        names = {t.value.upper() if t.kind == "name" else t.text.upper()
                 for t in self.toks[start:self.i] if t.kind in ("word", "name")}
        return self.leaf(start, Node("opaque", names=names, unparsed=unparsed))

    def transaction_name(self):
        t = self.peek()
        if t is not None and (t.kind in ("var", "name") or (t.kind == "word" and t.word not in CLAUSE_WORDS)):
            self.take()
            return t.value.upper() if t.kind == "var" else t.value.upper()
        return None

    def type_name(self):
        t = self.take()
        if t.kind != "word":
            self.fail()
        typ = t.text.lower()
        if self.accept_sym("("):
            parts = []
            while not self.accept_sym(")"):
                parts.append(self.take().text.lower())
            typ += "(" + "".join(parts) + ")"
        return typ

    def object_name(self):
        """[db.][schema.]name: the last part, upper case."""
        parts = [self.name_part()]
        while self.accept_sym("."):
            parts.append(self.name_part())
        return parts[-1].upper()

    def name_part(self):
        t = self.take()
        if t.kind == "name":
            return t.value
        if t.kind == "word" and t.word not in CLAUSE_WORDS:
            return t.text
        self.i -= 1
        self.fail()

    def alias(self):
        if self.accept_word("AS"):
            t = self.take()
            return (t.value if t.kind in ("name", "str") else t.text).upper()
        t = self.peek()
        if t is not None and (t.kind == "name" or (t.kind == "word" and t.word not in CLAUSE_WORDS)):
            self.take()
            return (t.value if t.kind == "name" else t.text).upper()
        return None

    def hints(self):
        if self.at_word("WITH") and self.at_sym("(", k=1):
            self.take()
        if self.at_sym("(") and self.at_word("NOLOCK", "ROWLOCK", "UPDLOCK", "HOLDLOCK", "READPAST", "TABLOCK",
                                             "TABLOCKX", "XLOCK", "PAGLOCK", "NOWAIT", "READUNCOMMITTED",
                                             "READCOMMITTED", "REPEATABLEREAD", "SERIALIZABLE", k=1):
            self.take()
            while not self.accept_sym(")"):
                self.take()

    # -- statements
    def select(self):
        self.expect_word("SELECT")
        self.accept_word("ALL")
        distinct = bool(self.accept_word("DISTINCT"))
        top = None
        if self.accept_word("TOP"):
            top = self.primary()
        items = [self.select_item()]
        while self.accept_sym(","):
            items.append(self.select_item())
        table = alias = where = None
        if self.accept_word("FROM"):
            table = self.object_name()
            alias = self.alias()
            self.hints()
        if self.accept_word("WHERE"):
            where = self.expr()
        order = []
        if self.accept_word("ORDER"):
            self.expect_word("BY")
            while True:
                e = self.expr()
                desc = bool(self.accept_word("DESC"))
                if not desc:
                    self.accept_word("ASC")
                order.append((e, desc))
                if not self.accept_sym(","):
                    break
        return Node("select", items=items, table=table, alias=alias, where=where, order=order, top=top,
                    distinct=distinct)

    def select_item(self):
        if self.accept_sym("*"):
            return ("star", None, None)
        t, nxt = self.peek(), self.peek(1)
        if t.kind in ("word", "name") and nxt is not None and nxt.kind == "sym" and nxt.text == "." \
                and self.at_sym("*", k=2):
            self.take(), self.take(), self.take()
            return ("star", (t.value if t.kind == "name" else t.text).upper(), None)
        if t.kind == "var" and nxt is not None and nxt.kind == "sym" and nxt.text == "=":
            self.take(), self.take()
            return ("assign", t.value, self.expr())
        if t.kind in ("word", "name", "str") and t.word not in CLAUSE_WORDS and nxt is not None \
                and nxt.kind == "sym" and nxt.text == "=":
            self.take(), self.take()
            return ("expr", (t.value if t.kind != "word" else t.text), self.expr())
        e = self.expr()
        name = self.alias()
        return ("expr", name, e)

    def output(self):
        """OUTPUT inserted.*|deleted.*|inserted.col|... [AS alias], ..."""
        if not self.accept_word("OUTPUT"):
            return None
        items = [self.select_item()]
        while self.accept_sym(","):
            items.append(self.select_item())
        if self.at_word("INTO"):
            self.fail()
        return items

    def insert(self):
        self.expect_word("INSERT")
        self.accept_word("INTO")
        table = self.object_name()
        self.hints()
        columns = None
        if self.at_sym("(") and not self.at_word("SELECT", k=1):
            self.take()
            columns = [self.name_part().upper()]
            while self.accept_sym(","):
                columns.append(self.name_part().upper())
            self.expect_sym(")")
        output = self.output()
        if self.accept_word("VALUES"):
            rows = []
            while True:
                self.expect_sym("(")
                row = [self.expr()]
                while self.accept_sym(","):
                    row.append(self.expr())
                self.expect_sym(")")
                rows.append(row)
                if not self.accept_sym(","):
                    break
            return Node("insert", table=table, columns=columns, rows=rows, query=None, output=output)
        if self.at_word("SELECT"):
            return Node("insert", table=table, columns=columns, rows=None, query=self.select(), output=output)
        self.fail()

    def update(self):
        self.expect_word("UPDATE")
        table = self.object_name()
        self.hints()
        self.expect_word("SET")
        sets = []
        while True:
            t = self.take()
            if t.kind == "var":
                self.expect_sym("=")
                sets.append(("var", t.value, self.expr()))
            else:
                self.i -= 1
                column = self.name_part().upper()
                while self.accept_sym("."):
                    column = self.name_part().upper()
                self.expect_sym("=")
                sets.append(("column", column, self.expr()))
            if not self.accept_sym(","):
                break
        output = self.output()
        if self.at_word("FROM"):
            self.fail()
        where = self.expr() if self.accept_word("WHERE") else None
        return Node("update", table=table, sets=sets, where=where, output=output)

    def delete(self):
        self.expect_word("DELETE")
        self.accept_word("FROM")
        table = self.object_name()
        self.hints()
        output = self.output()
        if self.at_word("FROM"):
            self.fail()
        where = self.expr() if self.accept_word("WHERE") else None
        return Node("delete", table=table, where=where, output=output)

    # -- expressions
    def expr(self):
        left = self.conjunction()
        while self.accept_word("OR"):
            left = Node("or", a=left, b=self.conjunction())
        return left

    def conjunction(self):
        left = self.negation()
        while self.accept_word("AND"):
            left = Node("and", a=left, b=self.negation())
        return left

    def negation(self):
        if self.accept_word("NOT"):
            return Node("not", a=self.negation())
        return self.predicate()

    def predicate(self):
        if self.accept_word("EXISTS"):
            self.expect_sym("(")
            query = self.select()
            self.expect_sym(")")
            return Node("exists", query=query)
        left = self.additive()
        t = self.peek()
        if t is None:
            return left
        if t.kind == "sym" and t.text in ("=", "<>", "!=", "<", ">", "<=", ">=", "!<", "!>"):
            self.take()
            return Node("cmp", op=t.text, a=left, b=self.additive())
        if self.accept_word("IS"):
            negated = bool(self.accept_word("NOT"))
            self.expect_word("NULL")
            return Node("isnull", a=left, negated=negated)
        negated = False
        if self.at_word("NOT") and self.at_word("IN", "LIKE", "BETWEEN", k=1):
            self.take()
            negated = True
        if self.accept_word("IN"):
            self.expect_sym("(")
            if self.at_word("SELECT"):
                node = Node("in", a=left, query=self.select(), values=None)
            else:
                values = [self.expr()]
                while self.accept_sym(","):
                    values.append(self.expr())
                node = Node("in", a=left, query=None, values=values)
            self.expect_sym(")")
            return Node("not", a=node) if negated else node
        if self.accept_word("LIKE"):
            node = Node("like", a=left, b=self.additive())
            return Node("not", a=node) if negated else node
        if self.accept_word("BETWEEN"):
            low = self.additive()
            self.expect_word("AND")
            node = Node("between", a=left, low=low, high=self.additive())
            return Node("not", a=node) if negated else node
        return left

    def additive(self):
        left = self.multiplicative()
        while self.at_sym("+", "-"):
            op = self.take().text
            left = Node("arith", op=op, a=left, b=self.multiplicative())
        return left

    def multiplicative(self):
        left = self.unary()
        while self.at_sym("*", "/", "%"):
            op = self.take().text
            left = Node("arith", op=op, a=left, b=self.unary())
        return left

    def unary(self):
        if self.accept_sym("-"):
            return Node("neg", a=self.unary())
        if self.accept_sym("+"):
            return self.unary()
        return self.primary()

    def primary(self):
        t = self.take()
        if t.kind == "num":
            return Node("lit", value=t.value)
        if t.kind == "str":
            return Node("lit", value=t.value)
        if t.kind == "var":
            return Node("var", name=t.value)
        if t.kind == "sym" and t.text == "(":
            if self.at_word("SELECT"):
                query = self.select()
                self.expect_sym(")")
                return Node("scalar", query=query)
            e = self.expr()
            self.expect_sym(")")
            return e
        if t.kind == "word" and t.word == "NULL":
            return Node("lit", value=None)
        if t.kind == "word" and t.word == "CASE":
            return self.case()
        if t.kind == "word" and self.at_sym("("):
            return self.call(t.word)
        if t.kind in ("word", "name") and (t.kind == "name" or t.word not in CLAUSE_WORDS):
            parts = [(t.value if t.kind == "name" else t.text).upper()]
            while self.at_sym(".") and self.peek(1) is not None and self.peek(1).kind in ("word", "name"):
                self.take()
                n = self.take()
                parts.append((n.value if n.kind == "name" else n.text).upper())
            return Node("column", name=parts[-1], qualifier=parts[-2] if len(parts) > 1 else None)
        self.i -= 1
        self.fail()

    def case(self):
        subject = None if self.at_word("WHEN") else self.expr()
        whens = []
        while self.accept_word("WHEN"):
            cond = self.expr()
            self.expect_word("THEN")
            whens.append((cond, self.expr()))
        other = self.expr() if self.accept_word("ELSE") else None
        self.expect_word("END")
        return Node("case", subject=subject, whens=whens, other=other)

    def call(self, name):
        self.expect_sym("(")
        if name in ("CAST", "TRY_CAST"):
            value = self.expr()
            self.expect_word("AS")
            typ = self.type_name()
            self.expect_sym(")")
            return Node("cast", a=value, type=typ)
        if name == "CONVERT":
            typ = self.type_name()
            self.expect_sym(",")
            value = self.expr()
            if self.accept_sym(","):
                self.expr()
            self.expect_sym(")")
            return Node("cast", a=value, type=typ)
        args = []
        star = False
        if name == "COUNT" and self.accept_sym("*"):
            star = True
        elif not self.at_sym(")"):
            self.accept_word("DISTINCT")
            args.append(self.expr())
            while self.accept_sym(","):
                args.append(self.expr())
        self.expect_sym(")")
        return Node("call", name=name, args=args, star=star)


def parse(sql):
    return Parser(sql).batch()


# --- values -----------------------------------------------------------------------


def type_parts(typ):
    m = re.fullmatch(r"(\w+)(?:\((max|\d+)(?:,\s*(\d+))?\))?", typ.strip().lower())
    if not m:
        return typ.lower(), None, 0
    return m.group(1), (None if m.group(2) is None else (-1 if m.group(2) == "max" else int(m.group(2)))), \
        int(m.group(3) or 0)


def to_decimal(value):
    if isinstance(value, bool):
        return decimal.Decimal(int(value))
    if isinstance(value, (int, decimal.Decimal)):
        return decimal.Decimal(value)
    if isinstance(value, float):
        return decimal.Decimal(repr(value))
    try:
        return decimal.Decimal(str(value).strip())
    except decimal.InvalidOperation:
        raise SqlError(8114, 16, 5, "Error converting data type varchar to numeric.")


def to_datetime_text(value):
    """A date as the server stores it: 'YYYY-MM-DD hh:mm:ss.mmm' (DATEFORMAT dmy)."""
    text = str(value).strip()
    for pattern, order in ((r"(\d{1,2})/(\d{1,2})/(\d{4})", "dmy"), (r"(\d{4})-(\d{1,2})-(\d{1,2})", "ymd"),
                           (r"(\d{4})(\d{2})(\d{2})", "ymd")):
        m = re.match(pattern + r"(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?$", text)
        if m:
            a, b, c = (int(x) for x in m.group(1, 2, 3))
            day, month, year = (a, b, c) if order == "dmy" else (c, b, a)
            hour, minute, second = int(m.group(4) or 0), int(m.group(5) or 0), int(m.group(6) or 0)
            millis = int((m.group(7) or "0").ljust(3, "0"))
            try:
                when = datetime.datetime(year, month, day, hour, minute, second, millis * 1000)
            except ValueError:
                break
            return when.strftime("%Y-%m-%d %H:%M:%S.") + "%03d" % millis
    raise SqlError(241, 16, 1, "Conversion failed when converting date and/or time from character string.")


def convert(value, typ):
    """A value as a column or variable of type typ holds it; None stays."""
    if value is None:
        return None
    base, size, scale = type_parts(typ)
    if base in ("int", "smallint", "tinyint", "bigint"):
        return int(to_decimal(value).to_integral_value(decimal.ROUND_DOWN))
    if base == "bit":
        return 1 if to_decimal(value) != 0 else 0
    if base in ("decimal", "numeric", "money", "smallmoney"):
        places = 4 if base.endswith("money") else scale
        return to_decimal(value).quantize(decimal.Decimal(1).scaleb(-places), rounding=decimal.ROUND_HALF_UP)
    if base in ("float", "real"):
        return to_decimal(value)
    if base in ("datetime", "smalldatetime", "date", "datetime2"):
        return to_datetime_text(value)
    text = value if isinstance(value, str) else format_number(value)
    if base in ("char", "nchar") and size:
        text = text.ljust(size)
    return text


def format_number(value):
    if isinstance(value, decimal.Decimal):
        text = format(value, "f")
        return text
    return str(value)


def fitted(value, typ):
    """A text cut to its column's length when only blanks go; None when
    more would go (the server's 8152)."""
    base, size, _ = type_parts(typ)
    if not isinstance(value, str) or base not in ("varchar", "nvarchar", "char", "nchar") or not size \
            or size < 0 or len(value) <= size:
        return value
    return value[:size] if not value[size:].strip(" ") else None


def fold(value):
    """The value as the default collation compares it: case and trailing
    blanks ignored."""
    if isinstance(value, str):
        return value.rstrip(" ").casefold()
    return value


def compare(a, b):
    """-1, 0, 1, or None when either side is NULL."""
    if a is None or b is None:
        return None
    if isinstance(a, str) and isinstance(b, str):
        x, y = fold(a), fold(b)
    elif isinstance(a, str) or isinstance(b, str):
        x, y = to_decimal(a), to_decimal(b)
    else:
        x, y = to_decimal(a), to_decimal(b)
    return (x > y) - (x < y)


def type_of(value):
    if isinstance(value, bool) or isinstance(value, int):
        return "int"
    if isinstance(value, decimal.Decimal):
        return "decimal(38,%d)" % max(0, -value.as_tuple().exponent)
    return "nvarchar(4000)"


def wire_value(value, typ):
    """The value as the responder writes it into a row of type typ."""
    if value is None:
        return None
    base = type_parts(typ)[0]
    if base in ("decimal", "numeric", "money"):
        return format(to_decimal(value), "f")
    if base in ("int", "bit"):
        return int(value)
    return value if isinstance(value, str) else format_number(value)


# --- the database ---------------------------------------------------------------------


class Table:
    def __init__(self, name, definition):
        self.name = name
        self.columns = [c[0].upper() for c in definition["columns"]]
        self.types = {c[0].upper(): c[1] for c in definition["columns"]}
        self.key = [c.upper() for c in definition.get("key", [])]
        self.unique = [c.upper() for c in definition.get("unique", [])]
        self.notnull = {c.upper() for c in definition.get("notnull", [])} | set(self.key)
        self.refs = [(c.upper(), t.upper(), r.upper()) for c, t, r in definition.get("refs", [])]
        self.rows = [self.make_row(values) for values in definition.get("rows", [])]

    def make_row(self, values):
        return {c: convert(v, self.types[c]) for c, v in zip(self.columns, values)}

    def column(self, name):
        if name not in self.types:
            raise SqlError(207, 16, 1, "Invalid column name '%s'." % name)
        return name


class Database:
    def __init__(self, definitions):
        self.tables = {name.upper(): Table(name.upper(), definition)
                       for name, definition in (definitions or {}).items()}

    def table(self, name):
        return self.tables.get(name.upper())

    def durable(self, sessions):
        """Each table's rows as they are durable: what the open transactions
        of the sessions would undo is undone on a copy."""
        copies, index = {}, {}
        for name, table in self.tables.items():
            rows = []
            for row in table.rows:
                copy = dict(row)
                index[id(row)] = copy
                rows.append(copy)
            copies[name] = rows
        for session in sessions:
            for entry in reversed(session.undo):
                kind, table, row = entry[0], entry[1], entry[2]
                rows = copies[table.name]
                if kind == "insert":
                    copy = index.pop(id(row), None)
                    if copy is not None:
                        del rows[position(rows, copy)]
                elif kind == "delete":
                    copy = dict(row)
                    index[id(row)] = copy
                    rows.insert(min(entry[3], len(rows)), copy)
                elif kind == "update":
                    copy = index.get(id(row))
                    if copy is not None:
                        copy.update(entry[3])
        return {name: {"columns": self.tables[name].columns,
                       "rows": [[journal_value(r[c]) for c in self.tables[name].columns] for r in rows]}
                for name, rows in copies.items()}


def position(rows, row):
    """Where the very row stands (rows of equal values are other rows)."""
    return next(k for k, r in enumerate(rows) if r is row)


def journal_value(value):
    if isinstance(value, decimal.Decimal):
        text = format(value.normalize(), "f") if value != 0 else "0"
        return text
    return value


class Unknown(Exception):
    """A table the script does not declare: the statement has no effect."""


class BatchEnd(Exception):
    """The server ends the batch (THROW, a deadlock, XACT_ABORT)."""


class Attention(Exception):
    """The client's attention ended the reply."""


class Closed(Exception):
    """A rule dropped the link."""


class State:
    """What a session keeps between batches: transactions and options."""

    def __init__(self):
        self.trancount = 0
        self.name = None        # of the outermost transaction
        self.undo = []          # ("insert", table, row) | ("delete", table, row, index) | ("update", table, row, old)
        self.savepoints = []    # (name, length of undo)
        self.xact_abort = False
        self.nocount = False

    def rollback_to(self, length):
        while len(self.undo) > length:
            entry = self.undo.pop()
            kind, table, row = entry[0], entry[1], entry[2]
            if kind == "insert":
                del table.rows[position(table.rows, row)]
            elif kind == "delete":
                table.rows.insert(min(entry[3], len(table.rows)), row)
            else:
                row.update(entry[3])

    def rollback(self):
        self.rollback_to(0)
        self.end()

    def commit_all(self):
        self.undo = []
        self.end()

    def end(self):
        self.trancount = 0
        self.name = None
        self.savepoints = []


class Run:
    """One batch on one session. `out` receives the results in order:
    ("rows", columns, data), ("count", n), ("done",), ("error", SqlError).
    `hooks` gives rule(text) (a rule's reply items or None), wait(seconds)
    (raises Attention when the client's attention came) and lock (held
    while a statement reads or writes the tables)."""

    def __init__(self, database, state, hooks, out, variables=None):
        self.db, self.state, self.hooks, self.out = database, state, hooks, out
        self.vars = dict(variables or {})
        self.types = {}
        self.rowcount = 0
        self.error = 0
        self.unmodelled = []

    # -- the batch
    def run(self, statements):
        try:
            for s in statements:
                self.statement(s)
        except BatchEnd:
            pass

    def statement(self, s):
        if s.kind == "block":
            for inner in s.body:
                self.statement(inner)
            return
        if s.kind == "if":
            try:
                with self.hooks.lock:
                    holds = self.truth(s.cond, {}) is True
            except SqlError as e:
                self.fail(e, len(self.state.undo))
                return
            except Unknown:
                holds = False
            if holds:
                self.statement(s.body)
            elif s.other is not None:
                self.statement(s.other)
            return
        reply = self.hooks.rule(s.text)
        if reply is not None:
            self.replied(reply)
            return
        with self.hooks.lock:
            mark = len(self.state.undo)
            try:
                getattr(self, "do_" + s.kind)(s)
                self.error = 0
            except SqlError as e:
                self.fail(e, mark)
            except Unknown:
                # A table the script does not declare: no effect.
                self.state.rollback_to(mark)
            finally:
                if self.state.trancount == 0:
                    self.state.commit_all()

    def fail(self, e, mark, ends_batch=False, rolls_back=False):
        """A failing statement: its own work undone; the batch and the
        transaction as the error and XACT_ABORT say."""
        self.error = e.number
        self.rowcount = 0
        if self.state.xact_abort:
            ends_batch = rolls_back = True
        if rolls_back:
            self.state.rollback()
        else:
            self.state.rollback_to(mark)
        self.out.append(("error", e))
        if ends_batch:
            raise BatchEnd()

    def replied(self, items):
        for item in items:
            if "close" in item:
                raise Closed(item["close"])
            if "delay" in item:
                self.hooks.wait(item["delay"])
            elif "rows" in item:
                columns, rows = item["rows"]["columns"], item["rows"]["data"]
                self.out.append(("rows", columns, rows))
                self.rowcount = len(rows)
            elif "count" in item:
                self.out.append(("count", item["count"]))
                self.rowcount = item["count"]
            elif "error" in item:
                e = SqlError(item["error"], item.get("class", 16), item.get("state", 1),
                             item.get("message", "error %d" % item["error"]), item.get("terminated", False))
                rolls_back = bool(item.get("rollback"))
                with self.hooks.lock:
                    try:
                        self.fail(e, len(self.state.undo), ends_batch=rolls_back, rolls_back=rolls_back)
                    finally:
                        if self.state.trancount == 0:
                            self.state.commit_all()

    # -- transactions
    def do_begin(self, s):
        if self.state.trancount == 0:
            self.state.name = self.name_of(s.name)
        self.state.trancount += 1

    def do_commit(self, s):
        if self.state.trancount == 0:
            raise SqlError(3902, 16, 1, "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.")
        self.state.trancount -= 1
        if self.state.trancount == 0:
            self.state.commit_all()

    def do_rollback(self, s):
        if self.state.trancount == 0:
            raise SqlError(3903, 16, 1,
                           "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.")
        name = self.name_of(s.name)
        if name is None or name == self.state.name:
            self.state.rollback()
            return
        for k in range(len(self.state.savepoints) - 1, -1, -1):
            if self.state.savepoints[k][0] == name:
                self.state.rollback_to(self.state.savepoints[k][1])
                del self.state.savepoints[k + 1:]
                return
        raise SqlError(6401, 16, 1, "Cannot roll back %s. No transaction or savepoint of that name was found." % name)

    def name_of(self, name):
        """A transaction or savepoint name, also one held by a variable."""
        if name is not None and name.startswith("@"):
            value = self.vars.get(name)
            return None if value is None else str(value).upper()
        return name

    def do_save(self, s):
        if self.state.trancount == 0:
            raise SqlError(628, 16, 0, "Cannot issue SAVE TRANSACTION when there is no active transaction.")
        self.state.savepoints.append((self.name_of(s.name), len(self.state.undo)))

    def do_throw(self, s):
        if s.args is None:
            raise SqlError(10704, 15, 1, "To rethrow an error, a THROW statement must be used inside a CATCH block.")
        number, message, state = (self.value(a, {}) for a in s.args)
        self.fail(SqlError(int(number), 16, int(state), str(message)), len(self.state.undo), ends_batch=True,
                  rolls_back=self.state.xact_abort)

    # -- variables and options
    def do_declare(self, s):
        for name, typ, value in s.names:
            self.vars[name] = None
            self.types[name] = typ
            if value is not None:
                self.vars[name] = convert(self.value(value, {}), typ)

    def assign(self, name, value):
        if name not in self.vars:
            raise SqlError(137, 15, 2, 'Must declare the scalar variable "%s".' % name)
        typ = self.types.get(name)
        self.vars[name] = convert(value, typ) if typ else value

    def do_setvar(self, s):
        self.assign(s.var, self.value(s.value, {}))

    def do_option(self, s):
        if s.option == "XACT_ABORT":
            self.state.xact_abort = s.on
        else:
            self.state.nocount = s.on

    def do_opaque(self, s):
        declared = [n for n in s.names if n in self.db.tables]
        if declared:
            self.unmodelled.append(s.text)

    # -- data
    def table(self, name):
        t = self.db.table(name)
        if t is None:
            raise Unknown()
        return t

    def counted(self, n):
        self.rowcount = n
        self.out.append(("count", n) if not self.state.nocount else ("done",))

    def do_select(self, s):
        columns, rows = self.query(s, {})
        if columns is None:
            self.counted(len(rows))
            return
        self.out.append(("rows", columns, rows))
        self.rowcount = len(rows)

    def query(self, s, outer):
        """The rows of a SELECT as (columns, data); columns None when it
        only assigned variables."""
        sources = [dict(outer)]
        table = None
        if s.table is not None:
            table = self.table(s.table)
            sources = []
            for row in list(table.rows):
                scope = dict(outer)
                scope[s.table] = row
                if s.alias:
                    scope[s.alias] = row
                scope[""] = row
                sources.append(scope)
        if s.where is not None:
            sources = [scope for scope in sources if self.truth(s.where, scope) is True]
        for expr, desc in reversed(s.order):
            sources.sort(key=lambda scope: sort_key(self.value(expr, scope)), reverse=desc)
        aggregate = any(uses_aggregate(item[2]) for item in s.items if item[0] != "star")
        groups = [sources] if aggregate else [[scope] for scope in sources]
        if s.top is not None:
            groups = groups[:int(self.value(s.top, {}))]
        assigns = [item for item in s.items if item[0] == "assign"]
        if assigns:
            for group in groups:
                scope = group[0] if group else dict(outer)
                for _, name, expr in assigns:
                    self.assign(name, self.value(expr, scope, group))
            return None, groups
        columns, data = [], []
        for group in groups:
            scope = group[0] if group else dict(outer)
            row, cols = [], []
            for kind, name, expr in s.items:
                if kind == "star":
                    if table is None:
                        raise SqlError(263, 16, 1, "Must specify table to select from.")
                    for c in table.columns:
                        cols.append([c, table.types[c]])
                        row.append(scope[""][c])
                else:
                    value = self.value(expr, scope, group)
                    typ = table.types[expr.name] if (table is not None and expr.kind == "column"
                                                     and expr.name in table.types) else type_of(value)
                    cols.append([name or (expr.name if expr.kind == "column" else ""), typ])
                    row.append(value)
            columns = cols
            data.append(row)
        if not columns:
            columns = [[name or "", "int"] for kind, name, expr in s.items if kind != "star"]
        if s.distinct:
            seen, unique = set(), []
            for row in data:
                k = tuple(fold(v) for v in row)
                if k not in seen:
                    seen.add(k)
                    unique.append(row)
            data = unique
        return columns, [[wire_value(v, c[1]) for v, c in zip(row, columns)] for row in data]

    def do_insert(self, s):
        table = self.table(s.table)
        columns = s.columns or [c for c in table.columns]
        for c in columns:
            table.column(c)
        if s.rows is not None:
            values = [[self.value(e, {}) for e in row] for row in s.rows]
        else:
            _, values = self.query(s.query, {})
        added = []
        for row_values in values:
            if len(row_values) != len(columns):
                raise SqlError(110, 15, 1, "There are fewer columns in the INSERT statement than values "
                                           "specified in the VALUES clause.")
            row = {c: None for c in table.columns}
            for c, v in zip(columns, row_values):
                row[c] = self.stored(table, c, v)
            table.rows.append(row)
            self.state.undo.append(("insert", table, row))
            added.append(row)
        self.check(table, added, "INSERT")
        self.changed(s.output, table, [(row, None) for row in added])

    def do_update(self, s):
        table = self.table(s.table)
        changed = []
        for row in list(table.rows):
            scope = {s.table: row, "": row}
            if s.where is not None and self.truth(s.where, scope) is not True:
                continue
            new = {}
            for kind, name, expr in s.sets:
                value = self.value(expr, scope)
                if kind == "var":
                    self.assign(name, value)
                else:
                    new[table.column(name)] = self.stored(table, name, value)
            old = {c: row[c] for c in new}
            before = dict(row)
            row.update(new)
            self.state.undo.append(("update", table, row, old))
            changed.append((row, before))
        self.check(table, [row for row, _ in changed], "UPDATE")
        self.changed(s.output, table, changed)

    def do_delete(self, s):
        table = self.table(s.table)
        gone = []
        for row in list(table.rows):
            scope = {s.table: row, "": row}
            if s.where is not None and self.truth(s.where, scope) is not True:
                continue
            index = position(table.rows, row)
            table.rows.pop(index)
            self.state.undo.append(("delete", table, row, index))
            gone.append((None, row))
        for other in self.db.tables.values():
            for column, target, target_column in other.refs:
                if target == table.name:
                    for _, row in gone:
                        if any(compare(r[column], row[target_column]) == 0 for r in other.rows):
                            raise SqlError(547, 16, 0, 'The DELETE statement conflicted with the REFERENCE constraint '
                                           '"FK_%s_%s". The conflict occurred in table "dbo.%s", column \'%s\'.'
                                           % (other.name, table.name, other.name, column), terminated=True)
        self.changed(s.output, table, gone)

    def stored(self, table, column, value):
        typ = table.types[table.column(column)]
        converted = fitted(convert(value, typ), typ)
        if converted is None and value is not None:
            raise SqlError(8152, 16, 14, "String or binary data would be truncated.", terminated=True)
        return converted

    def check(self, table, rows, verb):
        for row in rows:
            for c in table.notnull:
                if row[c] is None:
                    raise SqlError(515, 16, 2, "Cannot insert the value NULL into column '%s', table 'dbo.%s'; "
                                   "column does not allow nulls. %s fails." % (c, table.name, verb), terminated=True)
        for columns, number, klass, text in ((table.key, 2627, 14, "Violation of PRIMARY KEY constraint 'PK_%s'. "
                                              "Cannot insert duplicate key in object 'dbo.%s'."),
                                             (table.unique, 2601, 14, "Cannot insert duplicate key row in object "
                                              "'dbo.%s' with unique index 'IX_%s'.")):
            if not columns:
                continue
            seen = {}
            for row in table.rows:
                k = tuple(fold(row[c]) for c in columns)
                if k in seen:
                    shown = ", ".join(str(journal_value(row[c])) for c in columns)
                    names = (table.name, table.name)
                    raise SqlError(number, klass, 1, (text % names) + " The duplicate key value is (%s)." % shown,
                                   terminated=True)
                seen[k] = row
        for column, target, target_column in table.refs:
            parent = self.db.table(target)
            for row in rows:
                if row[column] is not None and not any(compare(p[target_column], row[column]) == 0
                                                       for p in parent.rows):
                    raise SqlError(547, 16, 0, 'The %s statement conflicted with the FOREIGN KEY constraint '
                                   '"FK_%s_%s". The conflict occurred in table "dbo.%s", column \'%s\'.'
                                   % (verb, table.name, target, target, target_column), terminated=True)

    def changed(self, items, table, pairs):
        """The result of a changing statement: its count, or the rowset of
        its OUTPUT clause (pairs of inserted and deleted row), whose end
        carries the count."""
        if items is None:
            self.counted(len(pairs))
            return
        self.rowcount = len(pairs)
        columns, data = [], []
        for inserted, deleted in pairs:
            scope = {"INSERTED": inserted, "DELETED": deleted, "": inserted or deleted}
            row, cols = [], []
            for kind, name, expr in items:
                if kind == "star":
                    source = scope.get(name or "")
                    if source is None:
                        raise SqlError(4104, 16, 1, "The multi-part identifier could not be bound.")
                    for c in table.columns:
                        cols.append([c, table.types[c]])
                        row.append(source[c])
                else:
                    value = self.value(expr, scope)
                    typ = table.types.get(expr.name, type_of(value)) if expr.kind == "column" else type_of(value)
                    cols.append([name or (expr.name if expr.kind == "column" else ""), typ])
                    row.append(value)
            columns = cols
            data.append(row)
        if not columns:
            for kind, name, expr in items:
                if kind == "star":
                    columns.extend([c, table.types[c]] for c in table.columns)
                else:
                    columns.append([name or getattr(expr, "name", ""), "int"])
        self.out.append(("rows", columns, [[wire_value(v, c[1]) for v, c in zip(r, columns)] for r in data]))

    # -- expressions
    def truth(self, e, scope):
        v = self.value(e, scope)
        if v is None or isinstance(v, bool):
            return v
        return to_decimal(v) != 0

    def value(self, e, scope, group=None):
        k = e.kind
        if k == "lit":
            return e.value
        if k == "var":
            name = e.name
            if name == "@@TRANCOUNT":
                return self.state.trancount
            if name == "@@ROWCOUNT":
                return self.rowcount
            if name == "@@ERROR":
                return self.error
            if name.startswith("@@"):
                return None  # a global the batches here do not use
            if name not in self.vars:
                raise SqlError(137, 15, 2, 'Must declare the scalar variable "%s".' % name)
            return self.vars[name]
        if k == "column":
            if e.qualifier is not None:
                rows = [scope.get(e.qualifier)]
            else:
                # The innermost table first, then those of outer queries.
                rows = [scope.get("")] + [r for q, r in scope.items() if q != ""]
            for row in rows:
                if row is not None and e.name in row:
                    return row[e.name]
            raise SqlError(207, 16, 1, "Invalid column name '%s'." % e.name)
        if k == "and":
            a, b = self.truth(e.a, scope), self.truth(e.b, scope)
            if a is False or b is False:
                return False
            return None if a is None or b is None else True
        if k == "or":
            a, b = self.truth(e.a, scope), self.truth(e.b, scope)
            if a is True or b is True:
                return True
            return None if a is None or b is None else False
        if k == "not":
            a = self.truth(e.a, scope)
            return None if a is None else not a
        if k == "cmp":
            c = compare(self.value(e.a, scope, group), self.value(e.b, scope, group))
            if c is None:
                return None
            return {"=": c == 0, "<>": c != 0, "!=": c != 0, "<": c < 0, ">": c > 0, "<=": c <= 0, ">=": c >= 0,
                    "!<": c >= 0, "!>": c <= 0}[e.op]
        if k == "isnull":
            return (self.value(e.a, scope) is None) != e.negated
        if k == "in":
            a = self.value(e.a, scope)
            if e.query is not None:
                _, rows = self.query(e.query, scope)
                candidates = [r[0] for r in rows]
            else:
                candidates = [self.value(v, scope) for v in e.values]
            found = [compare(a, c) for c in candidates]
            if 0 in found:
                return True
            return None if None in found else False
        if k == "like":
            a, pattern = self.value(e.a, scope), self.value(e.b, scope)
            if a is None or pattern is None:
                return None
            regex = "".join(".*" if ch == "%" else "." if ch == "_" else re.escape(ch) for ch in str(pattern))
            return re.fullmatch(regex, str(a).rstrip(" "), re.IGNORECASE | re.DOTALL) is not None
        if k == "between":
            a = self.value(e.a, scope)
            low, high = compare(a, self.value(e.low, scope)), compare(a, self.value(e.high, scope))
            return None if low is None or high is None else low >= 0 and high <= 0
        if k == "exists":
            try:
                _, rows = self.query(e.query, scope)
            except Unknown:
                return False
            return len(rows) > 0
        if k == "scalar":
            try:
                columns, rows = self.query(e.query, scope)
            except Unknown:
                return None
            if len(rows) > 1:
                raise SqlError(512, 16, 1, "Subquery returned more than 1 value.")
            if not rows:
                return None
            return unwire(rows[0][0], columns[0][1])
        if k == "neg":
            v = self.value(e.a, scope, group)
            return None if v is None else -to_decimal(v) if not isinstance(v, int) else -v
        if k == "arith":
            a, b = self.value(e.a, scope, group), self.value(e.b, scope, group)
            if a is None or b is None:
                return None
            if e.op == "+" and (isinstance(a, str) and isinstance(b, str)):
                return a + b
            if isinstance(a, int) and isinstance(b, int):
                if e.op in ("/", "%") and b == 0:
                    raise SqlError(8134, 16, 1, "Divide by zero error encountered.")
                return {"+": a + b, "-": a - b, "*": a * b, "/": int(a / b), "%": a % b}[e.op]
            x, y = to_decimal(a), to_decimal(b)
            if e.op in ("/", "%") and y == 0:
                raise SqlError(8134, 16, 1, "Divide by zero error encountered.")
            return {"+": x + y, "-": x - y, "*": x * y, "/": x / y, "%": x % y}[e.op]
        if k == "case":
            for cond, result in e.whens:
                if e.subject is not None:
                    hit = compare(self.value(e.subject, scope, group), self.value(cond, scope, group)) == 0
                else:
                    hit = self.truth(cond, scope) is True
                if hit:
                    return self.value(result, scope, group)
            return None if e.other is None else self.value(e.other, scope, group)
        if k == "cast":
            return convert(self.value(e.a, scope, group), e.type)
        if k == "call":
            return self.call(e, scope, group)
        raise SqlError(102, 15, 1, "Incorrect syntax.")

    def call(self, e, scope, group):
        name = e.name
        if name in AGGREGATES:
            rows = group if group is not None else [scope]
            if name == "COUNT":
                if e.star:
                    return len(rows)
                return sum(1 for r in rows if self.value(e.args[0], r) is not None)
            values = [self.value(e.args[0], r) for r in rows]
            values = [v for v in values if v is not None]
            if not values:
                return None
            if name == "SUM":
                return sum(to_decimal(v) for v in values) if not all(isinstance(v, int) for v in values) \
                    else sum(values)
            if name == "AVG":
                return sum(to_decimal(v) for v in values) / len(values)
            pick = min if name == "MIN" else max
            return pick(values, key=sort_key)
        args = [self.value(a, scope, group) for a in e.args]
        if name == "XACT_STATE":
            return 1 if self.state.trancount > 0 else 0
        if name in ("ISNULL", "COALESCE"):
            return next((a for a in args if a is not None), None)
        if name == "LEN":
            return None if args[0] is None else len(str(args[0]).rstrip(" "))
        if name in ("UPPER", "LOWER"):
            return None if args[0] is None else (str(args[0]).upper() if name == "UPPER" else str(args[0]).lower())
        if name in ("LTRIM", "RTRIM"):
            return None if args[0] is None else (str(args[0]).lstrip(" ") if name == "LTRIM"
                                                 else str(args[0]).rstrip(" "))
        if name == "ABS":
            return None if args[0] is None else abs(args[0])
        if name == "GETDATE":
            return datetime.datetime.now().strftime("%Y-%m-%d %H:%M:%S.000")
        raise SqlError(195, 15, 10, "'%s' is not a recognized built-in function name." % name)


def uses_aggregate(e):
    if e is None or not isinstance(e, Node):
        return False
    if e.kind == "call" and e.name in AGGREGATES:
        return True
    if e.kind in ("scalar", "exists"):
        return False
    return any(uses_aggregate(v) for v in e.__dict__.values() if isinstance(v, Node)) or \
        any(uses_aggregate(x) for v in e.__dict__.values() if isinstance(v, list) for x in v
            if isinstance(x, Node))


def sort_key(value):
    if value is None:
        return (0, 0)
    if isinstance(value, str):
        return (1, fold(value))
    return (1, to_decimal(value))


def unwire(value, typ):
    base = type_parts(typ)[0]
    if value is not None and base in ("decimal", "numeric", "money"):
        return to_decimal(value)
    return value

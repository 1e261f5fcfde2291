#include "platform/db/sqlite/tsqlrewriter_p.h"

// Expressions: operands, operators, calls and CASEs, each typed as it is
// read and rewritten where the engine needs another form.
namespace ado::sqlite::detail {

int Rewriter::betweenOf(int k, int e, Operand *x)
{
    if (k + 1 >= e || !startsOperand(k + 1))
        return k + 1;
    Operand low;
    int j = expression(k + 1, e, low);
    if (j + 1 >= e || !kw(j, Keyword::And) || !startsOperand(j + 1))
        return j;
    Operand high;
    j = expression(j + 1, e, high);
    Kind kind = dates::dominant(kindOf(low), kindOf(high));
    if (x)
        kind = dates::dominant(kind, kindOf(*x));
    pin(low, kind);
    pin(high, kind);
    if (x)
        pin(*x, kind);
    return j;
}

int Rewriter::inList(int k, int e, Operand *x)
{
    const int open = k + 1;
    const int c = std::min(close(open), e);
    if (kw(open + 1, Keyword::Select)) {
        Operand sub;
        const int after = expression(open, e, sub);
        if (x)
            meet(*x, sub);
        return after;
    }
    QVarLengthArray<Operand, 8> items;
    Kind kind = x ? kindOf(*x) : Kind::None;
    for (int item = open + 1; item < c;) {
        const int next = scan(item, c, [this](int j) { return isSym(j, u','); });
        Operand value;
        operandOf(item, next, value);
        kind = dates::dominant(kind, kindOf(value));
        items.append(value);
        item = next + 1;
    }
    for (const Operand &value : items)
        pin(value, kind);
    if (x)
        pin(*x, kind);
    return std::min(c + 1, e);
}

int Rewriter::operandOf(int from, int to, Operand &out)
{
    out = Operand();
    if (from >= to)
        return to;
    range(from, to, &out);
    return out.first >= 0 ? to : from;
}

int Rewriter::expression(int k, int e, Operand &out)
{
    const int start = k;
    k = term(k, e, out);
    while (k + 1 < e && !dropped(k) && isAdditive(k) && startsOperand(k + 1)) {
        const int op = k;
        const QChar sign = m_text[posOf(op)];
        Operand right;
        k = term(k + 1, e, right);
        if (sign == u'+' && !(out.numeric && right.numeric)) {
            insert(posOf(start), QStringLiteral("tsql_add("), kOpen);
            replace(posOf(op), 1, QStringLiteral(","));
            insert(endOf(k - 1), QStringLiteral(")"), kClose);
        }
        Operand sum;
        sum.numeric = out.numeric && right.numeric;
        if (sign == u'+' || sign == u'-')
            sum.kind = dates::dominant(kindOf(out), kindOf(right));
        out = sum;
    }
    out.first = start;
    out.last = k - 1;
    return k;
}

int Rewriter::term(int k, int e, Operand &out)
{
    const int start = k;
    k = factor(k, e, out);
    while (k + 1 < e && !dropped(k) && isMultiplicative(k) && startsOperand(k + 1)) {
        Operand more;
        k = factor(k + 1, e, more);
        Operand product;
        product.numeric = out.numeric && more.numeric;
        out = product;
    }
    out.first = start;
    out.last = k - 1;
    return k;
}

int Rewriter::factor(int k, int e, Operand &out)
{
    const int start = k;
    while (tk(k).type == TokenType::Symbol && !isSym(k, u'(') && !isSym(k, u'?') && k + 1 < e
           && startsOperand(k + 1))
        ++k; // unary - + ~
    const bool hasSign = k > start;
    k = primary(k, e, out);
    if (hasSign) { // a signed operand is no literal of its own
        Operand signed_;
        signed_.numeric = out.numeric;
        out = signed_;
    }
    out.first = start;
    out.last = k - 1;
    return k;
}

int Rewriter::primary(int k, int e, Operand &out)
{
    out = Operand();
    out.first = k;
    out.last = k;
    const Token &t = tk(k);
    switch (t.type) {
    case TokenType::Number:
        out.numeric = true;
        return k + 1;
    case TokenType::String:
    case TokenType::NString:
        out.literal = k;
        return k + 1;
    case TokenType::Variable:
        if (t.len == 10 && m_text.mid(t.pos + 2, 8).compare(u"IDENTITY", Qt::CaseInsensitive) == 0
            && m_text[t.pos + 1] == u'@')
            replace(t.pos, t.len, QStringLiteral("last_insert_rowid()"));
        return k + 1;
    case TokenType::Symbol:
        if (isSym(k, u'(')) {
            const int c = std::min(close(k), e);
            range(k + 1, c, &out);
            out.first = k;
            out.last = std::min(c, m_n - 1);
            return std::min(c + 1, e);
        }
        if (isSym(k, u'?'))
            out.param = k;
        return k + 1;
    default:
        break;
    }
    if (kw(k, Keyword::Case)) {
        const int end = caseEnd(k, e);
        caseOf(k, end, out);
        out.first = k;
        out.last = std::min(end, m_n - 1);
        return std::min(end + 1, e);
    }
    if (kw(k, Keyword::Null)) {
        out.null = true;
        return k + 1;
    }
    return name(k, e, out);
}

int Rewriter::name(int k, int e, Operand &out)
{
    out = Operand();
    if (kw(k, Keyword::Dbo) && k + 2 < e && isSym(k + 1, u'.') && isNamePart(k + 2)) {
        (*m_dropped)[size_t(k)] = 1;
        (*m_dropped)[size_t(k + 1)] = 1;
        replace(posOf(k), endOf(k + 1) - posOf(k), QString());
        k += 2;
    }
    const int first = k;
    int last = k;
    quoteTemp(k);
    ++k;
    while (k + 1 < e && isSym(k, u'.') && (isNamePart(k + 1) || isSym(k + 1, u'*'))) {
        last = k + 1;
        quoteTemp(last);
        k += 2;
    }
    if (k < e && isSym(k, u'(') && tk(last).type == TokenType::Word)
        return call(first, last, k, e, out);
    out.first = first;
    out.last = last;
    if (!isSym(last, u'*') && !kw(first - 1, Keyword::As)) {
        out.column = last;
        out.qualifier = last > first ? last - 2 : -1;
        out.scope = m_scope;
        out.resolved = false;
    }
    return k;
}

void Rewriter::quoteTemp(int k)
{
    const Token &t = tk(k);
    if (t.type == TokenType::Word && m_text[t.pos] == u'#')
        replace(t.pos, t.len, join(u"\"", textOf(k), u"\""));
}

void Rewriter::argumentsOf(int from, int c, Arguments &out)
{
    for (int a = from; a < c;) {
        const int next = scan(a, c, [this](int j) { return isSym(j, u','); });
        Operand value;
        operandOf(a, next, value);
        out.append(value);
        a = next + 1;
    }
}

int Rewriter::call(int first, int nameTok, int open, int e, Operand &out)
{
    const int c = std::min(close(open), e);
    const int after = std::min(c + 1, e);
    out = Operand();
    out.first = first;
    out.last = std::min(c, m_n - 1);
    if (c < m_n && isHintGroup(open)) { // old-style table hint: t (NOLOCK)
        drop(open, c);
        out.last = nameTok;
        return after;
    }
    const Token &n = tk(nameTok);
    switch (funcOf(nameTok)) {
    case Func::IsNull: {
        replace(n.pos, n.len, QStringLiteral("tsql_isnull"));
        // the replacement takes the checked value's type
        Arguments args;
        argumentsOf(open + 1, c, args);
        if (!args.isEmpty()) {
            out.kind = kindOf(args[0]);
            for (qsizetype i = 1; i < args.size(); ++i)
                pin(args[i], out.kind);
        }
        return after;
    }
    case Func::Left:
        replace(n.pos, n.len, QStringLiteral("tsql_left"));
        break;
    case Func::Right:
        replace(n.pos, n.len, QStringLiteral("tsql_right"));
        break;
    case Func::Convert: {
        const int comma = topLevel(open + 1, c, u',');
        if (comma > open + 1) {
            const QString type = typeText(open + 1, comma - 1);
            out.kind = dates::kindOfType(type);
            quoteRange(open + 1, comma - 1, type);
            // Without a style the value is read as the date format says.
            if (topLevel(comma + 1, c, u',') < 0) {
                Operand value;
                operandOf(comma + 1, c, value);
                pin(value, out.kind);
            } else {
                range(comma + 1, c);
            }
            return after;
        }
        break;
    }
    case Func::Cast: {
        const int as = topLevelKeyword(open + 1, c, Keyword::As);
        if (as > open + 1 && as + 1 < c) {
            replace(n.pos, n.len, QStringLiteral("convert"));
            const QString type = typeText(as + 1, c - 1);
            out.kind = dates::kindOfType(type);
            insert(endOf(open), literalOf(type) + QStringLiteral(", "), kOpen);
            Operand value;
            operandOf(open + 1, as, value);
            pin(value, out.kind);
            replace(endOf(as - 1), endOf(c - 1) - endOf(as - 1), QString());
            return after;
        }
        break;
    }
    case Func::DatePartFirst:
        if (open + 2 < c && tk(open + 1).type == TokenType::Word && isSym(open + 2, u',')) {
            const dates::DatePart part = dates::datePartOf(textOf(open + 1));
            if (part == dates::DatePart::Unknown)
                refuse(kUnknownDatePartError,
                       QStringLiteral("'%1' is not a recognized datepart option.").arg(textOf(open + 1)));
            quoteRange(open + 1, open + 1, textOf(open + 1).toString());
            if (kw(nameTok, Keyword::Datepart) || kw(nameTok, Keyword::Datename)) {
                // a text reads as datetime2; the part must be one the date's
                // type holds
                Arguments args;
                argumentsOf(open + 3, c, args);
                if (args.size() == 1) {
                    const Kind source = kindOf(args[0]);
                    if (part != dates::DatePart::Unknown && !dates::holdsPart(source, part))
                        refuse(kDatePartNotHeldError,
                               QStringLiteral("The datepart %1 is not supported by date function %2 for data type %3.")
                                   .arg(QLatin1String(dates::datePartName(part)), textOf(nameTok).toString().toLower(),
                                        QLatin1String(dates::typeName(source))));
                    pin(args[0], Kind::DateTime2);
                }
            } else if (kw(nameTok, Keyword::Dateadd)) {
                // the date of DATEADD: a text reads as datetime; the
                // result has the date's type
                Arguments args;
                argumentsOf(open + 3, c, args);
                out.kind = Kind::DateTime;
                if (args.size() == 2) {
                    pin(args[1], Kind::DateTime);
                    if (kindOf(args[1]) != Kind::None)
                        out.kind = args[1].kind;
                }
            } else {
                range(open + 3, c);
            }
            return after;
        }
        break;
    case Func::Other:
        if (named(nameTok, "COALESCE") || named(nameTok, "NULLIF") || named(nameTok, "MAX")
            || named(nameTok, "MIN") || named(nameTok, "FN_SOLO_FECHA")) {
            Arguments args;
            argumentsOf(open + 1, c, args);
            if (args.isEmpty())
                return after;
            if (named(nameTok, "COALESCE")) { // the highest type of all
                for (Operand &a : args)
                    out.kind = dates::dominant(out.kind, kindOf(a));
            } else if (named(nameTok, "FN_SOLO_FECHA")) {
                out.kind = Kind::DateTime;
            } else {
                out.kind = kindOf(args[0]);
            }
            for (const Operand &a : args)
                pin(a, out.kind);
            return after;
        }
        if (named(nameTok, "GETDATE"))
            out.kind = Kind::DateTime;
        break;
    }
    range(open + 1, c);
    return after;
}

void Rewriter::quoteRange(int from, int to, const QString &text)
{
    replace(posOf(from), endOf(to) - posOf(from), literalOf(text));
    for (int k = from; k <= to; ++k)
        (*m_dropped)[size_t(k)] = 1;
}

QString Rewriter::typeText(int from, int to) const
{
    QString out;
    bool lastName = false;
    for (int k = from; k <= to; ++k) {
        const bool name = isNamePart(k);
        if (name && lastName)
            out.append(u' ');
        out.append(name ? unquoted(k) : textOf(k));
        lastName = name;
    }
    return out;
}

QString Rewriter::literalOf(QString text)
{
    text.replace(u'\'', QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

void Rewriter::caseOf(int k, int end, Operand &out)
{
    QVarLengthArray<int, 16> marks; // this CASE's own WHEN, THEN, ELSE
    for (int j = k + 1; j < end; ++j) {
        if (isSym(j, u'('))
            j = std::min(close(j), end);
        else if (kw(j, Keyword::Case))
            j = caseEnd(j, end);
        else if (kw(j, Keyword::When) || kw(j, Keyword::Then) || kw(j, Keyword::Else))
            marks.append(j);
    }
    marks.append(end);
    Operand input;
    const bool simple = marks.front() > k + 1;
    if (simple)
        operandOf(k + 1, marks.front(), input);
    QVarLengthArray<Operand, 8> results;
    for (qsizetype m = 0; m + 1 < marks.size(); ++m) {
        const int from = marks[m] + 1;
        const int to = marks[m + 1];
        Operand part;
        if (kw(marks[m], Keyword::When) && !simple) {
            range(from, to); // a condition
        } else {
            operandOf(from, to, part);
            if (kw(marks[m], Keyword::When))
                meet(input, part);
            else
                results.append(part);
        }
    }
    for (Operand &r : results)
        out.kind = dates::dominant(out.kind, kindOf(r));
    for (const Operand &r : results)
        pin(r, out.kind);
}

} // namespace ado::sqlite::detail

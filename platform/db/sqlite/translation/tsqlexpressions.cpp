#include "platform/db/sqlite/translation/tsqlrewriter_p.h"

#include "platform/db/sqlite/backend/sqliteerrors.h"
#include "platform/db/sqlite/translation/exactdecimal.h"

#include <iterator>

// Expressions: operands, operators, calls and CASEs, each typed as it is
// read and rewritten where the engine needs another form.
namespace ado::sqlite::detail {

namespace {

// The type of a number literal as SQL Server reads it.
SqlType numberType(QStringView text)
{
    if (text.size() >= 2 && (text[1] == u'x' || text[1] == u'X'))
        return SqlType::VarBinary;
    if (text.contains(u'e') || text.contains(u'E'))
        return SqlType::Float;
    if (text.contains(u'.'))
        return SqlType::Decimal;
    // a whole number past an int is a decimal of its digits, not a bigint
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value <= 2147483647 ? SqlType::Int : SqlType::Decimal;
}

// The text of a decimal constant as the engine reads it exactly, where it
// reads the constant as written into a double that does not hold it: a
// money constant past four decimals rounded to four (as SQL Server keeps
// it), a whole number past 2^53 written with zero decimals without them.
// Empty: the constant stays as written.
QString exactConstant(QStringView text, bool money)
{
    const qsizetype point = text.indexOf(u'.');
    // a whole number past 2^53 has 16 digits before its point at least
    if (point < 0 || (point < 16 && !(money && text.size() - point - 1 > 4)) || text.contains(u'e')
        || text.contains(u'E'))
        return {};
    const QByteArray latin = text.toLatin1();
    const auto value = ExactDecimal::fromText(std::string_view(latin.constData(), size_t(latin.size())));
    if (!value)
        return {};
    if (money && text.size() - point - 1 > 4) {
        const auto rounded = value->rescaled(4);
        return rounded ? QString::fromStdString(rounded->toString()) : QString();
    }
    std::int64_t whole = 0;
    if (value->toInt64PastDoubles(whole))
        return QString::number(whole);
    return {};
}

} // namespace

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
    Operand *const values[] = {&low, &high, x};
    meetAll(values, x ? 3 : 2);
    return j;
}

int Rewriter::inList(int k, int e, Operand *x)
{
    const int open = k + 1;
    const int c = std::min(close(open), e);
    if (kw(open + 1, Keyword::Select)) {
        Operand sub;
        const int after = expression(open, e, sub);
        if (x) {
            // x meets each value the SELECT gives, converted inside it
            QVarLengthArray<Operand *, 8> values;
            values.append(x);
            for (int branch = open + 1; branch >= 0; branch = m_ws.nextBranch[size_t(branch)]) {
                const int item = firstItem(branch);
                if (item >= 0 && (*m_items)[size_t(item)].star < 0)
                    values.append(&(*m_items)[size_t(item)].value);
            }
            meetAll(values.data(), values.size());
        }
        return after;
    }
    Arguments items;
    argumentsOf(open + 1, c, items);
    QVarLengthArray<Operand *, 8> values;
    if (x)
        values.append(x);
    for (Operand &value : items)
        values.append(&value);
    meetAll(values.data(), values.size());
    return std::min(c + 1, e);
}

int Rewriter::quantified(int k, int e, Operand &x)
{
    const int op = k - 1;
    const int open = k + 1;
    const int select = k + 2;
    const bool all = kw(k, Keyword::All);
    Operand sub;
    const int after = expression(open, e, sub);
    QVarLengthArray<Operand *, 8> values;
    values.append(&x);
    for (int branch = select; branch >= 0; branch = m_ws.nextBranch[size_t(branch)]) {
        const int item = firstItem(branch);
        if (item >= 0 && (*m_items)[size_t(item)].star < 0)
            values.append(&(*m_items)[size_t(item)].value);
    }
    meetAll(values.data(), values.size());
    const QStringView sign = textOf(op);
    // = ANY is IN, <> ALL is NOT IN: the engine's own, unknown included.
    if (!all && sign == u"=") {
        replace(posOf(op), endOf(k) - posOf(op), QStringLiteral("IN"));
        return after;
    }
    if (all && (sign == u"<>" || sign == u"!=")) {
        replace(posOf(op), endOf(k) - posOf(op), QStringLiteral("NOT IN"));
        return after;
    }
    const int c = close(open);
    if (c >= m_n || x.first < 0)
        return after; // left open: the engine refuses the text as it stands
    // Each row's comparison counts 2 when true, 1 when unknown, 0 when
    // false: ANY is true with a 2 among them, ALL false with a 0, and
    // either unknown with a 1 where nothing decides it. The SELECT's column
    // takes a name of its own, so that x keeps naming what it names.
    const int item = firstItem(select);
    if (item < 0) {
        cannotTell(sub);
        return after;
    }
    const Item &first = (*m_items)[size_t(item)];
    if (first.star >= 0) {
        const QueryColumns &columns = queryColumns(select);
        if (columns.columns.empty() || columns.columns.front().name.isEmpty()) {
            cannotTell(sub);
            return after;
        }
        QString name = columns.columns.front().name.toString();
        name.replace(u'"', QStringLiteral("\"\""));
        replace(posOf(first.star), 1, u'"' + name + QStringLiteral("\" AS rc_value"));
    } else if (first.name >= 0) {
        replace(posOf(first.name), tk(first.name).len, QStringLiteral("rc_value"));
    } else if (first.value.last >= 0) {
        insert(endOf(first.value.last), QStringLiteral(" AS rc_value"), kClose);
    }
    wrap(x.first, c,
         all ? QStringLiteral("(SELECT CASE coalesce(min(coalesce((") : QStringLiteral("(SELECT CASE max(coalesce(("),
         QStringLiteral(" AS rc_quantified)"));
    replace(posOf(k), tk(k).len,
            QStringLiteral("rc_quantified.rc_value) * 2, 1))") + (all ? QStringLiteral(", 2)") : QString())
                + QStringLiteral(" WHEN 2 THEN 1 WHEN 1 THEN NULL ELSE 0 END FROM"));
    return after;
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
        Operand sum;
        sum.numeric = out.numeric && right.numeric;
        if (sign == u'+' || sign == u'-') {
            const SqlType type = dominant(typeOf(out), typeOf(right));
            sum.type = type;
            if (type == SqlType::Decimal)
                sum.digits = sumDigits(digitsOfValue(out), digitsOfValue(right));
            if (isDateType(type)) {
                dateArithmetic(out, op, right, type);
            } else if (sign == u'-' || isExactType(type)) {
                // a text beside an exact number is that number, as beside
                // any number it is subtracted from
                numberArithmetic(out, op, right, type);
                if (!exactArithmetic(out, op, right, type, sum.digits) && sign == u'+' && !sum.numeric) {
                    wrap(start, k - 1, QStringLiteral("tsql_add("), QStringLiteral(")"));
                    replace(posOf(op), 1, QStringLiteral(","));
                }
            } else {
                // a binary constant added to a number is that number
                if (isNumberType(type)) {
                    for (Operand *x : {&out, &right}) {
                        if (x->binary >= 0)
                            toNumber(*x, type, false);
                    }
                }
                if (!sum.numeric) {
                    wrap(start, k - 1, QStringLiteral("tsql_add("), QStringLiteral(")"));
                    replace(posOf(op), 1, QStringLiteral(","));
                }
            }
        } else {
            sum.type = SqlType::Int; // & | ^
            for (Operand *x : {&out, &right}) {
                if (x->binary >= 0)
                    toNumber(*x, SqlType::BigInt, false);
            }
        }
        sum.first = start;
        sum.last = k - 1;
        out = sum;
    }
    out.first = start;
    out.last = k - 1;
    return k;
}

void Rewriter::dateArithmetic(Operand &a, int op, Operand &b, SqlType type)
{
    const bool plus = isSym(op, u'+');
    const SqlType ta = typeOf(a);
    const SqlType tb = typeOf(b);
    const auto counts = [](SqlType t) { return t == SqlType::DateTime || t == SqlType::SmallDateTime; };
    if ((isDateType(ta) && !counts(ta)) || (isDateType(tb) && !counts(tb))) {
        // date and datetime2 take no days: a number is refused, and they
        // add or subtract nothing else
        if (isNumberType(ta) || isNumberType(tb)) {
            clash(ta, tb);
        } else {
            refuse(8117, QStringLiteral("Operand data type %1 is invalid for %2 operator.")
                             .arg(QLatin1String(nameOf(isDateType(ta) && !counts(ta) ? ta : tb)),
                                  plus ? QStringLiteral("add") : QStringLiteral("subtract")));
        }
        return;
    }
    // A text becomes the date, and two dates count as their days.
    if (!isNumberType(ta))
        convert(a, type);
    if (!isNumberType(tb))
        convert(b, type);
    wrap(a.first, b.last, QStringLiteral("tsql_datemath("),
         QStringLiteral(", '") + QLatin1String(nameOf(type)) + QStringLiteral("')"));
    replace(posOf(op), 1, plus ? QStringLiteral(", '+',") : QStringLiteral(", '-',"));
}

bool Rewriter::exactArithmetic(Operand &a, int op, Operand &b, SqlType type, Digits digits)
{
    if (!isExactType(type) || !isNumberType(typeOf(a)) || !isNumberType(typeOf(b)) || a.first < 0 || b.last < 0)
        return false;
    const char16_t c = code(op).sym;
    const QString name = c == u'+' ? QStringLiteral("tsql_decadd(")
                         : c == u'-' ? QStringLiteral("tsql_decsub(")
                                     : QStringLiteral("tsql_decmul(");
    wrap(a.first, b.last, name, QStringLiteral(", '") + exactTypeName(type, digits) + QStringLiteral("')"));
    replace(posOf(op), 1, QStringLiteral(","));
    return true;
}

QString Rewriter::exactTypeName(SqlType type, Digits digits)
{
    if (type == SqlType::Money)
        return QStringLiteral("money");
    if (type == SqlType::SmallMoney)
        return QStringLiteral("smallmoney");
    return QStringLiteral("numeric(%1,%2)").arg(digits.precision).arg(digits.scale);
}

void Rewriter::numberArithmetic(Operand &a, int op, Operand &b, SqlType type)
{
    if (isNumberType(type)) {
        for (Operand *x : {&a, &b}) {
            if (!isNumberType(typeOf(*x)))
                toNumber(*x, type, false);
        }
        return;
    }
    if (!isTextType(typeOf(a)) || !isTextType(typeOf(b)))
        return;
    const char16_t c = code(op).sym;
    refuse(8117, QStringLiteral("Operand data type %1 is invalid for %2 operator.")
                     .arg(QLatin1String(nameOf(typeOf(a))),
                          c == u'-'   ? QStringLiteral("subtract")
                          : c == u'*' ? QStringLiteral("multiply")
                          : c == u'/' ? QStringLiteral("divide")
                                      : QStringLiteral("modulo")));
}

void Rewriter::numberProduct(Operand &a, int op, Operand &b, Operand &result)
{
    const char16_t c = code(op).sym;
    const SqlType type = result.type;
    const bool money = type == SqlType::Money || type == SqlType::SmallMoney;
    if (c == u'*') {
        if (type == SqlType::Decimal)
            result.digits = productDigits(digitsOfValue(a), digitsOfValue(b));
        exactArithmetic(a, op, b, type, result.digits);
        return;
    }
    if (type == SqlType::Float || type == SqlType::Real) {
        if (c == u'%') {
            refuse(8117, QStringLiteral("Operand data type %1 is invalid for modulo operator.")
                             .arg(QLatin1String(nameOf(type))));
            return;
        }
        // a float divides as one, whatever its stored value
        wrap(a.first, b.last, QStringLiteral("tsql_divide("), QStringLiteral(", -1)"));
        replace(posOf(op), 1, QStringLiteral(","));
        return;
    }
    if (type == SqlType::Decimal || money) {
        // a decimal divides as one, to the scale of SQL Server's result
        const Digits d = money ? sqlite::digitsOf(type)
                         : c == u'/' ? quotientDigits(digitsOfValue(a), digitsOfValue(b))
                                     : moduloDigits(digitsOfValue(a), digitsOfValue(b));
        if (!money)
            result.digits = d;
        wrap(a.first, b.last, c == u'/' ? QStringLiteral("tsql_divide(") : QStringLiteral("tsql_modulo("),
             QStringLiteral(", %1)").arg(d.scale));
        replace(posOf(op), 1, QStringLiteral(","));
        return;
    }
    // Whole numbers (and values whose type is not known) divide as the
    // engine divides them; a divisor written as a number other than zero
    // needs no look.
    if (b.number >= 0) {
        const QStringView divisor = textOf(b.number);
        for (const QChar d : divisor) {
            if (d == u'e' || d == u'E')
                break;
            if (d >= u'1' && d <= u'9')
                return;
        }
    }
    if (b.first >= 0)
        wrap(b.first, b.last, QStringLiteral("tsql_nonzero("), QStringLiteral(")"));
}

int Rewriter::term(int k, int e, Operand &out)
{
    const int start = k;
    k = factor(k, e, out);
    while (k + 1 < e && !dropped(k) && isMultiplicative(k) && startsOperand(k + 1)) {
        const int op = k;
        Operand more;
        k = factor(k + 1, e, more);
        Operand product;
        product.numeric = out.numeric && more.numeric;
        product.type = dominant(typeOf(out), typeOf(more));
        if (isDateType(product.type)) {
            const char16_t c = code(op).sym;
            refuse(8117, QStringLiteral("Operand data type %1 is invalid for %2 operator.")
                             .arg(QLatin1String(nameOf(isDateType(typeOf(out)) ? typeOf(out) : typeOf(more))),
                                  c == u'*' ? QStringLiteral("multiply")
                                            : (c == u'/' ? QStringLiteral("divide") : QStringLiteral("modulo"))));
        } else {
            numberArithmetic(out, op, more, product.type);
            numberProduct(out, op, more, product);
        }
        product.first = start;
        product.last = k - 1;
        out = product;
    }
    out.first = start;
    out.last = k - 1;
    return k;
}

int Rewriter::factor(int k, int e, Operand &out)
{
    const int start = k;
    while (tk(k).type == TokenType::Symbol && !isSym(k, u'(') && !isSym(k, u'?') && !moneyAt(k) && k + 1 < e
           && startsOperand(k + 1))
        ++k; // unary - + ~
    const bool hasSign = k > start;
    const int operand = k;
    k = primary(k, e, out);
    if (hasSign) { // a signed operand is no literal of its own
        if (isSym(operand - 1, u'-') && isTextType(typeOf(out)))
            refuse(8117, QStringLiteral("Operand data type %1 is invalid for minus operator.")
                             .arg(QLatin1String(nameOf(typeOf(out)))));
        Operand signed_;
        signed_.numeric = out.numeric;
        signed_.type = isSym(operand - 1, u'~') ? SqlType::Int : typeOf(out);
        if (isNumberType(signed_.type) && !isSym(operand - 1, u'~'))
            signed_.digits = digitsOfValue(out);
        if (out.binary >= 0 && isSym(operand - 1, u'-'))
            toNumber(out, SqlType::BigInt, false); // -0x01 is -1
        // The engine negates a zero into a zero with a sign, which a decimal
        // or money value does not have: 0 - x has none. A constant keeps
        // its minus, so that the text does not hang on its value (the
        // statement compiled for one line of literals serves the next).
        if (isExactType(signed_.type) && operand - 1 == start && isSym(start, u'-') && out.number < 0)
            wrap(start, k - 1, QStringLiteral("(0 "), QStringLiteral(")"));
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
        out.type = numberType(textOf(k));
        if (out.type == SqlType::VarBinary) {
            out.binary = k;
            m_ws.binaries.push_back(k);
            return k + 1;
        }
        out.numeric = true;
        out.number = k;
        out.digits = literalDigits(textOf(k));
        if (out.type == SqlType::Decimal) {
            if (const QString exact = exactConstant(textOf(k), false); !exact.isEmpty())
                replace(posOf(k), t.len, exact);
        }
        return k + 1;
    case TokenType::String:
    case TokenType::NString:
        out.literal = k;
        out.type = t.type == TokenType::NString ? SqlType::NVarChar : SqlType::VarChar;
        return k + 1;
    case TokenType::Variable: {
        const QStringView name = t.len > 2 && m_text[t.pos + 1] == u'@' ? textOf(k).mid(2) : QStringView();
        if (name.compare(u"IDENTITY", Qt::CaseInsensitive) == 0) {
            replace(t.pos, t.len, QStringLiteral("last_insert_rowid()"));
            out.type = SqlType::Decimal;
        } else if (name.compare(u"TRANCOUNT", Qt::CaseInsensitive) == 0) {
            replace(t.pos, t.len, QStringLiteral("tsql_trancount()"));
            out.type = SqlType::Int;
        } else if (name.compare(u"ERROR", Qt::CaseInsensitive) == 0) {
            replace(t.pos, t.len, QStringLiteral("tsql_error()"));
            out.type = SqlType::Int;
        } else {
            out.type = SqlType::Unknown;
        }
        return k + 1;
    }
    case TokenType::Symbol:
        if (isSym(k, u'(')) {
            const int c = std::min(close(k), e);
            if (m_ws.ahead[size_t(k)]) {
                out.last = std::min(c, m_n - 1); // a derived table rewritten ahead
                return std::min(c + 1, e);
            }
            range(k + 1, c, &out);
            out.first = k;
            out.last = std::min(c, m_n - 1);
            return std::min(c + 1, e);
        }
        if (isSym(k, u'?'))
            out.param = k;
        if (moneyAt(k)) {
            // the engine reads "$12" as a named place for a value
            replace(posOf(k), 1, QString());
            if (const QString exact = exactConstant(textOf(k + 1), true); !exact.isEmpty())
                replace(posOf(k + 1), tk(k + 1).len, exact);
            out.numeric = true;
            out.number = k + 1;
            out.type = SqlType::Money;
            out.last = k + 1;
            return k + 2;
        }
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
        out.type = SqlType::Null;
        return k + 1;
    }
    return name(k, e, out);
}

int Rewriter::name(int k, int e, Operand &out)
{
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
        // A column of a SELECT's list outside any aggregate, and a column
        // its GROUP BY names.
        if (m_listSelect >= 0 && m_aggregateCalls == 0 && !m_ws.itemAlias[size_t(last)])
            m_ws.bareColumns.push_back({m_listSelect, out});
        if (m_groupSelect >= 0)
            m_ws.groupedColumns.push_back({m_groupSelect, nameKey(unquoted(last))});
    }
    return k;
}

void Rewriter::argumentCount(int nameTok, int count)
{
    // SQL Server's own counts, where the engine's function of the name
    // takes others too (its SUBSTRING of two, its scalar MAX of several).
    static const struct
    {
        const char *name;
        int fewest;
        int most;
    } counts[] = {{"substring", 3, 3}, {"round", 2, 3}, {"max", 1, 1}, {"min", 1, 1}, {"char", 1, 1}};
    const QStringView name = textOf(nameTok);
    for (const auto &c : counts) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) != 0 || (count >= c.fewest && count <= c.most))
            continue;
        const ErrorItem error = wrongArgumentCount(QLatin1String(c.name), c.fewest, c.most);
        refuse(error.nativeError, error.description);
        return;
    }
}

bool Rewriter::isAggregate(int k) const
{
    static const char *const aggregates[] = {"COUNT", "COUNT_BIG", "SUM",  "AVG",      "MIN",         "MAX",
                                             "STDEV", "STDEVP",    "VAR",  "VARP",     "STRING_AGG",  "GROUPING",
                                             "GROUPING_ID", "CHECKSUM_AGG"};
    const QStringView name = textOf(k);
    return std::any_of(std::begin(aggregates), std::end(aggregates),
                       [name](const char *a) { return name.compare(QLatin1String(a), Qt::CaseInsensitive) == 0; });
}

void Rewriter::ungroupedColumns()
{
    for (const auto &[select, column] : m_ws.bareColumns) {
        if (!m_ws.grouping[size_t(select)] || column.scope < 0)
            continue;
        const size_t key = nameKey(unquoted(column.column));
        const bool grouped = std::any_of(m_ws.groupedColumns.begin(), m_ws.groupedColumns.end(),
                                         [select = select, key](const std::pair<int, size_t> &g) {
                                             return g.first == select && g.second == key;
                                         });
        if (grouped)
            continue;
        // A column of the SELECT's own tables (an outer one is left alone).
        const Scope scope = (*m_scopes)[size_t(column.scope)];
        const QStringView qualifier = column.qualifier >= 0 ? unquoted(column.qualifier) : QStringView();
        const size_t qualifierKey = column.qualifier >= 0 ? nameKey(qualifier) : 0;
        for (int i = scope.from; i < scope.to; ++i) {
            Source &source = (*m_sources)[size_t(i)];
            if (column.qualifier >= 0 && !sourceNamed(source, qualifier, qualifierKey))
                continue;
            Operand found;
            if (!columnOf(source, column.column, found))
                continue;
            refuse(8120, QStringLiteral("Column '%1.%2' is invalid in the select list because it is not contained in "
                                        "either an aggregate function or the GROUP BY clause.")
                             .arg(source.own, unquoted(column.column)));
            return;
        }
    }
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
            // NULL, or a bound value, takes the type of the value beside it
            const qsizetype decider =
                args.size() > 1 && (typeOf(args[0]) == SqlType::Null || args[0].param >= 0) ? 1 : 0;
            out.type = typeOf(args[decider]);
            out.declared = args[decider].declared;
            out.length = lengthOf(args[decider]);
            if (out.type == SqlType::Decimal)
                out.digits = digitsOfValue(args[decider]);
            for (qsizetype i = 0; i < args.size(); ++i) {
                if (i == decider)
                    continue;
                if (isDateType(out.type))
                    convert(args[i], out.type);
                else if (isTextType(out.type) || isNumberType(out.type))
                    replacementOf(args[decider], ColumnType{out.type, out.digits}, args[i]);
                else if (out.type == SqlType::Unknown && isValueType(typeOf(args[i])))
                    cannotTell(args[decider]);
            }
            // Of literals and bound values alone, each is read as what the
            // result meets.
            if (args.size() == 2) {
                Operand plain;
                bool only = true;
                for (const Operand &a : args) {
                    if (a.literal >= 0 && plain.literal < 0)
                        plain.literal = a.literal;
                    else if (a.param >= 0 && plain.param < 0)
                        plain.param = a.param;
                    else if (a.type != SqlType::Null)
                        only = false;
                }
                if (only) {
                    out.literal = plain.literal;
                    out.param = plain.param;
                }
            }
        }
        return after;
    }
    case Func::Left:
    case Func::Right:
        replace(n.pos, n.len, funcOf(nameTok) == Func::Left ? QStringLiteral("tsql_left") : QStringLiteral("tsql_right"));
        break;
    case Func::Convert: {
        const int comma = topLevel(open + 1, c, u',');
        if (comma > open + 1) {
            // CONVERT('type', ...) is the engine's own call (a view written
            // through the engine): its type stands quoted already.
            const bool own = comma == open + 2 && tk(open + 1).type == TokenType::String;
            const QString type = own ? textOf(open + 1).mid(1, tk(open + 1).len - 2).toString()
                                     : typeText(open + 1, comma - 1);
            out.type = typeOfName(type);
            out.digits = digitsOfName(type, out.type);
            out.length = isTextType(out.type) ? lengthOfName(type, 30) : 0;
            if (!own)
                quoteRange(open + 1, comma - 1, type);
            const int style = topLevel(comma + 1, c, u',');
            Operand value;
            operandOf(comma + 1, style < 0 ? c : style, value);
            if (style >= 0)
                range(style + 1, c);
            if (isDateType(out.type) && style < 0)
                pin(value, dateKindOf(out.type)); // read as the date format says
            else if (isTextType(out.type))
                convertToText(value, style, c - 1, -1);
            else if (isNumberType(out.type) && value.binary >= 0)
                toNumber(value, out.type, false);
            else if (out.type == SqlType::BigInt)
                overflowPastBigint(value);
            if (!isTextType(out.type) && !isDateType(out.type))
                moneyToWhole(value, out.type);
            return after;
        }
        break;
    }
    case Func::Cast: {
        const int as = topLevelKeyword(open + 1, c, Keyword::As);
        if (as > open + 1 && as + 1 < c) {
            replace(n.pos, n.len, QStringLiteral("convert"));
            const QString type = typeText(as + 1, c - 1);
            out.type = typeOfName(type);
            out.digits = digitsOfName(type, out.type);
            out.length = isTextType(out.type) ? lengthOfName(type, 30) : 0;
            insert(endOf(open), literalOf(type) + QStringLiteral(", "), kOpen);
            Operand value;
            operandOf(open + 1, as, value);
            if (isDateType(out.type))
                pin(value, dateKindOf(out.type));
            else if (isNumberType(out.type) && value.binary >= 0)
                toNumber(value, out.type, false);
            else if (out.type == SqlType::BigInt)
                overflowPastBigint(value);
            if (!isTextType(out.type) && !isDateType(out.type))
                moneyToWhole(value, out.type);
            // " AS type" goes; a date cast to a text takes its default style
            if (isTextType(out.type))
                convertToText(value, -1, -1, as);
            replace(endOf(as - 1), endOf(c - 1) - endOf(as - 1), QString());
            return after;
        }
        break;
    }
    case Func::DatePartFirst:
        if (open + 2 < c && (tk(open + 1).type == TokenType::Word || tk(open + 1).type == TokenType::String)
            && isSym(open + 2, u',')) {
            // The part as SQL Server names it, or quoted as the rewrite
            // writes it (a view made through the engine keeps it so).
            const bool quoted = tk(open + 1).type == TokenType::String;
            const QStringView written = quoted ? textOf(open + 1).mid(1, tk(open + 1).len - 2) : textOf(open + 1);
            const dates::DatePart part = dates::datePartOf(written);
            if (part == dates::DatePart::Unknown)
                refuse(kUnknownDatePartError, QStringLiteral("'%1' is not a recognized datepart option.").arg(written));
            if (quoted)
                (*m_dropped)[size_t(open + 1)] = 1;
            else
                quoteRange(open + 1, open + 1, textOf(open + 1).toString());
            Arguments args;
            argumentsOf(open + 3, c, args);
            if (kw(nameTok, Keyword::Datepart) || kw(nameTok, Keyword::Datename)) {
                // a text reads as datetime2; the part must be one the date's
                // type holds
                out.type = kw(nameTok, Keyword::Datename) ? SqlType::NVarChar : SqlType::Int;
                if (args.size() == 1) {
                    const Kind source = kindOf(args[0]);
                    if (part != dates::DatePart::Unknown && !dates::holdsPart(source, part))
                        refuse(kDatePartNotHeldError,
                               QStringLiteral("The datepart %1 is not supported by date function %2 for data type %3.")
                                   .arg(QLatin1String(dates::datePartName(part)), textOf(nameTok).toString().toLower(),
                                        QLatin1String(dates::typeName(source))));
                    if (!isNumberType(typeOf(args[0])))
                        convert(args[0], SqlType::DateTime2);
                }
            } else if (kw(nameTok, Keyword::Dateadd)) {
                // the date of DATEADD: a text reads as datetime; the
                // result has the date's type
                out.type = SqlType::DateTime;
                bool typed = false;
                if (args.size() == 2) {
                    const SqlType date = typeOf(args[1]);
                    typed = date != SqlType::Unknown && date != SqlType::None;
                    if (isDateType(date))
                        out.type = date;
                    else
                        convert(args[1], SqlType::DateTime);
                }
                // what is added below the type's precision rounds as the
                // type rounds (1/300 of a second, the minute), and a date
                // past the type's years overflows
                const bool fraction = part == dates::DatePart::Millisecond
                                      || (part == dates::DatePart::Second && out.type == SqlType::SmallDateTime);
                if ((fraction || typed) && c < m_n
                    && (out.type == SqlType::DateTime || out.type == SqlType::SmallDateTime))
                    wrap(first, c, QStringLiteral("tsql_asdate("),
                         QStringLiteral(", '") + QLatin1String(nameOf(out.type)) + QStringLiteral("', 'dateadd')"));
            } else {
                // the dates of DATEDIFF: a text reads as datetime2, a
                // number as a datetime
                out.type = SqlType::Int;
                for (Operand &date : args) {
                    if (!isDateType(typeOf(date)))
                        convert(date, isNumberType(typeOf(date)) ? SqlType::DateTime : SqlType::DateTime2);
                }
            }
            return after;
        }
        break;
    case Func::Other: {
        Arguments args;
        // An aggregate (no window function) makes the SELECT whose list
        // calls it a grouping one; the columns it reads are no bare ones.
        const bool aggregate = isAggregate(nameTok) && !kw(after, Keyword::Over);
        if (aggregate && m_listSelect >= 0 && m_aggregateCalls == 0)
            m_ws.grouping[size_t(m_listSelect)] = 1;
        m_aggregateCalls += aggregate ? 1 : 0;
        // SUM(DISTINCT x) and COUNT(ALL x) read x
        argumentsOf(kw(open + 1, Keyword::Distinct) || kw(open + 1, Keyword::All) ? open + 2 : open + 1, c, args);
        m_aggregateCalls -= aggregate ? 1 : 0;
        argumentCount(nameTok, int(args.size()));
        const FunctionType *f = functionType(textOf(nameTok));
        // SQLite's own functions vary with its build: one the engine
        // lacks is a function it does not have.
        if (f && f->origin == Origin::Sqlite && m_functions && !(*m_functions)(textOf(nameTok)))
            f = nullptr;
        out.type = f ? SqlType::None : SqlType::Unknown;
        if (f) {
            typeCall(*f, args, out);
            if (f->textArguments) {
                for (Operand &a : args)
                    asText(a);
            }
            exactAggregate(nameTok, open, c, args, out);
        } else {
            unknownFunction(first, nameTok);
        }
        return windowOf(after, e, out);
    }
    }
    Arguments args;
    argumentsOf(open + 1, c, args);
    const bool text = funcOf(nameTok) == Func::Left || funcOf(nameTok) == Func::Right;
    out.type = text ? SqlType::VarChar : SqlType::None;
    for (Operand &a : args) {
        if (text)
            asText(a);
    }
    return after;
}

void Rewriter::exactAggregate(int nameTok, int open, int c, Arguments &args, const Operand &out)
{
    const bool sum = named(nameTok, "SUM");
    if ((!sum && !named(nameTok, "AVG")) || args.size() != 1 || !isSym(c, u')') || !isExactType(out.type)
        || !isExactType(typeOf(args[0])))
        return;
    if (sum) {
        replace(posOf(nameTok), tk(nameTok).len, QStringLiteral("tsql_sum"));
        return;
    }
    // AVG: the exact sum over the count, cut to the result's scale
    const int scale = out.type != SqlType::Decimal ? 4 : out.digits.known() ? out.digits.scale : 6;
    if (kw(open + 1, Keyword::Distinct)) {
        // an aggregate of DISTINCT values takes one argument alone
        replace(posOf(nameTok), tk(nameTok).len, QStringLiteral("round(tsql_avg"));
        replace(posOf(c), 1, QStringLiteral("), %1, 1)").arg(scale));
    } else {
        replace(posOf(nameTok), tk(nameTok).len, QStringLiteral("tsql_avg"));
        replace(posOf(c), 1, QStringLiteral(", %1)").arg(scale));
    }
}

int Rewriter::windowOf(int after, int e, Operand &out)
{
    if (after + 1 >= e || !kw(after, Keyword::Over) || !isSym(after + 1, u'('))
        return after;
    const int c = std::min(close(after + 1), e);
    range(after + 2, c);
    out.last = std::min(c, m_n - 1);
    return std::min(c + 1, e);
}

void Rewriter::unknownFunction(int first, int nameTok)
{
    if (nameTok < m_valuesFrom || m_ws.noCall[size_t(nameTok)] || (m_functions && (*m_functions)(textOf(nameTok))))
        return;
    // dbo. before the name was dropped already
    const int from = first >= 2 && kw(first - 2, Keyword::Dbo) && dropped(first - 2) ? first - 2 : first;
    if (from == nameTok) {
        refuse(195, QStringLiteral("'%1' is not a recognized built-in function name.").arg(textOf(nameTok)));
        return;
    }
    const QString name = m_text.mid(posOf(from), endOf(nameTok) - posOf(from)).toString();
    refuse(4121, QStringLiteral("Cannot find either column \"%1\" or the user-defined function or aggregate \"%2\", "
                                "or the name is ambiguous.")
                     .arg(textOf(from), name));
}

void Rewriter::typeCall(const FunctionType &f, Arguments &args, Operand &out)
{
    switch (f.result) {
    case Result::Int:
        out.type = SqlType::Int;
        break;
    case Result::BigInt:
        out.type = SqlType::BigInt;
        break;
    case Result::Float:
        out.type = SqlType::Float;
        break;
    case Result::Text:
        out.type = !args.isEmpty() && typeOf(args[0]) == SqlType::NVarChar ? SqlType::NVarChar : SqlType::VarChar;
        break;
    case Result::VarChar:
        out.type = SqlType::VarChar;
        break;
    case Result::NText:
        out.type = SqlType::NVarChar;
        break;
    case Result::Binary:
        out.type = SqlType::VarBinary;
        break;
    case Result::Null:
        out.type = SqlType::Null;
        break;
    case Result::Read: // CAST, CONVERT, ISNULL, ... are read where they are met
        break;
    case Result::DateTime:
        out.type = SqlType::DateTime;
        for (Operand &a : args) // fn_solo_fecha's date
            convert(a, SqlType::DateTime);
        break;
    case Result::DateTime2:
        out.type = SqlType::DateTime2;
        break;
    case Result::Unique:
        out.type = SqlType::UniqueIdentifier;
        break;
    case Result::First:
        if (!args.isEmpty()) {
            out.type = typeOf(args[0]);
            out.declared = args[0].declared;
            if (out.type == SqlType::Null && args.size() > 1)
                out.type = typeOf(args[1]);
            if (args.size() > 1 && std::string_view(f.name) == "nullif")
                meet(args[0], args[1]);
            // SUM and AVG of smallmoney are money
            const std::string_view aggregate(f.name);
            if (out.type == SqlType::SmallMoney
                && (aggregate == "sum" || aggregate == "avg" || aggregate == "tsql_sum" || aggregate == "tsql_avg"))
                out.type = SqlType::Money;
            if (out.type == SqlType::Decimal) {
                // SUM of a decimal has 38 digits, AVG at least 6 decimals
                const Digits d = digitsOfValue(typeOf(args[0]) == SqlType::Decimal ? args[0] : args[1]);
                const std::string_view name(f.name);
                const bool avg = name == "avg" || name == "tsql_avg";
                if (d.known() && (avg || name == "sum" || name == "tsql_sum"))
                    out.digits = Digits{38, avg ? std::max<unsigned char>(d.scale, 6) : d.scale};
                else
                    out.digits = d;
            }
        }
        break;
    case Result::Number:
        // a math function converts a text to float, as SQL Server does
        if (!args.isEmpty()) {
            out.type = typeOf(args[0]);
            out.declared = args[0].declared;
            if (out.type == SqlType::Decimal) {
                out.digits = digitsOfValue(args[0]);
                // FLOOR and CEILING of a decimal have no decimals
                const std::string_view name(f.name);
                if (out.digits.known() && (name == "floor" || name == "ceiling" || name == "ceil"))
                    out.digits.scale = 0;
            }
            if (isTextType(out.type) || out.type == SqlType::Bit) {
                toNumber(args[0], SqlType::Float, false);
                out.type = SqlType::Float;
                out.declared = nullptr;
            }
        }
        break;
    case Result::Highest:
    case Result::Later: {
        QVarLengthArray<Operand *, 8> values;
        for (qsizetype i = f.result == Result::Later ? 1 : 0; i < args.size(); ++i)
            values.append(&args[i]);
        out.type = meetAll(values.data(), values.size(), false);
        if (out.type == SqlType::Decimal)
            out.digits = unionOf(values.data(), values.size());
        break;
    }
    case Result::Named:
        // tsql_date(x, 'type'), tsql_asdate(x, 'type'),
        // tsql_datemath(a, op, b, 'type')
        for (qsizetype i = args.size() - 1; i > 0; --i) {
            if (args[i].literal >= 0) {
                const Token &t = tk(args[i].literal);
                out.type = typeOfName(m_text.mid(t.pos + 1, t.len - 2));
                if (isDateType(out.type))
                    break;
            }
        }
        if (!isDateType(out.type))
            out.type = SqlType::DateTime;
        break;
    case Result::Declared:
        // tsql_decadd(a, b, 'numeric(p,s)') and its kin
        for (qsizetype i = args.size() - 1; i >= 0; --i) {
            if (args[i].literal < 0)
                continue;
            const Token &t = tk(args[i].literal);
            const QStringView name = m_text.mid(t.pos + 1, t.len - 2);
            out.type = typeOfName(name);
            out.digits = digitsOfName(name, out.type);
            break;
        }
        break;
    case Result::Sum:
        if (args.size() == 2)
            out.type = dominant(typeOf(args[0]), typeOf(args[1]));
        if (args.size() == 2 && out.type == SqlType::Decimal)
            out.digits = sumDigits(digitsOfValue(args[0]), digitsOfValue(args[1]));
        break;
    }
}

void Rewriter::convertToText(Operand &value, int styleFrom, int styleTo, int closeAt)
{
    // A SELECT without its brackets is no value ("CONVERT(varchar, SELECT
    // ...)"): the engine refuses the text as it stands, and there is no end
    // to put a style after.
    if (value.first < 0 || value.last < 0)
        return;
    const SqlType from = typeOf(value);
    if (isDateType(from)) {
        if (styleFrom >= 0)
            return; // the style applies
        const char *style = from == SqlType::Date ? ", 23" : (from == SqlType::DateTime2 ? ", 121" : ", 0");
        if (closeAt >= 0)
            replace(endOf(closeAt - 1), 0, QLatin1String(style)); // CAST: before " AS type"
        else
            insert(endOf(value.last), QLatin1String(style), kClose);
        return;
    }
    if (from == SqlType::Unknown && styleFrom >= 0) {
        cannotTell(value);
        return;
    }
    // Money has styles of its own: commas every three digits, four decimals.
    if (styleFrom >= 0 && (from == SqlType::Money || from == SqlType::SmallMoney)) {
        if (styleTo == styleFrom + 1 && code(styleTo).type == TokenType::Number) {
            const QStringView style = textOf(styleTo);
            if (style != u"0" && style != u"1" && style != u"2" && style != u"126")
                refuse(0, QStringLiteral("The embedded database cannot write money in style %1.").arg(style));
        }
        wrap(value.first, styleTo, QStringLiteral("tsql_moneytext("), QStringLiteral(")"));
        value.type = SqlType::VarChar;
        return;
    }
    // A style means nothing to a text or a number: SQL Server leaves it
    // out.
    if (styleFrom >= 0 && from != SqlType::None)
        replace(endOf(value.last), endOf(styleTo) - endOf(value.last), QString());
    decimalText(value);
}

int Rewriter::lengthOf(const Operand &o) const
{
    if (o.length != 0 || !o.declared || o.declared->declared.isEmpty() || !isTextType(o.declared->typeOf()))
        return o.length;
    return lengthOfName(o.declared->declared, 0);
}

void Rewriter::replacementOf(const Operand &check, ColumnType type, Operand &value)
{
    if (isNumberType(type.type)) {
        toNumber(value, type.type, false);
        // a number kept within the check's type: rounded, truncated or refused
        if (isNumberType(typeOf(value)) && (type.type != SqlType::Decimal || type.digits.known()))
            assignNumber(type, value);
        else if (type.type == SqlType::Bit && isTextType(typeOf(value)))
            convertTo(value, type); // '7' is 1, 'false' 0, 'abc' 245
        return;
    }
    asText(value);
    const int length = lengthOf(check);
    const SqlType from = typeOf(value);
    // A number written into a text too short for it is no cut text (SQL
    // Server writes "*" or fails): it is left as it is.
    if (length <= 0 || value.first < 0 || (!isTextType(from) && value.param < 0))
        return;
    // A text that fits a varchar as it is stays as it is; a char pads.
    const bool padded = type.type == SqlType::Char || type.type == SqlType::NChar;
    int held = -1; // the value's characters, where known
    if (value.literal >= 0 && value.first == value.last) {
        const Token &t = tk(value.literal);
        const int prefix = t.type == TokenType::NString ? 2 : 1;
        const QStringView inside = textOf(value.literal).mid(prefix, t.len - prefix - 1);
        held = int(inside.size() - inside.count(u'\'') / 2);
    } else if (isTextType(from) && lengthOf(value) > 0) {
        held = lengthOf(value);
    }
    if (held >= 0 && held <= length && !(padded && held < length))
        return;
    wrap(value.first, value.last,
         QStringLiteral("convert('%1(%2)', ").arg(QLatin1String(nameOf(type.type))).arg(length), QStringLiteral(")"));
    value.type = type.type;
    value.length = length;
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
    QVarLengthArray<Operand *, 8> values;
    for (Operand &r : results)
        values.append(&r);
    out.type = meetAll(values.data(), values.size(), false);
    if (out.type == SqlType::Decimal)
        out.digits = unionOf(values.data(), values.size());
}

} // namespace ado::sqlite::detail

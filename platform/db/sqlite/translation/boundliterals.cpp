#include "platform/db/sqlite/translation/boundliterals.h"

#include "platform/db/adoconst.h"
#include "platform/db/sqlite/backend/sqliteerrors.h"
#include "platform/db/sqlite/translation/exactdecimal.h"
#include "platform/text/currency.h"

#include <QDateTime>

namespace ado::sqlite {

namespace {


// The type SQL Server names in an error of a conversion into target.
QString typeNameOf(ColumnType target)
{
    return target.type == SqlType::Decimal ? QStringLiteral("numeric") : QString::fromLatin1(nameOf(target.type));
}

void overflowInto(ColumnType target, const char *from, Errors &errs)
{
    errs.add(item(kErrCantConvert,
                  QStringLiteral("Arithmetic overflow error converting %1 to data type %2.")
                      .arg(QLatin1String(from), typeNameOf(target)),
                  8115, QStringLiteral("22003")));
}

// The exact value at a decimal's or money's scale, rounded half away from
// zero; nothing past its precision or money's range.
std::optional<ExactDecimal> exactInto(const ExactDecimal &value, ColumnType target)
{
    const Digits d = target.digits.known() ? target.digits : digitsOf(target.type);
    const auto exact = value.rescaled(target.type == SqlType::Decimal && target.digits.known() ? d.scale : 4);
    if (!exact)
        return exact;
    if (target.type == SqlType::Decimal)
        return exact->fitsPrecision(d.precision) ? exact : std::nullopt;
    const bool small = target.type == SqlType::SmallMoney;
    static const ExactDecimal low = *ExactDecimal::fromText("-922337203685477.5808");
    static const ExactDecimal high = *ExactDecimal::fromText("922337203685477.5807");
    static const ExactDecimal smallLow = *ExactDecimal::fromText("-214748.3648");
    static const ExactDecimal smallHigh = *ExactDecimal::fromText("214748.3647");
    if (ExactDecimal::compare(*exact, small ? smallLow : low) < 0
        || ExactDecimal::compare(*exact, small ? smallHigh : high) > 0)
        return std::nullopt;
    return exact;
}

// A text bound for a number column made the value SQL Server converts it
// into: a whole number (blanks around, a sign, digits; an empty text is 0)
// for a whole-number column, a decimal (blanks around, a sign, digits with
// a point) rounded to a decimal's or money's scale. False, with SQL
// Server's error in errs, for a text it refuses or a value past the type.
bool boundText(const QString &text, ColumnType target, Variant &v, Errors &errs)
{
    const QString shown = text.left(100);
    const QStringView s = QStringView(text).trimmed();
    qsizetype i = s.startsWith(u'-') || s.startsWith(u'+') ? 1 : 0;
    qsizetype digits = 0;
    qsizetype points = 0;
    for (qsizetype k = i; k < s.size(); ++k) {
        if (s[k] >= u'0' && s[k] <= u'9')
            ++digits;
        else if (s[k] == u'.')
            ++points;
        else
            points = 2; // no number
    }
    if (target.type <= SqlType::BigInt) {
        const bool big = target.type == SqlType::BigInt;
        const bool wholeText = s.isEmpty() || (digits > 0 && points == 0);
        std::optional<ExactDecimal> value = s.isEmpty() ? ExactDecimal() : ExactDecimal::fromText(text.toStdString());
        std::int64_t n = 0;
        if (!wholeText || !value || !value->toInt64(n) || !wholeStoresAsWritten(n, target)) {
            const QString type = typeNameOf(target);
            if (big)
                errs.add(item(kErrCantConvert, QStringLiteral("Error converting data type varchar to bigint."), 8114,
                              QStringLiteral("22018")));
            else if (!wholeText)
                errs.add(item(kErrCantConvert,
                              QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.")
                                  .arg(shown, type),
                              245, QStringLiteral("22018")));
            else if (target.type == SqlType::Int)
                errs.add(item(kErrCantConvert,
                              QStringLiteral("The conversion of the varchar value '%1' overflowed an int column.")
                                  .arg(shown),
                              248, QStringLiteral("22003")));
            else
                errs.add(item(kErrCantConvert,
                              QStringLiteral("The conversion of the varchar value '%1' overflowed an %2 column. Use a "
                                             "larger integer column.")
                                  .arg(shown, target.type == SqlType::SmallInt ? QStringLiteral("INT2")
                                                                              : QStringLiteral("INT1")),
                              244, QStringLiteral("22003")));
            return false;
        }
        v = Variant(qint64(n));
        return true;
    }
    std::optional<ExactDecimal> exact;
    if (digits > 0 && points <= 1)
        exact = ExactDecimal::fromText(text.toStdString());
    if (!exact) {
        errs.add(item(kErrCantConvert, QStringLiteral("Error converting data type varchar to numeric."), 8114,
                      QStringLiteral("22018")));
        return false;
    }
    exact = exactInto(*exact, target);
    if (!exact) {
        overflowInto(target, "varchar", errs);
        return false;
    }
    std::int64_t n = 0;
    v = exact->toInt64PastDoubles(n) ? Variant(qint64(n)) : Variant(exact->toDouble());
    return true;
}

// The text of a complete '...' literal token, its doubled apostrophes made
// one; nothing for a literal left open.
std::optional<QString> textLiteral(const QString &sql, const tsql::Token &t)
{
    // Closed only by a quote of its own: in an open literal ending in a
    // doubled quote ('x'') the last quote is part of the text.
    if (t.len < 2 || sql.at(t.end() - 1) != QLatin1Char('\''))
        return std::nullopt;
    for (int i = t.pos + 1; i < t.end() - 1; ++i) {
        if (sql.at(i) != QLatin1Char('\''))
            continue;
        if (i + 1 >= t.end() - 1 || sql.at(i + 1) != QLatin1Char('\''))
            return std::nullopt;
        ++i;
    }
    QString text = QStringView(sql).mid(t.pos + 1, t.len - 2).toString();
    if (text.contains(QLatin1Char('\'')))
        text.replace(QLatin1String("''"), QLatin1String("'"));
    return text;
}

// A number token made of digits alone, with the sign written before it,
// as the engine reads such a literal: a whole number while it fits 64 bits
// (-9223372036854775808 only with its sign); nothing for a number the
// engine reads as a real one (past those limits, a decimal point, an
// exponent).
std::optional<qint64> wholeNumber(const QString &sql, const tsql::Token &t, bool negative = false)
{
    const QStringView number = QStringView(sql).mid(t.pos, t.len);
    if (number.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    int significant = 0;
    for (const QChar c : number) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Leading zeros count for nothing; 19 digits fit the unsigned sum.
        if (significant > 0 || c != u'0')
            ++significant;
        if (significant > 19)
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    constexpr quint64 kLargest = 9223372036854775807ULL;
    if (value > kLargest + (negative ? 1 : 0))
        return std::nullopt;
    return negative ? static_cast<qint64>(0 - value) : static_cast<qint64>(value);
}

} // namespace


// A DELETE ... WHERE is run the same way: the lines of a script delete each
// line's own rows by their key. A literal that stands alone on the right of
// a comparison (followed by AND, OR, COLLATE, ")" or the end) is bound: a
// text as that text, a whole number as that integer; a bound value has no
// affinity, exactly like the literal, so the rows matched are the same. A
// decimal number stays in the text (as a cast it would bring an affinity of
// its own into the comparison), and so does everything else.
std::optional<BoundInsert> conditionLiteralsBound(const QString &sql, const std::vector<tsql::Token> *given)
{
    using tsql::Keyword;
    using tsql::Token;
    using tsql::TokenType;
    static thread_local std::vector<Token> own;
    if (!given)
        tsql::tokenize(sql, own);
    const std::vector<Token> &tokens = given ? *given : own;
    static thread_local std::vector<const Token *> sig;
    sig.clear();
    for (const Token &t : tokens) {
        if (tsql::isSignificant(t.type))
            sig.push_back(&t);
    }
    const auto *s = reinterpret_cast<const char16_t *>(sql.utf16());
    auto isSym = [s](const Token *t, char16_t c) {
        return t && t->type == TokenType::Symbol && t->len == 1 && s[t->pos] == c;
    };
    auto at = [&](size_t k) -> const Token * { return k < sig.size() ? sig[k] : nullptr; };
    if (!at(0) || !at(0)->is(Keyword::Delete))
        return std::nullopt;
    size_t k = 1;
    for (; at(k) && !at(k)->is(Keyword::Where); ++k) {
        if (at(k)->type == TokenType::String || at(k)->is(Keyword::Select))
            return std::nullopt;
    }
    if (!at(k))
        return std::nullopt;
    BoundInsert out;
    out.sql.reserve(sql.size());
    qsizetype copied = 0;
    for (++k; at(k); ++k) {
        const Token *t = at(k);
        if (t->is(Keyword::Select) || t->type == TokenType::Variable)
            return std::nullopt; // a sub-query or a variable: keep the text
        if (t->type != TokenType::Symbol)
            continue;
        const QStringView op = QStringView(sql).mid(t->pos, t->len);
        if (op != u"=" && op != u"<>" && op != u"!=" && op != u"<" && op != u">" && op != u"<=" && op != u">=")
            continue;
        const Token *lit = at(k + 1);
        const Token *after = at(k + 2);
        if (!lit || !(after == nullptr || after->is(Keyword::And) || after->is(Keyword::Or)
                      || after->is(Keyword::Collate) || isSym(after, u')') || isSym(after, u';')))
            continue;
        if (lit->type == TokenType::String) {
            std::optional<QString> text = textLiteral(sql, *lit);
            if (!text)
                return std::nullopt;
            out.values.emplace_back(std::move(*text));
        } else if (const std::optional<qint64> n =
                       lit->type == TokenType::Number ? wholeNumber(sql, *lit) : std::nullopt) {
            out.values.emplace_back(*n);
        } else {
            continue;
        }
        out.sql.append(QStringView(sql).mid(copied, lit->pos - copied));
        out.sql.append(QLatin1Char('?'));
        copied = lit->end();
        ++k;
    }
    if (out.values.empty())
        return std::nullopt;
    out.sql.append(QStringView(sql).mid(copied));
    return out;
}

// An INSERT ... VALUES of one row whose values are plain literals (texts,
// numbers, NULL) is run as the same text with "?" in their place and the
// literals bound: the lines of a script differ only in their values, so the
// statement compiled for the first line serves the others. Each literal
// binds as what the engine makes of it: a text as that text, a whole number
// that fits 64 bits as that integer (its sign included), any other number
// as its text through CAST(? AS REAL), which the engine converts as it
// converts the literal. Anything else (an expression, a sub-query, several
// rows) leaves the text as it is.
std::optional<BoundInsert> literalsBound(const QString &sql, const std::vector<tsql::Token> *given)
{
    if (QStringView(sql).trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive))
        return conditionLiteralsBound(sql, given);
    return insertLiteralsBound(sql, given);
}

std::optional<BoundInsert> insertLiteralsBound(const QString &sql, const std::vector<tsql::Token> *given,
                                               std::vector<char> *texts)
{
    using tsql::Keyword;
    using tsql::Token;
    using tsql::TokenType;
    if (!QStringView(sql).trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive))
        return std::nullopt;
    if (texts)
        texts->clear();
    static thread_local std::vector<Token> own;
    if (!given)
        tsql::tokenize(sql, own);
    const std::vector<Token> &tokens = given ? *given : own;
    const auto *s = reinterpret_cast<const char16_t *>(sql.utf16());
    auto isSym = [s](const Token &t, char16_t c) { return t.type == TokenType::Symbol && t.len == 1 && s[t.pos] == c; };
    size_t k = 0;
    auto next = [&]() -> const Token * {
        while (k < tokens.size() && !tsql::isSignificant(tokens[k].type))
            ++k;
        return k < tokens.size() ? &tokens[k++] : nullptr;
    };
    const Token *t = next();
    if (!t || !t->is(Keyword::Insert))
        return std::nullopt;
    // Table and column names up to VALUES: no literal, no sub-query.
    for (t = next(); t && !t->is(Keyword::Values); t = next()) {
        if (t->type == TokenType::String || t->type == TokenType::NString || t->type == TokenType::Number
            || t->type == TokenType::Variable || t->is(Keyword::Select) || isSym(*t, u';'))
            return std::nullopt;
    }
    if (!t || !(t = next()) || !isSym(*t, u'('))
        return std::nullopt;
    BoundInsert out;
    out.sql.reserve(sql.size());
    // A value at most every other token from here on.
    out.values.reserve((tokens.size() - k) / 2 + 1);
    qsizetype copied = 0;
    auto replace = [&](qsizetype from, const Token &lit, QLatin1String with) {
        out.sql.append(QStringView(sql).mid(copied, from - copied));
        out.sql.append(with);
        copied = lit.end();
    };
    for (;;) {
        t = next();
        const Token *sign = nullptr;
        if (t && t->type == TokenType::Symbol && t->len == 1 && (s[t->pos] == u'-' || s[t->pos] == u'+')) {
            sign = t;
            t = next();
            if (!t || t->type != TokenType::Number)
                return std::nullopt;
        }
        if (!t)
            return std::nullopt;
        if (t->type == TokenType::String) {
            std::optional<QString> text = textLiteral(sql, *t);
            if (!text)
                return std::nullopt;
            out.values.emplace_back(std::move(*text));
            replace(t->pos, *t, QLatin1String("?"));
        } else if (t->type == TokenType::Number) {
            // A binary constant (0x41) stays in the text.
            if (t->len > 1 && (s[t->pos + 1] == u'x' || s[t->pos + 1] == u'X'))
                return std::nullopt;
            // A whole number is bound with its sign, which the smallest one
            // needs to fit; a real one keeps its sign in the text.
            const bool negative = sign && s[sign->pos] == u'-';
            if (const std::optional<qint64> n = wholeNumber(sql, *t, negative)) {
                out.values.emplace_back(*n);
                replace(sign ? sign->pos : t->pos, *t, QLatin1String("?"));
            } else {
                out.values.emplace_back(QStringView(sql).mid(t->pos, t->len).toString());
                replace(t->pos, *t, QLatin1String("CAST(? AS REAL)"));
            }
        } else if (t->is(Keyword::Null)) {
            out.values.push_back(Variant::null());
            replace(t->pos, *t, QLatin1String("?"));
        } else {
            return std::nullopt;
        }
        if (texts)
            texts->push_back(t->type == TokenType::String);
        t = next();
        if (t && isSym(*t, u','))
            continue;
        if (t && isSym(*t, u')'))
            break;
        return std::nullopt;
    }
    // Nothing after the row but an optional ";".
    t = next();
    if (t && isSym(*t, u';'))
        t = next();
    if (t)
        return std::nullopt;
    out.sql.append(QStringView(sql).mid(copied));
    return out;
}


bool datesAsRewritten(std::vector<Variant> &values, const std::vector<char> &texts,
                      const std::vector<dates::Kind> &kinds, dates::Order dateFormat)
{
    char iso[dates::kIsoMax];
    for (size_t i = 0; i < values.size() && i < kinds.size(); ++i) {
        if (kinds[i] == dates::Kind::None || values[i].isNull())
            continue;
        const QString *text = texts[i] ? values[i].stringIf() : nullptr;
        if (!text)
            return false; // a number for a date: the rewrite converts it
        dates::DateTime dt;
        if (dates::readAs(kinds[i], *text, dt, dateFormat) != dates::Reading::Date)
            return false;
        values[i] = Variant(QString::fromLatin1(iso, dates::formatIso(dt, iso)));
    }
    return true;
}

bool numbersAsRewritten(const std::vector<Variant> &values, const std::vector<char> &texts,
                        const std::vector<ColumnType> &types)
{
    for (size_t i = 0; i < values.size() && i < types.size(); ++i) {
        if (!isNumberType(types[i].type) || values[i].isNull())
            continue;
        const Variant &v = values[i];
        if (const QString *text = v.stringIf()) {
            // a text literal, or a number's digits bound through a cast
            if (!(texts[i] ? textStoresAsWritten(*text, types[i]) : numberStoresAsWritten(*text, types[i])))
                return false;
        } else if (!wholeStoresAsWritten(v.toLongLong(), types[i])) {
            return false;
        }
    }
    return true;
}

bool boundNumbers(std::vector<Variant> &values, const std::vector<ColumnType> &types, Errors &errs)
{
    for (size_t i = 0; i < values.size() && i < types.size(); ++i) {
        const ColumnType target = types[i];
        Variant &v = values[i];
        if (!isNumberType(target.type) || target.type == SqlType::Bit || target.type == SqlType::Float
            || target.type == SqlType::Real)
            continue;
        if (const QString *text = v.stringIf()) {
            if (!boundText(*text, target, v, errs))
                return false;
            continue;
        }
        if (v.type() == Variant::Type::Integer || v.type() == Variant::Type::Long
            || v.type() == Variant::Type::LongLong) {
            if (wholeStoresAsWritten(v.toLongLong(), target))
                continue;
            overflowInto(target, "bigint", errs);
            return false;
        }
        const bool money = v.type() == Variant::Type::Currency;
        if (!(money || v.type() == Variant::Type::Double || v.type() == Variant::Type::Single))
            continue;
        std::optional<ExactDecimal> exact;
        if (money) {
            // its ten-thousandths, exactly
            exact = ExactDecimal::divide(ExactDecimal::fromInteger(v.toCurrency().raw()),
                                         ExactDecimal::fromInteger(Currency::kScale), 4);
        } else {
            exact = ExactDecimal::fromDouble(v.toDouble());
        }
        const bool whole = target.type <= SqlType::BigInt;
        if (exact && whole)
            exact = exact->rounded(0, money ? ExactDecimal::Rounding::HalfAwayFromZero
                                            : ExactDecimal::Rounding::TowardZero);
        std::int64_t n = 0;
        const bool fits = whole ? exact && exact->toInt64(n) && wholeStoresAsWritten(n, target)
                                : (exact = exactInto(*exact, target)).has_value();
        if (!fits) {
            overflowInto(target, money ? "money" : "float", errs);
            return false;
        }
        v = whole || exact->toInt64PastDoubles(n) ? Variant(qint64(n)) : Variant(exact->toDouble());
    }
    return true;
}

bool boundDates(std::vector<Variant> &values, const std::vector<dates::Kind> &kinds, Errors &errs,
                dates::Order dateFormat)
{
    char iso[dates::kIsoMax];
    for (size_t i = 0; i < values.size() && i < kinds.size(); ++i) {
        if (kinds[i] == dates::Kind::None)
            continue;
        Variant &v = values[i];
        dates::DateTime dt;
        if (v.type() == Variant::Type::String) {
            const dates::Reading reading = dates::readAs(kinds[i], *v.stringIf(), dt, dateFormat);
            if (reading != dates::Reading::Date) {
                char message[128];
                errs.add(item(kErrCantConvert,
                              QString::fromLatin1(dates::refusalMessage(reading, kinds[i], true, message)),
                              dates::refusalNumber(reading), QStringLiteral("22007")));
                return false;
            }
        } else if (v.type() == Variant::Type::Date) {
            const QDateTime moment = v.toDateTime();
            dt.year = moment.date().year();
            dt.month = moment.date().month();
            dt.day = moment.date().day();
            dt.hour = moment.time().hour();
            dt.minute = moment.time().minute();
            dt.second = moment.time().second();
            dt.msec = moment.time().msec();
            if (!dates::fit(kinds[i], dt))
                continue; // out of the type's range: the engine keeps it as it is
        } else {
            continue;
        }
        v = Variant(QString::fromLatin1(iso, dates::formatIso(dt, iso)));
    }
    return true;
}

} // namespace ado::sqlite

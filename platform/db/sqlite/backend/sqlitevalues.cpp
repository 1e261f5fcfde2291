#include "platform/db/sqlite/backend/sqlitevalues.h"

#include "platform/db/sqlite/translation/sqliteextensions.h"
#include "platform/text/win1252.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace ado::sqlite {

namespace {

inline int digits(const char *p, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

QString valueText(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

// A stored or computed double as a value: a zero without the sign the
// engine's arithmetic leaves on it (the ceiling of -0.5), which no decimal,
// money or whole number has.
double unsignedZero(double d)
{
    return d == 0 ? 0.0 : d;
}

Variant autoValue(sqlite3_value *v, int storage)
{
    switch (storage) {
    case SQLITE_INTEGER:
        return integerVariant(sqlite3_value_int64(v), Kind::Int32);
    case SQLITE_FLOAT:
        return Variant(unsignedZero(sqlite3_value_double(v)));
    case SQLITE_BLOB:
        return Variant(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)),
                                  sqlite3_value_bytes(v)));
    default:
        return Variant(valueText(v));
    }
}

constexpr qint64 kMaxMoneyUnits = LLONG_MAX / Currency::kScale;

} // namespace

DeclaredType parseDeclaredType(const char *decl)
{
    DeclaredType t;
    if (!decl || !*decl)
        return t;
    const QString text = QString::fromUtf8(decl).trimmed().toUpper();
    const qsizetype paren = text.indexOf(QLatin1Char('('));
    const QString base = (paren < 0 ? text : text.left(paren)).simplified();
    QList<int> args;
    bool max = false;
    if (paren >= 0) {
        const qsizetype close = text.indexOf(QLatin1Char(')'), paren);
        const QString inside = text.mid(paren + 1, close < 0 ? -1 : close - paren - 1);
        for (const QString &a : inside.split(QLatin1Char(','))) {
            bool ok = false;
            const int v = a.trimmed().toInt(&ok);
            if (ok)
                args << v;
            else if (a.trimmed() == QLatin1String("MAX"))
                max = true;
        }
    }
    const int n = args.isEmpty() ? 1 : args.first();
    auto set = [&t](Kind kind, int type, qint32 size, int precision = 0, int scale = 0) {
        t.kind = kind;
        t.type = type;
        t.size = size;
        t.precision = precision;
        t.scale = scale;
    };
    if (base == QLatin1String("VARCHAR") || base == QLatin1String("CHARACTER VARYING")
        || base == QLatin1String("VARYING CHARACTER")) {
        max ? set(Kind::Text, adLongVarChar, INT_MAX) : set(Kind::Text, adVarChar, n);
    } else if (base == QLatin1String("NVARCHAR") || base == QLatin1String("NATIONAL VARCHAR")) {
        max ? set(Kind::Text, adLongVarWChar, INT_MAX / 2) : set(Kind::Text, adVarWChar, n);
    } else if (base == QLatin1String("CHAR") || base == QLatin1String("CHARACTER")) {
        set(Kind::Text, adChar, n);
    } else if (base == QLatin1String("NCHAR") || base == QLatin1String("NATIONAL CHARACTER")) {
        set(Kind::Text, adWChar, n);
    } else if (base == QLatin1String("TEXT") || base == QLatin1String("CLOB")) {
        set(Kind::Text, adLongVarChar, INT_MAX);
    } else if (base == QLatin1String("NTEXT")) {
        set(Kind::Text, adLongVarWChar, INT_MAX / 2);
    } else if (base == QLatin1String("INT") || base == QLatin1String("INTEGER")
               || base == QLatin1String("MEDIUMINT")) {
        set(Kind::Int32, adInteger, 4, 10);
    } else if (base == QLatin1String("SMALLINT")) {
        set(Kind::Int16, adSmallInt, 2, 5);
    } else if (base == QLatin1String("TINYINT")) {
        set(Kind::Int16, adTinyInt, 1, 3);
    } else if (base == QLatin1String("BIGINT")) {
        set(Kind::Int64, adBigInt, 8, 19);
    } else if (base == QLatin1String("BIT") || base == QLatin1String("BOOLEAN")) {
        set(Kind::Boolean, adBoolean, 2);
    } else if (base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL")) {
        const int precision = args.size() > 0 ? args.at(0) : 18;
        const int scale = args.size() > 1 ? args.at(1) : 0;
        set(scale <= 4 ? Kind::Money : Kind::Double, adNumeric, 19, precision, scale);
    } else if (base == QLatin1String("MONEY")) {
        set(Kind::Money, adCurrency, 8, 19, 4);
    } else if (base == QLatin1String("SMALLMONEY")) {
        set(Kind::Money, adCurrency, 4, 10, 4);
    } else if (base == QLatin1String("FLOAT") || base == QLatin1String("DOUBLE")
               || base == QLatin1String("DOUBLE PRECISION")) {
        set(Kind::Double, adDouble, 8, 15);
    } else if (base == QLatin1String("REAL")) {
        set(Kind::Single, adSingle, 4, 7);
    } else if (base == QLatin1String("DATE") || base == QLatin1String("DATETIME")
               || base == QLatin1String("SMALLDATETIME") || base == QLatin1String("DATETIME2")) {
        set(Kind::Date, adDBTimeStamp, 16, 23, 3);
    } else if (base == QLatin1String("UNIQUEIDENTIFIER")) {
        set(Kind::Text, adGUID, 16);
    } else if (base == QLatin1String("VARBINARY") || base == QLatin1String("BINARY")) {
        max ? set(Kind::Blob, adLongVarBinary, INT_MAX) : set(Kind::Blob, adVarBinary, n);
    } else if (base == QLatin1String("BLOB") || base == QLatin1String("IMAGE")) {
        set(Kind::Blob, adLongVarBinary, INT_MAX);
    } else if (base.contains(QLatin1String("INT"))) {
        // SQLite's own affinity rules for the rest.
        set(Kind::Int64, adBigInt, 8, 19);
    } else if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("TEXT"))) {
        set(Kind::Text, adVarChar, 255);
    } else if (base.contains(QLatin1String("REAL")) || base.contains(QLatin1String("FLOA"))
               || base.contains(QLatin1String("DOUB"))) {
        set(Kind::Double, adDouble, 8, 15);
    }
    return t;
}

const DeclaredType &declaredType(const char *decl)
{
    thread_local std::unordered_map<std::string, DeclaredType> known;
    const std::string key = decl ? decl : "";
    auto found = known.find(key);
    if (found == known.end())
        found = known.emplace(key, parseDeclaredType(decl)).first;
    return found->second;
}

// 'yyyy-mm-dd', optionally followed by ' hh:mm[:ss[.fff]]' (or 'T').
std::optional<QDateTime> parseIsoDateTime(const char *text, int length)
{
    if (length < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const int y = digits(text, 4), mo = digits(text + 5, 2), d = digits(text + 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return std::nullopt;
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    int h = 0, mi = 0, s = 0, ms = 0;
    if (length > 10) {
        if ((text[10] != ' ' && text[10] != 'T') || length < 16 || text[13] != ':')
            return std::nullopt;
        h = digits(text + 11, 2);
        mi = digits(text + 14, 2);
        int pos = 16;
        if (length >= 19 && text[16] == ':') {
            s = digits(text + 17, 2);
            pos = 19;
            if (length > 20 && text[19] == '.') {
                int scale = 100;
                for (pos = 20; pos < length && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
                    ms += (text[pos] - '0') * scale;
                    scale /= 10;
                }
            }
        }
        if (h < 0 || mi < 0 || s < 0 || pos != length)
            return std::nullopt;
    }
    const QTime time(h, mi, s, ms);
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

Variant integerVariant(sqlite3_int64 v, Kind kind)
{
    if (kind == Kind::Int16 && v >= SHRT_MIN && v <= SHRT_MAX)
        return Variant(static_cast<qint16>(v));
    if (kind != Kind::Int64 && v >= INT_MIN && v <= INT_MAX)
        return Variant(static_cast<qint32>(v));
    return Variant(static_cast<qint64>(v));
}

QString columnText(sqlite3_stmt *stmt, int i)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt, i));
}

// A stored text (`text`, `bytes` of UTF-8) read as a value of the kind.
Variant textValue(sqlite3_value *v, Kind kind, const char *text, int bytes)
{
    switch (kind) {
    case Kind::Money:
        if (const auto c = Currency::parseInvariant(QString::fromUtf8(text, bytes)))
            return Variant(*c);
        break;
    case Kind::Date:
        if (const auto dt = parseIsoDateTime(text, bytes))
            return Variant(*dt);
        break;
    case Kind::Auto:
        // A date computed by one of our date functions reads as a date.
        if (sqlite3_value_subtype(v) == kDateSubtype) {
            if (const auto dt = parseIsoDateTime(text, bytes))
                return Variant(*dt);
        }
        break;
    default:
        break;
    }
    // A text that does not fit its declared type stays a text.
    return Variant(QString::fromUtf8(text, bytes));
}

// storage: the value's sqlite3_value_type.
Variant readValue(sqlite3_value *v, Kind kind, int storage)
{
    if (storage == SQLITE_NULL)
        return Variant::null();
    if (storage == SQLITE_TEXT)
        return textValue(v, kind, reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    switch (kind) {
    case Kind::Text:
        return Variant(valueText(v));
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
        if (storage == SQLITE_INTEGER)
            return integerVariant(sqlite3_value_int64(v), kind);
        break;
    case Kind::Boolean:
        if (storage == SQLITE_INTEGER)
            return Variant(sqlite3_value_int64(v) != 0);
        break;
    case Kind::Money:
        if (storage == SQLITE_INTEGER) {
            const sqlite3_int64 n = sqlite3_value_int64(v);
            if (n > -kMaxMoneyUnits && n < kMaxMoneyUnits)
                return Variant(Currency::fromInt(n));
        } else if (storage == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(v);
            if (d > -double(kMaxMoneyUnits) && d < double(kMaxMoneyUnits))
                return Variant(Currency::fromDouble(d));
        }
        break;
    case Kind::Double:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Variant(unsignedZero(sqlite3_value_double(v)));
        break;
    case Kind::Single:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Variant(static_cast<float>(unsignedZero(sqlite3_value_double(v))));
        break;
    case Kind::Date:
        break;
    case Kind::Blob:
        if (storage == SQLITE_BLOB)
            return autoValue(v, storage);
        break;
    case Kind::Auto:
        break;
    }
    // A value that does not fit its declared type keeps its stored form.
    return autoValue(v, storage);
}

// The type of a column without a declared type, from its values.
void typeFromValues(ColumnInfo &col, const std::vector<std::vector<Variant>> &rows, size_t index)
{
    col.type = adVarChar;
    col.definedSize = 1;
    bool typed = false;
    for (const auto &row : rows) {
        const Variant &v = row[index];
        switch (v.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            continue;
        case Variant::Type::Long:
            if (!typed) {
                col.type = adInteger;
                col.definedSize = 4;
                col.precision = 10;
            }
            break;
        case Variant::Type::LongLong:
            col.type = adBigInt;
            col.definedSize = 8;
            col.precision = 19;
            break;
        case Variant::Type::Double:
            if (!typed) {
                col.type = adDouble;
                col.definedSize = 8;
                col.precision = 15;
            }
            break;
        case Variant::Type::Date:
            if (!typed) {
                col.type = adDBTimeStamp;
                col.definedSize = 16;
                col.precision = 23;
                col.numericScale = 3;
            }
            break;
        case Variant::Type::Bytes:
            col.type = adVarBinary;
            col.definedSize = std::max<qint32>(col.definedSize, static_cast<qint32>(v.toBytes().size()));
            break;
        default:
            if (!typed || col.type == adVarChar) {
                col.type = adVarChar;
                col.definedSize = std::max<qint32>(col.definedSize, static_cast<qint32>(v.toString().size()));
            }
            break;
        }
        typed = true;
        if (col.type != adVarChar && col.type != adVarBinary && col.type != adInteger)
            break;
    }
}

// The columns of a prepared statement and the kind each is read as.
void describeColumns(sqlite3_stmt *stmt, std::vector<ColumnInfo> &out, std::vector<Kind> &kinds)
{
    const int columns = sqlite3_column_count(stmt);
    out.assign(static_cast<size_t>(columns), ColumnInfo());
    kinds.assign(static_cast<size_t>(columns), Kind::Auto);
    for (int i = 0; i < columns; ++i) {
        ColumnInfo &c = out[static_cast<size_t>(i)];
        c.name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        c.foldedName = foldedNameHash(c.name);
        const DeclaredType &t = declaredType(sqlite3_column_decltype(stmt, i));
        kinds[static_cast<size_t>(i)] = t.kind;
        c.type = t.type;
        c.definedSize = t.size;
        c.precision = t.precision;
        c.numericScale = t.scale;
        if (const char *table = sqlite3_column_table_name(stmt, i))
            c.baseTable = QString::fromUtf8(table);
        if (const char *origin = sqlite3_column_origin_name(stmt, i))
            c.baseColumn = QString::fromUtf8(origin);
    }
}

void assignText(Variant &slot, const char *text, int bytes)
{
    if (QString *s = slot.stringIf(); s && Win1252::isAscii(text, bytes)) {
        s->resize(bytes);
        char16_t *d = reinterpret_cast<char16_t *>(s->data());
        for (int k = 0; k < bytes; ++k)
            d[k] = static_cast<unsigned char>(text[k]);
        return;
    }
    slot = Variant(QString::fromUtf8(text, bytes));
}

void bindValues(sqlite3_stmt *stmt, const std::vector<Variant> &values)
{
    // Plain-ASCII texts are their own UTF-8: they are narrowed into one
    // buffer that the statement reads in place. Every caller resets the
    // statement and clears its bindings (release()) before it binds again,
    // so the buffer is free for the next statement by then; it is sized
    // first, so that what is bound does not move.
    thread_local std::string narrow;
    size_t room = 0;
    for (const Variant &v : values) {
        if (const QString *s = v.stringIf())
            room += static_cast<size_t>(s->size());
    }
    narrow.clear();
    narrow.reserve(room);
    for (size_t i = 0; i < values.size(); ++i) {
        const int p = static_cast<int>(i) + 1;
        const Variant &v = values[i];
        switch (v.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            sqlite3_bind_null(stmt, p);
            break;
        case Variant::Type::Boolean:
            sqlite3_bind_int(stmt, p, v.toBool() ? 1 : 0);
            break;
        case Variant::Type::Integer:
        case Variant::Type::Long:
        case Variant::Type::LongLong:
            sqlite3_bind_int64(stmt, p, v.toLongLong());
            break;
        case Variant::Type::Single:
        case Variant::Type::Double:
            sqlite3_bind_double(stmt, p, v.toDouble());
            break;
        case Variant::Type::Currency: {
            const Currency c = v.toCurrency();
            if (c.raw() % Currency::kScale == 0)
                sqlite3_bind_int64(stmt, p, c.raw() / Currency::kScale);
            else
                sqlite3_bind_double(stmt, p, c.toDouble());
            break;
        }
        case Variant::Type::Date: {
            const QDateTime dt = v.toDateTime();
            const QByteArray iso = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            sqlite3_bind_text(stmt, p, iso.constData(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
            break;
        }
        case Variant::Type::Bytes: {
            const QByteArray bytes = v.toBytes();
            sqlite3_bind_blob(stmt, p, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case Variant::Type::String: {
            const QString &s = *v.stringIf();
            const size_t at = narrow.size();
            const auto *from = reinterpret_cast<const char16_t *>(s.utf16());
            char16_t any = 0;
            for (qsizetype k = 0; k < s.size(); ++k) {
                any |= from[k];
                narrow.push_back(char(from[k]));
            }
            if (any < 0x80) {
                sqlite3_bind_text(stmt, p, narrow.data() + at, static_cast<int>(s.size()), SQLITE_STATIC);
                break;
            }
            narrow.resize(at);
            const QByteArray text = s.toUtf8();
            sqlite3_bind_text(stmt, p, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
}
} // namespace ado::sqlite

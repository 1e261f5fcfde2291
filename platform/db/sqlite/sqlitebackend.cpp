#include "platform/db/sqlite/sqlitebackend.h"

#include "platform/db/adoconst.h"
#include "platform/db/batchsplit.h"
#include "platform/db/sqlite/machinelock.h"
#include "platform/db/sqlite/networkshare.h"
#include "platform/db/sqlite/sqliteextensions.h"
#include "platform/db/sqlite/tablecatalog.h"
#include "platform/db/tsqldates.h"
#include "platform/db/tsqllexer.h"
#include "platform/text/win1252.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#define SQLITE_ENABLE_PREUPDATE_HOOK 1 // Debian's library is built with it
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <unordered_map>

namespace ado::sqlite {

namespace {

const QString kProvider = QStringLiteral("SQLite");
const QString kTruncated = QStringLiteral("String or binary data would be truncated.");
constexpr int kStatementCacheSize = 128;
constexpr int kBatchCacheSize = 512;
// The kept texts together: a few hundred lookups, or far fewer long scripts.
constexpr qsizetype kBatchCacheChars = 256 * 1024;
// INSERT texts kept by their shape (the text with "?" for its literals).
constexpr qsizetype kInsertShapes = 256;
constexpr int kNativeStatementTerminated = 3621;
constexpr int kNativeNotNull = 515;

// How a column's stored values become Variants.
enum class Kind { Auto, Text, Int16, Int32, Int64, Boolean, Money, Double, Single, Date, Blob };

struct DeclaredType
{
    Kind kind = Kind::Auto;
    int type = adEmpty;
    qint32 size = 0;
    int precision = 0;
    int scale = 0;
};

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

// The declared types of a program's columns are a handful of texts met
// again on every query: each is read once per thread.
const DeclaredType &declaredType(const char *decl)
{
    thread_local std::unordered_map<std::string, DeclaredType> known;
    const std::string key = decl ? decl : "";
    auto found = known.find(key);
    if (found == known.end())
        found = known.emplace(key, parseDeclaredType(decl)).first;
    return found->second;
}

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

QString valueText(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

QString columnText(sqlite3_stmt *stmt, int i)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt, i));
}

Variant autoValue(sqlite3_value *v, int storage)
{
    switch (storage) {
    case SQLITE_INTEGER:
        return integerVariant(sqlite3_value_int64(v), Kind::Int32);
    case SQLITE_FLOAT:
        return Variant(sqlite3_value_double(v));
    case SQLITE_BLOB:
        return Variant(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)),
                                  sqlite3_value_bytes(v)));
    default:
        return Variant(valueText(v));
    }
}

constexpr qint64 kMaxMoneyUnits = LLONG_MAX / Currency::kScale;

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
            return Variant(sqlite3_value_double(v));
        break;
    case Kind::Single:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Variant(static_cast<float>(sqlite3_value_double(v)));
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

// A text column's value into `slot`. A slot that holds a text already
// takes the new one into its own buffer when the text is plain ASCII (most
// codes, names and dates are): no buffer is freed and another allocated.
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

// Reads column i of the current row into `slot`. While `fromText` is 1,
// `slot` holds what was read from the text `lastText`, and while it is 2,
// the whole number whose bytes `lastText` holds: an equal one leaves it as
// it stands.
// Inlined in the row loops: it runs for every value read.
[[gnu::always_inline]] inline void readInto(sqlite3_stmt *stmt, int i, Kind kind, bool utf8, std::string &lastText,
                                            char &fromText, Variant &slot)
{
    // The value is read through its own handle: one look-up of the column
    // instead of one per question. The connection is never shared between
    // threads.
    sqlite3_value *const v = sqlite3_column_value(stmt, i);
    const int storage = sqlite3_value_type(v);
    const char *text = nullptr;
    if (storage == SQLITE_TEXT && utf8) {
        // The stored bytes as they are: asking for a text would first copy
        // one that is not NUL-ended (a function's result) to end it.
        text = static_cast<const char *>(sqlite3_value_blob(v));
        if (!text)
            text = ""; // an empty text
    } else if (storage == SQLITE_TEXT || (kind == Kind::Text && storage != SQLITE_NULL)) {
        // A number or a binary value in a text column reads as its text.
        text = reinterpret_cast<const char *>(sqlite3_value_text(v));
    }
    if (!text) {
        // A whole number of a whole-number column equal to the one before
        // leaves its value as it stands too.
        if (storage == SQLITE_INTEGER && (kind == Kind::Int16 || kind == Kind::Int32 || kind == Kind::Int64)) {
            const sqlite3_int64 n = sqlite3_value_int64(v);
            if (fromText == 2 && lastText.size() == sizeof n && std::memcmp(lastText.data(), &n, sizeof n) == 0)
                return;
            lastText.assign(reinterpret_cast<const char *>(&n), sizeof n);
            fromText = 2;
            slot = integerVariant(n, kind);
            return;
        }
        fromText = 0;
        slot = readValue(v, kind, storage);
        return;
    }
    const int bytes = sqlite3_value_bytes(v);
    const auto size = static_cast<size_t>(bytes);
    if (fromText == 1 && lastText.size() == size && std::memcmp(lastText.data(), text, size) == 0)
        return;
    lastText.assign(text, size);
    fromText = 1;
    if (kind == Kind::Text)
        assignText(slot, text, bytes);
    else
        slot = textValue(v, kind, text, bytes);
}

QString firstWord(const QString &sql)
{
    static const QRegularExpression word(QStringLiteral("^\\s*([A-Za-z]+)"));
    const auto m = word.match(sql);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

// "T.col" or "T.col, T.col2" (SQLite's constraint message tail).
void splitTableColumn(const QString &text, QString *table, QString *column)
{
    const QString first = text.section(QLatin1Char(','), 0, 0).trimmed();
    const qsizetype dot = first.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        *table = first;
        column->clear();
    } else {
        *table = first.left(dot);
        *column = first.mid(dot + 1);
    }
}

QString afterColon(const QString &msg)
{
    const qsizetype colon = msg.indexOf(QLatin1String(": "));
    return colon < 0 ? QString() : msg.mid(colon + 2).trimmed();
}

QString nearToken(const QString &msg)
{
    static const QRegularExpression near(QStringLiteral("near \"(.*)\": syntax error"));
    const auto m = near.match(msg);
    return m.hasMatch() ? m.captured(1) : QString();
}

// An INSERT without a column list whose values do not match the table's
// columns: "table T has 3 columns but 2 values were supplied", or, once the
// rewrite gave the statement its column list, "2 values for 3 columns".
bool isColumnCountMismatch(const QString &msg, bool columnsAdded)
{
    static const QRegularExpression noList(QStringLiteral("^table \\S+ has \\d+ columns but \\d+ values were supplied$"));
    static const QRegularExpression added(QStringLiteral("^\\d+ values for \\d+ columns$"));
    return noList.match(msg).hasMatch() || (columnsAdded && added.match(msg).hasMatch());
}

bool isLengthCheck(const QString &check)
{
    static const QRegularExpression len(QStringLiteral("^(length|len)\\s*\\(|^(ck_)?len_"),
                                        QRegularExpression::CaseInsensitiveOption);
    return len.match(check).hasMatch();
}

// SQL Server's native number of a date conversion error raised by the
// registered functions (see dates::refusalMessage); 0 for other messages.
int dateRefusal(const QString &msg)
{
    static const QRegularExpression outOfRange(QStringLiteral(
        "^The conversion of a n?varchar data type to a (small)?datetime data type resulted in an out-of-range value\\.$"));
    if (msg == QLatin1String("Conversion failed when converting date and/or time from character string."))
        return dates::refusalNumber(dates::Reading::NotADate);
    if (msg.startsWith(QLatin1String("The conversion of a ")) && outOfRange.match(msg).hasMatch())
        return dates::refusalNumber(dates::Reading::OutOfRange);
    return 0;
}

ErrorItem item(qint32 number, const QString &description, qint32 native, const QString &state)
{
    ErrorItem e;
    e.number = number;
    e.description = description;
    e.nativeError = native;
    e.sqlState = state;
    e.source = kProvider;
    return e;
}

// A link that is gone: the data class takes SQL state 08S01 as a lost
// connection.
ErrorItem lostLink()
{
    return item(kErrUnspecified, QStringLiteral("Communication link failure: the connection to the database was lost."),
                0, QStringLiteral("08S01"));
}

QString objectPart(const char *format, const QString &name)
{
    return QString::fromLatin1(format).arg(name);
}

// Binds values to a statement's "?" in order.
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

// The text of a complete '...' literal token, its doubled apostrophes made
// one; nothing for a literal left open.
std::optional<QString> textLiteral(const QString &sql, const tsql::Token &t)
{
    if (t.len < 2 || sql.at(t.end() - 1) != QLatin1Char('\''))
        return std::nullopt;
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
std::optional<SqliteBackend::BoundInsert> SqliteBackend::conditionLiteralsBound(const QString &sql,
                                                                              const std::vector<tsql::Token> *given)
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
std::optional<SqliteBackend::BoundInsert> SqliteBackend::literalsBound(const QString &sql,
                                                                      const std::vector<tsql::Token> *given)
{
    if (QStringView(sql).trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive))
        return conditionLiteralsBound(sql, given);
    return insertLiteralsBound(sql, given);
}

std::optional<SqliteBackend::BoundInsert> SqliteBackend::insertLiteralsBound(const QString &sql,
                                                                            const std::vector<tsql::Token> *given,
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

namespace {

// True when the text's first statement is BEGIN TRAN or BEGIN TRANSACTION
// alone on its line (after blanks and comments), which the splitter and the
// rewrite take for the opening of a transaction.
bool opensTransaction(QStringView sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    const auto blanks = [&] {
        while (i < n && (sql[i] == u' ' || sql[i] == u'\t'))
            ++i;
    };
    // Blanks, line ends and comments before the statement.
    for (;;) {
        while (i < n && sql[i].isSpace())
            ++i;
        if (i + 1 < n && sql[i] == u'-' && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n' && sql[i] != u'\r')
                ++i;
        } else if (i + 1 < n && sql[i] == u'/' && sql[i + 1] == u'*') {
            int depth = 0;
            while (i + 1 < n) {
                if (sql[i] == u'/' && sql[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (sql[i] == u'*' && sql[i + 1] == u'/') {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            if (depth != 0)
                return false;
        } else {
            break;
        }
    }
    const auto word = [&] {
        const qsizetype start = i;
        while (i < n && (sql[i].isLetter() || sql[i] == u'_'))
            ++i;
        return sql.mid(start, i - start);
    };
    if (word().compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) != 0)
        return false;
    blanks();
    const QStringView tran = word();
    if (tran.compare(QLatin1String("TRAN"), Qt::CaseInsensitive) != 0
        && tran.compare(QLatin1String("TRANSACTION"), Qt::CaseInsensitive) != 0)
        return false;
    blanks();
    if (i < n && sql[i] == u';') {
        ++i;
        blanks();
    }
    return i == n || sql[i] == u'\r' || sql[i] == u'\n';
}

} // namespace

struct SqliteBackend::Batch
{
    // What of the text only a server runs (THROW, a block, WHILE, ...):
    // then nothing of it runs. Empty for a text the engine runs.
    QString refused;
    // A statement nested past what the rewrite follows: SQL Server's
    // compile error, and then nothing of the text runs either.
    std::optional<ErrorItem> compileError;
    std::vector<Rewrite> statements;
    // Per statement: its literals as bound values, when it has that form.
    std::vector<std::optional<BoundInsert>> bound;
};

SqliteBackend::SqliteBackend() = default;

SqliteBackend::~SqliteBackend()
{
    close();
}

QString SqliteBackend::providerName() const
{
    return kProvider;
}

void SqliteBackend::open(const ConnectionSettings &settings, Errors &errs)
{
    close();
    m_settings = settings;
    m_openNotice.clear();
    m_commandTimeout = settings.commandTimeout;
    m_isolationLevel = settings.isolationLevel;
    const QString dbName = settings.database.isEmpty() ? settings.sqliteFile : settings.database;
    auto fail = [&](const QString &why) {
        ErrorItem e = item(kErrUnspecified,
                           QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.%2")
                               .arg(dbName, why.isEmpty() ? QString() : QStringLiteral(" ") + why),
                           4060, QStringLiteral("42000"));
        errs.add(e);
        close();
        throwItem(e);
    };
    const QFileInfo info(settings.sqliteFile);
    if (settings.sqliteFile.isEmpty() || !info.exists() || !info.isFile())
        fail(QString());
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(settings.sqliteFile).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        fail(why);
    }
    m_db = db;
    m_broken = false;
    m_tranCount = 0;
    m_endedByEngine = false;
    sqlite3_extended_result_codes(m_db, 1);
    setCommandTimeout(m_commandTimeout);
    // The first read proves the file is a database (a stray file fails here).
    if (!execPlain("PRAGMA foreign_keys = ON", errs) || !setJournalMode(settings.sqliteFile, errs)) {
        const QString why = errs.Count() ? errs.items().back().description : QString();
        fail(why);
    }
    if (registerExtensions(m_db) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    m_readCache.attach(m_db);
    if (sqlite3_prepare_v3(m_db, "SAVEPOINT rc_statement", -1, SQLITE_PREPARE_PERSISTENT, &m_savepoint, nullptr)
            != SQLITE_OK
        || sqlite3_prepare_v3(m_db, "RELEASE rc_statement", -1, SQLITE_PREPARE_PERSISTENT, &m_release, nullptr)
               != SQLITE_OK
        || sqlite3_prepare_v3(m_db, "ROLLBACK TO rc_statement", -1, SQLITE_PREPARE_PERSISTENT, &m_rollbackTo, nullptr)
               != SQLITE_OK
        || sqlite3_prepare_v3(m_db, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT, &m_schemaRead, nullptr)
               != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    loadWidths();
    sqlite3_preupdate_hook(m_db, &SqliteBackend::preUpdate, this);
    setIsolationLevel(m_isolationLevel);
    // Stored texts are read as their bytes in a UTF-8 file; a file in UTF-16
    // has them converted.
    sqlite3_stmt *encoding = nullptr;
    m_utf8 = sqlite3_prepare_v2(m_db, "PRAGMA encoding", -1, &encoding, nullptr) == SQLITE_OK
             && sqlite3_step(encoding) == SQLITE_ROW
             && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(encoding, 0)), "UTF-8") == 0;
    sqlite3_finalize(encoding);
}

bool SqliteBackend::changesSchema(const QString &sql) const
{
    const QStringView text = QStringView(sql).trimmed();
    // Most statements are settled by their first letter.
    const char16_t first = text.isEmpty() ? u' ' : char16_t(text.front().unicode() | 0x20);
    if (first != u'c' && first != u'a' && first != u'd')
        return false;
    return text.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive);
}

void SqliteBackend::schemaChanged()
{
    forgetSchemaDerived();
    // A kept statement may now read other tables (a view defined anew): the
    // statements are compiled again, so that what they read is learnt again.
    clearStatementCache();
    // The version this change left is taken at the next look; a rollback
    // undoes the change.
    m_schemaKnown = false;
    if (m_tranCount > 0)
        m_schemaInTransaction = true;
}

void SqliteBackend::forgetSchemaDerived()
{
    m_widthsStale = true;
    // The column lists of inserts without one follow the tables, and so do
    // their columns' types.
    m_insertColumns.clear();
    m_catalog.clear();
    m_batches.clear();
    m_batchChars = 0;
    m_insertShapes.clear();
    m_readCache.dropAll();
}

bool SqliteBackend::followSchema(bool holdRead)
{
    // Kept statements need nothing here: the engine compiles one again when
    // the schema moved, and what it reads is learnt again then.
    qint64 version = 0;
    bool read = false;
    if (holdRead && m_rollbackJournal && m_tranCount == 0 && !m_holdingRead) {
        // With the rollback journal every read of the file takes its lock
        // anew (a round trip on a network drive): the version's row keeps
        // this read open, and the reads that follow join it.
        read = sqlite3_step(m_schemaRead) == SQLITE_ROW;
        if (read) {
            version = sqlite3_column_int64(m_schemaRead, 0);
            m_holdingRead = true;
        } else {
            sqlite3_reset(m_schemaRead);
        }
    } else {
        read = m_readCache.schemaVersion(&version);
    }
    if (!read) {
        forgetSchemaDerived();
        m_schemaKnown = false;
        return true;
    }
    const bool moved = !m_schemaKnown || version != m_schemaVersion;
    if (m_schemaKnown && moved)
        forgetSchemaDerived();
    m_schemaVersion = version;
    m_schemaKnown = true;
    return moved;
}

void SqliteBackend::endHeldRead() noexcept
{
    if (!m_holdingRead)
        return;
    m_holdingRead = false;
    sqlite3_reset(m_schemaRead);
}

void SqliteBackend::loadWidths()
{
    m_widths.clear();
    m_widthsStale = false;
    sqlite3_stmt *stmt = nullptr;
    const char *sql = "SELECT m.name, p.cid, p.type FROM sqlite_schema m JOIN pragma_table_info(m.name) p "
                      "WHERE m.type = 'table' ORDER BY m.name, p.cid";
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        m_widthsStale = true;
        return;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const DeclaredType t = parseDeclaredType(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
        if (t.kind != Kind::Text || t.size <= 0 || t.size >= INT_MAX / 2 || t.type == adGUID)
            continue;
        m_widths[reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))].emplace_back(sqlite3_column_int(stmt, 1),
                                                                                           t.size);
    }
    sqlite3_finalize(stmt);
}

QString SqliteBackend::insertColumns(const QString &table)
{
    const QString key = table.toLower();
    if (const auto found = m_insertColumns.constFind(key); found != m_insertColumns.cend())
        return *found;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name, hidden FROM pragma_table_xinfo(?1) ORDER BY cid", -1, &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return QString();
    }
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    QStringList columns;
    bool known = false;
    bool identity = false;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        known = true;
        if (sqlite3_column_int(stmt, 1) != 0)
            continue; // generated columns take no value
        const auto *column = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        int autoIncrement = 0;
        if (sqlite3_table_column_metadata(m_db, nullptr, name.constData(), column, nullptr, nullptr, nullptr, nullptr,
                                          &autoIncrement)
                == SQLITE_OK
            && autoIncrement) {
            identity = true;
            continue;
        }
        QString quoted = QString::fromUtf8(column);
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        columns << QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    sqlite3_finalize(stmt);
    if (!known)
        return QString(); // not kept: the table may be made later
    const QString list =
        identity ? QLatin1Char('(') + columns.join(QLatin1String(", ")) + QLatin1Char(')') : QString();
    m_insertColumns.insert(key, list);
    return list;
}

const CatalogTable *SqliteBackend::catalogTable(QStringView name)
{
    const QString key = name.toString().toLower();
    if (const auto found = m_catalog.constFind(key); found != m_catalog.cend())
        return found->get();
    // An unknown name is kept too: a table made later changes the schema,
    // and what was kept goes with it.
    CatalogTable read = readTable(m_db, name);
    const auto table = read.columns.empty() ? nullptr : std::make_shared<const CatalogTable>(std::move(read));
    m_catalog.insert(key, table);
    return table.get();
}

namespace {

// Characters of a UTF-8 text without the blanks at its end.
int widthOf(sqlite3_value *value)
{
    const auto *p = static_cast<const unsigned char *>(sqlite3_value_text(value));
    int bytes = sqlite3_value_bytes(value);
    while (bytes > 0 && p[bytes - 1] == ' ')
        --bytes;
    int chars = 0;
    for (int i = 0; i < bytes; ++i)
        chars += (p[i] & 0xC0) != 0x80;
    return chars;
}

} // namespace

void SqliteBackend::preUpdate(void *self, sqlite3 *db, int op, const char *dbName, const char *table, qint64, qint64)
{
    auto *me = static_cast<SqliteBackend *>(self);
    me->m_readCache.rowChanged(table);
    if (!me->m_watchWidths || op == SQLITE_DELETE || std::strcmp(dbName, "main") != 0)
        return;
    const auto found = me->m_widths.find(std::string_view(table));
    if (found == me->m_widths.end())
        return;
    for (const auto &[column, width] : found->second) {
        sqlite3_value *value = nullptr;
        if (sqlite3_preupdate_new(db, column, &value) != SQLITE_OK || !value
            || sqlite3_value_type(value) != SQLITE_TEXT || widthOf(value) <= width)
            continue;
        // A value that was already there (changed elsewhere in the row) is
        // not this statement's doing.
        sqlite3_value *old = nullptr;
        if (op == SQLITE_UPDATE && sqlite3_preupdate_old(db, column, &old) == SQLITE_OK && old
            && sqlite3_value_type(old) == SQLITE_TEXT && sqlite3_value_bytes(old) == sqlite3_value_bytes(value)
            && std::memcmp(sqlite3_value_text(old), sqlite3_value_text(value), sqlite3_value_bytes(value)) == 0)
            continue;
        me->m_tooLong = true;
        return;
    }
}

namespace {

// INSERT and UPDATE (also after WITH): the statements that write values
// and may run inside a savepoint (VACUUM, PRAGMA and the like may not).
bool writesValues(sqlite3_stmt *stmt)
{
    if (sqlite3_stmt_readonly(stmt))
        return false;
    const char *p = sqlite3_sql(stmt);
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '(')
        ++p;
    for (const char *word : {"INSERT", "UPDATE", "REPLACE", "WITH"}) {
        const size_t n = std::strlen(word);
        if (sqlite3_strnicmp(p, word, static_cast<int>(n)) == 0)
            return true;
    }
    return false;
}

} // namespace

int SqliteBackend::stepChecked(sqlite3_stmt *stmt, bool *tooLong, int *code, QString *message)
{
    *tooLong = false;
    const auto takeError = [&](int rc) {
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            *code = sqlite3_extended_errcode(m_db);
            *message = QString::fromUtf8(sqlite3_errmsg(m_db));
        }
    };
    if (!m_savepoint || !writesValues(stmt)) {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        takeError(rc);
        return rc;
    }
    if (m_widthsStale)
        loadWidths();
    // Outside a transaction the savepoint is the statement's transaction,
    // and its release the statement's commit.
    const bool ownTransaction = sqlite3_get_autocommit(m_db);
    const bool guarded = sqlite3_step(m_savepoint) == SQLITE_DONE;
    sqlite3_reset(m_savepoint);
    m_tooLong = false;
    m_watchWidths = guarded;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    m_watchWidths = false;
    takeError(rc);
    if (!guarded)
        return rc;
    // SQL Server checks the widths first: a value too long is the error,
    // whatever else the statement ran into.
    if (m_tooLong) {
        *tooLong = true;
        sqlite3_step(m_rollbackTo);
        sqlite3_reset(m_rollbackTo);
        m_readCache.dropAll();
    }
    const int released = sqlite3_step(m_release);
    if (released != SQLITE_DONE && ownTransaction && !sqlite3_get_autocommit(m_db)) {
        // A commit that cannot happen (readers it waited for past the
        // time-out) is the statement's failure: nothing of it stays, and the
        // lock it holds goes at once.
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
            rc = released;
            *code = sqlite3_extended_errcode(m_db);
            *message = QString::fromUtf8(sqlite3_errmsg(m_db));
        }
        sqlite3_reset(m_release);
        Errors ignored;
        execKept(m_rollback, "ROLLBACK", ignored);
        m_readCache.dropAll();
        return rc;
    }
    sqlite3_reset(m_release);
    return rc;
}

void SqliteBackend::close() noexcept
{
    detachCursors();
    m_readCache.detach();
    clearStatementCache();
    finalizeOwnStatements();
    m_batches.clear();
    m_batchChars = 0;
    m_insertShapes.clear();
    m_insertColumns.clear();
    m_schemaKnown = false;
    m_schemaInTransaction = false;
    if (m_db) {
        // Closing rolls back an open transaction.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_machineLock.reset();
    m_broken = false;
    m_tranCount = 0;
    m_endedByEngine = false;
}

bool SqliteBackend::isOpen() const
{
    return m_db != nullptr || m_broken;
}

void SqliteBackend::breakLink()
{
    if (!m_db)
        return;
    detachCursors();
    m_readCache.detach();
    clearStatementCache();
    finalizeOwnStatements();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_broken = true;
    m_tranCount = 0;
    m_endedByEngine = false;
}

void SqliteBackend::requireLink(Errors &errs)
{
    // Another machine took the file over (this one stopped renewing its
    // record in time): nothing more is written from here.
    if (m_db && m_machineLock && m_machineLock->lost()) {
        breakLink();
        ErrorItem e = lostLink();
        e.description += QStringLiteral(" Another machine took over the database on the network drive.");
        errs.add(e);
        throwItem(e);
    }
    if (m_broken) {
        const ErrorItem e = lostLink();
        errs.add(e);
        throwItem(e);
    }
    if (!m_db)
        throw DbError(kErrConnectionUnusable,
                      QStringLiteral("The connection cannot be used to perform this operation. It is either closed "
                                     "or invalid in this context."));
    armDeadline();
}

// A query's rows read one at a time into the caller's row.
class SqliteBackend::Cursor final : public RowCursor
{
public:
    Cursor(SqliteBackend *owner, const QString &sql, const Prepared &prepared)
        : m_owner(owner), m_sql(sql), m_stmt(prepared.stmt), m_kept(prepared.kept),
          m_reprepares(sqlite3_stmt_status(prepared.stmt, SQLITE_STMTSTATUS_REPREPARE, 0))
    {
        describe();
    }
    ~Cursor() override { end(); }
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    const std::vector<ColumnInfo> &columns() const override { return m_columns; }

    bool next(std::vector<Variant> &row, Errors &errs) override
    {
        if (!m_stmt) {
            if (m_lost)
                errs.add(lostLink());
            return false;
        }
        m_owner->armDeadline();
        const int rc = sqlite3_step(m_stmt);
        // Compiled again at its first step (another connection redefined a
        // view it reads): its columns are those of its new form.
        if (!m_typed && sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 0) != m_reprepares) {
            describe();
            m_row = nullptr;
        }
        if (rc == SQLITE_ROW) {
            // Values are compared with those of the row read before only
            // in the row that holds them.
            if (row.size() != m_columns.size() || row.data() != m_row) {
                row.assign(m_columns.size(), Variant());
                m_fromText.assign(m_columns.size(), 0);
                m_row = row.data();
            }
            for (size_t c = 0; c < m_columns.size(); ++c)
                readInto(m_stmt, static_cast<int>(c), m_kinds[c], m_owner->m_utf8, m_lastText[c], m_fromText[c], row[c]);
            typeUntyped(&row);
            return true;
        }
        if (rc == SQLITE_DONE)
            typeUntyped(nullptr);
        else
            m_owner->addEngineError(sqlite3_extended_errcode(m_owner->m_db), m_sql, errs);
        end();
        return false;
    }

    sqlite3_stmt *statement() const { return m_stmt; }
    // The statement cache let the statement go: it is the cursor's to end.
    void disown() { m_kept = false; }
    // The engine closes: the statement ends now, and the next read fails
    // as a lost connection.
    void detach() noexcept
    {
        if (m_stmt && !m_kept)
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_owner = nullptr;
        m_lost = true;
    }

private:
    void describe()
    {
        describeColumns(m_stmt, m_columns, m_kinds);
        m_lastText.assign(m_columns.size(), std::string());
        m_fromText.assign(m_columns.size(), 0);
    }
    // Columns of no declared type take theirs from the first row (a
    // result without rows: as a whole result without rows does).
    void typeUntyped(const std::vector<Variant> *first)
    {
        if (m_typed)
            return;
        m_typed = true;
        std::vector<std::vector<Variant>> rows;
        if (first)
            rows.push_back(*first);
        for (size_t c = 0; c < m_columns.size(); ++c) {
            if (m_kinds[c] == Kind::Auto)
                typeFromValues(m_columns[c], rows, c);
        }
    }
    void end() noexcept
    {
        if (m_stmt) {
            if (m_kept)
                release({m_stmt, true});
            else
                sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
        if (m_owner) {
            auto &open = m_owner->m_cursors;
            open.erase(std::remove(open.begin(), open.end(), this), open.end());
            m_owner = nullptr;
        }
    }

    SqliteBackend *m_owner;
    QString m_sql;
    sqlite3_stmt *m_stmt;
    bool m_kept;
    int m_reprepares;
    bool m_lost = false;
    bool m_typed = false;
    std::vector<ColumnInfo> m_columns;
    std::vector<Kind> m_kinds;
    std::vector<std::string> m_lastText;
    std::vector<char> m_fromText;
    const Variant *m_row = nullptr;
};

void SqliteBackend::finalizeOwnStatements() noexcept
{
    m_holdingRead = false;
    for (sqlite3_stmt **stmt :
         {&m_savepoint, &m_release, &m_rollbackTo, &m_begin, &m_commit, &m_rollback, &m_schemaRead}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
}

void SqliteBackend::clearStatementCache() noexcept
{
    for (sqlite3_stmt *stmt : std::as_const(m_statements)) {
        // A statement being walked becomes its cursor's own.
        if (Cursor *c = cursorOf(stmt))
            c->disown();
        else
            sqlite3_finalize(stmt);
    }
    m_statements.clear();
    m_readCache.forgetStatements();
}

void SqliteBackend::armDeadline()
{
    m_timedOut = false;
    if (m_commandTimeout > 0)
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_commandTimeout);
}

int SqliteBackend::progressCallback(void *self)
{
    auto *me = static_cast<SqliteBackend *>(self);
    if (std::chrono::steady_clock::now() > me->m_deadline) {
        me->m_timedOut = true;
        return 1;
    }
    return 0;
}

void SqliteBackend::setCommandTimeout(int seconds)
{
    m_commandTimeout = seconds < 0 ? 0 : seconds;
    if (!m_db)
        return;
    sqlite3_busy_timeout(m_db, m_commandTimeout == 0 ? INT_MAX
                                                      : static_cast<int>(std::min<qint64>(qint64(m_commandTimeout) * 1000,
                                                                                          INT_MAX)));
    if (m_commandTimeout > 0)
        sqlite3_progress_handler(m_db, 4096, &SqliteBackend::progressCallback, this);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

void SqliteBackend::setIsolationLevel(int level)
{
    m_isolationLevel = level;
    if (!m_db)
        return;
    Errors ignored;
    execPlain(level == adXactReadUncommitted ? "PRAGMA read_uncommitted = 1" : "PRAGMA read_uncommitted = 0", ignored);
}

void SqliteBackend::setDefaultDatabase(const QString &name, Errors &errs)
{
    requireLink(errs);
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return;
    const QFileInfo file(m_settings.sqliteFile);
    const QStringList known = {m_settings.database.trimmed(), m_settings.sqliteFile, file.fileName(),
                               file.completeBaseName(), QStringLiteral("main")};
    for (const QString &k : known) {
        if (!k.isEmpty() && k.compare(wanted, Qt::CaseInsensitive) == 0)
            return;
    }
    const ErrorItem e = item(kErrUnspecified,
                             QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.")
                                 .arg(wanted),
                             911, QStringLiteral("08004"));
    errs.add(e);
    throwItem(e);
}

void SqliteBackend::addEngineError(int code, const QString &sql, Errors &errs, const QString *message)
{
    const QString msg = message ? *message : QString::fromUtf8(sqlite3_errmsg(m_db));
    const QString verb = firstWord(sql);
    const QString dbName = QFileInfo(m_settings.sqliteFile).completeBaseName();
    bool terminated = false;
    ErrorItem e;
    const int primary = code & 0xff;
    if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE) {
        QString table, column;
        splitTableColumn(afterColon(msg), &table, &column);
        const bool pk = code == SQLITE_CONSTRAINT_PRIMARYKEY;
        e = item(kErrIntegrity,
                 QStringLiteral("Violation of %1 constraint '%2'. Cannot insert duplicate key in object 'dbo.%3'.")
                     .arg(pk ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE KEY"),
                          (pk ? QStringLiteral("PK_") : QStringLiteral("UQ_")) + table, table),
                 kNativeDuplicateKey, QStringLiteral("23000"));
        terminated = true;
    } else if (code == SQLITE_CONSTRAINT_NOTNULL) {
        QString table, column;
        splitTableColumn(afterColon(msg), &table, &column);
        e = item(kErrIntegrity,
                 QStringLiteral("Cannot insert the value NULL into column '%1', table '%2.dbo.%3'; column does not "
                                "allow nulls. %4 fails.")
                     .arg(column, dbName, table, verb.isEmpty() ? QStringLiteral("INSERT") : verb),
                 kNativeNotNull, QStringLiteral("23000"));
        terminated = true;
    } else if (code == SQLITE_CONSTRAINT_FOREIGNKEY) {
        e = item(kErrIntegrity,
                 QStringLiteral("The %1 statement conflicted with the %2 constraint. The conflict occurred in "
                                "database \"%3\".")
                     .arg(verb.isEmpty() ? QStringLiteral("INSERT") : verb,
                          verb == QLatin1String("DELETE") ? QStringLiteral("REFERENCE") : QStringLiteral("FOREIGN KEY"),
                          dbName),
                 kNativeConstraint, QStringLiteral("23000"));
        terminated = true;
    } else if (code == SQLITE_CONSTRAINT_CHECK) {
        const QString check = afterColon(msg);
        if (isLengthCheck(check)) {
            e = item(kErrDataOverflow, kTruncated, kNativeTruncation, QStringLiteral("22001"));
        } else {
            e = item(kErrIntegrity,
                     QStringLiteral("The %1 statement conflicted with the CHECK constraint \"%2\". The conflict "
                                    "occurred in database \"%3\".")
                         .arg(verb.isEmpty() ? QStringLiteral("INSERT") : verb, check, dbName),
                     kNativeConstraint, QStringLiteral("23000"));
        }
        terminated = true;
    } else if (code == SQLITE_CONSTRAINT_TRIGGER) {
        e = item(kErrUnspecified, msg, 50000, QStringLiteral("42000"));
    } else if (primary == SQLITE_CONSTRAINT) {
        e = item(kErrIntegrity, msg, kNativeConstraint, QStringLiteral("23000"));
        terminated = true;
    } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || (primary == SQLITE_INTERRUPT && m_timedOut)) {
        e = item(kErrTimeout, QStringLiteral("Query timeout expired"), 0, QStringLiteral("HYT00"));
    } else if (primary == SQLITE_ERROR) {
        if (msg.startsWith(QLatin1String("no such table: "))) {
            QString name = afterColon(msg);
            if (name.startsWith(QLatin1String("main."), Qt::CaseInsensitive))
                name = name.mid(5);
            e = item(kErrNoSuchTable, objectPart("Invalid object name '%1'.", name), 208, QStringLiteral("42S02"));
        } else if (msg.startsWith(QLatin1String("no such column: "))) {
            e = item(kErrCommandText, objectPart("Invalid column name '%1'.", afterColon(msg)), 207,
                     QStringLiteral("42S22"));
        } else if (msg.contains(QLatin1String("syntax error")) || msg.contains(QLatin1String("incomplete input"))) {
            const QString near = nearToken(msg);
            e = item(kErrCommandText,
                     near.isEmpty() ? QStringLiteral("Incorrect syntax near the end of the statement.")
                                    : objectPart("Incorrect syntax near '%1'.", near),
                     102, QStringLiteral("42000"));
        } else if (msg.endsWith(QLatin1String(" already exists"))) {
            static const QRegularExpression exists(QStringLiteral("^\\w+ (.*) already exists$"));
            const auto m = exists.match(msg);
            e = item(kErrCommandText,
                     objectPart("There is already an object named '%1' in the database.",
                                m.hasMatch() ? m.captured(1) : msg),
                     2714, QStringLiteral("42S01"));
        } else if (msg.startsWith(QLatin1String("ambiguous column name: "))) {
            e = item(kErrCommandText, objectPart("Ambiguous column name '%1'.", afterColon(msg)), 209,
                     QStringLiteral("42000"));
        } else if (msg.startsWith(QLatin1String("no such function: "))) {
            e = item(kErrCommandText, objectPart("'%1' is not a recognized built-in function name.", afterColon(msg)),
                     195, QStringLiteral("42000"));
        } else if (isColumnCountMismatch(msg, m_columnsAdded)) {
            e = item(kErrCommandText,
                     QStringLiteral("Column name or number of supplied values does not match table definition."), 213,
                     QStringLiteral("21S01"));
        } else if (const int refusal = dateRefusal(msg)) {
            e = item(kErrCantConvert, msg, refusal, QStringLiteral("22007"));
        } else if (msg.startsWith(QLatin1String("duplicate column name: "))) {
            e = item(kErrCommandText,
                     objectPart("Column names in each table must be unique. Column name '%1' is specified more "
                                "than once.",
                                afterColon(msg)),
                     2705, QStringLiteral("42S21"));
        } else {
            e = item(kErrCommandText, msg, code, QStringLiteral("42000"));
        }
    } else {
        e = item(kErrUnspecified, msg, code, QStringLiteral("HY000"));
    }
    const qint32 number = e.number;
    errs.add(std::move(e));
    if (terminated)
        errs.add(item(number, QStringLiteral("The statement has been terminated."), kNativeStatementTerminated,
                      QStringLiteral("01000")));
}

void SqliteBackend::addTruncation(Errors &errs)
{
    errs.add(item(kErrDataOverflow, kTruncated, kNativeTruncation, QStringLiteral("22001")));
    errs.add(item(kErrDataOverflow, QStringLiteral("The statement has been terminated."), kNativeStatementTerminated,
                  QStringLiteral("01000")));
}

SqliteBackend::Prepared SqliteBackend::prepare(const QString &sql, Errors &errs, const QString &context, Keep keep)
{
    sqlite3_stmt *const cached = m_statements.value(sql);
    if (cached && !cursorOf(cached))
        return {cached, true};
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    m_readCache.beginPrepare();
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), static_cast<int>(utf8.size()),
                                      keep == Keep::Always ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &tail);
    if (rc != SQLITE_OK) {
        m_readCache.discarded();
        addEngineError(sqlite3_extended_errcode(m_db), context, errs);
        sqlite3_finalize(stmt);
        return {};
    }
    if (!stmt) {
        m_readCache.discarded();
        return {}; // blank or a comment only
    }
    const QByteArray rest = QByteArray(tail).trimmed();
    if (!rest.isEmpty() && rest != ";") {
        // One piece of a batch is one statement here; report a second one
        // rather than drop it.
        m_readCache.discarded();
        sqlite3_finalize(stmt);
        errs.add(item(kErrCommandText, QStringLiteral("Incorrect syntax near ';'."), 102, QStringLiteral("42000")));
        return {};
    }
    // Changing statements of a script carry their values as literals and
    // rarely come again; queries and bound statements do.
    // The kept one is being walked by a cursor: this one is for once.
    if (cached || (keep == Keep::ReadOnly && !sqlite3_stmt_readonly(stmt))) {
        m_readCache.discarded();
        return {stmt, false};
    }
    if (m_statements.size() >= kStatementCacheSize)
        clearStatementCache();
    m_statements.insert(sql, stmt);
    m_readCache.kept(stmt);
    return {stmt, true};
}

void SqliteBackend::release(const Prepared &p)
{
    if (p.kept) {
        sqlite3_reset(p.stmt);
        sqlite3_clear_bindings(p.stmt);
    } else {
        sqlite3_finalize(p.stmt);
    }
}

bool SqliteBackend::execPlain(const char *sql, Errors &errs)
{
    armDeadline();
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        addEngineError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sql), errs);
        return false;
    }
    return true;
}

bool SqliteBackend::setJournalMode(const QString &file, Errors &errs)
{
    const FileSystemType fileSystem = probeFileSystem(file);
    m_rollbackJournal = false;
    if (!isNetworkFileSystem(fileSystem))
        return execPlain("PRAGMA journal_mode = WAL", errs);

    // One machine at a time, before anything is written.
    QString refusal;
    m_machineLock = MachineLock::acquire(file, &refusal);
    if (!m_machineLock) {
        errs.add(item(kErrUnspecified, refusal, 0, QStringLiteral("HY000")));
        return false;
    }

    armDeadline();
    QByteArray mode;
    const auto firstValue = [](void *out, int columns, char **values, char **) {
        if (columns > 0 && values[0])
            *static_cast<QByteArray *>(out) = QByteArray(values[0]).toLower();
        return 0;
    };
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, "PRAGMA journal_mode = DELETE", firstValue, &mode, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        addEngineError(sqlite3_extended_errcode(m_db), QStringLiteral("PRAGMA journal_mode = DELETE"), errs);
        return false;
    }
    // Left in WAL mode (another connection holds it): never run it so here.
    m_rollbackJournal = mode == "delete";
    if (mode != "delete") {
        errs.add(item(kErrUnspecified,
                      QStringLiteral("La base de datos está en una unidad de red y otra conexión la tiene abierta "
                                     "en modo WAL."),
                      0, QStringLiteral("HY000")));
        return false;
    }
    static QSet<QString> noted;
    if (!noted.contains(file)) {
        noted.insert(file);
        const QString where = fileSystem.name.isEmpty() ? QStringLiteral("0x") + QString::number(fileSystem.magic, 16)
                                                        : QString::fromUtf8(fileSystem.name);
        m_openNotice = QStringLiteral("La base de datos %1 está en una unidad de red (%2): se abre con "
                                      "journal_mode=DELETE en lugar de WAL, y desde un equipo a la vez. Para "
                                      "trabajar desde varios equipos, use SQL Server.")
                           .arg(file, where);
    }
    return true;
}

bool SqliteBackend::execKept(sqlite3_stmt *&stmt, const char *sql, Errors &errs)
{
    armDeadline();
    if (!stmt && sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        addEngineError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sql), errs);
        sqlite3_finalize(stmt);
        stmt = nullptr;
        return false;
    }
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        addEngineError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sql), errs);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

bool SqliteBackend::syncTransactionState()
{
    // A time-out, an I/O failure or a full disk makes SQLite roll the whole
    // transaction back; SQL Server's @@TRANCOUNT drops to 0 then as well.
    if (!m_db || m_tranCount == 0 || !sqlite3_get_autocommit(m_db))
        return false;
    rolledBack();
    m_endedByEngine = true;
    return true;
}

void SqliteBackend::addTransactionEnded(Errors &errs)
{
    const qint32 number = errs.Count() > 0 ? errs.items().back().number : kErrUnspecified;
    errs.add(item(number,
                  QStringLiteral("The transaction was rolled back: nothing of it was kept, and the statements after "
                                 "the failing one were not run."),
                  0, QStringLiteral("40000")));
}

void SqliteBackend::rolledBack()
{
    m_tranCount = 0;
    m_readCache.dropAll();
    // What was made for the schema the transaction changed goes with it.
    if (m_schemaInTransaction) {
        m_schemaInTransaction = false;
        schemaChanged();
    }
}

namespace {

// The text values of an INSERT's literals as the rewrite leaves them: a
// text for a date column is read as SQL Server reads it, any other stays
// the text it is. `texts` marks the values that were text literals, `kinds`
// the date columns (see Rewrite::valueKinds). False when a date column's
// value is a number or a text SQL Server refuses: the rewrite then
// converts it or raises the error.
bool datesAsRewritten(std::vector<Variant> &values, const std::vector<char> &texts,
                      const std::vector<dates::Kind> &kinds)
{
    char iso[dates::kIsoMax];
    for (size_t i = 0; i < values.size() && i < kinds.size(); ++i) {
        if (kinds[i] == dates::Kind::None || values[i].isNull())
            continue;
        const QString *text = texts[i] ? values[i].stringIf() : nullptr;
        if (!text)
            return false; // a number for a date: the rewrite converts it
        dates::DateTime dt;
        if (dates::readAs(kinds[i], *text, dt) != dates::Reading::Date)
            return false;
        values[i] = Variant(QString::fromLatin1(iso, dates::formatIso(dt, iso)));
    }
    return true;
}

// Values bound for the "?" that meet a date (`kinds`, see
// Rewrite::parameterKinds), as SQL Server converts them into the date
// type: a text read under DATEFORMAT dmy, a date made the type's value;
// both in the one text form of the engine's dates. False, with SQL
// Server's error in errs, for a text it refuses.
bool boundDates(std::vector<Variant> &values, const std::vector<dates::Kind> &kinds, Errors &errs)
{
    char iso[dates::kIsoMax];
    for (size_t i = 0; i < values.size() && i < kinds.size(); ++i) {
        if (kinds[i] == dates::Kind::None)
            continue;
        Variant &v = values[i];
        dates::DateTime dt;
        if (v.type() == Variant::Type::String) {
            const dates::Reading reading = dates::readAs(kinds[i], *v.stringIf(), dt);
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

} // namespace

std::shared_ptr<const SqliteBackend::Batch> SqliteBackend::batchFor(const QString &sql)
{
    if (auto found = m_batches.value(sql))
        return found;
    const size_t hash = qHash(sql, size_t(1));
    size_t &seen = m_seenOnce[hash % m_seenOnce.size()];
    const bool keep = seen == hash;
    seen = hash;
    auto batch = std::make_shared<Batch>();
    thread_local std::vector<std::vector<tsql::Token>> tokens;
    tokens.clear();
    const QStringList pieces = splitBatch(sql, &tokens);
    for (qsizetype i = 0; i < pieces.size() && batch->refused.isEmpty(); ++i)
        batch->refused = serverOnlyWord(pieces[i], tokens[static_cast<size_t>(i)]);
    if (!batch->refused.isEmpty())
        return batch;
    batch->statements.reserve(static_cast<size_t>(pieces.size()));
    batch->bound.reserve(static_cast<size_t>(pieces.size()));
    const InsertColumns columns = [this](const QString &table) { return insertColumns(table); };
    const Catalog catalog = [this](QStringView name) { return catalogTable(name); };
    thread_local std::vector<char> texts;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        const std::vector<tsql::Token> &own = tokens[static_cast<size_t>(i)];
        // An INSERT of one row of plain literals: one whose text is the same
        // but for its literals was rewritten already.
        std::optional<BoundInsert> literals = insertLiteralsBound(piece, &own, &texts);
        if (literals) {
            const auto shape = m_insertShapes.constFind(literals->sql);
            if (shape != m_insertShapes.constEnd()) {
                // A refused date leaves the statement to the rewrite, which
                // makes it raise the error.
                if (datesAsRewritten(literals->values, texts, shape->valueKinds)) {
                    literals->sql = shape->sql;
                    batch->statements.push_back(*shape);
                    batch->bound.push_back(std::move(literals));
                    continue;
                }
            }
        }
        Rewrite r = rewriteStatement(piece, columns, own, catalog);
        if (r.kind == Rewrite::Kind::Refused) {
            batch->compileError = item(kErrCommandText, r.sql, kNestedTooDeeplyError, QStringLiteral("42000"));
            batch->statements.clear();
            batch->bound.clear();
            return batch;
        }
        // A statement the rewrite left as it was keeps its tokens.
        const bool unchanged = r.sql.constData() == piece.constData() && r.sql.size() == piece.size();
        std::optional<BoundInsert> bound =
            r.kind == Rewrite::Kind::Statement ? literalsBound(r.sql, unchanged ? &own : nullptr) : std::nullopt;
        if (literals && bound) {
            // The shape is kept when its values come out as the rewrite
            // gave them; the bound text it runs does not hold them.
            QString shape = std::move(literals->sql);
            if (datesAsRewritten(literals->values, texts, r.valueKinds) && literals->values == bound->values) {
                if (m_insertShapes.size() >= kInsertShapes)
                    m_insertShapes.clear();
                Rewrite kept = r;
                kept.sql = bound->sql;
                m_insertShapes.insert(std::move(shape), std::move(kept));
            }
        }
        batch->bound.push_back(std::move(bound));
        batch->statements.push_back(std::move(r));
    }
    if (!keep)
        return batch;
    if (m_batches.size() >= kBatchCacheSize || m_batchChars + sql.size() > kBatchCacheChars) {
        m_batches.clear();
        m_batchChars = 0;
    }
    m_batches.insert(sql, batch);
    m_batchChars += sql.size();
    return batch;
}

ExecResult SqliteBackend::execute(const QString &sql, Errors &errs)
{
    requireLink(errs);
    const HeldRead held(this);
    const int before = errs.Count();
    std::shared_ptr<const Batch> batch;
    size_t first = 0;
    if (m_rollbackJournal && m_tranCount == 0 && opensTransaction(sql)) {
        // With the rollback journal every lock on the file reads it again (a
        // round trip on a network drive): the schema's version is read
        // inside the text's own transaction, which takes the lock anyway.
        if (!runTransactionStatement(Rewrite::Kind::BeginTransaction, errs)) {
            throwIfNew(errs, before);
            return {};
        }
        followSchema();
        batch = batchFor(sql);
        first = 1;
        if (!batch->refused.isEmpty() || batch->statements.empty()
            || batch->statements.front().kind != Rewrite::Kind::BeginTransaction) {
            // Not the text it looked like: it runs from its start.
            Errors ignored;
            runTransactionStatement(Rewrite::Kind::RollbackTransaction, ignored);
            first = 0;
        }
    } else {
        // With the rollback journal the read of the version is held open
        // for the text's reads to join.
        followSchema(true);
        batch = batchFor(sql);
    }
    if (!batch->refused.isEmpty()) {
        // As a server refuses a batch it cannot compile: before any of it runs.
        errs.add(item(kErrCommandText,
                      QStringLiteral("The embedded database cannot run %1: nothing of the text was run.")
                          .arg(batch->refused),
                      0, QStringLiteral("42000")));
        throwIfNew(errs, before);
    }
    if (batch->compileError) {
        errs.add(*batch->compileError);
        throwIfNew(errs, before);
    }
    ExecResult out;
    bool haveResult = false;
    bool batchEnded = false;
    for (size_t i = first; i < batch->statements.size(); ++i) {
        const Rewrite &r = batch->statements[i];
        if (batchEnded)
            break;
        const bool inTransaction = m_tranCount > 0;
        switch (r.kind) {
        case Rewrite::Kind::NoOp:
        case Rewrite::Kind::Refused: // the whole text was refused above
            break;
        case Rewrite::Kind::BeginTransaction:
            // The statements after a BEGIN that did not open its
            // transaction (another writer kept the lock past the time-out)
            // would each commit on their own: the batch ends here.
            batchEnded = !runTransactionStatement(r.kind, errs);
            break;
        case Rewrite::Kind::CommitTransaction:
        case Rewrite::Kind::RollbackTransaction:
            runTransactionStatement(r.kind, errs);
            break;
        case Rewrite::Kind::IfExists:
        case Rewrite::Kind::IfNotExists: {
            bool exists = false;
            if (runCondition(r.condition, exists, errs) && exists == (r.kind == Rewrite::Kind::IfExists)) {
                m_columnsAdded = r.columnsAdded;
                runStatement(r.sql, out, haveResult, errs);
                m_columnsAdded = false;
                if (changesSchema(r.sql))
                    schemaChanged();
            }
            break;
        }
        case Rewrite::Kind::Statement:
            m_columnsAdded = r.columnsAdded;
            if (!r.prelude.isEmpty())
                runSelectInto(r, out, haveResult, errs);
            else if (const std::optional<BoundInsert> &bound = batch->bound[i])
                runStatement(bound->sql, out, haveResult, errs, &bound->values);
            else
                runStatement(r.sql, out, haveResult, errs);
            m_columnsAdded = false;
            if (changesSchema(r.sql))
                schemaChanged();
            break;
        }
        // When the engine itself ended the caller's transaction, the
        // statements after would each commit on their own: the text ends.
        if ((syncTransactionState() || m_endedByEngine) && inTransaction) {
            addTransactionEnded(errs);
            batchEnded = true;
        }
    }
    throwIfNew(errs, before);
    return out;
}

SqliteBackend::Cursor *SqliteBackend::cursorOf(sqlite3_stmt *stmt) const
{
    for (Cursor *c : m_cursors) {
        if (c->statement() == stmt)
            return c;
    }
    return nullptr;
}

void SqliteBackend::detachCursors() noexcept
{
    for (Cursor *c : m_cursors)
        c->detach();
    m_cursors.clear();
}

std::unique_ptr<RowCursor> SqliteBackend::openCursor(const QString &sql, Errors &errs)
{
    requireLink(errs);
    followSchema();
    const std::shared_ptr<const Batch> batch = batchFor(sql);
    // One query, as execute() would run it; any other text is run whole.
    if (batch->statements.size() != 1 || batch->bound.front())
        return nullptr;
    const Rewrite &r = batch->statements.front();
    if (r.kind != Rewrite::Kind::Statement || r.columnsAdded)
        return nullptr;
    const int before = errs.Count();
    const Prepared prepared = prepare(r.sql, errs, r.sql, Keep::ReadOnly);
    if (!prepared) {
        throwIfNew(errs, before);
        return nullptr;
    }
    if (!sqlite3_stmt_readonly(prepared.stmt) || sqlite3_column_count(prepared.stmt) == 0) {
        release(prepared);
        return nullptr;
    }
    auto cursor = std::make_unique<Cursor>(this, r.sql, prepared);
    m_cursors.push_back(cursor.get());
    return cursor;
}

bool SqliteBackend::runCondition(const QString &sql, bool &exists, Errors &errs)
{
    const Prepared preparedStmt = prepare(sql, errs, sql, Keep::ReadOnly);
    if (!preparedStmt)
        return false;
    sqlite3_stmt *stmt = preparedStmt.stmt;
    armDeadline();
    const int rc = sqlite3_step(stmt);
    exists = rc == SQLITE_ROW;
    const bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (!ok)
        addEngineError(sqlite3_extended_errcode(m_db), sql, errs);
    release(preparedStmt);
    return ok;
}

bool SqliteBackend::runStatement(const QString &sql, ExecResult &out, bool &haveResult, Errors &errs,
                                 const std::vector<Variant> *values)
{
    if (!values && !haveResult) {
        if (std::optional<ResultSet> kept = m_readCache.find(sql)) {
            out.firstResult = std::move(kept);
            haveResult = true;
            return true;
        }
    }
    const Prepared preparedStmt = prepare(sql, errs, sql, values ? Keep::Always : Keep::ReadOnly);
    if (!preparedStmt)
        return false;
    sqlite3_stmt *stmt = preparedStmt.stmt;
    if (!sqlite3_stmt_readonly(stmt))
        endHeldRead(); // a write waits for the lock it needs as usual
    if (values)
        bindValues(stmt, *values);
    armDeadline();
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(m_db);
    const int columns = sqlite3_column_count(stmt);
    int rc;
    if (columns > 0 && !haveResult) {
        // A result read with bound values is not the text's own.
        const bool keep = preparedStmt.kept && !values;
        if (keep)
            m_readCache.beginQuery(stmt);
        rc = sqlite3_step(stmt);
        if (keep)
            m_readCache.firstStepDone(stmt);
        // Described after the first step: a statement compiled again there
        // (another connection redefined a view it reads) has the columns of
        // its new form.
        ResultSet rs;
        std::vector<Kind> kinds;
        describeColumns(stmt, rs.columns, kinds);
        const int read = static_cast<int>(rs.columns.size());
        // Codes, names and dates repeat from row to row in most results: a
        // text equal to the previous row's shares its value.
        std::vector<std::string> lastText(static_cast<size_t>(read));
        std::vector<char> fromText(static_cast<size_t>(read), 0);
        std::vector<Variant> lastValue(static_cast<size_t>(read));
        for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
            std::vector<Variant> row;
            row.reserve(static_cast<size_t>(read));
            for (int i = 0; i < read; ++i) {
                const auto c = static_cast<size_t>(i);
                readInto(stmt, i, kinds[c], m_utf8, lastText[c], fromText[c], lastValue[c]);
                row.push_back(lastValue[c]);
            }
            rs.rows.push_back(std::move(row));
        }
        if (rc == SQLITE_DONE) {
            for (int i = 0; i < read; ++i) {
                if (kinds[static_cast<size_t>(i)] == Kind::Auto)
                    typeFromValues(rs.columns[static_cast<size_t>(i)], rs.rows, static_cast<size_t>(i));
            }
            if (keep)
                m_readCache.store(sql, stmt, rs);
            out.firstResult = std::move(rs);
            haveResult = true;
        }
        if (keep)
            m_readCache.endQuery();
    } else {
        bool tooLong = false;
        int code = SQLITE_OK;
        QString message;
        const quint64 rowsSeen = m_readCache.rowChanges();
        rc = stepChecked(stmt, &tooLong, &code, &message);
        // Rows changed where the row hook did not see them: no kept result
        // can be trusted.
        if (sqlite3_total_changes64(m_db) != changesBefore && m_readCache.rowChanges() == rowsSeen)
            m_readCache.dropAll();
        if (tooLong || rc != SQLITE_DONE) {
            if (tooLong)
                addTruncation(errs);
            else
                addEngineError(code, sql, errs, &message);
            release(preparedStmt);
            return false;
        }
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        addEngineError(sqlite3_extended_errcode(m_db), sql, errs);
    else if (sqlite3_total_changes64(m_db) != changesBefore && columns == 0)
        out.recordsAffected += sqlite3_changes64(m_db);
    release(preparedStmt);
    return ok;
}

bool SqliteBackend::runTransactionStatement(Rewrite::Kind kind, Errors &errs)
{
    // BEGIN IMMEDIATE from inside a read would fail at once instead of
    // waiting for another writer.
    endHeldRead();
    if (kind == Rewrite::Kind::BeginTransaction) {
        m_endedByEngine = false;
        if (m_tranCount == 0) {
            armDeadline();
            if (!execKept(m_begin, "BEGIN IMMEDIATE", errs))
                return false;
            m_readCache.writeLockTaken();
        }
        ++m_tranCount;
        return true;
    }
    if (m_tranCount == 0) {
        const bool commit = kind == Rewrite::Kind::CommitTransaction;
        // The caller's rollback of a transaction the engine ended already
        // finds what it asks for.
        if (!commit && std::exchange(m_endedByEngine, false))
            return true;
        errs.add(item(kErrCommandText,
                      QStringLiteral("The %1 TRANSACTION request has no corresponding BEGIN TRANSACTION.")
                          .arg(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")),
                      commit ? 3902 : 3903, QStringLiteral("25000")));
        return false;
    }
    if (kind == Rewrite::Kind::RollbackTransaction) {
        rolledBack();
        return execKept(m_rollback, "ROLLBACK", errs);
    }
    if (m_tranCount > 1) {
        --m_tranCount;
        return true;
    }
    armDeadline();
    if (!execKept(m_commit, "COMMIT", errs)) {
        // A commit that cannot happen (readers it waited for past the
        // time-out, a full disk) keeps nothing and holds no lock.
        if (!sqlite3_get_autocommit(m_db)) {
            Errors ignored;
            execKept(m_rollback, "ROLLBACK", ignored);
        }
        rolledBack();
        m_endedByEngine = true;
        return false;
    }
    m_tranCount = 0;
    m_schemaInTransaction = false;
    m_readCache.committed();
    return true;
}

void SqliteBackend::transactionCall(Rewrite::Kind kind, Errors &errs)
{
    requireLink(errs);
    const int before = errs.Count();
    if (!runTransactionStatement(kind, errs))
        throwIfNew(errs, before);
}

void SqliteBackend::beginTrans(Errors &errs)
{
    transactionCall(Rewrite::Kind::BeginTransaction, errs);
}

void SqliteBackend::commitTrans(Errors &errs)
{
    transactionCall(Rewrite::Kind::CommitTransaction, errs);
}

void SqliteBackend::rollbackTrans(Errors &errs)
{
    transactionCall(Rewrite::Kind::RollbackTransaction, errs);
}

bool SqliteBackend::runSelectInto(const Rewrite &r, ExecResult &out, bool &haveResult, Errors &errs)
{
    // One statement on SQL Server: a failure leaves no table.
    if (!execPlain("SAVEPOINT rc_select_into", errs))
        return false;
    const bool made = runStatement(r.prelude, out, haveResult, errs) && runStatement(r.sql, out, haveResult, errs);
    Errors ignored;
    if (!made)
        execPlain("ROLLBACK TO rc_select_into", ignored);
    execPlain("RELEASE rc_select_into", made ? errs : ignored);
    schemaChanged();
    return made;
}

qint64 SqliteBackend::executeBound(const QString &sql, const std::vector<Variant> &values, Errors &errs)
{
    requireLink(errs);
    followSchema();
    const int before = errs.Count();
    // A value for a date column is what SQL Server stores for it.
    std::vector<Variant> bound = values;
    if (!boundDates(bound, rewriteStatement(sql, {}, [this](QStringView name) { return catalogTable(name); }).parameterKinds,
                    errs))
        throwIfNew(errs, before);
    const Prepared preparedStmt = prepare(sql, errs, sql);
    sqlite3_stmt *stmt = preparedStmt.stmt;
    qint64 changed = 0;
    if (stmt) {
        bindValues(stmt, bound);
        armDeadline();
        const sqlite3_int64 changesBefore = sqlite3_total_changes64(m_db);
        bool tooLong = false;
        int code = SQLITE_OK;
        QString message;
        const quint64 rowsSeen = m_readCache.rowChanges();
        const int rc = stepChecked(stmt, &tooLong, &code, &message);
        if (sqlite3_total_changes64(m_db) != changesBefore && m_readCache.rowChanges() == rowsSeen)
            m_readCache.dropAll();
        if (tooLong)
            addTruncation(errs);
        else if (rc != SQLITE_DONE)
            addEngineError(code, sql, errs, &message);
        else if (sqlite3_total_changes64(m_db) != changesBefore)
            changed = sqlite3_changes64(m_db);
        release(preparedStmt);
    }
    syncTransactionState();
    throwIfNew(errs, before);
    return changed;
}

ResultSet SqliteBackend::queryBound(const QString &sql, const std::vector<Variant> &values, Errors &errs)
{
    requireLink(errs);
    const HeldRead held(this);
    followSchema(true); // the date columns of the rewrite follow the tables
    const int before = errs.Count();
    const Rewrite r = rewriteStatement(sql, {}, [this](QStringView name) { return catalogTable(name); });
    std::vector<Variant> bound = values;
    if (!boundDates(bound, r.parameterKinds, errs))
        throwIfNew(errs, before);
    ExecResult out;
    bool haveResult = false;
    if (r.kind == Rewrite::Kind::Statement)
        runStatement(r.sql, out, haveResult, errs, &bound);
    else if (r.kind == Rewrite::Kind::Refused)
        errs.add(item(kErrCommandText, r.sql, kNestedTooDeeplyError, QStringLiteral("42000")));
    else
        errs.add(item(kErrCommandText, QStringLiteral("A bound query must be one SELECT statement."), 102,
                      QStringLiteral("42000")));
    syncTransactionState();
    throwIfNew(errs, before);
    return out.firstResult ? std::move(*out.firstResult) : ResultSet();
}

namespace {

ColumnInfo textColumn(const char *name)
{
    ColumnInfo c;
    c.name = QString::fromLatin1(name);
    c.type = adVarWChar;
    c.definedSize = 128;
    return c;
}

ColumnInfo numberColumn(const char *name, int type)
{
    ColumnInfo c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.definedSize = type == adInteger ? 4 : 2;
    return c;
}

} // namespace

ResultSet SqliteBackend::schemaTables(Errors &errs)
{
    requireLink(errs);
    ResultSet rs;
    rs.columns = {textColumn("TABLE_CATALOG"), textColumn("TABLE_SCHEMA"), textColumn("TABLE_NAME"),
                  textColumn("TABLE_TYPE")};
    const QString sql = QStringLiteral(
        "SELECT name, type FROM sqlite_schema WHERE type IN ('table', 'view') ORDER BY name COLLATE NOCASE");
    const Prepared preparedStmt = prepare(sql, errs, sql);
    if (!preparedStmt)
        throw DbError(errs.Item(errs.Count() - 1).number, errs.Item(errs.Count() - 1).description, kProvider);
    sqlite3_stmt *stmt = preparedStmt.stmt;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const QString name = columnText(stmt, 0);
        const QString type = columnText(stmt, 1);
        QString kind = type == QLatin1String("view") ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            kind = QStringLiteral("SYSTEM TABLE");
        rs.rows.push_back({Variant(m_settings.database), Variant(QStringLiteral("dbo")), Variant(name), Variant(kind)});
    }
    if (rc != SQLITE_DONE)
        addEngineError(sqlite3_extended_errcode(m_db), sql, errs);
    release(preparedStmt);
    if (rc != SQLITE_DONE) {
        const ErrorItem &e = errs.Item(errs.Count() - 1);
        throwItem(e);
    }
    return rs;
}

ResultSet SqliteBackend::schemaColumns(const QString &table, Errors &errs)
{
    requireLink(errs);
    ResultSet rs;
    rs.columns = {textColumn("TABLE_CATALOG"),
                  textColumn("TABLE_SCHEMA"),
                  textColumn("TABLE_NAME"),
                  textColumn("COLUMN_NAME"),
                  numberColumn("ORDINAL_POSITION", adInteger),
                  numberColumn("IS_NULLABLE", adBoolean),
                  numberColumn("DATA_TYPE", adSmallInt),
                  numberColumn("CHARACTER_MAXIMUM_LENGTH", adInteger),
                  numberColumn("NUMERIC_PRECISION", adSmallInt),
                  numberColumn("NUMERIC_SCALE", adSmallInt)};
    // The stored names (matched without regard to case), then their columns.
    const QString tablesSql = QStringLiteral(
        "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') AND (?1 = '' OR name = ?1 COLLATE NOCASE) "
        "ORDER BY name COLLATE NOCASE");
    const QString columnsSql = QStringLiteral("SELECT cid, name, type, \"notnull\", pk FROM pragma_table_info(?1)");
    auto failed = [&]() {
        const ErrorItem &e = errs.Item(errs.Count() - 1);
        throwItem(e);
    };
    const Prepared preparedTables = prepare(tablesSql, errs, tablesSql);
    if (!preparedTables)
        failed();
    sqlite3_stmt *tables = preparedTables.stmt;
    const QByteArray wanted = table.trimmed().toUtf8();
    sqlite3_bind_text(tables, 1, wanted.constData(), static_cast<int>(wanted.size()), SQLITE_TRANSIENT);
    QStringList names;
    int rc;
    while ((rc = sqlite3_step(tables)) == SQLITE_ROW)
        names << columnText(tables, 0);
    if (rc != SQLITE_DONE)
        addEngineError(sqlite3_extended_errcode(m_db), tablesSql, errs);
    release(preparedTables);
    if (rc != SQLITE_DONE)
        failed();
    const Prepared preparedCols = prepare(columnsSql, errs, columnsSql);
    if (!preparedCols)
        failed();
    sqlite3_stmt *cols = preparedCols.stmt;
    for (const QString &name : std::as_const(names)) {
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(cols, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
        while ((rc = sqlite3_step(cols)) == SQLITE_ROW) {
            const QByteArray decl(reinterpret_cast<const char *>(sqlite3_column_text(cols, 2)));
            DeclaredType t = parseDeclaredType(decl.constData());
            if (t.type == adEmpty) {
                t.type = adVarChar; // no declared type: any value
                t.size = INT_MAX;
            }
            const bool text = t.kind == Kind::Text;
            const bool numeric = t.precision > 0;
            rs.rows.push_back({Variant(m_settings.database), Variant(QStringLiteral("dbo")), Variant(name),
                               Variant(columnText(cols, 1)), Variant(static_cast<qint32>(sqlite3_column_int(cols, 0) + 1)),
                               Variant(sqlite3_column_int(cols, 3) == 0 && sqlite3_column_int(cols, 4) == 0),
                               Variant(static_cast<qint16>(t.type)),
                               text ? Variant(static_cast<qint32>(t.size)) : Variant::null(),
                               numeric ? Variant(static_cast<qint16>(t.precision)) : Variant::null(),
                               numeric && t.kind != Kind::Int16 && t.kind != Kind::Int32 && t.kind != Kind::Int64
                                   ? Variant(static_cast<qint16>(t.scale))
                                   : Variant::null()});
        }
        if (rc != SQLITE_DONE)
            addEngineError(sqlite3_extended_errcode(m_db), columnsSql, errs);
        release(preparedCols);
        if (rc != SQLITE_DONE)
            failed();
    }
    return rs;
}

QStringList SqliteBackend::primaryKey(const QString &table, Errors &errs)
{
    requireLink(errs);
    const QString sql = QStringLiteral("SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk");
    const Prepared preparedStmt = prepare(sql, errs, sql);
    if (!preparedStmt) {
        const ErrorItem &e = errs.Item(errs.Count() - 1);
        throwItem(e);
    }
    sqlite3_stmt *stmt = preparedStmt.stmt;
    const QByteArray name = table.trimmed().toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    QStringList key;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        key << columnText(stmt, 0);
    if (rc != SQLITE_DONE)
        addEngineError(sqlite3_extended_errcode(m_db), sql, errs);
    release(preparedStmt);
    if (rc != SQLITE_DONE) {
        const ErrorItem &e = errs.Item(errs.Count() - 1);
        throwItem(e);
    }
    return key;
}

} // namespace ado::sqlite

namespace ado {

std::unique_ptr<Backend> makeSqliteBackend()
{
    return std::make_unique<sqlite::SqliteBackend>();
}

} // namespace ado

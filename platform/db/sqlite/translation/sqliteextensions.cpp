#include "platform/db/sqlite/translation/sqliteextensions.h"

#include "platform/db/sqlite/translation/decimalfunctions.h"
#include "platform/db/sqlite/translation/exactdecimal.h"
#include "platform/db/tsqldates.h"

#include <QChar>
#include <QString>
#include <QVarLengthArray>

// Built into the loadable extension, every call goes through the routine
// table the shell hands over; built into the program, straight to the library.
#ifdef RC_SQLITE_LOADABLE
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string_view>

namespace ado::sqlite {

namespace {

using dates::DateTime;
using CodePoints = QVarLengthArray<char32_t, 128>;

// The SET options of the connection a function runs on.
const SessionOptions &session(sqlite3_context *ctx)
{
    static const SessionOptions defaults;
    const auto *own = static_cast<const SessionOptions *>(sqlite3_user_data(ctx));
    return own ? *own : defaults;
}

// ---------------------------------------------------------------------------
// UTF-8 and letters

char32_t nextCodePoint(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return c; // a stray byte stands for itself
    }
    const unsigned char *q = p;
    for (int i = 0; i < extra; ++i) {
        if (q >= end || (*q & 0xC0) != 0x80)
            return c;
        cp = (cp << 6) | (*q++ & 0x3F);
    }
    p = q;
    return cp;
}

void decode(const unsigned char *text, int bytes, CodePoints &out)
{
    out.clear();
    const unsigned char *p = text;
    const unsigned char *end = text + bytes;
    while (p < end)
        out.append(nextCodePoint(p, end));
}

int trimmedLength(const unsigned char *text, int length)
{
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return length;
}

// Letter case folded, accents kept: what "equal" means under CI_AS.
char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 0x20;
    if (c < 0x100)
        return c;
    return QChar::toCaseFolded(c);
}

// Collation weights. Letters sort by their base letter first (á next to a,
// ñ as a letter of its own between n and o), accents decide only between
// texts whose letters are the same, letter case never.
struct Weight
{
    quint32 primary;
    quint8 secondary;
};

// 0xC0..0xDF (and 0xE0..0xFF in lower case): base letter and accent.
//                               ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß
constexpr char kLatinBase[] = "aaaaaaaceeeeiiiidnooooo*ouuuuyts";
constexpr quint8 kLatinAccent[] = {2, 1, 3, 5, 4, 6, 7, 8, 2, 1, 3, 4, 2, 1, 3, 4,
                                   9, 0, 2, 1, 3, 5, 4, 0, 10, 2, 1, 3, 4, 1, 0, 11};

Weight weightOf(char32_t c)
{
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z')
            c += 32;
        return {quint32(c) * 8, 0};
    }
    if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) {
        if (c == 0xFF)
            return {quint32('y') * 8, 4};
        const int i = int(c >= 0xE0 ? c - 0xE0 : c - 0xC0);
        if (i == 17) // ñ
            return {quint32('n') * 8 + 4, 0};
        if (i == 30) // þ after z
            return {quint32('z') * 8 + 4, 0};
        return {quint32(kLatinBase[i]) * 8, kLatinAccent[i]};
    }
    return {(0x100 + quint32(fold(c))) * 8, 0};
}

const Weight kSpace = {quint32(' ') * 8, 0};

// Letter case and trailing blanks ignored, as SQL Server's default
// collation compares: the shorter text counts as padded with blanks.
int compareCiAs(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const unsigned char *pa = static_cast<const unsigned char *>(a);
    const unsigned char *pb = static_cast<const unsigned char *>(b);
    const unsigned char *ea = pa + trimmedLength(pa, lengthA);
    const unsigned char *eb = pb + trimmedLength(pb, lengthB);
    int accents = 0; // first accent difference, used when the letters agree
    while (pa < ea && pb < eb) {
        unsigned char ca = *pa;
        unsigned char cb = *pb;
        if ((ca | cb) < 0x80) { // the common case: two ASCII characters
            ++pa;
            ++pb;
            if (ca == cb)
                continue;
            if (ca >= 'A' && ca <= 'Z')
                ca = static_cast<unsigned char>(ca + 32);
            if (cb >= 'A' && cb <= 'Z')
                cb = static_cast<unsigned char>(cb + 32);
            if (ca != cb)
                return ca < cb ? -1 : 1;
            continue;
        }
        const Weight wa = weightOf(nextCodePoint(pa, ea));
        const Weight wb = weightOf(nextCodePoint(pb, eb));
        if (wa.primary != wb.primary)
            return wa.primary < wb.primary ? -1 : 1;
        if (accents == 0 && wa.secondary != wb.secondary)
            accents = wa.secondary < wb.secondary ? -1 : 1;
    }
    // One text is used up: the rest of the other is compared with blanks.
    const bool restIsA = pa < ea;
    const unsigned char *p = restIsA ? pa : pb;
    const unsigned char *end = restIsA ? ea : eb;
    while (p < end) {
        const Weight w = weightOf(nextCodePoint(p, end));
        if (w.primary != kSpace.primary)
            return (w.primary > kSpace.primary) == restIsA ? 1 : -1;
    }
    return accents;
}

// ---------------------------------------------------------------------------
// Values

struct Text
{
    const unsigned char *data = nullptr;
    int bytes = 0;
    std::string_view view() const { return {reinterpret_cast<const char *>(data), size_t(bytes)}; }
};

Text textOf(sqlite3_value *v)
{
    Text t;
    t.data = sqlite3_value_text(v);
    t.bytes = sqlite3_value_bytes(v);
    if (!t.data)
        t.bytes = 0;
    return t;
}

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

bool isNumber(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            return true;
    }
    return false;
}

void resultText(sqlite3_context *ctx, const char *text, qint64 bytes)
{
    sqlite3_result_text64(ctx, text, sqlite3_uint64(bytes), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void resultIso(sqlite3_context *ctx, const DateTime &dt)
{
    char buf[dates::kIsoMax];
    resultText(ctx, buf, dates::formatIso(dt, buf));
    sqlite3_result_subtype(ctx, kDateSubtype);
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A number written as text, as SQL Server reads it on an implicit
// conversion: blanks around, a sign, digits, a decimal point, an exponent.
// An empty text reads as 0.
struct Number
{
    bool isInteger = true;
    qint64 integer = 0;
    double real = 0;
};

bool parseNumber(std::string_view text, Number &out)
{
    const std::string_view s = trimBlanks(text);
    out = Number();
    if (s.empty())
        return true;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-')
        ++i;
    size_t digits = 0;
    bool integer = true;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        integer = false;
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        integer = false;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const size_t expStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == expStart)
            return false;
    }
    if (i != s.size())
        return false;
    char buf[64];
    if (s.size() >= sizeof buf)
        integer = false;
    const size_t n = std::min(s.size(), sizeof buf - 1);
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    if (integer) {
        errno = 0;
        const long long v = std::strtoll(buf, nullptr, 10);
        if (errno == 0) {
            out.integer = v;
            return true;
        }
    }
    out.isInteger = false;
    out.real = std::strtod(buf, nullptr);
    return true;
}

void conversionError(sqlite3_context *ctx, std::string_view text, const char *type)
{
    char buf[200];
    const int shown = int(std::min<size_t>(text.size(), 100));
    std::snprintf(buf, sizeof buf, "Conversion failed when converting the varchar value '%.*s' to data type %s.", shown,
                  text.data(), type);
    sqlite3_result_error(ctx, buf, -1);
}

void dateError(sqlite3_context *ctx)
{
    sqlite3_result_error(ctx, "Conversion failed when converting date and/or time from character string.", -1);
}

// SQL Server's error for a number that does not fit the type it is
// converted to (8115).
void overflowError(sqlite3_context *ctx, const char *type)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "Arithmetic overflow error converting expression to data type %s.", type);
    sqlite3_result_error(ctx, buf, -1);
}

// A number as days from 1900-01-01 (the fraction is the time), as SQL
// Server converts a number to datetime: false when the day lies outside
// datetime's years 1753 to 9999.
bool dateOfDays(double days, DateTime &out)
{
    constexpr double kFirst = -53690; // 1753-01-01
    constexpr double kEnd = 2958464;  // 10000-01-01
    if (!(days >= kFirst && days < kEnd))
        return false;
    const qint64 base = dates::daysFromCivil(1900, 1, 1) * 86400;
    out = dates::fromSeconds(base + qint64(std::llround(days * 86400.0)));
    return out.year >= 1753 && out.year <= 9999;
}

// A date from a value: ISO or regional text, or a number of days since
// 1900-01-01 (the fraction is the time), as SQL Server reads a number. A
// text under a date format other than dmy is read in that order.
bool dateOf(sqlite3_value *v, DateTime &out, dates::Order order = dates::Order::Dmy)
{
    if (isNumber(v))
        return dateOfDays(sqlite3_value_double(v), out);
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return false;
    if (order == dates::Order::Dmy || dates::parseStored(textOf(v).view(), out))
        return dates::parse(textOf(v).view(), out);
    const Text t = textOf(v);
    return dates::readAs(dates::Kind::DateTime2,
                         QString::fromUtf8(reinterpret_cast<const char *>(t.data), t.bytes), out, order)
           == dates::Reading::Date;
}

// The date argument of a date function: false, with SQL Server's error
// set, when it is no date (a number out of datetime's range overflows).
bool dateArgument(sqlite3_context *ctx, sqlite3_value *v, DateTime &out)
{
    if (dateOf(v, out, session(ctx).dateFormat))
        return true;
    if (isNumber(v))
        overflowError(ctx, "datetime");
    else
        dateError(ctx);
    return false;
}

// A function's text argument i as a Qt text.
QString qtText(sqlite3_value **argv, int i)
{
    const Text t = textOf(argv[i]);
    return QString::fromUtf8(reinterpret_cast<const char *>(t.data), t.bytes);
}

// SQL Server's error for a text the date type refuses.
void refuse(sqlite3_context *ctx, dates::Reading reading, dates::Kind kind, bool national)
{
    char message[128];
    sqlite3_result_error(ctx, dates::refusalMessage(reading, kind, national, message), -1);
}

// tsql_date(text, type[, source]): the text read as SQL Server reads it
// into the date type (DATEFORMAT dmy), or SQL Server's error for a text it
// refuses; source 'nvarchar' names the text's type in that error. The
// rewrite calls it for the literals that meet a date column.
void fnDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const dates::Kind kind = dates::kindOfType(qtText(argv, 1));
    const bool national = argc > 2 && qtText(argv, 2).compare(QLatin1String("nvarchar"), Qt::CaseInsensitive) == 0;
    DateTime dt;
    const dates::Reading reading =
        dates::readAs(kind == dates::Kind::None ? dates::Kind::DateTime : kind, qtText(argv, 0), dt,
                      session(ctx).dateFormat);
    if (reading == dates::Reading::Date)
        return resultIso(ctx, dt);
    refuse(ctx, reading, kind, national);
}

// tsql_asdate(value, type[, source]): a value of any type stored into a
// date type, as SQL Server converts it: a date (the stored form) keeps its
// moment, a text is read under DATEFORMAT dmy, a number counts days from
// 1900-01-01; the result is the type's value (rounded, or without its time)
// or SQL Server's error. The rewrite calls it where a value that is no date
// of the column's type reaches a date column, and with source 'dateadd' on
// what DATEADD gives a datetime or smalldatetime: a date past the type's
// range is then DATEADD's overflow (517).
void fnAsDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    dates::Kind kind = dates::kindOfType(qtText(argv, 1));
    if (kind == dates::Kind::None)
        kind = dates::Kind::DateTime;
    DateTime dt;
    dates::Reading reading = dates::Reading::Date;
    if (isNumber(argv[0])) {
        if (!dateOf(argv[0], dt) || !dates::fit(kind, dt))
            return overflowError(ctx, dates::typeName(kind));
    } else if (!dates::parseStored(textOf(argv[0]).view(), dt)) {
        reading = dates::readAs(kind, qtText(argv, 0), dt, session(ctx).dateFormat);
    }
    if (reading == dates::Reading::Date && !dates::fit(kind, dt)) {
        if (argc > 2 && qtText(argv, 2) == QLatin1String("dateadd")) {
            char buf[80];
            std::snprintf(buf, sizeof buf, "Adding a value to a '%s' column caused an overflow.", dates::typeName(kind));
            return sqlite3_result_error(ctx, buf, -1);
        }
        reading = dates::Reading::OutOfRange;
    }
    if (reading == dates::Reading::Date)
        return resultIso(ctx, dt);
    refuse(ctx, reading, kind, false);
}

// Byte offset of the character `index` (0-based) of UTF-8 text, or bytes
// when the text is shorter.
int byteOffset(const unsigned char *text, int bytes, qint64 index)
{
    int i = 0;
    while (i < bytes && index > 0) {
        ++i;
        while (i < bytes && (text[i] & 0xC0) == 0x80)
            ++i;
        --index;
    }
    return i;
}

qint64 charCount(const unsigned char *text, int bytes)
{
    qint64 n = 0;
    for (int i = 0; i < bytes; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

// ---------------------------------------------------------------------------
// The functions

void fnGetdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    DateTime dt;
    dt.year = local.tm_year + 1900;
    dt.month = local.tm_mon + 1;
    dt.day = local.tm_mday;
    dt.hour = local.tm_hour;
    dt.minute = local.tm_min;
    dt.second = local.tm_sec;
    resultIso(ctx, dt);
}

// @@TRANCOUNT and @@ERROR of the connection.
void fnTrancount(sqlite3_context *ctx, int, sqlite3_value **)
{
    const SessionOptions &options = session(ctx);
    sqlite3_result_int(ctx, options.transactions ? *options.transactions
                                                 : !sqlite3_get_autocommit(sqlite3_context_db_handle(ctx)));
}

void fnError(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, session(ctx).lastError);
}

void fnIsnull(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

// LEN: characters without the trailing blanks.
void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const Text t = textOf(argv[0]);
    sqlite3_result_int64(ctx, charCount(t.data, trimmedLength(t.data, t.bytes)));
}

// CHARINDEX(needle, text[, start]): 1-based position, 0 when absent; the
// search ignores letter case like the collation.
void fnCharindex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    CodePoints needle, text;
    const Text tn = textOf(argv[0]);
    const Text th = textOf(argv[1]);
    decode(tn.data, tn.bytes, needle);
    decode(th.data, th.bytes, text);
    qint64 start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
    if (start < 1)
        start = 1;
    if (needle.isEmpty())
        return sqlite3_result_int(ctx, 0);
    for (auto &c : needle)
        c = fold(c);
    // a start as large as a bigint goes finds nothing, with no overflow
    for (qint64 i = start - 1; i <= text.size() - needle.size(); ++i) {
        qsizetype j = 0;
        while (j < needle.size() && fold(text[i + j]) == needle[j])
            ++j;
        if (j == needle.size())
            return sqlite3_result_int64(ctx, i + 1);
    }
    sqlite3_result_int(ctx, 0);
}

// The characters of text from position first (1-based, may be below 1) for
// count characters, clipped to the text.
void resultChars(sqlite3_context *ctx, const Text &t, qint64 first, qint64 count)
{
    qint64 from = std::max<qint64>(first, 1);
    qint64 to; // exclusive
    if (__builtin_add_overflow(first, count, &to))
        to = std::numeric_limits<qint64>::max();
    if (to <= from)
        return resultText(ctx, "", 0);
    const int a = byteOffset(t.data, t.bytes, from - 1);
    const int b = a + byteOffset(t.data + a, t.bytes - a, to - from);
    resultText(ctx, reinterpret_cast<const char *>(t.data) + a, b - a);
}

void fnSubstring(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const qint64 length = sqlite3_value_int64(argv[2]);
    if (length < 0)
        return sqlite3_result_error(ctx, "Invalid length parameter passed to the substring function.", -1);
    resultChars(ctx, textOf(argv[0]), sqlite3_value_int64(argv[1]), length);
}

void fnLeft(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_error(ctx, "Invalid length parameter passed to the left function.", -1);
    resultChars(ctx, textOf(argv[0]), 1, n);
}

void fnRight(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_error(ctx, "Invalid length parameter passed to the right function.", -1);
    const Text t = textOf(argv[0]);
    const qint64 total = charCount(t.data, t.bytes);
    resultChars(ctx, t, std::max<qint64>(total - n + 1, 1), n);
}

void fnReplicate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0)
        return sqlite3_result_null(ctx);
    const Text t = textOf(argv[0]);
    if (t.bytes == 0)
        return resultText(ctx, "", 0);
    if (n > 100000000 / t.bytes)
        return sqlite3_result_error_toobig(ctx);
    const qint64 total = qint64(t.bytes) * n;
    char *out = static_cast<char *>(sqlite3_malloc64(sqlite3_uint64(total) + 1));
    if (!out)
        return sqlite3_result_error_nomem(ctx);
    for (qint64 i = 0; i < n; ++i)
        std::memcpy(out + i * t.bytes, t.data, size_t(t.bytes));
    sqlite3_result_text64(ctx, out, sqlite3_uint64(total), sqlite3_free, SQLITE_UTF8);
}

void fnSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const qint64 n = sqlite3_value_int64(argv[0]);
    if (n < 0)
        return sqlite3_result_null(ctx);
    if (n > 100000000)
        return sqlite3_result_error_toobig(ctx);
    char *out = static_cast<char *>(sqlite3_malloc64(sqlite3_uint64(n) + 1));
    if (!out)
        return sqlite3_result_error_nomem(ctx);
    std::memset(out, ' ', size_t(n));
    sqlite3_result_text64(ctx, out, sqlite3_uint64(n), sqlite3_free, SQLITE_UTF8);
}

template<bool Upper>
void fnCase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const Text t = textOf(argv[0]);
    bool ascii = true;
    for (int i = 0; i < t.bytes && ascii; ++i)
        ascii = t.data[i] < 0x80;
    if (!ascii) {
        const QString s = QString::fromUtf8(reinterpret_cast<const char *>(t.data), t.bytes);
        const QByteArray out = (Upper ? s.toUpper() : s.toLower()).toUtf8();
        return resultText(ctx, out.constData(), out.size());
    }
    char *out = static_cast<char *>(sqlite3_malloc64(sqlite3_uint64(t.bytes) + 1));
    if (!out)
        return sqlite3_result_error_nomem(ctx);
    for (int i = 0; i < t.bytes; ++i) {
        char c = char(t.data[i]);
        if (Upper && c >= 'a' && c <= 'z')
            c = char(c - 32);
        else if (!Upper && c >= 'A' && c <= 'Z')
            c = char(c + 32);
        out[i] = c;
    }
    sqlite3_result_text64(ctx, out, sqlite3_uint64(t.bytes), sqlite3_free, SQLITE_UTF8);
}

// STR(x[, length[, decimals]]): right-aligned in length characters; fewer
// decimals when they do not fit, asterisks when the whole part does not.
void fnStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const double x = sqlite3_value_double(argv[0]);
    const qint64 length = argc > 1 ? sqlite3_value_int64(argv[1]) : 10;
    qint64 decimals = argc > 2 ? sqlite3_value_int64(argv[2]) : 0;
    if (length <= 0 || length > 8000 || decimals < 0)
        return sqlite3_result_null(ctx);
    decimals = std::min<qint64>(decimals, 16);
    char buf[400];
    int n = 0;
    for (;;) {
        n = std::snprintf(buf, sizeof buf, "%.*f", int(decimals), roundDecimal(x, int(decimals), false));
        if (n <= length || decimals == 0)
            break;
        --decimals;
    }
    QByteArray out;
    if (n < 0 || n > length)
        out = QByteArray(int(length), '*');
    else
        out = QByteArray(int(length - n), ' ') + QByteArray(buf, n);
    resultText(ctx, out.constData(), out.size());
}

void fnIsnumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_int(ctx, 0);
    if (isNumber(argv[0]))
        return sqlite3_result_int(ctx, 1);
    std::string_view s = trimBlanks(textOf(argv[0]).view());
    if (!s.empty() && s.front() == '$')
        s.remove_prefix(1);
    Number n;
    sqlite3_result_int(ctx, !s.empty() && parseNumber(s, n) ? 1 : 0);
}

template<int Part>
void fnDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    DateTime dt;
    if (!dateArgument(ctx, argv[0], dt))
        return;
    sqlite3_result_int(ctx, Part == 0 ? dt.year : (Part == 1 ? dt.month : dt.day));
}

// The date at midnight.
void fnSoloFecha(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    DateTime dt;
    if (!dateArgument(ctx, argv[0], dt))
        return;
    dt.hour = dt.minute = dt.second = dt.msec = 0;
    resultIso(ctx, dt);
}

enum class Unit { Year, Quarter, Month, Day, Week, Hour, Minute, Second, Millisecond, Unknown };

// The unit DATEADD and DATEDIFF count in: the day of the year and the
// weekday count days.
Unit unitOf(sqlite3_value *v)
{
    switch (dates::datePartOf(textOf(v).view())) {
    case dates::DatePart::Year:
        return Unit::Year;
    case dates::DatePart::Quarter:
        return Unit::Quarter;
    case dates::DatePart::Month:
        return Unit::Month;
    case dates::DatePart::DayOfYear:
    case dates::DatePart::Day:
    case dates::DatePart::Weekday:
        return Unit::Day;
    case dates::DatePart::Week:
        return Unit::Week;
    case dates::DatePart::Hour:
        return Unit::Hour;
    case dates::DatePart::Minute:
        return Unit::Minute;
    case dates::DatePart::Second:
        return Unit::Second;
    case dates::DatePart::Millisecond:
        return Unit::Millisecond;
    default:
        return Unit::Unknown;
    }
}

void unitError(sqlite3_context *ctx, sqlite3_value *v)
{
    char buf[120];
    const Text t = textOf(v);
    std::snprintf(buf, sizeof buf, "'%.*s' is not a recognized datepart option.", std::min(t.bytes, 40),
                  reinterpret_cast<const char *>(t.data));
    sqlite3_result_error(ctx, buf, -1);
}

// The date of DATEPART and DATENAME: a date as the engine stores it, a
// number of days from 1900-01-01, or a text read as datetime2 under
// DATEFORMAT dmy; false, with SQL Server's error set, when it is no date.
bool datePartDate(sqlite3_context *ctx, sqlite3_value *v, DateTime &dt)
{
    if (isNumber(v) ? dateOf(v, dt) : dates::parseStored(textOf(v).view(), dt))
        return true;
    if (isNumber(v)) {
        sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type datetime.", -1);
        return false;
    }
    const dates::Reading reading = dates::readAs(dates::Kind::DateTime2, qtText(&v, 0), dt, session(ctx).dateFormat);
    if (reading == dates::Reading::Date)
        return true;
    refuse(ctx, reading, dates::Kind::DateTime2, false);
    return false;
}

// DATEPART(part, date) as an integer, DATENAME(part, date) as text.
template<bool Name>
void fnDatePartOf(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const dates::DatePart part = dates::datePartOf(textOf(argv[0]).view());
    if (part == dates::DatePart::Unknown)
        return unitError(ctx, argv[0]);
    if (isNull(argv[1]))
        return sqlite3_result_null(ctx);
    DateTime dt;
    if (!datePartDate(ctx, argv[1], dt))
        return;
    if (!Name)
        return sqlite3_result_int64(ctx, dates::datePartValue(part, dt, session(ctx).dateFirst));
    char text[16];
    resultText(ctx, text, dates::datePartText(part, dt, text));
}

// DATEADD(part, n, date): n is cut to a whole number, which must fit an
// int, as SQL Server does; the milliseconds stay.
void fnDateadd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    const Unit unit = unitOf(argv[0]);
    if (unit == Unit::Unknown)
        return unitError(ctx, argv[0]);
    const double number = std::trunc(sqlite3_value_double(argv[1]));
    if (!(number >= -2147483648.0 && number <= 2147483647.0))
        return overflowError(ctx, "int");
    DateTime dt;
    if (!dateArgument(ctx, argv[2], dt))
        return;
    const qint64 n = qint64(number);
    const char *const overflow = "Adding a value to a 'datetime' column caused an overflow.";
    if (unit == Unit::Year || unit == Unit::Quarter || unit == Unit::Month) {
        const qint64 months = unit == Unit::Year ? n * 12 : (unit == Unit::Quarter ? n * 3 : n);
        const qint64 index = qint64(dt.year) * 12 + (dt.month - 1) + months;
        if (index < 12 || index >= 10000 * 12)
            return sqlite3_result_error(ctx, overflow, -1);
        dt.year = int(index / 12);
        dt.month = int(index % 12) + 1;
        dt.day = std::min(dt.day, dates::daysInMonth(dt.year, dt.month));
        return resultIso(ctx, dt);
    }
    qint64 unitMs = 1;
    switch (unit) {
    case Unit::Day:
        unitMs = 86400000;
        break;
    case Unit::Week:
        unitMs = 7 * 86400000LL;
        break;
    case Unit::Hour:
        unitMs = 3600000;
        break;
    case Unit::Minute:
        unitMs = 60000;
        break;
    case Unit::Second:
        unitMs = 1000;
        break;
    default:
        break;
    }
    // At most 2^31 weeks in milliseconds: far inside 64 bits.
    const qint64 ms = dt.msec + n * unitMs;
    const qint64 seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    DateTime out = dates::fromSeconds(dates::toSeconds(dt) + seconds);
    out.msec = int(ms - seconds * 1000);
    if (out.year < 1 || out.year > 9999)
        return sqlite3_result_error(ctx, overflow, -1);
    resultIso(ctx, out);
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// DATEDIFF(part, start, end): the number of part boundaries crossed.
void fnDatediff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    const Unit unit = unitOf(argv[0]);
    if (unit == Unit::Unknown)
        return unitError(ctx, argv[0]);
    DateTime a, b;
    if (!dateArgument(ctx, argv[1], a) || !dateArgument(ctx, argv[2], b))
        return;
    const qint64 sa = dates::toSeconds(a);
    const qint64 sb = dates::toSeconds(b);
    qint64 result = 0;
    switch (unit) {
    case Unit::Year:
        result = b.year - a.year;
        break;
    case Unit::Quarter:
        result = (qint64(b.year) * 4 + (b.month - 1) / 3) - (qint64(a.year) * 4 + (a.month - 1) / 3);
        break;
    case Unit::Month:
        result = (qint64(b.year) * 12 + b.month) - (qint64(a.year) * 12 + a.month);
        break;
    case Unit::Day:
        result = dates::daysFromCivil(b.year, b.month, b.day) - dates::daysFromCivil(a.year, a.month, a.day);
        break;
    case Unit::Week: // weeks start on Sunday; 1970-01-04 was one
        result = floorDiv(dates::daysFromCivil(b.year, b.month, b.day) - 3, 7)
            - floorDiv(dates::daysFromCivil(a.year, a.month, a.day) - 3, 7);
        break;
    case Unit::Hour:
        result = floorDiv(sb, 3600) - floorDiv(sa, 3600);
        break;
    case Unit::Minute:
        result = floorDiv(sb, 60) - floorDiv(sa, 60);
        break;
    case Unit::Second:
        result = sb - sa;
        break;
    case Unit::Millisecond:
        result = (sb - sa) * 1000 + (b.msec - a.msec);
        break;
    case Unit::Unknown:
        break;
    }
    // DATEDIFF counts in an int (535 past it)
    if (result < std::numeric_limits<qint32>::min() || result > std::numeric_limits<qint32>::max())
        return sqlite3_result_error(ctx,
                                    "The datediff function resulted in an overflow. The number of dateparts separating "
                                    "two date/time instances is too large. Try to use datediff with a less precise "
                                    "datepart.",
                                    -1);
    sqlite3_result_int64(ctx, result);
}

// --- CONVERT ---------------------------------------------------------------

enum class TypeKind { Text, Integer, Decimal, Float, Date, DateTime, SmallDateTime, Bit, Unknown };

struct TargetType
{
    TypeKind kind = TypeKind::Unknown;
    int length = 30;   // text: characters (-1 = no limit)
    double asked = 0;     // text: the length as written
    bool tooLong = false; // text: a length past the type's maximum
    int precision = 18; // decimal: digits in all
    int scale = 0;     // decimal: digits after the point
    qint64 lowest = 0;  // whole number: its range
    qint64 highest = 0;
    bool padded = false; // char/nchar
    char name[24] = {};
};

TargetType parseType(std::string_view text)
{
    TargetType t;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    size_t n = 0;
    while (i < text.size() && n + 1 < sizeof t.name && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
        const char c = text[i++];
        t.name[n++] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
    t.name[n] = '\0';
    int args[2] = {-1, -1};
    int count = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i < text.size() && text[i] == '(') {
        ++i;
        while (i < text.size() && text[i] != ')' && count < 2) {
            while (i < text.size() && (text[i] == ' ' || text[i] == ','))
                ++i;
            if (i < text.size() && (text[i] == 'm' || text[i] == 'M')) { // (max)
                args[count++] = 0;
                while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])))
                    ++i;
                continue;
            }
            int v = 0;
            bool any = false;
            double written = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                written = written * 10 + (text[i] - '0');
                // past any type's maximum: kept at a bound
                v = std::min(v * 10 + (text[i++] - '0'), 100000000);
                any = true;
            }
            if (count == 0)
                t.asked = written;
            if (!any)
                break;
            args[count++] = v;
        }
    }
    const std::string_view name(t.name, n);
    if (name == "varchar" || name == "nvarchar" || name == "char" || name == "nchar" || name == "text"
        || name == "ntext" || name == "sysname") {
        t.kind = TypeKind::Text;
        t.padded = name == "char" || name == "nchar";
        if (args[0] == 0 || name == "text" || name == "ntext")
            t.length = -1;
        else if (args[0] > 0)
            t.length = args[0];
        t.tooLong = t.length > (name[0] == 'n' ? 4000 : 8000);
    } else if (name == "int" || name == "integer" || name == "bigint" || name == "smallint" || name == "tinyint") {
        t.kind = TypeKind::Integer;
        t.lowest = name == "bigint" ? std::numeric_limits<qint64>::min()
                   : name == "smallint" ? -32768
                   : name == "tinyint"  ? 0
                                        : -2147483648LL;
        t.highest = name == "bigint" ? std::numeric_limits<qint64>::max()
                    : name == "smallint" ? 32767
                    : name == "tinyint"  ? 255
                                         : 2147483647LL;
    } else if (name == "decimal" || name == "numeric") {
        t.kind = TypeKind::Decimal;
        t.precision = args[0] > 0 ? std::min(args[0], 38) : 18;
        t.scale = args[1] > 0 ? std::min(args[1], t.precision) : 0;
    } else if (name == "money" || name == "smallmoney") {
        t.kind = TypeKind::Decimal;
        t.precision = name == "money" ? 19 : 10;
        t.scale = 4;
    } else if (name == "float" || name == "real") {
        t.kind = TypeKind::Float;
    } else if (name == "date") {
        t.kind = TypeKind::Date;
    } else if (name == "datetime" || name == "datetime2") {
        t.kind = TypeKind::DateTime;
    } else if (name == "smalldatetime") {
        t.kind = TypeKind::SmallDateTime;
    } else if (name == "bit") {
        t.kind = TypeKind::Bit;
    }
    return t;
}

// A date written in one of SQL Server's numbered styles.
int formatStyle(const DateTime &d, int style, char *out)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int yy = d.year % 100;
    switch (style) {
    case 1:
        return std::sprintf(out, "%02d/%02d/%02d", d.month, d.day, yy);
    case 101:
        return std::sprintf(out, "%02d/%02d/%04d", d.month, d.day, d.year);
    case 3:
        return std::sprintf(out, "%02d/%02d/%02d", d.day, d.month, yy);
    case 103:
        return std::sprintf(out, "%02d/%02d/%04d", d.day, d.month, d.year);
    case 4:
        return std::sprintf(out, "%02d.%02d.%02d", d.day, d.month, yy);
    case 104:
        return std::sprintf(out, "%02d.%02d.%04d", d.day, d.month, d.year);
    case 5:
        return std::sprintf(out, "%02d-%02d-%02d", d.day, d.month, yy);
    case 105:
        return std::sprintf(out, "%02d-%02d-%04d", d.day, d.month, d.year);
    case 8:
    case 24:
    case 108:
        return std::sprintf(out, "%02d:%02d:%02d", d.hour, d.minute, d.second);
    case 10:
        return std::sprintf(out, "%02d-%02d-%02d", d.month, d.day, yy);
    case 110:
        return std::sprintf(out, "%02d-%02d-%04d", d.month, d.day, d.year);
    case 11:
        return std::sprintf(out, "%02d/%02d/%02d", yy, d.month, d.day);
    case 111:
        return std::sprintf(out, "%04d/%02d/%02d", d.year, d.month, d.day);
    case 12:
        return std::sprintf(out, "%02d%02d%02d", yy, d.month, d.day);
    case 112:
        return std::sprintf(out, "%04d%02d%02d", d.year, d.month, d.day);
    case 21:
    case 25:
    case 121:
        return std::sprintf(out, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month, d.day, d.hour, d.minute,
                            d.second, d.msec);
    case 23:
        return std::sprintf(out, "%04d-%02d-%02d", d.year, d.month, d.day);
    case 126:
        return std::sprintf(out, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
    case 0:
    case 100: {
        const int h12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
        return std::sprintf(out, "%s %2d %04d %2d:%02d%s", months[d.month - 1], d.day, d.year, h12, d.minute,
                            d.hour < 12 ? "AM" : "PM");
    }
    default: // 20, 120 and any other style: the ODBC canonical form
        return std::sprintf(out, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
    }
}

// A text value cut or padded to the target's length.
void resultSized(sqlite3_context *ctx, const TargetType &type, const char *text, int bytes)
{
    if (type.length < 0)
        return resultText(ctx, text, bytes);
    const unsigned char *u = reinterpret_cast<const unsigned char *>(text);
    const int cut = byteOffset(u, bytes, type.length);
    if (!type.padded)
        return resultText(ctx, text, cut);
    const qint64 chars = charCount(u, cut);
    QByteArray out(text, cut);
    out.append(QByteArray(int(type.length - chars), ' '));
    resultText(ctx, out.constData(), out.size());
}

// A whole number written as text, as SQL Server converts a text into a
// whole-number type: blanks around, a sign, digits; an empty text is 0.
// False for any other text; `past` when it is past 64 bits.
bool wholeText(std::string_view text, qint64 &out, bool &past)
{
    const std::string_view s = trimBlanks(text);
    out = 0;
    past = false;
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i == s.size())
        return i == 0; // a sign alone is no number
    quint64 v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        const quint64 digit = quint64(s[i] - '0');
        if (v > (std::numeric_limits<quint64>::max() - digit) / 10)
            past = true;
        else
            v = v * 10 + digit;
    }
    past = past || v > (quint64(1) << 63) - (negative ? 0 : 1);
    if (!past)
        out = negative ? qint64(0 - v) : qint64(v);
    return true;
}

void wholeTextError(sqlite3_context *ctx, std::string_view text, const TargetType &type)
{
    if (std::string_view(type.name) == "bigint")
        return sqlite3_result_error(ctx, "Error converting data type varchar to bigint.", -1);
    conversionError(ctx, text, std::string_view(type.name) == "integer" ? "int" : type.name);
}

// A text that holds a whole number past the type's range.
void wholeTextOverflow(sqlite3_context *ctx, std::string_view text, const TargetType &type)
{
    const std::string_view name(type.name);
    if (name == "bigint")
        return sqlite3_result_error(ctx, "Error converting data type varchar to bigint.", -1);
    char buf[200];
    const int shown = int(std::min<size_t>(text.size(), 100));
    if (name == "smallint" || name == "tinyint")
        std::snprintf(buf, sizeof buf,
                      "The conversion of the varchar value '%.*s' overflowed an %s column. Use a larger integer "
                      "column.",
                      shown, text.data(), name == "smallint" ? "INT2" : "INT1");
    else
        std::snprintf(buf, sizeof buf, "The conversion of the varchar value '%.*s' overflowed an int column.", shown,
                      text.data());
    sqlite3_result_error(ctx, buf, -1);
}

// A text with a decimal's shape: blanks around, a sign, digits with one
// decimal point; no exponent, and an empty text is no number.
bool decimalShape(std::string_view text)
{
    const std::string_view s = trimBlanks(text);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            ++digits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits > 0;
}

// Whether the exact value fits decimal(p, s) (its scale s already) or the
// range of money and smallmoney.
bool fitsDecimalType(const ExactDecimal &d, const TargetType &type)
{
    const std::string_view name(type.name);
    if (name == "money" || name == "smallmoney") {
        const bool small = name == "smallmoney";
        static const ExactDecimal lowest = *ExactDecimal::fromText("-922337203685477.5808");
        static const ExactDecimal highest = *ExactDecimal::fromText("922337203685477.5807");
        static const ExactDecimal smallLowest = *ExactDecimal::fromText("-214748.3648");
        static const ExactDecimal smallHighest = *ExactDecimal::fromText("214748.3647");
        return ExactDecimal::compare(d, small ? smallLowest : lowest) >= 0
               && ExactDecimal::compare(d, small ? smallHighest : highest) <= 0;
    }
    return d.fitsPrecision(type.precision);
}

// A value converted into decimal(p, s) as SQL Server converts it: the exact
// value (a double by its shortest digits) rounded half away from zero to s
// decimals, an overflow (8115) past p - s whole digits, a text that is no
// decimal refused (8114).
void resultDecimal(sqlite3_context *ctx, sqlite3_value *v, const TargetType &type)
{
    const std::string_view name(type.name);
    const bool money = name == "money" || name == "smallmoney";
    const char *to = money ? type.name : "numeric";
    const auto overflow = [&](const char *from) {
        char buf[100];
        std::snprintf(buf, sizeof buf, "Arithmetic overflow error converting %s to data type %s.", from, to);
        sqlite3_result_error(ctx, buf, -1);
    };
    const int storage = sqlite3_value_type(v);
    if (storage == SQLITE_INTEGER) {
        const qint64 whole = sqlite3_value_int64(v);
        const auto d = ExactDecimal::fromInteger(whole).rescaled(type.scale);
        if (!d || !fitsDecimalType(*d, type))
            return overflow("int");
        return sqlite3_result_int64(ctx, whole);
    }
    std::optional<ExactDecimal> exact;
    const char *from = "numeric";
    if (storage == SQLITE_FLOAT) {
        exact = ExactDecimal::fromDouble(sqlite3_value_double(v));
    } else {
        const std::string_view text = textOf(v).view();
        if (!decimalShape(text))
            return sqlite3_result_error(ctx, "Error converting data type varchar to numeric.", -1);
        exact = ExactDecimal::fromText(text);
        from = "varchar";
    }
    if (exact)
        exact = exact->rescaled(type.scale);
    if (!exact || !fitsDecimalType(*exact, type))
        return overflow(from);
    std::int64_t whole = 0;
    if (exact->toInt64PastDoubles(whole))
        return sqlite3_result_int64(ctx, whole); // no double holds it
    sqlite3_result_double(ctx, exact->toDouble());
}

// CONVERT('type', value[, style]); CAST(value AS type) comes here too.
void fnConvert(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const TargetType type = parseType(textOf(argv[0]).view());
    if (type.kind == TypeKind::Unknown) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "Type %s is not a defined system type.", type.name);
        return sqlite3_result_error(ctx, buf, -1);
    }
    if (type.tooLong) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "The size (%.0f) given to the type '%s' exceeds the maximum allowed for any data type (%d).",
                      type.asked, type.name, type.name[0] == 'n' ? 4000 : 8000);
        return sqlite3_result_error(ctx, buf, -1);
    }
    sqlite3_value *v = argv[1];
    if (isNull(v))
        return sqlite3_result_null(ctx);
    const bool hasStyle = argc > 2 && !isNull(argv[2]);
    const int style = hasStyle ? int(sqlite3_value_int64(argv[2])) : 0;
    const int valueType = sqlite3_value_type(v);

    switch (type.kind) {
    case TypeKind::Text: {
        DateTime dt;
        if (hasStyle && valueType == SQLITE_TEXT && dates::parse(textOf(v).view(), dt)) {
            char buf[64];
            const int n = formatStyle(dt, style, buf);
            return resultSized(ctx, type, buf, n);
        }
        const Text t = textOf(v);
        return resultSized(ctx, type, reinterpret_cast<const char *>(t.data), t.bytes);
    }
    case TypeKind::Integer: {
        // a decimal or a float loses its fraction; what the type does not
        // hold overflows
        qint64 whole;
        if (valueType == SQLITE_INTEGER) {
            whole = sqlite3_value_int64(v);
        } else if (valueType == SQLITE_FLOAT) {
            const double x = std::trunc(sqlite3_value_double(v));
            if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0))
                return overflowError(ctx, type.name);
            whole = qint64(x);
        } else {
            const std::string_view s = textOf(v).view();
            bool past = false;
            if (!wholeText(s, whole, past))
                return wholeTextError(ctx, s, type);
            if (past || whole < type.lowest || whole > type.highest)
                return wholeTextOverflow(ctx, s, type);
        }
        if (whole < type.lowest || whole > type.highest)
            return overflowError(ctx, type.name);
        return sqlite3_result_int64(ctx, whole);
    }
    case TypeKind::Decimal:
        return resultDecimal(ctx, v, type);
    case TypeKind::Float: {
        double x;
        if (valueType == SQLITE_INTEGER) {
            return sqlite3_result_int64(ctx, sqlite3_value_int64(v));
        } else if (valueType == SQLITE_FLOAT) {
            x = sqlite3_value_double(v);
        } else {
            Number n;
            const std::string_view s = textOf(v).view();
            if (!parseNumber(s, n))
                return sqlite3_result_error(ctx, "Error converting data type varchar to float.", -1);
            if (n.isInteger)
                return sqlite3_result_int64(ctx, n.integer);
            x = n.real;
        }
        return sqlite3_result_double(ctx, x);
    }
    case TypeKind::Date:
    case TypeKind::DateTime:
    case TypeKind::SmallDateTime: {
        const dates::Kind kind = dates::kindOfType(QString::fromLatin1(type.name));
        DateTime dt;
        bool ok;
        if (valueType == SQLITE_TEXT && hasStyle && (style == 1 || style == 101)) {
            // month first: read as day first with the two swapped
            const std::string_view s = trimBlanks(textOf(v).view());
            const size_t a = s.find('/');
            const size_t b = a == std::string_view::npos ? a : s.find('/', a + 1);
            ok = b != std::string_view::npos && b < 64;
            if (ok) {
                char buf[96];
                const int n = std::snprintf(buf, sizeof buf, "%.*s/%.*s%.*s", int(b - a - 1), s.data() + a + 1, int(a),
                                            s.data(), int(s.size() - b), s.data() + b);
                ok = n > 0 && n < int(sizeof buf) && dates::parse(std::string_view(buf, size_t(n)), dt);
            }
        } else if (valueType == SQLITE_TEXT && !dates::parseStored(textOf(v).view(), dt)) {
            // a text read as SQL Server reads it into the type
            const dates::Reading reading = dates::readAs(kind, qtText(argv, 1), dt, session(ctx).dateFormat);
            if (reading != dates::Reading::Date)
                return refuse(ctx, reading, kind, false);
            ok = true;
        } else if (isNumber(v)) {
            if (!dateOf(v, dt))
                return overflowError(ctx, type.name);
            ok = true;
        } else {
            ok = dateOf(v, dt);
        }
        if (!ok)
            return dateError(ctx);
        if (!dates::fit(kind, dt))
            return refuse(ctx, dates::Reading::OutOfRange, kind, false);
        return resultIso(ctx, dt);
    }
    case TypeKind::Bit: {
        if (isNumber(v))
            return sqlite3_result_int(ctx, sqlite3_value_double(v) != 0 ? 1 : 0);
        const std::string_view s = trimBlanks(textOf(v).view());
        if (s.size() == 4 && QByteArray(s.data(), 4).compare("true", Qt::CaseInsensitive) == 0)
            return sqlite3_result_int(ctx, 1);
        if (s.size() == 5 && QByteArray(s.data(), 5).compare("false", Qt::CaseInsensitive) == 0)
            return sqlite3_result_int(ctx, 0);
        Number n;
        if (!parseNumber(s, n))
            return conversionError(ctx, s, "bit");
        return sqlite3_result_int(ctx, (n.isInteger ? n.integer != 0 : n.real != 0) ? 1 : 0);
    }
    case TypeKind::Unknown:
        break;
    }
}

// --- binary + --------------------------------------------------------------

bool looksLikeIsoDate(std::string_view s)
{
    if (s.size() != 10 && s.size() < 19)
        return false;
    for (size_t i = 0; i < 10; ++i) {
        const bool dash = (i == 4 || i == 7);
        if (dash != (s[i] == '-') || (!dash && (s[i] < '0' || s[i] > '9')))
            return false;
    }
    return s.size() == 10 || s[10] == ' ' || s[10] == 'T';
}

void addNumbers(sqlite3_context *ctx, sqlite3_value *a, sqlite3_value *b)
{
    if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
        qint64 sum;
        if (!__builtin_add_overflow(sqlite3_value_int64(a), sqlite3_value_int64(b), &sum))
            return sqlite3_result_int64(ctx, sum);
    }
    sqlite3_result_double(ctx, sqlite3_value_double(a) + sqlite3_value_double(b));
}

// SQL Server's + decided by the operands: NULL gives NULL; two texts are
// joined; a number added to a date (ISO text) adds days; a number added to
// anything else adds, the text read as a number (an error when it is none).
void fnAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *a = argv[0];
    sqlite3_value *b = argv[1];
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        // SET CONCAT_NULL_YIELDS_NULL OFF: a text joined with NULL is the text.
        if (!session(ctx).concatNullYieldsNull && (ta == SQLITE_TEXT || tb == SQLITE_TEXT))
            return sqlite3_result_value(ctx, ta == SQLITE_TEXT ? a : b);
        return sqlite3_result_null(ctx);
    }
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT;
    const bool nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na && nb)
        return addNumbers(ctx, a, b);
    if (!na && !nb) {
        const Text x = textOf(a);
        const Text y = textOf(b);
        const qint64 total = qint64(x.bytes) + y.bytes;
        char *out = static_cast<char *>(sqlite3_malloc64(sqlite3_uint64(total) + 1));
        if (!out)
            return sqlite3_result_error_nomem(ctx);
        std::memcpy(out, x.data, size_t(x.bytes));
        std::memcpy(out + x.bytes, y.data, size_t(y.bytes));
        return sqlite3_result_text64(ctx, out, sqlite3_uint64(total), sqlite3_free, SQLITE_UTF8);
    }
    sqlite3_value *number = na ? a : b;
    const std::string_view other = textOf(na ? b : a).view();
    if (looksLikeIsoDate(other)) {
        DateTime dt;
        if (dates::parse(other, dt)) {
            const double days = sqlite3_value_double(number);
            if (!(std::fabs(days) < 4e6))
                return overflowError(ctx, "datetime");
            const qint64 seconds = std::llround(days * 86400.0);
            const DateTime out = dates::fromSeconds(dates::toSeconds(dt) + seconds);
            if (out.year < 1 || out.year > 9999)
                return sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type datetime.", -1);
            return resultIso(ctx, out);
        }
    }
    Number n;
    if (!parseNumber(other, n))
        return conversionError(ctx, other, sqlite3_value_type(number) == SQLITE_INTEGER ? "int" : "numeric");
    if (n.isInteger && sqlite3_value_type(number) == SQLITE_INTEGER) {
        qint64 sum;
        if (!__builtin_add_overflow(sqlite3_value_int64(number), n.integer, &sum))
            return sqlite3_result_int64(ctx, sum);
    }
    sqlite3_result_double(ctx, sqlite3_value_double(number) + (n.isInteger ? double(n.integer) : n.real));
}

// tsql_datemath(a, op, b, type): a + b or a - b (op '+' or '-') where a
// datetime or smalldatetime meets a number or another date, as SQL Server
// counts: each a number of days from 1900-01-01 (a date its day and the time
// as the fraction), the result that many days from 1900-01-01 as a value of
// the type. The rewrite calls it where its operands are dates or numbers
// already.
void fnDateMath(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    constexpr qint64 kBase = qint64(-25567) * 86400; // 1900-01-01 from 1970-01-01, in seconds
    const auto daysOf = [](sqlite3_value *v, double &out) {
        if (isNumber(v)) {
            out = sqlite3_value_double(v);
            return true;
        }
        DateTime dt;
        if (!dates::parseStored(textOf(v).view(), dt))
            return false;
        out = double(dates::toSeconds(dt) - kBase) / 86400.0 + dt.msec / 86400000.0;
        return true;
    };
    double a = 0;
    double b = 0;
    if (!daysOf(argv[0], a) || !daysOf(argv[2], b))
        return dateError(ctx);
    const bool minus = textOf(argv[1]).view() == "-";
    const double days = minus ? a - b : a + b;
    if (!(std::fabs(days) < 4e6))
        return sqlite3_result_error(ctx, "Adding a value to a 'datetime' column caused an overflow.", -1);
    const qint64 ms = std::llround(days * 86400000.0);
    DateTime out = dates::fromSeconds(kBase + (ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000)));
    out.msec = int(((ms % 1000) + 1000) % 1000);
    dates::Kind kind = dates::kindOfType(qtText(argv, 3));
    if (kind == dates::Kind::None)
        kind = dates::Kind::DateTime;
    if (!dates::fit(kind, out))
        return sqlite3_result_error(ctx, "Adding a value to a 'datetime' column caused an overflow.", -1);
    resultIso(ctx, out);
}

// --- division ---------------------------------------------------------------

void divideByZero(sqlite3_context *ctx)
{
    sqlite3_result_error(ctx, "Divide by zero error encountered.", -1);
}

// tsql_nonzero(x): x, or SQL Server's error when x is zero; the rewrite
// puts it round the divisor of a whole-number division or modulo, which
// the engine would answer with NULL.
void fnNonzero(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (!isNull(argv[0]) && sqlite3_value_double(argv[0]) == 0)
        return divideByZero(ctx);
    sqlite3_result_value(ctx, argv[0]);
}

// A number written with `scale` decimals ("12.500000") into buf, as SQL
// Server writes a decimal of that scale (the exact value a double holds, by
// its shortest digits, rounded half away from zero); its length.
int decimalDigits(sqlite3_value *v, int scale, char *buf, size_t size)
{
    std::optional<ExactDecimal> exact;
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        exact = ExactDecimal::fromInteger(sqlite3_value_int64(v)).rescaled(scale);
    else if (const auto d = ExactDecimal::fromDouble(sqlite3_value_double(v)))
        exact = d->rescaled(scale);
    const int n = exact ? std::snprintf(buf, size, "%s", exact->toString().c_str())
                        : std::snprintf(buf, size, "%.*f", scale, sqlite3_value_double(v));
    return std::clamp(n, 0, int(size) - 1);
}

// tsql_moneytext(x, style): money as CONVERT writes it in SQL Server's
// styles for money: 0 two decimals, 1 two decimals with a comma every three
// digits, 2 and 126 four decimals; NULL for a NULL style. Any other style
// is refused.
void fnMoneyText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    if (!isNumber(argv[0]))
        return sqlite3_result_value(ctx, argv[0]);
    const qint64 style = sqlite3_value_int64(argv[1]);
    if (style != 0 && style != 1 && style != 2 && style != 126) {
        char message[120];
        std::snprintf(message, sizeof message, "The embedded database cannot write money in style %lld.",
                      static_cast<long long>(style));
        return sqlite3_result_error(ctx, message, -1);
    }
    char digits[400];
    const int n = decimalDigits(argv[0], style == 2 || style == 126 ? 4 : 2, digits, sizeof digits);
    if (style != 1)
        return resultText(ctx, digits, n);
    // The whole digits in groups of three.
    const int sign = digits[0] == '-' ? 1 : 0;
    const char *point = static_cast<const char *>(std::memchr(digits, '.', size_t(n)));
    const int whole = (point ? int(point - digits) : n) - sign;
    char out[600];
    int o = 0;
    if (sign)
        out[o++] = '-';
    for (int i = 0; i < whole; ++i) {
        if (i > 0 && (whole - i) % 3 == 0)
            out[o++] = ',';
        out[o++] = digits[sign + i];
    }
    for (int i = sign + whole; i < n; ++i)
        out[o++] = digits[i];
    resultText(ctx, out, o);
}

// --- LIKE ------------------------------------------------------------------

quint32 sortKey(char32_t c)
{
    const Weight w = weightOf(c);
    return w.primary * 16 + w.secondary;
}

// One "[...]" class at pattern[p] (p on the "["); returns the index after
// its "]" and whether c is in it, or -1 when the class is not closed.
qsizetype matchClass(const CodePoints &pattern, qsizetype p, char32_t c, bool &in)
{
    qsizetype i = p + 1;
    bool negate = false;
    if (i < pattern.size() && pattern[i] == '^') {
        negate = true;
        ++i;
    }
    const char32_t fc = fold(c);
    const quint32 key = sortKey(c);
    bool found = false;
    bool first = true;
    while (i < pattern.size() && (pattern[i] != ']' || first)) {
        first = false;
        const char32_t lo = pattern[i];
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            const char32_t hi = pattern[i + 2];
            if (key >= sortKey(lo) && key <= sortKey(hi))
                found = true;
            i += 3;
        } else {
            if (fold(lo) == fc)
                found = true;
            ++i;
        }
    }
    if (i >= pattern.size())
        return -1;
    in = found != negate;
    return i + 1;
}

bool likeMatch(const CodePoints &pattern, const CodePoints &value, char32_t escape)
{
    qsizetype p = 0, v = 0;
    qsizetype starP = -1, starV = 0;
    while (v < value.size()) {
        if (p < pattern.size()) {
            const char32_t c = pattern[p];
            if (escape != 0 && c == escape && p + 1 < pattern.size()) {
                if (fold(pattern[p + 1]) == fold(value[v])) {
                    p += 2;
                    ++v;
                    continue;
                }
            } else if (c == '%') {
                starP = ++p;
                starV = v;
                continue;
            } else if (c == '_') {
                ++p;
                ++v;
                continue;
            } else if (c == '[') {
                bool in = false;
                const qsizetype next = matchClass(pattern, p, value[v], in);
                if (next >= 0) {
                    if (in) {
                        p = next;
                        ++v;
                        continue;
                    }
                } else if (fold(c) == fold(value[v])) {
                    ++p;
                    ++v;
                    continue;
                }
            } else if (fold(c) == fold(value[v])) {
                ++p;
                ++v;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        v = ++starV;
    }
    while (p < pattern.size() && pattern[p] == '%')
        ++p;
    return p == pattern.size();
}

// value LIKE pattern [ESCAPE e] as SQL Server matches it: letter case
// ignored, [abc], [a-z] and [^...] classes, blanks at the end of the value
// ignored.
void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const Text tp = textOf(argv[0]);
    const Text tv = textOf(argv[1]);
    char32_t escape = 0;
    if (argc > 2) {
        const Text te = textOf(argv[2]);
        CodePoints e;
        decode(te.data, te.bytes, e);
        if (e.size() != 1)
            return sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        escape = e[0];
    }
    CodePoints pattern, value;
    decode(tp.data, tp.bytes, pattern);
    decode(tv.data, trimmedLength(tv.data, tv.bytes), value);
    sqlite3_result_int(ctx, likeMatch(pattern, value, escape) ? 1 : 0);
}

// ---------------------------------------------------------------------------

struct Function
{
    const char *name;
    int args;
    bool deterministic;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
};

const Function kFunctions[] = {
    {"getdate", 0, false, fnGetdate},
    {"tsql_isnull", 2, true, fnIsnull},
    {"len", 1, true, fnLen},
    {"charindex", 2, true, fnCharindex},
    {"charindex", 3, true, fnCharindex},
    {"substring", 3, true, fnSubstring},
    {"tsql_left", 2, true, fnLeft},
    {"tsql_right", 2, true, fnRight},
    {"convert", 2, true, fnConvert},
    {"convert", 3, true, fnConvert},
    {"dateadd", 3, true, fnDateadd},
    {"datediff", 3, true, fnDatediff},
    {"datepart", 2, true, fnDatePartOf<false>},
    {"datename", 2, true, fnDatePartOf<true>},
    {"year", 1, true, fnDatePart<0>},
    {"month", 1, true, fnDatePart<1>},
    {"day", 1, true, fnDatePart<2>},
    {"fn_solo_fecha", 1, true, fnSoloFecha},
    {"tsql_date", 2, true, fnDate},
    {"tsql_date", 3, true, fnDate},
    {"tsql_asdate", 2, true, fnAsDate},
    {"tsql_asdate", 3, true, fnAsDate},
    {"str", 1, true, fnStr},
    {"str", 2, true, fnStr},
    {"str", 3, true, fnStr},
    {"replicate", 2, true, fnReplicate},
    {"space", 1, true, fnSpace},
    {"upper", 1, true, fnCase<true>},
    {"lower", 1, true, fnCase<false>},
    {"isnumeric", 1, true, fnIsnumeric},
    {"tsql_add", 2, true, fnAdd},
    {"tsql_datemath", 4, true, fnDateMath},
    {"tsql_nonzero", 1, true, fnNonzero},
    {"tsql_moneytext", 2, true, fnMoneyText},
    {"tsql_trancount", 0, false, fnTrancount},
    {"tsql_error", 0, false, fnError},
    {"like", 2, true, fnLike},
    {"like", 3, true, fnLike},
};

} // namespace

int registerExtensions(sqlite3 *db, const SessionOptions *session)
{
    int rc = sqlite3_create_collation_v2(db, kCollationName, SQLITE_UTF8, nullptr, compareCiAs, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    for (const Function &f : kFunctions) {
        int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS : 0);
#ifdef SQLITE_RESULT_SUBTYPE
        flags |= SQLITE_RESULT_SUBTYPE; // engines from 3.45 on drop an undeclared subtype
#endif
        rc = sqlite3_create_function_v2(db, f.name, f.args, flags, const_cast<SessionOptions *>(session), f.fn,
                                        nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    return registerDecimalFunctions(db);
}

} // namespace ado::sqlite

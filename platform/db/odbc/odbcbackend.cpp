#include "platform/db/odbc/odbcbackend.h"

#include "platform/db/adoconst.h"
#include "platform/db/batchsplit.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QTime>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <dlfcn.h>
#include <langinfo.h>
#include <link.h>

#include <algorithm>
#include <clocale>
#include <limits>
#include <utility>

// Text crosses the driver manager as UTF-16 through the "W" entry points.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC must use 2-byte SQLWCHAR");

namespace ado::odbc {

namespace {

constexpr int kSqlSsTime2 = -154; // SQL Server time(n) as FreeTDS reports it
constexpr qint32 kNativeNoTransaction = 3903; // ROLLBACK without a transaction
constexpr qint32 kMaxLength = std::numeric_limits<qint32>::max();

bool needsQuoting(const QString &value)
{
    if (value.isEmpty())
        return false;
    return value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) || value.contains(QLatin1Char('}'))
           || value.front().isSpace() || value.back().isSpace();
}

// A value in braces, inner closing braces doubled.
QString braced(const QString &value)
{
    QString inner = value;
    inner.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

} // namespace

QString quoteValue(const QString &value)
{
    return needsQuoting(value) ? braced(value) : value;
}

std::optional<QString> freeTdsValue(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.startsWith(QLatin1Char('{')))
        return value;
    if (value.contains(QLatin1Char('}')))
        return std::nullopt;
    return QLatin1Char('{') + value + QLatin1Char('}');
}

SqlServerLogin sqlServerLogin(const QString &server, const QString &database, const QString &user,
                              const QString &password)
{
    QString host = server.trimmed();
    if (host.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        host = host.mid(4).trimmed();
    QString port;
    const qsizetype comma = host.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma).trimmed();
    }
    // "(local)" and "." name this machine; an instance name may follow.
    const qsizetype slash = host.indexOf(QLatin1Char('\\'));
    const QString machine = slash < 0 ? host : host.left(slash);
    if (machine == QLatin1String(".") || machine.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("localhost") + (slash < 0 ? QString() : host.mid(slash));

    std::vector<std::pair<QString, QString>> entries = {{QStringLiteral("Driver"), QStringLiteral("FreeTDS")},
                                                        {QStringLiteral("Server"), host}};
    if (!port.isEmpty())
        entries.emplace_back(QStringLiteral("Port"), port);
    entries.emplace_back(QStringLiteral("Database"), database);
    entries.emplace_back(QStringLiteral("UID"), user);
    entries.emplace_back(QStringLiteral("PWD"), password);
    entries.emplace_back(QStringLiteral("TDS_Version"), QStringLiteral("7.4"));

    SqlServerLogin login;
    for (const auto &[key, value] : entries) {
        const std::optional<QString> written = freeTdsValue(value);
        if (!written) {
            login.text.clear();
            // The data source carries all but the login.
            for (const auto &entry : entries) {
                if (entry.first != QLatin1String("UID") && entry.first != QLatin1String("PWD"))
                    login.dataSource.push_back(entry);
            }
            return login;
        }
        login.text += key + QLatin1Char('=') + *written + QLatin1Char(';');
    }
    return login;
}

QString oracleConnectionText(const QString &dataSource, const QString &user, const QString &password)
{
    QString driver = qEnvironmentVariable("RC_ORACLE_ODBC_DRIVER").trimmed();
    if (driver.isEmpty())
        driver = QStringLiteral("Oracle");
    return QStringLiteral("Driver=") + braced(driver) + QStringLiteral(";DBQ=") + quoteValue(dataSource)
           + QStringLiteral(";UID=") + quoteValue(user) + QStringLiteral(";PWD=") + quoteValue(password)
           + QLatin1Char(';');
}

qint32 errorNumberFor(const QString &sqlState, qint32 nativeError)
{
    const QString state = sqlState.toUpper();
    if (nativeError == kNativeTruncation || nativeError == kNativeTruncationNamed || state == QLatin1String("22001"))
        return kErrDataOverflow;
    if (state.startsWith(QLatin1String("23")))
        return kErrIntegrity;
    if (state == QLatin1String("42S02") || state == QLatin1String("S0002"))
        return kErrNoSuchTable;
    if (state.startsWith(QLatin1String("42")) || state == QLatin1String("37000"))
        return kErrCommandText;
    if (state == QLatin1String("HYT00") || state == QLatin1String("HYT01") || state == QLatin1String("S1T00"))
        return kErrTimeout;
    return kErrUnspecified;
}

bool isLinkFailure(const QString &sqlState, qint32 nativeError)
{
    switch (nativeError) {
    case 20004: case 20006: case 20009: case 20017: case 20020:
        return true;
    default:
        return sqlState.startsWith(QLatin1String("08"));
    }
}

int adoTypeFor(int sqlType, const QString &typeName)
{
    switch (sqlType) {
    case SQL_BIT: return adBoolean;
    case SQL_TINYINT: return adTinyInt;
    case SQL_SMALLINT: return adSmallInt;
    case SQL_INTEGER: return adInteger;
    case SQL_BIGINT: return adBigInt;
    case SQL_REAL: return adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE: return adDouble;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        if (typeName.contains(QLatin1String("money"), Qt::CaseInsensitive))
            return adCurrency;
        return adNumeric;
    case SQL_CHAR: return adChar;
    case SQL_VARCHAR: return adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    case SQL_TYPE_DATE:
    case SQL_DATE: return adDBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case kSqlSsTime2: return adDBTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: return adDBTimeStamp;
    case SQL_BINARY: return adBinary;
    case SQL_VARBINARY: return adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    case SQL_GUID: return adGUID;
    default: return adVarWChar;
    }
}

Variant numericValue(const QString &text, int scale)
{
    QString trimmed = text.trimmed();
    // A decimal comma: the last of "," and "." is the decimal separator and
    // the other one groups thousands.
    const qsizetype comma = trimmed.lastIndexOf(QLatin1Char(','));
    if (comma >= 0 && comma > trimmed.lastIndexOf(QLatin1Char('.'))) {
        trimmed.remove(QLatin1Char('.'));
        trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
        trimmed.remove(QLatin1Char(','));
    }
    // Money holds 15 whole digits; more go to a Double.
    qsizetype whole = 0;
    for (const QChar ch : std::as_const(trimmed)) {
        if (ch == QLatin1Char('.') || ch == QLatin1Char('E') || ch == QLatin1Char('e'))
            break;
        if (ch.isDigit())
            ++whole;
    }
    if (scale <= 4 && whole <= 15) {
        if (const auto money = Currency::parseInvariant(trimmed))
            return Variant(*money);
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok ? Variant(value) : Variant::null();
}

namespace {

// For a driver without "W" entry points (the SQLite driver) unixODBC
// converts text to the character set of the locale in force when the
// connection handle is made, and keeps that choice for the handle. Under a non-UTF-8 locale ("C")
// it would cut every non-ASCII character, so the handle is made under
// UTF-8.
// The program runs on one thread, so the short switch is safe.
class Utf8CharacterSet
{
public:
    Utf8CharacterSet()
    {
        const char *codeset = nl_langinfo(CODESET);
        if (codeset && (qstricmp(codeset, "UTF-8") == 0 || qstricmp(codeset, "utf8") == 0))
            return;
        const char *current = setlocale(LC_CTYPE, nullptr);
        m_saved = current ? QByteArray(current) : QByteArray("C");
        if (!setlocale(LC_CTYPE, "C.UTF-8"))
            m_saved.clear();
    }
    ~Utf8CharacterSet()
    {
        if (!m_saved.isEmpty())
            setlocale(LC_CTYPE, m_saved.constData());
    }
    Utf8CharacterSet(const Utf8CharacterSet &) = delete;
    Utf8CharacterSet &operator=(const Utf8CharacterSet &) = delete;

private:
    QByteArray m_saved;
};

// An environment variable set for a scope; its old value comes back after.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_saved;
};

SQLWCHAR *wide(const QString &text)
{
    // ODBC input strings are never written to; the cast only fits the C API.
    return reinterpret_cast<SQLWCHAR *>(const_cast<ushort *>(text.utf16()));
}

// The code units as they stand: a leading U+FEFF is text, not a byte-order
// mark to drop.
QString fromWide(const SQLWCHAR *text, qsizetype chars)
{
    return QString(reinterpret_cast<const QChar *>(text), chars);
}

bool isText(int adoType)
{
    switch (adoType) {
    case adChar: case adVarChar: case adLongVarChar:
    case adWChar: case adVarWChar: case adLongVarWChar:
    case adBSTR: case adGUID:
        return true;
    default:
        return false;
    }
}

bool isBinary(int adoType)
{
    return adoType == adBinary || adoType == adVarBinary || adoType == adLongVarBinary;
}

// The defined size ADO reports for the fixed-size types.
qint32 fixedSize(int adoType)
{
    switch (adoType) {
    case adTinyInt: return 1;
    case adBoolean:
    case adSmallInt: return 2;
    case adInteger:
    case adSingle: return 4;
    case adBigInt:
    case adDouble:
    case adCurrency: return 8;
    case adNumeric: return 19;
    case adDBDate:
    case adDBTime: return 6;
    case adDBTimeStamp:
    case adGUID: return 16;
    default: return 0;
    }
}

qint32 clampLength(SQLULEN length)
{
    if (length == 0 || length > static_cast<SQLULEN>(kMaxLength))
        return kMaxLength;
    return static_cast<qint32>(length);
}

struct DiagRecord
{
    QString state;
    qint32 native = 0;
    QString text;
};

using DiagFunction = decltype(&SQLGetDiagRecW);

std::vector<DiagRecord> readDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle,
                                        DiagFunction getDiagRec = &SQLGetDiagRecW)
{
    std::vector<DiagRecord> records;
    if (!handle)
        return records;
    std::vector<SQLWCHAR> message(1024);
    for (SQLSMALLINT i = 1; i < 1000; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc = getDiagRec(handleType, handle, i, state, &native, message.data(),
                                  static_cast<SQLSMALLINT>(message.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.resize(static_cast<size_t>(length) + 1);
            rc = getDiagRec(handleType, handle, i, state, &native, message.data(),
                            static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc))
            break;
        DiagRecord record;
        record.state = fromWide(state, 5);
        record.native = static_cast<qint32>(native);
        record.text = fromWide(message.data(), std::min<qsizetype>(length, qsizetype(message.size()) - 1));
        records.push_back(std::move(record));
    }
    return records;
}

// The SQLite driver reports every failure as HY000 with SQLite's own result
// code; give its constraint, missing-table and syntax failures the states and
// SQL Server-like native codes that the callers test.
void normalizeSqliteRecord(DiagRecord &record)
{
    if (record.state != QLatin1String("HY000"))
        return;
    const QString text = record.text;
    if (record.native == 19) { // SQLITE_CONSTRAINT
        record.state = QStringLiteral("23000");
        if (text.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive))
            record.native = kNativeDuplicateKey;
        else if (text.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive)
                 || text.contains(QLatin1String("CHECK"), Qt::CaseInsensitive))
            record.native = kNativeConstraint;
    } else if (record.native == 1) { // SQLITE_ERROR
        if (text.contains(QLatin1String("no such table"), Qt::CaseInsensitive))
            record.state = QStringLiteral("42S02");
        else if (text.contains(QLatin1String("syntax error"), Qt::CaseInsensitive))
            record.state = QStringLiteral("42000");
    }
}

// The calls that run a text and read its results: the driver manager's, or
// the same entry points of the driver itself (see DriverCalls).
struct ResultCalls
{
    decltype(&SQLExecDirectW) execDirect = &SQLExecDirectW;
    decltype(&SQLMoreResults) moreResults = &SQLMoreResults;
    decltype(&SQLNumResultCols) numResultCols = &SQLNumResultCols;
    decltype(&SQLRowCount) rowCount = &SQLRowCount;
    decltype(&SQLFetch) fetch = &SQLFetch;
    decltype(&SQLGetData) getData = &SQLGetData;
    decltype(&SQLDescribeColW) describeCol = &SQLDescribeColW;
    decltype(&SQLColAttributeW) colAttribute = &SQLColAttributeW;
    DiagFunction getDiagRec = &SQLGetDiagRecW;
};

const ResultCalls kManagerCalls;

// A statement handle with the calls that read it; a bare handle is read
// through the driver manager.
struct StmtRef
{
    // Implicit: most callers hold a bare handle of the driver manager.
    StmtRef(SQLHSTMT h) : handle(h) {}
    StmtRef(SQLHSTMT h, const ResultCalls *c) : handle(h), calls(c) {}

    SQLHSTMT handle;
    const ResultCalls *calls = &kManagerCalls;
};

// The head of libtool's description of a library it loaded (lt_dlinfo),
// which unixODBC uses to load drivers.
struct LoadedLibraryInfo
{
    const char *filename;
    const char *name;
};
using LoadedLibraryInfoCall = const LoadedLibraryInfo *(*)(void *);

// The driver manager reports no further result once the first statement of
// a text failed (SQLExecDirect returned SQL_ERROR, so the statement counts
// as never executed), while the driver still holds the results of the
// statements after it, which the server ran. A text is therefore run and
// read through the driver's own entry points, on the driver's handle of the
// statement: the library the manager loaded for the connection, whatever
// its file is called (SQL_DRIVER_HLIB), else the loaded library whose file
// name the driver reports.
class DriverCalls
{
public:
    static std::unique_ptr<DriverCalls> load(SQLHDBC dbc, const QString &driverName)
    {
        QByteArray path = loadedDriver(dbc);
        if (path.isEmpty())
            path = loadedLibraryNamed(driverName);
        if (path.isEmpty())
            return nullptr;
        void *library = dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD);
        if (!library)
            return nullptr;
        auto out = std::unique_ptr<DriverCalls>(new DriverCalls(library));
        ResultCalls &c = out->m_calls;
        const bool found = out->find(c.execDirect, "SQLExecDirectW") && out->find(c.moreResults, "SQLMoreResults")
                           && out->find(c.numResultCols, "SQLNumResultCols") && out->find(c.rowCount, "SQLRowCount")
                           && out->find(c.fetch, "SQLFetch") && out->find(c.getData, "SQLGetData")
                           && out->find(c.describeCol, "SQLDescribeColW")
                           && out->find(c.colAttribute, "SQLColAttributeW")
                           && out->find(c.getDiagRec, "SQLGetDiagRecW");
        return found ? std::move(out) : nullptr;
    }

    ~DriverCalls() { dlclose(m_library); }
    DriverCalls(const DriverCalls &) = delete;
    DriverCalls &operator=(const DriverCalls &) = delete;

    const ResultCalls *calls() const { return &m_calls; }

    // Test seam: while set, no driver's entry points are used.
    static bool &disabled()
    {
        static bool value = false;
        return value;
    }

private:
    explicit DriverCalls(void *library) : m_library(library) {}

    // The file of the library the driver manager loaded for the connection.
    // unixODBC loads drivers through libtool, whose handle SQL_DRIVER_HLIB
    // gives; libtool's own lookup tells the file.
    static QByteArray loadedDriver(SQLHDBC dbc)
    {
        if (disabled())
            return {};
        const auto describe =
            reinterpret_cast<LoadedLibraryInfoCall>(dlsym(RTLD_DEFAULT, "lt_dlgetinfo"));
        SQLULEN handle = 0;
        if (!describe || !SQL_SUCCEEDED(SQLGetInfoW(dbc, SQL_DRIVER_HLIB, &handle, sizeof handle, nullptr)) || !handle)
            return {};
        const LoadedLibraryInfo *info = describe(reinterpret_cast<void *>(handle));
        return info && info->filename ? QByteArray(info->filename) : QByteArray();
    }

    // A library of the process whose file has the name the driver reports.
    static QByteArray loadedLibraryNamed(const QString &driverName)
    {
        QByteArray name = QFile::encodeName(driverName.trimmed());
        name = name.mid(name.lastIndexOf('/') + 1);
        if (name.isEmpty() || disabled())
            return {};
        struct Search
        {
            QByteArray name;
            QByteArray path;
        } search{name, {}};
        dl_iterate_phdr(
            [](dl_phdr_info *info, size_t, void *data) {
                auto *s = static_cast<Search *>(data);
                const QByteArray path(info->dlpi_name);
                if (path == s->name || path.endsWith('/' + s->name)) {
                    s->path = path;
                    return 1;
                }
                return 0;
            },
            &search);
        return search.path;
    }

    template<typename F>
    bool find(F &entry, const char *symbol)
    {
        void *address = dlsym(m_library, symbol);
        // The driver manager's own entry point is no driver's.
        if (!address || address == dlsym(RTLD_DEFAULT, symbol))
            return false;
        entry = reinterpret_cast<F>(address);
        return true;
    }

    void *m_library;
    ResultCalls m_calls;
};

// Environment and connection handles taken from the driver manager and not
// given back.
int g_handlesInUse = 0;

bool allocate(SQLSMALLINT type, SQLHANDLE parent, SQLHANDLE *handle)
{
    if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, handle)))
        return false;
    ++g_handlesInUse;
    return true;
}

void release(SQLSMALLINT type, SQLHANDLE handle) noexcept
{
    if (SQL_SUCCEEDED(SQLFreeHandle(type, handle)))
        --g_handlesInUse;
}

// A statement handle freed with its scope.
class Statement
{
public:
    Statement() = default;
    explicit Statement(SQLHSTMT handle) : m_handle(handle) {}
    ~Statement()
    {
        if (m_handle)
            SQLFreeHandle(SQL_HANDLE_STMT, m_handle);
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}

    SQLHSTMT get() const { return m_handle; }

private:
    SQLHSTMT m_handle = nullptr;
};

// One bound parameter with the storage it points to.
struct Parameter
{
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN columnSize = 1;
    SQLSMALLINT digits = 0;
    QByteArray buffer;
    SQLLEN indicator = 0;
};

template<typename T>
QByteArray rawBytes(const T &value)
{
    return QByteArray(reinterpret_cast<const char *>(&value), sizeof(T));
}

// A fixed-size value of C type `cType` sent as `sqlType`.
template<typename T>
void setFixed(Parameter &p, SQLSMALLINT cType, SQLSMALLINT sqlType, const T &value)
{
    p.cType = cType;
    p.sqlType = sqlType;
    p.buffer = rawBytes(value);
}

// A Null declared with the SQL type of its column's ADO type (a text when
// the type is not known): SQL Server converts no text into a binary column.
Parameter nullParameter(int columnType)
{
    Parameter p;
    p.buffer = QByteArray(32, '\0');
    p.indicator = SQL_NULL_DATA;
    auto as = [&](SQLSMALLINT cType, SQLSMALLINT sqlType) {
        p.cType = cType;
        p.sqlType = sqlType;
    };
    switch (columnType) {
    case adBinary: case adVarBinary: case adLongVarBinary: as(SQL_C_BINARY, SQL_VARBINARY); break;
    case adBoolean: as(SQL_C_BIT, SQL_BIT); break;
    case adTinyInt: case adSmallInt: as(SQL_C_SSHORT, SQL_SMALLINT); break;
    case adInteger: as(SQL_C_SLONG, SQL_INTEGER); break;
    case adBigInt: as(SQL_C_SBIGINT, SQL_BIGINT); break;
    case adSingle: as(SQL_C_FLOAT, SQL_REAL); break;
    case adDouble: as(SQL_C_DOUBLE, SQL_DOUBLE); break;
    case adCurrency: case adNumeric:
        as(SQL_C_CHAR, SQL_DECIMAL);
        p.columnSize = 19;
        p.digits = 4;
        break;
    case adDate: case adDBDate: case adDBTimeStamp:
        as(SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP);
        p.columnSize = 23;
        p.digits = 3;
        break;
    default: break;
    }
    return p;
}

// How a date goes to the server. FreeTDS declares every timestamp as
// datetime2(7), against which a datetime column compares after widening
// its own value (.997 is .9966667 there), so an equal value misses. The
// ISO text with "T" (read the same under any DATEFORMAT) is converted by
// the server to the type it meets, as a literal would be: equal to a
// datetime column's .997.
enum class DateAs { Timestamp, Text };

Parameter parameterFor(const Variant &value, int columnType, DateAs dates)
{
    Parameter p;
    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return nullParameter(columnType);
    case Variant::Type::Boolean:
        setFixed<unsigned char>(p, SQL_C_BIT, SQL_BIT, value.toBool() ? 1 : 0);
        break;
    case Variant::Type::Integer:
        setFixed<SQLSMALLINT>(p, SQL_C_SSHORT, SQL_SMALLINT, static_cast<SQLSMALLINT>(value.toLong()));
        break;
    case Variant::Type::Long:
        setFixed<SQLINTEGER>(p, SQL_C_SLONG, SQL_INTEGER, value.toLong());
        break;
    case Variant::Type::LongLong:
        setFixed<SQLBIGINT>(p, SQL_C_SBIGINT, SQL_BIGINT, value.toLongLong());
        break;
    case Variant::Type::Single:
        setFixed<SQLREAL>(p, SQL_C_FLOAT, SQL_REAL, static_cast<SQLREAL>(value.toDouble()));
        break;
    case Variant::Type::Double:
        setFixed<SQLDOUBLE>(p, SQL_C_DOUBLE, SQL_DOUBLE, value.toDouble());
        break;
    case Variant::Type::Currency:
        p.cType = SQL_C_CHAR;
        p.sqlType = SQL_DECIMAL;
        p.columnSize = 19;
        p.digits = 4;
        p.buffer = value.toCurrency().toSql().toLatin1();
        p.indicator = p.buffer.size();
        return p;
    case Variant::Type::Date: {
        const QDateTime when = value.toDateTime();
        if (!when.isValid())
            return nullParameter(adDBTimeStamp);
        if (dates == DateAs::Text) {
            p.cType = SQL_C_CHAR;
            p.sqlType = SQL_VARCHAR;
            p.buffer = when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toLatin1();
            p.indicator = p.buffer.size();
            p.columnSize = static_cast<SQLULEN>(p.buffer.size());
            return p;
        }
        SQL_TIMESTAMP_STRUCT ts = {};
        ts.year = static_cast<SQLSMALLINT>(when.date().year());
        ts.month = static_cast<SQLUSMALLINT>(when.date().month());
        ts.day = static_cast<SQLUSMALLINT>(when.date().day());
        ts.hour = static_cast<SQLUSMALLINT>(when.time().hour());
        ts.minute = static_cast<SQLUSMALLINT>(when.time().minute());
        ts.second = static_cast<SQLUSMALLINT>(when.time().second());
        ts.fraction = static_cast<SQLUINTEGER>(when.time().msec()) * 1000000u;
        setFixed(p, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, ts);
        p.columnSize = 23;
        p.digits = 3;
        break;
    }
    case Variant::Type::String: {
        const QString text = value.toString();
        p.buffer = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        p.indicator = p.buffer.size();
        p.columnSize = static_cast<SQLULEN>(std::max<qsizetype>(text.size(), 1));
        p.sqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        if (p.buffer.isEmpty())
            p.buffer = QByteArray(2, '\0');
        return p;
    }
    case Variant::Type::Bytes: {
        p.buffer = value.toBytes();
        p.indicator = p.buffer.size();
        p.cType = SQL_C_BINARY;
        p.columnSize = static_cast<SQLULEN>(std::max<qsizetype>(p.buffer.size(), 1));
        p.sqlType = p.buffer.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
        if (p.buffer.isEmpty())
            p.buffer = QByteArray(1, '\0');
        return p;
    }
    }
    p.indicator = 0;
    return p;
}

ResultSet catalogResult(std::initializer_list<const char *> names)
{
    ResultSet rs;
    for (const char *name : names) {
        ColumnInfo info;
        info.name = QString::fromLatin1(name);
        info.type = adVarWChar;
        info.definedSize = 128;
        rs.columns.push_back(info);
    }
    return rs;
}

Variant textOrNull(const std::optional<QString> &text)
{
    return text ? Variant(*text) : Variant::null();
}

Variant numberOrNull(const std::optional<qint32> &number)
{
    return number ? Variant(*number) : Variant::null();
}

// A fixed-size value read as C type `cType` into a `Raw` and kept as a
// `Kept`; false when the driver could not give it.
template<typename Raw, typename Kept>
bool readFixed(StmtRef stmt, SQLUSMALLINT column, SQLSMALLINT cType, Variant &value)
{
    Raw raw = 0;
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(stmt.calls->getData(stmt.handle, column, cType, &raw, sizeof raw, &indicator)))
        return false;
    value = indicator == SQL_NULL_DATA ? Variant::null() : Variant(static_cast<Kept>(raw));
    return true;
}

// A long value read piece by piece into an `Out` (QString or QByteArray)
// that `append` extends; `Unit` is the driver's unit of the value, and with
// `terminated` each piece ends in a terminator that takes one unit of the
// buffer. False when the driver could not give the value.
template<typename Unit, SQLLEN kUnits, typename Out, typename Append>
bool readPieces(StmtRef stmt, SQLUSMALLINT column, SQLSMALLINT cType, bool terminated, Variant &value,
                Append append)
{
    Unit buffer[kUnits];
    Out out;
    const SQLLEN room = terminated ? kUnits - 1 : kUnits;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = stmt.calls->getData(stmt.handle, column, cType, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            return false;
        if (indicator == SQL_NULL_DATA) {
            value = Variant::null();
            return true;
        }
        // A full buffer (less a terminator) means more data follows.
        if (indicator == SQL_NO_TOTAL || indicator / SQLLEN(sizeof(Unit)) > room) {
            append(out, buffer, room);
            continue;
        }
        append(out, buffer, indicator / SQLLEN(sizeof(Unit)));
        break;
    }
    value = Variant(out);
    return true;
}

class OdbcBackend final : public Backend
{
public:
    ~OdbcBackend() override { close(); }

    QString providerName() const override { return m_provider; }
    QString openNotice() const override { return m_openNotice; }

    void open(const ConnectionSettings &settings, Errors &errs) override;
    void close() noexcept override;
    bool isOpen() const override { return m_open; }

    ExecResult execute(const QString &sql, Errors &errs) override;
    qint64 executeBound(const QString &sql, const std::vector<Variant> &values, Errors &errs) override;
    qint64 executeBoundTyped(const QString &sql, const std::vector<Variant> &values,
                             const std::vector<int> &columnTypes, Errors &errs) override;
    ResultSet queryBound(const QString &sql, const std::vector<Variant> &values, Errors &errs) override;

    ResultSet schemaTables(Errors &errs) override;
    ResultSet schemaColumns(const QString &table, Errors &errs) override;
    QStringList primaryKey(const QString &table, Errors &errs) override;

    void beginTrans(Errors &errs) override;
    void commitTrans(Errors &errs) override;
    void rollbackTrans(Errors &errs) override;

    void setCommandTimeout(int seconds) override { m_commandTimeout = std::max(seconds, 0); }
    void setIsolationLevel(int level) override;
    void setDefaultDatabase(const QString &name, Errors &errs) override;

    void breakLink() override;

private:
    struct Collected
    {
        bool lost = false;    // a record told of a failed link
        bool records = false; // the handle held any record at all
    };
    // Adds the diagnostics of a handle to errs, leaving out warnings (class
    // 01) and the states in ignoredStates. A failed call that left no record
    // still gets an entry.
    Collected collect(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc, Errors &errs,
                      const QStringList &ignoredStates = {}, DiagFunction getDiagRec = &SQLGetDiagRecW);
    // The entry's number follows its state and native code unless given.
    void addError(Errors &errs, const QString &state, qint32 native, const QString &text, qint32 number = 0);
    QString scrub(QString text) const;

    // After a call that returned rc: the diagnostics of a warning or an error
    // go to errs (see collect), and a lost link is thrown.
    void checkDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc, Errors &errs, int before,
                          const QStringList &ignoredStates = {});
    // After a failed call: its diagnostics go to errs and the first new error
    // is thrown.
    void raiseFailure(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc, Errors &errs, int before);
    // checkDiagnostics of a statement, through the calls that read it.
    void checkStatement(StmtRef stmt, SQLRETURN rc, Errors &errs, int before);

    // Throws unless the link is there to use.
    void requireLink(Errors &errs);
    [[noreturn]] void throwLost(Errors &errs, int before);
    Statement newStatement(Errors &errs, int before);

    // Opens the link through a data source of its own (dataSourceEntries),
    // with the user and password handed apart.
    SQLRETURN connectApart(const ConnectionSettings &settings, Errors &errs);
    // Runs a text in one call and reads every result it gives (counts, rows,
    // errors and messages) until there are no more: what a failure ends is
    // the server's decision. A time-out ends the reading (the driver has
    // cancelled the text).
    void runText(const QString &text, ExecResult &result, Errors &errs, int before);
    // Reads every result of a text run with `rc`; false when a time-out
    // ended the reading.
    bool readResults(StmtRef stmt, SQLRETURN rc, ExecResult &result, Errors &errs, int before);
    // Runs the statements of a script one call each (an engine that takes
    // one statement a call); a failing one does not stop the rest, a
    // time-out does.
    void runStatements(const QStringList &statements, ExecResult &result, Errors &errs, int before);
    // Prepares a statement, binds the values to its "?" and executes it;
    // a failure before the execute is thrown.
    SQLRETURN runBound(SQLHSTMT stmt, const QString &sql, const std::vector<Variant> &values,
                       const std::vector<int> &columnTypes, Errors &errs, int before);
    ResultSet readResult(StmtRef stmt, SQLSMALLINT columns, Errors &errs, int before);
    bool readValue(StmtRef stmt, SQLUSMALLINT column, const ColumnInfo &info, Variant &value);
    bool readWide(StmtRef stmt, SQLUSMALLINT column, Variant &value);
    bool readBinary(StmtRef stmt, SQLUSMALLINT column, Variant &value);
    ColumnInfo describeColumn(StmtRef stmt, SQLUSMALLINT column);
    QString columnText(StmtRef stmt, SQLUSMALLINT column, SQLUSMALLINT field);

    // Catalogue helpers.
    std::optional<QString> catalogText(SQLHSTMT stmt, SQLUSMALLINT column);
    std::optional<qint32> catalogNumber(SQLHSTMT stmt, SQLUSMALLINT column);
    QString escapePattern(const QString &name) const;
    void readColumns(const QString &table, ResultSet &rs, Errors &errs, int before);
    QStringList readPrimaryKey(const QString &table, Errors &errs, int before, bool &unsupported);

    void endTransaction(SQLSMALLINT completion, Errors &errs);
    // SQL Server's @@TRANCOUNT; -1 when it cannot be read.
    int serverTransactions();
    QString infoText(SQLUSMALLINT infoType);
    void applyIsolation();
    void freeHandles() noexcept;

    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
    bool m_open = false;
    bool m_connected = false;       // the link is usable
    bool m_driverConnected = false; // the driver manager counts the handle as connected
    bool m_inTransaction = false;
    bool m_sqlServer = false;
    bool m_batches = false;
    // The driver's own calls, for the texts a SQL Server runs whole; none
    // when the driver's library was not found.
    std::unique_ptr<DriverCalls> m_driver;
    QString m_openNotice;
    bool m_sqliteDriver = false;
    int m_commandTimeout = 30;
    int m_isolationLevel = adXactReadCommitted;
    QString m_provider = QStringLiteral("MSDASQL");
    QString m_password;
    QString m_patternEscape;
};

QString defaultProvider(ConnectionSettings::Engine engine)
{
    switch (engine) {
    case ConnectionSettings::Engine::SqlServer: return QStringLiteral("SQLOLEDB");
    case ConnectionSettings::Engine::Oracle: return QStringLiteral("OraOLEDB.Oracle.1");
    default: return QStringLiteral("MSDASQL");
    }
}

void OdbcBackend::open(const ConnectionSettings &settings, Errors &errs)
{
    close();
    const int before = errs.Count();
    m_provider = settings.provider.trimmed().isEmpty() ? defaultProvider(settings.engine) : settings.provider;
    m_password = settings.password;
    m_commandTimeout = std::max(settings.commandTimeout, 0);
    m_isolationLevel = settings.isolationLevel;
    m_sqliteDriver = false;
    m_sqlServer = false;
    m_batches = false;
    m_driver.reset();
    m_openNotice.clear();
    if (!settings.refusal.isEmpty()) {
        addError(errs, QStringLiteral("28000"), 0, settings.refusal);
        throwIfNew(errs, before);
    }

    if (!allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env)) {
        m_env = nullptr;
        addError(errs, QStringLiteral("HY001"), 0, QStringLiteral("The ODBC driver manager could not be started"));
        throwIfNew(errs, before);
    }
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLRETURN rc;
    {
        const Utf8CharacterSet utf8;
        rc = allocate(SQL_HANDLE_DBC, m_env, &m_dbc) ? SQL_SUCCESS : SQL_ERROR;
    }
    if (!SQL_SUCCEEDED(rc)) {
        m_dbc = nullptr;
        collect(SQL_HANDLE_ENV, m_env, SQL_ERROR, errs);
        freeHandles();
        throwIfNew(errs, before);
    }

    if (settings.loginTimeout >= 0)
        SQLSetConnectAttrW(m_dbc, SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(settings.loginTimeout)), 0);
    if (!settings.dataSourceEntries.empty()) {
        rc = connectApart(settings, errs);
    } else {
        const QString text = settings.odbcConnection;
        if (text.trimmed().isEmpty()) {
            addError(errs, QStringLiteral("IM002"), 0,
                     QStringLiteral("The connection names no ODBC driver or data source"));
            freeHandles();
            throwIfNew(errs, before);
        }
        rc = SQLDriverConnectW(m_dbc, nullptr, wide(text), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }
    if (!SQL_SUCCEEDED(rc)) {
        Errors failure;
        collect(SQL_HANDLE_DBC, m_dbc, rc, failure);
        // A login that timed out met a server that does not answer: for the
        // callers a failed open like an unreachable server (the reconnect
        // question, the connection dialog's message), not a statement's
        // time-out.
        for (ErrorItem item : failure.items()) {
            if (item.number == kErrTimeout)
                item.number = kErrUnspecified;
            errs.add(std::move(item));
        }
        freeHandles();
        throwIfNew(errs, before);
    }
    m_open = true;
    m_connected = true;
    m_driverConnected = true;

    const QString dbms = infoText(SQL_DBMS_NAME);
    const bool sqlServer = settings.engine == ConnectionSettings::Engine::SqlServer
                           || dbms.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive);
    const bool oracle = settings.engine == ConnectionSettings::Engine::Oracle
                        || dbms.contains(QLatin1String("Oracle"), Qt::CaseInsensitive);
    m_sqliteDriver = dbms.startsWith(QLatin1String("SQLite"), Qt::CaseInsensitive);
    m_sqlServer = sqlServer;
    SQLUINTEGER batchSupport = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_BATCH_SUPPORT, &batchSupport, sizeof batchSupport, nullptr)))
        batchSupport = 0;
    // SQL Server gets a text whole, as the caller wrote it, and decides
    // itself what a failing statement ends; Oracle takes one statement a
    // call.
    m_batches = sqlServer
                || (!oracle && (batchSupport & (SQL_BS_SELECT_EXPLICIT | SQL_BS_ROW_COUNT_EXPLICIT)) != 0);
    if (sqlServer) {
        const QString driverName = infoText(SQL_DRIVER_NAME);
        m_driver = DriverCalls::load(m_dbc, driverName);
        if (!m_driver) {
            // Said once a driver: the manager's calls read nothing after a
            // text's first statement failed.
            static QSet<QString> noted;
            if (!noted.contains(driverName)) {
                noted.insert(driverName);
                m_openNotice = QStringLiteral("No se pueden usar las funciones propias del controlador de SQL Server "
                                              "(%1): de un texto cuya primera sentencia falla no se leen los "
                                              "resultados siguientes, y una transacción que ese texto deje abierta "
                                              "se deshace.")
                                   .arg(driverName);
            }
        }
    }
    m_patternEscape = infoText(SQL_SEARCH_PATTERN_ESCAPE);
    applyIsolation();

    if (sqlServer) {
        // Regional date literals (dd/mm/yyyy) must mean what they say, and
        // long values must come whole: the session's text size would cut
        // (max), text and image values at 4 KB.
        try {
            ExecResult ignored;
            runText(QStringLiteral("SET DATEFORMAT dmy\r\nSET TEXTSIZE 2147483647"), ignored, errs, before);
            throwIfNew(errs, before);
        } catch (const DbError &) {
            close();
            throw;
        }
    }
}

SQLRETURN OdbcBackend::connectApart(const ConnectionSettings &settings, Errors &errs)
{
    // unixODBC finds a data source only by its name in an odbc.ini file: this
    // one is written for the call and removed after it. It holds no secret;
    // the login goes as the call's own arguments, never quoted or parsed.
    // unixODBC keeps what it read by the data source's name, so each
    // connection gets a name of its own.
    static int connections = 0;
    const QString name = QStringLiteral("reparte-centros-") + QString::number(++connections);
    QString ini = QLatin1Char('[') + name + QStringLiteral("]\n");
    for (const auto &[key, value] : settings.dataSourceEntries) {
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
            addError(errs, QStringLiteral("HY000"), 0, QStringLiteral("A connection value holds a line break"));
            return SQL_ERROR;
        }
        ini += key + QStringLiteral(" = ") + value + QLatin1Char('\n');
    }
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/rc-odbc-XXXXXX.ini"));
    if (!file.open() || file.write(ini.toUtf8()) < 0 || !file.flush()) {
        addError(errs, QStringLiteral("HY000"), 0, QStringLiteral("The ODBC data source file could not be written"));
        return SQL_ERROR;
    }
    const ScopedEnvironment odbcIni("ODBCINI", QFile::encodeName(file.fileName()));
    return SQLConnectW(m_dbc, wide(name), SQL_NTS, wide(settings.user), SQL_NTS, wide(settings.password), SQL_NTS);
}

void OdbcBackend::close() noexcept
{
    if (m_dbc && m_driverConnected) {
        if (m_inTransaction && m_connected)
            SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        // Also after a lost link: the driver manager frees no handle that
        // it still counts as connected.
        SQLDisconnect(m_dbc);
    }
    freeHandles();
    m_open = false;
    m_connected = false;
    m_driverConnected = false;
    m_inTransaction = false;
    m_driver.reset();
}

void OdbcBackend::freeHandles() noexcept
{
    if (m_dbc)
        release(SQL_HANDLE_DBC, m_dbc);
    if (m_env)
        release(SQL_HANDLE_ENV, m_env);
    m_dbc = nullptr;
    m_env = nullptr;
}

void OdbcBackend::breakLink()
{
    // Drop the physical link under the open connection, as a network
    // failure would; the connection still counts as open until closed.
    if (m_dbc && m_driverConnected) {
        SQLDisconnect(m_dbc);
        m_connected = false;
        m_driverConnected = false;
    }
}

QString OdbcBackend::infoText(SQLUSMALLINT infoType)
{
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT bytes = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(m_dbc, infoType, buffer, sizeof buffer, &bytes)))
        return QString();
    const qsizetype chars = std::min<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), 255);
    return fromWide(buffer, chars);
}

void OdbcBackend::applyIsolation()
{
    if (!m_dbc || !m_connected)
        return;
    SQLULEN level = 0;
    switch (m_isolationLevel) {
    case adXactReadUncommitted: level = SQL_TXN_READ_UNCOMMITTED; break;
    case adXactReadCommitted: level = SQL_TXN_READ_COMMITTED; break;
    case 65536: level = SQL_TXN_REPEATABLE_READ; break;  // adXactRepeatableRead
    case 1048576: level = SQL_TXN_SERIALIZABLE; break;   // adXactSerializable
    default: return;
    }
    // A driver that offers fewer levels keeps its own; that is no failure.
    SQLSetConnectAttrW(m_dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(level), 0);
}

void OdbcBackend::setIsolationLevel(int level)
{
    m_isolationLevel = level;
    if (!m_inTransaction)
        applyIsolation();
}

QString OdbcBackend::scrub(QString text) const
{
    static const QRegularExpression secret(
        QStringLiteral("((?:PWD|Password)\\s*=\\s*)(\\{(?:[^}]|\\}\\})*\\}|[^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(secret, QStringLiteral("\\1***"));
    if (m_password.size() >= 4)
        text.replace(m_password, QStringLiteral("***"));
    return text;
}

void OdbcBackend::addError(Errors &errs, const QString &state, qint32 native, const QString &text, qint32 number)
{
    ErrorItem item;
    item.number = number != 0 ? number : errorNumberFor(state, native);
    item.description = scrub(text);
    item.nativeError = native;
    item.sqlState = state;
    item.source = m_provider;
    errs.add(std::move(item));
}

OdbcBackend::Collected OdbcBackend::collect(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc, Errors &errs,
                                            const QStringList &ignoredStates, DiagFunction getDiagRec)
{
    Collected out;
    bool added = false;
    std::vector<DiagRecord> warnings;
    for (DiagRecord &record : readDiagnostics(handleType, handle, getDiagRec)) {
        out.records = true;
        if (m_sqliteDriver)
            normalizeSqliteRecord(record);
        if (ignoredStates.contains(record.state))
            continue;
        // FreeTDS first tells of a link the server closed with a warning's
        // state: it is a lost link all the same.
        if (isLinkFailure(record.state, record.native) && !record.state.startsWith(QLatin1String("08")))
            record.state = QStringLiteral("08S01");
        if (record.state.startsWith(QLatin1String("01"))) {
            // SQL Server's notice that the failing statement was ended
            // follows its error, as a second entry of the list.
            if (added && record.native == kNativeStatementTerminated) {
                addError(errs, record.state, record.native, record.text, errs.Item(errs.Count() - 1).number);
            } else {
                warnings.push_back(record);
            }
            continue;
        }
        if (isLinkFailure(record.state, record.native))
            out.lost = true;
        addError(errs, record.state, record.native, record.text);
        added = true;
    }
    if (rc == SQL_ERROR && !added) {
        // Some failures come only with a warning's state (the driver
        // manager's "Can't open lib"): they still are the failure's text.
        for (const DiagRecord &record : warnings) {
            addError(errs, record.state, record.native, record.text);
            added = true;
        }
        if (!added && !out.records)
            addError(errs, QStringLiteral("HY000"), 0, QStringLiteral("The ODBC driver reported a failure without details"));
    }
    if (out.lost && m_open)
        m_connected = false;
    return out;
}

void OdbcBackend::checkDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc, Errors &errs, int before,
                                   const QStringList &ignoredStates)
{
    if (rc != SQL_SUCCESS_WITH_INFO && rc != SQL_ERROR)
        return;
    if (collect(handleType, handle, rc, errs, ignoredStates).lost)
        throwLost(errs, before);
}

void OdbcBackend::checkStatement(StmtRef stmt, SQLRETURN rc, Errors &errs, int before)
{
    if (rc != SQL_SUCCESS_WITH_INFO && rc != SQL_ERROR)
        return;
    if (collect(SQL_HANDLE_STMT, stmt.handle, rc, errs, {}, stmt.calls->getDiagRec).lost)
        throwLost(errs, before);
}

void OdbcBackend::raiseFailure(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc, Errors &errs, int before)
{
    if (collect(handleType, handle, rc, errs).lost)
        throwLost(errs, before);
    throwIfNew(errs, before);
}

void OdbcBackend::requireLink(Errors &errs)
{
    if (!m_open)
        throw DbError(kErrConnectionUnusable, QStringLiteral("The connection is closed"), m_provider);
    if (!m_connected) {
        const int before = errs.Count();
        addError(errs, QStringLiteral("08S01"), 0, QStringLiteral("Communication link failure"));
        throwIfNew(errs, before);
    }
}

void OdbcBackend::throwLost(Errors &errs, int before)
{
    if (errs.Count() == before)
        addError(errs, QStringLiteral("08S01"), 0, QStringLiteral("Communication link failure"));
    throwItem(errs.Item(before));
}

Statement OdbcBackend::newStatement(Errors &errs, int before)
{
    SQLHSTMT handle = nullptr;
    const SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &handle);
    if (!SQL_SUCCEEDED(rc))
        raiseFailure(SQL_HANDLE_DBC, m_dbc, SQL_ERROR, errs, before);
    // Drivers that cannot time out statements say so with a warning.
    SQLSetStmtAttrW(handle, SQL_ATTR_QUERY_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_commandTimeout)), 0);
    return Statement(handle);
}

ExecResult OdbcBackend::execute(const QString &sql, Errors &errs)
{
    const int before = errs.Count();
    requireLink(errs);
    ExecResult result;
    if (m_batches)
        runText(sql, result, errs, before);
    else
        runStatements(splitBatch(sql), result, errs, before);
    throwIfNew(errs, before);
    return result;
}

void OdbcBackend::runStatements(const QStringList &statements, ExecResult &result, Errors &errs, int before)
{
    for (const QString &statement : statements) {
        const int errorsBefore = errs.Count();
        runText(statement, result, errs, before);
        for (int k = errorsBefore; k < errs.Count(); ++k) {
            if (errs.Item(k).number == kErrTimeout)
                return;
        }
    }
}

void OdbcBackend::runText(const QString &text, ExecResult &result, Errors &errs, int before)
{
    // Through the manager's calls, nothing after a failing first statement
    // is read: a transaction the text's unread statements opened would
    // stay open unreported.
    const bool unread = m_sqlServer && m_batches && !m_driver;
    const int transactionsBefore = unread ? serverTransactions() : 0;
    {
        Statement owned = newStatement(errs, before);
        StmtRef stmt(owned.get());
        if (m_driver && m_batches) {
            // The manager's statement handle in, the driver's out.
            SQLHSTMT driverHandle = owned.get();
            if (SQL_SUCCEEDED(SQLGetInfoW(m_dbc, SQL_DRIVER_HSTMT, &driverHandle, sizeof driverHandle, nullptr))
                && driverHandle)
                stmt = StmtRef(driverHandle, m_driver->calls());
        }
        const SQLRETURN rc = stmt.calls->execDirect(stmt.handle, wide(text), SQL_NTS);
        if (!readResults(stmt, rc, result, errs, before) || !unread || rc != SQL_ERROR)
            return;
    }
    const int transactionsAfter = serverTransactions();
    if (transactionsBefore >= 0 && transactionsAfter > transactionsBefore) {
        Errors ignored;
        Statement rollback = newStatement(ignored, 0);
        SQLExecDirectW(rollback.get(), wide(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION")), SQL_NTS);
        addError(errs, QStringLiteral("25000"), 0,
                 QStringLiteral("The text left a transaction open whose statements could not be read; it was rolled "
                                "back."));
    }
}

int OdbcBackend::serverTransactions()
{
    Errors ignored;
    Statement stmt = newStatement(ignored, 0);
    SQLINTEGER count = -1;
    SQLLEN indicator = 0;
    if (!stmt.get() || !SQL_SUCCEEDED(SQLExecDirectW(stmt.get(), wide(QStringLiteral("SELECT @@TRANCOUNT")), SQL_NTS))
        || !SQL_SUCCEEDED(SQLFetch(stmt.get()))
        || !SQL_SUCCEEDED(SQLGetData(stmt.get(), 1, SQL_C_SLONG, &count, sizeof count, &indicator))
        || indicator == SQL_NULL_DATA)
        return -1;
    return count;
}

bool OdbcBackend::readResults(StmtRef stmt, SQLRETURN rc, ExecResult &result, Errors &errs, int before)
{
    // Walk every result of the text; an error in one statement of a batch
    // leaves the later results to read.
    for (int guard = 0; guard < 1000000; ++guard) {
        if (rc == SQL_SUCCESS_WITH_INFO || rc == SQL_ERROR) {
            const int errorsBefore = errs.Count();
            const Collected collected =
                collect(SQL_HANDLE_STMT, stmt.handle, rc, errs, {}, stmt.calls->getDiagRec);
            if (collected.lost)
                throwLost(errs, before);
            // A failure that says nothing leaves no way to tell whether
            // the walk advanced.
            if (rc == SQL_ERROR && !collected.records)
                break;
            for (int k = errorsBefore; k < errs.Count(); ++k) {
                if (errs.Item(k).number == kErrTimeout)
                    return false;
            }
        }
        if (SQL_SUCCEEDED(rc)) {
            SQLSMALLINT columns = 0;
            if (!SQL_SUCCEEDED(stmt.calls->numResultCols(stmt.handle, &columns)))
                columns = 0;
            if (columns > 0) {
                if (!result.firstResult)
                    result.firstResult = readResult(stmt, columns, errs, before);
            } else {
                SQLLEN rows = -1;
                if (SQL_SUCCEEDED(stmt.calls->rowCount(stmt.handle, &rows)) && rows > 0)
                    result.recordsAffected += rows;
            }
        }
        rc = stmt.calls->moreResults(stmt.handle);
        if (rc == SQL_NO_DATA || rc == SQL_INVALID_HANDLE)
            break;
    }
    return true;
}

QString OdbcBackend::columnText(StmtRef stmt, SQLUSMALLINT column, SQLUSMALLINT field)
{
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT bytes = 0;
    if (!SQL_SUCCEEDED(stmt.calls->colAttribute(stmt.handle, column, field, buffer, sizeof buffer, &bytes, nullptr)))
        return QString();
    const qsizetype chars = std::clamp<qsizetype>(bytes / qsizetype(sizeof(SQLWCHAR)), 0, 255);
    return fromWide(buffer, chars);
}

ColumnInfo OdbcBackend::describeColumn(StmtRef stmt, SQLUSMALLINT column)
{
    ColumnInfo info;
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    if (SQL_SUCCEEDED(stmt.calls->describeCol(stmt.handle, column, name, 256, &nameLength, &sqlType, &size, &digits,
                                              &nullable)))
        info.name = fromWide(name, std::clamp<qsizetype>(nameLength, 0, 255));
    const QString typeName = (sqlType == SQL_NUMERIC || sqlType == SQL_DECIMAL)
                                 ? columnText(stmt, column, SQL_DESC_TYPE_NAME)
                                 : QString();
    info.type = adoTypeFor(sqlType, typeName);
    if (isText(info.type) || isBinary(info.type)) {
        info.definedSize = info.type == adGUID ? 16 : clampLength(size);
    } else {
        info.definedSize = fixedSize(info.type);
        info.precision = static_cast<int>(std::min<SQLULEN>(size, 255));
        info.numericScale = std::max<int>(digits, 0);
    }
    info.baseTable = columnText(stmt, column, SQL_DESC_BASE_TABLE_NAME);
    if (info.baseTable.isEmpty())
        info.baseTable = columnText(stmt, column, SQL_DESC_TABLE_NAME);
    info.baseColumn = columnText(stmt, column, SQL_DESC_BASE_COLUMN_NAME);
    if (info.baseColumn.isEmpty())
        info.baseColumn = info.name;
    return info;
}

ResultSet OdbcBackend::readResult(StmtRef stmt, SQLSMALLINT columns, Errors &errs, int before)
{
    ResultSet rs;
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c)
        rs.columns.push_back(describeColumn(stmt, c));

    for (;;) {
        const SQLRETURN rc = stmt.calls->fetch(stmt.handle);
        if (rc == SQL_NO_DATA)
            break;
        checkStatement(stmt, rc, errs, before);
        if (!SQL_SUCCEEDED(rc))
            break;
        std::vector<Variant> row(rs.columns.size());
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
            if (!readValue(stmt, c, rs.columns[c - 1], row[c - 1])) {
                checkStatement(stmt, SQL_ERROR, errs, before);
                return rs;
            }
        }
        rs.rows.push_back(std::move(row));
    }
    return rs;
}

bool OdbcBackend::readWide(StmtRef stmt, SQLUSMALLINT column, Variant &value)
{
    return readPieces<SQLWCHAR, 2048, QString>(stmt, column, SQL_C_WCHAR, true, value,
                                               [](QString &text, const SQLWCHAR *piece, SQLLEN units) {
                                                   text += fromWide(piece, units);
                                               });
}

bool OdbcBackend::readBinary(StmtRef stmt, SQLUSMALLINT column, Variant &value)
{
    return readPieces<char, 8192, QByteArray>(stmt, column, SQL_C_BINARY, false, value,
                                              [](QByteArray &bytes, const char *piece, SQLLEN units) {
                                                  bytes.append(piece, units);
                                              });
}

bool OdbcBackend::readValue(StmtRef stmt, SQLUSMALLINT column, const ColumnInfo &info, Variant &value)
{
    if (isText(info.type))
        return readWide(stmt, column, value);
    if (isBinary(info.type))
        return readBinary(stmt, column, value);

    SQLLEN indicator = 0;
    auto fetch = [&](SQLSMALLINT cType, void *target, SQLLEN size) {
        const SQLRETURN rc = stmt.calls->getData(stmt.handle, column, cType, target, size, &indicator);
        return SQL_SUCCEEDED(rc);
    };
    auto isNull = [&] { return indicator == SQL_NULL_DATA; };

    switch (info.type) {
    case adBoolean: return readFixed<unsigned char, bool>(stmt, column, SQL_C_BIT, value);
    case adTinyInt:
    case adSmallInt: return readFixed<SQLSMALLINT, qint16>(stmt, column, SQL_C_SSHORT, value);
    case adInteger: return readFixed<SQLINTEGER, qint32>(stmt, column, SQL_C_SLONG, value);
    case adBigInt: return readFixed<SQLBIGINT, qint64>(stmt, column, SQL_C_SBIGINT, value);
    case adSingle: return readFixed<SQLREAL, float>(stmt, column, SQL_C_FLOAT, value);
    case adDouble: return readFixed<SQLDOUBLE, double>(stmt, column, SQL_C_DOUBLE, value);
    case adCurrency:
    case adNumeric: {
        char text[128] = {};
        if (!fetch(SQL_C_CHAR, text, sizeof text))
            return false;
        value = isNull() ? Variant::null() : numericValue(QString::fromLatin1(text), info.numericScale);
        return true;
    }
    case adDBTime: {
        SQL_TIME_STRUCT t = {};
        if (!fetch(SQL_C_TYPE_TIME, &t, sizeof t))
            return false;
        const QTime time(t.hour, t.minute, t.second);
        value = isNull() || !time.isValid() ? Variant::null() : Variant(QDateTime(QDate(1899, 12, 30), time));
        return true;
    }
    case adDBDate:
    case adDBTimeStamp:
    default: {
        SQL_TIMESTAMP_STRUCT ts = {};
        if (!fetch(SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts))
            return false;
        if (isNull()) {
            value = Variant::null();
            return true;
        }
        QDate date(ts.year, ts.month, ts.day);
        QTime time(ts.hour, ts.minute, ts.second);
        if (!date.isValid() || !time.isValid() || ts.fraction >= 1000000000u) {
            value = Variant::null();
            return true;
        }
        // A datetime counts in 300ths of a second: .997 may come as
        // .996666666 and is .997 to the nearest millisecond, which may be
        // the next second.
        int msecs = static_cast<int>((ts.fraction + 500000u) / 1000000u);
        if (msecs == 1000) {
            msecs = 0;
            if (time == QTime(23, 59, 59))
                date = date.addDays(1);
            time = time.addSecs(1);
        }
        value = Variant(QDateTime(date, QTime(time.hour(), time.minute(), time.second(), msecs)));
        return true;
    }
    }
}

SQLRETURN OdbcBackend::runBound(SQLHSTMT stmt, const QString &sql, const std::vector<Variant> &values,
                                const std::vector<int> &columnTypes, Errors &errs, int before)
{
    SQLRETURN rc = SQLPrepareW(stmt, wide(sql), SQL_NTS);
    if (!SQL_SUCCEEDED(rc))
        raiseFailure(SQL_HANDLE_STMT, stmt, rc, errs, before);
    // Sized once: the driver keeps pointers into these until the execute.
    std::vector<Parameter> parameters;
    parameters.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        parameters.push_back(parameterFor(values[i], i < columnTypes.size() ? columnTypes[i] : adEmpty,
                                          m_sqlServer ? DateAs::Text : DateAs::Timestamp));
    for (size_t i = 0; i < parameters.size(); ++i) {
        Parameter &p = parameters[i];
        rc = SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType,
                              p.columnSize, p.digits, p.buffer.data(), p.buffer.size(), &p.indicator);
        if (!SQL_SUCCEEDED(rc))
            raiseFailure(SQL_HANDLE_STMT, stmt, rc, errs, before);
    }
    rc = SQLExecute(stmt);
    checkDiagnostics(SQL_HANDLE_STMT, stmt, rc, errs, before);
    return rc;
}

qint64 OdbcBackend::executeBound(const QString &sql, const std::vector<Variant> &values, Errors &errs)
{
    return executeBoundTyped(sql, values, {}, errs);
}

qint64 OdbcBackend::executeBoundTyped(const QString &sql, const std::vector<Variant> &values,
                                      const std::vector<int> &columnTypes, Errors &errs)
{
    const int before = errs.Count();
    requireLink(errs);
    Statement stmt = newStatement(errs, before);
    const SQLRETURN rc = runBound(stmt.get(), sql, values, columnTypes, errs, before);
    qint64 rows = 0;
    if (SQL_SUCCEEDED(rc)) {
        SQLLEN count = -1;
        if (SQL_SUCCEEDED(SQLRowCount(stmt.get(), &count)) && count > 0)
            rows = count;
    }
    throwIfNew(errs, before);
    return rows;
}

ResultSet OdbcBackend::queryBound(const QString &sql, const std::vector<Variant> &values, Errors &errs)
{
    const int before = errs.Count();
    requireLink(errs);
    Statement stmt = newStatement(errs, before);
    const SQLRETURN rc = runBound(stmt.get(), sql, values, {}, errs, before);
    ResultSet rs;
    if (SQL_SUCCEEDED(rc)) {
        SQLSMALLINT columns = 0;
        if (SQL_SUCCEEDED(SQLNumResultCols(stmt.get(), &columns)) && columns > 0)
            rs = readResult(stmt.get(), columns, errs, before);
    }
    throwIfNew(errs, before);
    return rs;
}

std::optional<QString> OdbcBackend::catalogText(SQLHSTMT stmt, SQLUSMALLINT column)
{
    Variant value;
    if (!readWide(stmt, column, value) || value.isNull())
        return std::nullopt;
    return value.toString();
}

std::optional<qint32> OdbcBackend::catalogNumber(SQLHSTMT stmt, SQLUSMALLINT column)
{
    SQLINTEGER n = 0;
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLGetData(stmt, column, SQL_C_SLONG, &n, sizeof n, &indicator)) || indicator == SQL_NULL_DATA)
        return std::nullopt;
    return static_cast<qint32>(n);
}

QString OdbcBackend::escapePattern(const QString &name) const
{
    // Catalogue functions take the table as a search pattern, where "_"
    // (frequent in our table names) and "%" are wildcards.
    if (m_patternEscape.isEmpty())
        return name;
    QString out;
    for (const QChar ch : name) {
        if (ch == QLatin1Char('_') || ch == QLatin1Char('%') || QString(ch) == m_patternEscape)
            out += m_patternEscape;
        out += ch;
    }
    return out;
}

ResultSet OdbcBackend::schemaTables(Errors &errs)
{
    const int before = errs.Count();
    requireLink(errs);
    Statement stmt = newStatement(errs, before);
    const SQLRETURN rc = SQLTablesW(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    checkDiagnostics(SQL_HANDLE_STMT, stmt.get(), rc, errs, before);
    throwIfNew(errs, before);

    ResultSet rs = catalogResult({"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"});
    for (SQLRETURN fetched = SQLFetch(stmt.get()); SQL_SUCCEEDED(fetched); fetched = SQLFetch(stmt.get())) {
        std::vector<Variant> row;
        for (SQLUSMALLINT c = 1; c <= 4; ++c)
            row.push_back(textOrNull(catalogText(stmt.get(), c)));
        rs.rows.push_back(std::move(row));
    }
    return rs;
}

void OdbcBackend::readColumns(const QString &table, ResultSet &rs, Errors &errs, int before)
{
    Statement stmt = newStatement(errs, before);
    const QString pattern = escapePattern(table);
    const SQLRETURN rc = table.isEmpty()
                             ? SQLColumnsW(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0)
                             : SQLColumnsW(stmt.get(), nullptr, 0, nullptr, 0, wide(pattern), SQL_NTS, nullptr, 0);
    checkDiagnostics(SQL_HANDLE_STMT, stmt.get(), rc, errs, before);
    throwIfNew(errs, before);

    SQLSMALLINT resultColumns = 0;
    SQLNumResultCols(stmt.get(), &resultColumns);
    QString lastTable;
    int position = 0;
    for (SQLRETURN fetched = SQLFetch(stmt.get()); SQL_SUCCEEDED(fetched); fetched = SQLFetch(stmt.get())) {
        // Read in column order: drivers need not allow going back.
        const auto catalog = catalogText(stmt.get(), 1);
        const auto schema = catalogText(stmt.get(), 2);
        const auto tableName = catalogText(stmt.get(), 3);
        const auto columnName = catalogText(stmt.get(), 4);
        const auto dataType = catalogNumber(stmt.get(), 5);
        const auto typeName = catalogText(stmt.get(), 6);
        const auto columnSize = catalogNumber(stmt.get(), 7);
        const auto decimals = catalogNumber(stmt.get(), 9);
        const auto nullable = catalogNumber(stmt.get(), 11);
        const auto ordinal = resultColumns >= 17 ? catalogNumber(stmt.get(), 17) : std::nullopt;

        const QString name = tableName.value_or(QString());
        if (!table.isEmpty() && name.trimmed().compare(table.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        if (name != lastTable) {
            lastTable = name;
            position = 0;
        }
        ++position;

        const int adoType = adoTypeFor(dataType.value_or(SQL_WVARCHAR), typeName.value_or(QString()));
        const bool sized = isText(adoType) || isBinary(adoType);
        const bool numeric = !sized && adoType != adDBDate && adoType != adDBTime && adoType != adDBTimeStamp
                             && adoType != adBoolean;
        std::vector<Variant> row;
        row.push_back(textOrNull(catalog));
        row.push_back(textOrNull(schema));
        row.push_back(textOrNull(tableName));
        row.push_back(textOrNull(columnName));
        row.push_back(Variant(static_cast<qint32>(ordinal.value_or(position))));
        row.push_back(Variant(nullable.value_or(SQL_NULLABLE_UNKNOWN) != SQL_NO_NULLS));
        row.push_back(Variant(static_cast<qint32>(adoType)));
        row.push_back(sized ? numberOrNull(columnSize) : Variant::null());
        row.push_back(numeric ? numberOrNull(columnSize) : Variant::null());
        row.push_back(numeric && (adoType == adNumeric || adoType == adCurrency) ? numberOrNull(decimals)
                                                                                 : Variant::null());
        rs.rows.push_back(std::move(row));
    }
}

ResultSet OdbcBackend::schemaColumns(const QString &table, Errors &errs)
{
    const int before = errs.Count();
    requireLink(errs);
    ResultSet rs = catalogResult({"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "ORDINAL_POSITION",
                                  "IS_NULLABLE", "DATA_TYPE", "CHARACTER_MAXIMUM_LENGTH", "NUMERIC_PRECISION",
                                  "NUMERIC_SCALE"});
    rs.columns[4].type = adInteger;
    rs.columns[5].type = adBoolean;
    for (size_t i = 6; i < rs.columns.size(); ++i)
        rs.columns[i].type = adInteger;
    readColumns(table, rs, errs, before);
    // Catalogues that store names in upper case (Oracle) match only that.
    if (rs.rows.empty() && !table.isEmpty() && table != table.toUpper())
        readColumns(table.toUpper(), rs, errs, before);
    return rs;
}

QStringList OdbcBackend::readPrimaryKey(const QString &table, Errors &errs, int before, bool &unsupported)
{
    Statement stmt = newStatement(errs, before);
    const SQLRETURN rc = SQLPrimaryKeysW(stmt.get(), nullptr, 0, nullptr, 0, wide(table), SQL_NTS);
    if (rc == SQL_ERROR) {
        for (const DiagRecord &record : readDiagnostics(SQL_HANDLE_STMT, stmt.get())) {
            if (record.state == QLatin1String("IM001") || record.state == QLatin1String("HYC00")) {
                unsupported = true;
                return {};
            }
        }
    }
    checkDiagnostics(SQL_HANDLE_STMT, stmt.get(), rc, errs, before);
    throwIfNew(errs, before);

    std::vector<std::pair<qint32, QString>> keys;
    for (SQLRETURN fetched = SQLFetch(stmt.get()); SQL_SUCCEEDED(fetched); fetched = SQLFetch(stmt.get())) {
        const auto tableName = catalogText(stmt.get(), 3);
        const auto column = catalogText(stmt.get(), 4);
        const auto sequence = catalogNumber(stmt.get(), 5);
        if (!column)
            continue;
        if (tableName && tableName->trimmed().compare(table.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        keys.emplace_back(sequence.value_or(static_cast<qint32>(keys.size()) + 1), *column);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &key : keys)
        out << key.second;
    return out;
}

QStringList OdbcBackend::primaryKey(const QString &table, Errors &errs)
{
    const int before = errs.Count();
    requireLink(errs);
    SQLUSMALLINT supported = SQL_FALSE;
    if (!SQL_SUCCEEDED(SQLGetFunctions(m_dbc, SQL_API_SQLPRIMARYKEYS, &supported)) || supported != SQL_TRUE)
        return {};
    bool unsupported = false;
    QStringList keys = readPrimaryKey(table, errs, before, unsupported);
    if (keys.isEmpty() && !unsupported && table != table.toUpper())
        keys = readPrimaryKey(table.toUpper(), errs, before, unsupported);
    return keys;
}

void OdbcBackend::beginTrans(Errors &errs)
{
    const int before = errs.Count();
    requireLink(errs);
    const SQLRETURN rc = SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                            reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    if (!SQL_SUCCEEDED(rc))
        raiseFailure(SQL_HANDLE_DBC, m_dbc, rc, errs, before);
    m_inTransaction = true;
}

void OdbcBackend::endTransaction(SQLSMALLINT completion, Errors &errs)
{
    const int before = errs.Count();
    requireLink(errs);
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, completion);
    if (!SQL_SUCCEEDED(rc)) {
        Errors failure;
        const Collected collected = collect(SQL_HANDLE_DBC, m_dbc, rc, failure);
        // A rollback of a transaction the server already ended (a deadlock
        // victim) has nothing left to do.
        const bool alreadyEnded =
            completion == SQL_ROLLBACK && !collected.lost && failure.Count() > 0
            && std::all_of(failure.items().begin(), failure.items().end(),
                           [](const ErrorItem &item) { return item.nativeError == kNativeNoTransaction; });
        if (!alreadyEnded) {
            // The transaction stays open: switching auto-commit back on now
            // would commit what a failed commit left behind.
            for (const ErrorItem &item : failure.items())
                errs.add(item);
            if (collected.lost)
                throwLost(errs, before);
            throwIfNew(errs, before);
        }
    }
    m_inTransaction = false;
    rc = SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!SQL_SUCCEEDED(rc))
        raiseFailure(SQL_HANDLE_DBC, m_dbc, rc, errs, before);
    applyIsolation();
}

void OdbcBackend::commitTrans(Errors &errs)
{
    endTransaction(SQL_COMMIT, errs);
}

void OdbcBackend::rollbackTrans(Errors &errs)
{
    endTransaction(SQL_ROLLBACK, errs);
}

void OdbcBackend::setDefaultDatabase(const QString &name, Errors &errs)
{
    const int before = errs.Count();
    requireLink(errs);
    // Terminated text: unixODBC reads a given length as characters, not bytes.
    const SQLRETURN rc = SQLSetConnectAttrW(m_dbc, SQL_ATTR_CURRENT_CATALOG, wide(name), SQL_NTS);
    // A driver without catalogues (one file, one database) has nothing to
    // switch to.
    const QStringList unsupported = {QStringLiteral("HYC00"), QStringLiteral("HY092"), QStringLiteral("IM001")};
    checkDiagnostics(SQL_HANDLE_DBC, m_dbc, rc, errs, before, unsupported);
    throwIfNew(errs, before);
}

} // namespace

} // namespace ado::odbc

namespace ado {

bool odbc::setDriverEntryPointsDisabled(bool disabled)
{
    return std::exchange(DriverCalls::disabled(), disabled);
}

int odbc::handlesInUse()
{
    return g_handlesInUse;
}

std::unique_ptr<Backend> makeOdbcBackend()
{
    return std::make_unique<odbc::OdbcBackend>();
}

} // namespace ado

// Reading the connection strings the data class builds and choosing the
// engine; building the ODBC text for the ODBC engine.
#include "platform/db/backend.h"
#include "platform/db/odbc/odbcbackend.h"

#include <QDir>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace ado {

namespace {

struct Pair
{
    QString key;     // lower case, inner blanks collapsed
    QString value;   // unquoted
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0; // one past the value's text (quotes included)
};

// "key=value;" pairs. Values may be quoted the ODBC way ({...} with "}}" for
// "}") or the OLE DB way ("..." or '...' with the quote doubled); other values
// run to the next ";" and are trimmed.
std::vector<Pair> parsePairs(const QString &text)
{
    std::vector<Pair> pairs;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        while (pos < n && (text.at(pos) == QLatin1Char(';') || text.at(pos).isSpace()))
            ++pos;
        if (pos >= n)
            break;
        const qsizetype eq = text.indexOf(QLatin1Char('='), pos);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), pos);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A word without "=": nothing to read.
            pos = semi < 0 ? n : semi + 1;
            continue;
        }
        Pair p;
        p.key = text.mid(pos, eq - pos).simplified().toLower();
        pos = eq + 1;
        while (pos < n && text.at(pos).isSpace() && text.at(pos) != QLatin1Char(';'))
            ++pos;
        p.valueStart = pos;
        const QChar open = pos < n ? text.at(pos) : QChar();
        if (open == QLatin1Char('{') || open == QLatin1Char('"') || open == QLatin1Char('\'')) {
            const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
            ++pos;
            QString value;
            bool closed = false;
            while (pos < n) {
                const QChar c = text.at(pos);
                if (c == close) {
                    if (pos + 1 < n && text.at(pos + 1) == close) {
                        value += c;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    closed = true;
                    break;
                }
                value += c;
                ++pos;
            }
            p.value = value;
            p.valueEnd = pos;
            if (!closed)
                p.valueEnd = n;
            const qsizetype next = text.indexOf(QLatin1Char(';'), pos);
            pos = next < 0 ? n : next + 1;
        } else {
            const qsizetype end = semi < 0 ? n : semi;
            p.value = text.mid(pos, end - pos).trimmed();
            p.valueEnd = end;
            pos = end + 1;
        }
        pairs.push_back(std::move(p));
    }
    return pairs;
}

// The last value given for any of the keys (later entries win, as with
// OLE DB), or an empty text.
QString valueOf(const std::vector<Pair> &pairs, std::initializer_list<const char *> keys, bool *found = nullptr)
{
    QString value;
    if (found)
        *found = false;
    for (const Pair &p : pairs) {
        for (const char *k : keys) {
            if (p.key == QLatin1String(k)) {
                value = p.value;
                if (found)
                    *found = true;
            }
        }
    }
    return value;
}

bool isPasswordKey(const QString &key)
{
    return key == QLatin1String("pwd") || key == QLatin1String("password")
           || key.endsWith(QLatin1String("database password"));
}

void buildOdbcText(ConnectionSettings &s)
{
    if (s.engine == ConnectionSettings::Engine::Oracle) {
        // The vendor driver finds the data source by its net service name.
        s.odbcConnection = odbc::oracleConnectionText(s.database, s.user, s.password);
    } else if (s.engine == ConnectionSettings::Engine::SqlServer) {
        odbc::SqlServerLogin login = odbc::sqlServerLogin(s.server, s.database, s.user, s.password);
        s.odbcConnection = login.text;
        s.dataSourceEntries = std::move(login.dataSource);
    }
}

bool isYes(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("sspi");
}

// What a connection string carried over from Windows asks that this
// platform cannot or does in its own way: a Windows login, a login time-out
// (15 seconds unless the string names one, so that a server that takes the
// connection and never answers cannot hold the program).
void readWindowsKeys(const std::vector<Pair> &pairs, ConnectionSettings &s)
{
    if (s.engine == ConnectionSettings::Engine::SqlServer && s.user.trimmed().isEmpty()
        && isYes(valueOf(pairs, {"trusted_connection", "integrated security"}))) {
        s.refusal = QStringLiteral("La autenticación de Windows (Trusted_Connection, Integrated Security) no está "
                                   "disponible en esta plataforma: indique un usuario y una contraseña de SQL Server.");
    }
    bool given = false;
    const QString timeout = valueOf(pairs, {"connect timeout", "connection timeout"}, &given);
    bool ok = false;
    const int seconds = timeout.trimmed().toInt(&ok);
    if (given && ok && seconds >= 0)
        s.loginTimeout = seconds;
}

} // namespace

ConnectionSettings parseConnectionString(const QString &connectionString, const QString &programFolder)
{
    return parseConnectionString(connectionString, programFolder, QString(), QString());
}

ConnectionSettings parseConnectionString(const QString &connectionString, const QString &programFolder,
                                         const QString &userId, const QString &password)
{
    const std::vector<Pair> pairs = parsePairs(connectionString);
    ConnectionSettings s;
    s.provider = valueOf(pairs, {"provider"});
    s.user = valueOf(pairs, {"uid", "user id", "user"});
    s.password = valueOf(pairs, {"pwd", "password"});
    if (!userId.isEmpty())
        s.user = userId;
    if (!password.isEmpty())
        s.password = password;

    const QString provider = s.provider.toLower();
    const bool jet = provider.contains(QLatin1String("jet.oledb")) || provider.contains(QLatin1String("ace.oledb"));
    const bool oracleProvider = provider.contains(QLatin1String("oracle"));
    bool hasDriver = false, hasDsn = false;
    valueOf(pairs, {"driver"}, &hasDriver);
    valueOf(pairs, {"dsn"}, &hasDsn);

    if (jet) {
        s.engine = ConnectionSettings::Engine::Sqlite;
        s.database = valueOf(pairs, {"data source"});
    } else if (oracleProvider) {
        s.engine = ConnectionSettings::Engine::Oracle;
        s.database = valueOf(pairs, {"data source"});
        s.server = valueOf(pairs, {"server"});
    } else if (s.provider.isEmpty() && (hasDriver || hasDsn)) {
        s.engine = ConnectionSettings::Engine::Odbc;
        s.server = valueOf(pairs, {"server", "servername"});
        s.database = valueOf(pairs, {"database"});
        s.odbcConnection = connectionString;
        return s;
    } else {
        s.server = valueOf(pairs, {"server", "data source", "address", "addr", "network address"});
        s.database = valueOf(pairs, {"database", "initial catalog"});
        if (s.server.trimmed().compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0)
            s.engine = ConnectionSettings::Engine::Sqlite;
        else if (s.server.contains(QLatin1Char('#')))
            s.engine = ConnectionSettings::Engine::Oracle;
        else
            s.engine = ConnectionSettings::Engine::SqlServer;
    }

    if (s.engine == ConnectionSettings::Engine::Sqlite) {
        const QString name = s.database.trimmed();
        if (!name.isEmpty()) {
            const QString path = QDir::fromNativeSeparators(name);
            s.sqliteFile = QDir::cleanPath(QFileInfo(path).isAbsolute() ? path : QDir(programFolder).filePath(path));
        }
    } else {
        buildOdbcText(s);
        readWindowsKeys(pairs, s);
    }
    return s;
}

QString redactConnectionString(const QString &connectionString)
{
    QString out = connectionString;
    const std::vector<Pair> pairs = parsePairs(connectionString);
    // From the end, so earlier positions stay valid.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
        if (isPasswordKey(it->key) && it->valueEnd > it->valueStart)
            out.replace(it->valueStart, it->valueEnd - it->valueStart, QStringLiteral("***"));
    }
    return out;
}

QString quoteConnectionValue(const QString &value)
{
    const QString start = value.trimmed().left(1);
    const bool blanksAround = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    if (!value.contains(QLatin1Char(';')) && start != QLatin1String("\"") && start != QLatin1String("'")
        && start != QLatin1String("{") && !blanksAround)
        return value;
    QString doubled = value;
    doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

} // namespace ado

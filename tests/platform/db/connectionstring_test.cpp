#include "platform/db/backend.h"

#include <gtest/gtest.h>

using ado::ConnectionSettings;
using Engine = ado::ConnectionSettings::Engine;

namespace {

struct ParseCase
{
    const char *text;
    Engine engine;
    const char *database;
    const char *sqliteFile; // "" when not the embedded engine
    const char *odbc;       // "" when not checked
};

} // namespace

TEST(ConnectionString, ChoosesEngineAndBuildsOdbcText)
{
    const ParseCase cases[] = {
        // The SQL Server form the data class builds, "Database =" with its blank.
        {"PROVIDER=SQLOLEDB;Server=SRV01\\ZEKANOR;Database =EMPRESA;UId=sa;Pwd=clave;", Engine::SqlServer, "EMPRESA", "",
         "Driver=FreeTDS;Server=SRV01\\ZEKANOR;Database=EMPRESA;UID=sa;PWD=clave;TDS_Version=7.4;"},
        {"PROVIDER=SQLOLEDB;Server=10.0.0.5,1433;Database =E;UId=u;Pwd=p;", Engine::SqlServer, "E", "",
         "Driver=FreeTDS;Server=10.0.0.5;Port=1433;Database=E;UID=u;PWD=p;TDS_Version=7.4;"},
        // The embedded engine: server text "sqlite" in any case; relative names
        // resolve against the program folder.
        {"PROVIDER=SQLOLEDB;Server=SQLite;Database =datos/demo.db;UId=admin;Pwd=;", Engine::Sqlite, "datos/demo.db",
         "/prog/datos/demo.db", ""},
        {"PROVIDER=SQLOLEDB;Server= sqlite ;Database =/var/db/x.db;UId=admin;Pwd=;", Engine::Sqlite, "/var/db/x.db",
         "/var/db/x.db", ""},
        {"PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =conta.mdb;User Id=admin;Password=;", Engine::Sqlite,
         "conta.mdb", "/prog/conta.mdb", ""},
        // Oracle: by provider, or by a "#" in the server text.
        {"Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=tiger;", Engine::Oracle, "ORCL", "",
         "Driver={Oracle};DBQ=ORCL;UID=scott;PWD=tiger;"},
        {"PROVIDER=SQLOLEDB;Server=#ORA;Database =ORCL;UId=scott;Pwd=tiger;", Engine::Oracle, "ORCL", "",
         "Driver={Oracle};DBQ=ORCL;UID=scott;PWD=tiger;"},
        // A raw ODBC string goes through unchanged.
        {"Driver={SQLite3};Database=/tmp/a.db;", Engine::Odbc, "/tmp/a.db", "", "Driver={SQLite3};Database=/tmp/a.db;"},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.text);
        const ConnectionSettings s = ado::parseConnectionString(QString::fromUtf8(c.text), QStringLiteral("/prog/"));
        EXPECT_EQ(s.engine, c.engine);
        EXPECT_EQ(s.database, QString::fromUtf8(c.database));
        EXPECT_EQ(s.sqliteFile, QString::fromUtf8(c.sqliteFile));
        if (*c.odbc) {
            EXPECT_EQ(s.odbcConnection, QString::fromUtf8(c.odbc));
        }
    }
}

TEST(ConnectionString, ValuesThatWouldBreakOutAreQuotedOrGoApart)
{
    // A password typed with ";" and "=" (quoted in the input so it reads back
    // whole) must not add or end attributes in the ODBC text.
    const ConnectionSettings s = ado::parseConnectionString(
        QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =E;UId=u;Pwd={a;bc=d};"), QString());
    EXPECT_EQ(s.password, QStringLiteral("a;bc=d"));
    EXPECT_EQ(s.odbcConnection, QStringLiteral("Driver=FreeTDS;Server=srv;Database=E;UID=u;PWD={a;bc=d};TDS_Version=7.4;"));

    // A login given apart from the string takes the place of the string's own
    // and is written the same way.
    const ConnectionSettings o = ado::parseConnectionString(
        QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =E;UId=u;Pwd=p;"), QString(), QStringLiteral("x;UID=sa"),
        QStringLiteral("}"));
    EXPECT_EQ(o.odbcConnection, QStringLiteral("Driver=FreeTDS;Server=srv;Database=E;UID={x;UID=sa};PWD=};TDS_Version=7.4;"));

    // With ";" and "}" together the login leaves the text for a data source.
    const ConnectionSettings d = ado::parseConnectionString(
        QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =E;UId=u;Pwd={a;b}}c};"), QString());
    EXPECT_EQ(d.password, QStringLiteral("a;b}c"));
    EXPECT_TRUE(d.odbcConnection.isEmpty());
    EXPECT_FALSE(d.dataSourceEntries.empty());

    // OLE DB quoting with doubled quotes reads back too.
    EXPECT_EQ(ado::parseConnectionString(QStringLiteral("Server=s;Database=\"a;\"\"b\";"), QString()).database,
              QStringLiteral("a;\"b"));
}

TEST(ConnectionString, WindowsKeysCarriedOver)
{
    struct Case
    {
        const char *text;
        bool refused;
        int loginTimeout;
    };
    const Case cases[] = {
        // No login time-out named: 15 seconds, as ADO waits.
        {"Provider=SQLOLEDB;Data Source=srv;Initial Catalog=E;Integrated Security=SSPI;", true, 15},
        {"Server=srv;Database=E;Trusted_Connection=Yes;Connect Timeout=5;", true, 5},
        // With a user the SQL login is taken.
        {"Server=srv;Database=E;Trusted_Connection=yes;UId=sa;Pwd=p;", false, 15},
        {"Server=srv;Database=E;UId=sa;Pwd=p;Connection Timeout=0;", false, 0},
        {"Server=srv;Database=E;UId=sa;Pwd=p;Connect Timeout=pronto;", false, 15},
        {"Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;", false, 15},
        {"Driver={FreeTDS};Server=srv;UID=sa;PWD=p;", false, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ConnectionSettings s = ado::parseConnectionString(QString::fromUtf8(c.text), QString());
        EXPECT_EQ(!s.refusal.isEmpty(), c.refused);
        EXPECT_EQ(s.loginTimeout, c.loginTimeout);
    }
}

TEST(ConnectionString, RedactsEveryPassword)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"PROVIDER=SQLOLEDB;Server=s;Database =d;UId=u;Pwd=secreto;", "PROVIDER=SQLOLEDB;Server=s;Database =d;UId=u;Pwd=***;"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=O;User Id=u;Password=tiger;",
         "Provider=OraOLEDB.Oracle.1;Data Source=O;User Id=u;Password=***;"},
        {"Driver={FreeTDS};PWD={a;b}}c};UID=u", "Driver={FreeTDS};PWD=***;UID=u"},
        {"Data Source=x.mdb;Password=;Jet OLEDB:Database Password=zz;",
         "Data Source=x.mdb;Password=;Jet OLEDB:Database Password=***;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ado::redactConnectionString(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

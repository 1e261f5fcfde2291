// The ODBC engine against the SQLite ODBC driver through the unixODBC driver
// manager (driver "SQLite3", registered by scripts/setup.sh), and its
// connection texts as text.
#include "platform/db/odbc/odbcbackend.h"

#include "platform/db/adoconst.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>

#include <sql.h>
#include <sqlext.h>

namespace {

using ado::ConnectionSettings;
using ado::DbError;
using ado::Errors;

// Fixture that gives each test a fresh ODBC connection to a new SQLite file in its own temporary
// directory, so no table or row carries over from one test to the next.
class OdbcBackend : public ::testing::Test
{
protected:
    // Opens through the "SQLite3" driver. A DbError from open is turned into a test failure with a
    // hint rather than an uncaught exception. FAIL and ASSERT here stop the test body from running
    // at all.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_settings.engine = ConnectionSettings::Engine::Odbc;
        // The file path is placed directly in the connection text. The file does not exist yet and
        // is created by the driver on first open.
        m_settings.odbcConnection = QStringLiteral("Driver={SQLite3};Database=%1;").arg(m_dir.filePath("odbc.db"));
        m_backend = ado::makeOdbcBackend();
        try {
            m_backend->open(m_settings, m_errs);
        } catch (const DbError &e) {
            FAIL() << "SQLite3 ODBC driver not usable (run scripts/setup.sh): " << e.description().toStdString();
        }
        ASSERT_TRUE(m_backend->isOpen());
    }

    // Runs a text that must succeed.
    ado::ExecResult run(const QString &sql)
    {
        // Errors collects items across calls, so it is cleared first; this way each check sees
        // only the errors from this statement.
        m_errs.Clear();
        try {
            // A throwing statement is recorded as a non-fatal failure and an empty ExecResult is
            // returned, so a test keeps going and reports its later checks too.
            return m_backend->execute(sql, m_errs);
        } catch (const DbError &e) {
            ADD_FAILURE() << sql.toStdString() << ": " << e.description().toStdString();
            return {};
        }
    }

    // The rows of a query that must succeed.
    std::vector<std::vector<Variant>> rows(const QString &sql)
    {
        const ado::ExecResult result = run(sql);
        // An empty ExecResult has no firstResult, so a failed query gives no rows instead of a
        // null dereference.
        return result.firstResult ? result.firstResult->rows : std::vector<std::vector<Variant>>{};
    }

    // Returns -1 when the COUNT query failed or produced no row, which keeps a failure apart from
    // an empty table's 0.
    qint64 count(const QString &table)
    {
        const auto r = rows(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return r.empty() ? -1 : r[0][0].toLongLong();
    }

    // Declared before m_backend, so it is destroyed after it: the database file is still there
    // while the connection closes.
    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
    std::unique_ptr<ado::Backend> m_backend;
    Errors m_errs;
};

TEST_F(OdbcBackend, ReadsEveryValueTypeWithItsFieldType)
{
    // One batch of three statements separated by "\r\n". The CREATE adds nothing to
    // recordsAffected and each INSERT adds 1, giving the 2 checked below. Row 2 sets only id, so
    // every other column is NULL.
    const ado::ExecResult created = run(QStringLiteral(
        "CREATE TABLE valores (id INTEGER PRIMARY KEY, grande BIGINT, corto SMALLINT, marca BIT, "
        "importe DOUBLE PRECISION, texto VARCHAR(30), datos VARBINARY(10), momento DATETIME, dia DATE)\r\n"
        "INSERT INTO valores VALUES (1, 9000000000, -7, 1, 1234.5, 'Ñandú € ''x''', X'00FF10', "
        "'2024-03-05 10:11:12', '2024-02-29')\r\n"
        "INSERT INTO valores (id) VALUES (2)"));
    EXPECT_EQ(created.recordsAffected, 2);
    // None of the batch's statements is a SELECT, so there is no result set.
    EXPECT_FALSE(created.firstResult);

    const ado::ExecResult result = run(QStringLiteral("SELECT * FROM valores ORDER BY id"));
    ASSERT_TRUE(result.firstResult);
    const ado::ResultSet &rs = *result.firstResult;
    ASSERT_EQ(rs.columns.size(), 9u);
    ASSERT_EQ(rs.rows.size(), 2u);

    // Expected name, field type and row 1 value for each column, listed in declaration order so
    // index i matches column i.
    struct Case
    {
        const char *name;
        int type;
        Variant value;
    };
    const Case cases[] = {
        {"id", ado::adInteger, Variant(qint32(1))},
        {"grande", ado::adBigInt, Variant(qint64(9000000000))},
        {"corto", ado::adSmallInt, Variant(qint16(-7))},
        {"marca", ado::adBoolean, Variant(true)},
        {"importe", ado::adDouble, Variant(1234.5)},
        {"texto", ado::adVarChar, Variant(QStringLiteral("Ñandú € 'x'"))},
        {"datos", ado::adVarBinary, Variant(QByteArray("\x00\xff\x10", 3))},
        {"momento", ado::adDBTimeStamp, Variant(QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)))},
        {"dia", ado::adDBDate, Variant(QDate(2024, 2, 29))},
    };
    // Row 2 sets only id, so from column 1 onward every row 2 value must be null. Column 0 is
    // excluded because it holds 2.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(rs.columns[i].name, QString::fromLatin1(cases[i].name));
        EXPECT_EQ(rs.columns[i].type, cases[i].type);
        EXPECT_EQ(rs.rows[0][i], cases[i].value);
        if (i > 0) {
            EXPECT_EQ(rs.rows[1][i], Variant::null());
        }
    }
    // Column 5 is texto: its size comes from VARCHAR(30), and the base table is reported as well
    // as the name.
    EXPECT_EQ(rs.columns[5].definedSize, 30);
    EXPECT_EQ(rs.columns[5].baseTable, QStringLiteral("valores"));

    // The text reached the file as UTF-8, not mangled on the way in and
    // unmangled on the way out.
    EXPECT_EQ(rows(QStringLiteral("SELECT hex(texto) FROM valores WHERE id = 1"))[0][0],
              Variant(QString::fromLatin1(QStringLiteral("Ñandú € 'x'").toUtf8().toHex().toUpper())));
}

// The locale is switched before a reopen so the connection is made while LC_CTYPE is "C". It is
// put back before any ASSERT, so an aborting assertion cannot leave the process in the C locale.
TEST_F(OdbcBackend, TextSurvivesANonUtf8Locale)
{
    // A program started under LANG=C must still store "ñ" and "€".
    const QByteArray saved = setlocale(LC_CTYPE, nullptr);
    setlocale(LC_CTYPE, "C");
    m_backend->close();
    m_backend->open(m_settings, m_errs);
    const QString text = QStringLiteral("año 2024 € ñandú");
    run(QStringLiteral("CREATE TABLE t (texto VARCHAR(30))\r\nINSERT INTO t VALUES ('") + text + QStringLiteral("')"));
    // SQLite's hex() shows the stored bytes, so matching it against the upper-case hex of the
    // UTF-8 encoding proves the file holds UTF-8. Comparing texto alone would not prove that.
    const auto stored = rows(QStringLiteral("SELECT texto, hex(texto) FROM t"));
    setlocale(LC_CTYPE, saved.constData());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][0], Variant(text));
    EXPECT_EQ(stored[0][1], Variant(QString::fromLatin1(text.toUtf8().toHex().toUpper())));
}

// 5000 copies of "áé" plus "fin" is 10003 characters, or 20003 UTF-8 bytes. The blob is 20000
// bytes. Both are checked for coming back whole, with nothing cut off.
TEST_F(OdbcBackend, LongTextAndBytesComeBackWhole)
{
    const QString text = QStringLiteral("áé").repeated(5000) + QStringLiteral("fin");
    QByteArray bytes(20000, '\0');
    // i % 251 cycles through 0..250, so zero bytes appear throughout the blob. A truncation at any
    // of them would show up.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 251);
    run(QStringLiteral("CREATE TABLE largos (texto TEXT, datos BLOB)"));
    m_backend->executeBound(QStringLiteral("INSERT INTO largos VALUES (?, ?)"), {Variant(text), Variant(bytes)}, m_errs);
    const auto r = rows(QStringLiteral("SELECT texto, datos FROM largos"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0], Variant(text));
    EXPECT_EQ(r[0][1], Variant(bytes));
}

// The batch holds six statements. The second breaks the primary key, the third names a missing
// table and the fifth is a syntax error. The other three must still run.
TEST_F(OdbcBackend, BatchCollectsEveryFailureAndRunsTheRest)
{
    run(QStringLiteral("CREATE TABLE cuentas (codigo VARCHAR(10) PRIMARY KEY, nombre VARCHAR(30))\r\n"
                       "INSERT INTO cuentas VALUES ('1', 'Caja')"));

    const QString batch = QStringLiteral("INSERT INTO cuentas VALUES ('2', 'Bancos')\r\n"
                                         "INSERT INTO cuentas VALUES ('1', 'Repetida')\r\n"
                                         "INSERT INTO no_existe VALUES (1)\r\n"
                                         "INSERT INTO cuentas VALUES ('3', 'Ventas')\r\n"
                                         "SELECT FROM cuentas\r\n"
                                         "UPDATE cuentas SET nombre = 'Caja chica' WHERE codigo = '1'");
    m_errs.Clear();
    try {
        // execute throws once the batch is over, with the first failure, the SQLSTATE 23000
        // integrity case. The rest are in m_errs.
        m_backend->execute(batch, m_errs);
        FAIL() << "the batch must report its failures";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), ado::kErrIntegrity);
        EXPECT_EQ(e.sqlState(), QStringLiteral("23000"));
    }

    struct Expected
    {
        const char *state;
        qint32 number;
    };
    // The three failures in batch order, each as the SQLSTATE and the error number it maps to.
    const Expected expected[] = {
        {"23000", ado::kErrIntegrity},
        {"42S02", ado::kErrNoSuchTable},
        {"42000", ado::kErrCommandText},
    };
    ASSERT_EQ(m_errs.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_errs[i].sqlState, QString::fromLatin1(expected[i].state));
        EXPECT_EQ(m_errs[i].number, expected[i].number);
        EXPECT_FALSE(m_errs[i].description.isEmpty());
    }
    // Only the duplicate-key item is checked for its native code.
    EXPECT_EQ(m_errs[0].nativeError, ado::kNativeDuplicateKey);

    // Codes 1, 2 and 3 exist. The UPDATE after all three failures ran, renaming code 1.
    EXPECT_EQ(count(QStringLiteral("cuentas")), 3);
    EXPECT_EQ(rows(QStringLiteral("SELECT nombre FROM cuentas WHERE codigo = '1'"))[0][0],
              Variant(QStringLiteral("Caja chica")));
}

TEST_F(OdbcBackend, FirstResultWithColumnsAndSummedCounts)
{
    run(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    // recordsAffected sums only the changing statements: 1 + 1 for the inserts, plus 2 for the
    // UPDATE that touches both rows, giving 4. firstResult is the first SELECT with its two rows,
    // not the later SELECT 99.
    const ado::ExecResult result = run(QStringLiteral("INSERT INTO t VALUES (1)\r\nINSERT INTO t VALUES (2)\r\n"
                                                      "SELECT a FROM t ORDER BY a\r\nSELECT 99\r\n"
                                                      "UPDATE t SET a = a + 10"));
    EXPECT_EQ(result.recordsAffected, 4);
    ASSERT_TRUE(result.firstResult);
    ASSERT_EQ(result.firstResult->rows.size(), 2u);
    EXPECT_EQ(result.firstResult->rows[1][0], Variant(qint32(2)));
}

TEST_F(OdbcBackend, BoundValuesRoundTrip)
{
    run(QStringLiteral("CREATE TABLE ligados (n INTEGER, g BIGINT, d DOUBLE PRECISION, t VARCHAR(40), "
                       "b BLOB, f DATETIME, m BIT, i NUMERIC(18,4), z VARCHAR(5))"));
    // One value per column in table order. The string holds a quote, ";" and "--" to show bound
    // text is never spliced into the SQL.
    const std::vector<Variant> values = {
        Variant(qint32(-42)),
        Variant(qint64(1) << 40),
        Variant(0.125),
        Variant(QStringLiteral("O'Higgins; ñ -- not SQL")),
        Variant(QByteArray("\x01\x00\x02", 3)),
        Variant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58))),
        Variant(true),
        Variant(Currency::fromRaw(123456)),
        Variant::null(),
    };
    EXPECT_EQ(m_backend->executeBound(QStringLiteral("INSERT INTO ligados VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                      values, m_errs),
              1);

    const auto r = rows(QStringLiteral("SELECT * FROM ligados"));
    ASSERT_EQ(r.size(), 1u);
    // Only the first seven come back as the same Variant. The NUMERIC and NULL columns are checked
    // separately below.
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[0][i], values[i]);
    }
    // Currency::fromRaw holds ten-thousandths, so raw 123456 is 12.3456. That is checked as a
    // double whatever Variant type the NUMERIC(18,4) column returns.
    EXPECT_DOUBLE_EQ(r[0][7].toDouble(), 12.3456);
    EXPECT_EQ(r[0][8], Variant::null());

    // No row has t = 'nada', so the bound UPDATE reports 0 rows affected.
    EXPECT_EQ(m_backend->executeBound(QStringLiteral("UPDATE ligados SET n = ? WHERE t = ?"),
                                      {Variant(qint32(7)), Variant(QStringLiteral("nada"))}, m_errs),
              0);
}

TEST_F(OdbcBackend, BoundQueryReturnsTheRowsOfItsValues)
{
    run(QStringLiteral("CREATE TABLE gente (id INTEGER, nombre VARCHAR(40))\r\n"
                       "INSERT INTO gente VALUES (1, 'O''Higgins')\r\nINSERT INTO gente VALUES (2, 'x')"));
    // The first bound value matches row 1, which holds an apostrophe, and id 7 matches nothing, so
    // exactly one row comes back.
    const ado::ResultSet rs = m_backend->queryBound(
        QStringLiteral("SELECT id, nombre FROM gente WHERE nombre = ? OR id = ? ORDER BY id"),
        {Variant(QStringLiteral("O'Higgins")), Variant(qint32(7))}, m_errs);
    ASSERT_EQ(rs.columns.size(), 2u);
    EXPECT_EQ(rs.columns[1].name, QStringLiteral("nombre"));
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(rs.rows[0][0].toLong(), 1);
    // A query on an unknown column must throw from queryBound rather than return an empty result.
    EXPECT_THROW(m_backend->queryBound(QStringLiteral("SELECT nada FROM gente WHERE id = ?"), {Variant(qint32(1))},
                                       m_errs),
                 DbError);
}

TEST_F(OdbcBackend, BoundFailureIsReported)
{
    run(QStringLiteral("CREATE TABLE k (id INTEGER PRIMARY KEY)"));
    // The first insert of key 1 must succeed. The errors are cleared so the count below sees only
    // the duplicate.
    m_backend->executeBound(QStringLiteral("INSERT INTO k VALUES (?)"), {Variant(qint32(1))}, m_errs);
    m_errs.Clear();
    try {
        m_backend->executeBound(QStringLiteral("INSERT INTO k VALUES (?)"), {Variant(qint32(1))}, m_errs);
        FAIL() << "duplicate key accepted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), ado::kErrIntegrity);
    }
    ASSERT_EQ(m_errs.Count(), 1);
    EXPECT_EQ(m_errs[0].nativeError, ado::kNativeDuplicateKey);
}

TEST_F(OdbcBackend, SchemaRowsets)
{
    // MVXAXB matches "mv_a_b" if "_" is taken as a single-character wildcard. If it leaked into
    // the results, the column count below would be 4 instead of 3.
    run(QStringLiteral("CREATE TABLE MV_A_B (cuenta VARCHAR(12) NOT NULL, secuencia INTEGER NOT NULL, "
                       "importe DOUBLE PRECISION, PRIMARY KEY (cuenta, secuencia))\r\n"
                       "CREATE TABLE MVXAXB (otra INTEGER)\r\n"
                       "CREATE VIEW V_CUENTAS AS SELECT cuenta FROM MV_A_B"));

    const ado::ResultSet tables = m_backend->schemaTables(m_errs);
    ASSERT_EQ(tables.columns.size(), 4u);
    EXPECT_EQ(tables.columns[2].name, QStringLiteral("TABLE_NAME"));
    // Maps TABLE_NAME (column 2) to its type (column 3). Duplicate names would keep the last row.
    QMap<QString, QString> types;
    for (const auto &row : tables.rows)
        types[row[2].toString()] = row[3].toString();
    EXPECT_EQ(types.value(QStringLiteral("MV_A_B")), QStringLiteral("TABLE"));
    EXPECT_EQ(types.value(QStringLiteral("V_CUENTAS")), QStringLiteral("VIEW"));

    // Any letter case finds the table; "_" is no wildcard.
    const ado::ResultSet columns = m_backend->schemaColumns(QStringLiteral("mv_a_b"), m_errs);
    const QStringList names = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "ORDINAL_POSITION",
                               "IS_NULLABLE", "DATA_TYPE", "CHARACTER_MAXIMUM_LENGTH", "NUMERIC_PRECISION",
                               "NUMERIC_SCALE"};
    ASSERT_EQ(columns.columns.size(), size_t(names.size()));
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(columns.columns[size_t(i)].name, names[i]);
    // The three columns of MV_A_B in ordinal order. MVXAXB's column would make this 4.
    ASSERT_EQ(columns.rows.size(), 3u);
    const auto &cuenta = columns.rows[0];
    EXPECT_EQ(cuenta[3], Variant(QStringLiteral("cuenta")));
    EXPECT_EQ(cuenta[4], Variant(qint32(1)));
    // cuenta is NOT NULL, so IS_NULLABLE is false. importe, in row 2, has no constraint and
    // reports true.
    EXPECT_EQ(cuenta[5], Variant(false));
    EXPECT_EQ(cuenta[6], Variant(qint32(ado::adVarChar)));
    EXPECT_EQ(cuenta[7], Variant(qint32(12)));
    EXPECT_EQ(columns.rows[2][3], Variant(QStringLiteral("importe")));
    EXPECT_EQ(columns.rows[2][5], Variant(true));
    EXPECT_EQ(columns.rows[2][6], Variant(qint32(ado::adDouble)));

    EXPECT_TRUE(m_backend->schemaColumns(QStringLiteral("NO_EXISTE"), m_errs).rows.empty());
    // An empty name lists columns of every table and view: 3 + 1 + 1, so at least 4.
    EXPECT_GE(m_backend->schemaColumns(QString(), m_errs).rows.size(), 4u);

    // Both key columns come back in key order, whatever letter case the table name is given in. A
    // table without a key gives an empty list, not an error.
    EXPECT_EQ(m_backend->primaryKey(QStringLiteral("mv_a_b"), m_errs),
              QStringList({QStringLiteral("cuenta"), QStringLiteral("secuencia")}));
    EXPECT_TRUE(m_backend->primaryKey(QStringLiteral("MVXAXB"), m_errs).isEmpty());
    EXPECT_EQ(m_errs.Count(), 0);
}

TEST_F(OdbcBackend, TransactionsCommitAndRollBack)
{
    run(QStringLiteral("CREATE TABLE mov (n INTEGER)"));

    m_backend->beginTrans(m_errs);
    run(QStringLiteral("INSERT INTO mov VALUES (1)\r\nINSERT INTO mov VALUES (2)"));
    // Rolling back drops both inserts, so the table is empty again.
    m_backend->rollbackTrans(m_errs);
    EXPECT_EQ(count(QStringLiteral("mov")), 0);

    m_backend->beginTrans(m_errs);
    run(QStringLiteral("INSERT INTO mov VALUES (3)"));
    m_backend->commitTrans(m_errs);
    EXPECT_EQ(count(QStringLiteral("mov")), 1);

    // Back in auto-commit: a statement after the commit stays.
    run(QStringLiteral("INSERT INTO mov VALUES (4)"));
    // Reopening proves row 4 was written to the file, not just held in an open transaction. Count
    // 2 is rows 3 and 4.
    m_backend->close();
    m_backend->open(m_settings, m_errs);
    EXPECT_EQ(count(QStringLiteral("mov")), 2);
    EXPECT_EQ(m_errs.Count(), 0);
}

TEST_F(OdbcBackend, ClosingRollsBackAnOpenTransaction)
{
    run(QStringLiteral("CREATE TABLE mov (n INTEGER)"));
    m_backend->beginTrans(m_errs);
    run(QStringLiteral("INSERT INTO mov VALUES (1)"));
    // Closing with a transaction still open must not keep its insert, so after the reopen the
    // table is empty.
    m_backend->close();
    m_backend->open(m_settings, m_errs);
    EXPECT_EQ(count(QStringLiteral("mov")), 0);
}

TEST_F(OdbcBackend, SettingsThatTheDriverLacksAreNoFailure)
{
    // None of these three calls may throw or add an error item, and the connection must still
    // answer a query afterwards.
    m_backend->setCommandTimeout(5);
    m_backend->setIsolationLevel(ado::adXactReadUncommitted);
    m_backend->setDefaultDatabase(QStringLiteral("main"), m_errs);
    EXPECT_EQ(m_errs.Count(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT 1")).size(), 1u);
}

TEST_F(OdbcBackend, BrokenLinkFailsAsLostUntilReopened)
{
    run(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    // After breakLink, isOpen still reports true, but each operation must fail as a lost link.
    m_backend->breakLink();
    EXPECT_TRUE(m_backend->isOpen());

    // One operation of each kind: a plain statement, a bound statement, a schema rowset and a
    // transaction start.
    const std::function<void()> operations[] = {
        [&] { m_backend->execute(QStringLiteral("SELECT * FROM t"), m_errs); },
        [&] { m_backend->executeBound(QStringLiteral("INSERT INTO t VALUES (?)"), {Variant(qint32(1))}, m_errs); },
        [&] { m_backend->schemaTables(m_errs); },
        [&] { m_backend->beginTrans(m_errs); },
    };
    for (size_t i = 0; i < std::size(operations); ++i) {
        SCOPED_TRACE(i);
        m_errs.Clear();
        try {
            operations[i]();
            ADD_FAILURE() << "worked on a dropped link";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), ado::kErrUnspecified);
        }
        ASSERT_EQ(m_errs.Count(), 1);
        // Each operation leaves exactly one error item, and its SQLSTATE is in class "08", the
        // connection-exception class.
        EXPECT_TRUE(m_errs[0].sqlState.startsWith(QStringLiteral("08")));
    }

    // Only close and open recover. Table t was created before the break and is still there with no
    // rows, because the bound insert failed.
    m_backend->close();
    EXPECT_FALSE(m_backend->isOpen());
    m_backend->open(m_settings, m_errs);
    EXPECT_EQ(count(QStringLiteral("t")), 0);
}

TEST_F(OdbcBackend, ClosedConnectionIsUnusable)
{
    m_backend->close();
    try {
        m_backend->execute(QStringLiteral("SELECT 1"), m_errs);
        FAIL() << "ran on a closed connection";
    } catch (const DbError &e) {
        // Use after close fails with kErrConnectionUnusable, not the link-failure number.
        EXPECT_EQ(e.number(), ado::kErrConnectionUnusable);
    }
}

TEST_F(OdbcBackend, FailedOpenReportsWithoutThePassword)
{
    m_backend->close();
    ConnectionSettings settings;
    settings.engine = ConnectionSettings::Engine::Odbc;
    // The password holds ";" so it has to be braced in the connection text. Neither the exception
    // nor any error item may contain it.
    settings.password = QStringLiteral("Secreto;99");
    settings.odbcConnection = QStringLiteral("Driver={No Such Driver};UID=ana;PWD={Secreto;99};");
    m_errs.Clear();
    try {
        m_backend->open(settings, m_errs);
        FAIL() << "opened with a driver that does not exist";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), ado::kErrUnspecified);
        EXPECT_FALSE(e.description().contains(QStringLiteral("Secreto")));
    }
    EXPECT_FALSE(m_backend->isOpen());
    ASSERT_GE(m_errs.Count(), 1);
    // The first item must name the missing driver. It is printed if the check fails.
    EXPECT_TRUE(m_errs[0].description.contains(QStringLiteral("No Such Driver"))) << m_errs[0].description.toStdString();
    for (const ado::ErrorItem &item : m_errs.items())
        EXPECT_FALSE(item.description.contains(QStringLiteral("Secreto")));
}

TEST(OdbcConnectionText, SqlServerValuesAreWrittenAsEveryFreeTdsReadsThem)
{
    struct Case
    {
        const char *server, *database, *user, *password, *expected;
    };
    // Each case lists server, database, user and password, then the exact text expected. The
    // server forms cover "(local)" and "." becoming localhost, and "tcp:host,port" splitting into
    // Server and Port.
    const Case cases[] = {
        {"srv01", "EMPRESA", "sa", "clave",
         "Driver=FreeTDS;Server=srv01;Database=EMPRESA;UID=sa;PWD=clave;TDS_Version=7.4;"},
        {"srv01\\ZEKANOR", "EMPRESA", "sa", "clave",
         "Driver=FreeTDS;Server=srv01\\ZEKANOR;Database=EMPRESA;UID=sa;PWD=clave;TDS_Version=7.4;"},
        // This machine and the network prefix, as Windows strings write them.
        {"(local)", "E", "u", "p", "Driver=FreeTDS;Server=localhost;Database=E;UID=u;PWD=p;TDS_Version=7.4;"},
        {".\\SQLEXPRESS", "E", "u", "p",
         "Driver=FreeTDS;Server=localhost\\SQLEXPRESS;Database=E;UID=u;PWD=p;TDS_Version=7.4;"},
        {"tcp:10.0.0.5,1433", "E", "u", "p",
         "Driver=FreeTDS;Server=10.0.0.5;Port=1433;Database=E;UID=u;PWD=p;TDS_Version=7.4;"},
        // Braces only where a ";" or a leading brace needs them; "}", "=" and
        // blanks go as they stand.
        {"srv", "db", "u", "a;b", "Driver=FreeTDS;Server=srv;Database=db;UID=u;PWD={a;b};TDS_Version=7.4;"},
        {"srv", "db", "u", "x}y", "Driver=FreeTDS;Server=srv;Database=db;UID=u;PWD=x}y;TDS_Version=7.4;"},
        {"srv", "db", "u", "{a", "Driver=FreeTDS;Server=srv;Database=db;UID=u;PWD={{a};TDS_Version=7.4;"},
        {"srv", "mi base", "u=1", " pad ",
         "Driver=FreeTDS;Server=srv;Database=mi base;UID=u=1;PWD= pad ;TDS_Version=7.4;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        const ado::odbc::SqlServerLogin login =
            ado::odbc::sqlServerLogin(QString::fromUtf8(c.server), QString::fromUtf8(c.database),
                                      QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        EXPECT_EQ(login.text, QString::fromUtf8(c.expected));
        // Whenever a text form is produced, the separate dataSource list stays empty.
        EXPECT_TRUE(login.dataSource.empty());
    }

    // A value that needs braces and holds "}" has no such form: the login
    // goes apart, beside a data source without it.
    const ado::odbc::SqlServerLogin apart = ado::odbc::sqlServerLogin(
        QStringLiteral("srv,1500"), QStringLiteral("E"), QStringLiteral("sa"), QStringLiteral("a};b"));
    EXPECT_TRUE(apart.text.isEmpty());
    const std::vector<std::pair<QString, QString>> entries = {
        {QStringLiteral("Driver"), QStringLiteral("FreeTDS")}, {QStringLiteral("Server"), QStringLiteral("srv")},
        {QStringLiteral("Port"), QStringLiteral("1500")},      {QStringLiteral("Database"), QStringLiteral("E")},
        {QStringLiteral("TDS_Version"), QStringLiteral("7.4")}};
    EXPECT_EQ(apart.dataSource, entries);
}

TEST(OdbcConnectionText, OracleNamesItsDriverFromTheEnvironment)
{
    // The variable is saved and then cleared so the default driver name is tested. It is restored
    // afterwards: isNull tells a variable that was never set from one set to empty.
    const QByteArray saved = qgetenv("RC_ORACLE_ODBC_DRIVER");
    qunsetenv("RC_ORACLE_ODBC_DRIVER");
    // With no variable the driver is {Oracle}. The password "p;w" gets braces and "pw" does not.
    EXPECT_EQ(ado::odbc::oracleConnectionText(QStringLiteral("ORCL"), QStringLiteral("ana"), QStringLiteral("p;w")),
              QStringLiteral("Driver={Oracle};DBQ=ORCL;UID=ana;PWD={p;w};"));
    qputenv("RC_ORACLE_ODBC_DRIVER", "Oracle 21 ODBC driver");
    EXPECT_EQ(ado::odbc::oracleConnectionText(QStringLiteral("host:1521/xe"), QStringLiteral("ana"),
                                              QStringLiteral("pw")),
              QStringLiteral("Driver={Oracle 21 ODBC driver};DBQ=host:1521/xe;UID=ana;PWD=pw;"));
    if (saved.isNull())
        qunsetenv("RC_ORACLE_ODBC_DRIVER");
    else
        qputenv("RC_ORACLE_ODBC_DRIVER", saved);
}

TEST(OdbcErrorNumbers, FollowTheSqlStateAndTheNativeCode)
{
    struct Case
    {
        const char *state;
        qint32 native;
        qint32 number;
        bool link;
    };
    // Each case gives a SQLSTATE, a native code, the number it must map to and whether it counts
    // as a lost link. Native 2628 and 8152 give kErrDataOverflow even under 42000 or HY000, so the
    // native code takes priority over the state. Class 08 states and the listed native codes are
    // link failures whatever their state.
    const Case cases[] = {
        {"23000", 2627, ado::kErrIntegrity, false},  {"42S02", 208, ado::kErrNoSuchTable, false},
        {"42000", 0, ado::kErrCommandText, false},   {"37000", 0, ado::kErrCommandText, false},
        {"42S22", 0, ado::kErrCommandText, false},   {"HYT00", 0, ado::kErrTimeout, false},
        {"HYT01", 0, ado::kErrTimeout, false},       {"08S01", 0, ado::kErrUnspecified, true},
        {"08001", 0, ado::kErrUnspecified, true},    {"HY000", 0, ado::kErrUnspecified, false},
        {"22001", 8152, ado::kErrDataOverflow, false}, {"42000", 2628, ado::kErrDataOverflow, false},
        {"HY000", 8152, ado::kErrDataOverflow, false},
        // FreeTDS's own link failures, whatever state they come with.
        {"01000", 20017, ado::kErrUnspecified, true}, {"HY000", 20004, ado::kErrUnspecified, true},
        {"HY000", 20006, ado::kErrUnspecified, true}, {"08001", 20009, ado::kErrUnspecified, true},
        {"HY000", 20020, ado::kErrUnspecified, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.native));
        EXPECT_EQ(ado::odbc::errorNumberFor(QString::fromLatin1(c.state), c.native), c.number);
        EXPECT_EQ(ado::odbc::isLinkFailure(QString::fromLatin1(c.state), c.native), c.link);
    }
}

TEST(OdbcFieldTypes, MoneyAndDecimalsBecomeCurrency)
{
    // The type name tells money and smallmoney, which become adCurrency, apart from a plain
    // NUMERIC, which stays adNumeric.
    EXPECT_EQ(ado::odbc::adoTypeFor(SQL_DECIMAL, QStringLiteral("money")), ado::adCurrency);
    EXPECT_EQ(ado::odbc::adoTypeFor(SQL_DECIMAL, QStringLiteral("smallmoney")), ado::adCurrency);
    EXPECT_EQ(ado::odbc::adoTypeFor(SQL_NUMERIC, QStringLiteral("numeric")), ado::adNumeric);
    EXPECT_EQ(ado::odbc::adoTypeFor(SQL_WVARCHAR), ado::adVarWChar);
    EXPECT_EQ(ado::odbc::adoTypeFor(SQL_TYPE_TIMESTAMP), ado::adDBTimeStamp);
    EXPECT_EQ(ado::odbc::adoTypeFor(SQL_GUID), ado::adGUID);

    // Currency's raw value is the amount times 10000: -1234.5678 gives -12345678, and 10 gives
    // 100000.
    EXPECT_EQ(ado::odbc::numericValue(QStringLiteral("-1234.5678"), 4), Variant(Currency::fromRaw(-12345678)));
    EXPECT_EQ(ado::odbc::numericValue(QStringLiteral("10"), 0), Variant(Currency::fromRaw(100000)));
    // More decimals, or more digits, than money holds: kept as a Double.
    EXPECT_EQ(ado::odbc::numericValue(QStringLiteral("1.123456"), 6), Variant(1.123456));
    EXPECT_EQ(ado::odbc::numericValue(QStringLiteral("12345678901234567890"), 0), Variant(12345678901234567890.0));
    // A driver under a regional setting with a decimal comma (Oracle with a
    // Spanish territory).
    EXPECT_EQ(ado::odbc::numericValue(QStringLiteral("1234,5678"), 4), Variant(Currency::fromRaw(12345678)));
    // With a decimal comma, "." is a thousands separator: "1.234,56" is 1234.56, giving raw
    // 12345600. "-0,0001" gives -1. "1,5" at scale 6 becomes the Double 1.5.
    EXPECT_EQ(ado::odbc::numericValue(QStringLiteral("1.234,56"), 2), Variant(Currency::fromRaw(12345600)));
    EXPECT_EQ(ado::odbc::numericValue(QStringLiteral("-0,0001"), 4), Variant(Currency::fromRaw(-1)));
    EXPECT_EQ(ado::odbc::numericValue(QStringLiteral("1,5"), 6), Variant(1.5));
    // Text that is not a number gives a null Variant instead of a zero.
    EXPECT_EQ(ado::odbc::numericValue(QStringLiteral("n/a"), 2), Variant::null());
}

} // namespace

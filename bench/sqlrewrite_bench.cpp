// What the SQL Server text costs on the embedded engine: the batch splitter
// and the rewrite per statement, and two workloads run raw on the SQLite API
// (native SQL) and through splitBatch + rewriteStatement (the program's SQL
// Server text): the TOP 1000 list query over a large table, and 1,000
// one-line transactions on a WAL file.
//
//   build/bench/sqlrewrite_bench [rows]

#include "platform/db/batchsplit.h"
#include "platform/db/sqlite/sqliteextensions.h"
#include "platform/db/sqlite/tsqlrewriter.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Best of a few runs, in milliseconds.
double best(int runs, const std::function<void()> &work)
{
    double result = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        result = std::min(result, millis(Clock::now() - start));
    }
    return result;
}

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3 *db, const QByteArray &sql)
{
    check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db, sql.constData());
}

// Prepares, steps to the end reading every column as text, finalizes.
qint64 query(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr), db, sql.constData());
    qint64 bytes = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            sqlite3_column_text(stmt, c);
            bytes += sqlite3_column_bytes(stmt, c);
        }
    }
    check(rc, db, sql.constData());
    sqlite3_finalize(stmt);
    return bytes;
}

// The program's path for a text: split, rewrite, run each statement.
void runTsql(sqlite3 *db, const QString &text)
{
    for (const QString &statement : ado::splitBatch(text)) {
        const ado::sqlite::Rewrite r = ado::sqlite::rewriteStatement(statement);
        switch (r.kind) {
        case ado::sqlite::Rewrite::Kind::BeginTransaction:
            exec(db, "BEGIN IMMEDIATE");
            break;
        case ado::sqlite::Rewrite::Kind::CommitTransaction:
            exec(db, "COMMIT");
            break;
        case ado::sqlite::Rewrite::Kind::RollbackTransaction:
            exec(db, "ROLLBACK");
            break;
        case ado::sqlite::Rewrite::Kind::Statement:
            query(db, r.sql.toUtf8());
            break;
        default:
            break;
        }
    }
}

const char *const kListTsql =
    "Select TOP 1000 V.FECHA,V.CUENTA,V.DESCRIPCION,V.TC,V.SUCURSAL+V.NUMERO+V.LETRA AS IDCOMPROBANTE, V.importe, "
    "V.Usuario,V.PERIODO,V.MES_OPERATIVO,V.[NUMERO ASIENTO],V.TIPO_REG,V.SECUENCIA,V.[DEBE-HABER] from V with(nolock) "
    " WHERE    FECHA>='01/01/2024' AND  FECHA<='31/12/2024'"
    "  order by V.FECHA,V.CUENTA,V.tc,V.SUCURSAL,V.NUMERO,V.LETRA desc";

const char *const kListNative =
    "Select V.FECHA,V.CUENTA,V.DESCRIPCION,V.TC,V.SUCURSAL||V.NUMERO||V.LETRA AS IDCOMPROBANTE, V.importe, "
    "V.Usuario,V.PERIODO,V.MES_OPERATIVO,V.[NUMERO ASIENTO],V.TIPO_REG,V.SECUENCIA,V.[DEBE-HABER] from V "
    " WHERE    FECHA>='2024-01-01 00:00:00' AND  FECHA<='2024-12-31 00:00:00'"
    "  order by V.FECHA,V.CUENTA,V.tc,V.SUCURSAL,V.NUMERO,V.LETRA desc LIMIT 1000";

} // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir dir;
    const QByteArray path = (dir.path() + QStringLiteral("/bench.db")).toUtf8();
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.constData(), &db), db, "open");
    check(ado::sqlite::registerExtensions(db), db, "register");
    exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    exec(db, "CREATE TABLE V (FECHA DATETIME, CUENTA VARCHAR(20) COLLATE CI_AS, DESCRIPCION VARCHAR(60) COLLATE CI_AS,"
             " TC CHAR(4) COLLATE CI_AS, SUCURSAL CHAR(4) COLLATE CI_AS, NUMERO CHAR(8) COLLATE CI_AS,"
             " LETRA CHAR(1) COLLATE CI_AS, importe NUMERIC(19,4), Usuario VARCHAR(20) COLLATE CI_AS, PERIODO INTEGER,"
             " MES_OPERATIVO INTEGER, [NUMERO ASIENTO] INTEGER, TIPO_REG CHAR(4) COLLATE CI_AS, SECUENCIA INTEGER,"
             " [DEBE-HABER] CHAR(1) COLLATE CI_AS);"
             "CREATE INDEX V_FECHA ON V (FECHA);"
             "CREATE TABLE L (ID INTEGER PRIMARY KEY, USUARIO VARCHAR(20) COLLATE CI_AS, FECHA DATETIME, NOTA VARCHAR(60) COLLATE CI_AS);");
    exec(db, "BEGIN");
    for (int i = 0; i < rows; ++i) {
        const QByteArray insert = QStringLiteral(
            "INSERT INTO V VALUES ('2024-%1-%2 00:00:00', '1.1.%3', 'Cuenta %3', 'FC  ', '%4', '%5', 'A', %6, 'admin',"
            " 2024, %1, %7, '   1', 1, 'D')")
                                      .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                      .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                      .arg(i % 97)
                                      .arg(i % 10, 4, 10, QLatin1Char('0'))
                                      .arg(i, 8, 10, QLatin1Char('0'))
                                      .arg(i % 1000 + 0.25)
                                      .arg(i)
                                      .toUtf8();
        exec(db, insert);
    }
    exec(db, "COMMIT");

    const QString listTsql = QString::fromUtf8(kListTsql);
    const int loops = 20000;
    const double rewriteMs = best(3, [&] {
        for (int i = 0; i < loops; ++i)
            ado::sqlite::rewriteStatement(ado::splitBatch(listTsql).front());
    });
    std::printf("split + rewrite of the list query: %.2f us\n", rewriteMs * 1000.0 / loops);

    if (query(db, kListNative) != query(db, ado::sqlite::rewriteStatement(listTsql).sql.toUtf8())) {
        std::fprintf(stderr, "the two list queries differ\n");
        return 1;
    }
    const double rawList = best(5, [&] { query(db, kListNative); });
    const double ourList = best(5, [&] { runTsql(db, listTsql); });
    std::printf("TOP 1000 list over %d rows: raw %.2f ms, rewritten %.2f ms, ratio %.2f\n", rows, rawList, ourList,
                ourList / rawList);

    int n = 0;
    const double rawTx = best(3, [&] {
        for (int i = 0; i < 1000; ++i, ++n) {
            exec(db, "BEGIN IMMEDIATE");
            exec(db, QStringLiteral("INSERT INTO L (USUARIO, FECHA, NOTA) VALUES ('admin', '2024-03-05 10:30:00', 'fila %1')")
                         .arg(n)
                         .toUtf8());
            exec(db, "COMMIT");
        }
    });
    const double ourTx = best(3, [&] {
        for (int i = 0; i < 1000; ++i, ++n) {
            runTsql(db, QStringLiteral("BEGIN TRANSACTION\r\nINSERT INTO L (USUARIO, FECHA, NOTA) VALUES ('admin', "
                                       "'05/03/2024 10:30', 'fila %1')\r\n")
                            .arg(n));
            runTsql(db, QStringLiteral("COMMIT TRANSACTION"));
        }
    });
    std::printf("1,000 one-line transactions: raw %.2f ms, rewritten %.2f ms, ratio %.2f\n", rawTx, ourTx, ourTx / rawTx);
    sqlite3_close(db);
    return 0;
}

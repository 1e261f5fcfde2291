// Cost of the database layer over the raw SQLite C API on the embedded
// engine: the main window's list query (TOP 1000 with a date and account
// filter) and one-line distribution transactions (delete + inserts), each run
// both ways on the same file. Prints both times and their ratio; exits 1 when
// the layer costs more than 1.3 times the raw API on either.
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlite/sqliteextensions.h"
#include "platform/text/regional.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double kLimit = 1.3;
constexpr int kQueryRuns = 15;
constexpr int kTransactions = 1000;

const char *const kView = "VT_CCOSTO_ASIENTOS_SIN";

// The list query as the list writer builds it, with its date and account
// filter, in SQL Server's dialect.
QString listQueryTsql()
{
    return QStringLiteral(
        "Select TOP 1000 VT_CCOSTO_ASIENTOS_SIN.FECHA,VT_CCOSTO_ASIENTOS_SIN.CUENTA,VT_CCOSTO_ASIENTOS_SIN.DESCRIPCION,"
        "VT_CCOSTO_ASIENTOS_SIN.TC,VT_CCOSTO_ASIENTOS_SIN.SUCURSAL+VT_CCOSTO_ASIENTOS_SIN.NUMERO+VT_CCOSTO_ASIENTOS_SIN."
        "LETRA AS IDCOMPROBANTE, VT_CCOSTO_ASIENTOS_SIN.importe, VT_CCOSTO_ASIENTOS_SIN.Usuario,VT_CCOSTO_ASIENTOS_SIN."
        "CABCUENTA,VT_CCOSTO_ASIENTOS_SIN.DETALLE,VT_CCOSTO_ASIENTOS_SIN.PERIODO,VT_CCOSTO_ASIENTOS_SIN.MES_OPERATIVO,"
        "VT_CCOSTO_ASIENTOS_SIN.[NUMERO ASIENTO],VT_CCOSTO_ASIENTOS_SIN.TIPO_REG,VT_CCOSTO_ASIENTOS_SIN.MONEDA,"
        "VT_CCOSTO_ASIENTOS_SIN.SECUENCIA,VT_CCOSTO_ASIENTOS_SIN.[DEBE-HABER], UNEGOCIO from VT_CCOSTO_ASIENTOS_SIN "
        " WHERE    FECHA>='01/03/2024' AND  FECHA<='31/03/2024' AND CUENTA>='1.1.01' AND CUENTA<='1.1.03'"
        "  order by VT_CCOSTO_ASIENTOS_SIN.FECHA,VT_CCOSTO_ASIENTOS_SIN.CUENTA,VT_CCOSTO_ASIENTOS_SIN.tc,"
        "VT_CCOSTO_ASIENTOS_SIN.SUCURSAL,VT_CCOSTO_ASIENTOS_SIN.NUMERO,VT_CCOSTO_ASIENTOS_SIN.LETRA desc");
}

// The same query as a program written for SQLite would send it.
const char *const kListQuerySqlite =
    "SELECT V.FECHA, V.CUENTA, V.DESCRIPCION, V.TC, V.SUCURSAL || V.NUMERO || V.LETRA AS IDCOMPROBANTE, V.IMPORTE, "
    "V.USUARIO, V.CABCUENTA, V.DETALLE, V.PERIODO, V.MES_OPERATIVO, V.[NUMERO ASIENTO], V.TIPO_REG, V.MONEDA, "
    "V.SECUENCIA, V.[DEBE-HABER], V.UNEGOCIO FROM VT_CCOSTO_ASIENTOS_SIN V "
    "WHERE V.FECHA >= '2024-03-01 00:00:00' AND V.FECHA <= '2024-03-31 00:00:00' "
    "AND V.CUENTA >= '1.1.01' AND V.CUENTA <= '1.1.03' "
    "ORDER BY V.FECHA, V.CUENTA, V.TC, V.SUCURSAL, V.NUMERO, V.LETRA DESC LIMIT 1000";

const char *const kListColumns[] = {"Fecha", "Cuenta", "Descripcion", "TC", "IdComprobante", "CabCuenta",
                                    "Detalle", "Importe", "Usuario", "UNegocio", "Periodo", "Mes_Operativo",
                                    "numero asiento", "Tipo_Reg", "Moneda", "Debe-Haber", "Secuencia"};

// One line's distribution: the old rows go, two new ones come.
QString transactionScript(int line)
{
    const QString key = QStringLiteral("PERIODO = 2024 AND MES_OPERATIVO = 3 AND [NUMERO ASIENTO] = %1 AND "
                                       "TIPO_REG = '   1' AND CUENTA = '5.1.01.001' AND SECUENCIA = 1")
                            .arg(line);
    const QString insert = QStringLiteral(
        "INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, "
        "CENTRO, IMPORTE, PORCENTAJE) VALUES (2024, 3, %1, '   1', '5.1.01.001', 1, '%2', %3, %4)");
    return QStringLiteral("DELETE FROM MV_ASIENTOSCCOSTO WHERE ") + key + QStringLiteral("\r\n")
           + insert.arg(line).arg(QStringLiteral("ADM")).arg(QStringLiteral("60.25")).arg(60) + QStringLiteral("\r\n")
           + insert.arg(line).arg(QStringLiteral("VTA")).arg(QStringLiteral("39.75")).arg(40);
}

bool execRaw(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
        sqlite3_free(err);
        return false;
    }
    return true;
}

// A file with the list's source (as a table of the view's shape, indexed as
// the entry lines are) and the cost-centre rows table.
bool generate(const QString &path, qint64 lines)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        return false;
    ado::sqlite::registerExtensions(db);
    const QString sql = QStringLiteral(
        "PRAGMA journal_mode = WAL;"
        "CREATE TABLE %1 (FECHA DATETIME NOT NULL, CUENTA VARCHAR(20) COLLATE CI_AS NOT NULL, "
        " DESCRIPCION VARCHAR(60) COLLATE CI_AS, TC VARCHAR(4) COLLATE CI_AS, SUCURSAL VARCHAR(4) COLLATE CI_AS, "
        " NUMERO VARCHAR(8) COLLATE CI_AS, LETRA VARCHAR(1) COLLATE CI_AS, IMPORTE NUMERIC(18,4), "
        " USUARIO VARCHAR(20) COLLATE CI_AS, CABCUENTA VARCHAR(20) COLLATE CI_AS, DETALLE VARCHAR(60) COLLATE CI_AS, "
        " PERIODO INTEGER, MES_OPERATIVO INTEGER, [NUMERO ASIENTO] INTEGER, TIPO_REG VARCHAR(4) COLLATE CI_AS, "
        " MONEDA VARCHAR(4) COLLATE CI_AS, SECUENCIA INTEGER, [DEBE-HABER] VARCHAR(1) COLLATE CI_AS, "
        " UNEGOCIO VARCHAR(4) COLLATE CI_AS);"
        "BEGIN;"
        "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I + 1 < %2) "
        "INSERT INTO %1 SELECT datetime('2023-01-01', '+' || (I % 730) || ' days'), "
        " printf('1.1.%%02d.%%03d', 1 + (I / 7) % 6, I % 41), 'Cuenta ' || (I % 41), "
        " CASE I % 3 WHEN 0 THEN 'FC' WHEN 1 THEN 'NC' ELSE 'OC' END, printf('%%04d', 1 + I % 4), "
        " printf('%%08d', I / 3), CASE I % 2 WHEN 0 THEN 'A' ELSE 'B' END, (I % 100000) / 7.0, 'admin', "
        " '1.1', 'Detalle ' || I, 2023 + (I % 730) / 365, 1 + (I / 31) % 12, I / 4, '   1', '   1', 1 + I % 4, "
        " CASE I % 2 WHEN 0 THEN 'D' ELSE 'H' END, '   1' FROM N;"
        "CREATE INDEX IX_FECHA ON %1 (FECHA, CUENTA);"
        "CREATE TABLE MV_ASIENTOSCCOSTO (PERIODO INTEGER NOT NULL, MES_OPERATIVO INTEGER NOT NULL, "
        " [NUMERO ASIENTO] INTEGER NOT NULL, TIPO_REG VARCHAR(4) COLLATE CI_AS NOT NULL, "
        " CUENTA VARCHAR(20) COLLATE CI_AS NOT NULL, SECUENCIA INTEGER NOT NULL, CENTRO VARCHAR(4) COLLATE CI_AS NOT NULL, "
        " IMPORTE NUMERIC(18,4), PORCENTAJE NUMERIC(18,4), "
        " PRIMARY KEY (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, CENTRO));"
        "COMMIT;")
                            .replace(QLatin1String("%1"), QLatin1String(kView))
                            .replace(QLatin1String("%2"), QString::number(lines))
                            .replace(QLatin1String("%%"), QLatin1String("%"));
    const bool ok = execRaw(db, sql.toUtf8().constData());
    sqlite3_close(db);
    return ok;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char *what, double layer, double raw, bool *over)
{
    const double ratio = layer / raw;
    std::printf("%-58s layer %9.2f ms   raw %9.2f ms   ratio %.2f%s\n", what, layer, raw, ratio,
                ratio > kLimit ? "   OVER 1.3" : "");
    if (ratio > kLimit)
        *over = true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Regional::reset();
    qint64 lines = 1000000;
    QString path;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--lines") && i + 1 < args.size())
            lines = args[++i].toLongLong();
        else if (args[i] == QLatin1String("--db") && i + 1 < args.size())
            path = args[++i];
        else {
            std::fprintf(stderr, "usage: db_bench [--lines N] [--db FILE]\n");
            return 2;
        }
    }
    QTemporaryDir tmp;
    if (path.isEmpty())
        path = tmp.filePath(QStringLiteral("bench.db"));
    if (!QFile::exists(path)) {
        std::printf("generating %lld lines into %s ...\n", static_cast<long long>(lines), qPrintable(path));
        if (!generate(path, lines)) {
            std::fprintf(stderr, "could not build the bench database\n");
            return 2;
        }
    }

    ado::Connection cn;
    sqlite3 *db = nullptr;
    try {
        cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1;UId=admin;Pwd=;")
                    .arg(QDir(path).absolutePath()));
    } catch (const ado::DbError &e) {
        std::fprintf(stderr, "layer open: %s\n", e.what());
        return 2;
    }
    // The raw side runs with the same settings as the layer's engine.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr)
            != SQLITE_OK
        || ado::sqlite::registerExtensions(db) != SQLITE_OK
        || !execRaw(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;")) {
        std::fprintf(stderr, "raw open failed\n");
        return 2;
    }
    sqlite3_busy_timeout(db, 30000);

    bool over = false;
    int layerRows = 0, rawRows = 0;
    try {
        // List query: the layer reads every column of each row by name, as
        // the list writer does; the raw side reads the same values by index.
        const QString query = listQueryTsql();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, kListQuerySqlite, -1, &stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw prepare: %s\n", sqlite3_errmsg(db));
            return 2;
        }
        QStringList columns; // the list writer names its columns with literals
        for (const char *c : kListColumns)
            columns << QString::fromLatin1(c);
        std::vector<double> layerMs, rawMs;
        QElapsedTimer t;
        for (int run = 0; run <= kQueryRuns; ++run) {
            t.start();
            ado::Recordset rs;
            rs.Open(query, cn);
            layerRows = 0;
            qint64 sink = 0;
            for (; !rs.Eof(); rs.MoveNext()) {
                for (const QString &c : std::as_const(columns))
                    sink += rs.value(c).isNull() ? 0 : 1;
                ++layerRows;
            }
            rs.Close();
            const double layer = t.nsecsElapsed() / 1e6;

            t.start();
            rawRows = 0;
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_INTEGER:
                        sink += sqlite3_column_int64(stmt, c) != 0;
                        break;
                    case SQLITE_FLOAT:
                        sink += sqlite3_column_double(stmt, c) != 0;
                        break;
                    case SQLITE_TEXT:
                        sink += sqlite3_column_bytes(stmt, c) > 0 && sqlite3_column_text(stmt, c) != nullptr;
                        break;
                    default:
                        break;
                    }
                }
                ++rawRows;
            }
            sqlite3_reset(stmt);
            const double raw = t.nsecsElapsed() / 1e6;
            if (run > 0) { // the first run warms the caches of both sides
                layerMs.push_back(layer);
                rawMs.push_back(raw);
            }
            if (sink < 0)
                std::printf("%lld\n", static_cast<long long>(sink));
        }
        sqlite3_finalize(stmt);
        if (layerRows != rawRows)
            std::fprintf(stderr, "row counts differ: layer %d, raw %d\n", layerRows, rawRows);
        report(qPrintable(QStringLiteral("list query, %1 rows (median of %2 runs)").arg(layerRows).arg(kQueryRuns)),
               median(layerMs), median(rawMs), &over);

        // Transactions: BEGIN + delete + two inserts, then COMMIT, as the
        // line edit sends them; both sides work on their own lines.
        t.start();
        for (int i = 0; i < kTransactions; ++i) {
            cn.Execute(QStringLiteral("BEGIN TRANSACTION\r\n") + transactionScript(i));
            cn.Execute(QStringLiteral("COMMIT TRANSACTION"));
        }
        const double layerTx = t.nsecsElapsed() / 1e6;
        t.start();
        for (int i = 0; i < kTransactions; ++i) {
            const QByteArray script = transactionScript(kTransactions + i).replace(QStringLiteral("\r\n"), QStringLiteral(";")).toUtf8();
            if (!execRaw(db, "BEGIN IMMEDIATE") || !execRaw(db, script.constData()) || !execRaw(db, "COMMIT"))
                return 2;
        }
        const double rawTx = t.nsecsElapsed() / 1e6;
        report(qPrintable(QStringLiteral("%1 one-line transactions (delete + 2 inserts)").arg(kTransactions)),
               layerTx, rawTx, &over);
    } catch (const ado::DbError &e) {
        std::fprintf(stderr, "layer: %s\n", e.what());
        for (const ado::ErrorItem &item : cn.errors().items())
            std::fprintf(stderr, "  %d %s\n", item.nativeError, qPrintable(item.description));
        return 2;
    }
    sqlite3_close(db);
    return over ? 1 : 0;
}

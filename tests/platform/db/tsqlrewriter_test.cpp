#include "platform/db/sqlite/translation/tsqlrewriter.h"
#include "tests/platform/db/qtprinters.h"
#include "tests/platform/db/sqlitehandle.h"

#include "platform/db/batchsplit.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlite/backend/tablecatalog.h"
#include "tests/common/testdb.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>

using ado::sqlite::Rewrite;
using ado::sqlite::rewriteStatement;

namespace {

struct Case
{
    const char *tsql;
    const char *sqlite; // expected text; nullptr: unchanged
};

void expectRewrites(const Case *cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.tsql);
        const Rewrite r = rewriteStatement(QString::fromUtf8(c.tsql));
        EXPECT_EQ(r.kind, Rewrite::Kind::Statement);
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sqlite ? c.sqlite : c.tsql));
        EXPECT_TRUE(r.condition.isEmpty());
    }
}

TEST(TsqlRewriter, TopBecomesLimitAtTheEndOfItsSelect)
{
    const Case cases[] = {
        {"SELECT TOP 5 * FROM T ORDER BY A", "SELECT * FROM T ORDER BY A LIMIT 5"},
        {"SELECT TOP 0 * FROM AUX_MV_CPTEQR", "SELECT * FROM AUX_MV_CPTEQR LIMIT 0"},
        {"select top (10) A from T", "select A from T LIMIT 10"},
        {"SELECT DISTINCT TOP 3 A FROM T", "SELECT DISTINCT A FROM T LIMIT 3"},
        {"SELECT TOP 5 A FROM T -- the last five", "SELECT A FROM T LIMIT 5 -- the last five"},
        {"Select TOP 1 * from Control_Acceso  with(nolock) ", "Select * from Control_Acceso LIMIT 1  "},
        {"SELECT A FROM T WHERE B IN (SELECT TOP 2 B FROM U ORDER BY B)",
         "SELECT A FROM T WHERE B IN (SELECT B FROM U ORDER BY B LIMIT 2)"},
        // the tree lookup's families: 100 PERCENT dropped, TOP 1 of the
        // sub-query after its own ORDER BY
        {"SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia FROM v_ta_familias a   "
         " Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < Len(LTrim(RTrim(b.IdFamilia)))) "
         " ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia",
         "SELECT     IdFamilia, Descripcion, (SELECT     idfamilia FROM v_ta_familias a   "
         " Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < Len(LTrim(RTrim(b.IdFamilia)))) "
         " ORDER BY idfamilia DESC LIMIT 1) AS [relative] FROM V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia"},
        // a SELECT of a compound is limited alone; the ORDER BY sorts the whole
        {"SELECT TOP 5 A FROM T UNION SELECT B FROM U",
         "SELECT * FROM (SELECT A FROM T LIMIT 5) UNION SELECT B FROM U"},
        {"SELECT A FROM T UNION ALL SELECT TOP (2) B FROM U WHERE B IN (SELECT TOP 1 C FROM V) ORDER BY A;",
         "SELECT A FROM T UNION ALL SELECT * FROM (SELECT B FROM U WHERE B IN (SELECT C FROM V LIMIT 1) LIMIT 2) ORDER BY A;"},
        // what only looks like TOP stays
        {"SELECT 'TOP 5 with(nolock)' AS x, [TOP] FROM T", nullptr},
        {"SELECT TOP 50 PERCENT A FROM T", nullptr},
    };
    expectRewrites(cases, std::size(cases));
}

TEST(TsqlRewriter, TableHintsGoInAnySpellingAndSpacing)
{
    const Case cases[] = {
        {"SELECT * FROM T WITH (NOLOCK) WHERE A=1", "SELECT * FROM T WHERE A=1"},
        {"SELECT * FROM T with(nolock)", "SELECT * FROM T "},
        {"SELECT * FROM T (NOLOCK) WHERE A=1", "SELECT * FROM T WHERE A=1"},
        {"SELECT * FROM T(nolock)WHERE A=1", "SELECT * FROM T WHERE A=1"},
        {"SELECT * FROM T a WITH ( nolock , rowlock ) JOIN U b with(NoLock) ON a.x=b.x",
         "SELECT * FROM T a JOIN U b ON a.x=b.x"},
    };
    expectRewrites(cases, std::size(cases));
}

TEST(TsqlRewriter, DialectDetails)
{
    const Case cases[] = {
        {"DELETE MV_ASIENTOSCCOSTO WHERE PERIODO='2024' and secuencia=1",
         "DELETE FROM MV_ASIENTOSCCOSTO WHERE PERIODO='2024' and secuencia=1"},
        {"delete [Mi Tabla] where a=1", "delete FROM [Mi Tabla] where a=1"},
        {"DELETE FROM T WHERE A=1", nullptr},
        {"SELECT dbo.V.TC FROM dbo.V WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = '05/01/2024'",
         "SELECT V.TC FROM V WHERE FN_SOLO_FECHA(FECHA_HORA) = '2024-01-05 00:00:00'"},
        {"SELECT @@IDENTITY AS ID FROM AUX_MV_CPTE", "SELECT last_insert_rowid() AS ID FROM AUX_MV_CPTE"},
        {"SELECT * FROM T WHERE TC = N'RM'", "SELECT * FROM T WHERE TC = 'RM' COLLATE CI_AS"},
        {"SELECT A, B INTO NUEVA FROM T WHERE A > 1", "CREATE TABLE NUEVA AS SELECT A, B FROM T WHERE A > 1"},
        {"SELECT * INTO #tmp FROM T", "CREATE TEMP TABLE \"#tmp\" AS SELECT * FROM T"},
        {"SELECT * FROM #tmp", "SELECT * FROM \"#tmp\""},
        {"SELECT ISNULL(importe,0) AS importe, LEFT(CUENTA, 2), RIGHT (CUENTA,3) FROM T LEFT JOIN U ON T.A = U.A",
         "SELECT tsql_isnull(importe,0) AS importe, tsql_left(CUENTA, 2), tsql_right (CUENTA,3) FROM T LEFT JOIN U ON T.A = U.A"},
        {"SELECT CONVERT(NVARCHAR, FECHA, 103), CONVERT(VARCHAR(10), FECHA, 120), CONVERT(INT, A) FROM T",
         "SELECT CONVERT('NVARCHAR', FECHA, 103), CONVERT('VARCHAR(10)', FECHA, 120), CONVERT('INT', A) FROM T"},
        {"SELECT DATEADD(day, 1, FECHA), DATEDIFF(dd, A, B) FROM T",
         "SELECT DATEADD('day', 1, FECHA), DATEDIFF('dd', A, B) FROM T"},
        {"ALTER TABLE dbo.MA_CUENTAS ADD Nota varchar(50) Not Null  CONSTRAINT DF_MA_CUENTAS_Nota DEFAULT ('')",
         "ALTER TABLE MA_CUENTAS ADD Nota varchar(50) COLLATE CI_AS Not Null  CONSTRAINT DF_MA_CUENTAS_Nota DEFAULT ('')"},
        {"ALTER TABLE dbo.T ADD Activo bit Not Null  CONSTRAINT DF_T_Activo DEFAULT (0)",
         "ALTER TABLE T ADD Activo bit Not Null  CONSTRAINT DF_T_Activo DEFAULT (0)"},
    };
    expectRewrites(cases, std::size(cases));
}

TEST(TsqlRewriter, BinaryPlusBecomesTsqlAddWithItsOperands)
{
    const Case cases[] = {
        {"Select TOP 1000 V.fecha,V.SUCURSAL+V.NUMERO+V.LETRA AS IDCOMPROBANTE, V.importe from V  order by V.FECHA desc",
         "Select V.fecha,tsql_add(tsql_add(V.SUCURSAL,V.NUMERO),V.LETRA) AS IDCOMPROBANTE, V.importe from V  order by "
         "V.FECHA desc LIMIT 1000"},
        {"SELECT (a.impdescuento1 + a.impdescuento2 + a.impdescuento3) AS D FROM a",
         "SELECT (tsql_add(tsql_add(a.impdescuento1 , a.impdescuento2) , a.impdescuento3)) AS D FROM a"},
        {"SELECT x - 1 + 2 FROM T", "SELECT tsql_add(x - 1 , 2) FROM T"},
        {"SELECT 1 + 2, A * 2 + B, -A + B, (A + B) * C FROM T",
         "SELECT 1 + 2, tsql_add(A * 2 , B), tsql_add(-A , B), (tsql_add(A , B)) * C FROM T"},
        {"SELECT 'a' + CAST(x AS VARCHAR) FROM T", "SELECT tsql_add('a' , convert('VARCHAR', x)) FROM T"},
        {"SELECT CASE WHEN A = 1 THEN B + C ELSE D END + 'z' FROM T",
         "SELECT tsql_add(CASE WHEN A = 1 THEN tsql_add(B , C) ELSE D END , 'z') FROM T"},
        {"SELECT A + (SELECT MAX(B) FROM U) FROM T", "SELECT tsql_add(A , (SELECT MAX(B) FROM U)) FROM T"},
        {"SELECT LEN(A + B), SUBSTRING(A, 1 + 1, 2) FROM T", "SELECT LEN(tsql_add(A , B)), SUBSTRING(A, 1 + 1, 2) FROM T"},
        {"SELECT * FROM T WHERE SUCURSAL+NUMERO = '000100000001' AND A+1>B",
         "SELECT * FROM T WHERE tsql_add(SUCURSAL,NUMERO) = '000100000001' AND tsql_add(A,1)>B"},
        {"SELECT dbo.T.A + T.B FROM dbo.T", "SELECT tsql_add(T.A , T.B) FROM T"},
        {"SELECT +A, 'a+b' FROM T", nullptr},
    };
    expectRewrites(cases, std::size(cases));
}

TEST(TsqlRewriter, TextLiteralsInComparisonsTakeTheCollation)
{
    const Case cases[] = {
        {"SELECT * FROM MA_CUENTAS WHERE LTRIM(RTRIM(Codigo)) ='abc'",
         "SELECT * FROM MA_CUENTAS WHERE LTRIM(RTRIM(Codigo)) ='abc' COLLATE CI_AS"},
        {"SELECT * FROM T WHERE 'OC  ' <> X", "SELECT * FROM T WHERE 'OC  ' COLLATE CI_AS <> X"},
        {"SELECT * FROM T WHERE TC = 'fcc'AND N LIKE '%1%'", "SELECT * FROM T WHERE TC = 'fcc' COLLATE CI_AS AND N LIKE '%1%'"},
        // digits only: no collation, so an index on a number column still serves
        {"SELECT * FROM T WHERE PERIODO='2024' AND CODIGO = '   1'", nullptr},
        {"INSERT INTO T (A) VALUES ('x')", nullptr},
        {"SELECT 'x' AS a FROM T WHERE B LIKE 'a%'", nullptr},
    };
    expectRewrites(cases, std::size(cases));
}

TEST(TsqlRewriter, StatementKinds)
{
    struct KindCase
    {
        const char *tsql;
        Rewrite::Kind kind;
        const char *sql;
        const char *condition;
    };
    using K = Rewrite::Kind;
    const KindCase cases[] = {
        {"BEGIN TRANSACTION", K::BeginTransaction, "", ""},
        {"begin tran", K::BeginTransaction, "", ""},
        {"COMMIT", K::CommitTransaction, "", ""},
        {"Commit Transaction", K::CommitTransaction, "", ""},
        {"ROLLBACK TRAN", K::RollbackTransaction, "", ""},
        {"BEGIN", K::NoOp, "", ""},
        {"END", K::NoOp, "", ""},
        {"SET NOCOUNT ON", K::NoOp, "", ""},
        {"set dateformat dmy", K::SessionOption, "DATEFORMAT", "dmy"},
        {"SET XACT_ABORT ON;", K::SessionOption, "XACT_ABORT", "ON"},
        {"SET DATEFIRST 1", K::SessionOption, "DATEFIRST", "1"},
        {"SET LANGUAGE [us_english]", K::SessionOption, "LANGUAGE", "us_english"},
        {"SET ANSI_WARNINGS OFF", K::NoOp, "", ""},
        {"SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED", K::NoOp, "", ""},
        {"  ", K::NoOp, "", ""},
        {"if not exists(select Usuario from Aux_MV_Cpte where Usuario = 'PC|X' and Tipo = 'XX')  "
         "INSERT INTO Aux_MV_Cpte(Usuario,Tipo) VALUES ('PC|X','XX')",
         K::IfNotExists, "INSERT INTO Aux_MV_Cpte(Usuario,Tipo) VALUES ('PC|X','XX')",
         "select Usuario from Aux_MV_Cpte where Usuario = 'PC|X' COLLATE CI_AS and Tipo = 'XX' COLLATE CI_AS"},
        {"IF EXISTS (SELECT TOP 1 * FROM T WITH(NOLOCK)) DELETE T WHERE A=1", K::IfExists, "DELETE FROM T WHERE A=1",
         "SELECT * FROM T LIMIT 1 "},
        {"DROP TABLE IF EXISTS dbo.T", K::Statement, "DROP TABLE IF EXISTS T", ""},
        {"DROP VIEW IF EXISTS [V]", K::Statement, "DROP VIEW IF EXISTS [V]", ""},
        {"DROP INDEX IF EXISTS I ON dbo.T", K::Statement, "DROP INDEX IF EXISTS I ", ""},
        {"DROP INDEX I ON T;", K::Statement, "DROP INDEX I ;", ""},
        {"DROP INDEX I ON T garbage", K::Statement, "DROP INDEX I garbage", ""},
        {"TRUNCATE TABLE dbo.T", K::Statement, "DELETE FROM T", ""},
        {"DROP PROCEDURE IF EXISTS dbo.p", K::NoOp, "", ""},
        {"drop proc if exists p", K::NoOp, "", ""},
        {"DROP FUNCTION IF EXISTS fn_x", K::NoOp, "", ""},
        {"ALTER TABLE dbo.T DROP COLUMN IF EXISTS [A]", K::IfExists, "ALTER TABLE T DROP COLUMN [A]",
         "SELECT 1 FROM pragma_table_info('T') WHERE name = 'A' COLLATE NOCASE UNION ALL SELECT 1 FROM \"T\" WHERE 0"},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.tsql);
        const Rewrite r = rewriteStatement(QString::fromUtf8(c.tsql));
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(r.condition, QString::fromUtf8(c.condition));
    }
}

// ALTER TABLE ... DROP CONSTRAINT IF EXISTS names the table and the
// constraint whose definition decides (the engine drops no constraint).
TEST(TsqlRewriter, DropConstraintIfExistsNamesTheTableAndTheConstraint)
{
    const struct
    {
        const char *tsql;
        const char *table;
        const char *constraint;
    } cases[] = {
        {"ALTER TABLE T DROP CONSTRAINT IF EXISTS CK_A", "T", "CK_A"},
        {"ALTER TABLE dbo.t DROP CONSTRAINT IF EXISTS [PK_T]", "t", "PK_T"},
        {"ALTER TABLE #t DROP CONSTRAINT IF EXISTS U_T", "#t", "U_T"},
        {"ALTER TABLE [T] DROP IF EXISTS pk_t", "T", "pk_t"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tsql);
        const Rewrite r = rewriteStatement(QString::fromUtf8(c.tsql));
        EXPECT_EQ(r.kind, Rewrite::Kind::DropConstraint);
        EXPECT_EQ(r.condition, QString::fromUtf8(c.table));
        EXPECT_EQ(r.sql, QString::fromUtf8(c.constraint));
    }
}

// An INSERT without a column list into a table whose identity the engine
// gives is told the other columns; any other INSERT is left alone.
TEST(TsqlRewriter, InsertWithoutColumnListGetsTheColumnsTheValuesFill)
{
    QStringList asked;
    const ado::sqlite::InsertColumns columns = [&asked](const QString &table) {
        asked << table;
        return table.compare(QLatin1String("Aux T"), Qt::CaseInsensitive) == 0
                || table.compare(QLatin1String("AUX_MV_CPTE"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("(\"TC\", \"Tipo\")")
            : QString();
    };
    const Case cases[] = {
        {"INSERT INTO AUX_MV_CPTE VALUES ('FC', '1')", "INSERT INTO AUX_MV_CPTE (\"TC\", \"Tipo\") VALUES ('FC', '1')"},
        {"insert aux_mv_cpte select TC, '2' from AUX_MV_CPTE where Tipo = '1'",
         "insert aux_mv_cpte (\"TC\", \"Tipo\") select TC, '2' from AUX_MV_CPTE where Tipo = '1'"},
        {" INSERT INTO dbo.[Aux T] (SELECT TC, Tipo FROM U)", " INSERT INTO [Aux T] (\"TC\", \"Tipo\") (SELECT TC, Tipo FROM U)"},
        {"INSERT INTO AUX_MV_CPTE WITH (TABLOCK) VALUES ('FC', '1')",
         "INSERT INTO AUX_MV_CPTE (\"TC\", \"Tipo\") VALUES ('FC', '1')"},
        // a column list, no identity, a temporary table, words in a literal
        {"INSERT INTO AUX_MV_CPTE (TC) VALUES ('FC')", nullptr},
        {"INSERT INTO TA_CCOSTO VALUES ('1', 'x', 0)", nullptr},
        {"INSERT INTO #copia VALUES (1)", "INSERT INTO \"#copia\" VALUES (1)"},
        {"SELECT 'INSERT INTO AUX_MV_CPTE VALUES (1)' AS x", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tsql);
        const Rewrite r = rewriteStatement(QString::fromUtf8(c.tsql), columns);
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sqlite ? c.sqlite : c.tsql));
        EXPECT_EQ(r.columnsAdded, r.sql.contains(QLatin1String("\"TC\"")));
    }
    EXPECT_FALSE(asked.contains(QStringLiteral("#copia")));

    const Rewrite guarded = rewriteStatement(
        QStringLiteral("if not exists(select 1 from AUX_MV_CPTE where Tipo = 'X') INSERT INTO AUX_MV_CPTE VALUES ('FC', 'X')"),
        columns);
    EXPECT_EQ(guarded.kind, Rewrite::Kind::IfNotExists);
    EXPECT_EQ(guarded.sql, QStringLiteral("INSERT INTO AUX_MV_CPTE (\"TC\", \"Tipo\") VALUES ('FC', 'X')"));
    EXPECT_TRUE(guarded.columnsAdded);
}

// The tables of the date cases: T (FECHA, [FECHA DESDE] datetime, DIA date,
// NOTA and ID texts), U (NOTA, and a FECHA of text), CON_ID (NOTA, FECHA).
const ado::sqlite::CatalogTable *dateTables(QStringView name)
{
    using ado::sqlite::CatalogTable;
    const auto column = [](const char *n, const char *type) {
        return ado::sqlite::CatalogColumn{QString::fromLatin1(n), QString::fromLatin1(type)};
    };
    static const CatalogTable t{{column("ID", "VARCHAR(10)"), column("FECHA", "DATETIME"),
                                 column("FECHA DESDE", "DATETIME"), column("DIA", "DATE"),
                                 column("NOTA", "VARCHAR(30)")}};
    static const CatalogTable u{{column("NOTA", "VARCHAR(30)"), column("FECHA", "VARCHAR(10)")}};
    static const CatalogTable conId{{column("NOTA", "VARCHAR(30)"),
                                     column("FECHA", "DATETIME")}};
    if (name.compare(u"T", Qt::CaseInsensitive) == 0)
        return &t;
    if (name.compare(u"U", Qt::CaseInsensitive) == 0)
        return &u;
    return name == u"CON_ID" ? &conId : nullptr;
}

// A literal that meets a date, by what the statement's own tables declare
// or by what an expression gives, is read as SQL Server reads it under SET
// DATEFORMAT dmy: a date becomes the stored text, a text the server refuses
// a call that raises its error. Literals that meet anything else keep
// their text; a value of another type stored into a date column goes
// through tsql_asdate.
TEST(TsqlRewriter, LiteralsMeetingDatesAreReadAsSqlServerReadsThem)
{
    const ado::sqlite::Catalog catalog = dateTables;
    const ado::sqlite::InsertColumns columns = [](const QString &table) {
        return table == QLatin1String("CON_ID") ? QStringLiteral("(\"NOTA\", \"FECHA\")") : QString();
    };
    const Case cases[] = {
        {"SELECT * FROM T WHERE FECHA<='20250420' AND fecha >= '1/4/25'",
         "SELECT * FROM T WHERE FECHA<='2025-04-20 00:00:00' AND fecha >= '2025-04-01 00:00:00'"},
        {"SELECT * FROM T a WHERE '2025-20-04T' > a.Fecha OR '2025-20-04' <= a.FECHA",
         "SELECT * FROM T a WHERE tsql_date('2025-20-04T', 'datetime') > a.Fecha OR '2025-04-20 00:00:00' <= a.FECHA"},
        {"SELECT * FROM T WHERE T.[FECHA DESDE] <> N'2025-04-20' AND DIA = N'2025-04-20 10:30'",
         "SELECT * FROM T WHERE T.[FECHA DESDE] <> tsql_date('2025-04-20', 'datetime', 'nvarchar') AND DIA = "
         "'2025-04-20 00:00:00'"},
        {"SELECT * FROM T WHERE FECHA <= '32/13/2025' OR FECHA = 'O''Neil' OR FECHA < ''",
         "SELECT * FROM T WHERE FECHA <= tsql_date('32/13/2025', 'datetime') OR FECHA = tsql_date('O''Neil', "
         "'datetime') OR FECHA < '1900-01-01 00:00:00'"},
        {"SELECT * FROM T WHERE FECHA NOT BETWEEN '20250401' AND '30/04/2025 23:59:59.999'",
         "SELECT * FROM T WHERE FECHA NOT BETWEEN '2025-04-01 00:00:00' AND '2025-05-01 00:00:00'"},
        {"SELECT * FROM T WHERE FECHA IN ('20250401', NULL, 'x') AND NOTA IN ('20250401')",
         "SELECT * FROM T WHERE FECHA IN ('2025-04-01 00:00:00', NULL, tsql_date('x', 'datetime')) AND NOTA IN "
         "('20250401')"},
        {"UPDATE T SET NOTA = '20250420', FECHA = '20250420' WHERE ID = '20250420'",
         "UPDATE T SET NOTA = '20250420', FECHA = '2025-04-20 00:00:00' WHERE ID = '20250420'"},
        {"INSERT INTO T (NOTA, [Fecha], DIA) VALUES ('20250420', '20250420', N'2025-04-20'), ('', '31/04/2025', NULL)",
         "INSERT INTO T (NOTA, [Fecha], DIA) VALUES ('20250420', '2025-04-20 00:00:00', '2025-04-20 00:00:00'), "
         "('', tsql_date('31/04/2025', 'datetime'), NULL)"},
        {"INSERT INTO CON_ID VALUES ('20250420', '20250420')",
         "INSERT INTO CON_ID (\"NOTA\", \"FECHA\") VALUES ('20250420', '2025-04-20 00:00:00')"},
        // CONVERT and CAST without a style read the literal as the type does
        {"SELECT CONVERT(datetime, '2025-04-20'), CAST(N'2025-04-20' AS date), CONVERT(varchar(8), '20250420')",
         "SELECT CONVERT('datetime', tsql_date('2025-04-20', 'datetime')), convert('date', '2025-04-20 00:00:00'), "
         "CONVERT('varchar(8)', '20250420')"},
        {"SELECT CONVERT(datetime, '20/04/2025', 103), CAST('20250420 10:00' AS smalldatetime)",
         "SELECT CONVERT('datetime', '20/04/2025', 103), convert('smalldatetime', '2025-04-20 10:00:00')"},
        // a date expression: the text beside it is a date
        {"SELECT * FROM T WHERE ISNULL(FECHA, GETDATE()) <= '20250420' AND COALESCE(NOTA, DIA) = '20250420'",
         "SELECT * FROM T WHERE tsql_isnull(FECHA, GETDATE()) <= '2025-04-20 00:00:00' AND COALESCE(tsql_date(NOTA, "
         "'date'), DIA) = '2025-04-20 00:00:00'"},
        {"SELECT * FROM T WHERE FECHA + 1 > '20250420' AND dbo.fn_solo_fecha(FECHA) <= '20/04/2025'",
         "SELECT * FROM T WHERE tsql_datemath(FECHA , '+', 1, 'datetime') > '2025-04-20 00:00:00' AND fn_solo_fecha(FECHA) <= "
         "'2025-04-20 00:00:00'"},
        {"SELECT CASE WHEN ID = '1' THEN FECHA ELSE '20250420' END, DATEADD(day, 1, '2025-04-05') FROM T",
         "SELECT CASE WHEN ID = '1' THEN FECHA ELSE '2025-04-20 00:00:00' END, tsql_asdate(DATEADD('day', 1, "
         "'2025-05-04 00:00:00'), 'datetime', 'dateadd') FROM T"},
        {"SELECT x.N FROM (SELECT FECHA AS N FROM T) x JOIN U ON U.NOTA = x.N WHERE x.N > '20250420' AND U.FECHA = '20250420'",
         "SELECT x.N FROM (SELECT FECHA AS N FROM T) x JOIN U ON tsql_date(U.NOTA, 'datetime') = x.N WHERE x.N > "
         "'2025-04-20 00:00:00' AND U.FECHA = '20250420'"},
        // a date matched by a pattern is its text
        {"SELECT * FROM T WHERE FECHA LIKE '2025%' AND DIA NOT LIKE NOTA",
         "SELECT * FROM T WHERE convert('varchar(30)', FECHA, 0) LIKE '2025%' AND convert('varchar(30)', DIA, 23) NOT "
         "LIKE NOTA"},
        // other columns, expressions, patterns and tables keep their text
        {"SELECT * FROM T WHERE NOTA <= '20250420' AND NOTA LIKE '2025%' AND ID = '2025'", nullptr},
        {"SELECT * FROM U WHERE FECHA = '20/04/2025' AND NOTA = '5/3/2024 10:00'", nullptr},
        {"SELECT '5/3/2024', 'Vence: ' + '5/3/2024' FROM T", "SELECT '5/3/2024', tsql_add('Vence: ' , '5/3/2024') FROM T"},
        {"SELECT * FROM T WHERE FECHA = (SELECT MAX(NOTA) FROM U WHERE NOTA > '20250420')",
         "SELECT * FROM T WHERE FECHA = tsql_date((SELECT MAX(NOTA) FROM U WHERE NOTA > '20250420'), 'datetime')"},
        // values of other types stored into a date column
        {"UPDATE T SET FECHA = ISNULL(FECHA, '20250420'), DIA = FECHA WHERE ID = 1",
         "UPDATE T SET FECHA = tsql_isnull(FECHA, '2025-04-20 00:00:00'), DIA = tsql_asdate(FECHA, 'date') WHERE "
         "convert('int', ID) = 1"},
        {"INSERT INTO T (ID, FECHA) SELECT NOTA, NOTA + '' FROM U UNION ALL SELECT ID, FECHA FROM T",
         "INSERT INTO T (ID, FECHA) SELECT NOTA, tsql_date(tsql_add(NOTA , ''), 'datetime') FROM U UNION ALL "
         "SELECT ID, FECHA FROM T"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tsql);
        EXPECT_EQ(rewriteStatement(QString::fromUtf8(c.tsql), columns, catalog).sql,
                  QString::fromUtf8(c.sqlite ? c.sqlite : c.tsql));
    }
    using ado::dates::Kind;
    // What each value of an INSERT's first row meets, for the statements of
    // one shape that bind their values; what each "?" meets.
    EXPECT_EQ(rewriteStatement(QStringLiteral("INSERT INTO T (NOTA, FECHA, DIA) VALUES ('a', '20250420', NULL)"),
                               columns, catalog)
                  .valueKinds,
              (std::vector<Kind>{Kind::None, Kind::DateTime, Kind::Date}));
    EXPECT_TRUE(rewriteStatement(QStringLiteral("INSERT INTO T (NOTA) VALUES ('a')"), columns, catalog).valueKinds.empty());
    EXPECT_EQ(rewriteStatement(QStringLiteral("UPDATE \"T\" SET \"NOTA\" = ?, \"DIA\" = ? WHERE \"FECHA\" = ? AND ? < ID"),
                               columns, catalog)
                  .parameterKinds,
              (std::vector<Kind>{Kind::None, Kind::Date, Kind::DateTime, Kind::None}));
    // SELECT ... INTO makes its table with the columns' declared types first.
    const Rewrite into = rewriteStatement(QStringLiteral("SELECT FECHA, NOTA AS N, FECHA + 1 AS D INTO #C FROM T"),
                                          columns, catalog);
    EXPECT_EQ(into.prelude, QStringLiteral("CREATE TEMP TABLE \"#C\" (\"FECHA\" DATETIME, \"N\" VARCHAR(30) COLLATE "
                                           "CI_AS, \"D\" DATETIME)"));
    EXPECT_EQ(into.sql, QStringLiteral("INSERT INTO \"#C\" SELECT FECHA, NOTA AS N, tsql_datemath(FECHA , '+', 1, 'datetime') AS D FROM T"));
    EXPECT_EQ(rewriteStatement(QStringLiteral("SELECT x.*, FECHA AS F2 INTO E FROM T x"), columns, catalog).prelude,
              QStringLiteral("CREATE TABLE E (\"ID\" VARCHAR(10) COLLATE CI_AS, \"FECHA\" DATETIME, \"FECHA DESDE\" "
                             "DATETIME, \"DIA\" DATE, \"NOTA\" VARCHAR(30) COLLATE CI_AS, \"F2\" DATETIME)"));
}

// Values are typed through every relation a statement names (CTEs, derived
// tables, the branches of a UNION) and, where two types meet, the lower is
// converted to the higher as SQL Server converts it: a text column read as
// a date, a number as days, a date written as its text where a text is
// wanted, two dates added as days.
TEST(TsqlRewriter, TypesMeetAsSqlServerConvertsThem)
{
    const ado::sqlite::Catalog catalog = dateTables;
    const Case cases[] = {
        // a CTE (with its column list, over another, named like a table)
        {"WITH c (D) AS (SELECT NOTA FROM U), d AS (SELECT D FROM c) SELECT * FROM T JOIN d ON d.D = T.FECHA",
         "WITH c (D) AS (SELECT NOTA FROM U), d AS (SELECT D FROM c) SELECT * FROM T JOIN d ON tsql_date(d.D, "
         "'datetime') = T.FECHA"},
        {"WITH U AS (SELECT FECHA FROM T) SELECT * FROM U WHERE FECHA = '20250420'",
         "WITH U AS (SELECT FECHA FROM T) SELECT * FROM U WHERE FECHA = '2025-04-20 00:00:00'"},
        // a derived table named after the list that reads it
        {"SELECT CASE WHEN x.D > '20250420' THEN 1 END FROM (SELECT FECHA AS D FROM T) x",
         "SELECT CASE WHEN x.D > '2025-04-20 00:00:00' THEN 1 END FROM (SELECT FECHA AS D FROM T) x"},
        // the branches of a UNION meet at each place
        {"SELECT FECHA FROM T UNION SELECT NOTA FROM U UNION SELECT '20250420'",
         "SELECT FECHA FROM T UNION SELECT tsql_date(NOTA, 'datetime') FROM U UNION SELECT '2025-04-20 00:00:00'"},
        // numbers and dates
        {"SELECT * FROM T WHERE FECHA > 45765.5 AND FECHA IN (1, DIA)",
         "SELECT * FROM T WHERE FECHA > '2025-04-20 12:00:00' AND FECHA IN ('1900-01-02 00:00:00', DIA)"},
        {"SELECT FECHA - 1, NOTA + FECHA, FECHA - FECHA FROM T",
         "SELECT tsql_datemath(FECHA , '-', 1, 'datetime'), tsql_datemath(tsql_date(NOTA, 'datetime') , '+', FECHA, "
         "'datetime'), tsql_datemath(FECHA , '-', FECHA, 'datetime') FROM T"},
        // a date where a text is wanted
        {"SELECT LEFT(FECHA, 3), CONVERT(varchar(10), NOTA, 103), CAST(DIA AS varchar(10)) FROM T",
         "SELECT tsql_left(convert('varchar(30)', FECHA, 0), 3), CONVERT('varchar(10)', NOTA), convert('varchar(10)', "
         "DIA, 23) FROM T"},
        // a text beside a number a function gives is that number
        {"SELECT * FROM T WHERE YEAR(FECHA) = '2025' AND MONTH(FECHA) IN (N' 4', 'x')",
         "SELECT * FROM T WHERE YEAR(FECHA) = 2025 AND MONTH(FECHA) IN (4, convert('int', 'x'))"},
        // a date stored into a text column is its text
        {"UPDATE T SET NOTA = FECHA, ID = NOTA", "UPDATE T SET NOTA = convert('varchar(30)', FECHA, 0), ID = NOTA"},
        // an alias hides its table's name
        {"SELECT * FROM U T JOIN T U ON U.ID = T.NOTA WHERE T.FECHA = '20250420' AND U.FECHA = '20250420'",
         "SELECT * FROM U T JOIN T U ON U.ID = T.NOTA WHERE T.FECHA = '20250420' AND U.FECHA = "
         "'2025-04-20 00:00:00'"},
        // a text in arithmetic with a number is that number; a national
        // literal that is no number raises the error as any other
        {"SELECT NOTA * 2, YEAR(FECHA) - '1' FROM T WHERE MONTH(FECHA) = N'x'",
         "SELECT convert('int', NOTA) * 2, YEAR(FECHA) - 1 FROM T WHERE MONTH(FECHA) = convert('int', 'x')"},
        // a math function reads a text as a float
        {"SELECT ABS(NOTA) FROM T WHERE FLOOR(NOTA) = '5'",
         "SELECT ABS(convert('float', NOTA)) FROM T WHERE FLOOR(convert('float', NOTA)) = 5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tsql);
        const Rewrite r = rewriteStatement(QString::fromUtf8(c.tsql), {}, catalog);
        EXPECT_EQ(r.kind, Rewrite::Kind::Statement) << r.sql.toStdString();
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sqlite ? c.sqlite : c.tsql));
    }
}

// Types SQL Server refuses to meet give its error before anything runs;
// where a type the rewrite cannot tell would decide the meaning, the
// statement is refused with a message that names it.
TEST(TsqlRewriter, TypesThatCannotMeetAreRefused)
{
    const ado::sqlite::Catalog catalog = dateTables;
    const struct
    {
        const char *tsql;
        int error;
        const char *message;
    } cases[] = {
        {"UPDATE T SET DIA = 7", 206, "Operand type clash: int is incompatible with date"},
        {"INSERT INTO T (ID, DIA) SELECT ID, 1.5 FROM T", 206, "Operand type clash: numeric is incompatible with date"},
        {"SELECT * FROM T WHERE DIA = 45765", 206, "Operand type clash: int is incompatible with date"},
        {"SELECT DIA + 1 FROM T", 206, "Operand type clash: date is incompatible with int"},
        {"SELECT DIA - FECHA FROM T", 8117, "Operand data type date is invalid for subtract operator."},
        {"SELECT FECHA * 2 FROM T", 8117, "Operand data type datetime is invalid for multiply operator."},
        {"SELECT NOTA - ID FROM T", 8117, "Operand data type varchar is invalid for subtract operator."},
        {"SELECT -NOTA FROM T", 8117, "Operand data type varchar is invalid for minus operator."},
        {"SELECT * FROM T CROSS APPLY fn_filas(T.ID) f WHERE f.X = T.FECHA", 0,
         "The embedded database cannot tell the type of f.X, which decides what the statement means."},
        // a function the engine does not have, wherever a statement's
        // values call it
        {"SELECT * FROM T WHERE fn_nueva(ID) = '20250420'", 195,
         "'fn_nueva' is not a recognized built-in function name."},
        {"SELECT CONVERT(varchar(10), fn_nueva(ID), 103) FROM T", 195,
         "'fn_nueva' is not a recognized built-in function name."},
        {"SELECT fn_nueva(ID) FROM T", 195, "'fn_nueva' is not a recognized built-in function name."},
        {"INSERT INTO T (ID) VALUES (RAND())", 195, "'RAND' is not a recognized built-in function name."},
        {"UPDATE T SET NOTA = x.y(NOTA)", 4121,
         "Cannot find either column \"x\" or the user-defined function or aggregate \"x.y\", or the name is "
         "ambiguous."},
        {"IF EXISTS (SELECT 1 FROM T WHERE fn_nueva(ID) = 1) DELETE FROM T", 195,
         "'fn_nueva' is not a recognized built-in function name."},
        {"CREATE VIEW V (A) AS SELECT dbo.fn_nueva(ID) FROM T", 4121,
         "Cannot find either column \"dbo\" or the user-defined function or aggregate \"dbo.fn_nueva\", or the name "
         "is ambiguous."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tsql);
        const Rewrite r = rewriteStatement(QString::fromUtf8(c.tsql), {}, catalog);
        EXPECT_EQ(r.kind, Rewrite::Kind::Refused);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.sql, QString::fromUtf8(c.message));
    }
    // A name before "(" that is no call: a table with its columns, the rows
    // of a function, an alias with its columns, a type with its length.
    const char *const noCalls[] = {
        "INSERT INTO T (ID, NOTA) SELECT ID, NOTA FROM U",
        "INSERT T(ID) VALUES (1)",
        "SELECT * FROM fn_filas(1) f JOIN dbo.fn_otras(2) g ON f.A = g.A",
        "SELECT d.a FROM (SELECT 1) d (a)",
        "CREATE TABLE X (a int IDENTITY(1,1), b numeric(18,2), c varchar(10), d AS fn_nueva(a))",
        "ALTER TABLE T ADD Z numeric(18, 2) NULL",
        "IF NOT EXISTS (SELECT 1 FROM T) CREATE TABLE X (a decimal(18,2))",
    };
    for (const char *text : noCalls) {
        SCOPED_TRACE(text);
        EXPECT_NE(rewriteStatement(QString::fromUtf8(text), {}, catalog).kind, Rewrite::Kind::Refused);
    }
    // A function the connection has besides the engine's own runs, untyped.
    const ado::sqlite::EngineFunctions has = [](QStringView name) {
        return name.compare(u"fn_nueva", Qt::CaseInsensitive) == 0;
    };
    EXPECT_EQ(rewriteStatement(QStringLiteral("SELECT fn_nueva(ID) FROM T"), {}, catalog, has).kind,
              Rewrite::Kind::Statement);
    EXPECT_EQ(
        rewriteStatement(QStringLiteral("SELECT * FROM T WHERE fn_nueva(ID) = '20250420'"), {}, catalog, has).error, 0);
    // One of SQLite's own functions of the table that the engine's build
    // lacks is a function the engine does not have.
    const ado::sqlite::EngineFunctions lacksConcat = [](QStringView name) {
        return name.compare(u"concat", Qt::CaseInsensitive) != 0;
    };
    const Rewrite lacking = rewriteStatement(QStringLiteral("SELECT CONCAT(NOTA, 'x') FROM T"), {}, catalog, lacksConcat);
    EXPECT_EQ(lacking.error, 195);
    EXPECT_EQ(lacking.sql, QStringLiteral("'CONCAT' is not a recognized built-in function name."));
    const ado::sqlite::EngineFunctions hasAll = [](QStringView) { return true; };
    EXPECT_EQ(rewriteStatement(QStringLiteral("SELECT CONCAT(NOTA, 'x') FROM T"), {}, catalog, hasAll).kind,
              Rewrite::Kind::Statement);
}

// The rewritten text runs on the embedded engine with our functions and
// gives what SQL Server gives.
TEST(TsqlRewriter, RewrittenTextRunsOnTheEmbeddedEngine)
{
    SqliteHandle db;
    ASSERT_EQ(db.registered(), SQLITE_OK);
    ASSERT_EQ(db.exec(QStringLiteral(
                  "CREATE TABLE MV (SUCURSAL CHAR(4) COLLATE CI_AS, NUMERO CHAR(8) COLLATE CI_AS, LETRA CHAR(1) COLLATE CI_AS,"
                  " imp1 NUMERIC(19,4), imp2 NUMERIC(19,4), FECHA DATETIME, CODIGO VARCHAR(10) COLLATE CI_AS);"
                  "CREATE INDEX MV_CODIGO ON MV (CODIGO)")),
              QString());
    // The tables as the engine declares them, read anew for each statement.
    std::map<QString, ado::sqlite::CatalogTable> tables;
    const ado::sqlite::Catalog catalog = [&](QStringView name) -> const ado::sqlite::CatalogTable * {
        ado::sqlite::CatalogTable &table = tables[name.toString().toLower()];
        table = ado::sqlite::readTable(db.db(), name);
        return table.columns.empty() ? nullptr : &table;
    };
    auto run = [&db, &catalog](const char *tsql) {
        const Rewrite r = rewriteStatement(QString::fromUtf8(tsql), {}, catalog);
        EXPECT_EQ(r.kind, Rewrite::Kind::Statement) << tsql;
        return db.column(r.sql);
    };
    EXPECT_EQ(run("INSERT INTO MV VALUES ('0001', '00000123', 'A', 10.5, 2.25, '01/03/2024 10:30', 'AB ')"), QStringList());
    EXPECT_EQ(run("INSERT INTO MV VALUES ('0002', '00000001', 'B', 1, NULL, '29/02/2024', 'cd')"), QStringList());
    EXPECT_EQ(run("SELECT TOP 1 SUCURSAL+NUMERO+LETRA FROM MV WITH (NOLOCK) WHERE FECHA>='01/03/2024' ORDER BY FECHA"),
              QStringList{QStringLiteral("000100000123A")});
    EXPECT_EQ(run("SELECT imp1 + imp2 FROM dbo.MV ORDER BY FECHA"), (QStringList{QStringLiteral("NULL"), QStringLiteral("12.75")}));
    EXPECT_EQ(run("SELECT COUNT(*) FROM MV WHERE LTRIM(RTRIM(CODIGO)) ='ab'"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(run("SELECT CONVERT(NVARCHAR, FECHA, 103) FROM MV WHERE CODIGO = 'CD'"), QStringList{QStringLiteral("29/02/2024")});
    EXPECT_EQ(run("ALTER TABLE dbo.MV ADD Activo bit Not Null  CONSTRAINT DF_MV_Activo DEFAULT (0)"), QStringList());
    EXPECT_EQ(run("ALTER TABLE dbo.MV ADD Nota varchar(20) Null  CONSTRAINT DF_MV_Nota DEFAULT ('x')"), QStringList());
    EXPECT_EQ(run("SELECT COUNT(*) FROM MV WHERE Activo = 0 AND Nota = 'X'"), QStringList{QStringLiteral("2")});
    EXPECT_EQ(run("DELETE MV WHERE CODIGO = 'cd'"), QStringList());
    EXPECT_EQ(run("SELECT COUNT(*) FROM MV"), QStringList{QStringLiteral("1")});

    // a literal that takes the collation still lets the index serve
    const Rewrite lookup = rewriteStatement(QStringLiteral("SELECT * FROM MV WHERE CODIGO = 'ab'"));
    sqlite3_stmt *plan = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.db(), ("EXPLAIN QUERY PLAN " + lookup.sql).toUtf8().constData(), -1, &plan, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(plan), SQLITE_ROW);
    EXPECT_TRUE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3))).contains(QStringLiteral("MV_CODIGO")));
    sqlite3_finalize(plan);
}

// Half-written and shuffled text never crashes or hangs the splitter or the
// rewrite: the engine then refuses what it cannot run.
TEST(TsqlRewriter, SurvivesMalformedText)
{
    const char *const broken[] = {
        "SELECT (", "SELECT TOP", "SELECT TOP (", "SELECT TOP 5", "CASE", "SELECT CASE WHEN", "IF EXISTS (",
        "IF NOT EXISTS (SELECT", "SELECT a +", "SELECT CAST(x AS", "SELECT CONVERT(", "SELECT 'unterminated",
        "SELECT [unterminated", "SELECT 1 /* open", "DELETE", "SELECT * INTO", "ALTER TABLE t ADD", "N'", ")))",
        "+ + +", "SELECT DATEADD(", "SELECT dbo.", "SELECT * FROM t WITH (", "SELECT @@", "BEGIN", ";",
        "SELECT a FROM dbo . (", "SELECT * FROM T WHERE F BETWEEN", "UPDATE T SET", "INSERT INTO T VALUES x",
        "SELECT CONVERT(varchar, SELECT 1, 1)", "SELECT CONVERT(varchar(10), SELECT FECHA FROM T)",
    };
    for (const char *text : broken) {
        SCOPED_TRACE(text);
        rewriteStatement(QString::fromUtf8(text), {}, dateTables);
        ado::splitBatch(QString::fromUtf8(text));
    }
    const char *const words[] = {
        "SELECT", "TOP", "5", "(", ")", "+", "-", "*", ",", "a", "dbo", ".", "FROM", "WHERE", "=", "'x'",
        "'01/02/2024'", "N'y'", "[b]", "CASE", "WHEN", "THEN", "END", "WITH", "NOLOCK", "INTO", "CAST", "AS",
        "CONVERT", "ISNULL", "LEFT", "IF", "EXISTS", "NOT", "DELETE", "UNION", "PERCENT", "\r\n", ";", "@@IDENTITY",
        "INSERT", "VALUES", "T", "F", "?", "BETWEEN", "AND", "IN", "COALESCE", "MAX", "DATEADD", "UPDATE", "SET",
        "JOIN", "ON", "<=", "NULL", "'20250420'", "DATEPART", "DATENAME", "hour", "ALTER", "DROP", "GRANT", "TO",
        "BEGIN", "TRIGGER", "PROCEDURE",
    };
    const ado::sqlite::InsertColumns columns = [](const QString &) { return QStringLiteral("(A, B)"); };
    const ado::sqlite::Catalog catalog = dateTables;
    QRandomGenerator random(42);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int count = int(random.bounded(1, 25));
        for (int i = 0; i < count; ++i) {
            text += QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
            text += QLatin1Char(' ');
        }
        rewriteStatement(text, columns, catalog);
        for (const QString &statement : ado::splitBatch(text))
            rewriteStatement(statement, columns, catalog);
    }
}

// Nested CASE costs time in proportion to its depth: eight times the depth
// takes about eight times as long, far from the sixty-four of a cost that
// grows with the square. The fastest of many single rewrites of each, taken
// in turns, so that a busy machine does not decide.
TEST(TsqlRewriter, NestedCaseCostsTimeInProportionToItsDepth)
{
    const auto nested = [](int depth) {
        return QStringLiteral("SELECT ") + QStringLiteral("CASE WHEN A = 1 THEN ").repeated(depth) + QStringLiteral("1")
            + QStringLiteral(" END").repeated(depth) + QStringLiteral(" FROM T");
    };
    const QString shallow = nested(30);
    const QString deep = nested(240);
    ASSERT_EQ(rewriteStatement(deep).kind, Rewrite::Kind::Statement);
    const auto once = [](const QString &sql) {
        QElapsedTimer timer;
        timer.start();
        rewriteStatement(sql);
        return timer.nsecsElapsed();
    };
    qint64 fastShallow = std::numeric_limits<qint64>::max();
    qint64 fastDeep = fastShallow;
    for (int i = 0; i < 400; ++i) {
        fastShallow = std::min(fastShallow, once(shallow));
        fastDeep = std::min(fastDeep, once(deep));
    }
    EXPECT_LT(double(fastDeep) / double(fastShallow), 20.0);
}

// WITH c0 AS (...), c1 AS (... FROM c0 ...), ...: `count` CTEs, each reading
// the one before (`chained`) or the table T, and a statement reading the
// last; each compares a date with a text, which only its typing reads.
QString commonTables(int count, bool chained)
{
    QString text = QStringLiteral("WITH c0 AS (SELECT ID, FECHA FROM T WHERE FECHA >= '20/04/2025')");
    for (int i = 1; i < count; ++i) {
        text += QStringLiteral(", c%1 AS (SELECT ID, FECHA FROM %2 WHERE FECHA >= '20/04/2025')")
                    .arg(i)
                    .arg(chained ? QStringLiteral("c%1").arg(i - 1) : QStringLiteral("T"));
    }
    return text + QStringLiteral(" SELECT COUNT(*) FROM c%1").arg(count - 1);
}

// SELECT ... FROM (SELECT ...) d0 JOIN (SELECT ...) d1 ON d1.ID = d0.ID
// AND d1.FECHA >= '20/04/2025' JOIN ...: `count` derived tables.
QString joinedDerived(int count)
{
    QString text = QStringLiteral("SELECT COUNT(*) FROM (SELECT ID, FECHA FROM T) d0");
    for (int i = 1; i < count; ++i) {
        text += QStringLiteral(" JOIN (SELECT ID, FECHA FROM T) d%1 ON d%1.ID = d%2.ID AND d%1.FECHA >= '20/04/2025'")
                    .arg(i)
                    .arg(i - 1);
    }
    return text;
}

// A CTE that reads itself follows SQL Server's rule of recursion: an
// anchor, then UNION ALL, then the members that read it; a chain of CTEs,
// each reading the one before, is typed without going deeper for each, up
// to the nesting the rewrite follows, and refused with SQL Server's 191
// past it, where the engine itself would exhaust its stack.
TEST(TsqlRewriter, CommonTablesThatReadThemselvesOrEachOther)
{
    const ado::sqlite::Catalog catalog = dateTables;
    const struct
    {
        const char *tsql;
        int error; // 0: rewritten
    } cases[] = {
        {"WITH c AS (SELECT * FROM c) SELECT * FROM c WHERE FECHA = '1/1/2024'", 252},
        {"WITH T AS (SELECT * FROM T WHERE ID > 5) SELECT ID FROM T WHERE FECHA = '9/1/2024'", 252},
        {"WITH r (n) AS (SELECT n + 1 FROM r UNION ALL SELECT 1) SELECT n FROM r", 246},
        {"WITH a AS (SELECT FECHA FROM T), b AS (SELECT FECHA FROM a UNION SELECT FECHA FROM b) SELECT * FROM b", 252},
        {"WITH r (n, f) AS (SELECT 1, FECHA FROM T UNION ALL SELECT n + 1, f FROM r WHERE f > '1/1/2024') "
         "SELECT n FROM r WHERE f = '2/1/2024'",
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tsql);
        const Rewrite r = rewriteStatement(QString::fromUtf8(c.tsql), {}, catalog);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.kind, c.error ? Rewrite::Kind::Refused : Rewrite::Kind::Statement) << r.sql.toStdString();
        if (!c.error) { // the recursive member reads the anchor's date
            EXPECT_EQ(r.sql.count(QStringLiteral("'2024-01-0")), 2) << r.sql.toStdString();
        }
    }

    const Rewrite within = rewriteStatement(commonTables(250, true), {}, catalog);
    ASSERT_EQ(within.kind, Rewrite::Kind::Statement);
    EXPECT_EQ(within.sql.count(QStringLiteral("'2025-04-20 00:00:00'")), 250);
    const Rewrite past = rewriteStatement(commonTables(30000, true), {}, catalog);
    EXPECT_EQ(past.kind, Rewrite::Kind::Refused);
    EXPECT_EQ(past.error, 191);

    // Through the engine: the chain within the nesting runs, the one past it
    // is refused before it runs, and the process lives on.
    TestDb base;
    ASSERT_TRUE(base.ok()) << base.error().toStdString();
    ASSERT_TRUE(base.exec(QStringLiteral("CREATE TABLE T (ID INT, FECHA DATETIME); INSERT INTO T VALUES "
                                         "(1, '2025-04-19 00:00:00'), (2, '2025-04-20 10:30:00');")))
        << base.error().toStdString();
    ado::Connection cn;
    cn.setCursorLocation(3);
    cn.Open(base.connectionString());
    EXPECT_EQ(cn.Execute(commonTables(250, true)).field(0).Value().toLongLong(), 1);
    try {
        cn.Execute(commonTables(30000, true));
        ADD_FAILURE() << "a chain of 30,000 CTEs must be refused";
    } catch (const ado::DbError &) {
        EXPECT_EQ(cn.errors()[0].nativeError, 191);
    }
    cn.Close();
}

// Views over views: a view's computed columns are typed as a statement
// names it, each view's text inside the rewrite of the one that reads it,
// on one stack. Past 32 views, or past the nesting the rewrite follows all
// told, a view is left untyped for that statement alone: the process lives,
// and the views within the limits are typed for the statements after it.
TEST(TsqlRewriter, ViewsOverViewsNestWithinWhatTheRewriteFollows)
{
    TestDb base;
    ASSERT_TRUE(base.ok()) << base.error().toStdString();
    QString views = QStringLiteral("CREATE TABLE L (Id INT); INSERT INTO L VALUES (1), (2);");
    const QString open(80, u'('), close(80, u')');
    for (int i = 1; i <= 40; ++i) {
        views += QStringLiteral("CREATE VIEW W%1 AS SELECT %2%3 + 1%4 AS c FROM %5;")
                     .arg(QString::number(i), open, i == 1 ? QStringLiteral("Id") : QStringLiteral("c"), close,
                          i == 1 ? QStringLiteral("L") : QStringLiteral("W%1").arg(i - 1));
    }
    ASSERT_TRUE(base.exec(views)) << base.error().toStdString();
    ado::Connection cn;
    cn.setCursorLocation(3);
    cn.Open(base.connectionString());
    // the rows whose c is the text's number (a text beside an int column
    // is that int), or -1 for a refused text
    const auto count = [&cn](int view, const char *value) -> qint64 {
        try {
            return cn.Execute(QStringLiteral("SELECT COUNT(*) FROM W%1 WHERE c = '%2'").arg(view).arg(QLatin1String(value)))
                .field(0)
                .Value()
                .toLongLong();
        } catch (const ado::DbError &) {
            return -1;
        }
    };
    EXPECT_EQ(count(40, "41"), -1);
    EXPECT_EQ(count(10, "011"), 1);
    EXPECT_EQ(count(5, "06"), 1);
    cn.Close();
}

// A derived table's query does not see the tables beside it in the FROM
// that holds it (but after APPLY), so that a column its own table lacks is
// not looked for in them: 20,000 such derived tables are typed without
// going deeper for each.
TEST(TsqlRewriter, ADerivedTableDoesNotSeeTheTablesBesideIt)
{
    const ado::sqlite::Catalog catalog = dateTables;
    const Rewrite lateral = rewriteStatement(
        QStringLiteral("SELECT x.F FROM T a CROSS APPLY (SELECT a.FECHA AS F) x WHERE x.F = '20/04/2025'"), {}, catalog);
    EXPECT_TRUE(lateral.sql.contains(QStringLiteral("'2025-04-20 00:00:00'"))) << lateral.sql.toStdString();
    QString beside = QStringLiteral("SELECT COUNT(*) FROM (SELECT X FROM NADA) d0");
    for (int i = 1; i < 20000; ++i)
        beside += QStringLiteral(" JOIN (SELECT X FROM NADA) d%1 ON d%1.X = d%2.X").arg(i).arg(i - 1);
    EXPECT_EQ(rewriteStatement(beside, {}, catalog).kind, Rewrite::Kind::Statement);
}

// The typing walks each relation once: many CTEs, or many joined derived
// tables, cost each byte about as much as few (sixteen times the text takes
// about sixteen times as long, far from the 256 of a cost that grows with
// the square). The fastest of a few rewrites of each size, taken in turns,
// so that a busy machine does not decide.
TEST(TsqlRewriter, ManyCommonTablesAndDerivedTablesCostTimeInProportionToTheText)
{
    const ado::sqlite::Catalog catalog = dateTables;
    const auto once = [&catalog](const QString &sql) {
        QElapsedTimer timer;
        timer.start();
        rewriteStatement(sql, {}, catalog);
        return timer.nsecsElapsed();
    };
    // about 32 KB and 512 KB of each
    const struct
    {
        const char *shape;
        QString small;
        QString large;
    } shapes[] = {
        {"a list of CTEs", commonTables(450, false), commonTables(7200, false)},
        {"a chain of CTEs", commonTables(450, true), commonTables(7200, true)},
        {"joined derived tables", joinedDerived(330), joinedDerived(5300)},
    };
    for (const auto &shape : shapes) {
        SCOPED_TRACE(shape.shape);
        qint64 small = std::numeric_limits<qint64>::max();
        qint64 large = small;
        for (int i = 0; i < 5; ++i) {
            small = std::min(small, once(shape.small));
            large = std::min(large, once(shape.large));
        }
        const double largePerByte = double(large) / double(shape.large.size());
        const double smallPerByte = double(small) / double(shape.small.size());
        EXPECT_LT(largePerByte / smallPerByte, 8.0);
    }
}

// W (N INT, Importe NUMERIC(18,2), X FLOAT, S VARCHAR(5), B BIT) and the
// cost-centre lines the program writes (P).
const ado::sqlite::CatalogTable *numberTables(QStringView name)
{
    using ado::sqlite::CatalogTable;
    const auto column = [](const char *n, const char *type) {
        return ado::sqlite::CatalogColumn{QString::fromLatin1(n), QString::fromLatin1(type)};
    };
    static const CatalogTable w{{column("N", "INT"), column("Importe", "NUMERIC(18,2)"), column("X", "FLOAT"),
                                 column("S", "VARCHAR(5)"), column("B", "BIT")}};
    static const CatalogTable p{{column("PERIODO", "SMALLINT"), column("SECUENCIA", "INTEGER"),
                                 column("CCOSTO", "VARCHAR(4)"), column("PORCENTAJE", "NUMERIC(9,4)"),
                                 column("IMPORTE", "NUMERIC(18,4)")}};
    if (name.compare(u"W", Qt::CaseInsensitive) == 0)
        return &w;
    return name.compare(u"P", Qt::CaseInsensitive) == 0 ? &p : nullptr;
}

// Decimal and money add, subtract, multiply, sum and average through the
// engine's exact arithmetic at SQL Server's result type; floats and whole
// numbers as the engine computes them; money converted to a whole number
// rounds first.
TEST(TsqlRewriter, DecimalsAndMoneyComputeThroughTheExactArithmetic)
{
    const ado::sqlite::Catalog catalog = numberTables;
    const Case cases[] = {
        {"SELECT Importe + 1, Importe - N, Importe * 3, -Importe, 0.1 + 0.2 FROM W",
         "SELECT tsql_decadd(Importe , 1, 'numeric(19,2)'), tsql_decsub(Importe , N, 'numeric(19,2)'), "
         "tsql_decmul(Importe , 3, 'numeric(20,2)'), (0 -Importe), tsql_decadd(0.1 , 0.2, 'numeric(2,1)') FROM W"},
        {"SELECT X + Importe, X * Importe, N + 1, N * 2, 1 + 2 FROM W",
         "SELECT tsql_add(X , Importe), X * Importe, tsql_add(N , 1), N * 2, 1 + 2 FROM W"},
        {"SELECT Importe + '1.5', $2 * $3 FROM W",
         "SELECT tsql_decadd(Importe , 1.5, 'numeric(38,10)'), tsql_decmul(2 , 3, 'money') FROM W"},
        {"SELECT SUM(Importe), AVG(Importe), AVG(DISTINCT Importe), SUM(N), SUM(X) FROM W",
         "SELECT tsql_sum(Importe), tsql_avg(Importe, 6), round(tsql_avg(DISTINCT Importe), 6, 1), SUM(N), SUM(X) "
         "FROM W"},
        {"SELECT SUM(Importe) OVER (), AVG($1) OVER (ORDER BY N) FROM W",
         "SELECT tsql_sum(Importe) OVER (), tsql_avg(1, 4) OVER (ORDER BY N) FROM W"},
        {"SELECT N FROM W GROUP BY N HAVING SUM(Importe) <> SUM(Importe * 2)",
         "SELECT N FROM W GROUP BY N HAVING tsql_sum(Importe) <> tsql_sum(tsql_decmul(Importe , 2, 'numeric(20,2)'))"},
        {"SELECT CAST($2.5 AS int), CONVERT(bigint, $2.5), CAST(Importe AS int) FROM W",
         "SELECT convert('int', round(2.5, 0)), CONVERT('bigint', round(2.5, 0)), convert('int', Importe) FROM W"},
        {"UPDATE W SET N = Importe * 100, X = $1.15 * 100",
         "UPDATE W SET N = convert('int', tsql_decmul(Importe , 100, 'numeric(22,2)')), X = tsql_decmul(1.15 , 100, "
         "'money')"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tsql);
        const Rewrite r = rewriteStatement(QString::fromUtf8(c.tsql), {}, catalog);
        EXPECT_EQ(r.kind, Rewrite::Kind::Statement) << r.sql.toStdString();
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sqlite ? c.sqlite : c.tsql));
    }
    // a view's computed column keeps the type its exact arithmetic names
    const auto types = ado::sqlite::viewColumnTypes(
        QStringLiteral("CREATE VIEW V AS SELECT tsql_decsub(Importe, tsql_sum(Importe), 'numeric(38,4)') AS S, "
                       "tsql_sum(Importe) AS T, tsql_avg(Importe, 6) AS A FROM W"),
        catalog);
    ASSERT_TRUE(types.has_value());
    ASSERT_EQ(types->size(), 3u);
    EXPECT_EQ((*types)[0].type, ado::sqlite::SqlType::Decimal);
    EXPECT_EQ((*types)[0].digits.precision, 38);
    EXPECT_EQ((*types)[0].digits.scale, 4);
    EXPECT_EQ((*types)[1].digits.scale, 2);
    EXPECT_EQ((*types)[2].digits.scale, 6);
}

// A decimal divides as a decimal, to the scale of SQL Server's result; a
// float as a float; whole numbers as the engine divides them; and nothing
// divides by zero. Values stored into number columns are converted where
// the engine would not store what SQL Server stores, and only there: the
// lines the program writes stay as they are.
TEST(TsqlRewriter, NumbersDivideAndAreStoredAsSqlServerDoes)
{
    const ado::sqlite::Catalog catalog = numberTables;
    const Case cases[] = {
        {"SELECT Importe / 4, Importe / N, Importe % 3 FROM W",
         "SELECT tsql_divide(Importe , 4, 6), tsql_divide(Importe , N, 13), tsql_modulo(Importe , 3, 2) FROM W"},
        {"SELECT N / 2, N % 3, N / 0, N % N, 1 / N FROM W",
         "SELECT N / 2, N % 3, N / tsql_nonzero(0), N % tsql_nonzero(N), 1 / tsql_nonzero(N) FROM W"},
        {"SELECT X / 2, 10.50 % 3 FROM W", "SELECT tsql_divide(X , 2, -1), tsql_modulo(10.50 , 3, 2) FROM W"},
        {"SELECT CAST(Importe / 4 AS varchar(20)) FROM W",
         "SELECT convert('varchar(20)', tsql_numtext(tsql_divide(Importe , 4, 6), 6)) FROM W"},
        {"INSERT INTO P (PERIODO, SECUENCIA, CCOSTO, PORCENTAJE, IMPORTE) VALUES ('2025', 1, '201', 100, 1000.5)",
         nullptr},
        {"INSERT INTO W (N, Importe, X, S) VALUES (' 12 ', '3.5', ' 1e5 ', 12.5)", nullptr},
        {"INSERT INTO W (N, Importe, X, B) VALUES ('abc', 3.456, '1,5', 2)",
         "INSERT INTO W (N, Importe, X, B) VALUES (convert('int', 'abc'), convert('numeric(18,2)', 3.456), "
         "convert('float', '1,5'), convert('bit', 2))"},
        {"INSERT INTO W (N, Importe) SELECT 5.7, N FROM W",
         "INSERT INTO W (N, Importe) SELECT convert('int', 5.7), N FROM W"},
        {"UPDATE W SET N = Importe, Importe = Importe / 4, X = Importe",
         "UPDATE W SET N = convert('int', Importe), Importe = convert('numeric(18,2)', tsql_divide(Importe , 4, 6)), "
         "X = Importe"},
        {"SELECT $5, -$1.50 + 2 FROM W WHERE Importe < $25", "SELECT 5, tsql_decadd(-1.50 , 2, 'money') FROM W WHERE Importe < 25"},
        {"SELECT CAST(0x41 AS varchar(5)), CAST(0x41 AS int), 0x4 + N, 0x FROM W",
         "SELECT convert('varchar(5)', X'41'), convert('int', 65), tsql_add(4 , N), X'' FROM W"},
        {"SELECT * FROM W WHERE N = ANY (SELECT N FROM W) AND N <> ALL (SELECT N FROM W)",
         "SELECT * FROM W WHERE N IN (SELECT N FROM W) AND N NOT IN (SELECT N FROM W)"},
        {"SELECT * FROM W WHERE N > ALL (SELECT N FROM W) OR N < SOME (SELECT MAX(N) FROM W)",
         "SELECT * FROM W WHERE (SELECT CASE coalesce(min(coalesce((N > rc_quantified.rc_value) * 2, 1)), 2) WHEN 2 "
         "THEN 1 WHEN 1 THEN NULL ELSE 0 END FROM (SELECT N AS rc_value FROM W) AS rc_quantified) OR (SELECT CASE "
         "max(coalesce((N < rc_quantified.rc_value) * 2, 1)) WHEN 2 THEN 1 WHEN 1 THEN NULL ELSE 0 END FROM (SELECT "
         "MAX(N) AS rc_value FROM W) AS rc_quantified)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tsql);
        const Rewrite r = rewriteStatement(QString::fromUtf8(c.tsql), {}, catalog);
        EXPECT_EQ(r.kind, Rewrite::Kind::Statement) << r.sql.toStdString();
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sqlite ? c.sqlite : c.tsql));
    }
    // a float has no modulo; no variable is declared
    EXPECT_EQ(rewriteStatement(QStringLiteral("SELECT X % 2 FROM W"), {}, catalog).error, 8117);
    const Rewrite variable = rewriteStatement(QStringLiteral("UPDATE W SET N = @nada"), {}, catalog);
    EXPECT_EQ(variable.kind, Rewrite::Kind::Refused);
    EXPECT_EQ(variable.error, 137);
    EXPECT_EQ(variable.sql, QStringLiteral("Must declare the scalar variable \"@nada\"."));
    // the places a statement takes values at
    EXPECT_EQ(rewriteStatement(QStringLiteral("UPDATE W SET N = ? WHERE S = :s OR S = $s OR S = ':x'")).placeholders,
              3);
    EXPECT_EQ(rewriteStatement(QStringLiteral("SELECT $5, 'a:b', [$x]")).placeholders, 0);
}

// A column's default is stored as a value assigned to the column is, and
// only where the engine would not store what SQL Server stores: the
// defaults the program's own ALTER TABLE writes stay as they are.
TEST(TsqlRewriter, DefaultsAreStoredAsTheirColumnsTypeHoldsThem)
{
    const Case cases[] = {
        {"CREATE TABLE T (A NUMERIC(18,2) DEFAULT 1.005, B INT DEFAULT ((5.9)), C VARCHAR(5) DEFAULT 'x', "
         "D DATETIME DEFAULT '01/02/2025', E INT DEFAULT NULL, F BIGINT NOT NULL DEFAULT -9223372036854775809, "
         "G DATETIME DEFAULT GETDATE(), PRIMARY KEY (A))",
         "CREATE TABLE T (A NUMERIC(18,2) DEFAULT (convert('numeric(18,2)', 1.005)), B INT DEFAULT "
         "(convert('int', ((5.9)))), C VARCHAR(5) COLLATE CI_AS DEFAULT 'x', D DATETIME DEFAULT '2025-02-01 "
         "00:00:00', E INT DEFAULT NULL, F BIGINT NOT NULL DEFAULT (convert('bigint', -1e19)), G DATETIME DEFAULT "
         "(GETDATE()), PRIMARY KEY (A))"},
        // a date that is no date, a number past bigint in brackets
        {"CREATE TABLE T (D DATETIME DEFAULT '31/02/2025', B BIGINT DEFAULT ((-9223372036854775809)))",
         "CREATE TABLE T (D DATETIME DEFAULT (tsql_date('31/02/2025', 'datetime')), B BIGINT DEFAULT "
         "(convert('bigint', ((-1e19)))))"},
        {"CREATE TABLE T (A NUMERIC(18,2) CONSTRAINT DF_A DEFAULT (1.5), B SMALLINT DEFAULT -3, C BIT DEFAULT 0)",
         nullptr},
        {"ALTER TABLE TA_CCOSTO ADD Activo bit Not Null  CONSTRAINT DF_TA_CCOSTO_Activo DEFAULT (0)", nullptr},
        {"ALTER TABLE T ADD Z INT DEFAULT 'abc', Y NUMERIC(9,1) DEFAULT 0.25",
         "ALTER TABLE T ADD Z INT DEFAULT (convert('int', 'abc'))"},
    };
    expectRewrites(cases, std::size(cases));

    // The rows already there hold a column's default where it is NOT NULL
    // or added WITH VALUES, else NULL.
    const Rewrite added = rewriteStatement(QStringLiteral(
        "ALTER TABLE dbo.T ADD Z INT NULL DEFAULT 1, Y INT NOT NULL DEFAULT 2, X CHAR(2) CONSTRAINT DF_T_X DEFAULT "
        "('x') WITH VALUES, [W w] BIT DEFAULT (0), V INT DEFAULT NULL"));
    EXPECT_EQ(added.sql, QStringLiteral("ALTER TABLE T ADD Z INT NULL DEFAULT 1"));
    EXPECT_EQ(added.after,
              QStringList({QStringLiteral("ALTER TABLE T ADD Y INT NOT NULL DEFAULT 2"),
                           QStringLiteral("ALTER TABLE T ADD X CHAR(2) COLLATE CI_AS CONSTRAINT DF_T_X DEFAULT ('x') "),
                           QStringLiteral("ALTER TABLE T ADD [W w] BIT DEFAULT (0)"),
                           QStringLiteral("ALTER TABLE T ADD V INT DEFAULT NULL"),
                           QStringLiteral("UPDATE T SET Z = NULL"), QStringLiteral("UPDATE T SET [W w] = NULL")}));
}

// An UPDATE that sets a key's column carries the statements that run it
// again with its keys checked at its end; any other UPDATE carries none.
TEST(TsqlRewriter, AnUpdateOfAKeyCarriesItsRowsOutAndBackIn)
{
    const auto catalog = [](QStringView name) -> const ado::sqlite::CatalogTable * {
        using ado::sqlite::CatalogColumn;
        static const ado::sqlite::CatalogTable keyed{{CatalogColumn{QStringLiteral("Id"), QStringLiteral("INT"),
                                                                    ado::sqlite::SqlType::None, {}, true},
                                                      CatalogColumn{QStringLiteral("N a\"me"), QStringLiteral("VARCHAR(5)")}}};
        static const ado::sqlite::CatalogTable rowid = [] {
            ado::sqlite::CatalogTable t = keyed;
            t.rowidColumn = 0;
            return t;
        }();
        if (name.compare(u"K", Qt::CaseInsensitive) == 0)
            return &keyed;
        return name.compare(u"R", Qt::CaseInsensitive) == 0 ? &rowid : nullptr;
    };
    const Rewrite k = rewriteStatement(QStringLiteral("UPDATE dbo.K SET Id = Id + 1 WHERE [N a\"me] <> 'x'"), {}, catalog);
    EXPECT_EQ(k.keyedTable, QStringLiteral("K"));
    EXPECT_EQ(k.keyed,
              QStringList({QStringLiteral("DROP TABLE IF EXISTS temp.rc_keyed"),
                           QStringLiteral("CREATE TEMP TABLE rc_keyed AS SELECT rowid AS rc_row, tsql_add(Id , 1) AS rc_0, "
                                          "K.\"N a\"\"me\" AS rc_1 FROM K WHERE [N a\"me] <> 'x' COLLATE CI_AS"),
                           QStringLiteral("DELETE FROM K WHERE rowid IN (SELECT rc_row FROM temp.rc_keyed)"),
                           QStringLiteral("INSERT INTO K (rowid, \"Id\", \"N a\"\"me\") SELECT rc_row, rc_0, rc_1 "
                                          "FROM temp.rc_keyed"),
                           QStringLiteral("DROP TABLE temp.rc_keyed")}));
    const Rewrite r = rewriteStatement(QStringLiteral("UPDATE R SET Id = Id - 1"), {}, catalog);
    ASSERT_EQ(r.keyed.size(), 5);
    EXPECT_EQ(r.keyed[3], QStringLiteral("INSERT INTO R (\"Id\", \"N a\"\"me\") SELECT rc_0, rc_1 FROM temp.rc_keyed"));
    EXPECT_EQ(rewriteStatement(QStringLiteral("UPDATE K WITH (ROWLOCK) SET Id = 2"), {}, catalog).keyed.size(), 5);
    EXPECT_EQ(rewriteStatement(QStringLiteral("UPDATE K (NOLOCK) SET Id = 2"), {}, catalog).keyed.size(), 5);
    EXPECT_TRUE(rewriteStatement(QStringLiteral("UPDATE K SET [N a\"me] = 'y'"), {}, catalog).keyed.isEmpty());
    EXPECT_TRUE(rewriteStatement(QStringLiteral("UPDATE W SET Id = 1"), {}, catalog).keyed.isEmpty());
}

} // namespace

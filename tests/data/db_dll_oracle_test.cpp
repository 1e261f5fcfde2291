// The SQL Server to Oracle rewrite, checked as text: ORACLE_Dicc on an
// instance whose connection string names Oracle, AdaptaSQL on gDB.
#include "data/db_dll.h"
#include "data/sqlbuilders.h"

#include <gtest/gtest.h>

namespace {

const QString kOracle = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=u;Password=p;");

struct Caso
{
    const char *sqlServer;
    const char *oracle;
};

const Caso kCasos[] = {
    // One word: only LEN has an Oracle name.
    Caso{"len", "LENGTH"},
    Caso{"LEN(x)", "LEN(x)"},
    // Row limit, with the body, the limit and the tails in their order.
    Caso{"SELECT TOP 5 CODIGO FROM T ORDER BY CODIGO",
         "SELECT  CODIGO FROM T    WHERE ROWNUM <= 5  ORDER BY CODIGO"},
    Caso{"SELECT TOP 1 * FROM T WHERE A = 1", "SELECT  * FROM T WHERE A = 1  AND ROWNUM <= 1  "},
    Caso{"SELECT TOP 3 CTA, SUM(I) FROM T GROUP BY CTA ORDER BY CTA",
         "SELECT  CTA, SUM(I) FROM T    WHERE ROWNUM <= 3  GROUP BY CTA ORDER BY CTA "},
    // LEN after a blank with up to four blanks before "("; not after a
    // comma or an opening parenthesis.
    Caso{"SELECT LEN(a), LEN    (b),LEN(c), (LEN(d)) FROM T",
         "SELECT LENGTH(a), LENGTH(b),LEN(c), (LEN(d)) FROM T"},
    Caso{"SELECT [NUMERO ASIENTO] FROM MV_ASIENTOS", "SELECT \"NUMERO ASIENTO\" FROM MV_ASIENTOS"},
    // Date literals, also the same date twice and a date with a time.
    Caso{"SELECT * FROM T WHERE F >= '1/2/2024' AND G <= '1/2/2024' AND H = '31/12/2024 10:30:00'",
         "SELECT * FROM T WHERE F >= TO_DATE('01/02/2024','DD/MM/YYYY') AND G <= "
         "TO_DATE('01/02/2024','DD/MM/YYYY') AND H = TO_DATE('31/12/2024','DD/MM/YYYY')"},
    Caso{"SELECT * FROM T WHERE A = 'ABC' AND B = '31/02/2024'",
         "SELECT * FROM T WHERE A = 'ABC' AND B = '31/02/2024'"},
    Caso{"SELECT CHARINDEX('-', a) FROM T", "SELECT InStr('-', a) FROM T"},
    Caso{"SELECT CONVERT(NVARCHAR, FECHA, 103), CONVERT(INT, NUMERO) FROM T",
         "SELECT TO_CHAR( FECHA, 'DD/MM/YYYY'), TO_NUMBER( NUMERO) FROM T"},
    Caso{"SELECT SUBSTRING(a,1,2), ISNULL(b,0) FROM T", "SELECT SUBSTR(a,1,2), NVL(b,0) FROM T"},
    // Empty-text tests become null tests only after the first WHERE.
    Caso{"SELECT A = '' FROM T WHERE B = '' AND C=''", "SELECT A = '' FROM T WHERE B  IS NULL  AND C IS NULL "},
    // Text inside literals is data and stays as it is.
    Caso{"SELECT * FROM T WHERE D = '[x] stop top 5 isnull( len (' AND E = 'Charindex'",
         "SELECT * FROM T WHERE D = '[x] stop top 5 isnull( len (' AND E = 'Charindex'"},
    Caso{"UPDATE T SET D = '31/12/2024 es la fecha' WHERE K = 'it''s 01/01/2024'",
         "UPDATE T SET D = '31/12/2024 es la fecha' WHERE K = 'it''s 01/01/2024'"},
    Caso{"SELECT * FROM T WHERE A = '''x' AND B = 'CONVERT(INT, 103)'",
         "SELECT * FROM T WHERE A = '''x' AND B = 'CONVERT(INT, 103)'"},
    Caso{"SELECT TOP 2 * FROM T WHERE D = 'x ORDER BY y'",
         "SELECT  * FROM T WHERE D = 'x ORDER BY y'  AND ROWNUM <= 2  "},
    // A name that ends in "top" is no row limit; an unclosed literal is
    // left for the database to refuse.
    Caso{"SELECT laptop FROM T", "SELECT laptop FROM T"},
    Caso{"SELECT * FROM T WHERE A = 'x", "SELECT * FROM T WHERE A = 'x"},
};

TEST(DBDll, OracleDiccReescribeComoOracle)
{
    DB_Dll db;
    db.gConnString = kOracle;
    for (const Caso &caso : kCasos) {
        SCOPED_TRACE(caso.sqlServer);
        EXPECT_EQ(db.ORACLE_Dicc(QString::fromUtf8(caso.sqlServer)).toStdString(), std::string(caso.oracle));
    }
}

TEST(DBDll, OracleDiccDejaElTextoEnSqlServer)
{
    DB_Dll db;
    db.gConnString = QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =db;UId=u;Pwd=p;");
    for (const char *texto : {"LEN", "SELECT TOP 5 [A] FROM T WHERE B = ''"})
        EXPECT_EQ(db.ORACLE_Dicc(QString::fromUtf8(texto)), QString::fromUtf8(texto));
}

TEST(AdaptaSQL, LimiteDeFilasEnOracle)
{
    gDB->gConnString = kOracle;
    EXPECT_EQ(AdaptaSQL(QStringLiteral("Select TOP 1 * from Control_Acceso  with(nolock) ")),
              QStringLiteral("Select  *  from Control_Acceso  with(nolock)  WHERE ROWNUM <=  1 "));
    EXPECT_EQ(AdaptaSQL(QStringLiteral("len")), QStringLiteral("LENGTH"));
    // No other rule of the query rewrite applies, and literals stay.
    EXPECT_EQ(AdaptaSQL(QStringLiteral("SELECT [A] FROM T WHERE B = 'top 1 *'")),
              QStringLiteral("SELECT [A] FROM T WHERE B = 'top 1 *'"));

    gDB->gConnString = QStringLiteral("PROVIDER=SQLOLEDB;Server=srv;Database =db;UId=u;Pwd=p;");
    EXPECT_EQ(AdaptaSQL(QStringLiteral("Select TOP 1 * from T")), QStringLiteral("Select TOP 1 * from T"));
    gDB.release();
}

} // namespace

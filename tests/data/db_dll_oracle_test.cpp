// The SQL Server to Oracle rewrite, checked as text: ORACLE_Dicc on an
// instance whose connection string names Oracle, AdaptaSQL on gDB; and the
// Oracle script runner on a SQLite file whose name says Oracle.
#include "data/sqlbuilders.h"
#include "tests/data/dbdll_fixture.h"

#include "platform/ui/scripteddialogs.h"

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
    // Style 103 becomes a mask only inside a TO_CHAR call.
    Caso{"SELECT CONVERT(VARCHAR(10), F, 103), A FROM T WHERE B = 103",
         "SELECT CONVERT(VARCHAR(10), F, 103), A FROM T WHERE B = 103"},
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

TEST_F(DBDll, OracleDiccReescribeComoOracle)
{
    DB_Dll db;
    db.gConnString = kOracle;
    for (const Caso &caso : kCasos) {
        SCOPED_TRACE(caso.sqlServer);
        EXPECT_EQ(db.ORACLE_Dicc(QString::fromUtf8(caso.sqlServer)).toStdString(), std::string(caso.oracle));
    }
}

TEST_F(DBDll, OracleDiccDejaElTextoEnSqlServer)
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

// A cost centre's description read past the data class (its own reads
// would be rewritten for Oracle).
Variant descripcion(const char *codigo)
{
    ado::Recordset fila = gDB->gCnn.Execute(
        QStringLiteral("SELECT DESCRIPCION FROM TA_CCOSTO WHERE CODIGO = '%1'").arg(QString::fromUtf8(codigo)));
    return fila.BOF() ? Variant() : fila.value(QStringLiteral("DESCRIPCION"));
}

// A query opened on a connection that names Oracle goes out rewritten,
// unless the caller asks for no rewrite; the caller's text keeps its
// SQL Server form either way.
TEST_F(DBDll, AbrirRecordsetReescribeEnOracleSiSeLePide)
{
    abre(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('   1', 'Uno');"),
         QStringLiteral("Oracle.db"));
    ui::ScopedScriptedDialogs dialogos;
    for (const bool convierte : {true, false}) {
        SCOPED_TRACE(convierte);
        QString sql = QStringLiteral("SELECT [DESCRIPCION] FROM @Admin_TA_CCOSTO");
        ado::Recordset rs;
        gDB->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, convierte);
        EXPECT_EQ(sql, QStringLiteral("SELECT [DESCRIPCION] FROM TA_CCOSTO"));
        ASSERT_EQ(rs.State(), ado::adStateOpen);
        EXPECT_EQ(rs.Source(), convierte ? QStringLiteral("SELECT \"DESCRIPCION\" FROM TA_CCOSTO") : sql);
        EXPECT_EQ(rs.value(QStringLiteral("DESCRIPCION")), Variant(QStringLiteral("Uno")));
    }
    EXPECT_EQ(dialogos->count(), 0);
}

// The transaction commands and statements of a script in their order.
TEST_F(DBDll, ScriptOracleEnOrden)
{
    abre(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('   1', 'Uno'), ('   2', 'Dos');"),
         QStringLiteral("Oracle.db"));
    ASSERT_TRUE(gDB->gCnn.ConnectionString().contains(QStringLiteral("Oracle")));
    QString script = QStringLiteral(
        "BEGIN TRANSACTION\r\nDELETE FROM TA_CCOSTO WHERE CODIGO <> '   3'\r\n"
        "INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('   3', 'Tres')\r\nCOMMIT TRANSACTION");
    qint32 afectados = 0;
    gDB->EjecutaConsultaSQL(script, &afectados);
    EXPECT_EQ(gDB->gCnn.errors().Count(), 0);
    EXPECT_EQ(afectados, 3);
    EXPECT_TRUE(script.isEmpty());
    // Committed: another connection sees the one row.
    ado::Connection otra;
    otra.Open(gDB->gConnString);
    ado::Recordset filas = otra.Execute(QStringLiteral("SELECT CODIGO FROM TA_CCOSTO"));
    ASSERT_FALSE(filas.BOF());
    EXPECT_EQ(filas.RecordCount(), 1);
    EXPECT_EQ(filas.value(QStringLiteral("CODIGO")), Variant(QStringLiteral("   3")));
}

// A failing statement ends the run inside the open transaction; the text
// keeps what was not done, and the caller's rollback undoes the rest.
TEST_F(DBDll, ScriptOracleSeDetieneEnElError)
{
    abre(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('   1', 'Uno');"),
         QStringLiteral("Oracle.db"));
    QString script = QStringLiteral(
        "BEGIN TRANSACTION\r\nDELETE FROM TA_CCOSTO\r\n"
        "INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('   2', 'Dos')\r\n"
        "INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('   2', 'Otra')\r\nCOMMIT TRANSACTION");
    qint32 afectados = 0;
    gDB->EjecutaConsultaSQL(script, &afectados);
    ASSERT_GT(gDB->gCnn.errors().Count(), 0);
    EXPECT_EQ(gDB->gCnn.errors().Item(0).nativeError, ado::kNativeDuplicateKey);
    EXPECT_EQ(script, QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('   2', 'Otra') \nCOMMIT"));
    EXPECT_EQ(afectados, 2);

    QString rollback = QStringLiteral("ROLLBACK TRANSACTION");
    gDB->EjecutaConsultaSQL(rollback);
    EXPECT_EQ(gDB->gCnn.errors().Count(), 0);
    EXPECT_EQ(descripcion("   1"), Variant(QStringLiteral("Uno")));
    EXPECT_EQ(descripcion("   2"), Variant());
}

// What the runner leaves out, and text in literals that must not cut or
// change a statement.
TEST_F(DBDll, ScriptOracleFiltrosYLiterales)
{
    abre(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('   1', 'Uno');"),
         QStringLiteral("Oracle.db"));
    ui::ScopedScriptedDialogs dialogos;

    // No keyword: nothing runs and the text stays normalised.
    QString soloConsulta = QStringLiteral("SET NOCOUNT ON\r\nSELECT * FROM TA_CCOSTO");
    gDB->EjecutaConsultaSQL(soloConsulta);
    EXPECT_EQ(soloConsulta, QStringLiteral(" \nSELECT * FROM TA_CCOSTO"));

    // A literal holding keywords, line ends, brackets and a GO is stored as
    // written, in one statement.
    const QString texto = QStringLiteral("commit transaction\r\nGO update [x] '31/12/2024'");
    QString conLiteral = QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('   2', '")
        + QString(texto).replace(QStringLiteral("'"), QStringLiteral("''")) + QStringLiteral("')");
    gDB->EjecutaConsultaSQL(conLiteral);
    EXPECT_EQ(gDB->gCnn.errors().Count(), 0);
    EXPECT_EQ(descripcion("   2"), Variant(texto));

    // A guard is not sent; the statement it guards runs only when the
    // guard's query finds nothing.
    for (const char *codigo : {"   1", "   5"}) {
        QString guardado = QStringLiteral("if not exists(select CODIGO from TA_CCOSTO where CODIGO = '%1') "
                                          " INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION) VALUES ('%1', 'Guardada')")
                               .arg(QString::fromUtf8(codigo));
        gDB->EjecutaConsultaSQL(guardado);
        EXPECT_EQ(gDB->gCnn.errors().Count(), 0) << codigo;
    }
    EXPECT_EQ(descripcion("   1"), Variant(QStringLiteral("Uno")));
    EXPECT_EQ(descripcion("   5"), Variant(QStringLiteral("Guardada")));

    // "IF EXIST" is no guard that the runner filters: the piece goes to the
    // database (here its query names a missing table, so it is refused) and
    // the run stops there.
    QString siExiste = QStringLiteral("IF EXISTS (SELECT CODIGO FROM NO_EXISTE)\r\nDELETE FROM TA_CCOSTO");
    gDB->EjecutaConsultaSQL(siExiste);
    EXPECT_GT(gDB->gCnn.errors().Count(), 0);
    EXPECT_EQ(siExiste, QStringLiteral("IF EXISTS (SELECT CODIGO FROM NO_EXISTE) \nDELETE FROM TA_CCOSTO"));
    EXPECT_EQ(descripcion("   1"), Variant(QStringLiteral("Uno")));
    EXPECT_EQ(dialogos->count(), 0);
}

} // namespace

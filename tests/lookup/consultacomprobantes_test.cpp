/*
 * Tests ConsultaComprobantes, which builds the voucher picker's query and its rows. AplicaAlias
 * turns a given type or alias into a base type code and two flags, and ClausulaBusqueda turns the
 * name and number boxes into an AND clause. Sentencia joins these with the caller's filter, the
 * settings and the server clock from an Entorno into one SELECT, and may strip a leading WHERE
 * from that filter. Fila then lays out each returned record, read through a Campo and the main
 * connection gDB, as row text, subitems and image, or marks it to be left out. The pure helpers
 * are tested alone; statements and rows run on the demo company plus the fixture's extra entries.
 */
#include "lookup/consultacomprobantes.h"

#include "data/db_dll.h"
#include "platform/db/recordset.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/conexionprincipal.h"
#include "tests/common/testdb.h"
#include "tests/platform/db/qtprinters.h"

#include <QMap>

#include <gtest/gtest.h>

namespace CC = ConsultaComprobantes;

namespace {

// The demo company, with the purchase entries (NCPE, NDPR) that only the
// tests carry.
class ConsultaComprobantesTest : public ::testing::Test
{
protected:
    // Entry 901 (a debit and a credit line) and entry 902 (one line) give the NCPE and NDPR types
    // one voucher each. The main connection is opened from this TestDb only after they are in.
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral(
            "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, "
            "[DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA, DETALLE) VALUES "
            "(2025, 4, 901, 'AS', 'P0901', 1, '2025-04-15 00:00:00', 'D', 500, 'NCPE', '0009', '00000061', 'A', "
            "'Bonificación por volumen'), "
            "(2025, 4, 901, 'AS', '51010101', 2, '2025-04-15 00:00:00', 'H', 500, 'NCPE', '0009', '00000061', 'A', "
            "'Bonificación por volumen'), "
            "(2025, 4, 902, 'AS', 'P0902', 1, '2025-04-16 00:00:00', 'H', 120, 'NDPR', '0009', '00000062', 'A', "
            "'Recargo por flete')")))
            << db.error().toStdString();
        ASSERT_TRUE(abreConexionPrincipal(db));
    }

    // Each test lets go of gDB here, and the next one opens its own in SetUp.
    void TearDown() override { gDB.release(); }

    TestDb db{true};
};

// The settings a statement reads, and a fixed server date.
CC::Entorno entorno(const QMap<QString, QString> &ajustes)
{
    // A missing key reads as a single blank, not an empty text, so cases with no settings also
    // test unset values. The clock always returns the same moment, so date clauses come out fixed.
    return CC::Entorno{[ajustes](const QString &clave) { return ajustes.value(clave, QStringLiteral(" ")); },
                       [] { return QDateTime(QDate(2025, 4, 20), QTime(15, 30)); }};
}

// The statement for a type or alias as the picker builds it.
QString sentencia(const QString &dado, QString &filtro, const QString &nombre, const QString &numero,
                  const QMap<QString, QString> &ajustes)
{
    // AplicaAlias gives RM-T for the transport alias, and the statement is built for RM, as the
    // picker does.
    CC::Alias a = CC::AplicaAlias(dado);
    if (a.esTransporte)
        a.tc = QStringLiteral("RM");
    // filtro is passed by reference because Sentencia may strip a leading WHERE from it; the cases
    // check its value afterwards.
    return CC::Sentencia(a.tc, a.soloPendientes, a.esTransporte, filtro, CC::ClausulaBusqueda(nombre, numero),
                         entorno(ajustes));
}

// Rows of a statement on the demo database; -1 when the database refuses it.
int filas(QString sql)
{
    ado::Recordset rs;
    // Any dialog the database layer raises for a refused statement gets a scripted answer, so the
    // test does not wait on it.
    ui::ScopedScriptedDialogs dialogos;
    dialogos->answer(3);
    gDB->AbrirRecordset(sql, rs);
    // A recordset still closed (State 0) after AbrirRecordset means the database refused the
    // statement.
    if (rs.State() == 0)
        return -1;
    int n = 0;
    // Rows are counted by walking the recordset to Eof.
    for (; !rs.Eof(); rs.MoveNext())
        ++n;
    return n;
}

TEST(ConsultaComprobantes, AliasesGiveTheBaseCodeAndTheirFlag)
{
    struct Caso
    {
        const char *dado;
        const char *tc;
        bool soloPendientes;
        bool esTransporte;
    };
    // The alias after / matches in any case, and the type comes out upper-cased (np/pendientes
    // gives NP). PENDIENTES_COMPRAS maps to RMC, TRANSPORTE gives RM-T with only the transport
    // flag, and ANTICIPOS sets no flag. FP/PENDIENTES keeps FP without the pending flag. A plain
    // type keeps its own case, and a leading blank stops the alias from being recognised, so the
    // text comes back unchanged.
    const Caso casos[] = {
        {"RM/PENDIENTES", "RM", true, false},         {"np/pendientes", "NP", true, false},
        {"OT/PENDIENTES", "OT", true, false},         {"RM/PENDIENTES_COMPRAS", "RMC", true, false},
        {"PR/Pendientes", "PR", true, false},         {"FC/ANTICIPOS", "FC", false, false},
        {"RM/TRANSPORTE", "RM-T", false, true},       {"FP/PENDIENTES", "FP", false, false},
        {"fcc", "fcc", false, false},                 {" RM/PENDIENTES", " RM/PENDIENTES", false, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.dado);
        const CC::Alias a = CC::AplicaAlias(QString::fromUtf8(c.dado));
        EXPECT_EQ(a.tc, QString::fromUtf8(c.tc));
        EXPECT_EQ(a.soloPendientes, c.soloPendientes);
        EXPECT_EQ(a.esTransporte, c.esTransporte);
    }
}

TEST(ConsultaComprobantes, SearchClauseNumberWinsAndApostrophesAreDoubled)
{
    struct Caso
    {
        const char *nombre;
        const char *numero;
        const char *clausula;
    };
    // The prompt texts count as empty boxes in any case, and a number wins over a name. The name
    // is trimmed, and a name of blanks still yields LIKE '%%'. Apostrophes are doubled, and each
    // clause starts with AND and ends with a blank, ready to be joined to a statement.
    const Caso casos[] = {
        {"Buscar por nombre...", "Buscar por Numero...", ""},
        {"BUSCAR POR NOMBRE...", "", ""},
        {" Herrería ", "Buscar por Numero...", "AND NOMBRE LIKE '%Herrería%' "},
        {"Herrería", "0002", "AND IDCOMPROBANTE LIKE '%0002%' "},
        {"   ", "", "AND NOMBRE LIKE '%%' "},
        {"O'Brien", "", "AND NOMBRE LIKE '%O''Brien%' "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(CC::ClausulaBusqueda(QString::fromUtf8(c.nombre), QString::fromUtf8(c.numero)),
                  QString::fromUtf8(c.clausula));
    }
}

TEST(ConsultaComprobantes, OnlyALeadingWhereIsRemoved)
{
    struct Caso
    {
        const char *antes;
        const char *despues;
        bool quitado;
    };
    // Only a WHERE that is the first word, after any blanks and in any case, is removed. The
    // blanks before it stay, and the text after it keeps its own leading blank. A where inside a
    // word, in a literal or later in the text is left alone, and the return value says whether
    // anything was removed.
    const Caso casos[] = {
        {"WHERE CUENTA = '1'", " CUENTA = '1'", true},
        {"  where CUENTA = '1'", "   CUENTA = '1'", true},
        {"NOMBRE <> 'Nowhere SA'", "NOMBRE <> 'Nowhere SA'", false},
        {"WHEREVER = 1", "WHEREVER = 1", false},
        {"CUENTA = '1' AND NOMBRE <> 'WHERE'", "CUENTA = '1' AND NOMBRE <> 'WHERE'", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.antes);
        QString filtro = QString::fromUtf8(c.antes);
        EXPECT_EQ(CC::QuitaWhere(filtro), c.quitado);
        EXPECT_EQ(filtro, QString::fromUtf8(c.despues));
    }
}

TEST(ConsultaComprobantes, ValidityClauseFromTheDaysSetting)
{
    // Only the server's date shows in the clause, so the late hour does not move the result.
    const QDateTime servidor(QDate(2025, 4, 20), QTime(23, 59));
    struct Caso
    {
        const char *vigencia;
        const char *clausula;
    };
    // The setting's leading number is the count of days back from the server date, written
    // dd/MM/yyyy. 30 goes thirty days back, and ' 9 días' goes nine, with blanks and trailing text
    // ignored. 2.5 goes back 2 days and 3.5 goes back 4, so halves go to the even count. Zero, a
    // negative count, text without a number and a blank give no clause.
    const Caso casos[] = {
        {"30", " and fecha >= '21/03/2025' "}, {" 9 días", " and fecha >= '11/04/2025' "},
        {"2.5", " and fecha >= '18/04/2025' "}, {"3.5", " and fecha >= '16/04/2025' "},
        {"0", ""},  {"-5", ""}, {"treinta", ""}, {" ", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.vigencia);
        EXPECT_EQ(CC::ClausulaVigencia(QString::fromUtf8(c.vigencia), servidor), QString::fromUtf8(c.clausula));
    }
}

TEST(ConsultaComprobantes, ImageByTagFallsBackToGenericOnce)
{
    // The tag is trimmed and matched in any case (' fc ' finds 4). NP and RMC both answer 8, and
    // OCG answers 11. With a list holding only FC and OC, NP answers 0 rather than any other
    // index.
    const QStringList &e = CC::EtiquetasImagenes();
    EXPECT_EQ(e.size(), 11);
    EXPECT_EQ(CC::IndiceImagen(e, QStringLiteral(" fc ")), 4);
    EXPECT_EQ(CC::IndiceImagen(e, QStringLiteral("OCG")), 11);
    EXPECT_EQ(CC::IndiceImagen(e, QStringLiteral("NP")), 8);
    EXPECT_EQ(CC::IndiceImagen(e, QStringLiteral("RMC")), 8);
    EXPECT_EQ(CC::IndiceImagen({QStringLiteral("FC"), QStringLiteral("OC")}, QStringLiteral("NP")), 0);
}

TEST(ConsultaComprobantes, HeadingsAndHandBackByGroupIgnoreCase)
{
    // Encabezados and EntregaDe match the type in any case. An unknown type such as XY still gets
    // a heading list, with CUENTA in the third place.
    EXPECT_EQ(CC::Encabezados(QStringLiteral("fcc")).at(2).texto, QStringLiteral("PROVEEDOR"));
    EXPECT_EQ(CC::EntregaDe(QStringLiteral("fcc")), CC::Entrega::Compras);
    EXPECT_EQ(CC::Encabezados(QStringLiteral("RM-T")).at(0).texto, QStringLiteral("ID"));
    EXPECT_EQ(CC::Encabezados(QStringLiteral("T3")).at(0).texto, QStringLiteral("Nº Int."));
    EXPECT_EQ(CC::Encabezados(QStringLiteral("OC")).at(5).texto, QStringLiteral("Inf. Recepción"));
    EXPECT_EQ(CC::Encabezados(QStringLiteral("XY")).at(2).texto, QStringLiteral("CUENTA"));
    EXPECT_EQ(CC::EntregaDe(QStringLiteral("ncpe")), CC::Entrega::Compras);
    EXPECT_EQ(CC::EntregaDe(QStringLiteral("Oc")), CC::Entrega::OrdenCompra);
    EXPECT_EQ(CC::EntregaDe(QStringLiteral(" FC")), CC::Entrega::Otro);
}

// Every query case: the statement byte for byte, and its rows on the demo
// company.
// Every voucher of its kind in the demo, whichever branch's demo wrote it.
constexpr int kTodasLasDelDemo = -100;
TEST_F(ConsultaComprobantesTest, EveryQueryCaseIsBuiltExactlyAndRuns)
{
    using Ajustes = QMap<QString, QString>;
    // Written in lower case, it still selects the V_RemitosPendientes view, so this setting is
    // read in any case.
    const Ajustes contado{{QStringLiteral("UsaRemitoContado"), QStringLiteral("si")}};
    struct Caso
    {
        const char *dado;
        const char *filtro;
        const char *nombre;
        const char *numero;
        Ajustes ajustes;
        const char *sql;
        int filas; // -1: the database refuses the statement
        // Left null when the filter must come back unchanged; otherwise it holds the filter
        // expected after Sentencia.
        const char *filtroDespues = nullptr;
    };
    // For RM/PENDIENTES, a yes for UsaRemitoContado leads to V_RemitosPendientes in the filtered
    // case. Unfiltered, it does so only when EntregaParcialRemito is no. A yes for
    // EntregaParcialRemito, or a no or unset UsaRemitoContado, gives V_MV_CPTE with its FINALIZADA
    // and BLOQUEADA tests. A filter made only of blanks counts as none, and the column list also
    // changes with the filter.
    const Caso casos[] = {
        {"RM/PENDIENTES_COMPRAS", "CUENTA = 'P0902'", "Pint", "", {},
         " SELECT CUENTA , ANULADA, Nombre, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM C_RemitosPendientes with(nolock) WHERE TC = 'RMC' AND NOMBRE LIKE '%Pint%'  AND CUENTA = 'P0902' ORDER BY IDCOMPROBANTE DESC",
         1},
        {"RM/PENDIENTES", "CUENTA = 'C0901'", "", "", contado,
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, '' AS OBSERVACIONES FROM V_RemitosPendientes with(nolock) WHERE TC = 'RM'  AND CUENTA = 'C0901' ORDER BY IDCOMPROBANTE DESC",
         1},
        {"RM/PENDIENTES", "CUENTA = 'C0901'", "", "", {{QStringLiteral("UsaRemitoContado"), QStringLiteral("NO")}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, OBSERVACIONES,FechaHora_Grabacion  FROM V_MV_CPTE with(nolock) WHERE COMPLEMENTARIO = 0 AND TC = 'RM' AND CUENTA = 'C0901'  AND FINALIZADA = 0 AND BLOQUEADA = 0 ORDER BY IDCOMPROBANTE DESC",
         1},
        {"RM/PENDIENTES", "", "", "",
         {{QStringLiteral("UsaRemitoContado"), QStringLiteral("SI")}, {QStringLiteral("EntregaParcialRemito"), QStringLiteral("NO")}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM V_RemitosPendientes with(nolock) WHERE TC = 'RM' ORDER BY IDCOMPROBANTE DESC",
         2},
        {"RM/PENDIENTES", "  ", "", "",
         {{QStringLiteral("UsaRemitoContado"), QStringLiteral("SI")}, {QStringLiteral("EntregaParcialRemito"), QStringLiteral("Si")}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE COMPLEMENTARIO = 0 AND TC = 'RM' AND FINALIZADA = 0 AND BLOQUEADA = 0 ORDER BY IDCOMPROBANTE DESC",
         2},
        {"RM/PENDIENTES", "", "", "", {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE COMPLEMENTARIO = 0 AND TC = 'RM' AND FINALIZADA = 0 AND BLOQUEADA = 0 ORDER BY IDCOMPROBANTE DESC",
         2},
        {"T3", "CUENTA = 'X'", "Herr", "0001", {},
         "SELECT * FROM V_MV_CPTETERCEROS  with(nolock)  ORDER BY ID,IDCOMPROBANTE, IDCOMPLEMENTO", 2},
        {"NCPE", "CUENTA = 'P0901'", "Aceros", "9999", {},
         "SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC = 'NCPE' AND CUENTA = 'P0901' ORDER BY SUCURSAL, NUMERO, LETRA DESC ",
         1},
        {"NDPR", "", "Aceros", "9999", {},
         "SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC = 'NDPR' AND SECUENCIA = 1 ORDER BY SUCURSAL, NUMERO, LETRA DESC",
         1},
        {"FCC", "CUENTA = 'P0901'", "", "", {},
         "SELECT * FROM C_MV_CPTE  with(nolock)  WHERE TC = 'FCC' AND CUENTA = 'P0901' ORDER BY IDCOMPROBANTE DESC ", 1},
        {"fcc", "", "", "000900000012", {},
         "SELECT * FROM C_MV_CPTE  with(nolock)  WHERE TC = 'fcc'AND IDCOMPROBANTE LIKE '%000900000012%'  ORDER BY IDCOMPROBANTE DESC",
         1},
        {"OT/PENDIENTES", "CUENTA = 'C0903'", "", "", {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento,ID,FECHA, Importe,FechaHora_Grabacion,FechaHOra_Modificacion FROM V_OT_Pendientes with(nolock) WHERE TC = 'OT' AND CUENTA = 'C0903' ORDER BY IDCOMPROBANTE DESC",
         1},
        {"OT/PENDIENTES", "", "", "", {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento,ID,FECHA, Importe,FechaHora_Grabacion,FechaHOra_Modificacion FROM V_OT_Pendientes with(nolock) WHERE TC = 'OT' AND  ORDER BY IDCOMPROBANTE DESC",
         -1},
        {"OT", "CUENTA = 'C0903'", "", "", {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , ID,FECHA, Importe,FechaHora_Grabacion,FechaHOra_Modificacion FROM V_OT_Pendientes with(nolock) WHERE TC = 'OT' AND CUENTA = 'C0903' ORDER BY IDCOMPROBANTE DESC",
         1},
        {"OT", "", "", "", {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , ID,FECHA, Importe FROM V_OT_Pendientes with(nolock) WHERE TC = 'OT'  ORDER BY IDCOMPROBANTE DESC",
         2},
        {"NP/PENDIENTES", "CUENTA = 'C0902'", "", "", {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, Importe, FechaPreparacion, fechahora_grabacion,IdPalm,Observaciones,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE  with(nolock)  WHERE TC = 'NP' AND CUENTA = 'C0902' AND FINALIZADA = 0 and anulada = 0 ORDER BY IDCOMPROBANTE DESC",
         1},
        {"NP/PENDIENTES", "", "", "", {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, Importe,FechaPreparacion,fechahora_grabacion,IdPalm,Observaciones,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC = 'NP' AND FINALIZADA = 0 and anulada = 0 ORDER BY IDCOMPROBANTE DESC",
         kTodasLasDelDemo},
        {"PR/PENDIENTES", "CUENTA = 'C0902'", "", "", {{QStringLiteral("VigenciaPresupuestos"), QStringLiteral("9")}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC = 'PR' AND   CUENTA = 'C0902' and fecha >= '11/04/2025'  AND FINALIZADA = 0 ORDER BY IDCOMPROBANTE DESC",
         1},
        {"PR/PENDIENTES", "CUENTA = 'C0902'", "", "",
         {{QStringLiteral("VigenciaPresupuestos"), QStringLiteral("9")}, {QStringLiteral("NPSinAprobar"), QStringLiteral("no")}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC = 'PR' AND APROBADO = 1 AND CUENTA = 'C0902' and fecha >= '11/04/2025'  AND FINALIZADA = 0 ORDER BY IDCOMPROBANTE DESC",
         0},
        {"PR/PENDIENTES", "", "", "", {{QStringLiteral("VigenciaPresupuestos"), QStringLiteral("30")}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios FROM V_PR_PENDIENTES with(nolock)  WHERE TC = 'PR' and fecha >= '21/03/2025'  ORDER BY IDCOMPROBANTE DESC",
         2},
        {"PR/PENDIENTES", "", "", "", {{QStringLiteral("VigenciaPresupuestos"), QStringLiteral("9")}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios FROM V_PR_PENDIENTES with(nolock)  WHERE TC = 'PR' and fecha >= '11/04/2025'  ORDER BY IDCOMPROBANTE DESC",
         1},
        {"PR/PENDIENTES", "", "", "", {{QStringLiteral("NPSinAprobar"), QStringLiteral("No")}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios FROM V_PR_PENDIENTES with(nolock)  WHERE TC = 'PR' AND APROBADO = 1 ORDER BY IDCOMPROBANTE DESC",
         1},
        {"PR/PENDIENTES", "", "", "", {{QStringLiteral("VigenciaPresupuestos"), QStringLiteral("-5")}},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, comentarios FROM V_PR_PENDIENTES with(nolock)  WHERE TC = 'PR' ORDER BY IDCOMPROBANTE DESC",
         2},
        {"OC", "WHERE CUENTA = 'P0901'", "", "", {},
         " SELECT FECHA, CUENTA , NOMBRE, ANULADA, APROBADO, TC,IDCOMPROBANTE, ID,Importe, comentarios, Garantia FROM C_MV_CPTE  with(nolock) WHERE TC = 'OC' AND (APROBADO = 1) AND (FINALIZADO = 0) AND (ANULADA = 0) AND  CUENTA = 'P0901' ORDER BY IDCOMPROBANTE DESC",
         2, " CUENTA = 'P0901'"},
        {"OC", "NOMBRE <> 'Nowhere SA'", "", "", {},
         " SELECT FECHA, CUENTA , NOMBRE, ANULADA, APROBADO, TC,IDCOMPROBANTE, ID,Importe, comentarios, Garantia FROM C_MV_CPTE  with(nolock) WHERE TC = 'OC' AND (APROBADO = 1) AND (FINALIZADO = 0) AND (ANULADA = 0) AND NOMBRE <> 'Nowhere SA' ORDER BY IDCOMPROBANTE DESC",
         3, "NOMBRE <> 'Nowhere SA'"},
        {"OC", "", "", "", {},
         " SELECT FECHA, CUENTA , NOMBRE, ANULADA, APROBADO, TC,IDCOMPROBANTE, ID,Importe, comentarios, Garantia FROM C_MV_CPTE  with(nolock) WHERE TC = 'OC' AND (APROBADO = 1) AND (FINALIZADO = 0) AND (ANULADA = 0) ORDER BY IDCOMPROBANTE DESC",
         3},
        {"FP/PENDIENTES", "where CUENTA = 'C0903'", "Nowhere", "", {},
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC = 'FP'  AND  CUENTA = 'C0903' AND NOMBRE LIKE '%Nowhere%'   AND FINALIZADA = 0 ORDER BY IDCOMPROBANTE DESC",
         1, " CUENTA = 'C0903'"},
        {"RM/TRANSPORTE", "", "Herr", "", {},
         "SELECT dbo.V_MV_Stock.TC, dbo.V_MV_Stock.IDCOMPROBANTE, dbo.V_MV_Stock.IDCOMPLEMENTO, dbo.V_MV_Stock.FECHA,dbo.V_MV_Stock.CUENTAPROVEEDOR  FROM         dbo.V_MV_Stock LEFT OUTER JOIN dbo.MV_APLICACION ON dbo.V_MV_Stock.IDCOMPROBANTE = dbo.MV_APLICACION.IDComprobante_Origen AND dbo.V_MV_Stock.TC = dbo.MV_APLICACION.Tco_Origen WHERE     (dbo.V_MV_Stock.TC = N'RM') AND (dbo.V_MV_Stock.IDVIAJE = N'TTE') AND (dbo.V_MV_Stock.Revisado = 0) AND (dbo.MV_APLICACION.TC = N'FC' OR dbo.MV_APLICACION.TC = N'TKFC' OR dbo.MV_APLICACION.TC = N'TK')  GROUP BY dbo.V_MV_Stock.TC,dbo.V_MV_Stock.IDCOMPROBANTE,dbo.V_MV_Stock.IDCOMPLEMENTO,dbo.V_MV_Stock.FECHA,dbo.V_MV_Stock.CUENTAPROVEEDOR ORDER BY dbo.V_MV_Stock.FECHA DESC,dbo.V_MV_Stock.IDCOMPROBANTE,dbo.V_MV_Stock.IDCOMPLEMENTO",
         1},
        {"RM", "CUENTA = 'C0902'", "", "", {},
         "SELECT * FROM V_MV_CPTE  with(nolock)  WHERE COMPLEMENTARIO = 0 AND TC = 'RM' AND CUENTA = 'C0902' ORDER BY  IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC  ",
         1},
        {"NP", "CUENTA = 'C0902'", "", "", {},
         "SELECT * FROM V_MV_CPTE  with(nolock)  WHERE TC = 'NP' AND CUENTA = 'C0902' ORDER BY  IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC  ",
         1},
        {"RM", "", "", "", {},
         "SELECT * FROM V_MV_CPTE  with(nolock)  WHERE COMPLEMENTARIO = 0 AND BLOQUEADA = 0 AND TC = 'RM' ORDER BY IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC",
         3},
        {"FC/ANTICIPOS", "", "", "", {},
         "SELECT * FROM V_MV_CPTE  with(nolock)  WHERE   TC = 'FC' ORDER BY IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC",
         kTodasLasDelDemo},
    };
    // T3 ignores the filter and both boxes. NCPE and NDPR read MV_ASIENTOS and ignore the boxes,
    // and unfiltered NDPR keeps only SECUENCIA = 1 so each entry appears once. The type is written
    // as given, so FCC and fcc keep their case in the TC test. RM/TRANSPORTE is a fixed statement
    // that ignores the name, and unfiltered RM adds BLOQUEADA = 0.
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.dado) + " | " + c.filtro);
        QString filtro = QString::fromUtf8(c.filtro);
        // PR/PENDIENTES takes VigenciaPresupuestos as days back from the fixed clock (nine or
        // thirty) and adds APROBADO = 1 when NPSinAprobar is no. Filtered, it reads V_MV_CPTE;
        // unfiltered, it reads V_PR_PENDIENTES.
        const QString sql = sentencia(QString::fromUtf8(c.dado), filtro, QString::fromUtf8(c.nombre),
                                      QString::fromUtf8(c.numero), c.ajustes);
        EXPECT_EQ(sql, QString::fromUtf8(c.sql));
        // Only the OC and FP cases expect a changed filter: their leading WHERE or where is
        // stripped, while a filter holding where only inside a word is kept.
        EXPECT_EQ(filtro, QString::fromUtf8(c.filtroDespues ? c.filtroDespues : c.filtro));
        int esperadas = c.filas;
        // The sentinel is resolved by type from MV_CPTE. FC cases count every FC voucher, and the
        // other case counts NP vouchers neither finished nor cancelled, so the expectation follows
        // whatever the demo holds.
        if (c.filas == kTodasLasDelDemo && QByteArray(c.dado).startsWith("FC"))
            esperadas = db.cuenta(QStringLiteral("SELECT COUNT(*) FROM MV_CPTE WHERE TC = 'FC'"));
        else if (c.filas == kTodasLasDelDemo)
            esperadas = db.cuenta(
                QStringLiteral("SELECT COUNT(*) FROM MV_CPTE WHERE TC = 'NP' AND FINALIZADA = 0 AND ANULADA = 0"));
        // Rows are counted through gDB, the main connection the picker uses.
        EXPECT_EQ(filas(sql), esperadas);
    }
}

// A record as a map of its columns, by name in any case.
CC::Campo registro(const QMap<QString, Variant> &columnas)
{
    // Matching ignores case, so Fila may ask for a column in any spelling. A column the record
    // lacks gives an empty Variant.
    return [columnas](const QString &nombre) {
        for (auto it = columnas.cbegin(); it != columnas.cend(); ++it) {
            if (it.key().compare(nombre, Qt::CaseInsensitive) == 0)
                return it.value();
        }
        return Variant();
    };
}

TEST_F(ConsultaComprobantesTest, RowLayoutsByType)
{
    // dia has no time part while grabado has one, so the expected text shows which column fed it.
    const QDateTime dia(QDate(2025, 4, 7), QTime(0, 0));
    const QDateTime grabado(QDate(2025, 4, 7), QTime(7, 45, 3));
    struct Caso
    {
        const char *nombre;
        QString tc;
        bool solo = false;
        bool transporte = false;
        QMap<QString, Variant> columnas;
        QString texto;
        QStringList subitems;
        QString imagen;
    };
    // Used as the order's number and in its expected subitems. The receiving report expected next
    // to it is not among the columns, so Fila must find it through gDB.
    const QString s09 = QStringLiteral("000900000031X");
    // Dates print as dd/MM/yy, but T3's sent date prints with four digits and FC's row text shows
    // the recording time with seconds. Null or missing columns print empty, and 18300.5 prints as
    // 18300,5. NCPE builds its number from SUCURSAL, NUMERO and LETRA ('0009' + '00000061' + 'A')
    // and looks up the account's name through gDB. Anulado takes the image over Aprobado or OCG,
    // and RM and OT fall back to FECHA when no recording time is usable.
    const Caso casos[] = {
        {"transport", QStringLiteral("RM"), false, true,
         {{"IDCOMPROBANTE", "000900000001R"}, {"IDCOMPLEMENTO", qint32(0)}, {"FECHA", dia}, {"CUENTAPROVEEDOR", "P0901"}},
         QString(), {"000900000001R", "0", "07/04/25", "P0901"}, QString()},
        {"third parties", QStringLiteral("T3"), false, false,
         {{"ID", qint32(7)}, {"FECHA", dia}, {"IDCOMPROBANTE", "000900000051X"}, {"IDCOMPLEMENTO", qint32(1)},
          {"FECHAENVIADO", dia}, {"FECHARECIBIDO", Variant::null()}},
         "7", {"07/04/25", "000900000051X", "1", "07/04/2025", ""}, QString()},
        {"purchases, cancelled", QStringLiteral("fcc"), false, false,
         {{"FECHA", dia}, {"IDCOMPROBANTE", "000900000012A"}, {"CUENTA", "P0902"}, {"NOMBRE", "Pinturerías"},
          {"IMPORTE", Currency::fromDouble(18300.5)}, {"ANULADA", true}},
         "07/04/25", {"000900000012A", "P0902", "Pinturerías", "18300,5"}, "Anulado"},
        {"purchase entries", QStringLiteral("NCPE"), false, false,
         {{"FECHA", dia}, {"SUCURSAL", "0009"}, {"NUMERO", "00000061"}, {"LETRA", "A"}, {"CUENTA", "P0901"},
          {"DETALLE", "Bonificación"}, {"IMPORTE", qint32(500)}},
         "07/04/25", {"000900000061A", "P0901", "Aceros del Litoral S.A.", "Bonificación", "500"}, "NCPE"},
        {"quotes", QStringLiteral("PR"), true, false,
         {{"FECHA", dia}, {"IDCOMPROBANTE", "000900000001X"}, {"NOMBRE", "Metalúrgica"}, {"COMENTARIOS", "Validez"},
          {"IMPORTE", qint32(56000)}, {"ANULADA", qint32(0)}},
         "07/04/25", {"000900000001X", "Metalúrgica", "Validez", "56000"}, "PR"},
        {"purchase order with its receiving report", QStringLiteral("OC"), false, false,
         {{"FECHA", dia}, {"CUENTA", "P0901"}, {"NOMBRE", "Aceros"}, {"IDCOMPROBANTE", s09}, {"IMPORTE", qint32(95000)},
          {"COMENTARIOS", "Chapas"}, {"GARANTIA", qint32(1)}, {"ANULADA", qint32(0)}},
         "07/04/25", {"P0901 Aceros", s09, "95000", "Chapas", "000900000041R"}, "OCG"},
        {"warranty order also cancelled", QStringLiteral("OC"), false, false,
         {{"FECHA", dia}, {"CUENTA", "P0902"}, {"NOMBRE", "Pint"}, {"IDCOMPROBANTE", "000900000032X"},
          {"GARANTIA", true}, {"ANULADA", true}},
         "07/04/25", {"P0902 Pint", "000900000032X", "", "", ""}, "Anulado"},
        {"invoice", QStringLiteral("FC"), false, false,
         {{"FECHA", dia}, {"FECHAHORA_GRABACION", grabado}, {"IDCOMPROBANTE", "000900000001A"},
          {"IDCOMPLEMENTO", qint32(0)}, {"NOMBRE", "Metalúrgica"}, {"OBSERVACIONES", "Entrega"}, {"IMPORTE", qint32(15400)},
          {"APROBADO", qint32(1)}},
         "07/04/2025 07:45:03", {"000900000001A", "0", "Metalúrgica", "Entrega", "15400"}, "Aprobado"},
        {"pending delivery note without recording time", QStringLiteral("RM"), true, false,
         {{"FECHA", dia}, {"IDCOMPROBANTE", "000900000001R"}, {"NOMBRE", "Metalúrgica"}, {"IMPORTE", qint32(15400)}},
         "07/04/25", {"000900000001R", "", "Metalúrgica", "", "15400"}, "RM"},
        {"work order, null recording time", QStringLiteral("OT"), false, false,
         {{"FECHA", dia}, {"FECHAHORA_GRABACION", Variant::null()}, {"IDCOMPROBANTE", "000900000001X"},
          {"IDCOMPLEMENTO", qint32(2)}, {"NOMBRE", "Nowhere"}, {"OBSERVACIONES", "no"}, {"IMPORTE", qint32(1)},
          {"ANULADA", true}, {"APROBADO", true}},
         "07/04/25", {"000900000001X", "2", "Nowhere", "", "1"}, "Anulado"},
        {"prepared pending order", QStringLiteral("NP"), true, false,
         {{"TC", "NP"}, {"FECHA", dia}, {"FECHAPREPARACION", dia}, {"IDCOMPROBANTE", "000900000002X"},
          {"IDCOMPLEMENTO", qint32(0)}, {"NOMBRE", "Herrería"}, {"IMPORTE", qint32(3100)}},
         "07/04/25", {"000900000002X", "0", "Herrería", "", "3100"}, "Aprobado"},
        {"order read with a padded type keeps its own image", QStringLiteral("NP"), true, false,
         {{"TC", "NP  "}, {"FECHA", dia}, {"FECHAPREPARACION", Variant::null()}, {"IDCOMPROBANTE", "1"}},
         "07/04/25", {"1", "", "", "", ""}, "NP"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Fila receives gDB for the lookups some layouts need, such as the account name and the
        // receiving report.
        const CC::FilaVale f = CC::Fila(c.tc, c.solo, c.transporte, registro(c.columnas), *gDB);
        // Every listed record must be kept before its layout is compared.
        EXPECT_FALSE(f.omitir);
        EXPECT_EQ(f.texto, c.texto);
        EXPECT_EQ(f.subitems, c.subitems);
        EXPECT_EQ(f.imagen, c.imagen);
    }

    // A pending order not yet prepared gets no row.
    const CC::FilaVale sinPreparar = CC::Fila(QStringLiteral("NP"), true, false,
                                              registro({{"TC", "np"}, {"FECHAPREPARACION", Variant::null()}}), *gDB);
    EXPECT_TRUE(sinPreparar.omitir);
}

} // namespace

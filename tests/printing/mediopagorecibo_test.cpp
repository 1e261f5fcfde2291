/*
 * Runs the receipt payment-method routine over a table of cases and checks what it produces. Each
 * case empties MV_ASIENTOS, MV_APLICACION and AUX_MV_CPTE. It then inserts its entry lines and,
 * when it names an account, an application row, and calls genera for voucher type CB. The rows
 * from derechas() must match exactly, and every expected parameter must appear among the returned
 * formulas. A second test pins the text format of the amount column.
 */
#include "printing/mediopagorecibo.h"

#include "tests/printing/recibosprueba.h"

#include <map>
#include <vector>

namespace {

// An entry line of a case: account, amount and extra fields.
struct Linea
{
    const char *cuenta;
    const char *importe;
    // Comma-separated column names, paired one to one with the SQL literals in valores, giving the
    // extra fields of the line; both stay empty for a plain line.
    const char *columnas = "";
    const char *valores = "";
};

struct CasoMedio
{
    const char *nombre;
    std::vector<Linea> lineas;
    const char *cuentaAplicacion; // nullptr: no application
    const char *cuenta;           // the routine's Cuenta
    QStringList derechas;         // COLUMNA4|5|6|7|8|10 of each row
    // Each parameter is looked up as the exact formula text name = 'value', so expected values use
    // comma decimals with two places.
    std::map<QString, QString> parametros;
};

class MedioDePagoReciboTest : public RecibosTest
{
};

TEST_F(MedioDePagoReciboTest, CadaLineaDaSuMitadDerechaYSusTotales)
{
    // Worked totals: in the retention case, RSUSS 20 goes alone to Prm_RetSUSS, while ROTRA 7 and
    // the empty account 3 add up to Prm_RetIVA 10,00. In the cheque case, 1000 + 200 - 5 gives
    // Prm_ImporteMP 1195,00.
    const std::vector<CasoMedio> casos = {
        {"la cuenta propia sin clase se saltea; la retencion no llena la mitad derecha",
         {{"DEUD", "12500"}, {"CAJA", "1234.5"}, {"RIVA", "300"}},
         "C1",
         "",
         {"Caja||||1234,50|   1", "|||||"},
         {{"Prm_ImporteMP", "1234,50"}, {"Prm_RetIVA", "300,00"}, {"Prm_Concepto", "Cobro1"}}},
        {"la linea propia del cliente se saltea aunque sea de caja",
         {{"C1", "100"}, {"CAJA", "50"}},
         "C1",
         "C1",
         {"Caja||||50,00|   1"},
         {{"Prm_ImporteMP", "50,00"}}},
        {"otras retenciones: su es SUSS, sin ajuste y cuenta vacia van a RetIVA",
         {{"RSUSS", "20"}, {"ROTRA", "7"}, {"", "3"}, {"RIB", "4"}, {"RGAN", "5"}},
         "C1",
         "",
         {"|||||", "|||||", "|||||", "|||||", "|||||"},
         {{"Prm_RetSUSS", "20,00"}, {"Prm_RetIVA", "10,00"}, {"Prm_RetIBrtos", "4,00"},
          {"Prm_RetGanancias", "5,00"}, {"Prm_ImporteMP", "0,00"}}},
        {"la cuenta de descuento igual a la del cliente deja de contar tras una linea no propia",
         {{"DESC", "10"}, {"CAJA", "20"}, {"DESC", "30"}},
         "DESC",
         "DESC",
         {"|||||", "Caja||||20,00|   1", "|||||"},
         {{"Prm_DescuentosOtorgados", "10,00"}, {"Prm_ImporteMP", "20,00"}}},
        {"cheque propio con CUIT del librador y banco; cheque sin datos",
         {{"BANCO", "1000", "ChPropio, NROCOMPROBANTEBANCARIO, IdBanco, VENCIMIENTO, tj_observaciones",
           "1, 'ab-12', '11', '2025-05-10', ' 20-12345678/9 '"},
          {"VALORES", "200", "NROCOMPROBANTEBANCARIO, tj_observaciones", "'x9', '  '"},
          {"DEBITO", "-5"}},
         "C1",
         "",
         {"Banco Nación(Propio)|AB-12 (20123456789)|11-Nación|10/05/2025|1000,00|   1",
          "Valores|X9|-||200,00|   1", "Débito||-||-5,00|   1"},
         {{"Prm_ImporteMP", "1195,00"}}},
        {"tarjeta: siempre (Propio); socio nulo deja la columna vacia",
         {{"TARJ", "300", "TJ_NroCupon, TJ_NroSocio, tj_cuotas", "'cp-1', NULL, 3"},
          {"TARJ", "200", "TJ_NroCupon, TJ_NroSocio, tj_cuotas", "'cp-2', '4509', 1"}},
         "C1",
         "",
         {"Tarjeta(Propio)|CP-1|| Nº Cuotas 3|300,00|   1", "Tarjeta(Propio)|CP-2|Socio: 4509| Nº Cuotas 1|200,00|   1"},
         {{"Prm_ImporteMP", "500,00"}}},
        {"lineas sin clase hasta el final dejan la mitad derecha vacia",
         {{"CAJA", "10"}, {"DEUD", "1"}, {"DEUD", "2"}},
         "C1",
         "",
         {"Caja||||10,00|   1", "|||||"},
         {{"Prm_ImporteMP", "10,00"}}},
    };

    for (const CasoMedio &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // All cases share one fixture, so the three tables are emptied first to keep one case's
        // rows out of the next.
        ejecuta("DELETE FROM MV_ASIENTOS");
        ejecuta("DELETE FROM MV_APLICACION");
        ejecuta("DELETE FROM AUX_MV_CPTE");
        for (const Linea &l : caso.lineas)
            linea(QString::fromUtf8(l.cuenta), l.importe, QString::fromUtf8(l.columnas), QString::fromUtf8(l.valores));
        // A null cuentaAplicacion leaves MV_APLICACION empty; otherwise the case gets an
        // application to invoice FC 000100000077A under that account.
        if (caso.cuentaAplicacion)
            aplicacion("FC", "000100000077A", QString::fromUtf8(caso.cuentaAplicacion), "1");
        // The account passed here is the routine's own account, which several cases make equal to
        // a line's account to show that line being skipped.
        const QStringList formulas = genera(QStringLiteral("CB"), QStringLiteral("000100000001X"),
                                            QString::fromUtf8(caso.cuenta));
        EXPECT_EQ(derechas(), caso.derechas);
        for (const auto &[nombre, valor] : caso.parametros)
            EXPECT_TRUE(formulas.contains(nombre + QStringLiteral(" = '") + valor + QStringLiteral("'")))
                << nombre.toStdString() << " = " << valor.toStdString() << " in "
                << formulas.join(QLatin1Char('\n')).toStdString();
        // No case may raise a dialog, so a read error fails the case even when rows and parameters
        // match.
        EXPECT_EQ(m_dialogos->count(), 0);
    }
}

TEST(MedioDePagoRecibo, ColumnaImporteDosDecimalesSinAgrupar)
{
    // Worked values: 1234.5 gives 1234,50 with no thousands separator, -0.5 keeps its sign, and
    // 1234567.891 is shown with two decimals as 1234567,89.
    EXPECT_EQ(MedioDePagoRecibo::ColumnaImporte(Currency::fromDouble(1234.5)), QStringLiteral("1234,50"));
    EXPECT_EQ(MedioDePagoRecibo::ColumnaImporte(Currency::fromDouble(-0.5)), QStringLiteral("-0,50"));
    EXPECT_EQ(MedioDePagoRecibo::ColumnaImporte(Currency::fromDouble(1234567.891)), QStringLiteral("1234567,89"));
}

} // namespace

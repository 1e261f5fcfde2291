/*
 * Table-driven tests for the account classification helpers in ast and the receipt withholding
 * lookups. The fixture adds five accounts to MA_CUENTAS on top of RecibosTest's data. Their
 * MedioDePago values differ in case, spacing and quoting. clasifica dispatches one Op to one of
 * five functions. Those functions use two argument layouts: A takes (opcional, descripcion,
 * codigo), and B takes (opcional, codigo, descripcion) and may rewrite codigo. The other codes the
 * cases name, such as TARJ, BCO or RIVA, are expected from RecibosTest's data. Most tests end by
 * checking that no database error raised a dialog.
 */
#include "printing/ast.h"
#include "printing/imp_recibos.h"

#include "tests/printing/recibosprueba.h"

#include <functional>
#include <vector>

namespace {

class ClasificacionCuentas : public RecibosTest
{
protected:
    void SetUp() override
    {
        RecibosTest::SetUp();
        // The accounts test lowercase 'ef', ' RI ' with blanks on both sides, 'DB ' with a
        // trailing blank, an apostrophe in O'1, and B2, whose CodigoOpcional 'CAJA' belongs to a
        // non-cash account.
        ejecuta("INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, MedioDePago, TipoVista) VALUES "
                "('E1', 'OPC-E1', 'Caja chica', 'ef', NULL), ('R1', NULL, 'Ret IVA sufrida', ' RI ', NULL), "
                "('D1', 'OPC-D1', ' Débitos ', 'DB ', NULL), ('B2', 'CAJA', 'Cheques no bancarios', 'CH', 'XX'), "
                "('O''1', NULL, 'Con apóstrofo', 'RO', NULL)");
    }
};

enum class Op { Efectivo, Cheque, Tarjeta, Bancaria, Debito };

struct CasoClasificacion
{
    const char *nombre;
    Op op;
    const char *codigoOpcional;
    const char *codigo;
    bool resultado;
    const char *descripcion; // as left in the argument
    const char *codigoFinal;  // layout B: `Codigo` afterwards
};

// The last two calls take codigo before descripcion (layout B), unlike the first three.
bool clasifica(Op op, const QString &opcional, QString &descripcion, QString &codigo)
{
    switch (op) {
    case Op::Efectivo:
        return ast::EsCuentaEfectivoORetencion(opcional, descripcion, codigo);
    case Op::Cheque:
        return ast::EsCuentaCheque(opcional, descripcion, codigo);
    case Op::Tarjeta:
        return ast::EsCuentaTarjeta(opcional, descripcion, codigo);
    case Op::Bancaria:
        return ast::EsCuentaBancaria(opcional, codigo, descripcion);
    case Op::Debito:
        return ast::EsCuentaDebito(opcional, codigo, descripcion);
    }
    // Reached only for a value outside the enum; it gives the function a return on every path.
    return false;
}

TEST_F(ClasificacionCuentas, ClasificacionesPorMedioDePago)
{
    // Example: "efectivo busca el opcional primero" passes opcional CAJA, which matches B2's
    // CodigoOpcional. B2's means CH is not cash, so the result is false, yet the description is
    // still filled with "Cheques no bancarios". "debito por opcional" finds D1, whose 'DB ' is not
    // trimmed, so it gives false but codigo becomes D1.
    const std::vector<CasoClasificacion> casos = {
        {"ef en minusculas es efectivo", Op::Efectivo, "", "E1", true, "Caja chica", ""},
        {"' RI ' recortado es retencion", Op::Efectivo, "", "R1", true, "Ret IVA sufrida", ""},
        {"otra clase: falso pero con descripcion", Op::Cheque, "", "E1", false, "Caja chica", ""},
        {"tarjeta", Op::Tarjeta, "", "TARJ", true, "Tarjeta", ""},
        {"A: el codigo gana al opcional", Op::Efectivo, "BCO", "E1", true, "Caja chica", ""},
        {"A: sin codigo busca el opcional", Op::Cheque, " BCO ", "", true, "Banco Nación", ""},
        {"A: efectivo busca el opcional primero por CodigoOpcional", Op::Efectivo, "CAJA", "", false,
         "Cheques no bancarios", ""},
        {"A: efectivo sin opcional que coincida busca por codigo", Op::Efectivo, "RIVA", "", true, "Ret IVA", ""},
        {"A: ambos vacios", Op::Efectivo, "", "", false, "", ""},
        {"A: opcional en blanco", Op::Cheque, "   ", "", false, "previa", ""},
        {"B: el opcional gana al codigo y devuelve el codigo", Op::Bancaria, "BCO", "E1", true, "Banco Nación",
         "BANCO"},
        {"B: cheque que no es de banco", Op::Bancaria, "", "B2", false, "Cheques no bancarios", "B2"},
        {"B: debito por codigo recorta el medio", Op::Debito, "", "D1", true, "Débitos", "D1"},
        {"B: debito por opcional compara sin recortar", Op::Debito, "OPC-D1", "", false, "Débitos", "D1"},
        {"B: codigo en blanco", Op::Debito, "", "  ", false, "previa", "  "},
        {"inexistente", Op::Tarjeta, "", "NADA", false, "previa", ""},
        {"apostrofo en el codigo", Op::Efectivo, "", "O'1", true, "Con apóstrofo", ""},
    };
    for (const CasoClasificacion &c : casos) {
        SCOPED_TRACE(c.nombre);
        // "previa" is a sentinel: a case expecting it proves the function left the description
        // untouched.
        QString descripcion = QStringLiteral("previa");
        QString codigo = QString::fromUtf8(c.codigo);
        EXPECT_EQ(clasifica(c.op, QString::fromUtf8(c.codigoOpcional), descripcion, codigo), c.resultado);
        EXPECT_EQ(descripcion, QString::fromUtf8(c.descripcion));
        // Only layout B can change codigo; layout A receives it as a value it does not write back.
        if (c.op == Op::Bancaria || c.op == Op::Debito) {
            EXPECT_EQ(codigo, QString::fromUtf8(c.codigoFinal));
        }
    }
    // Zero dialogs means no query failed during the cases above.
    EXPECT_EQ(m_dialogos->count(), 0);
}

// The checks compare the stored means in SQL: trailing blanks are ignored,
// leading ones are not (" RI " is no VAT withholding there).
TEST_F(ClasificacionCuentas, RetencionesDevuelvenElCodigoSoloEnSuClase)
{
    struct Caso
    {
        // A std::function lets the four ObtieneCuentaRet functions share one table.
        std::function<QString(const QString &)> op;
        const char *codigo;
        const char *esperado;
    };
    // R1 is stored with ' RI ', so it is not an IVA withholding here and gives "", while the
    // classification test counts it as one after trimming. O'1 checks that the code is quoted
    // inside the SQL.
    const std::vector<Caso> casos = {
        {ObtieneCuentaRetIVA, "RIVA", "RIVA"},       {ObtieneCuentaRetIVA, "R1", ""},
        {ObtieneCuentaRetGanancias, "RGAN", "RGAN"}, {ObtieneCuentaRetIBrutos, "RIB", "RIB"},
        {ObtieneCuentaRetOtras, "ROTRA", "ROTRA"},   {ObtieneCuentaRetOtras, "O'1", "O'1"},
        {ObtieneCuentaRetIVA, "RGAN", ""},           {ObtieneCuentaRetGanancias, "CAJA", ""},
        {ObtieneCuentaRetIVA, "  ", ""},             {ObtieneCuentaRetIVA, "", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(c.op(QString::fromUtf8(c.codigo)), QString::fromUtf8(c.esperado));
    }
}

// Without the chart of accounts every query fails with a dialog: an empty
// code asks nothing, a blank one is searched with its blanks.
TEST_F(ClasificacionCuentas, CodigosVaciosNoConsultan)
{
    // With the table renamed, any call that actually queries it fails and shows a dialog, so the
    // dialog count shows which calls reached the database.
    ejecuta("ALTER TABLE MA_CUENTAS RENAME TO MA_CUENTAS_FUERA");
    QString d;
    QString c;
    EXPECT_EQ(ObtieneCuentaRetIVA(QString()), QString());
    EXPECT_FALSE(ast::EsCuentaEfectivoORetencion(QStringLiteral("  "), d, QString()));
    EXPECT_FALSE(ast::EsCuentaBancaria(QString(), c, d));
    EXPECT_EQ(m_dialogos->count(), 0);
    // A code made only of blanks is not treated as empty, so it is queried and the failure shows a
    // dialog.
    EXPECT_EQ(ObtieneCuentaRetIVA(QStringLiteral("  ")), QString());
    EXPECT_GE(m_dialogos->count(), 1);
}

TEST_F(ClasificacionCuentas, CuentasDeRetencionDeLaTablaImpositiva)
{
    struct Caso
    {
        const char *nombre;
        const char *fila; // VALUES of TA_CUENTASIVA, nullptr: no row
        const char *ajuste; // CuentaDesCuentosObtenidos, nullptr: missing
        bool cobranza;
        QStringList esperado; // IVA, IIBB, Ganancias, Descuento
    };
    // The values in each fila string follow this column order.
    const char *columnas = "CB_RETIVA, CB_RETGAN, CB_RETIB, CB_DESCUENTO, PG_RETIVA, PG_RETGAN, PG_RETIB, "
                           "PG_DESCUENTO, CFI_RETPERC, CFI_RETIGAN, CFI_RETIBTOS";
    // In "cobranza" the CB_ columns are used; ' CD ' is trimmed to CD. The expected order is IVA,
    // IIBB, Ganancias, so CB comes before CG. In the blank-columns case, blank or NULL CB_ values
    // fall back to the CFI_ columns (' FI ' becomes FI), and the blank discount falls back to the
    // DESC9 setting.
    const std::vector<Caso> casos = {
        {"tabla vacia: descuento del ajuste", nullptr, "DESC9", true, {"", "", "", "DESC9"}},
        {"tabla vacia sin ajuste: un blanco", nullptr, nullptr, false, {"", "", "", " "}},
        {"cobranza",
         "'CI', 'CG', 'CB', ' CD ', 'PI', 'PG', 'PB', 'PD', 'FI', 'FG', 'FB'",
         nullptr,
         true,
         {"CI", "CB", "CG", "CD"}},
        {"pago", "'CI', 'CG', 'CB', 'CD', 'PI', 'PG', 'PB', 'PD', 'FI', 'FG', 'FB'", nullptr, false,
         {"PI", "PB", "PG", "PD"}},
        {"columnas en blanco caen a las generales y al ajuste",
         "'  ', NULL, '', '   ', 'PI', 'PG', 'PB', 'PD', ' FI ', 'FG', 'FB'",
         "DESC9",
         true,
         {"FI", "FB", "FG", "DESC9"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Both are cleared on each pass so a row or setting from the previous case does not leak
        // in.
        ejecuta("DELETE FROM TA_CUENTASIVA");
        ejecuta("DELETE FROM TA_CONFIGURACION WHERE Clave = 'CuentaDesCuentosObtenidos'");
        if (c.fila)
            ejecuta(QStringLiteral("INSERT INTO TA_CUENTASIVA (%1) VALUES (%2)")
                        .arg(QString::fromLatin1(columnas), QString::fromLatin1(c.fila)));
        if (c.ajuste)
            ejecuta(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', "
                                   "'CuentaDesCuentosObtenidos', '%1')")
                        .arg(QString::fromLatin1(c.ajuste)));
        // The "x" sentinels show that every output is written, even when the result is empty.
        QString iva = QStringLiteral("x");
        QString iibb = QStringLiteral("x");
        QString ganancias = QStringLiteral("x");
        QString descuento = QStringLiteral("x");
        ast::ObtieneCuentasRetencion(iva, iibb, ganancias, descuento, c.cobranza);
        EXPECT_EQ((QStringList{iva, iibb, ganancias, descuento}), c.esperado);
    }
    EXPECT_EQ(m_dialogos->count(), 0);
}

} // namespace

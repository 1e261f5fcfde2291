/*
 * Checks ImprimirComprobante by swapping its output for a recorder that writes each call as one
 * line of text. The Imprimir fixture seeds voucher types, business units, vouchers, items, company
 * settings and two form files. It installs the recorder in SetUp and puts the earlier output back
 * in TearDown. Each test then calls the driver, usually through imprime, and compares the recorded
 * lines, the formula list handed over, or the caller's destination variable afterwards. The
 * recorder writes through references into fixture members, so it must be swapped out before those
 * members are destroyed.
 */
#include "printing/imprimircomprobante.h"

#include "printing/salidacomprobante.h"
#include "startup/utilidades.h"
#include "tests/printing/entornoeleccion.h"

#include <QStringList>

#include <memory>

namespace {

// Records every call the driver makes on its output, one line each.
class Registro : public SalidaComprobante
{
public:
    // Binds the recorder to lists owned by the fixture, so a test reads what was recorded without
    // keeping a pointer to the recorder, which is owned by the output slot.
    explicit Registro(QStringList &llamadas, QStringList &formulas, qint16 &destino)
        : m_llamadas(llamadas), m_formulas(formulas), m_destino(destino)
    {
    }

    void Formulas(const QStringList &formulas) override
    {
        // Replaces rather than appends, so m_formulas holds only the list from the latest call;
        // tests clear it anyway before each print.
        m_formulas = formulas;
        m_llamadas << QStringLiteral("Formulas");
    }
    void setDestino(qint16 destino) override
    {
        // Writes into the fixture's m_destinoMotor. Destino below reads the same reference back,
        // so the driver sees the value it last set.
        m_destino = destino;
        m_llamadas << QStringLiteral("Destino %1").arg(destino);
    }
    qint16 Destino() const override { return m_destino; }
    void Impresora(const QString &controlador, const QString &nombre, const QString &puerto) override
    {
        // Controller, name and port are joined with '/'. For example, "HP Laser|LPT1" in the
        // printer row is recorded as "Impresora HP Laser/HP Laser/LPT1".
        m_llamadas << QStringLiteral("Impresora %1/%2/%3").arg(controlador, nombre, puerto);
    }
    ErrInfo ImprimeReporte(const QString &reporte, const QStringList &orden, const QString &seleccion,
                           const QString &, const QString &f1, const QString &f2, const QString &f3,
                           const QString &f4, const QString &f5, const QString &s1, const QString &s2,
                           const QString &s3) override
    {
        // Keeps only the form's file name, so the forms folder path never shows. The unnamed
        // fourth string is not recorded. simplified() trims the line and collapses blank runs left
        // by empty formulas, so an FC print with one header formula reads "Imprime FC.RPT [] {…}
        // Encabezado = 'ORIGINAL' <,,>". Expected lines with blanks must be simplified the same
        // way.
        m_llamadas << QStringLiteral("Imprime %1 [%2] {%3} %4 %5 %6 %7 %8 <%9>")
                          .arg(QFileInfo(reporte).fileName(), orden.join(QLatin1Char(',')), seleccion, f1, f2, f3,
                               f4, f5, QStringList{s1, s2, s3}.join(QLatin1Char(',')))
                          .simplified();
        // Each unit of m_fallos makes one print fail and is then used up. With m_fallos = 1, only
        // the first print of a job fails and any retry succeeds.
        if (m_fallos > 0) {
            --m_fallos;
            return ErrInfo{20500, QStringLiteral("Sin papel"), QStringLiteral("MotorReportes")};
        }
        // A default ErrInfo stands for success.
        return {};
    }
    // Tests expect "Fin 30" as the last line of every job that runs to its end.
    void FinImpresion(int codigo) override { m_llamadas << QStringLiteral("Fin %1").arg(codigo); }
    void ImprimeEnComandera(const QString &TC, const QString &Id, const QString &Impresora, bool cocina,
                            bool barra) override
    {
        // The two flags go through the integer arg overload, so they are recorded as 0 or 1, e.g.
        // "0 1" for a bar order.
        m_llamadas << QStringLiteral("Comandera %1 %2 [%3] %4 %5").arg(TC, Id, Impresora).arg(cocina).arg(barra);
    }
    ErrInfo ImprimeAsientosCpte(const QString &TC, const QString &Id, const QString &Fecha, bool cc) override
    {
        // Records the flag as 0 or 1 and never fails. An empty date leaves two blanks, because
        // this line is not simplified.
        m_llamadas << QStringLiteral("Asientos %1 %2 %3 %4").arg(TC, Id, Fecha).arg(cc);
        return {};
    }

    // Public so a test can arm failures through m_registro while the output slot owns the object.
    int m_fallos = 0;

private:
    // The three references point at fixture members declared below, which outlive the recorder
    // only because TearDown swaps it out first.
    QStringList &m_llamadas;
    QStringList &m_formulas;
    qint16 &m_destino;
};

// The selection the driver is expected to build for the FC voucher seeded in SetUp, leading blank
// included; the user part comes from the test environment.
const QString kSelFc = QStringLiteral(" {V_MV_CPTE.TC} = 'FC' AND {V_MV_CPTE.IDCOMPROBANTE} = '001400000001A' AND "
                                      "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC-Caja1|ana'");

// An empty company with a few voucher types, its settings and the vouchers
// of branch 0014; the driver's output recorded.
class Imprimir : public EntornoEleccion
{
protected:
    // The base SetUp runs first, because the inserts and settings below need the environment it
    // prepares.
    void SetUp() override
    {
        EntornoEleccion::SetUp();
        auto registro = std::make_unique<Registro>(m_llamadas, m_formulas, m_destinoMotor);
        // A raw pointer is kept before ownership moves, so tests can still reach m_fallos.
        m_registro = registro.get();
        // The earlier output is kept and handed back in TearDown.
        m_anterior = setSalidaComprobante(std::move(registro));
        // FC and NC share one id but belong to units 1 and 2. Unit 1 has a NULL tax id and unit 2
        // has one. The order note NP has three items, two under group '   1' and one under '   2'.
        // Codes are padded to four characters as the tables store them.
        ejecuta(QStringLiteral(
            "INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES ('FC', 'Factura', 'VENTAS'), "
            "('NC', 'Nota de crédito', 'VENTAS'), ('NP', 'Nota de pedido', 'VENTAS'), ('T3', 'Terceros', 'VENTAS'), "
            "('IR', 'Informe de recepción', 'COMPRAS'), ('SI', 'Salida interna', 'STOCK'), "
            "('AS', 'Asiento manual', 'CONTABLE'), ('PEBR', 'Comanda de barra 2', 'VENTAS'), "
            "('NCC', 'Nota de crédito de compra', 'COMPRAS');"
            "INSERT INTO TA_UNIDADNEGOCIO (CODIGO, DESCRIPCION, razon_social, Cuit) VALUES "
            "('   1', 'Norte', 'Unidad Norte S.R.L.', NULL), ('   2', 'Sur', 'Unidad Sur S.A.', '30-11111111-2');"
            "INSERT INTO TA_CONDIVA (Codigo, DESCRIPCION) VALUES ('1', 'Responsable Inscripto');"
            "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, UNEGOCIO) VALUES "
            "('FC', '001400000001A', 0, 'C1', '   1'), ('NC', '001400000001A', 0, 'C1', '   2'), "
            "('NP', '001400000001X', 0, 'C1', '   1'), ('FC', '001400000002A', 0, 'C1', '   1');"
            "INSERT INTO MA_ARTICULOS (IDARTICULO, DESCRIPCION, idrubro) VALUES ('CHA', 'Chapa', '   1'), "
            "('ELE', 'Electrodos', '   1'), ('RET', 'Retén', '   2');"
            "INSERT INTO MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION) VALUES "
            "('NP', '001400000001X', 0, 'CHA', 'Chapa'), ('NP', '001400000001X', 0, 'ELE', 'Electrodos'), "
            "('NP', '001400000001X', 0, 'RET', 'Retén')"));
        // The doubled quote is stored as given; the expected formulas show it unchanged inside the
        // quoted value.
        setting(QStringLiteral("NOMBRE"), QStringLiteral("O''Higgins S.A."));
        setting(QStringLiteral("cuit"), QStringLiteral("30-71234567-9"));
        setting(QStringLiteral("CALLE"), QStringLiteral("Colón"));
        setting(QStringLiteral("NUMERO"), QStringLiteral("880"));
        setting(QStringLiteral("Departamento"), QStringLiteral("B"));
        setting(QStringLiteral("LOCALIDAD"), QStringLiteral("Córdoba"));
        setting(QStringLiteral("CPOSTAL"), QStringLiteral("5000"));
        // Blanks around the phone number are part of the setting. The expected "Telefono:351-4555"
        // shows the driver trims them.
        setting(QStringLiteral("TELEFONO"), QStringLiteral(" 351-4555 "));
        setting(QStringLiteral("CONDIVA"), QStringLiteral("1"));
        // Forms the driver looks up in the forms folder. MissingFormIsReportedAndTheJobEnds
        // deletes FC.RPT from P() to reach the error path.
        archivo(QStringLiteral("FC.RPT"));
        archivo(QStringLiteral("NP.RPT"));
    }

    void TearDown() override
    {
        // Restores the earlier output before the base TearDown, so nothing uses the recorder after
        // its target lists are gone.
        setSalidaComprobante(std::move(m_anterior));
        EntornoEleccion::TearDown();
    }

    void impresora(const QString &tc, const QString &letra, const QString &impresora, int copias,
                   const QString &destino)
    {
        // Adds one print row for a type and letter with no user, a copy count and a default
        // destination text. The tests use "Impresora", "Pantalla", "Selectivo", "ninguno",
        // "Controlador Fiscal:" and "Comandera : BARRA".
        ejecuta(QStringLiteral("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, impresora, CantCopias, "
                               "CantLineas, DestinoDefault) VALUES ('%1', '%2', NULL, '%3', '%4', '0', '%5')")
                    .arg(tc, letra, impresora)
                    .arg(copias)
                    .arg(destino));
    }

    // The driver as the voucher mailing calls it.
    void imprime(const QString &tc, const QString &id, qint16 destino = kDestinoDelTipo,
                 const QStringList &formulas = {QString()}, const QString &archivoReporte = QStringLiteral("Todos"),
                 bool unaCopia = false)
    {
        // Order and selection are fresh for each call, so nothing from an earlier print leaks into
        // this one.
        QStringList orden{QString()};
        QString seleccion;
        // false keeps the driver on the report-engine path. AccountingVoucherPrintsItsEntriesOnly
        // covers true.
        bool contable = false;
        // The destination is passed by reference through m_destino, so
        // DestinationPrinterAndEndOfJob can read what the driver leaves in it.
        m_destino = destino;
        ImprimirComprobante(tc, id, QStringLiteral("0"), tc, orden, seleccion, formulas, m_destino, false, QString(),
                            archivoReporte, contable, unaCopia);
    }

    // The recorded prints only.
    QStringList impresiones() const
    {
        QStringList r;
        // Keeps only the report prints, in order. Formula, destination, printer and end lines are
        // dropped.
        for (const QString &l : m_llamadas) {
            if (l.startsWith(QLatin1String("Imprime ")))
                r << l;
        }
        return r;
    }

    QStringList m_llamadas;
    QStringList m_formulas;
    // What the driver told the output through setDestino, apart from m_destino, the caller's
    // variable after the call.
    qint16 m_destinoMotor = 0;
    qint16 m_destino = 0;
    Registro *m_registro = nullptr;
    std::unique_ptr<SalidaComprobante> m_anterior;
};

TEST_F(Imprimir, FormulasOfEachKindOfVoucher)
{
    // Stock, third-party and purchase vouchers with no unit, so only the type's system changes
    // between cases.
    ejecuta(QStringLiteral("INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA) VALUES "
                           "('SI', '001400000001X', 0, 'C1'), ('T3', '001400000001X', 0, 'C1'), "
                           "('IR', '001400000001X', 0, 'C1')"));
    const QString nombre = QStringLiteral("NombreEmpresa = 'O''Higgins S.A.'");
    // PISO is missing: Cfg's blank stands between the two fixed blanks and
    // the one before Departamento.
    const QStringList direccion = {QStringLiteral("Direccion = 'Colón 880    B'"),
                                   QStringLiteral("Localidad= 'Córdoba'"), QStringLiteral("CodigoPostal= '5000'"),
                                   QStringLiteral("Telefono= 'Telefono:351-4555'")};
    const QStringList impuestos = {QStringLiteral("Condicion IVA= 'IVA:Responsable Inscripto'"),
                                   QStringLiteral("CUIT= 'CUIT:30-71234567-9'")};
    // The caller's list, empty entry first. It is expected unchanged in the middle of the result,
    // after the header formulas.
    const QStringList delLlamador = {QString(), QStringLiteral("Prm_Total = '12,5'")};
    // The footer when no receipt is applied to the voucher.
    const QString sinPago = QStringLiteral("PieDePagina = 'Su pago:  0  '");
    struct Caso
    {
        QString tc;
        QString id;
        QStringList esperado;
    };
    // Expected per system: FC (sales, unit 1 has no tax id) gets the settings' name and tax id
    // plus the payment footer. NC takes name and tax id from unit 2 and has no footer. SI gets
    // only one empty entry. IR gets only the caller's formulas. T3 gets name and address but no
    // tax lines.
    const QList<Caso> casos = {
        // A unit without tax id counts as none: name and tax id of the settings.
        {QStringLiteral("FC"), QStringLiteral("001400000001A"),
         QStringList{nombre} + direccion + impuestos + delLlamador + QStringList{sinPago, QString()}},
        {QStringLiteral("NC"), QStringLiteral("001400000001A"),
         QStringList{QStringLiteral("NombreEmpresa = 'Unidad Sur S.A.'")} + direccion
             + QStringList{impuestos[0], QStringLiteral("CUIT= 'CUIT:30-11111111-2'")} + delLlamador
             + QStringList{QString()}},
        {QStringLiteral("SI"), QStringLiteral("001400000001X"), {QString()}},
        {QStringLiteral("IR"), QStringLiteral("001400000001X"), delLlamador + QStringList{QString()}},
        {QStringLiteral("T3"), QStringLiteral("001400000001X"),
         QStringList{nombre} + direccion + delLlamador + QStringList{QString()}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tc.toStdString());
        // Cleared so a case that sends no formulas cannot pass on the previous case's list.
        m_formulas.clear();
        imprime(c.tc, c.id, 0, delLlamador);
        EXPECT_EQ(m_formulas, c.esperado);
    }
}

TEST_F(Imprimir, PaymentFooterAddsTheAppliedReceiptsCashAndCard)
{
    // Receipt CBCT is applied to FC 001400000001A, and its entries give the footer. Cash: 60 +
    // 30.5 − 10 = 80.5. Card: 20. The bank row has no means of payment and is left out.
    ejecuta(QStringLiteral(
        "INSERT INTO MA_CUENTAS (Codigo, Descripcion, MedioDePago) VALUES ('11010101', 'Caja', 'EF'), "
        "('11010102', 'Caja chica', 'EF'), ('11030101', 'Tarjeta Visa', 'TJ'), ('11020101', 'Banco', NULL);"
        "INSERT INTO MV_APLICACION (TC, SUCURSAL, NUMERO, LETRA, IDCOMPROBANTE, TCO_ORIGEN, SUCURSAL_ORIGEN, "
        "NUMERO_ORIGEN, LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN, IMPORTE) VALUES "
        "('CBCT', '0014', '00000007', 'X', '001400000007X', 'FC', '0014', '00000001', 'A', '001400000001A', 100);"
        "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, "
        "[DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA) VALUES "
        "(2025, 3, 9, 'CB', '11010101', 1, '2025-03-10', 'D', 60, 'CBCT', '0014', '00000007', 'X'), "
        "(2025, 3, 9, 'CB', '11010102', 2, '2025-03-10', 'D', 30.5, 'CBCT', '0014', '00000007', 'X'), "
        "(2025, 3, 9, 'CB', '11010101', 3, '2025-03-10', 'H', 10, 'CBCT', '0014', '00000007', 'X'), "
        "(2025, 3, 9, 'CB', '11030101', 4, '2025-03-10', 'D', 20, 'CBCT', '0014', '00000007', 'X'), "
        "(2025, 3, 9, 'CB', '11020101', 5, '2025-03-10', 'D', 99, 'CBCT', '0014', '00000007', 'X')"));
    // The footer is the second-to-last formula, because an empty entry closes the list, as in
    // FormulasOfEachKindOfVoucher. The decimal separator comes from SeparadorDecimal(), so the
    // expectation does not depend on a fixed character.
    imprime(QStringLiteral("FC"), QStringLiteral("001400000001A"), 0);
    ASSERT_GE(m_formulas.size(), 2);
    // The last cash row has the first one's description; the credit row
    // lowers the total; the bank row has no means of payment.
    EXPECT_EQ(m_formulas[m_formulas.size() - 2],
              QStringLiteral("PieDePagina = 'Su pago: Caja 80%1").arg(SeparadorDecimal()) + QStringLiteral("5 Tarjeta Visa 20'"));

    // After the credit row moves to the second cash account, the total is still 80.5, but the
    // label becomes EFECTIVO instead of an account description.
    ejecuta(QStringLiteral("UPDATE MV_ASIENTOS SET CUENTA = '11010102' WHERE SECUENCIA = 3"));
    imprime(QStringLiteral("FC"), QStringLiteral("001400000001A"), 0);
    EXPECT_EQ(m_formulas[m_formulas.size() - 2],
              QStringLiteral("PieDePagina = 'Su pago: EFECTIVO 80%1").arg(SeparadorDecimal()) + QStringLiteral("5 Tarjeta Visa 20'"));
}

TEST_F(Imprimir, CopiesOfElectronicVouchersAndSingleCopy)
{
    // Two copies in the row for FC letter A, sent to the printer.
    impresora(QStringLiteral("FC"), QStringLiteral("A"), QString(), 2, QStringLiteral("Impresora"));
    const QString fc = QStringLiteral("001400000001A");
    imprime(QStringLiteral("FC"), fc);
    EXPECT_EQ(impresiones().size(), 2) << "not electronic: the printer row's copies";

    // A CAE row makes the voucher electronic. The form is then taken from the folder named by
    // RUTA_FORMULARIOS_EFACTURA as eFC-A.RPT.
    ejecuta(QStringLiteral("INSERT INTO MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, CAE, FECHA_CPTE) VALUES ('FC', '%1', '7', '2025-03-10')").arg(fc));
    archivo(QStringLiteral("efactura/eFC-A.RPT"));
    setting(QStringLiteral("RUTA_FORMULARIOS_EFACTURA"), QStringLiteral("efactura"));
    struct Caso
    {
        QString copias;
        bool unaCopia;
        int impresiones;
    };
    // For electronic vouchers the copies follow copias_efactura instead of the printer row: "0"
    // gives one print, "3" gives three, and the single-copy flag brings three back to one.
    for (const Caso &c : {Caso{QStringLiteral("0"), false, 1}, Caso{QStringLiteral("3"), false, 3},
                          Caso{QStringLiteral("3"), true, 1}}) {
        SCOPED_TRACE(c.copias.toStdString());
        setting(QStringLiteral("copias_efactura"), c.copias);
        m_llamadas.clear();
        imprime(QStringLiteral("FC"), fc, kDestinoDelTipo, {QString()}, QStringLiteral("Todos"), c.unaCopia);
        EXPECT_EQ(impresiones().size(), c.impresiones);
    }
    // The electronic header under the formula names of the form.
    setting(QStringLiteral("NROINGRESOSBRUTOS"), QStringLiteral(" 901-123456 "));
    setting(QStringLiteral("INICIOACTIVIDADES"), QStringLiteral("01/02/2010"));
    setting(QStringLiteral("PROVINCIA"), QStringLiteral("Córdoba"));
    setting(QStringLiteral("copias_efactura"), QStringLiteral("2"));
    m_llamadas.clear();
    imprime(QStringLiteral("FC"), fc);
    ASSERT_EQ(impresiones().size(), 2);
    // The second copy carries its label in the CodigoPostal formula. The header texts fill the
    // form's other formula names, without blanks around '='. The settings' blanks around the gross
    // income number are trimmed.
    EXPECT_EQ(impresiones()[1],
              QStringLiteral("Imprime eFC-A.RPT [] {%1} NombreEmpresa='O''Higgins S.A.' "
                             "Localidad='Ingresos Brutos: 901-123456' Direccion='Inicio de Actividades: 01/02/2010' "
                             "Encabezado='Colón 880 (5000) Córdoba - Córdoba Tel:351-4555' "
                             "CodigoPostal='DUPLICADO' <,,>")
                  .arg(kSelFc));
}

TEST_F(Imprimir, DestinationPrinterAndEndOfJob)
{
    struct Caso
    {
        const char *nombre;
        // Null (not merely empty) skips the row, because the loop checks isNull.
        QString impresora; // "" for no printer row
        QString destinoDefault;
        qint16 destino;
        qint16 destinoFinal;
        QStringList llamadas;
    };
    const QString copia1 = QStringLiteral("Imprime FC.RPT [] {%1} Encabezado = 'ORIGINAL' <,,>").arg(kSelFc);
    // Default "ninguno" and no row both end at destination 0 with no printer. Default "Impresora"
    // selects destination 1 and names the printer, trimmed and split at '|'. A caller's
    // destination 2 is kept. "Selectivo" with 1 names the printer but prints nothing. A fiscal
    // default with 0 prints nothing.
    const QList<Caso> casos = {
        {"ninguno", QStringLiteral("HP|LPT1"), QStringLiteral("ninguno"), kDestinoDelTipo, 0,
         {QStringLiteral("Formulas"), QStringLiteral("Destino 0"), copia1, QStringLiteral("Fin 30")}},
        {"no row", QString(), QString(), kDestinoDelTipo, 0,
         {QStringLiteral("Formulas"), QStringLiteral("Destino 0"), copia1, QStringLiteral("Fin 30")}},
        {"printer", QStringLiteral(" HP Laser | LPT1 "), QStringLiteral("Impresora"), kDestinoDelTipo, 1,
         {QStringLiteral("Formulas"), QStringLiteral("Destino 1"), QStringLiteral("Impresora HP Laser/HP Laser/LPT1"),
          QStringLiteral("Impresora HP Laser/HP Laser/LPT1"), copia1, QStringLiteral("Fin 30")}},
        // A printer text without a port is the printer's name.
        {"no port", QStringLiteral("HP Laser"), QStringLiteral("Impresora"), kDestinoDelTipo, 1,
         {QStringLiteral("Formulas"), QStringLiteral("Destino 1"), QStringLiteral("Impresora HP Laser/HP Laser/"),
          QStringLiteral("Impresora HP Laser/HP Laser/"), copia1, QStringLiteral("Fin 30")}},
        {"caller's file destination", QStringLiteral("HP|LPT1"), QStringLiteral("Impresora"), 2, 2,
         {QStringLiteral("Formulas"), QStringLiteral("Destino 2"), copia1, QStringLiteral("Fin 30")}},
        {"selective", QStringLiteral("HP|LPT1"), QStringLiteral("Selectivo"), 1, 1,
         {QStringLiteral("Formulas"), QStringLiteral("Destino 1"), QStringLiteral("Impresora HP/HP/LPT1"),
          QStringLiteral("Fin 30")}},
        {"fiscal printer", QStringLiteral("HP|LPT1"), QStringLiteral("Controlador Fiscal:"), 0, 0,
         {QStringLiteral("Formulas"), QStringLiteral("Destino 0"), QStringLiteral("Fin 30")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts with no print rows, so only its own row counts.
        ejecuta(QStringLiteral("DELETE FROM TA_CONFIG_IMP_CPTE"));
        if (!c.impresora.isNull())
            impresora(QStringLiteral("FC"), QStringLiteral("A"), c.impresora, 1, c.destinoDefault);
        m_llamadas.clear();
        imprime(QStringLiteral("FC"), QStringLiteral("001400000001A"), c.destino);
        EXPECT_EQ(m_llamadas, c.llamadas);
        // Checks the caller's variable, which the driver rewrites when the type's default applies.
        EXPECT_EQ(m_destino, c.destinoFinal);
    }
}

TEST_F(Imprimir, OrderPrinterTakesTheVoucherInsteadOfTheEngine)
{
    ejecuta(QStringLiteral("INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA) VALUES "
                           "('PEBR', '001400000003X', 0, 'C1')"));
    // The row's destination text sends the voucher to the order printer. The expected call has
    // type "PE", the bar flag set and no report print.
    impresora(QStringLiteral("PEBR"), QStringLiteral("X"), QString(), 1, QStringLiteral("Comandera : BARRA"));
    imprime(QStringLiteral("PEBR"), QStringLiteral("001400000003X"), 0);
    EXPECT_EQ(m_llamadas, (QStringList{QStringLiteral("Formulas"), QStringLiteral("Destino 0"),
                                       QStringLiteral("Comandera PE 001400000003X [Comandera : BARRA] 0 1"),
                                       QStringLiteral("Fin 30")}));
}

TEST_F(Imprimir, CopiesLabelsAndRepeatedFiles)
{
    for (const char *n : {"F1.rpt", "F2.rpt", "F3.rpt", "F4.rpt"})
        archivo(QLatin1String(n));
    // The report row for type-letter FC-A names four forms, one per copy position.
    ejecuta(QStringLiteral("INSERT INTO TA_REPORTES (NOMBRE, Archivo, Archivo2, Archivo3, Archivo4) VALUES "
                           "('FC-A', 'F1', 'F2', 'F3', 'F4')"));
    impresora(QStringLiteral("FC"), QStringLiteral("A"), QString(), 5, QStringLiteral("Pantalla"));
    imprime(QStringLiteral("FC"), QStringLiteral("001400000001A"));
    const auto linea = [](const char *archivo, const char *leyenda) {
        return QStringLiteral("Imprime %1 [] {%2} Encabezado = '%3' <,,>")
            .arg(QLatin1String(archivo), kSelFc, QLatin1String(leyenda));
    };
    // Five copies on screen: F1 ORIGINAL, F2 DUPLICADO, F3 and F4 TRIPLICADO. Copies 4 and 5 both
    // use F4, whose preview is shown only once, so four prints.
    EXPECT_EQ(impresiones(), (QStringList{linea("F1.rpt", "ORIGINAL"), linea("F2.rpt", "DUPLICADO"),
                                          linea("F3.rpt", "TRIPLICADO"), linea("F4.rpt", "TRIPLICADO")}))
        << "copies 4 and 5 print file 4; the preview of a repeated file is shown once";

    // One form for both copies: one preview on screen, two prints on the
    // printer.
    ejecuta(QStringLiteral("DELETE FROM TA_REPORTES; DELETE FROM TA_CONFIG_IMP_CPTE"));
    impresora(QStringLiteral("FC"), QStringLiteral("A"), QString(), 2, QStringLiteral("Pantalla"));
    m_llamadas.clear();
    imprime(QStringLiteral("FC"), QStringLiteral("001400000001A"));
    EXPECT_EQ(impresiones(), QStringList{linea("FC.RPT", "ORIGINAL")});
    m_llamadas.clear();
    // Same two-copy row, but the caller asks for destination 1, so both copies print with their
    // own labels.
    imprime(QStringLiteral("FC"), QStringLiteral("001400000001A"), 1);
    EXPECT_EQ(impresiones(), (QStringList{linea("FC.RPT", "ORIGINAL"), linea("FC.RPT", "DUPLICADO")}));

    // A named file prints once, whatever the copies; a purchase type with
    // its subreports.
    m_llamadas.clear();
    // A form named by full path is printed once, with no copy label formula.
    imprime(QStringLiteral("FC"), QStringLiteral("001400000001A"), 1, {QString()}, P() + QStringLiteral("F2.rpt"));
    EXPECT_EQ(impresiones(), QStringList{QStringLiteral("Imprime F2.rpt [] {%1} <,,>").arg(kSelFc)});
}

TEST_F(Imprimir, SubreportsOfPurchasesAndPaymentOrders)
{
    archivo(QStringLiteral("CpteCompras.RPT"));
    archivo(QStringLiteral("OPG.rpt"));
    ejecuta(QStringLiteral("INSERT INTO TA_COMPROBANTES (CODIGO, DESCRIPCION, SISTEMA) VALUES "
                           "('NCCP', 'Nota de crédito proforma', 'COMPRAS'), ('OPG', 'Orden de pago', 'PAGOS');"
                           "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA) VALUES "
                           "('OPG', '001400000004X', 0, 'P1')"));
    struct Caso
    {
        const char *nombre;
        QString tc;
        QString id;
        QString pagosConSub; // the setting, as stored
        QString archivoReporte;
        QString subreportes; // of the one print
    };
    const QList<Caso> casos = {
        {"purchase, copies", QStringLiteral("NCCP"), QStringLiteral("001400000003A"), {}, QStringLiteral("Todos"),
         QStringLiteral("RP_CPTESER,,RP_CpteObs")},
        // NCCP is not among the purchase types of the one-file print.
        {"purchase, one file", QStringLiteral("NCCP"), QStringLiteral("001400000003A"), {},
         QStringLiteral("CpteCompras.RPT"), QStringLiteral(",,")},
        {"payment order, setting si", QStringLiteral("OPG"), QStringLiteral("001400000004X"), QStringLiteral("si"),
         QString(), QStringLiteral("OPGSR,,")},
        {"payment order, setting with a blank", QStringLiteral("OPG"), QStringLiteral("001400000004X"),
         QStringLiteral(" SI"), QString(), QStringLiteral(",,")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        setting(QStringLiteral("ImpresionPagosConSubReporte"), c.pagosConSub);
        m_llamadas.clear();
        imprime(c.tc, c.id, 0, {QString()},
                c.archivoReporte.endsWith(QLatin1String(".RPT")) ? P() + c.archivoReporte : c.archivoReporte);
        // On failure the full call log is printed to show where the job went.
        ASSERT_EQ(impresiones().size(), 1) << m_llamadas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(impresiones().first().endsWith(QLatin1Char('<') + c.subreportes + QLatin1Char('>')))
            << impresiones().first().toStdString();
    }
}

TEST_F(Imprimir, MissingFormIsReportedAndTheJobEnds)
{
    // Without its form, FC can only reach the error path.
    QFile::remove(P() + QStringLiteral("FC.RPT"));
    impresora(QStringLiteral("FC"), QStringLiteral("A"), QString(), 1, QStringLiteral("Pantalla"));
    imprime(QStringLiteral("FC"), QStringLiteral("001400000001A"));
    EXPECT_TRUE(impresiones().isEmpty());
    // m_dialogs records the dialogs shown, from the test environment. The last one must name the
    // missing form under the title "Atención".
    ASSERT_GE(m_dialogs->count(), 1);
    EXPECT_TRUE(m_dialogs->last().prompt.startsWith(QLatin1String("No se encuentra el Formulario ")))
        << m_dialogs->last().prompt.toStdString();
    EXPECT_EQ(m_dialogs->last().title, QStringLiteral("Atención"));
    // A missing form still ends the job.
    EXPECT_EQ(m_llamadas.last(), QStringLiteral("Fin 30"));
}

TEST_F(Imprimir, OrderNotePrintsItsPartialPrintsAfterEachCopy)
{
    impresora(QStringLiteral("NP"), QStringLiteral("X"), QStringLiteral("Mostrador|USB1"), 2,
              QStringLiteral("Impresora"));
    // Four partial-print entries. The expected lines show entry 1 prints items CHA and ELE on
    // Deposito/USB2, entry 2 prints all three items on Taller with no port, and entries 3 and 4
    // print nothing.
    ejecuta(QStringLiteral(
        "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux) VALUES "
        "('DATOS', 'NPS_IMPRESION_1', 'Deposito|USB2', ' 1,|'), "
        "('DATOS', 'NPS_IMPRESION_2', 'Taller', '|1'), "
        "('DATOS', 'NPS_IMPRESION_3', 'Nadie|X', '1'), "
        "('DATOS', 'NPS_IMPRESION_4', 'Nadie|X', '9|')"));
    imprime(QStringLiteral("NP"), QStringLiteral("001400000001X"));
    const QString sel = QStringLiteral(" {V_MV_CPTE.TC} = 'NP' AND {V_MV_CPTE.IDCOMPROBANTE} = '001400000001X' AND "
                                       "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC-Caja1|ana'");
    const QString grupo1 = QStringLiteral(" AND ( {AUX_MV_CPTE.IDARTICULO}='CHA' or {AUX_MV_CPTE.IDARTICULO}='ELE' )");
    const QString todos = QStringLiteral(" AND ( {AUX_MV_CPTE.IDARTICULO}='CHA' or {AUX_MV_CPTE.IDARTICULO}='ELE' "
                                         "or {AUX_MV_CPTE.IDARTICULO}='RET' )");
    // The main printer is named once after the destination is set, then again at the start of each
    // copy.
    QStringList esperado;
    esperado << QStringLiteral("Formulas") << QStringLiteral("Destino 1")
             << QStringLiteral("Impresora Mostrador/Mostrador/USB1");
    // Each copy prints the full note on the counter printer, then each partial print with its item
    // filter added to the selection, under the same copy label.
    for (const char *leyenda : {"ORIGINAL", "DUPLICADO"}) {
        const QString enc = QStringLiteral("Encabezado = '%1'").arg(QLatin1String(leyenda));
        esperado << QStringLiteral("Impresora Mostrador/Mostrador/USB1")
                 << QStringLiteral("Imprime NP.RPT [] {%1} %2 <,,>").arg(sel, enc)
                 << QStringLiteral("Impresora Deposito/Deposito/USB2")
                 << QStringLiteral("Imprime NP.RPT [] {%1} %2 <,,>").arg(sel + grupo1, enc).simplified()
                 << QStringLiteral("Impresora Taller/Taller/")
                 << QStringLiteral("Imprime NP.RPT [] {%1} %2 <,,>").arg(sel + todos, enc).simplified();
    }
    esperado << QStringLiteral("Fin 30");
    // Expected lines are simplified like the recorder's, since joining the selection with a filter
    // can leave double blanks.
    for (QString &l : esperado)
        l = l.simplified();
    EXPECT_EQ(m_llamadas, esperado);
}

TEST_F(Imprimir, AccountingVoucherPrintsItsEntriesOnly)
{
    QStringList orden{QString()};
    QString seleccion;
    bool contable = false;
    qint16 destino = kDestinoDelTipo;
    // An AS voucher with the cost-centre file name sets contable to true and sends only the
    // entries, with the date and cost-centre flag 1. No formulas, destination or end-of-job line
    // is recorded.
    ImprimirComprobante(QStringLiteral("AS"), QStringLiteral("000100000005X"), QStringLiteral("0"),
                        QStringLiteral("AS"), orden, seleccion, {QString()}, destino, false,
                        QStringLiteral("10/03/2025"), QStringLiteral("Asientos con Centro de Costo"), contable, false);
    EXPECT_TRUE(contable);
    EXPECT_EQ(m_llamadas, QStringList{QStringLiteral("Asientos AS 000100000005X 10/03/2025 1")});

    m_llamadas.clear();
    contable = true; // forced for any type, without cost centres
    ImprimirComprobante(QStringLiteral("FC"), QStringLiteral("001400000001A"), QStringLiteral("0"),
                        QStringLiteral("FC"), orden, seleccion, {QString()}, destino, false, QString(),
                        QStringLiteral("Todos"), contable, false);
    EXPECT_EQ(m_llamadas, QStringList{QStringLiteral("Asientos FC 001400000001A  0")});
}

TEST_F(Imprimir, FailedPrintRetriesIgnoresOrLeavesWithoutEndingTheJob)
{
    impresora(QStringLiteral("FC"), QStringLiteral("A"), QString(), 2, QStringLiteral("Impresora"));
    struct Caso
    {
        int respuesta;
        int impresiones;
        bool fin;
    };
    // Two copies and the first print fails. Retry reprints it (3 prints) and the job ends. Ignore
    // moves on (2 prints) and ends. Abort stops after the failed print and records no end line.
    for (const Caso &c : {Caso{ui::vbRetry, 3, true}, Caso{ui::vbIgnore, 2, true}, Caso{ui::vbAbort, 1, false}}) {
        SCOPED_TRACE(c.respuesta);
        m_llamadas.clear();
        m_registro->m_fallos = 1;
        // The answer given to the next dialog, which the failure raises.
        m_dialogs->answer(c.respuesta);
        imprime(QStringLiteral("FC"), QStringLiteral("001400000001A"));
        EXPECT_EQ(impresiones().size(), c.impresiones);
        EXPECT_EQ(m_llamadas.last() == QStringLiteral("Fin 30"), c.fin);
        // The dialog shows the error's text and a title naming the driver.
        EXPECT_TRUE(m_dialogs->last().prompt.contains(QLatin1String("Sin papel")));
        EXPECT_TRUE(m_dialogs->last().title.contains(QLatin1String("ImprimirComprobante")));
    }
}

} // namespace

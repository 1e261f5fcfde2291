#include "printing/imprimeasientoscpte.h"

#include "data/db_dll.h"
#include "data/fuentereportes.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/report/reportdocument.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripteddialogs.h"
#include "printing/ast.h"
#include "printing/imprimircomprobante.h"
#include "startup/modglobal.h"
#include "tests/common/pdftools.h"
#include "tests/common/testdb.h"
#include "tests/data/conexionprueba.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One print the engine was asked for: its report, its request and the
// text of its PDF.
struct Impresion
{
    QString reporte;
    report::PrintRequest pedido;
    QString texto;
};

// The main connection on a database, the default reports in the program
// folder, the engine reading through gDB and previews recorded.
class ImpresionAsientos : public ::testing::Test
{
protected:
    explicit ImpresionAsientos(bool demo = false) : m_db(demo) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_programa.isValid());
        AppPaths::setProgramFolder(m_programa.path());
        for (const QString &rpt : QDir(QStringLiteral(RC_REPORTS_DIR)).entryList({QStringLiteral("*.rpt")}))
            ASSERT_TRUE(QFile::copy(QStringLiteral(RC_REPORTS_DIR "/") + rpt, m_programa.filePath(rpt)));
        gDB.release();
        gReporte.release();
        gTablaConfiguracion.clear();
        ASSERT_NO_FATAL_FAILURE(conectaPrueba(gDB.get(), m_db.path()));
        InstalaFuenteReportes();
        gReporte->RutaAplicacion = m_programa.path() + QLatin1Char('/');
        MotorReportes::setPreviewHandler([this](report::ReportDocument &doc) { registra(doc); });
    }

    void TearDown() override
    {
        MotorReportes::setPreviewHandler({});
        MotorReportes::setPrinterRedirect({});
        report::DataSource::setDefault(nullptr);
        gReporte.release();
        gDB.release();
        AppPaths::setProgramFolder(QString());
    }

    void registra(report::ReportDocument &doc)
    {
        const QString pdf = m_programa.filePath(QStringLiteral("vista%1.pdf").arg(m_impresiones.size() + 1));
        doc.writeFile(pdf, report::kFilePdf);
        m_impresiones << Impresion{doc.name(), doc.request(), pdftools::text(pdf).simplified()};
    }

    // Two entries of voucher FC 0001-00000001 A on 03/01/2025 (number 5 of
    // months 1 and 2) and one of the same voucher on another date.
    void asientosDelComprobante()
    {
        ASSERT_TRUE(m_db.exec(QStringLiteral(
            "INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('51010101', 'Materias primas'), "
            "('21010101', 'Proveedores');"
            "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'NOMBRE', 'O''Higgins S.A.');"
            "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, "
            "[DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA, DETALLE) VALUES "
            "(2025, 1, 5, '   2', '51010101', 1, '2025-01-03 00:00:00', 'D', 100, 'FC', '0001', '00000001', 'A', 'Enero'),"
            "(2025, 1, 5, '   2', '21010101', 2, '2025-01-03 00:00:00', 'H', 100, 'FC', '0001', '00000001', 'A', 'Enero'),"
            "(2025, 2, 5, '   2', '51010101', 1, '2025-01-03 00:00:00', 'D', 7, 'FC', '0001', '00000001', 'A', 'Febrero'),"
            "(2025, 2, 5, '   2', '21010101', 2, '2025-01-03 00:00:00', 'H', 7, 'FC', '0001', '00000001', 'A', 'Febrero'),"
            "(2025, 3, 9, '   2', '51010101', 1, '2025-03-01 00:00:00', 'D', 3, 'FC', '0001', '00000001', 'A', 'Marzo');")))
            << m_db.error().toStdString();
    }

    TestDb m_db;
    QTemporaryDir m_programa;
    QList<Impresion> m_impresiones;
};

const QString kVoucher = QStringLiteral(
    "{MV_ASIENTOS.TC} = 'FC' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND {MV_ASIENTOS.NUMERO} = '00000001' AND "
    "{MV_ASIENTOS.LETRA} = 'A'");

QString formulaDe(const char *periodo, const char *mes, const char *asiento)
{
    return QStringLiteral("{MV_ASIENTOS.PERIODO} = '%1' AND ").arg(QLatin1String(periodo)) + kVoucher
        + QStringLiteral(" AND {MV_ASIENTOS.MES_OPERATIVO} = %1 AND {MV_ASIENTOS.NUMERO ASIENTO} = %2")
              .arg(QLatin1String(mes), QLatin1String(asiento));
}

} // namespace

TEST_F(ImpresionAsientos, EachEntryOfTheDateIsPreviewedInTurn)
{
    asientosDelComprobante();
    const ErrInfo error = ImprimeAsientosCpte(QStringLiteral("FC"), QStringLiteral("000100000001A"),
                                              QStringLiteral("03/01/2025"), false);
    EXPECT_EQ(error.Number, 0) << error.Description.toStdString();
    ASSERT_EQ(m_impresiones.size(), 2);
    EXPECT_EQ(m_impresiones.at(0).pedido.selection, formulaDe("2025", "1", "5"));
    EXPECT_EQ(m_impresiones.at(1).pedido.selection, formulaDe("2025", "2", "5"));
    for (const Impresion &i : std::as_const(m_impresiones)) {
        EXPECT_EQ(i.reporte, QStringLiteral("Asientos"));
        EXPECT_EQ(i.pedido.formulas, (QList<QPair<QString, QString>>{{QStringLiteral("EMPRESA"), QStringLiteral("O'Higgins S.A.")},
                                                                      {QStringLiteral("ENQUEMONEDA"), QStringLiteral("1")}}));
        EXPECT_TRUE(i.texto.startsWith(QStringLiteral("O'Higgins S.A. Asiento contable"))) << i.texto.toStdString();
    }
    EXPECT_TRUE(m_impresiones.at(0).texto.contains(QStringLiteral("51010101 Materias primas Enero 100,00")))
        << m_impresiones.at(0).texto.toStdString();
    EXPECT_FALSE(m_impresiones.at(0).texto.contains(QStringLiteral("Febrero")));
    EXPECT_TRUE(m_impresiones.at(1).texto.contains(QStringLiteral("Totales 7,00 7,00")))
        << m_impresiones.at(1).texto.toStdString();

    // Another date of the same voucher with no entry: nothing at all.
    m_impresiones.clear();
    EXPECT_EQ(ImprimeAsientosCpte(QStringLiteral("FC"), QStringLiteral("000100000001A"), QStringLiteral("04/01/2025"),
                                  true)
                  .Number,
              0);
    EXPECT_TRUE(m_impresiones.isEmpty());
}

// A report the engine refuses (a band condition nested past its limit)
// while an accounting voucher prints its entries: the print driver's error
// dialog names the file and the fault; retry runs the entries again, abort
// ends the print; nothing is previewed.
TEST_F(ImpresionAsientos, EngineFailureOfAnEntryReachesTheDriversErrorDialog)
{
    asientosDelComprobante();
    QFile asientos(m_programa.filePath(QStringLiteral("Asientos.rpt")));
    ASSERT_TRUE(asientos.open(QIODevice::WriteOnly | QIODevice::Truncate));
    asientos.write("<report name=\"Asientos\">\n<data table=\"MV_ASIENTOS\"/>\n<detail height=\"5\" when=\""
                   + QByteArray(500, '(') + "{MV_ASIENTOS.TC} = 'FC'" + QByteArray(500, ')') + "\">\n</detail>\n</report>\n");
    asientos.close();
    ui::ScopedScriptedDialogs dialogos;
    dialogos->answer(ui::vbRetry);
    dialogos->answer(ui::vbAbort);

    QStringList orden{QString()};
    QString seleccion;
    qint16 destino = gReporte->DestinoPantalla();
    bool contable = true;
    ImprimirComprobante(QStringLiteral("FC"), QStringLiteral("000100000001A"), QStringLiteral("0"), QStringLiteral("FC"),
                        orden, seleccion, {QString()}, destino, false, QStringLiteral("03/01/2025"), QString(), contable,
                        false);
    ASSERT_EQ(dialogos->count(), 2);
    for (const auto &d : dialogos->shown()) {
        EXPECT_TRUE(d.prompt.contains(QStringLiteral("Asientos.rpt, línea 3: error en la condición de la banda")))
            << d.prompt.toStdString();
        EXPECT_TRUE(d.prompt.contains(QStringLiteral("anida más de 100 niveles"))) << d.prompt.toStdString();
        EXPECT_TRUE(d.prompt.contains(QStringLiteral("ImprimirComprobante"))
                    || d.title.contains(QStringLiteral("ImprimirComprobante")))
            << d.prompt.toStdString() << " / " << d.title.toStdString();
    }
    EXPECT_TRUE(m_impresiones.isEmpty());
}

TEST_F(ImpresionAsientos, LayoutFollowsCostCentresThen80mm)
{
    asientosDelComprobante();
    const QString carpeta = m_programa.filePath(QStringLiteral("impresora"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    MotorReportes::setPrinterRedirect({carpeta, {QStringLiteral("Caja")}, QStringLiteral("Caja")});
    struct Caso
    {
        bool conCCosto;
        bool de80mm;
        const char *reporte;
        const char *subreporte;
    };
    const Caso casos[] = {
        {true, true, "AsientoCCosto", "AsientoSueldosCC"},
        {true, false, "AsientoCCosto", "AsientoSueldosCC"},
        {false, false, "Asientos", ""},
        {false, true, "Asientos_80mm", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.reporte);
        m_impresiones.clear();
        const ErrInfo error = ast::ImprimeAsiento(QStringLiteral("FC"), QStringLiteral("0001"), QStringLiteral("00000001"),
                                                  QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("5"),
                                                  Variant(QStringLiteral("2025")), c.conCCosto, true, c.de80mm);
        EXPECT_EQ(error.Number, 0) << error.Description.toStdString();
        ASSERT_EQ(m_impresiones.size(), 1);
        EXPECT_EQ(m_impresiones.at(0).reporte, QString::fromLatin1(c.reporte));
        EXPECT_EQ(m_impresiones.at(0).pedido.subreports,
                  (QStringList{QString::fromLatin1(c.subreporte), QString(), QString()}));
    }
    // Not to the screen: to the printer.
    m_impresiones.clear();
    EXPECT_EQ(ast::ImprimeAsiento(QStringLiteral("FC"), QStringLiteral("0001"), QStringLiteral("00000001"),
                                  QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("5"), Variant(qint16(2025)),
                                  false, false, true)
                  .Number,
              0);
    EXPECT_TRUE(m_impresiones.isEmpty());
    EXPECT_EQ(pdftools::pageSizeMm(carpeta + QStringLiteral("/Caja-1.pdf")), QStringLiteral("80 x 297"));
}

TEST_F(ImpresionAsientos, PeriodZeroPrintsEveryEntryOfTheVoucher)
{
    asientosDelComprobante();
    struct Caso
    {
        Variant periodo;
        QString mes;
        QString asiento;
        QString formula;
        bool hayFilas = true;
    };
    const Caso casos[] = {
        {Variant(QStringLiteral("0")), QStringLiteral("7"), QStringLiteral("77"), kVoucher},
        {Variant(qint16(0)), QString(), QString(), kVoucher},
        // Blanks around the entry number go, the month keeps them; what is
        // no whole number goes in as a value, which no entry holds: nothing
        // prints.
        {Variant(QStringLiteral("2025")), QStringLiteral(" 1"), QStringLiteral(" 5 "), formulaDe("2025", " 1", "5")},
        {Variant(QStringLiteral("2025")), QStringLiteral("1 OR 1=1"), QStringLiteral("5"),
         formulaDe("2025", "'1 OR 1=1'", "5"), false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.formula.toStdString());
        m_impresiones.clear();
        const ErrInfo error =
            ast::ImprimeAsiento(QStringLiteral(" FC "), QStringLiteral("0001"), QStringLiteral("00000001"),
                                QStringLiteral("A"), c.mes, c.asiento, c.periodo, false, true, false);
        if (!c.hayFilas) {
            EXPECT_EQ(error.Number, MotorReportes::kErrSinFilas);
            EXPECT_TRUE(m_impresiones.isEmpty());
            EXPECT_EQ(ast::FormulaAsiento(QStringLiteral(" FC "), QStringLiteral("0001"), QStringLiteral("00000001"),
                                          QStringLiteral("A"), c.mes, c.asiento, c.periodo),
                      c.formula);
            continue;
        }
        ASSERT_EQ(m_impresiones.size(), 1);
        EXPECT_EQ(m_impresiones.at(0).pedido.selection, c.formula);
        if (c.formula == kVoucher) {
            EXPECT_EQ(error.Number, 0);
            for (const char *mes : {"Enero", "Febrero", "Marzo"})
                EXPECT_TRUE(m_impresiones.at(0).texto.contains(QString::fromLatin1(mes))) << mes;
        }
    }
}

TEST_F(ImpresionAsientos, CompanyFormulaDoublesItsApostropheOrHoldsOneBlank)
{
    asientosDelComprobante();
    EXPECT_EQ(ast::FormulaEmpresa(), QStringLiteral("EMPRESA = 'O''Higgins S.A.'"));
    ASSERT_TRUE(m_db.exec(QStringLiteral("DELETE FROM TA_CONFIGURACION")));
    EXPECT_EQ(ast::FormulaEmpresa(), QStringLiteral("EMPRESA = ' '"));
}

namespace {

class ImpresionAsientosDemo : public ImpresionAsientos
{
protected:
    ImpresionAsientosDemo() : ImpresionAsientos(true) {}
};

} // namespace

TEST_F(ImpresionAsientosDemo, DemoEntryPrintsWithItsAccountsAndCostCentres)
{
    ASSERT_EQ(ImprimeAsientosCpte(QStringLiteral("FCC"), QStringLiteral("000100001260A"), QStringLiteral("03/01/2025"),
                                  false)
                  .Number,
              0);
    ASSERT_EQ(ImprimeAsientosCpte(QStringLiteral("FCC"), QStringLiteral("000100001260A"), QStringLiteral("03/01/2025"),
                                  true)
                  .Number,
              0);
    ASSERT_EQ(m_impresiones.size(), 2);
    const QString &simple = m_impresiones.at(0).texto;
    EXPECT_TRUE(simple.startsWith(QStringLiteral("Metalúrgica San Roque S.A. Asiento contable"))) << simple.toStdString();
    EXPECT_TRUE(simple.contains(QStringLiteral("Asiento N° 1 Fecha 03/01/2025 Comprobante FCC A 0001-00001260")))
        << simple.toStdString();
    EXPECT_TRUE(simple.contains(QStringLiteral("21010101 Proveedores"))) << simple.toStdString();
    EXPECT_TRUE(simple.contains(QStringLiteral("Totales 32.265,76 32.265,76"))) << simple.toStdString();
    EXPECT_FALSE(simple.contains(QStringLiteral("C. costo")));

    const QString &conCentros = m_impresiones.at(1).texto;
    EXPECT_EQ(m_impresiones.at(1).reporte, QStringLiteral("AsientoCCosto"));
    EXPECT_TRUE(conCentros.contains(QStringLiteral("C. costo 101 Gerencia general 20,00% 5.081,22")))
        << conCentros.toStdString();
    EXPECT_EQ(conCentros.count(QStringLiteral("C. costo")), 6);
    EXPECT_TRUE(conCentros.contains(QStringLiteral("Comprobante FCC A 0001-00001260"))) << conCentros.toStdString();
}

#include "printing/imprimircomprobante.h"

#include "data/db_dll.h"
#include "data/fuentereportes.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/lib/infosistema.h"
#include "platform/report/reportdocument.h"
#include "platform/ui/scripteddialogs.h"
#include "printing/auxiliarcomprobantes.h"
#include "printing/salidacomprobante.h"
#include "tests/common/conexionprincipal.h"
#include "tests/common/pdftools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program's output, with one file per print of a file destination (the
// engine writes every print of a job to the one PrintFileName).
class ArchivoPorImpresion : public SalidaComprobante
{
public:
    explicit ArchivoPorImpresion(QString base) : m_base(std::move(base)) {}

    ErrInfo ImprimeReporte(const QString &reporte, const QStringList &orden, const QString &seleccion,
                           const QString &conexion, const QString &f1, const QString &f2, const QString &f3,
                           const QString &f4, const QString &f5, const QString &s1, const QString &s2,
                           const QString &s3) override
    {
        if (gReporte->Destino == gReporte->DestinoArchivo())
            gReporte->Opcion(QStringLiteral("PrintFileName"), m_base + QStringLiteral("-%1.pdf").arg(++m_n));
        return SalidaComprobante::ImprimeReporte(reporte, orden, seleccion, conexion, f1, f2, f3, f4, f5, s1, s2, s3);
    }

private:
    QString m_base;
    int m_n = 0;
};

// The demo company, the default forms in the program folder, the engine
// reading through the main connection; this process is workstation
// PC-Caja1 of user ana.
class ImprimirDemo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_programa.isValid());
        const QString origen = QStringLiteral(RC_REPORTS_DIR "/");
        QDirIterator it(origen, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString archivo = it.next();
            const QString destino = m_programa.filePath(archivo.mid(origen.size()));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(destino).path()));
            ASSERT_TRUE(QFile::copy(archivo, destino));
        }
        AppPaths::setProgramFolder(m_programa.path());
        InfoSistema::setIdentidad(InfoSistema::Identidad{QStringLiteral("PC-Caja1"), QStringLiteral("ana")});
        gPuesto = QStringLiteral("PC-CAJA1|ANA");
        gReporte.release();
        ASSERT_TRUE(abreConexionPrincipal(m_db));
        InstalaFuenteReportes();
        gReporte->RutaAplicacion = m_programa.path() + QLatin1Char('/');
        m_salida = QDir(m_programa.path()).filePath(QStringLiteral("salida"));
        ASSERT_TRUE(QDir().mkpath(m_salida));
        m_anterior = setSalidaComprobante(std::make_unique<ArchivoPorImpresion>(m_salida + QStringLiteral("/cpte")));
    }

    void TearDown() override
    {
        setSalidaComprobante(std::move(m_anterior));
        MotorReportes::setPrinterRedirect({});
        report::DataSource::setDefault(nullptr);
        gReporte.release();
        gDB.release();
        gPuesto.clear();
        InfoSistema::setIdentidad(std::nullopt);
        AppPaths::setProgramFolder(QString());
    }

    void ejecuta(const QString &sql) { ASSERT_TRUE(m_db.exec(sql)) << m_db.error().toStdString(); }

    // Rows, then the print, as the voucher mailing does it (a purchase
    // voucher selected by its supplier's account).
    void imprime(const QString &tc, const QString &id, qint16 destino, const QString &cuentaCompra = QString())
    {
        QString tipo = tc;
        GeneraAuxiliarComprobantes(tipo, id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), QStringLiteral("0"), 3, QString(),
                                   QString(), QString(), QString(), QString(), QString(), QString(), false);
        QStringList orden{QString()};
        QString seleccion = cuentaCompra.isEmpty()
            ? QString()
            : QStringLiteral("{C_MV_CPTE.CUENTA}= '") + cuentaCompra.trimmed() + QLatin1Char('\'');
        bool contable = false;
        ImprimirComprobante(tc, id, QStringLiteral("0"), tc, orden, seleccion, {QString()}, destino, false, QString(),
                            QStringLiteral("Todos"), contable, false);
    }

    QStringList salidas() const
    {
        return QDir(m_salida).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }

    QString texto(const QString &pdf) const { return pdftools::text(QDir(m_salida).filePath(pdf)).simplified(); }

    TestDb m_db{true};
    QTemporaryDir m_programa;
    QString m_salida;
    ui::ScopedScriptedDialogs m_dialogs;
    std::unique_ptr<SalidaComprobante> m_anterior;
};

TEST_F(ImprimirDemo, ElectronicInvoiceInTwoCopiesToFiles)
{
    // The installation's own forms that the demo's report table names.
    for (const char *propio : {"FacturaA.rpt", "FacturaA_Duplicado.rpt"})
        ASSERT_TRUE(QFile::copy(m_programa.filePath(QStringLiteral("FC.RPT")), m_programa.filePath(QLatin1String(propio))));
    gReporte->Opcion(QStringLiteral("PrintFileType"), QStringLiteral("31"));
    imprime(QStringLiteral("FC"), QStringLiteral("001400000001A"), gReporte->DestinoArchivo());
    EXPECT_EQ(m_dialogs->count(), 0) << m_dialogs->last().prompt.toStdString();
    ASSERT_EQ(salidas(), (QStringList{QStringLiteral("cpte-1.pdf"), QStringLiteral("cpte-2.pdf")}));
    const QString original = texto(QStringLiteral("cpte-1.pdf"));
    if (qEnvironmentVariableIsSet("RC_MUESTRA"))
        QFile::copy(QDir(m_salida).filePath(QStringLiteral("cpte-1.pdf")), qEnvironmentVariable("RC_MUESTRA"));
    EXPECT_TRUE(original.contains(QLatin1String("ORIGINAL"))) << original.toStdString();
    EXPECT_TRUE(texto(QStringLiteral("cpte-2.pdf")).contains(QLatin1String("DUPLICADO")));
    for (const char *esperado :
         {"Metalúrgica San Roque S.A.", "Av. Circunvalación 3120 (5000) Córdoba - Córdoba Tel:0351",
          "Ingresos Brutos: 904-123456-7", "Inicio de Actividades: 01/04/1998", "IVA:Responsable Inscripto",
          "Chapa inoxidable 304 de 1 mm", "Amoladora angular 115 mm", "Construcciones del Sur S.A.",
          "dos mil cuatrocientos veinte", "75112233445566", "Su pago: Caja moneda nacional 1420"}) {
        EXPECT_TRUE(original.contains(QString::fromUtf8(esperado), Qt::CaseInsensitive)) << esperado;
    }

    // The QR picture of the voucher, found in the PDF and read back.
    QProcess pdfimages;
    pdfimages.start(QStringLiteral("pdfimages"),
                    {QStringLiteral("-png"), QDir(m_salida).filePath(QStringLiteral("cpte-1.pdf")),
                     QDir(m_salida).filePath(QStringLiteral("img"))});
    ASSERT_TRUE(pdfimages.waitForFinished(30000));
    bool leido = false;
    for (const QString &png : QDir(m_salida).entryList({QStringLiteral("img-*.png")})) {
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                               QDir(m_salida).filePath(png)});
        if (zbar.waitForFinished(30000) && zbar.exitCode() == 0
            && QString::fromUtf8(zbar.readAllStandardOutput()).startsWith(QLatin1String("https://")))
            leido = true;
    }
    EXPECT_TRUE(leido) << "no picture of the PDF decodes as the QR code";
}

TEST_F(ImprimirDemo, EveryDemoVoucherTypePrintsThroughItsDefaultForm)
{
    for (const char *propio : {"FacturaA.rpt", "FacturaA_Duplicado.rpt"})
        ASSERT_TRUE(QFile::copy(m_programa.filePath(QStringLiteral("FC.RPT")), m_programa.filePath(QLatin1String(propio))));
    ado::Recordset rs = gDB->gCnn.Execute(QStringLiteral(
        "SELECT TC, IDCOMPROBANTE, CUENTA FROM C_MV_CPTE WHERE TC = 'FCC' AND CUENTA = 'P0004' ORDER BY IDCOMPROBANTE"));
    ASSERT_FALSE(rs.Eof());
    const QString idCompra = rs.field(1).Value().toString();
    rs.Close();
    struct Caso
    {
        QString tc;
        QString id;
        QString cuenta;
        QStringList textos;
    };
    const QList<Caso> casos = {
        {QStringLiteral("FC"), QStringLiteral("000100000001B"), {},
         {QStringLiteral("FACTURA"), QStringLiteral("ORIGINAL"), QStringLiteral("Amoladora angular 115 mm"),
          QStringLiteral("Martina Gómez")}},
        {QStringLiteral("NC"), QStringLiteral("000100000001A"), {},
         {QStringLiteral("NOTA DE CRÉDITO"), QStringLiteral("aluminio 20x20 mm"), QStringLiteral("Devolución por material fallado.")}},
        {QStringLiteral("NP"), QStringLiteral("000100000001X"), {},
         {QStringLiteral("NOTA DE PEDIDO"), QStringLiteral("Retén hidráulico 45 mm")}},
        {QStringLiteral("RM"), QStringLiteral("000100000001R"), {},
         {QStringLiteral("REMITO"), QStringLiteral("Chapa inoxidable 304 de 1 mm")}},
        {QStringLiteral("OT"), QStringLiteral("000100000001X"), {},
         {QStringLiteral("ORDEN DE TRABAJO"), QStringLiteral("Diagnóstico del sistema hidráulico"),
          QStringLiteral("Traslado del equipo")}},
        {QStringLiteral("FCC"), idCompra, QStringLiteral("P0004"),
         {QStringLiteral("COMPROBANTE DE COMPRA"), QStringLiteral("Servicios"),
          QStringLiteral("Cambio de rodamientos")}},
    };
    gReporte->Opcion(QStringLiteral("PrintFileType"), QStringLiteral("31"));
    for (const Caso &c : casos) {
        SCOPED_TRACE((c.tc + QLatin1Char(' ') + c.id).toStdString());
        for (const QString &pdf : salidas())
            QFile::remove(QDir(m_salida).filePath(pdf));
        m_dialogs->clear();
        gReporte->Opcion(QStringLiteral("PrintFileType"), QStringLiteral("31"));
        imprime(c.tc, c.id, gReporte->DestinoArchivo(), c.cuenta);
        EXPECT_EQ(m_dialogs->count(), 0) << (m_dialogs->count() ? m_dialogs->last().prompt.toStdString() : "");
        ASSERT_FALSE(salidas().isEmpty());
        const QString impreso = texto(salidas().first());
        if (qEnvironmentVariableIsSet("RC_MUESTRA"))
            QFile::copy(QDir(m_salida).filePath(salidas().first()), qEnvironmentVariable("RC_MUESTRA") + c.tc + QStringLiteral(".pdf"));
        for (const QString &t : c.textos)
            EXPECT_TRUE(impreso.contains(t)) << t.toStdString() << " in: " << impreso.toStdString();
    }
}

TEST_F(ImprimirDemo, OrderNotePartialPrintsLandOnTheirPrinters)
{
    MotorReportes::setPrinterRedirect({m_salida, {QStringLiteral("Mostrador"), QStringLiteral("Deposito"),
                                                  QStringLiteral("Taller")},
                                       QStringLiteral("Mostrador")});
    ejecuta(QStringLiteral("UPDATE TA_CONFIG_IMP_CPTE SET impresora = 'Mostrador|', DestinoDefault = 'Impresora' "
                           "WHERE TC = 'NP' AND LETRA = 'X'"));
    imprime(QStringLiteral("NP"), QStringLiteral("001400000001X"), kDestinoDelTipo);
    EXPECT_EQ(m_dialogs->count(), 0) << m_dialogs->last().prompt.toStdString();
    ASSERT_EQ(salidas(), (QStringList{QStringLiteral("Deposito-1.pdf"), QStringLiteral("Mostrador-1.pdf"),
                                      QStringLiteral("Taller-1.pdf")}));
    const QString mostrador = texto(QStringLiteral("Mostrador-1.pdf"));
    const QString deposito = texto(QStringLiteral("Deposito-1.pdf"));
    const QString taller = texto(QStringLiteral("Taller-1.pdf"));
    for (const char *articulo : {"CHA-304", "ELE-06", "AMO-115"})
        EXPECT_TRUE(mostrador.contains(QLatin1String(articulo))) << articulo;
    // Group 1: the sheet and the electrodes; groups 2 and 3: the grinder.
    EXPECT_TRUE(deposito.contains(QLatin1String("CHA-304")) && deposito.contains(QLatin1String("ELE-06")));
    EXPECT_FALSE(deposito.contains(QLatin1String("AMO-115")));
    EXPECT_TRUE(taller.contains(QLatin1String("AMO-115")));
    EXPECT_FALSE(taller.contains(QLatin1String("CHA-304")) || taller.contains(QLatin1String("ELE-06")));
    EXPECT_TRUE(deposito.contains(QLatin1String("ORIGINAL")));
}

} // namespace

#include "platform/lib/motorreportes.h"

#include "platform/lib/apppaths.h"
#include "platform/report/reportdocument.h"
#include "platform/report/richtext.h"
#include "tests/common/pdftools.h"
#include "tests/platform/report/reportfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimer>

namespace {

class MotorReportesDestinos : public ReportFixture
{
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        reportesDePrueba();
        asientos(8);
        m_motor.RutaAplicacion = m_dir.path() + QLatin1Char('/');
        m_motor.Formulas({QStringLiteral("EMPRESA = 'Metalúrgica O''Higgins'"), QString()});
    }
    void TearDown() override
    {
        MotorReportes::setPreviewHandler({});
        MotorReportes::setPrinterRedirect({});
        MotorReportes::setMailOpener({});
        ReportFixture::TearDown();
    }

    ErrInfo imprime(const QString &reporte = QStringLiteral("lineas"))
    {
        return m_motor.ImprimeReporte(reporte, {QString()}, QStringLiteral("{MV_ASIENTOS.NUMERO ASIENTO} = 1"),
                                      QStringLiteral("DSN=x; UID=y; PWD=secreta"));
    }

    ErrInfo aArchivo(const QString &archivo, int tipo)
    {
        m_motor.Destino = m_motor.DestinoArchivo();
        m_motor.Opcion(QStringLiteral("PrintFileName"), archivo);
        m_motor.Opcion(QStringLiteral("PrintFileType"), QString::number(tipo));
        return imprime();
    }

    static QString leeZip(const QString &zip, const QString &parte)
    {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, parte});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    MotorReportes m_motor;
};

} // namespace

TEST_F(MotorReportesDestinos, PreviewShowsTheReportFoundByItsBareName)
{
    QStringList vistas;
    MotorReportes::setPreviewHandler([&](report::ReportDocument &doc) {
        const QString archivo = ruta(QStringLiteral("vista%1.pdf").arg(vistas.size() + 1));
        doc.writeFile(archivo, report::kFilePdf);
        vistas << doc.name() + QLatin1Char('|') + pdftools::text(archivo).simplified();
    });
    m_motor.Destino = m_motor.DestinoPantalla();
    const ErrInfo error = imprime();
    EXPECT_EQ(error.Number, 0) << error.Description.toStdString();
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas.at(0).startsWith(QStringLiteral("Lineas|Metalúrgica O'Higgins CUENTA Asiento 1 ")))
        << vistas.at(0).toStdString();
    EXPECT_FALSE(vistas.at(0).contains(QStringLiteral("Asiento 2")));
}

TEST_F(MotorReportesDestinos, PreviewWindowShowsThePages)
{
    m_motor.Destino = m_motor.DestinoPantalla();
    int paginas = -1;
    QString titulo;
    QTimer::singleShot(0, [&] {
        auto *dialogo = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialogo, nullptr);
        titulo = dialogo->windowTitle();
        if (auto *vista = dialogo->findChild<QPrintPreviewWidget *>())
            paginas = vista->pageCount();
        dialogo->reject();
    });
    EXPECT_EQ(imprime().Number, 0);
    EXPECT_EQ(titulo, QStringLiteral("Lineas"));
    EXPECT_EQ(paginas, 1);
}

TEST_F(MotorReportesDestinos, EveryFileTypeHoldsTheReportsText)
{
    const QString pdf = ruta(QStringLiteral("r.pdf"));
    ASSERT_EQ(aArchivo(pdf, report::kFilePdf).Number, 0);
    const QString textoPdf = pdftools::text(pdf).simplified();
    EXPECT_TRUE(textoPdf.contains(QStringLiteral("51010101 Materias primas Línea 1 100,00"))) << textoPdf.toStdString();

    const QString html = ruta(QStringLiteral("r.HTM"));
    ASSERT_EQ(aArchivo(html, report::kFileHtml).Number, 0);
    QFile h(html);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(h.readAll());
    EXPECT_TRUE(pagina.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QTextDocument leido;
    leido.setHtml(pagina);
    const QString textoHtml = leido.toPlainText().simplified();
    for (const char *t : {"Metalúrgica O'Higgins", "51010101", "Materias primas", "Línea 1", "100,00",
                          "Total asiento", "150,00", "Página 1 de 1"})
        EXPECT_TRUE(textoHtml.contains(QString::fromUtf8(t))) << t << " in " << textoHtml.toStdString();

    const QString rtf = ruta(QStringLiteral("r.rtf"));
    ASSERT_EQ(aArchivo(rtf, report::kFileRtf).Number, 0);
    QFile r(rtf);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QString documento = QString::fromLatin1(r.readAll());
    EXPECT_TRUE(documento.startsWith(QStringLiteral("{\\rtf1\\ansi")));
    const QString textoRtf = report::rtfToPlain(documento);
    for (const char *t : {"Metalúrgica O'Higgins", "CUENTA", "51010101\tMaterias primas\tLínea 1\t100,00",
                          "Total asiento\t150,00\t150,00", "Página 1 de 1"})
        EXPECT_TRUE(textoRtf.contains(QString::fromUtf8(t))) << t << " in " << textoRtf.toStdString();

    const QString hoja = ruta(QStringLiteral("r.XLS"));
    ASSERT_EQ(aArchivo(hoja, report::kFileSheet).Number, 0);
    const QString textos = leeZip(hoja, QStringLiteral("xl/sharedStrings.xml"));
    const QString celdas = leeZip(hoja, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char *t : {"CUENTA", "Descripcion", "Materias primas", "Línea 4"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t << " in " << textos.toStdString();
    // A header row and four lines; amounts are numbers in their column.
    EXPECT_TRUE(celdas.contains(QStringLiteral("<row r=\"5\"")));
    EXPECT_FALSE(celdas.contains(QStringLiteral("<row r=\"6\"")));
    EXPECT_TRUE(celdas.contains(QRegularExpression(QStringLiteral("<c r=\"D2\" s=\"\\d+\"><v>100</v></c>"))))
        << celdas.toStdString();
    EXPECT_TRUE(celdas.contains(QRegularExpression(QStringLiteral("<c r=\"E4\" s=\"\\d+\"><v>120</v></c>"))))
        << celdas.toStdString();
}

TEST_F(MotorReportesDestinos, SavedReportPrintsWithoutTheDatabase)
{
    const QString guardado = ruta(QStringLiteral("r.rpt"));
    const QString otro = ruta(QStringLiteral("r.dat"));
    ASSERT_EQ(aArchivo(guardado, report::kFileSaved).Number, 0);
    ASSERT_EQ(aArchivo(otro, 0).Number, 0);
    const QString directo = ruta(QStringLiteral("directo.pdf"));
    ASSERT_EQ(aArchivo(directo, report::kFilePdf).Number, 0);

    m_cn.Close();
    report::DataSource::setDefault(nullptr);
    ASSERT_TRUE(QFile::remove(m_db.path()));
    for (const QString &archivo : {guardado, otro}) {
        const QString exportado = archivo + QStringLiteral(".pdf");
        const ErrInfo error = m_motor.ExportaArchivo(archivo, exportado, report::kFilePdf);
        EXPECT_EQ(error.Number, 0) << error.Description.toStdString();
        EXPECT_EQ(pdftools::text(exportado), pdftools::text(directo));
    }
    // A definition cannot print without its rows.
    EXPECT_EQ(m_motor.ExportaArchivo(ruta(QStringLiteral("Lineas.rpt")), ruta(QStringLiteral("x.pdf")), 31).Number,
              report::kErrNoData);
}

TEST_F(MotorReportesDestinos, PrinterOutputLandsInThePrintersPdf)
{
    const QString carpeta = ruta(QStringLiteral("impresoras"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    MotorReportes::setPrinterRedirect({carpeta, {QStringLiteral("Caja 1"), QStringLiteral("Oficina")},
                                       QStringLiteral("Oficina")});
    m_motor.Destino = m_motor.DestinoImpresora();
    m_motor.NombreImpresora = QStringLiteral("Caja 1");
    EXPECT_EQ(imprime().Number, 0);
    EXPECT_EQ(imprime().Number, 0);
    m_motor.NombreImpresora.clear();
    EXPECT_EQ(imprime().Number, 0);
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files),
              (QStringList{QStringLiteral("Caja 1-1.pdf"), QStringLiteral("Caja 1-2.pdf"), QStringLiteral("Oficina-1.pdf")}));
    EXPECT_TRUE(pdftools::text(carpeta + QStringLiteral("/Oficina-1.pdf")).contains(QStringLiteral("Materias primas")));

    m_motor.NombreImpresora = QStringLiteral("Depósito");
    const ErrInfo error = imprime();
    EXPECT_EQ(error.Number, report::kErrPrinter);
    EXPECT_EQ(error.Description, QStringLiteral("No se encuentra la impresora Depósito"));
    EXPECT_EQ(error.Source, QStringLiteral("MotorReportes"));
}

TEST_F(MotorReportesDestinos, MailOpenerGetsTheAttachedPdf)
{
    QString programa;
    QStringList argumentos;
    bool abre = true;
    MotorReportes::setMailOpener([&](const QString &p, const QStringList &a) {
        programa = p;
        argumentos = a;
        return abre;
    });
    m_motor.Destino = m_motor.DestinoMail();
    EXPECT_EQ(imprime().Number, 0);
    const QString adjunto = AppPaths::withSlash(AppPaths::privateTempFolder()) + QStringLiteral("Lineas.pdf");
    EXPECT_EQ(programa, QStringLiteral("xdg-email"));
    EXPECT_EQ(argumentos, (QStringList{QStringLiteral("--attach"), adjunto}));
    EXPECT_TRUE(pdftools::text(adjunto).contains(QStringLiteral("Materias primas")));
    abre = false;
    EXPECT_EQ(imprime().Number, report::kErrMail);
}

TEST_F(MotorReportesDestinos, FailuresComeBackWithoutTheConnectionText)
{
    m_motor.Destino = m_motor.DestinoPantalla();
    const ErrInfo falta = imprime(QStringLiteral("NoExiste"));
    EXPECT_EQ(falta.Number, report::kErrReportNotFound);
    EXPECT_EQ(falta.Description, QStringLiteral("No se encontró el reporte ") + ruta(QStringLiteral("NoExiste.rpt")));
    EXPECT_EQ(falta.Source, QStringLiteral("MotorReportes"));
    const ErrInfo formula = m_motor.ImprimeReporte(QStringLiteral("Lineas"), {}, QStringLiteral("{X.Y} = 'secreta'"),
                                                   QStringLiteral("DSN=x; UID=y; PWD=secreta"));
    EXPECT_EQ(formula.Number, report::kErrFormula);
    EXPECT_FALSE(formula.Description.contains(QStringLiteral("PWD")));
}

// A selection that finds no row prints nothing anywhere: no preview, no
// file of any type, no page on the printer; the caller gets the engine's
// "no rows" number and the report's name.
TEST_F(MotorReportesDestinos, ASelectionWithoutRowsPrintsNothing)
{
    int vistas = 0;
    MotorReportes::setPreviewHandler([&](report::ReportDocument &) { ++vistas; });
    MotorReportes::setPrinterRedirect({ruta(QStringLiteral("impresora")), {QStringLiteral("Caja")}, QStringLiteral("Caja")});
    ASSERT_TRUE(QDir().mkpath(ruta(QStringLiteral("impresora"))));
    const auto sinFilas = [&] {
        return m_motor.ImprimeReporte(QStringLiteral("lineas"), {QString()}, QStringLiteral("{MV_ASIENTOS.NUMERO ASIENTO} = 99"),
                                      QString());
    };
    for (const qint16 destino : {m_motor.DestinoPantalla(), m_motor.DestinoImpresora()}) {
        m_motor.Destino = destino;
        const ErrInfo error = sinFilas();
        EXPECT_EQ(error.Number, MotorReportes::kErrSinFilas);
        EXPECT_TRUE(error.Description.contains(QStringLiteral("lineas"), Qt::CaseInsensitive)) << error.Description.toStdString();
    }
    m_motor.Destino = m_motor.DestinoArchivo();
    for (const int tipo : {report::kFilePdf, report::kFileSaved, report::kFileHtml}) {
        const QString archivo = ruta(QStringLiteral("vacio-%1").arg(tipo));
        m_motor.Opcion(QStringLiteral("PrintFileName"), archivo);
        m_motor.Opcion(QStringLiteral("PrintFileType"), QString::number(tipo));
        EXPECT_EQ(sinFilas().Number, MotorReportes::kErrSinFilas);
        EXPECT_FALSE(QFileInfo::exists(archivo)) << tipo;
    }
    EXPECT_EQ(vistas, 0);
    EXPECT_TRUE(QDir(ruta(QStringLiteral("impresora"))).isEmpty());
}

TEST(MotorReportes, FormulaAssignmentsAndWhichOneWins)
{
    struct Caso
    {
        const char *asignacion;
        const char *nombre;
        const char *valor;
    };
    const Caso casos[] = {
        {"EMPRESA = 'O''Higgins S.A.'", "EMPRESA", "O'Higgins S.A."},
        {"Prm_Texto='dice 'hola' '", "Prm_Texto", "dice 'hola' "},
        {"ENQUEMONEDA = '1'", "ENQUEMONEDA", "1"},
        {"Prm_Total = 12,5", "Prm_Total", "12,5"},
        {"EMPRESA = ''", "EMPRESA", ""},
        {"", "", ""},
        {"sin igual", "", ""},
    };
    for (const Caso &c : casos) {
        const QPair<QString, QString> a = MotorReportes::LeeAsignacion(QString::fromUtf8(c.asignacion));
        EXPECT_EQ(a.first, QString::fromUtf8(c.nombre)) << c.asignacion;
        EXPECT_EQ(a.second, QString::fromUtf8(c.valor)) << c.asignacion;
    }
}

TEST_F(MotorReportesDestinos, PerCallFormulasWinOverTheJobsList)
{
    QString nombre;
    QString empresa;
    MotorReportes::setPreviewHandler([&](report::ReportDocument &doc) {
        nombre = doc.name();
        const QString archivo = ruta(QStringLiteral("f.pdf"));
        doc.writeFile(archivo, report::kFilePdf);
        empresa = pdftools::text(archivo).section(QLatin1Char('\n'), 0, 0).trimmed();
    });
    m_motor.Destino = m_motor.DestinoPantalla();
    EXPECT_EQ(m_motor.ImprimeReporte(ruta(QStringLiteral("LINEAS.RPT")), {}, QString(), QString(),
                                     QStringLiteral("empresa = 'La del llamado'"))
                  .Number,
              0);
    EXPECT_EQ(nombre, QStringLiteral("Lineas"));
    EXPECT_EQ(empresa, QStringLiteral("La del llamado"));
    m_motor.FinImpresion(10);
    EXPECT_EQ(m_motor.ImprimeReporte(QStringLiteral("Lineas.rpt"), {}, QString(), QString()).Number, 0);
    EXPECT_EQ(empresa, QStringLiteral("sin nombre"));
}

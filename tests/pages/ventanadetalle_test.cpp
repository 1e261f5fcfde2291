/*
 * Drives the six detail windows end to end against a test database, with the print dialogs and the
 * page writers replaced by recorders. SetUp points the program folder, TEMP and TMPDIR at scratch
 * folders, sets the command line, starts the system, installs a print-dialog double that sends
 * prints to PDF files, and installs writers that log each request as a Pedido and write a small
 * page. The tests then cover creation, toolbar icons, Mostrar writing sheet and page, refused
 * folders, toolbar actions, printing and preview, resizing, Ctrl+Break and closing. TearDown
 * deletes every detail window, clears the writers, restores the previous dialogs and ends the
 * system, in that order.
 */
#include "pages/ventanadetalle.h"

#include "data/db_dll.h"
#include "pages/frmcontroldiferenciascbtectable.h"
#include "pages/frmcontroldiferenciascbtedetalle.h"
#include "pages/frmcontroldiferenciaspopup.h"
#include "pages/frmcontroldiferenciasrecibodetalle.h"
#include "pages/frmcontroldiferenciastcstock.h"
#include "pages/frmrepartecentrosdetalle.h"
#include "platform/browser/findbar.h"
#include "platform/browser/webbrowser.h"
#include "platform/lib/apppaths.h"
#include "platform/text/win1252.h"
#include "platform/ui/dialogopagina.h"
#include "platform/ui/iconos.h"
#include "platform/ui/impresionpdf.h"
#include "platform/ui/printdialogs.h"
#include "platform/ui/scripteddialogs.h"
#include "platform/ui/twips.h"
#include "startup/inicio.h"
#include "tests/common/testdb.h"
#include "tests/startup/variableentorno.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Folder of reference files set at build time; the style sheets written by the windows are
// compared against it byte for byte.
const QString kGolden = QStringLiteral(RC_GOLDEN_DIR);

QByteArray leeArchivo(const QString &ruta)
{
    QFile f(ruta);
    // A file that cannot be opened reads as empty, so a comparison against a missing file compares
    // against an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a tool writes to its standard output.
QString salida(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    // A tool that is missing, fails to start or runs past 30 seconds gives an empty string, so the
    // assertions that use it fail instead of hanging.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString textoPdf(const QString &ruta)
{
    // "-" sends the text to standard output; simplified joins lines and spaces, so a phrase broken
    // across lines still matches.
    return salida(QStringLiteral("pdftotext"), {ruta, QStringLiteral("-")}).simplified();
}

// The print dialogs answered without a window: prints go to a PDF file,
// the preview keeps a copy of the document it is shown and presses its
// print button when asked; page set-up turns the paper to landscape.
class DialogosImpresion : public ui::PrintDialogs
{
public:
    // Names of the dialog calls in the order they came, checked as whole sequences such as
    // "pageSetup print preview".
    QStringList llamadas;
    QString pdf;
    QString pdfVista;
    bool imprimeDesdeVista = false;
    QPageLayout::Orientation orientacionImpresion = QPageLayout::Portrait;

    bool print(QPrinter &printer, QWidget *) override
    {
        llamadas << QStringLiteral("print");
        // The orientation is read before the printer is redirected, so it shows what an earlier
        // page set-up left on the window's printer.
        orientacionImpresion = printer.pageLayout().orientation();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    }
    void previewPdf(const QString &documento, QWidget *, const ui::AccionesVista &acciones) override
    {
        llamadas << QStringLiteral("preview");
        // QFile::copy does not overwrite an existing file, so the copy from an earlier preview is
        // removed first.
        QFile::remove(pdfVista);
        QFile::copy(documento, pdfVista);
        // Presses the preview's print button; that print comes back through print() above and
        // lands in pdf.
        if (imprimeDesdeVista)
            acciones.imprimir();
    }
    bool pageSetup(QPrinter &printer, QWidget *) override
    {
        llamadas << QStringLiteral("pageSetup");
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    }
};

// What a page writer was handed.
struct Pedido
{
    // Which window asked, the page path it wrote to, and the voucher arguments as text in their
    // call order.
    QString ventana;
    QString ruta;
    QStringList argumentos;
};

class VentanasDetalle : public ::testing::Test
{
protected:
    VentanasDetalle() : m_db(true), m_varTemp("TEMP"), m_varTmpdir("TMPDIR") {}

    void SetUp() override
    {
        // An error from the database is printed when it cannot be opened, and the test stops
        // there.
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_programa.isValid() && m_temp.isValid() && m_tmpdir.isValid());
        AppPaths::setProgramFolder(m_programa.path());
        m_varTemp.pon(m_temp.path());
        // The program's own temporary folder inside this test's folder.
        m_varTmpdir.pon(m_tmpdir.path());
        // The command line is a set of @key=value; pairs naming the SQLite database file made for
        // this test; it is set before IniciaSistema runs.
        setLineaComandos({QStringLiteral("reparte-centros"),
                          QStringLiteral("@server=sqlite;@dbname=%1;@usuario=admin;@Password=;"
                                         "@UsuarioLogeado=admin;@Caja=1;")
                              .arg(m_db.path())});
        // What the main window's load does first.
        QString sinCadena;
        IniciaSistema(false, QString(), sinCadena, 3);

        // The double is owned by the ui layer after the move; m_impresion keeps a plain pointer to
        // it for the tests. The dialogs that were in place come back and are restored in TearDown.
        auto dialogos = std::make_unique<DialogosImpresion>();
        m_impresion = dialogos.get();
        m_impresion->pdf = m_temp.path() + QStringLiteral("/impreso.pdf");
        m_impresion->pdfVista = m_temp.path() + QStringLiteral("/vista.pdf");
        m_dialogosAnteriores = ui::setPrintDialogs(std::move(dialogos));
        instalaEscritores();
    }

    void TearDown() override
    {
        // The windows are held by QPointer, so one deleted while another is being deleted becomes
        // null, and deleting a null pointer does nothing.
        QList<QPointer<VentanaDetalle>> ventanas;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *v = qobject_cast<VentanaDetalle *>(w))
                ventanas << v;
        }
        qDeleteAll(ventanas);
        // Each writer lambda captures this fixture; clearing them keeps a later test from calling
        // into a fixture that is gone.
        FrmReparteCentrosDetalle::Escritor::poner(nullptr);
        FrmControlDiferenciasTCSTOCK::Escritor::poner(nullptr);
        FrmControlDiferenciasCBTECTABLE::Escritor::poner(nullptr);
        FrmControlDiferenciasCBTEDetalle::Escritor::poner(nullptr);
        FrmControlDiferenciasRECIBODetalle::Escritor::poner(nullptr);
        ui::setPrintDialogs(std::move(m_dialogosAnteriores));
        FinalizaSistema();
        AppPaths::setProgramFolder(QString());
    }

    // Writers that write a small page with the words they were given.
    void instalaEscritores()
    {
        // Logs the request, then writes the writer's header and a closing paragraph "Pagina de
        // prueba <window> comprobante <arguments>" in Windows-1252 with CRLF line ends; the tests
        // look for that text in the PDFs.
        const auto escribe = [this](const QString &ventana, const QString &cabecera, const QString &ruta,
                                    const QStringList &argumentos) {
            m_pedidos.append(Pedido{ventana, ruta, argumentos});
            Win1252::writeFile(ruta, cabecera + QStringLiteral("\r\n<P>Pagina de prueba ") + ventana
                                         + QStringLiteral(" comprobante ") + argumentos.join(QLatin1Char(' '))
                                         + QStringLiteral("</P>\r\n</BODY></HTML>\r\n"));
        };
        // Booleans appear as True and False, so a stock request joins as
        // "RS|0001|00000077|X|False".
        const auto si = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
        FrmReparteCentrosDetalle::Escritor::poner([=](clsReparteCentros &p, const QString &ruta, const QString &tc,
                                                   const QString &suc, const QString &num, const QString &letra,
                                                   bool venta, const QString &cuenta) {
            escribe(QStringLiteral("Centros"), p.getCabeceraHTML(QStringLiteral("t")), ruta,
                    {tc, suc, num, letra, si(venta), cuenta});
        });
        FrmControlDiferenciasTCSTOCK::Escritor::poner([=](clsRezuZeza_HTM &p, const QString &ruta, const QString &tc,
                                                       const QString &suc, const QString &num, const QString &letra,
                                                       bool venta) {
            escribe(QStringLiteral("Stock"), p.getCabeceraHTML(QStringLiteral("BSC001CBTEdetalle")), ruta,
                    {tc, suc, num, letra, si(venta)});
        });
        FrmControlDiferenciasCBTECTABLE::Escritor::poner([=](clsRezuZeza_HTM &p, const QString &ruta,
                                                          const QString &tc, const QString &suc,
                                                          const QString &num, const QString &letra,
                                                          const QString &cuenta) {
            escribe(QStringLiteral("Contable"), p.getCabeceraHTML(QStringLiteral("t")), ruta,
                    {tc, suc, num, letra, cuenta});
        });
        FrmControlDiferenciasCBTEDetalle::Escritor::poner([=](clsRezuZeza_HTM &p, const QString &ruta,
                                                           const QString &tc, const QString &suc,
                                                           const QString &num, const QString &letra, bool venta,
                                                           const QString &cuenta) {
            escribe(QStringLiteral("Detallado"), p.getCabeceraHTML(QStringLiteral("t")), ruta,
                    {tc, suc, num, letra, si(venta), cuenta});
        });
        FrmControlDiferenciasRECIBODetalle::Escritor::poner([=](clsRezuZeza_HTM &p, const QString &ruta,
                                                             const QString &tc, const QString &suc,
                                                             const QString &num, const QString &letra, bool venta) {
            escribe(QStringLiteral("Recibo"), p.getCabeceraHTML(QStringLiteral("t")), ruta,
                    {tc, suc, num, letra, si(venta)});
        });
    }

    // Runs a Mostrar and waits for the browser to show the page.
    template <class F>
    void muestra(VentanaDetalle &v, F &&mostrar)
    {
        // The spy is made before Mostrar, so a loadFinished sent during the show is not missed.
        QSignalSpy cargada(v.wbExplorer(), &WebBrowser::loadFinished);
        ASSERT_TRUE(mostrar());
        v.Muestra(true);
        const QUrl pagina = QUrl::fromLocalFile(v.archivoPagina());
        bool mostrada = false;
        // The browser may report earlier pages first, so each signal is checked until the URL is
        // this window's page file and the load succeeded; each wait lasts up to 20 seconds and the
        // loop ends when one times out.
        while (!mostrada && cargada.wait(20000))
            mostrada = v.wbExplorer()->url() == pagina && cargada.last().first().toBool();
        ASSERT_TRUE(mostrada) << v.wbExplorer()->url().toString().toStdString();
    }

    FrmControlDiferenciasTCSTOCK &stockMostrado()
    {
        // The shared stock window, shown with voucher RS 0001 00000077 X as a non-sale.
        auto &v = VentanaDetalle::instanciaCompartida<FrmControlDiferenciasTCSTOCK>();
        muestra(v, [&] {
            return v.Mostrar(QStringLiteral("RS"), QStringLiteral("0001"), QStringLiteral("00000077"),
                             QStringLiteral("X"), false);
        });
        return v;
    }

    QString carpetaDetalles() const
    {
        // The detail folder as CarpetaPagina builds it: TMPDIR, reparte-centros- and the user id,
        // then detalles with a trailing slash.
        return m_tmpdir.path() + QStringLiteral("/reparte-centros-") + QString::number(::getuid())
               + QStringLiteral("/detalles/");
    }

    // Rows in Control_Acceso; a rise of one shows that a window's start-up ran.
    qint32 accesos() const { return m_db.cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")); }

    // Runs the deletions posted by deleteLater now, so a QPointer to a window that was closed
    // turns null before the check.
    static void borraPendientes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TestDb m_db;
    QTemporaryDir m_programa;
    QTemporaryDir m_temp;
    QTemporaryDir m_tmpdir;
    VariableEntorno m_varTemp;
    VariableEntorno m_varTmpdir;
    // Records the message dialogs shown; most tests expect none, the unwritable-folder test
    // exactly one.
    ui::ScopedScriptedDialogs m_dialogs;
    DialogosImpresion *m_impresion = nullptr;
    std::unique_ptr<ui::PrintDialogs> m_dialogosAnteriores;
    QList<Pedido> m_pedidos;
};

} // namespace

// For each window type: the caption, the client size from twips, the browser's top, whether there
// is a toolbar, and the toolbar's seven actions in order.
TEST_F(VentanasDetalle, SixWindowsOpenAsDesigned)
{
    const struct
    {
        // Returns the shared window of one type, making it on the first call.
        std::function<VentanaDetalle &()> crea;
        const char *nombre;
        const char *caption;
        QSize cliente;
        int arriba;
        bool toolbar;
    } casos[] = {
        {[]() -> VentanaDetalle & { return VentanaDetalle::instanciaCompartida<FrmReparteCentrosDetalle>(); },
         "FrmReparteCentrosDetalle", "Detalle del Comprobante", twips::tamano(8895, 6750), 0, false},
        {[]() -> VentanaDetalle & { return VentanaDetalle::instanciaCompartida<FrmControlDiferenciasTCSTOCK>(); },
         "FrmControlDiferenciasTCSTOCK", "Detalle del Comprobante", twips::tamano(8895, 6750), 56, true},
        {[]() -> VentanaDetalle & {
             return VentanaDetalle::instanciaCompartida<FrmControlDiferenciasCBTECTABLE>();
         },
         "FrmControlDiferenciasCBTECTABLE", "Detalle del Comprobante Contable", twips::tamano(8895, 6750), 48, true},
        {[]() -> VentanaDetalle & {
             return VentanaDetalle::instanciaCompartida<FrmControlDiferenciasCBTEDetalle>();
         },
         "FrmControlDiferenciasCBTEDetalle", "Detalle del Comprobante", twips::tamano(8895, 6750), 48, true},
        {[]() -> VentanaDetalle & { return VentanaDetalle::instanciaCompartida<FrmControlDiferenciasPopUp>(); },
         "FrmControlDiferenciasPopUp", "Detalle de cuenta", twips::tamano(7770, 6405), 48, true},
        {[]() -> VentanaDetalle & {
             return VentanaDetalle::instanciaCompartida<FrmControlDiferenciasRECIBODetalle>();
         },
         "FrmControlDiferenciasRECIBODetalle", "Detalle del Recibo", twips::tamano(8790, 6660), 48, true},
    };
    const QStringList claves = {QStringLiteral("BUSCAR_TEXTO"), QStringLiteral("VISTA_PRELIMINAR"),
                                QStringLiteral("IMPRIMIR"),     QStringLiteral("IMPR_CFG"),
                                QStringLiteral("MAIL"),         QStringLiteral("CONSULTAR"),
                                QStringLiteral("SALIR")};
    const QStringList ayudas = {QStringLiteral("Buscar Texto"),    QStringLiteral("Vista Preliminar"),
                                QStringLiteral("Imprimir"),        QStringLiteral("Configurar Impresora"),
                                QStringLiteral("Enviar Via Mail"), QStringLiteral("Consultar"),
                                QStringLiteral("Salir")};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Counted before the window is made, so only its own load is measured.
        const qint32 antes = accesos();
        VentanaDetalle &v = c.crea();
        // The five toolbar windows run the start-up on load: one more
        // access row each.
        EXPECT_EQ(accesos(), antes + (c.toolbar ? 1 : 0));
        EXPECT_EQ(v.objectName(), QLatin1String(c.nombre));
        EXPECT_EQ(v.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(v.size(), c.cliente);
        EXPECT_TRUE(v.isWindow());
        // 0 for the window without a toolbar; the others put the browser below the toolbar at
        // their own top.
        EXPECT_EQ(v.wbExplorer()->y(), c.arriba);
        ASSERT_EQ(v.Toolbar1() != nullptr, c.toolbar);
        if (!c.toolbar)
            continue;
        // 38 pixels is the designed 570 twips, 8 pixels down from the top.
        EXPECT_EQ(v.Toolbar1()->geometry(), QRect(0, 8, 303, 38));
        const QList<QAction *> acciones = v.Toolbar1()->actions();
        // Each action's data holds its key and its tooltip the visible wording, in the same order
        // as claves and ayudas.
        ASSERT_EQ(acciones.size(), 7);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(acciones.at(i)->data().toString(), claves.at(i));
            EXPECT_EQ(acciones.at(i)->toolTip(), ayudas.at(i));
            EXPECT_FALSE(acciones.at(i)->icon().isNull());
        }
    }
}

// Print, preview and page set-up show the desktop's icons of those actions
// where its theme has them, else the pictures bundled with the program.
TEST_F(VentanasDetalle, ToolbarPicturesMatchTheirActions)
{
    const struct
    {
        const char *clave;
        ui::Icono icono;
        const char *nombre;
    } botones[] = {
        {"IMPRIMIR", ui::Icono::Imprimir, "document-print"},
        {"VISTA_PRELIMINAR", ui::Icono::VistaPreliminar, "document-print-preview"},
        {"IMPR_CFG", ui::Icono::ConfigurarPagina, "document-page-setup"},
        {"BUSCAR_TEXTO", ui::Icono::Buscar, "edit-find"},
        {"MAIL", ui::Icono::Correo, "mail-send"},
    };
    // The theme name and search paths are global to the application and are restored at the end,
    // so later tests see the same icons.
    const QString temaAnterior = QIcon::themeName();
    const QStringList rutasAnteriores = QIcon::themeSearchPaths();
    // Both sides go to one size and one pixel format, so the comparison is of the pictures and not
    // of how they are stored.
    const auto imagen = [](const QIcon &icono) {
        return icono.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };

    // No desktop theme: the bundled pictures.
    QIcon::setThemeName(QStringLiteral("sin-tema"));
    // Each half uses a window type first made after its theme is set.
    auto &stock = VentanaDetalle::instanciaCompartida<FrmControlDiferenciasTCSTOCK>();
    for (const auto &b : botones) {
        SCOPED_TRACE(b.clave);
        EXPECT_EQ(ui::nombreIcono(b.icono), QLatin1String(b.nombre));
        auto *accion = stock.Toolbar1()->findChild<QAction *>(QLatin1String(b.clave));
        ASSERT_NE(accion, nullptr);
        // The bundled picture for each action, stored under its theme icon name.
        const QImage propia(QStringLiteral(":/ui/iconos/") + QLatin1String(b.nombre) + QStringLiteral(".png"));
        ASSERT_FALSE(propia.isNull());
        EXPECT_EQ(imagen(accion->icon()), propia.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << accion->icon().name().toStdString() << " " << imagen(accion->icon()).width() << "x"
            << imagen(accion->icon()).height() << " " << QIcon::fallbackThemeName().toStdString();
    }

    // A desktop theme that has them: the theme's.
    QTemporaryDir temas;
    ASSERT_TRUE(QDir().mkpath(temas.filePath(QStringLiteral("prueba/32x32/actions"))));
    QFile indice(temas.filePath(QStringLiteral("prueba/index.theme")));
    ASSERT_TRUE(indice.open(QIODevice::WriteOnly));
    // A minimal theme index declaring one 32-pixel folder of actions.
    indice.write("[Icon Theme]\nName=prueba\nDirectories=32x32/actions\n\n[32x32/actions]\nSize=32\n");
    indice.close();
    QImage verde(32, 32, QImage::Format_ARGB32);
    // Plain green, so a theme picture cannot be mistaken for a bundled one.
    verde.fill(qRgb(0, 160, 0));
    for (const auto &b : botones)
        ASSERT_TRUE(verde.save(temas.filePath(QStringLiteral("prueba/32x32/actions/%1.png").arg(QLatin1String(b.nombre)))));
    QIcon::setThemeSearchPaths({temas.path()});
    QIcon::setThemeName(QStringLiteral("prueba"));
    auto &contable = VentanaDetalle::instanciaCompartida<FrmControlDiferenciasCBTECTABLE>();
    for (const auto &b : botones) {
        SCOPED_TRACE(b.clave);
        auto *accion = contable.Toolbar1()->findChild<QAction *>(QLatin1String(b.clave));
        ASSERT_NE(accion, nullptr);
        // The icon keeps the theme name it was looked up by.
        EXPECT_EQ(accion->icon().name(), QLatin1String(b.nombre));
        EXPECT_EQ(imagen(accion->icon()), verde.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    QIcon::setThemeSearchPaths(rutasAnteriores);
    QIcon::setThemeName(temaAnterior);
}

TEST_F(VentanasDetalle, MostrarWritesTheSheetAndThePageAndShowsIt)
{
    // A toolbar window: page and sheet in the private "detalles" folder.
    FrmControlDiferenciasTCSTOCK &stock = stockMostrado();
    // A toolbar window writes to the private detail folder, not to TEMP.
    EXPECT_EQ(stock.carpetaTemporal(), carpetaDetalles());
    EXPECT_EQ(stock.archivoPagina(), carpetaDetalles() + QStringLiteral("FrmControlDiferenciasTCSTOCK.htm"));
    EXPECT_EQ(stock.windowTitle(), QStringLiteral("Detalle del Comprobante RS 000100000077X"));
    // The style sheet is written beside the page and must match the reference copy exactly.
    EXPECT_EQ(leeArchivo(carpetaDetalles() + QStringLiteral("Style_RezuZEZA.css")),
              leeArchivo(kGolden + QStringLiteral("/Style_RezuZEZA.css")));
    // One show makes one writer call, with the page path and the voucher arguments in order: type,
    // branch, number, letter, sale.
    ASSERT_EQ(m_pedidos.size(), 1);
    EXPECT_EQ(m_pedidos.last().ruta, stock.archivoPagina());
    EXPECT_EQ(m_pedidos.last().argumentos.join(QLatin1Char('|')), QStringLiteral("RS|0001|00000077|X|False"));
    // The page starts with the header the writer's object supplied.
    EXPECT_TRUE(leeArchivo(stock.archivoPagina()).startsWith("<HTML><HEAD>"));
    EXPECT_TRUE(stock.isVisible());

    // The list's voucher window: TEMP, the list's own sheet of 31 lines.
    auto &centros = VentanaDetalle::instanciaCompartida<FrmReparteCentrosDetalle>();
    muestra(centros, [&] {
        return centros.Mostrar(QStringLiteral("FCC"), QStringLiteral("0001"), QStringLiteral("00001260"),
                               QStringLiteral("A"), false, QStringLiteral("21010101"));
    });
    EXPECT_EQ(centros.archivoPagina(), m_temp.path() + QStringLiteral("/ControlDiferenciasCBTEdetalles.htm"));
    EXPECT_EQ(centros.windowTitle(), QStringLiteral("Detalle del Comprobante FCC 000100001260A"));
    EXPECT_EQ(leeArchivo(m_temp.path() + QStringLiteral("/Style_RezuZEZA.css")).count("\r\n"), 31);
    EXPECT_EQ(m_pedidos.last().argumentos.join(QLatin1Char('|')),
              QStringLiteral("FCC|0001|00001260|A|False|21010101"));
    // The detail pages' sheet beside it is untouched.
    EXPECT_EQ(leeArchivo(carpetaDetalles() + QStringLiteral("Style_RezuZEZA.css")).count("\r\n"), 29);

    // The account is optional in the entry and detailed voucher windows.
    auto &contable = VentanaDetalle::instanciaCompartida<FrmControlDiferenciasCBTECTABLE>();
    muestra(contable, [&] {
        return contable.Mostrar(QStringLiteral("FCC"), QStringLiteral("0001"), QStringLiteral("00001260"),
                                QStringLiteral("A"));
    });
    // With the account left out, the last argument is empty, hence the trailing bar.
    EXPECT_EQ(m_pedidos.last().argumentos.join(QLatin1Char('|')), QStringLiteral("FCC|0001|00001260|A|"));
    EXPECT_EQ(contable.windowTitle(), QStringLiteral("Detalle del Comprobante Contable FCC 000100001260A"));
    auto &detallado = VentanaDetalle::instanciaCompartida<FrmControlDiferenciasCBTEDetalle>();
    muestra(detallado, [&] {
        return detallado.Mostrar(QStringLiteral("FCC"), QStringLiteral("0001"), QStringLiteral("00001260"),
                                 QStringLiteral("A"), true);
    });
    EXPECT_EQ(m_pedidos.last().argumentos.join(QLatin1Char('|')), QStringLiteral("FCC|0001|00001260|A|True|"));
    auto &recibo = VentanaDetalle::instanciaCompartida<FrmControlDiferenciasRECIBODetalle>();
    muestra(recibo, [&] {
        return recibo.Mostrar(QStringLiteral("RC"), QStringLiteral("0002"), QStringLiteral("00000015"),
                              QStringLiteral("X"), false);
    });
    // The receipt window's caption has the shorter prefix "Detalle de ".
    EXPECT_EQ(recibo.windowTitle(), QStringLiteral("Detalle de RC 000200000015X"));

    // Shown again: a new page and caption in the same window.
    muestra(stock, [&] {
        return stock.Mostrar(QStringLiteral("RS"), QStringLiteral("0001"), QStringLiteral("00000078"),
                             QStringLiteral("X"), true);
    });
    EXPECT_EQ(stock.windowTitle(), QStringLiteral("Detalle del Comprobante RS 000100000078X"));
    EXPECT_TRUE(leeArchivo(stock.archivoPagina()).contains("00000078 X True"));
    // No message dialog came up through all of these shows.
    EXPECT_EQ(m_dialogs->count(), 0);
}

TEST_F(VentanasDetalle, AccountWindowShowsWhateverStandsAtItsPath)
{
    auto &cuenta = VentanaDetalle::instanciaCompartida<FrmControlDiferenciasPopUp>();
    // The detail folder and its parent are made owner-only, the mode the program gives them (0700,
    // checked in the rules test).
    ASSERT_TRUE(QDir().mkpath(carpetaDetalles()));
    // Both folders as the program makes them: nobody else's way in.
    for (const QString &carpeta : {carpetaDetalles(), QFileInfo(carpetaDetalles() + QStringLiteral("..")).absoluteFilePath()})
        ASSERT_TRUE(QFile::setPermissions(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A page is already in place at the account window's path before it is shown.
    ASSERT_TRUE(Win1252::writeFile(carpetaDetalles() + QStringLiteral("FrmControlDiferenciasPopUp.htm"),
                                   QStringLiteral("<HTML><BODY>Cuenta de otro programa</BODY></HTML>")));
    // No writer is installed for the account window; Mostrar leaves the page as found but still
    // writes the style sheet beside it.
    muestra(cuenta, [&] {
        return cuenta.Mostrar(QStringLiteral("x.htm"), Variant(QStringLiteral("Titulo")), QStringLiteral("11010101"),
                              Variant(true), QStringLiteral("01/01/2025"), QStringLiteral("31/12/2025"), 2,
                              {Variant(QStringLiteral("   1"))}, {}, true, Variant(qint16(3)));
    });
    EXPECT_EQ(cuenta.windowTitle(), QStringLiteral("Detalle de cuenta"));
    EXPECT_EQ(cuenta.archivoPagina(), carpetaDetalles() + QStringLiteral("FrmControlDiferenciasPopUp.htm"));
    EXPECT_EQ(leeArchivo(cuenta.archivoPagina()), QByteArray("<HTML><BODY>Cuenta de otro programa</BODY></HTML>"));
    EXPECT_TRUE(QFile::exists(carpetaDetalles() + QStringLiteral("Style_RezuZEZA.css")));
}

TEST_F(VentanasDetalle, AFolderThatCannotBeWrittenIsReportedAndTheWindowStaysHidden)
{
    // TEMP names a folder that does not exist, so the list window cannot write its page.
    m_varTemp.pon(m_temp.path() + QStringLiteral("/no/existe"));
    auto &centros = VentanaDetalle::instanciaCompartida<FrmReparteCentrosDetalle>();
    const bool mostrado = centros.Mostrar(QStringLiteral("FCC"), QStringLiteral("0001"), QStringLiteral("00001260"),
                                          QStringLiteral("A"), false, QString());
    EXPECT_FALSE(mostrado);
    // Muestra with false leaves the window hidden, and the writer is never called.
    centros.Muestra(mostrado);
    EXPECT_FALSE(centros.isVisible());
    EXPECT_TRUE(m_pedidos.isEmpty());
    ASSERT_EQ(m_dialogs->count(), 1);
    // The message names the folder with a trailing slash.
    EXPECT_EQ(m_dialogs->last().prompt,
              QStringLiteral("No se puede escribir en la carpeta temporal ") + m_temp.path() + QStringLiteral("/no/existe/"));

    // A link planted where the detail folder goes is not followed.
    QTemporaryDir ajena;
    // The program's own folder, owner-only, with a symbolic link to another folder where detalles
    // would go.
    const QString propia = m_tmpdir.path() + QStringLiteral("/reparte-centros-") + QString::number(::getuid());
    ASSERT_TRUE(QDir().mkpath(propia));
    ASSERT_TRUE(QFile::setPermissions(propia, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::link(ajena.path(), propia + QStringLiteral("/detalles")));
    auto &stock = VentanaDetalle::instanciaCompartida<FrmControlDiferenciasTCSTOCK>();
    EXPECT_FALSE(stock.Mostrar(QStringLiteral("RS"), QStringLiteral("0001"), QStringLiteral("00000077"),
                               QStringLiteral("X"), false));
    // Nothing was written through the link, and no writer was called.
    EXPECT_TRUE(QDir(ajena.path()).isEmpty());
    EXPECT_TRUE(m_pedidos.isEmpty());
}

TEST_F(VentanasDetalle, ToolbarButtonsActOnTheirKeysInAnyCase)
{
    FrmControlDiferenciasTCSTOCK &stock = stockMostrado();
    QStringList correos;
    // The mail sender is swapped for one that logs "[account] file"; the previous sender is
    // returned and put back at the end.
    const auto anteriorMail = FrmControlDiferenciasPopUp::setEnviaMail(
        [&](QString &Cuenta, QString &Arch) { correos << QStringLiteral("[%1] %2").arg(Cuenta, Arch); });

    // Nothing for these in a voucher window.
    stock.Toolbar1_ButtonClick(QStringLiteral("consultar"));
    stock.Toolbar1_ButtonClick(QStringLiteral("Mail"));
    stock.Toolbar1_ButtonClick(QStringLiteral("OTRA"));
    EXPECT_TRUE(m_impresion->llamadas.isEmpty());
    EXPECT_TRUE(correos.isEmpty());
    EXPECT_TRUE(stock.isVisible());

    // Page set-up on the window's printer, kept for the print that follows.
    stock.Toolbar1_ButtonClick(QStringLiteral("Impr_Cfg"));
    QSignalSpy impresa(&stock, &VentanaDetalle::impresionTerminada);
    stock.Toolbar1_ButtonClick(QStringLiteral("imprimir"));
    // impresionTerminada may already have been sent by the time the click returns, so a count of
    // one is accepted before waiting.
    ASSERT_TRUE(impresa.count() == 1 || impresa.wait(30000));
    EXPECT_TRUE(impresa.first().first().toBool());
    EXPECT_EQ(m_impresion->orientacionImpresion, QPageLayout::Landscape);
    EXPECT_TRUE(textoPdf(m_impresion->pdf).contains(QStringLiteral("Pagina de prueba Stock comprobante RS 0001")))
        << textoPdf(m_impresion->pdf).toStdString();
    // On the paper the page set-up turned.
    const QRegularExpressionMatch hoja = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"))
                                             .match(salida(QStringLiteral("pdfinfo"), {m_impresion->pdf}));
    ASSERT_TRUE(hoja.hasMatch());
    EXPECT_GT(hoja.captured(1).toDouble(), hoja.captured(2).toDouble());

    // The preview shows the very document the print gave: text, no
    // pictures, the same bytes.
    stock.Toolbar1_ButtonClick(QStringLiteral("Vista_Preliminar"));
    // The preview is handed the very document that was printed, same bytes.
    EXPECT_EQ(leeArchivo(m_impresion->pdfVista), leeArchivo(m_impresion->pdf));
    const QStringList imagenes =
        salida(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_impresion->pdfVista}).split(QLatin1Char('\n'));
    // pdfimages -list prints two heading lines and then one line per picture, so two lines mean
    // the document has no pictures.
    EXPECT_EQ(imagenes.size(), 2) << imagenes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(m_impresion->llamadas.join(QLatin1Char(' ')), QStringLiteral("pageSetup print preview"));

    // Find: the window's find bar.
    stock.Toolbar1_ButtonClick(QStringLiteral("buscar_texto"));
    ASSERT_TRUE(stock.barraBuscar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), stock.barraBuscar()->lineEdit());
    QSignalSpy buscado(stock.barraBuscar(), &FindBar::searched);
    QTest::keyClicks(stock.barraBuscar()->lineEdit(), QStringLiteral("comprobante"));
    QTest::keyClick(stock.barraBuscar()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(buscado.wait(20000));
    EXPECT_TRUE(buscado.last().first().toBool());
    stock.barraBuscar()->lineEdit()->setText(QStringLiteral("inexistente"));
    QTest::keyClick(stock.barraBuscar()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(buscado.wait(20000));
    EXPECT_FALSE(buscado.last().first().toBool());
    // Escape closes only the find bar; the window stays shown.
    QTest::keyClick(stock.barraBuscar()->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(stock.barraBuscar()->isVisible());
    EXPECT_TRUE(stock.isVisible());

    // Mail: the account window hands its page to the send form.
    auto &cuenta = VentanaDetalle::instanciaCompartida<FrmControlDiferenciasPopUp>();
    // The account window shows even when every argument is empty.
    ASSERT_TRUE(cuenta.Mostrar(QString(), Variant(), QString(), Variant(), QString(), QString(), 0, {}, {}, false,
                               Variant()));
    cuenta.Toolbar1_ButtonClick(QStringLiteral("MAIL"));
    // The account given is empty, so the entry reads "[] " followed by the page path.
    EXPECT_EQ(correos, QStringList{QStringLiteral("[] ") + cuenta.archivoPagina()});
    FrmControlDiferenciasPopUp::setEnviaMail(anteriorMail);

    // Salir closes and unloads the window.
    QPointer<VentanaDetalle> cerrada(&stock);
    // Salir closes the window and deletes it later; after the deferred deletes the pointer is null
    // and the shared slot is empty.
    stock.Toolbar1_ButtonClick(QStringLiteral("SALIR"));
    borraPendientes();
    EXPECT_TRUE(cerrada.isNull());
    EXPECT_EQ(VentanaDetalle::enInstanciaCompartida<FrmControlDiferenciasTCSTOCK>(), nullptr);
    EXPECT_EQ(m_dialogs->count(), 0);
}

// The preview made anew for a new page; printing from it gives the
// document it shows, with the page's text and even margins.
TEST_F(VentanasDetalle, PrintFromThePreviewGivesItsDocument)
{
    FrmControlDiferenciasTCSTOCK &stock = stockMostrado();
    // The preview presses its print button as soon as it is shown.
    m_impresion->imprimeDesdeVista = true;
    QSignalSpy impresa(&stock, &VentanaDetalle::impresionTerminada);
    stock.Toolbar1_ButtonClick(QStringLiteral("VISTA_PRELIMINAR"));
    ASSERT_TRUE(impresa.count() == 1 || impresa.wait(30000));
    EXPECT_TRUE(impresa.first().first().toBool());
    // The print started from the preview gives the same bytes that were previewed.
    EXPECT_EQ(m_impresion->llamadas.join(QLatin1Char(' ')), QStringLiteral("preview print"));
    EXPECT_EQ(leeArchivo(m_impresion->pdf), leeArchivo(m_impresion->pdfVista));
    // -bbox writes the text as HTML with the page width and a box per word, in points.
    const QString texto = salida(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), m_impresion->pdf, QStringLiteral("-")});
    EXPECT_TRUE(textoPdf(m_impresion->pdf).contains(QStringLiteral("Pagina de prueba Stock"))) << texto.toStdString();
    // The text stands inside the page's margins, as far from the left edge
    // as the margin asks.
    const QRegularExpressionMatch pagina =
        QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\"")).match(texto);
    const QRegularExpressionMatch palabra =
        QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"")).match(texto);
    ASSERT_TRUE(pagina.hasMatch() && palabra.hasMatch()) << texto.toStdString();
    // The printer's left margin in points; the first word must lie within the margins, with a
    // tolerance of one point on each side.
    const double margen = stock.impresora().pageLayout().margins(QPageLayout::Point).left();
    EXPECT_GE(palabra.captured(1).toDouble(), margen - 1);
    EXPECT_LE(palabra.captured(2).toDouble(), pagina.captured(1).toDouble() - margen + 1);

    // The same page shown again is rendered again: the document before is
    // gone.
    const QString anterior = stock.documentoPagina();
    ASSERT_FALSE(anterior.isEmpty());
    EXPECT_EQ(stock.documentoPagina(), anterior);
    stockMostrado();
    EXPECT_FALSE(QFileInfo::exists(anterior));
    EXPECT_NE(stock.documentoPagina(), anterior);
}

// Page set-up with no printer of the system: the program's own dialog,
// whose paper, orientation and margins the next document takes.
TEST_F(VentanasDetalle, PageSetUpWithoutASystemPrinter)
{
    FrmControlDiferenciasTCSTOCK &stock = stockMostrado();
    // PDF output, so no printer of the system is involved.
    stock.impresora().setOutputFormat(QPrinter::PdfFormat);
    // With no dialogs installed, page set-up falls back to the program's own dialog; the recorder
    // is kept and put back afterwards.
    auto propios = ui::setPrintDialogs(nullptr);
    bool visto = false;
    // Runs once the modal dialog's event loop is turning, sets landscape and a 25 mm left margin,
    // then accepts. An ASSERT here leaves only the lambda, so visto is checked afterwards.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<ui::DialogoPagina *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        visto = true;
        d->findChild<QRadioButton *>(QStringLiteral("horizontal"))->setChecked(true);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("izquierdo"))->setValue(25);
        d->accept();
    });
    stock.Toolbar1_ButtonClick(QStringLiteral("IMPR_CFG"));
    ui::setPrintDialogs(std::move(propios));
    EXPECT_TRUE(visto);
    const QPageLayout pagina = stock.impresora().pageLayout();
    EXPECT_EQ(pagina.orientation(), QPageLayout::Landscape);
    EXPECT_DOUBLE_EQ(pagina.margins(QPageLayout::Millimeter).left(), 25);
    // The document rendered after page set-up is on landscape paper.
    const QString documento = stock.documentoPagina();
    const QRegularExpressionMatch hoja = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)"))
                                             .match(salida(QStringLiteral("pdfinfo"), {documento}));
    ASSERT_TRUE(hoja.hasMatch());
    EXPECT_GT(hoja.captured(1).toDouble(), hoja.captured(2).toDouble());
    EXPECT_EQ(m_dialogs->count(), 0);
}

// A printer of the system gets the document through the print system, so
// its text stays text.
TEST_F(VentanasDetalle, APrinterGetsTheDocumentThroughThePrintSystem)
{
    FrmControlDiferenciasTCSTOCK &stock = stockMostrado();
    QStringList trabajos;
    // The runner of print commands is swapped for one that logs "program arguments" and reports
    // success; the previous runner is returned for restoring.
    auto anterior = ui::setSistemaImpresion([&](const QString &programa, const QStringList &argumentos) {
        trabajos << programa + QLatin1Char(' ') + argumentos.join(QLatin1Char(' '));
        return true;
    });
    // The system's default printer (no output file), two copies.
    QPrinter impresora;
    // No output file means the system's default printer.
    impresora.setOutputFileName(QString());
    impresora.setCopyCount(2);
    const QString documento = stock.documentoPagina();
    QString error;
    const bool ok = ui::imprimePdf(documento, impresora, &error);
    ui::setSistemaImpresion(std::move(anterior));
    EXPECT_TRUE(ok) << error.toStdString();
    // The copy count becomes -n 2, and -- comes before the document path.
    EXPECT_EQ(trabajos, QStringList{QStringLiteral("lp -n 2 -- ") + documento});

    // Where the print system refuses the job, the pages go to the printer
    // as pictures (the printer here a PDF file: this machine has none).
    QTemporaryDir carpeta;
    const QString comoImagen = carpeta.filePath(QStringLiteral("imagenes.pdf"));
    // A runner that refuses the job, and turns the printer into a PDF file first so the fallback's
    // output can be inspected.
    anterior = ui::setSistemaImpresion([&](const QString &, const QStringList &) {
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(comoImagen);
        return false;
    });
    impresora.setOutputFileName(QString());
    EXPECT_TRUE(ui::imprimePdf(documento, impresora, &error)) << error.toStdString();
    ui::setSistemaImpresion(std::move(anterior));
    const QStringList imagenes =
        salida(QStringLiteral("pdfimages"), {QStringLiteral("-list"), comoImagen}).split(QLatin1Char('\n'));
    // The list's two heading lines, then the page's picture.
    ASSERT_GE(imagenes.size(), 3) << imagenes.join(QLatin1Char('\n')).toStdString();
    // The third line of the listing is the first picture.
    EXPECT_TRUE(imagenes.at(2).contains(QStringLiteral(" image "))) << imagenes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(VentanasDetalle, ResizeLaysOutTheBrowserUnlessMinimised)
{
    FrmControlDiferenciasTCSTOCK &stock = stockMostrado();
    auto &centros = VentanaDetalle::instanciaCompartida<FrmReparteCentrosDetalle>();
    muestra(centros, [&] {
        return centros.Mostrar(QStringLiteral("FCC"), QStringLiteral("0001"), QStringLiteral("00001260"),
                               QStringLiteral("A"), false, QString());
    });
    const struct
    {
        VentanaDetalle *ventana;
        QSize tamano;
        QRect navegador;
    } casos[] = {
        // A toolbar window: 930 twips (62 pixels) lower, 130 twips (9
        // pixels) narrower, at its designed top.
        {&stock, QSize(600, 450), QRect(0, 56, 591, 388)},
        {&stock, QSize(60, 40), QRect(0, 56, 51, 0)},
        // The list's voucher window: 410 twips (27 pixels) lower.
        {&centros, QSize(600, 450), QRect(0, 0, 591, 423)},
        {&centros, QSize(5, 5), QRect(0, 0, 0, 0)},
    };
    // The formulas take the outer size, frame included.
    const QSize marco = stock.frameGeometry().size() - stock.size();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.ventana->objectName().toStdString() + " " + std::to_string(c.tamano.height()));
        c.ventana->resize(c.tamano - marco);
        QApplication::processEvents();
        ASSERT_EQ(c.ventana->frameGeometry().size(), c.tamano);
        EXPECT_EQ(c.ventana->wbExplorer()->geometry(), c.navegador);
    }

    // Minimised, the browser stays as it was; restored, it follows again.
    stock.resize(QSize(600, 450) - marco);
    QApplication::processEvents();
    // Resized while minimised, the browser keeps the 591 by 388 it had at 600 by 450.
    stock.showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(stock.isMinimized());
    stock.resize(QSize(700, 500) - marco);
    QApplication::processEvents();
    EXPECT_EQ(stock.wbExplorer()->geometry(), QRect(0, 56, 591, 388));
    // Restored at 700 by 500, the browser follows: 700 − 9 = 691 wide, 500 − 62 = 438 high.
    stock.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(stock.wbExplorer()->geometry(), QRect(0, 56, 691, 438));
}

TEST_F(VentanasDetalle, CtrlBreakHidesTheWindowAndEmptiesItsSlot)
{
    FrmControlDiferenciasTCSTOCK &primera = stockMostrado();
    // Esc goes to the focused control: the window stays.
    QTest::keyClick(&primera, Qt::Key_Escape);
    EXPECT_TRUE(primera.isVisible());

    QPointer<VentanaDetalle> oculta(&primera);
    QKeyEvent cancela(QEvent::KeyPress, Qt::Key_Cancel, Qt::NoModifier);
    // Key_Cancel is Ctrl+Break: the window is hidden and its shared slot emptied, but it is not
    // deleted, so the pointer is still set after the deferred deletes.
    QApplication::sendEvent(&primera, &cancela);
    borraPendientes();
    ASSERT_FALSE(oculta.isNull());
    EXPECT_FALSE(oculta->isVisible());
    EXPECT_EQ(VentanaDetalle::enInstanciaCompartida<FrmControlDiferenciasTCSTOCK>(), nullptr);

    // The next request gets a fresh window; Ctrl+Pause is Ctrl+Break too.
    FrmControlDiferenciasTCSTOCK &segunda = stockMostrado();
    EXPECT_NE(&segunda, oculta.data());
    // Ctrl+Pause has the same effect.
    QKeyEvent ctrlPausa(QEvent::KeyPress, Qt::Key_Pause, Qt::ControlModifier);
    QApplication::sendEvent(&segunda, &ctrlPausa);
    EXPECT_FALSE(segunda.isVisible());
    EXPECT_EQ(VentanaDetalle::enInstanciaCompartida<FrmControlDiferenciasTCSTOCK>(), nullptr);
}

TEST_F(VentanasDetalle, ClosingAnyWindowOfATypeEmptiesItsSlot)
{
    // The window in the shared slot, shown.
    auto &compartida = VentanaDetalle::instanciaCompartida<FrmControlDiferenciasCBTECTABLE>();
    compartida.Muestra(true);
    // A window of its own, as a voucher link opens one.
    QPointer<FrmControlDiferenciasCBTECTABLE> propia(new FrmControlDiferenciasCBTECTABLE);
    propia->Muestra(true);
    EXPECT_EQ(&VentanaDetalle::instanciaCompartida<FrmControlDiferenciasCBTECTABLE>(), &compartida);

    // Closing the second window deletes it and still empties the slot, though the slot held the
    // other one; that one stays shown, and the next request makes a new window.
    propia->close();
    borraPendientes();
    EXPECT_TRUE(propia.isNull());
    EXPECT_TRUE(compartida.isVisible());
    EXPECT_EQ(VentanaDetalle::enInstanciaCompartida<FrmControlDiferenciasCBTECTABLE>(), nullptr);
    EXPECT_NE(&VentanaDetalle::instanciaCompartida<FrmControlDiferenciasCBTECTABLE>(), &compartida);
}

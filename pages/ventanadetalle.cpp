/*
 * Implements the detail window that its window types share. The constructor builds the browser,
 * the optional toolbar and the find bar from the design, adds the window to a process-wide list
 * that is deleted on quit, and installs an application-wide key filter. A derived window's Mostrar
 * goes through pasosMostrar, which ends by pointing the browser at the page file. Toolbar clicks
 * are routed by ReglasDetalle::AccionBoton. Print and preview share one PDF made by
 * documentoPagina and kept per page layout; descartaDocumento deletes it when a new page is shown
 * or the window is destroyed. Closing and Ctrl+Break both run descarga.
 */
#include "pages/ventanadetalle.h"

#include "platform/browser/findbar.h"
#include "platform/browser/webbrowser.h"
#include "platform/lib/componentes.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/iconos.h"
#include "platform/ui/impresionpdf.h"
#include "platform/ui/printdialogs.h"
#include "platform/ui/twips.h"
#include "startup/inicio.h"
#include "startup/utilidades.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

#include <exception>
#include <optional>
#include <utility>

namespace {

// The windows that exist, so that the ones still open (or hidden with
// Ctrl+Break) go before the program ends.
QList<QPointer<VentanaDetalle>> &ventanas()
{
    // Built on first use. The entries are QPointers, so a deleted window reads as null instead of
    // dangling.
    static QList<QPointer<VentanaDetalle>> lista;
    return lista;
}

// The picture of a toolbar button: the desktop's icon of its action.
QIcon iconoBoton(QWidget &ventana, const char *imagen)
{
    // A row with an icon gets the platform icon, and its SP_CustomBase is never read. A row
    // without one gets the style's standard pixmap.
    static const struct
    {
        const char *imagen;
        std::optional<ui::Icono> icono;
        QStyle::StandardPixmap dibujo;
    } dibujos[] = {
        {"IMG1", ui::Icono::Buscar, QStyle::SP_CustomBase},
        {"IMG2", ui::Icono::VistaPreliminar, QStyle::SP_CustomBase},
        {"IMG3", ui::Icono::Imprimir, QStyle::SP_CustomBase},
        {"IMG4", ui::Icono::ConfigurarPagina, QStyle::SP_CustomBase},
        {"IMG7", ui::Icono::Correo, QStyle::SP_CustomBase},
        {"IMG5", std::nullopt, QStyle::SP_MessageBoxQuestion},
        {"IMG6", std::nullopt, QStyle::SP_DialogCloseButton},
    };
    for (const auto &d : dibujos) {
        if (qstrcmp(d.imagen, imagen) == 0)
            return d.icono ? ui::icono(*d.icono) : ventana.style()->standardIcon(d.dibujo);
    }
    // A name not in the table gives an empty icon, so the button shows no picture.
    return QIcon();
}

// A step whose failure is of no consequence.
template <class F>
void ignorandoErrores(F &&accion)
{
    // Only std::exception is swallowed; any other exception still propagates to the caller.
    try {
        accion();
    } catch (const std::exception &) {
    }
}

} // namespace

// Keyed by the runtime class name of the derived window. The QPointer makes a slot read as empty
// once its window is deleted, and instanciaCompartida checks for that before making a new one.
QHash<QByteArray, QPointer<VentanaDetalle>> &VentanaDetalle::instancias()
{
    static QHash<QByteArray, QPointer<VentanaDetalle>> porTipo;
    return porTipo;
}

VentanaDetalle::VentanaDetalle(const ReglasDetalle::Diseno &diseno) : QWidget(nullptr), m_diseno(diseno)
{
    // An accepted close therefore deletes the window, and the destructor then removes the key
    // filter and the rendered PDF.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QLatin1String(diseno.nombre));
    setWindowTitle(QString::fromUtf8(diseno.caption));
    // The client area at its designed place on the screen.
    setGeometry(QRect(twips::punto(1110, 345), twips::tamano(diseno.anchoCliente, diseno.altoCliente)));
    // The controls exist before Form_Load runs, and before the first resize lays out the browser.
    creaControles();

    // The quit handler is connected once per process, by the first window made. Exchanging the
    // list out first means the loop walks a copy the deletions cannot change, and deleting a
    // window already gone deletes nullptr, which does nothing.
    static bool alSalir = false;
    if (!std::exchange(alSalir, true)) {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] {
            const QList<QPointer<VentanaDetalle>> abiertas = std::exchange(ventanas(), {});
            for (const QPointer<VentanaDetalle> &v : abiertas)
                delete v.data();
        });
    }
    // Pointers of windows already deleted are dropped, so the list does not grow with every window
    // opened and closed.
    ventanas().removeAll(nullptr);
    ventanas().append(this);
    // The window sees every key before the focused control does.
    qApp->installEventFilter(this);
    Form_Load();
}

VentanaDetalle::~VentanaDetalle()
{
    qApp->removeEventFilter(this);
    // Removes the PDF file left by a print or preview, if there is one.
    descartaDocumento();
}

void VentanaDetalle::creaControles()
{
    m_wbExplorer = new WebBrowser(this);
    m_wbExplorer->setObjectName(QStringLiteral("wbExplorer"));
    m_wbExplorer->setGeometry(twips::rect(m_diseno.navegadorLeft, m_diseno.navegadorTop, m_diseno.navegadorAncho,
                                          m_diseno.navegadorAlto));

    // Without a toolbar m_toolbar stays nullptr, and Form_Resize then passes -1 as its height.
    if (m_diseno.conToolbar) {
        m_toolbar = new QToolBar(this);
        m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
        m_toolbar->setGeometry(twips::rect(ReglasDetalle::kToolbarLeft, ReglasDetalle::kToolbarTop,
                                           ReglasDetalle::kToolbarAncho, ReglasDetalle::kToolbarAlto));
        m_toolbar->setIconSize(QSize(24, 24));
        m_toolbar->setMovable(false);
        for (const ReglasDetalle::Boton &b : ReglasDetalle::kBotones) {
            const QString key = QLatin1String(b.key);
            QAction *accion = m_toolbar->addAction(iconoBoton(*this, b.imagen), QString());
            accion->setObjectName(key);
            accion->setData(key);
            accion->setToolTip(QString::fromUtf8(b.ayuda));
            // The key is captured by value, so each action reports its own key.
            connect(accion, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        }
    }

    // The find bar is a child of the window and not of the browser, and colocaBarraBuscar places
    // it over the browser. It starts hidden.
    m_barraBuscar = new FindBar(m_wbExplorer, this);
}

void VentanaDetalle::Form_Load()
{
    if (m_diseno.iniciaSistema) {
        QString sinCadena;
        IniciaSistema(false, QString(), sinCadena, 3);
    }
    gFunciones->PreparaFormulario(this);
}

bool VentanaDetalle::pasosMostrar(const QString &caption, const std::function<bool(const QString &)> &hoja,
                                  const std::function<void(const QString &)> &generar)
{
    bool usable = false;
    // m_carpeta is set even when the folder is not usable, so a later Muestra(false) warns about
    // that folder.
    m_carpeta = ReglasDetalle::CarpetaPagina(m_diseno.carpeta, usable);
    if (!usable)
        return false;
    m_archivoPagina = m_carpeta + QLatin1String(m_diseno.archivoPagina);
    // Without a prefix, the title set by the constructor from the design stays.
    if (m_diseno.prefijoCaption)
        setWindowTitle(caption);
    if (!hoja(m_carpeta))
        return false;
    if (generar)
        generar(m_archivoPagina);
    MostrarHTML(m_archivoPagina);
    return true;
}

QString VentanaDetalle::captionComprobante(const QString &iTc, const QString &iSucursal, const QString &iNumero,
                                           const QString &iLetra) const
{
    // A design without a prefix gives an empty prefix.
    return ReglasDetalle::Caption(QString::fromUtf8(m_diseno.prefijoCaption ? m_diseno.prefijoCaption : ""), iTc,
                                  iSucursal, iNumero, iLetra);
}

void VentanaDetalle::MostrarHTML(const QString &ruta)
{
    // The full-screen and theater-mode properties of the classic control
    // have no counterpart: the browser always fills its place.
    descartaDocumento();
    // WebBrowser::navigate ignores addresses that are not local. It holds the address until its
    // engine exists or a load under way has ended.
    ignorandoErrores([&] {
        m_wbExplorer->navigate(QUrl::fromLocalFile(QFileInfo(ruta).absoluteFilePath()).toString());
    });
}

void VentanaDetalle::Muestra(bool mostrado)
{
    // On failure the window is not shown.
    if (!mostrado) {
        AvisoCarpetaTemporal(m_carpeta);
        return;
    }
    // Raising and activating also bring a shared window that is already open to the front.
    show();
    raise();
    activateWindow();
}

void VentanaDetalle::Toolbar1_ButtonClick(const QString &Key)
{
    switch (ReglasDetalle::AccionBoton(Key)) {
    case ReglasDetalle::Accion::Imprimir:
        imprimir();
        break;
    case ReglasDetalle::Accion::BuscarTexto:
        buscarTexto();
        break;
    case ReglasDetalle::Accion::VistaPreliminar:
        vistaPreliminar();
        break;
    case ReglasDetalle::Accion::ConfigurarImpresora:
        configurarImpresora();
        break;
    case ReglasDetalle::Accion::Mail:
        botonMail();
        break;
    case ReglasDetalle::Accion::Salir:
        close();
        break;
    case ReglasDetalle::Accion::Nada:
        break;
    }
}

QPrinter &VentanaDetalle::impresora()
{
    // Made lazily, at high resolution, and kept for the window's life, so page set-up choices
    // carry over to later prints and previews.
    if (!m_impresora)
        m_impresora = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_impresora;
}

void VentanaDetalle::descartaDocumento()
{
    if (!m_documento.isEmpty())
        QFile::remove(m_documento);
    m_documento.clear();
}

QString VentanaDetalle::documentoPagina()
{
    const QPageLayout pagina = impresora().pageLayout();
    // The cache is used only when the layout is unchanged and the file still exists. A preview
    // followed by a print reuses one file; new margins from page set-up give a non-equivalent
    // layout and a new render.
    if (!m_documento.isEmpty() && pagina.isEquivalentTo(m_paginaDocumento) && QFileInfo::exists(m_documento))
        return m_documento;
    descartaDocumento();
    // Each document gets a name of its own: a preview may still hold the
    // one before.
    const QString ruta = m_archivoPagina + QStringLiteral(".%1-%2.pdf").arg(QCoreApplication::applicationPid()).arg(++m_documentos);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // printToPdf answers at once with false when another print is under way, so terminado is
    // checked before the nested loop is entered.
    QEventLoop espera;
    bool terminado = false;
    bool ok = false;
    QPointer<WebBrowser> navegador(m_wbExplorer);
    // If the browser is destroyed during the wait, the loop quits and ok stays false.
    connect(m_wbExplorer, &QObject::destroyed, &espera, &QEventLoop::quit);
    m_wbExplorer->printToPdf(ruta, pagina, [&](bool resultado) {
        ok = resultado;
        terminado = true;
        espera.quit();
    });
    if (!terminado && navegador)
        espera.exec();
    QGuiApplication::restoreOverrideCursor();
    // Both the engine's result and the file on disk are required.
    if (!ok || !QFileInfo::exists(ruta))
        return QString();
    m_documento = ruta;
    m_paginaDocumento = pagina;
    return m_documento;
}

void VentanaDetalle::imprimir()
{
    // The print dialog comes before the render, so a cancel costs nothing. The flag blocks a
    // second print or preview while the nested loop of documentoPagina runs.
    if (m_imprimiendo || !ui::printDialogs().print(impresora(), this))
        return;
    m_imprimiendo = true;
    // The window can be deleted while the render's loop or the print runs. After that, no member
    // may be touched.
    QPointer<VentanaDetalle> self(this);
    // The same document the preview shows: written as it is to a PDF file,
    // handed to the print system for a printer.
    const QString documento = documentoPagina();
    QString error;
    // When there is no document, imprimePdf is not called, error stays empty and the generic
    // message is shown.
    const bool ok = !documento.isEmpty() && ui::imprimePdf(documento, impresora(), &error);
    if (!self)
        return;
    m_imprimiendo = false;
    if (!ok)
        ui::MsgBox(error.isEmpty() ? QStringLiteral("No se pudo imprimir la página.")
                                   : QStringLiteral("No se pudo imprimir la página.\n") + error,
                   ui::vbOKOnly + ui::vbExclamation, QStringLiteral("Aviso al operador..."));
    // Emitted for both outcomes.
    emit impresionTerminada(ok);
}

void VentanaDetalle::vistaPreliminar()
{
    if (m_imprimiendo)
        return;
    m_imprimiendo = true;
    const QString documento = documentoPagina();
    m_imprimiendo = false;
    if (documento.isEmpty()) {
        ui::MsgBox(QStringLiteral("No se pudo preparar la vista preliminar."), ui::vbOKOnly + ui::vbExclamation,
                   QStringLiteral("Aviso al operador..."));
        return;
    }
    ui::AccionesVista acciones;
    acciones.imprimir = [this] { imprimir(); };
    acciones.configurar = [this]() -> QString {
        // Read before page set-up, because documentoPagina replaces m_documento when the layout
        // changed.
        const QString antes = m_documento;
        if (!configurarImpresora())
            return QString();
        const QString nuevo = documentoPagina();
        // Gives "" when set-up is cancelled, when the layout is unchanged or when the render
        // fails. Otherwise it gives the newly numbered file.
        return nuevo == antes ? QString() : nuevo;
    };
    ui::printDialogs().previewPdf(documento, this, acciones);
}

bool VentanaDetalle::configurarImpresora()
{
    // The page set-up changes the layout of the window's printer, and documentoPagina compares
    // against that layout.
    return ui::printDialogs().pageSetup(impresora(), this);
}

void VentanaDetalle::buscarTexto()
{
    ignorandoErrores([this] {
        // The browser takes the focus first, and opening the bar then moves it to the bar's text
        // box.
        m_wbExplorer->setFocus();
        m_barraBuscar->open();
        colocaBarraBuscar();
    });
}

void VentanaDetalle::colocaBarraBuscar()
{
    const QSize tam = m_barraBuscar->sizeHint();
    // The width is the bar's hint, but at least 320 and never wider than the browser. A hint of
    // 250 with an 800-wide browser gives 320; with a 300-wide browser it gives 300.
    const int ancho = std::min(std::max(tam.width(), 320), m_wbExplorer->width());
    // right() + 1 - ancho is the left edge that puts the bar's right edge on the browser's right
    // edge.
    m_barraBuscar->setGeometry(m_wbExplorer->geometry().right() + 1 - ancho, m_wbExplorer->y(), ancho,
                               tam.height());
}

void VentanaDetalle::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void VentanaDetalle::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Restoring a minimised window lays the browser out again.
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void VentanaDetalle::Form_Resize()
{
    // While minimised, the layout is skipped; changeEvent runs it again on restore.
    if (isMinimized())
        return;
    ignorandoErrores([this] {
        // The size comes from the frame size and the toolbar height, or -1 without a toolbar. The
        // browser keeps its top and starts at the left edge.
        const QSize tam =
            ReglasDetalle::TamanoNavegador(frameGeometry().size(), m_toolbar ? m_toolbar->height() : -1);
        m_wbExplorer->setGeometry(0, m_wbExplorer->y(), tam.width(), tam.height());
        colocaBarraBuscar();
    });
}

bool VentanaDetalle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        // The filter is on the application, so it sees keys for every window. Each open window
        // handles only the keys of widgets inside itself.
        if (w && w->window() == this) {
            const auto *tecla = static_cast<QKeyEvent *>(event);
            const bool ctrl = tecla->modifiers() & Qt::ControlModifier;
            // Ctrl+Break: the keyboard's Cancel key.
            if (tecla->key() == Qt::Key_Cancel || (ctrl && tecla->key() == Qt::Key_Pause)) {
                descarga();
                // Returning true consumes the key, so the focused control never gets it.
                return true;
            }
            // The browser's own find box.
            if (ctrl && tecla->key() == Qt::Key_F) {
                buscarTexto();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VentanaDetalle::closeEvent(QCloseEvent *event)
{
    // Closing unloads as Ctrl+Break does. Accepting the event then lets WA_DeleteOnClose delete
    // the window, whereas Ctrl+Break leaves it loaded but hidden.
    descarga();
    event->accept();
}

void VentanaDetalle::descarga()
{
    // Each step has its own guard, so a failure in one does not skip the others.
    ignorandoErrores([this] { liberaRecursos(); });
    ignorandoErrores([this] { hide(); });
    // The slot of the window's type is emptied even when it holds another
    // window of that type.
    ignorandoErrores([this] { instancias().remove(QByteArray(metaObject()->className())); });
}

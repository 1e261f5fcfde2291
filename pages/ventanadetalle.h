#pragma once

#include "pages/reglasdetalle.h"

#include <QHash>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class FindBar;
class QPrinter;
class QToolBar;
class WebBrowser;

// The common shape of the detail windows: a top-level window with the
// embedded browser `wbExplorer` showing one page file, the toolbar
// `Toolbar1` (print, preview, page set-up, find, mail, close) where the
// design has one, the load, resize, key and unload handling, and one shared
// instance per window type. Each window type derives from it and adds its
// public Mostrar.
class VentanaDetalle : public QWidget
{
    Q_OBJECT

public:
    ~VentanaDetalle() override;

    // The shared instance of a window type: created on the first request and
    // handed to every caller until its slot is emptied (the window is
    // unloaded, or hidden with Ctrl+Break).
    template <class T>
    static T &instanciaCompartida()
    {
        QPointer<VentanaDetalle> &slot = instancias()[QByteArray(T::staticMetaObject.className())];
        if (!slot)
            slot = new T;
        return static_cast<T &>(*slot);
    }
    // The window in a type's slot, nullptr when it is empty.
    template <class T>
    static T *enInstanciaCompartida()
    {
        return static_cast<T *>(instancias().value(QByteArray(T::staticMetaObject.className())).data());
    }

    // After Mostrar: a Mostrar that succeeded shows the window modeless;
    // one that failed tells the operator that the temporary folder cannot be
    // written and leaves the window hidden.
    void Muestra(bool mostrado);

    // A click on the toolbar button with this key (any letter case).
    void Toolbar1_ButtonClick(const QString &Key);

    WebBrowser *wbExplorer() const { return m_wbExplorer; }
    // nullptr in a window without a toolbar.
    QToolBar *Toolbar1() const { return m_toolbar; }
    FindBar *barraBuscar() const { return m_barraBuscar; }
    // The folder of the page and the page path of the last Mostrar.
    const QString &carpetaTemporal() const { return m_carpeta; }
    const QString &archivoPagina() const { return m_archivoPagina; }
    // The window's printer: the print and preview buttons use it, the page
    // set-up button sets it up for the prints that follow.
    QPrinter &impresora();
    // The page shown as a PDF document on the paper and margins of the
    // window's printer: rendered once and kept until the page or the page
    // set-up changes, so that the preview shows what the print gives. ""
    // when the browser could not render it.
    QString documentoPagina();

signals:
    // A print of the page ended (false: the browser could not print it).
    void impresionTerminada(bool ok);

protected:
    explicit VentanaDetalle(const ReglasDetalle::Diseno &diseno);

    // The steps of Mostrar: folder and page path, the caption (when the
    // design has a prefix), the style sheet that `hoja` writes into the
    // folder, the page that `generar` writes at the path (when given), and
    // the browser pointed at the page. False when the folder cannot be had
    // or the sheet cannot be written; the steps after that do not run.
    bool pasosMostrar(const QString &caption, const std::function<bool(const QString &carpeta)> &hoja,
                      const std::function<void(const QString &ruta)> &generar);

    // The caption of a voucher: the design's prefix, then the voucher.
    QString captionComprobante(const QString &iTc, const QString &iSucursal, const QString &iNumero,
                               const QString &iLetra) const;

    // The "MAIL" button: nothing, except in the account window.
    virtual void botonMail() {}
    // The first unload step of a window that holds resources of its own.
    virtual void liberaRecursos() {}

    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    static QHash<QByteArray, QPointer<VentanaDetalle>> &instancias();

    void creaControles();
    void Form_Load();
    void Form_Resize();
    // Hides the window and empties its type's slot; the window stays loaded.
    void descarga();
    void MostrarHTML(const QString &ruta);

    void imprimir();
    void vistaPreliminar();
    // False when the operator cancelled.
    bool configurarImpresora();
    void buscarTexto();
    // The find bar over the top right corner of the browser.
    void colocaBarraBuscar();
    // Forgets the rendered document (a new page, a new page set-up).
    void descartaDocumento();

    const ReglasDetalle::Diseno &m_diseno;
    QString m_carpeta;
    QString m_archivoPagina;
    WebBrowser *m_wbExplorer = nullptr;
    QToolBar *m_toolbar = nullptr;
    FindBar *m_barraBuscar = nullptr;
    std::unique_ptr<QPrinter> m_impresora;
    bool m_imprimiendo = false;
    QString m_documento;       // the rendered page, "" when there is none
    QPageLayout m_paginaDocumento;
    int m_documentos = 0;      // documents rendered, for their file names
};

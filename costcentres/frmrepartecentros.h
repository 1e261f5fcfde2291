#pragma once

#include "costcentres/clsrepartecentros.h"
#include "costcentres/edicionrepartecentros.h"
#include "platform/db/recordset.h"
#include "platform/lib/errinfo.h"
#include "platform/text/variant.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class FrmModifAutoCC;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ClassicFrame;
class WebBrowser;

// The program's main window: filters over the accounting-entry lines, the
// choice between lines without and with a cost-centre distribution, and the
// list page in the embedded browser. Creating it starts the run; closing it
// ends the run and the program.
class FrmReparteCentros : public QMainWindow
{
    Q_OBJECT

public:
    explicit FrmReparteCentros(QWidget *parent = nullptr);
    ~FrmReparteCentros() override;

    // Shows the window as the program opens it: maximised, and kept so on a
    // window manager through minimise and restore.
    void Abrir();

    // Checks the filter field being left (sets CampoInvalido).
    void CampoValida(QLineEdit *Texto);
    // Refresh ([F9]): writes the list page from the filters and shows it. A
    // refresh asked for while one is running is done once that one ends; one
    // asked for while a line edit or a run is under way is not done (they
    // reload the list themselves when they end).
    void CmdActualizar_Click();
    // The list writer; its pSelect holds the query of the last list.
    clsReparteCentros &ListadoHTML();
    // True while a line edit or an apply-to-group run is under way: a second
    // one, a refresh or a link click is not started meanwhile.
    bool ocupado() const { return m_ocupado; }

    // Shows a dialog of the window's main task modally (the distribution
    // editor, the distribution-code dialog); returns when the dialog hid
    // itself or was closed. Tests answer the dialogs through their own
    // function; an empty function restores exec(). Returns the previous one.
    using MuestraModal = std::function<void(QDialog &)>;
    static MuestraModal setMuestraModal(MuestraModal muestra);
    // The distribution editor window for one line.
    static std::unique_ptr<EditorLinea> NuevoEditorVentana(QWidget *parent);
    // Shown when there is no private temporary folder for the list page.
    static QString MensajeSinCarpetaTemporal();

    // Shows one accounting entry of MV_ASIENTOS in the report engine's
    // preview with the report "Asientos": its voucher key (trimmed), its
    // operating month and entry number (whole numbers), its period (any
    // value). Number 0 when shown; otherwise the engine's failure, for the
    // caller's handling.
    ErrInfo ImprimirAsientos(const QString &TC, const QString &Sucursal, const QString &Numero, const QString &letra,
                             const QString &Mes_Operativo, const QString &AsientoActual, const Variant &Periodo);

    // Controls and state, for the window's other handlers and for tests.
    const QList<QLineEdit *> &txtFields() const { return m_txtFields; }
    QRadioButton *optSinCC() const { return m_optSinCC; }
    QRadioButton *optConCC() const { return m_optConCC; }
    QPushButton *cmdOjito() const { return m_cmdOjito; }
    WebBrowser *wbExplorer() const { return m_wbExplorer; }
    const QString &CarpetaListado() const { return m_carpetaListado; }
    const QString &ArchivoListado() const { return m_archivoListado; }
    bool CampoInvalido() const { return m_campoInvalido; }
    qint16 CampoActual() const { return m_campoActual; }

signals:
    // A link of the list page was dealt with (edited, refused or ignored).
    void enlaceAtendido();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void creaControles();
    void Form_Load();
    void Form_Resize();
    void Form_Unload();

    void AbrirTabla(const QString &tabla);
    void AsignarDatos();
    void MostrarHTML(const QString &ruta);
    static QString TituloListado();

    void cmdCCGlobal_Click();
    // The refresh itself, also for the line edit and apply to group.
    void refresca();
    // [F9]: each date filter checked as when it is left; the first that is
    // no date says so and takes the focus.
    bool FechasValidas();
    std::optional<DistribucionElegida> PideDistribucion();
    // A line edit or a run ended: a close asked for meanwhile is done now.
    void alTerminarTarea();
    void cmdClose_Click();
    void optVerCC_Click();
    void ConsultarCampo();

    bool teclaVentana(int key);
    void txtFields_GotFocus(int index);
    void txtFields_LostFocus(int index);
    bool txtFields_KeyDown(int index, int key);
    bool txtFields_KeyPress(int index, const QString &texto);

    // The handler of a link the operator clicked on the list page; an empty
    // function lets the browser load the address.
    std::function<void()> wbExplorer_BeforeNavigate2(const QUrl &url);

    ado::Recordset RsVentana;
    QString TablaAsientos;
    qint16 m_campoActual = 0;
    bool m_campoInvalido = false;
    QString m_carpetaListado;
    QString m_archivoListado;
    std::unique_ptr<clsReparteCentros> m_listadoHTML;
    EdicionReparteCentros m_edicion;
    // Kept hidden after Cancelar, so the next run shows what was entered.
    std::unique_ptr<FrmModifAutoCC> m_frmModifAutoCC;
    bool m_ocupado = false;

    bool m_refrescando = false;
    bool m_refrescoPendiente = false;
    bool m_cierrePendiente = false;
    bool m_descargado = false;

    ClassicFrame *m_frmEncabezado = nullptr;
    QPushButton *m_cmdCCGlobal = nullptr;
    QPushButton *m_cmdOjito = nullptr;
    QPushButton *m_cmdActualizar = nullptr;
    QPushButton *m_cmdClose = nullptr;
    ClassicFrame *m_frame1 = nullptr;
    QRadioButton *m_optSinCC = nullptr;
    QRadioButton *m_optConCC = nullptr;
    QRadioButton *m_optVerCC = nullptr;
    QList<QLineEdit *> m_txtFields;
    WebBrowser *m_wbExplorer = nullptr;
    QLabel *m_panelEstado = nullptr;
};

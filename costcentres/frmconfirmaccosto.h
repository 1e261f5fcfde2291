#pragma once

#include "costcentres/confirmaccosto.h"

#include <QDialog>
#include <QString>

class FlexGrid;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The distribution editor of one accounting-entry line: a modal window with
// the line's cost-centre rows in a grid, edited through a floating cell
// editor. Callers use one instance per line: create it (which reads the
// distribution codes), fill it with CargarCcostos or CargarCcostosEdit, set
// LblTitulo, show it modally with exec() (which returns when the editor
// hides itself or is closed) or call CmdAceptar_Click without showing it,
// read gCancelar, take SCriptCCosto, and release it.
//
// The load and script operations throw ErrorEditorCCosto for an error that
// the caller's handler reports; the window's own events never throw.
class FrmConfirmaCCosto : public QDialog
{
    Q_OBJECT

    ConfirmaCCosto m_logica; // declared first: the public variables refer to it

public:
    explicit FrmConfirmaCCosto(QWidget *parent = nullptr);
    ~FrmConfirmaCCosto() override;

    // --- public variables ---------------------------------------------------
    bool &gCancelar;
    bool &gHayCCostos;
    QString &CuentaCC;

    // --- controls -----------------------------------------------------------
    QLabel *LblTitulo = nullptr;
    QLabel *lblCuenta = nullptr;
    // The line amount as text; percentages apply to it.
    QLabel *lblImporte = nullptr;
    QFrame *Line1 = nullptr;
    QComboBox *cboTablasDist = nullptr;
    FlexGrid *FgCCosto = nullptr;
    QLineEdit *txtEdit2 = nullptr;
    QPushButton *CmdAceptar = nullptr;
    QPushButton *CmdConsultar = nullptr;
    QPushButton *cmdCancelar = nullptr;
    QLabel *LblMensaje = nullptr;

    // --- operations -----------------------------------------------------------
    // The accept step ("[F2]  Aceptar"); the window hides itself when the
    // grid passes, and shows the failed check's message otherwise, also when
    // it was never shown.
    void CmdAceptar_Click();
    bool Validato(Currency &Porc, Currency &Importe);
    void Inicializa();
    void AbrirRecordset(const QString &lTablaActiva);
    // The [F5] lookup on a cost-centre cell.
    void CmdConsultar_Click();
    bool Pideconfirmacion();
    bool CargarCcostos(const QString &Cuenta, Currency Importe, const QString &Dist = QString(),
                       const QString &CCostoActual = QString());
    void MSFLEX_InicializaCC();
    QString SCriptCCosto(const QString &Periodo, const QString &NumeroAsiento, const QString &DH,
                         const QString &TipoReg, const QString &Moneda, const QString &Fecha,
                         const QString &Secuencia);
    void CargarCcostosEdit(ado::Recordset &Rs);

    // "[ESC] Cancelar": gCancelar True and the window hidden.
    void cmdCancelar_Click();

    // The editor's rules and grid, for tests and the window's own use.
    ConfirmaCCosto &logica() { return m_logica; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void creaControles();
    void fijaAnchos();
    // The captions and the open editor's text go to the rules before they
    // run; the grid, list, labels and editor show what they left.
    void haciaLogica();
    void desdeLogica();
    template <class F>
    auto sincronizado(F &&f) -> decltype(f());
    // Runs an event handler; an error is reported, never thrown on.
    template <class F>
    void protegido(const QString &rutina, F &&f);

    bool teclaDeVentana(int key);
    bool teclaEditor(QKeyEvent *event);
    void editorKeyDown(int key);
    void editKeyCode(int key);
    void seleccionaRechazado();
    void abreEditor(int keyAscii);
    void grillaCeldaCambiada(int row, int col);
    void grillaGotFocus();
    void grillaTecla(int key, bool *handled);
    void editorPierdeFoco();
    void pintaEditor(bool conFoco);

    bool m_sincronizando = false;
    bool m_sinValidar = false;
};

#pragma once

#include "platform/ui/closewhenidle.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class WebBrowser;
struct TextosEnvio;
namespace mail {
class SmtpMail;
}

// The mail and WhatsApp send form. Its window is loaded on first use
// (instancia()) and unloaded when it closes; what callers set and what the
// form keeps between loads lives in gEnviar (sending/logicaenviar.h).
class FrmEnviar : public QWidget
{
    Q_OBJECT

public:
    // The loaded form, loading it (Form_Load) when it is not.
    static FrmEnviar &instancia();
    // True while the form is loaded.
    static bool cargado();

    // Prepares the default form for mailing the HTML page `Arch` and shows
    // it without blocking: MostrarAntes set, the page previewed, the
    // recipient the Mail of the MA_CUENTASADIC row of `Cuenta` ("" when
    // none), the sender the email_usuario of the login user's ta_usuarios
    // row, the message the page's lines joined without line breaks, the
    // attachments `Arch` + ";", and the mail path's style sheet written. An
    // empty `Arch` stops before the message (nothing shown). Loads the form
    // when it is not loaded. A failing lookup, read or sheet ends it where
    // it stands; the failure is not raised.
    static void EnviarMail_Especial(QString &Cuenta, QString &Arch);

    // Mails one voucher (type `TC`, number `IdComprobante`: branch 4,
    // number 8, letter 1) to the contacts of `Cuenta` through the mail
    // profile of v_ma_email whose codigoactivador holds the type: printed
    // into the configured attachment format in a new work folder, then sent
    // at once (SinConfirmacion) or after the operator has seen the form.
    // Without an active profile nothing happens, unless `ForzarEnvio`, which
    // always shows the form and sets the caller's `PorPantalla` false.
    // `PorPantalla` previews the voucher and mails nothing. A blank `Cuenta`
    // comes back as the voucher number; `TC` comes back fitted for the
    // vouchers that are not receipts or payments. A call made while another
    // one waits on the shown form returns at once and changes nothing.
    static void VerificaeMail(QString &Cuenta, QString &TC, QString &IdComprobante, bool &PorPantalla,
                              bool ForzarEnvio = false);
    static void VerificaeMail(QString &Cuenta, QString &TC, QString &IdComprobante);

    // --- events -----------------------------------------------------------
    void Form_KeyDown(int KeyCode);
    void optMetodoEnvio_Click(int Index);
    void CmdConsultar_Click();
    void cmdConsultarContacto_Click();
    void cmdBrowse_Click();
    void CmdAbrir_Click();
    void cmdExit_Click();
    void cmdSalir_Click();
    // The send command ("[F2] Enviar Email"): one send run; an error that
    // leaves the run closes the progress notice, shows its message and the
    // common error dialog, whose Retry runs the whole run again.
    void cmdSend_Click();
    void cmdEnviarWhatsapp_Click();
    void cmdPegar_Click();
    void CmdBuscar_Click();
    void cmdAbrirImg_Click();
    void imglogo_DblClick();

    // --- public operations ------------------------------------------------
    // Re-reads the message box's text (last message, else the signature).
    void CargaMensaje();
    void AbrirAdjunto(const QString &QueArchivo, bool MostrarVentana);
    QString ColorARGB(const QString &Color) const;
    void Rtf_Html_EliminarTemp(const QString &Ruta) { Q_UNUSED(Ruta) }
    // Adds the send log's row of what the form holds; true when written.
    bool RegistrarEnvio(bool HayError, const QString &TextoError = QString(), const QString &CodigoActivador = QString(),
                        bool esWhatsapp = false);
    void ActualizaContestado(const QString &Usuario, const QString &UIDL, const QString &CuentaEmail);
    // One send run over what the form holds: the message stored as the
    // user's last one, one connection, then one mail per recipient of the
    // Para box ("Seleccion Multiple": each chosen address; a text with ";":
    // each part; else the box as typed), each mail logged through
    // EnvioCorrecto or EnvioFallido. At the end pSalir is set, and a form
    // shown before (MostrarAntes) stores the sender and closes. However the
    // run ends, the send button is enabled again and the pointer is the
    // normal one, ready for another try. True when the run got to its end;
    // false when it ended early (no mail object, no connection, a refused
    // single recipient, an error of the mail object, shown to the
    // operator). Errors of the routines it calls (log, upload) are raised
    // to the caller.
    bool EnviarKorvexo();
    // A new mail object, or nullptr when there is none.
    static std::unique_ptr<mail::SmtpMail> getKorvexo();

    // Loads and shows the picture of a file; false when it cannot be read
    // (told to the operator; the picture is cleared).
    bool AsignarFoto(const QString &Imagen);
    // Makes, uploads and records the thumbnail of Tmp; Tmp becomes its path.
    void GeneraThumb(QString &Tmp, const QString &ID);

    // --- send outcome (called by the mail send run) -------------------------
    void EnvioCorrecto();
    // A mail the server did not take: the common failure text, followed on a
    // line of its own by the mail object's account of it (`detalle`, the
    // refused address or the stalled step) when there is one.
    void EnvioFallido(const QString &detalle = QString());
    // A mail that may have gone: the server took it whole and the link
    // broke, or its confirmation did not come in time, before it confirmed
    // it. Told as such (a form not shown tells it at the end of its run),
    // logged with a state of its own.
    void EnvioIncierto(const QString &detalle);
    void InformarErrorEnvio(const QString &texto);
    // What the last run of a form not shown (MostrarAntes not set) has to
    // tell of its mails, one entry per mail that did not go or may have
    // gone: the recipient and the server's account.
    QStringList AvisosDeLaCorrida() const;
    void MostrarProgreso(qint32 valor);
    void AgregarEstado(const QString &texto);

    // --- controls -----------------------------------------------------------
    QGroupBox *Frame1 = nullptr;
    QRadioButton *optMetodoEnvio[2] = {nullptr, nullptr};
    QLabel *LblMailWSapp = nullptr;
    QGroupBox *Frame5 = nullptr;
    // The text boxes found by their data field: De, Para, Asunto, Mensaje
    // and the hidden RutaImagen.
    QList<QWidget *> txtfields;
    QPushButton *cmdSend = nullptr;
    QPushButton *CmdConsultar = nullptr;
    QPushButton *cmdExit = nullptr;
    QGroupBox *Frame3 = nullptr;
    QLineEdit *txtAttach = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QPushButton *CmdAbrir = nullptr;
    // Made when a preview is shown; null until then.
    WebBrowser *WebBrowser1 = nullptr;
    QGroupBox *Frame4 = nullptr;
    QLabel *lblProgress = nullptr;
    QListWidget *lstStatus = nullptr;
    QGroupBox *frameWhatsapp = nullptr;
    QLineEdit *txtParaWhatsapp = nullptr;
    QPlainTextEdit *txtMensajeWhatsapp = nullptr;
    QPushButton *cmdEnviarWhatsapp = nullptr;
    QPushButton *cmdConsultarContacto = nullptr;
    QPushButton *cmdSalir = nullptr;
    QPushButton *cmdPegar = nullptr;
    QPushButton *CmdBuscar = nullptr;
    QPushButton *cmdAbrirImg = nullptr;
    QLabel *PicLogo = nullptr;
    // imglogo: the current picture and its tooltip.
    QImage imglogo;
    QString imglogoToolTip;
    QGroupBox *frmEspera = nullptr;

    // The text of a box found by its data field, and setting it.
    QString campo(const QString &dataField) const;
    void ponCampo(const QString &dataField, const QString &texto);
    // The browser is part of the layout (shown).
    bool vistaPreviaVisible() const;
    // The message box's height in twips.
    int altoMensajeTwips() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    FrmEnviar();
    void Form_Load();
    void Form_Unload();
    void Descargar();
    void CargarCuentaCorreo();
    TextosEnvio textos() const;
    QWidget *control(const QString &dataField) const;
    void construyeControles();
    void guardaImagenTemporal(const QString &ID, QString &ruta);
    void agregaLink();
    // Composes and sends one mail to the Para box; false when the run must
    // end (a refused single recipient).
    bool enviaUnCorreo(mail::SmtpMail &correo);
    void subeAdjuntosDelLink();
    // Tells that a message (`que`: what became of it) has no row in the
    // send log.
    void avisaSinFila(const QString &que);

    // A send or an upload under way: the form closes after it.
    CloseWhenIdle m_cierre{this};
    // The mails of this run that a form not shown tells at its end.
    QStringList m_avisos;
};

#pragma once

#include "platform/lib/autoinstance.h"
#include "platform/text/variant.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The texts of the send form's boxes that the send log reads.
struct TextosEnvio
{
    QString De;
    QString Para;
    QString Asunto;
    QString Mensaje;
    QString Adjunto;
    QString ParaWhatsapp;
    QString MensajeWhatsapp;
};

// What the send form knows and does apart from its controls: the callers'
// public variables, the sender account, the lookups, the send log, the
// WhatsApp address and the upload of a file to the document server. One
// default instance, gEnviar, lives for the whole run: closing the form keeps
// it, loading the form resets what loading resets.
class LogicaEnviar
{
public:
    // --- public variables, in declaration order --------------------------
    QString IdEvento;
    bool desdeTablero = false;
    QString NroOT;
    bool seEnvio = false;
    bool MostrarAntes = false;
    QString ArchivoWeb;
    QString TC;
    QString IdComprobante;
    QString Cuenta;
    bool EnvioManual = false;
    QString archAdjunto;
    QString pTC;
    QString pIDCPTE;
    bool pSalir = false;

    // --- loading ----------------------------------------------------------
    // The chosen addresses back to one empty element (index 0).
    void ReiniciaDestinatarios();
    // A report file given as attachment (".RPT" in its name, any case) is
    // exported to a fresh temporary PDF, which becomes archAdjunto. True
    // when archAdjunto was replaced.
    bool ConvierteAdjuntoReporte();
    // The message box's text after loading: `actual` when it is not blank;
    // else the user's last message (the ValorAux of "UM_" + user + program);
    // else CR LF CR LF + the setting "Nombre".
    QString CargaMensaje(const QString &actual) const;
    // The sender account: the user's row of ta_usuarios (port by kind), the
    // settings for what is missing, the automatic account when no user name
    // is found, "eMail_De" for the default sender. PuertoCorreo keeps an
    // earlier load's value unless something sets it. A failure ends the
    // routine where it happens and gives false.
    bool CargarCuentaCorreo();

    // --- lookups and attachments -----------------------------------------
    // The recipient lookup over vt_e_mail (multiple choice): the text for
    // "Para": the one address, "Seleccion Multiple" for two or more (kept
    // in DestinatariosSeleccionados from index 1), "" for none (the list
    // then keeps what it held).
    QString ConsultaDestinatarios();
    // The contact lookup over the account's contacts: the chosen phone, ""
    // for none.
    QString ConsultaContacto();
    // The attachment text with the dialog's parts added: one part is a path;
    // more parts are a folder and file names in it.
    static QString AgregaAdjuntos(const QString &actual, const QStringList &partes);
    // Opens the attachment text through the desktop (a text with a blank and
    // no double quote goes in double quotes): style 6 when `MostrarVentana`,
    // else 0.
    static void AbrirAdjunto(QString QueArchivo, bool MostrarVentana);

    // --- send log ----------------------------------------------------------
    // Adds one row to v_ma_emailmov: the mail row or, with `esWhatsapp`, the
    // WhatsApp row; Status "OK", or `TextoError` when `HayError`. A failing
    // step asks the error dialog (routine "RegistrarEnvio"), which names the
    // message and what became of it. True when the row was written.
    bool RegistrarEnvio(const TextosEnvio &textos, bool HayError, const QString &TextoError = QString(),
                        const QString &CodigoActivador = QString(), bool esWhatsapp = false);
    // Marks the logged mails of `UIDL` as answered by `Usuario`; nothing for
    // a blank UIDL.
    void ActualizaContestado(const QString &Usuario, const QString &UIDL, const QString &CuentaEmail);
    // The log's Para of a WhatsApp row: the typed number without blanks, "-"
    // and "/", cleaned.
    static QString ParaRegistroWhatsapp(const QString &numero);
    // Two or more addresses chosen in the recipient lookup.
    bool VariosDestinatarios() const { return DestinatariosSeleccionados.size() > 2; }

    // --- WhatsApp ----------------------------------------------------------
    // The number sent to the service: without blanks, "-", "/" and "+",
    // cleaned, "549" put in front when it does not start so, then "+".
    static QString NumeroWhatsapp(const QString &numero);
    // The text percent-encoded as UTF-8 (unreserved characters kept), each
    // line end (CR LF, CR or LF) as one "%0A" and a blank as "%20".
    static QString TextoWhatsapp(const QString &texto);
    // "https://" + host + "/send?phone=" + number + "&text=" + text.
    static QString DireccionWhatsapp(const QString &numero, const QString &texto);
    // The switch to WhatsApp: archAdjunto uploaded by its kind (a voucher's
    // PDF, the first of several pages, or a PDF under the date name). After
    // it, falloSubida() tells why a document that was to go has no link.
    void SubeAdjuntoAlCambiar();
    // The WhatsApp message composed from the subject and the link.
    QString MensajeWhatsapp(const QString &asunto) const;

    // --- upload --------------------------------------------------------------
    // Uploads a copy of `archivoOriginal` to the document server's web folder
    // and sets LinkArchivoWeb to its link ("" when nothing could be
    // uploaded; falloSubida() then tells why, when a transfer was tried).
    // `NombreArchivo` and `ext` are defaulted and cleaned in place. Always
    // returns "".
    QString uploadAdjuntoWeb(const QString &archivoOriginal, QString &NombreArchivo, QString &ext,
                             bool MantenerNombre = false);
    QString uploadAdjuntoWeb(const QString &archivoOriginal, const QString &NombreArchivo = QString(),
                             const QString &ext = QStringLiteral("pdf"), bool MantenerNombre = false);
    // The upload name: name + "_" + the server's clock as yyyyMMddhhmmss +
    // "_" + `propia` + "." + ext; with `MantenerNombre` name + "." + ext.
    static QString NombreSubida(const QString &nombre, const QString &ext, const QDateTime &servidor,
                                bool MantenerNombre, const QString &propia);
    // A part of an upload name that no other upload shares, from this or any
    // other workstation: twelve random hexadecimal digits.
    static QString ParteUnica();
    // The batch runner's job: DOWNLOAD, PUERTO, SERVER, USUARIO, PASSWORD,
    // ARCHIVO (the list file), DIRWEB and DIRDESTINO, each closed by ";".
    static QString TrabajoFTP(const QString &servidor, const QString &usuario, const QString &password,
                              const QString &dirWeb, const QString &dirDestino);
    // "DOC_ONLINE/" + client + "/" + yyyyMM + "/".
    static QString CarpetaWeb(const QString &cliente, const QDate &fecha);
    // "http://" + host + "/Clientes/" + client + "/" + yyyyMM + "/" + name.
    static QString LinkDocumento(const QString &host, const QString &cliente, const QDate &fecha,
                                 const QString &nombre);
    // Writes `dato` and CR LF into `Ruta`, replacing it when `NoAgrega`,
    // else appending; failures are passed over. Returns an empty variant.
    static Variant crearArchivo(const QString &Ruta, const QString &dato, bool NoAgrega);
    // Decodes a URL's file name: "+" as a blank (with `Force`), "%hh" as the
    // character, "/" as "\"; `Value` keeps that text, the result has each
    // blank as "_". Throws std::invalid_argument for a "%" without two
    // hexadecimal digits.
    static QString GetStringFile(QString &Value, bool Force = true);
    // GetStringFile of the text after the last "/"; Empty without a "/".
    static Variant NombreArchivoDeURL(const QString &url);

    // --- private state, read by the form and the tests --------------------
    const QString &tipoServidor() const { return TipoServidor; }
    const QString &usuarioCorreo() const { return UsuarioCorreo; }
    const QString &claveCorreo() const { return ClaveCorreo; }
    const QString &servidorOtro() const { return ServidorOtro; }
    const QString &puertoCorreo() const { return PuertoCorreo; }
    const QString &remitentePorDefecto() const { return RemitentePorDefecto; }
    const QString &linkArchivoWeb() const { return LinkArchivoWeb; }
    // Why the last upload that tried a transfer left no link ("" when it
    // gave one, or tried none).
    const QString &falloSubida() const { return FalloSubida; }
    const QStringList &destinatariosSeleccionados() const { return DestinatariosSeleccionados; }
    // A link belongs to its own send: loading and the picture upload clear
    // it before they start.
    void LimpiaLink() { LinkArchivoWeb.clear(); }
    // The HTML form of the mail being sent (the send run writes it).
    const QString &cuerpoHTML() const { return CuerpoHTML; }
    void ponCuerpoHTML(const QString &html) { CuerpoHTML = html; }

private:
    QString TipoServidor;
    QString UsuarioCorreo;
    QString ClaveCorreo;
    QString ServidorOtro;
    QString PuertoCorreo;
    QString RemitentePorDefecto;
    QString CuerpoHTML;
    QString LinkArchivoWeb;
    QString FalloSubida;
    // Index 0 is always empty; the chosen addresses stand at 1 to n.
    QStringList DestinatariosSeleccionados{QString()};
};

extern AutoInstance<LogicaEnviar> gEnviar;

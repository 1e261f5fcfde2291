#include "sending/enviokorvexo.h"

#include "sending/ajustesenvio.h"
#include "startup/configuracion.h"

#include <cmath>
#include <limits>

namespace EnvioKorvexo {

const QString kTitulo = QStringLiteral("Aviso al operador");
const QString kSinComponente = QStringLiteral("No se encuentra la biblioteca Korvex.DLL o la misma no esta registrada "
                                              "correctamente, verifiquelo y vuelva a intentarlo");
const QString kSinConexion = QStringLiteral("No se ha podido autenticar en el server SMTP con los parametros "
                                            "indicados, verifiquelo y vuelva a intentarlo");
const QString kNoSeCrea =
    QStringLiteral("No se ha podido crear el correo con los parametros indicados, verifiquelo y vuelva a intentarlo");
const QString kNoSeAgreganDestinatarios = QStringLiteral("No se ha podido agregar los destinatarios el correo con los "
                                                         "parametros indicados, verifiquelo y vuelva a intentarlo");
const QString kNoSeAdjunta =
    QStringLiteral("No se ha podido Adjuntar al correo con los parametros indicados, verifiquelo y vuelva a intentarlo");
const QString kTextoLink = QStringLiteral("Adjunto link con la informacion: ");
const QString kSinEnviar = QStringLiteral("No se envió el correo a: ");
const QString kEstadoIncierto = QStringLiteral("No se sabe si salió: el servidor no confirmó el correo");

QString AvisoIncierto(const QString &para)
{
    return QStringLiteral("No se sabe si el correo a ") + para
           + QStringLiteral(" salió: el servidor pudo recibirlo sin llegar a confirmarlo. Antes de enviarlo otra "
                            "vez, consulte al destinatario si le llegó.");
}

qint32 PuertoGuardado(const QString &PuertoCorreo)
{
    // The longest number at the start: sign, digits, a decimal point and
    // more digits.
    const QString t = PuertoCorreo.trimmed();
    qsizetype fin = 0;
    if (fin < t.size() && (t.at(fin) == QLatin1Char('-') || t.at(fin) == QLatin1Char('+')))
        ++fin;
    while (fin < t.size() && t.at(fin).isDigit() && t.at(fin).unicode() < 0x80)
        ++fin;
    if (fin < t.size() && t.at(fin) == QLatin1Char('.')) {
        ++fin;
        while (fin < t.size() && t.at(fin).isDigit() && t.at(fin).unicode() < 0x80)
            ++fin;
    }
    bool ok = false;
    const double valor = t.left(fin).toDouble(&ok);
    if (!ok)
        return 0;
    const double redondeado = std::nearbyint(valor); // the default mode rounds half to even
    if (redondeado < double(std::numeric_limits<qint32>::min()) || redondeado > double(std::numeric_limits<qint32>::max()))
        return 0;
    return qint32(redondeado);
}

Destino DestinoPorTipo(const QString &TipoServidor, const QString &ServidorOtro, const QString &PuertoCorreo)
{
    using Security = mail::SmtpMail::Security;
    const qint32 guardado = PuertoGuardado(PuertoCorreo);
    const auto es = [&TipoServidor](const char *tipo) {
        return TipoServidor.compare(QLatin1String(tipo), Qt::CaseInsensitive) == 0;
    };
    if (es("Hotmail"))
        return {AjustesEnvio::servidorHotmail(), 587, Security::StartTls};
    if (es("Gmail"))
        return {AjustesEnvio::servidorGmail(), guardado == 0 ? 465 : guardado, Security::Implicit};
    if (es("Otro")) {
        const bool plano = Cfg(QStringLiteral("eMail_SSL")).trimmed().compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0;
        return {ServidorOtro, 25, plano ? Security::None : Security::StartTls};
    }
    return {QString(), guardado, Security::StartTls};
}

Aviso AvisoDeError(qint32 numero, const QString &descripcion)
{
    switch (numero) {
    case mail::kSecurity:
        return {QStringLiteral("Aviso al Operador"),
                QStringLiteral("Los datos de cuenta no son correctos. Por favor verifique la configuración de su Cuenta")};
    case mail::kNoConnection: {
        // The server and the step that failed, on a line of their own.
        QString mensaje = QStringLiteral(" No hay conexión a internet. Proceso cancelado.");
        if (!descripcion.trimmed().isEmpty())
            mensaje += QStringLiteral("\r\n") + descripcion;
        return {QStringLiteral("Error al enviar correo"), mensaje};
    }
    case mail::kTlsNotOffered:
        // Not the account's data: the server lacks the secured connection
        // the account asks for.
        return {QStringLiteral("Error al enviar correo"),
                QStringLiteral("El servidor de correo no ofrece la conexión segura (TLS) que pide la cuenta. "
                               "Verifique el servidor, el puerto y la seguridad de la cuenta.")
                    + (descripcion.trimmed().isEmpty() ? QString() : QStringLiteral("\r\n") + descripcion)};
    case mail::kMissingData:
        return {QStringLiteral("Error al enviar correo"), QStringLiteral("Faltan Datos. Verifique su Configuracion")};
    case mail::kLoginRefused:
        return {QStringLiteral(" No se envió el correo "),
                QStringLiteral("La dirección de correo y/o la contraseña\r\nno son correctas.")};
    default:
        return {QStringLiteral(" No se envió el correo. "), descripcion};
    }
}

} // namespace EnvioKorvexo

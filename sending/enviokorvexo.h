#pragma once

#include "platform/mail/smtpmail.h"

#include <QString>
#include <QtGlobal>

// The parts of the mail send run that need no window: where the mail
// object connects for a sender-account kind, and the texts of the run's
// messages.
namespace EnvioKorvexo {

// The stored port: the number at the start of the text (leading blanks
// skipped, 0 when none), rounded half to even; 0 when it does not fit in
// 32 bits.
qint32 PuertoGuardado(const QString &PuertoCorreo);

// Host, port and security for a server kind (compared without regard to
// case): "Hotmail" its preset host, port 587, STARTTLS; "Gmail" its preset
// host, the stored port (465 for 0), TLS from the first byte; "Otro" the
// account's own host, port 25, STARTTLS unless the setting "eMail_SSL"
// reads "NO"; anything else no host and the stored port.
struct Destino
{
    QString host;
    qint32 puerto = 0;
    mail::SmtpMail::Security seguridad = mail::SmtpMail::Security::StartTls;
};
Destino DestinoPorTipo(const QString &TipoServidor, const QString &ServidorOtro, const QString &PuertoCorreo);

// The run's message for an error number raised while sending, and its
// title. The messages of a lost connection and of a secured connection the
// server does not offer keep the mail object's account of it (the server
// and the step) on a second line.
struct Aviso
{
    QString titulo;
    QString mensaje;
};
Aviso AvisoDeError(qint32 numero, const QString &descripcion);

// Title and messages of the run's own refusals.
extern const QString kTitulo;
extern const QString kSinComponente;
extern const QString kSinConexion;
extern const QString kNoSeCrea;
extern const QString kNoSeAgreganDestinatarios;
extern const QString kNoSeAdjunta;
// The body of a mail whose files travel as a web link.
extern const QString kTextoLink;
// Put before the recipients a run left without their mail when it ended
// early.
extern const QString kSinEnviar;
// The send log's Status of a mail that may have gone (the server took it
// and never confirmed it): neither "OK" nor a failure.
extern const QString kEstadoIncierto;
// What the operator reads of such a mail to `para`.
QString AvisoIncierto(const QString &para);

} // namespace EnvioKorvexo

#include "sending/ajustesenvio.h"

#include "platform/lib/componentes.h"
#include "startup/instalacion.h"

namespace AjustesEnvio {

namespace {

QString texto(const char *clave)
{
    return Instalacion::valor(QLatin1String(clave)).trimmed();
}

QString password(const char *clave)
{
    return gFunciones->Decodifica(texto(clave));
}

} // namespace

CuentaEnvioAutomatico cuentaEnvioAutomatico()
{
    return {texto("CorreoAutomaticoUsuario"), password("CorreoAutomaticoPassword"),
            texto("CorreoAutomaticoServidor")};
}

ServidorDocumentos servidorDocumentos()
{
    ServidorDocumentos s;
    s.hostPublico = texto("DocumentosHostPublico");
    s.hostLocal = texto("DocumentosHostLocal");
    s.equiposLocales = Instalacion::lista(QStringLiteral("DocumentosEquiposLocales"));
    s.usuarioFTP = texto("DocumentosUsuarioFTP");
    s.passwordFTP = password("DocumentosPasswordFTP");
    return s;
}

QString hostWhatsapp()
{
    const QString host = texto("WhatsappHostWeb");
    return host.isEmpty() ? QStringLiteral("web.whatsapp.com") : host;
}

QString servidorGmail()
{
    const QString host = texto("CorreoServidorGmail");
    return host.isEmpty() ? QStringLiteral("smtp.gmail.com") : host;
}

QString servidorHotmail()
{
    const QString host = texto("CorreoServidorHotmail");
    return host.isEmpty() ? QStringLiteral("smtp-mail.outlook.com") : host;
}

int segundosSinAvance()
{
    bool ok = false;
    const int segundos = texto("SegundosSinAvance").toInt(&ok);
    return ok && segundos > 0 ? segundos : 60;
}

} // namespace AjustesEnvio

#include "platform/net/curltext.h"

#include <curl/curl.h>

namespace net {

QString curlText(int code)
{
    switch (code) {
    case CURLE_OK:
        return QString();
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_NOT_BUILT_IN:
        return QStringLiteral("Esta instalación no admite la forma de conexión pedida.");
    case CURLE_FAILED_INIT:
        return QStringLiteral("No se pudo preparar la conexión.");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("El nombre del servidor o del archivo no es válido.");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("No se encontró el nombre del servidor intermediario (proxy).");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("No se encontró el nombre del servidor.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("El servidor rechazó la conexión o no responde.");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
        return QStringLiteral("El servidor dio una respuesta que no se entiende.");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("El servidor negó el acceso.");
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_PRET_FAILED:
        return QStringLiteral("No se pudo abrir la conexión de datos con el servidor.");
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return QStringLiteral("El servidor no abrió la conexión de datos a tiempo.");
    case CURLE_FTP_COULDNT_SET_TYPE:
        return QStringLiteral("El servidor no aceptó el modo de transferencia.");
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("La transferencia terminó antes de completar el archivo.");
    case CURLE_FTP_COULDNT_RETR_FILE:
        return QStringLiteral("El servidor no entregó el archivo.");
    case CURLE_QUOTE_ERROR:
        return QStringLiteral("El servidor rechazó la orden.");
    case CURLE_WRITE_ERROR:
        return QStringLiteral("No se pudo guardar lo recibido.");
    case CURLE_UPLOAD_FAILED:
        return QStringLiteral("El servidor no aceptó lo enviado.");
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
        return QStringLiteral("No se pudo leer lo que se iba a enviar.");
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("No hay memoria suficiente.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Se agotó el tiempo de espera.");
    case CURLE_FTP_COULDNT_USE_REST:
    case CURLE_BAD_DOWNLOAD_RESUME:
        return QStringLiteral("El servidor no permite retomar la transferencia.");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("La operación se interrumpió.");
    case CURLE_INTERFACE_FAILED:
        return QStringLiteral("No se pudo usar la interfaz de red indicada.");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("El servidor cerró la conexión sin responder.");
    case CURLE_SEND_ERROR:
    case CURLE_SEND_FAIL_REWIND:
        return QStringLiteral("Se cortó la conexión al enviar datos al servidor.");
    case CURLE_RECV_ERROR:
        return QStringLiteral("Se cortó la conexión al recibir datos del servidor.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return QStringLiteral("No se pudo establecer la conexión segura con el servidor.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return QStringLiteral("El certificado del servidor no es válido o no corresponde a su nombre.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("El servidor no ofrece conexión segura.");
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CLIENTCERT:
        return QStringLiteral("El servidor pide un certificado de este equipo que no está disponible.");
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
        return QStringLiteral("No se pudieron cargar los certificados de este equipo.");
    case CURLE_FILESIZE_EXCEEDED:
        return QStringLiteral("El archivo pasa del tamaño permitido.");
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return QStringLiteral("El servidor rechazó el usuario o la contraseña.");
    case CURLE_REMOTE_DISK_FULL:
        return QStringLiteral("El servidor no tiene espacio en disco.");
    case CURLE_REMOTE_FILE_EXISTS:
        return QStringLiteral("El archivo ya existe en el servidor.");
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QStringLiteral("El archivo no existe en el servidor.");
    case CURLE_FTP_BAD_FILE_LIST:
        return QStringLiteral("No se pudo leer el listado del servidor.");
    case CURLE_PROXY:
        return QStringLiteral("Falló la conexión con el servidor intermediario (proxy).");
    default:
        return QStringLiteral("Falla de comunicación número %1.").arg(code);
    }
}

} // namespace net

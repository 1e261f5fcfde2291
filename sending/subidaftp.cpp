#include "sending/subidaftp.h"

#include "sending/swftpc.h"

#include <curl/curl.h>

#include <cstring>

namespace SubidaFTP {

bool ClienteDisponible()
{
    const curl_version_info_data *datos = curl_version_info(CURLVERSION_NOW);
    if (!datos || !datos->protocols)
        return false;
    for (const char *const *protocolo = datos->protocols; *protocolo; ++protocolo) {
        if (std::strcmp(*protocolo, "ftp") == 0)
            return true;
    }
    return false;
}

bool Ejecuta(QString &trabajo, QString *fallo)
{
    bool hayError = false;
    EjecutarComandoFTP(trabajo, hayError);
    if (fallo)
        *fallo = hayError ? SWFTPc::UltimoFallo() : QString();
    return hayError;
}

} // namespace SubidaFTP

// The FTP batch runner's "all files" upload against bare libcurl, both on the
// local test server (servidorftp.py):
//
//   the runner: one job with ARCHIVO "TODOS" uploading 100 files of 200 KB
//   from a local folder (255-byte chunks with their progress, the notice
//   sliding in for each file, the folder check on the server);
//   bare libcurl: the same 100 files uploaded one after the other over one
//   connection of one easy handle.
//   Target: within 2 times.
//
//   ftp_bench [--files N] [--kb K] [--runs R]
// Prints the best of R runs of each side; exits 1 when the target is missed,
// 2 on a failure.
#include "bench/medicion.h"
#include "platform/ftp/ftpsession.h"
#include "platform/ui/dialogs.h"
#include "sending/swftpc.h"
#include "tests/common/servidorftp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr double kLimite = 2.0;

// Every message answered OK (none is expected).
class DialogosBench : public ui::Dialogs
{
public:
    int msgBox(const QString &prompt, int, const QString &) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(prompt));
        ++mostrados;
        return ui::vbOK;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &, bool) override
    {
        return std::nullopt;
    }
    int mostrados = 0;
};

size_t leeArchivo(char *buffer, size_t size, size_t count, void *archivo)
{
    return std::fread(buffer, size, count, static_cast<FILE *>(archivo));
}

// The files through one easy handle, reusing its connection; seconds, or a
// negative value on a failure.
double subeConLibcurl(const ServidorFtp &servidor, const QString &carpeta, const QStringList &nombres,
                      const QString &destino)
{
    CURL *curl = curl_easy_init();
    if (!curl)
        return -1;
    const QByteArray usuario = ServidorFtp::kUsuario.toUtf8();
    const QByteArray password = ServidorFtp::kPassword.toUtf8();
    QElapsedTimer reloj;
    reloj.start();
    bool bien = true;
    for (const QString &nombre : nombres) {
        FILE *archivo = std::fopen(QFile::encodeName(carpeta + nombre).constData(), "rb");
        if (!archivo) {
            bien = false;
            break;
        }
        const QByteArray url = QStringLiteral("ftp://127.0.0.1:%1/%2/%3")
                                   .arg(servidor.puerto())
                                   .arg(destino, nombre)
                                   .toUtf8();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &leeArchivo);
        curl_easy_setopt(curl, CURLOPT_READDATA, archivo);
        const CURLcode codigo = curl_easy_perform(curl);
        std::fclose(archivo);
        if (codigo != CURLE_OK) {
            std::fprintf(stderr, "libcurl: %s\n", curl_easy_strerror(codigo));
            bien = false;
            break;
        }
    }
    const double segundos = reloj.nsecsElapsed() / 1e9;
    curl_easy_cleanup(curl);
    return bien ? segundos : -1;
}

// The job names no port: port 21 of 127.0.0.1 is redirected to the server's.
double subeConElPrograma(const QString &carpeta, const QString &destino)
{
    QString trabajo = QStringLiteral("DOWNLOAD=NO;SERVER=127.0.0.1;USUARIO=%1;PASSWORD=%2;ARCHIVO=TODOS;"
                                     "DIRWEB=%3;DIRDESTINO=%4;")
                          .arg(ServidorFtp::kUsuario, ServidorFtp::kPassword, destino, carpeta);
    bool hayError = false;
    QElapsedTimer reloj;
    reloj.start();
    EjecutarComandoFTP(trabajo, hayError);
    return reloj.nsecsElapsed() / 1e9;
}

bool iguales(const ServidorFtp &servidor, const QString &carpeta, const QStringList &nombres, const QString &destino)
{
    for (const QString &nombre : nombres) {
        QFile local(carpeta + nombre);
        if (!local.open(QIODevice::ReadOnly) || servidor.lee(destino + QLatin1Char('/') + nombre) != local.readAll()) {
            std::fprintf(stderr, "%s differs on the server\n", qPrintable(destino + QLatin1Char('/') + nombre));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    medicion::preparaProceso();
    QApplication app(argc, argv);
    int archivos = 100;
    int kb = 200;
    int corridas = 3;
    if (!medicion::leeOpciones(app.arguments(), {{"--files", &archivos}, {"--kb", &kb}, {"--runs", &corridas}},
                               "ftp_bench [--files N] [--kb K] [--runs R]"))
        return 2;
    auto dialogos = std::make_unique<DialogosBench>();
    DialogosBench *vistos = dialogos.get();
    ui::setDialogs(std::move(dialogos));
    curl_global_init(CURL_GLOBAL_DEFAULT);

    ServidorFtp servidor;
    QString error;
    if (!servidor.inicia(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    ftp::Session::setConnectTo({QStringLiteral("127.0.0.1:21:127.0.0.1:%1").arg(servidor.puerto())});
    QTemporaryDir local;
    const QString carpeta = local.path() + QLatin1Char('/');
    QStringList nombres;
    for (int i = 0; i < archivos; ++i) {
        const QString nombre = QStringLiteral("archivo%1.bin").arg(i, 3, 10, QLatin1Char('0'));
        QByteArray datos(kb * 1024, '\0');
        for (qsizetype j = 0; j < datos.size(); ++j)
            datos[j] = char((j * 31 + i) & 0xFF);
        QFile f(carpeta + nombre);
        if (!f.open(QIODevice::WriteOnly) || f.write(datos) != datos.size())
            return 2;
        nombres << nombre;
    }

    std::vector<double> programa;
    std::vector<double> crudo;
    for (int r = 0; r < corridas; ++r) {
        const QString destinoCrudo = QStringLiteral("crudo%1").arg(r);
        const QString destinoPrograma = QStringLiteral("programa%1").arg(r);
        const double c = subeConLibcurl(servidor, carpeta, nombres, destinoCrudo);
        const double p = subeConElPrograma(carpeta, QLatin1Char('/') + destinoPrograma);
        if (c < 0 || vistos->mostrados > 0 || !iguales(servidor, carpeta, nombres, destinoPrograma)
            || !iguales(servidor, carpeta, nombres, destinoCrudo))
            return 2;
        crudo.push_back(c);
        programa.push_back(p);
        QDir(servidor.ruta(destinoCrudo)).removeRecursively();
        QDir(servidor.ruta(destinoPrograma)).removeRecursively();
    }
    const bool pasa = medicion::informa(
        QStringLiteral("runner TODOS upload, %1 files of %2 KB (best of %3)").arg(archivos).arg(kb).arg(corridas),
        medicion::mejor(programa) * 1000, medicion::mejor(crudo) * 1000, kLimite);
    return pasa ? 0 : 1;
}

// What waiting on a server that says nothing costs the processor: a local
// port that takes connections and never answers, waited on until the stall
// limit gives up, by
//
//   the program: the FTP client of the windows (cFTP) logging in, and the
//   send form's mail object (events running, a progress handler) connecting;
//   bare libcurl: one curl_easy_perform of the same FTP and SMTP request
//   with the same limit.
//   Target: the program's processor time within 2 times libcurl's.
//
//   espera_bench [--seconds S] [--runs R]
// Prints the processor time of each side (best of R) and the times the
// process went to sleep; exits 1 when the target is missed, 2 on a failure.
#include "bench/medicion.h"
#include "platform/ftp/ftpsession.h"
#include "platform/lib/apppaths.h"
#include "platform/mail/smtpmail.h"
#include "platform/text/win1252.h"
#include "sending/cftp.h"
#include "tests/common/despertares.h"
#include "tests/common/puertomudo.h"

#include <QApplication>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <time.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kLimite = 2.0;

// The processor time of the whole process, in milliseconds.
double procesador()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

struct Medida
{
    double procesadorMs = 0;
    qint64 suenos = 0;
};

Medida mide(const std::function<void()> &espera)
{
    const qint64 suenos = suenosDelProceso();
    const double antes = procesador();
    espera();
    return {procesador() - antes, suenosDelProceso() - suenos};
}

// One request of bare libcurl that waits for the server's greeting.
void esperaConLibcurl(const QByteArray &url, int segundos)
{
    CURL *curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (url.startsWith("smtp"))
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(segundos));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(segundos));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(segundos));
    const CURLcode codigo = curl_easy_perform(curl);
    if (codigo == CURLE_OK)
        std::fprintf(stderr, "libcurl: the silent server answered\n");
    curl_easy_cleanup(curl);
}

bool informa(const char *que, const std::vector<Medida> &programa, const std::vector<Medida> &crudo, int segundos)
{
    const auto mejor = [](const std::vector<Medida> &v) {
        Medida m = v.front();
        for (const Medida &x : v) {
            if (x.procesadorMs < m.procesadorMs)
                m = x;
        }
        return m;
    };
    const Medida p = mejor(programa);
    const Medida c = mejor(crudo);
    std::printf("%s: %d s of waiting; processor %.2f%% of a core (program) against %.2f%% (raw); "
                "the process slept %lld times against %lld\n",
                que, segundos, p.procesadorMs / (segundos * 10.0), c.procesadorMs / (segundos * 10.0),
                static_cast<long long>(p.suenos), static_cast<long long>(c.suenos));
    return medicion::informa(QStringLiteral("%1, processor time").arg(QLatin1String(que)), p.procesadorMs,
                             c.procesadorMs, kLimite);
}

} // namespace

int main(int argc, char **argv)
{
    medicion::preparaProceso();
    QApplication app(argc, argv);
    int segundos = 10;
    int corridas = 2;
    if (!medicion::leeOpciones(app.arguments(), {{"--seconds", &segundos}, {"--runs", &corridas}},
                               "espera_bench [--seconds S] [--runs R]"))
        return 2;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QTemporaryDir programa;
    AppPaths::setProgramFolder(programa.path());
    if (!Win1252::writeFile(programa.path() + QStringLiteral("/KRELMAT.INI"),
                            QStringLiteral("[Instalacion]\r\nSegundosSinAvance=%1\r\n").arg(segundos)))
        return 2;
    PuertoMudo mudo;
    if (mudo.puerto() == 0)
        return 2;
    ftp::Session::setConnectTo({QStringLiteral("127.0.0.1:21:127.0.0.1:%1").arg(mudo.puerto())});
    mail::SmtpMail::setConnectTo({QStringLiteral("::127.0.0.1:%1").arg(mudo.puerto())});
    const QByteArray direccion = "127.0.0.1:" + QByteArray::number(mudo.puerto());

    std::vector<Medida> ftpPrograma, ftpCrudo, correoPrograma, correoCrudo;
    for (int r = 0; r < corridas; ++r) {
        ftpCrudo.push_back(mide([&] { esperaConLibcurl("ftp://" + direccion + "/", segundos); }));
        ftpPrograma.push_back(mide([&] {
            cFTP ftp;
            ftp.SetModePassive();
            if (ftp.OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("p"),
                                   QStringLiteral("21")))
                std::fprintf(stderr, "FTP: the silent server answered\n");
        }));
        correoCrudo.push_back(mide([&] { esperaConLibcurl("smtp://" + direccion, segundos); }));
        correoPrograma.push_back(mide([&] {
            auto correo = mail::SmtpMail::create();
            if (!correo)
                return;
            correo->setSecurity(mail::SmtpMail::Security::None);
            correo->setStallTimeout(segundos);
            correo->setEventsWhileWaiting(true);
            qint64 avisos = 0;
            correo->setProgressHandler([&avisos](qint64, qint64) { ++avisos; });
            try {
                correo->Conectar(QStringLiteral("smtp.mudo.example"), QString(), QString(), 25);
            } catch (const mail::Error &) {
            }
        }));
    }
    bool pasa = informa("FTP login on a silent server", ftpPrograma, ftpCrudo, segundos);
    pasa = informa("SMTP connect on a silent server", correoPrograma, correoCrudo, segundos) && pasa;
    return pasa ? 0 : 1;
}

#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// The FTP server of the tests and benches (servidorftp.py, pyftpdlib) on a
// free port of 127.0.0.1, serving one user on a root folder of its own.
// Started by inicia(), stopped when the object goes.
class ServidorFtp
{
public:
    struct Opciones
    {
        // The first upload of each of these names is refused.
        QStringList rechazaUnaVez;
        // Every upload of these names (wildcards * and ? allowed) is
        // refused.
        QStringList rechazaSiempre;
        // Uploads cut part-way, each "NAME:BYTES" (wildcards allowed in
        // NAME): once BYTES bytes came the data link closes with 426, and
        // what came stays in the file.
        QStringList cortesDeSubida;
        // Names added to every listing.
        QStringList nombresExtra;
        // The server knows no MLSD.
        bool sinMlsd = false;
        // Downloads cut short, each "NAME:BYTES:HOW": only the first BYTES
        // bytes of NAME go out, then HOW is "226" (the transfer ends as
        // complete), "426" (the data link is cut and the transfer reported
        // aborted) or "atasca" (the data link stays open and silent).
        QStringList cortes;
        // The server knows no EPSV (its refusal precedes every transfer).
        bool sinEpsv = false;
        // Commands the server does not know ("SIZE": a "500" reply).
        QStringList desconoce;
        // Commands refused with "550" for one file, each "CMD:NAME" (SIZE,
        // RETR or DELE), or "CMD:NAME:TEXT" for a reply text of the test's
        // own.
        QStringList rechazos;
        // SIZE answers that differ from the file, each "NAME:BYTES".
        QStringList tamanos;
        // Downloads that send the whole file and then end otherwise, each
        // "NAME:HOW": "ninguna" (no final reply at all), "451" (the
        // transfer refused as incomplete), "tarde:SECONDS" (226 that late).
        QStringList finales;
        // Downloads that send one byte every 0.6 s.
        QStringList goteos;
        // Every listing sends one byte every 0.6 s, for ever.
        bool goteaListados = false;
        // Every listing sends its first line and then holds the data link
        // open and silent.
        bool listadosMudos = false;
        // Every listing sends lines as fast as it can, for ever.
        bool listadosSinFin = false;
        // The reply to the password comes this many seconds late.
        double loginLento = 0;
    };

    static const QString kUsuario;
    static const QString kPassword;

    ServidorFtp();
    explicit ServidorFtp(Opciones opciones);
    ~ServidorFtp();
    ServidorFtp(const ServidorFtp &) = delete;
    ServidorFtp &operator=(const ServidorFtp &) = delete;

    // Starts the server; false (and the reason in `error`) when it does not
    // come up.
    bool inicia(QString *error = nullptr);
    quint16 puerto() const { return m_puerto; }
    // The root folder, without a trailing "/".
    QString raiz() const { return m_raiz.path(); }
    // A path under the root ("web/a.txt").
    QString ruta(const QString &relativa) const { return raiz() + QLatin1Char('/') + relativa; }

    std::optional<QByteArray> lee(const QString &relativa) const;
    bool escribe(const QString &relativa, const QByteArray &bytes) const;

    // A port of 127.0.0.1 on which nothing listens (for a server that is down).
    static quint16 puertoCerrado();

private:
    Opciones m_opciones;
    QTemporaryDir m_raiz;
    QProcess m_proceso;
    quint16 m_puerto = 0;
};

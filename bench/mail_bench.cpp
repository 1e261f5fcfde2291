// The send form's mail run against bare libcurl, both on the local SMTP sink
// (servidorsmtp.py, STARTTLS and a login):
//
//   the program: one send run (EnviarKorvexo) to a multiple choice of 100
//   addresses, each mail carrying the same 150 KB PDF, each mail logged in
//   the send log of a SQLite database;
//   bare libcurl: the same 100 MIME messages (text and HTML bodies, the PDF
//   in base64) sent one after the other over one connection, each logged
//   through the raw SQLite API as the program logs it (the log's row read,
//   the entry in a commit of its own).
//   Target: within 1.3 times.
//
//   mail_bench [--mails N] [--kb K] [--runs R]
// Prints the best of R runs of each side (default 15, as the sink's pace
// swings from run to run; the two sides take turns at going first); exits 1
// when the target is missed, 2 on a failure.
#include "bench/medicion.h"
#include "data/db_dll.h"
#include "lookup/lib_clscons3.h"
#include "platform/lib/apppaths.h"
#include "platform/mail/smtpmail.h"
#include "platform/ui/scripteddialogs.h"
#include "schema/schemadb.h"
#include "sending/frmenviar.h"
#include "sending/logicaenviar.h"
#include "startup/modglobal.h"
#include "tests/common/servidorsmtp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <cstdio>
#include <vector>

namespace {

constexpr double kLimite = 1.3;
const char *const kUsuario = "ana@bench.example";
const char *const kClave = "clave-bench";

size_t descarta(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// The send log as the raw side writes it: the row the program reads before
// each entry, and the entry in a commit of its own.
class RegistroCrudo
{
public:
    explicit RegistroCrudo(sqlite3 *db) : m_db(db)
    {
        sqlite3_prepare_v2(db, "SELECT * FROM V_MA_EMAILMOV LIMIT 1", -1, &m_lee, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO MA_EMAILMOV (De, Para, Asunto, mensaje, adjunto, CodigoActivador, FechaHora, "
                           "Usuario, TC, IdComprobante, Status, Cuenta, CuentaEmail, Tipo) VALUES (?, ?, ?, ?, ?, "
                           "'', datetime('now'), 'ana', '', '', 'OK', '', 'ana@bench.example', 'E')",
                           -1, &m_graba, nullptr);
    }
    ~RegistroCrudo()
    {
        sqlite3_finalize(m_lee);
        sqlite3_finalize(m_graba);
    }
    RegistroCrudo(const RegistroCrudo &) = delete;
    RegistroCrudo &operator=(const RegistroCrudo &) = delete;

    bool anota(const QByteArray &para, const QByteArray &adjunto)
    {
        if (!m_lee || !m_graba)
            return false;
        while (sqlite3_step(m_lee) == SQLITE_ROW) {
        }
        sqlite3_reset(m_lee);
        const char *textos[] = {"Ana <ana@bench.example>", para.constData(), "Factura", "Adjunto la factura.",
                                adjunto.constData()};
        for (int i = 0; i < 5; ++i)
            sqlite3_bind_text(m_graba, i + 1, textos[i], -1, SQLITE_STATIC);
        const bool bien = sqlite3_step(m_graba) == SQLITE_DONE;
        sqlite3_reset(m_graba);
        if (!bien)
            std::fprintf(stderr, "raw log: %s\n", sqlite3_errmsg(m_db));
        return bien;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_lee = nullptr;
    sqlite3_stmt *m_graba = nullptr;
};

// The mails through one easy handle on one connection, each logged as it
// goes; seconds, or a negative value on a failure.
double enviaConLibcurl(quint16 puerto, const QStringList &direcciones, const QByteArray &pdf, RegistroCrudo &registro,
                       const QByteArray &rutaPdf)
{
    CURL *curl = curl_easy_init();
    if (!curl)
        return -1;
    const QByteArray caFile = ServidorSmtp::archivoCA().toLocal8Bit();
    const QByteArray url = "smtp://127.0.0.1:" + QByteArray::number(puerto);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, kUsuario);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, kClave);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &descarta);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, "<ana@bench.example>");
    QElapsedTimer reloj;
    reloj.start();
    bool bien = true;
    for (const QString &direccion : direcciones) {
        const QByteArray destino = direccion.toLatin1();
        curl_slist *rcpt = curl_slist_append(nullptr, ("<" + destino + ">").constData());
        curl_slist *cabeceras = nullptr;
        for (const QByteArray &h : {QByteArray("From: Ana <ana@bench.example>"),
                                    QByteArray("Reply-To: Ana <ana@bench.example>"), "To: " + destino,
                                    QByteArray("Subject: Factura"), QByteArray("Date: Mon, 14 Dec 2026 10:00:00 +0000"),
                                    QByteArray("Message-ID: <bench@bench.example>")})
            cabeceras = curl_slist_append(cabeceras, h.constData());
        curl_mime *mime = curl_mime_init(curl);
        curl_mime *alternativa = curl_mime_init(curl);
        curl_mimepart *parte = curl_mime_addpart(alternativa);
        curl_mime_data(parte, "Adjunto la factura.", CURL_ZERO_TERMINATED);
        curl_mime_type(parte, "text/plain; charset=UTF-8");
        curl_mime_encoder(parte, "quoted-printable");
        parte = curl_mime_addpart(alternativa);
        curl_mime_data(parte, "<HTML><BODY>Adjunto la factura.</BODY></HTML>", CURL_ZERO_TERMINATED);
        curl_mime_type(parte, "text/html; charset=UTF-8");
        curl_mime_encoder(parte, "quoted-printable");
        parte = curl_mime_addpart(mime);
        curl_mime_subparts(parte, alternativa);
        curl_mime_type(parte, "multipart/alternative");
        parte = curl_mime_addpart(mime);
        curl_mime_data(parte, pdf.constData(), size_t(pdf.size()));
        curl_mime_type(parte, "application/pdf");
        curl_mime_filename(parte, "factura.pdf");
        curl_mime_encoder(parte, "base64");
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabeceras);
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
        const CURLcode codigo = curl_easy_perform(curl);
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
        curl_mime_free(mime);
        curl_slist_free_all(cabeceras);
        curl_slist_free_all(rcpt);
        if (codigo != CURLE_OK) {
            std::fprintf(stderr, "libcurl: %s\n", curl_easy_strerror(codigo));
            bien = false;
            break;
        }
        if (!registro.anota(destino, rutaPdf)) {
            bien = false;
            break;
        }
    }
    const double segundos = reloj.nsecsElapsed() / 1e9;
    curl_easy_cleanup(curl);
    return bien ? segundos : -1;
}

int filasDelRegistro()
{
    ado::Recordset rs;
    QString sql = QStringLiteral("select count(*) as n from MA_EMAILMOV");
    gDB->AbrirRecordset(sql, rs);
    return rs.State() != 0 && !rs.Eof() ? rs.value(QStringLiteral("n")).toLong() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    medicion::preparaProceso();
    QApplication app(argc, argv);
    int correos = 100;
    int kb = 150;
    int corridas = 15;
    if (!medicion::leeOpciones(app.arguments(), {{"--mails", &correos}, {"--kb", &kb}, {"--runs", &corridas}},
                               "mail_bench [--mails N] [--kb K] [--runs R]")
        || correos < 3)
        return 2;

    QTemporaryDir carpeta;
    if (!carpeta.isValid())
        return 2;
    const QString base = carpeta.path() + QStringLiteral("/envios.db");
    QString error;
    if (!SchemaDb::create(base, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    {
        sqlite3 *db = medicion::abreCrudo(base);
        const bool bien = db
                          && medicion::ejecutaSqlite(
                              db, "INSERT INTO TA_USUARIOS (Nombre, eMail_Server, email_usuario, email_Password, "
                                  "email_ServerOtro, email_De) VALUES ('ana', 'Otro', 'ana@bench.example', "
                                  "'clave-bench', 'smtp.otro.example', 'Ana <ana@bench.example>')");
        sqlite3_close(db);
        if (!bien)
            return 2;
    }
    AppPaths::setProgramFolder(carpeta.path());
    qputenv("TEMP", carpeta.path().toUtf8());
    auto *dialogos = new ui::ScriptedDialogs;
    ui::setDialogs(std::unique_ptr<ui::Dialogs>(dialogos));
    gDB->OpenServerADODB(false, 3, SchemaDb::connectionString(QDir(base).absolutePath()), false, false);
    if (gDB->gCnn.State() != 1)
        return 2;
    gDB->gUsuario = QStringLiteral("ana");
    gUsuarioLogeado = QStringLiteral("ana");

    ServidorSmtp::Opciones opciones;
    opciones.tls = ServidorSmtp::Tls::StartTls;
    opciones.usuario = QLatin1String(kUsuario);
    opciones.password = QLatin1String(kClave);
    opciones.sinGuardar = true;
    ServidorSmtp sumidero(opciones);
    if (!sumidero.inicia(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    mail::SmtpMail::setCaFile(ServidorSmtp::archivoCA());
    mail::SmtpMail::setConnectTo({QStringLiteral("smtp.otro.example:25:127.0.0.1:%1").arg(sumidero.puerto())});

    QByteArray pdf = "%PDF-1.4\n";
    while (pdf.size() < kb * 1024)
        pdf += char((pdf.size() * 131 + 7) & 0xFF);
    const QString rutaPdf = carpeta.path() + QStringLiteral("/factura.pdf");
    {
        QFile f(rutaPdf);
        if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
            return 2;
    }
    QStringList direcciones;
    QList<Variant> valores;
    for (int i = 0; i < correos; ++i) {
        direcciones << QStringLiteral("cliente%1@bench.example").arg(i);
        valores << Variant(direcciones.back());
    }
    gConsulta->setContestador([&valores](const Lib_ClsCons3::Pedido &) {
        Lib_ClsCons3::Eleccion eleccion;
        eleccion.Valores = valores;
        return eleccion;
    });

    // Both sides write the send log in the same file, each mail in a commit
    // of its own: the disk's pace is paid on both sides.
    sqlite3 *dbCrudo = medicion::abreCrudo(base);
    if (!dbCrudo)
        return 2;
    RegistroCrudo registro(dbCrudo);
    const QByteArray adjuntoCrudo = rutaPdf.toUtf8();
    std::vector<double> programa;
    std::vector<double> crudo;
    const auto ladoCrudo = [&] {
        const int recibidosAntes = sumidero.recibidos();
        const int filasAntes = filasDelRegistro();
        const double c = enviaConLibcurl(sumidero.puerto(), direcciones, pdf, registro, adjuntoCrudo);
        if (c < 0 || sumidero.recibidos() != recibidosAntes + correos || filasDelRegistro() != filasAntes + correos)
            return false;
        crudo.push_back(c);
        return true;
    };
    const auto ladoPrograma = [&] {
        const int recibidosAntes = sumidero.recibidos();
        const int filasAntes = filasDelRegistro();
        FrmEnviar &f = FrmEnviar::instancia();
        f.CmdConsultar_Click();
        f.ponCampo(QStringLiteral("Asunto"), QStringLiteral("Factura"));
        f.ponCampo(QStringLiteral("Mensaje"), QStringLiteral("Adjunto la factura."));
        f.txtAttach->setText(rutaPdf);
        QElapsedTimer reloj;
        reloj.start();
        const bool completo = f.EnviarKorvexo();
        const double p = reloj.nsecsElapsed() / 1e9;
        if (!completo || dialogos->count() > 0 || sumidero.recibidos() != recibidosAntes + correos
            || filasDelRegistro() != filasAntes + correos) {
            std::fprintf(stderr, "the send run did not send and log every mail (%d messages shown)\n",
                         dialogos->count());
            return false;
        }
        f.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        programa.push_back(p);
        return true;
    };
    // The sink's pace varies from run to run: the two sides take turns at
    // going first, and the best of each is compared.
    for (int r = 0; r < corridas; ++r) {
        const bool bien = r % 2 == 0 ? ladoCrudo() && ladoPrograma() : ladoPrograma() && ladoCrudo();
        if (!bien)
            return 2;
    }
    mail::SmtpMail::setConnectTo({});
    sqlite3_close(dbCrudo);
    const bool pasa = medicion::informa(
        QStringLiteral("send run, %1 mails of a %2 KB PDF, logged (best of %3)").arg(correos).arg(kb).arg(corridas),
        medicion::mejor(programa) * 1000, medicion::mejor(crudo) * 1000, kLimite);
    return pasa ? 0 : 1;
}

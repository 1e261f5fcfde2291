/*
 * Exercises the cFTP client end to end against local ServidorFtp servers, and also tests cDirList
 * and the file-time conversions. Each server is reached through the redirections that
 * ftp::Session::setConnectTo installs. Before every test, the ClienteFtp fixture starts a server,
 * maps port 21 of a name onto it and opens a passive, binary connection. Its subclasses first
 * change the server's options, or write a KRELMAT.INI with a stall limit into a temporary program
 * folder. ClienteFtpAlLimite starts no server itself, so each of its tests builds servers with its
 * own options. The checks cover the bytes moved, the progress events, the error texts, time
 * bounds, whether the event loop keeps running, the memory peak and what is left in the local
 * folder.
 */
#include "sending/cftp.h"

#include "platform/ftp/ftpsession.h"
#include "platform/lib/apppaths.h"
#include "platform/text/win1252.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/despertares.h"
#include "tests/common/puertomudo.h"
#include "tests/common/servidorftp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include <sys/mount.h>

#include <chrono>
#include <thread>

// Lets gtest print QString values in failure messages as quoted text, instead of as raw objects.
inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

// A file's bytes as their size and first bytes.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << bytes.size() << " bytes \"" << bytes.left(24).toPercentEncoding().toStdString() << '"';
}

namespace {

using Eventos = QList<QPair<qint32, qint32>>;

// Builds n bytes that follow (i*7+3) mod 251, so each byte differs from its neighbours. Because
// 251 is prime and 7 is coprime with it, the pattern repeats only every 251 bytes and never lines
// up with the 255-byte chunks. For example, byte 0 is 3, byte 1 is 10 and byte 36 is 255 mod 251,
// which is 4.
QByteArray bytesDePrueba(int n)
{
    // Zero-filled first, so n equal to 0 gives an empty array and the loop does nothing.
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + 3) % 251);
    return b;
}

// True only if the file opened for writing and every byte was written. Opening with WriteOnly
// truncates any earlier content.
bool escribe(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// std::nullopt tells a file that could not be opened apart from an existing empty one, which reads
// as an empty QByteArray.
std::optional<QByteArray> lee(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// Fixture for the tests that share one connected client. Members are destroyed in reverse order,
// so m_ftp and the dialogs go before m_servidor and the server outlives the client's connection.
class ClienteFtp : public ::testing::Test
{
protected:
    ClienteFtp() = default;
    // Lets subclasses pass server options, such as no MLSD or cut downloads, before the server is
    // started in SetUp.
    explicit ClienteFtp(ServidorFtp::Opciones opciones) : m_servidor(std::move(opciones)) {}

    // The order matters: the server must be listening and the redirection in place before
    // conecta() opens the connection through port 21.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_servidor.inicia(&error)) << error.toStdString();
        ASSERT_TRUE(m_local.isValid());
        redirige();
        m_ftp.SetModePassive();
        m_ftp.SetTransferBinary();
        ASSERT_TRUE(conecta()) << m_ftp.GetLastErrorMessage().toStdString();
        // Connected only after the login, so m_eventos holds just the transfer events that each
        // test clears and compares.
        QObject::connect(&m_ftp, &cFTP::FileTransferProgress,
                         [this](qint32 hecho, qint32 total) { m_eventos.append({hecho, total}); });
    }

    // Clears the redirections, so the next test does not reach a server that has already stopped.
    void TearDown() override { ftp::Session::setConnectTo({}); }

    // The client takes ports up to 32,767 only: the servers are reached on
    // port 21 of a name each, redirected to their own ports.
    void redirige(const ServidorFtp *otro = nullptr)
    {
        QStringList entradas{QStringLiteral("127.0.0.1:21:127.0.0.1:%1").arg(m_servidor.puerto()),
                             QStringLiteral("caido.prueba:21:127.0.0.1:%1").arg(ServidorFtp::puertoCerrado())};
        if (otro)
            entradas << QStringLiteral("otro.prueba:21:127.0.0.1:%1").arg(otro->puerto());
        // Replaces the whole list, so a call without otro drops any earlier otro.prueba entry.
        ftp::Session::setConnectTo(entradas);
    }

    // Connects through the redirected port 21; a wrong password is passed to test the refusal
    // text.
    bool conecta(const QString &password = ServidorFtp::kPassword)
    {
        return m_ftp.OpenConnection(QStringLiteral("127.0.0.1"), ServidorFtp::kUsuario, password,
                                    QStringLiteral("21"));
    }

    // Joins the name onto the temporary folder with a slash. The name is not checked, so a nested
    // name needs its folders to exist.
    QString local(const QString &nombre) const { return m_local.path() + QLatin1Char('/') + nombre; }

    ServidorFtp m_servidor;
    // The temporary local folder is removed with everything in it when the fixture is destroyed.
    QTemporaryDir m_local;
    cFTP m_ftp;
    Eventos m_eventos;
    // Keeps dialogs scripted for the whole test, so an error that would show a dialog is recorded
    // instead of blocking.
    ui::ScopedScriptedDialogs m_dialogos;
};

// Same fixture, but the server refuses MLSD, so listings must come from the plain LIST reply.
class ClienteFtpSinMlsd : public ClienteFtp
{
protected:
    ClienteFtpSinMlsd() : ClienteFtp(sinMlsd()) {}
    static ServidorFtp::Opciones sinMlsd()
    {
        ServidorFtp::Opciones o;
        o.sinMlsd = true;
        return o;
    }
};

// A server that knows no EPSV (each transfer follows a refusal) and cuts
// some downloads short after 300 bytes; transfers may go one second
// without progress.
class ClienteFtpConCortes : public ClienteFtp
{
protected:
    ClienteFtpConCortes() : ClienteFtp(conCortes()) {}
    static ServidorFtp::Opciones conCortes()
    {
        ServidorFtp::Opciones o;
        o.sinEpsv = true;
        o.cortes = {QStringLiteral("corto.bin:300:226"), QStringLiteral("cortado.bin:300:426"),
                    QStringLiteral("atascado.bin:300:atasca")};
        return o;
    }

    // The INI is written before the base SetUp connects, so the one-second stall limit is already
    // on disk when the client first works.
    void SetUp() override
    {
        ASSERT_TRUE(m_programa.isValid());
        // Points AppPaths at the temporary folder, so KRELMAT.INI is looked up there rather than
        // in the real program folder.
        AppPaths::setProgramFolder(m_programa.path());
        ASSERT_TRUE(Win1252::writeFile(m_programa.path() + QStringLiteral("/KRELMAT.INI"),
                                       QStringLiteral("[Instalacion]\r\nSegundosSinAvance=1\r\n")));
        ClienteFtp::SetUp();
    }

    void TearDown() override
    {
        // Clears the program folder before the base TearDown, so later tests do not read this
        // stall limit.
        AppPaths::setProgramFolder(QString());
        ClienteFtp::TearDown();
    }

    QTemporaryDir m_programa;
};

} // namespace

// Each case uploads, then downloads the same file. The expected events show chunks of 255 bytes. A
// 510-byte file reports 255, then 510, then 510 again when it ends, while 600 bytes reports 255,
// 510 and 600, and an empty file reports a single {0, 0}.
TEST_F(ClienteFtp, ChunkedTransfersMoveEveryByteWithTheirEvents)
{
    const struct
    {
        int bytes;
        bool activo;
        Eventos subida;
    } casos[] = {
        {0, false, {{0, 0}}},
        {510, false, {{255, 510}, {510, 510}, {510, 510}}},
        {600, false, {{255, 600}, {510, 600}, {600, 600}}},
        {600, true, {{255, 600}, {510, 600}, {600, 600}}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << c.bytes << (c.activo ? " active" : " passive"));
        // Switching to active mode takes effect on a new connection, so the client reconnects.
        // Because this is the last case, no later case runs in active mode.
        if (c.activo) {
            m_ftp.SetModeActive();
            ASSERT_TRUE(conecta());
        }
        const QByteArray datos = bytesDePrueba(c.bytes);
        const QString nombre = QStringLiteral("f%1.bin").arg(c.bytes);
        ASSERT_TRUE(escribe(local(nombre), datos));

        // The names come back trimmed in the caller's variables.
        QString origen = QStringLiteral("  ") + local(nombre) + QStringLiteral(" ");
        // The padding checks that both QStrings, passed by reference, are trimmed in place; the
        // checks right after the upload compare them with the bare names.
        QString remoto = QStringLiteral(" ") + nombre + QStringLiteral("  ");
        m_eventos.clear();
        ASSERT_TRUE(m_ftp.FTPUploadFile(origen, remoto)) << m_ftp.GetLastErrorMessage().toStdString();
        EXPECT_EQ(origen, local(nombre));
        EXPECT_EQ(remoto, nombre);
        EXPECT_EQ(m_eventos, c.subida);
        EXPECT_EQ(m_servidor.lee(nombre), datos);

        QString destino = local(QStringLiteral("bajado-") + nombre);
        m_eventos.clear();
        // The download reuses the trimmed remote name left in remoto by the upload.
        const bool bajado = m_ftp.FTPDownloadFile(destino, remoto);
        if (c.bytes == 0) {
            // An empty remote file is not downloaded.
            EXPECT_FALSE(bajado);
            EXPECT_TRUE(m_eventos.isEmpty());
            EXPECT_FALSE(QFile::exists(destino));
        } else {
            ASSERT_TRUE(bajado) << m_ftp.GetLastErrorMessage().toStdString();
            // A download of the same size is expected to report the same chunk events as the
            // upload did.
            Eventos bajada = c.subida;
            EXPECT_EQ(m_eventos, bajada);
            EXPECT_EQ(lee(destino), datos);
        }
    }
}

// Uses the one-second stall limit from the fixture's INI. Each case starts with an old local copy,
// which must survive any failed download. The server sends 1000 bytes or, for the cut names, 300
// of them, then replies 226, replies 426 or stalls.
TEST_F(ClienteFtpConCortes, ADownloadCutShortKeepsTheLocalFileAndSaysWhatEndedIt)
{
    const struct
    {
        const char *nombre;
        bool bajado;
        QString error;
    } casos[] = {
        {"entero.bin", true, QString()},
        // The transfer ends short, as complete or as aborted.
        {"corto.bin", false,
         "InternetReadFile error code: 18 Message: El servidor terminó la transferencia de /corto.bin con 300 de 1000 "
         "bytes: 226 Transfer complete."},
        {"cortado.bin", false,
         "InternetReadFile error code: 18 Message: El servidor terminó la transferencia de /cortado.bin con 300 de 1000 "
         "bytes: 426 Conexion de datos cortada."},
        {"atascado.bin", false,
         "InternetReadFile error code: 28 Message: Sin avance durante 1 s en la descarga de /atascado.bin (300 bytes "
         "recibidos) con el servidor 127.0.0.1:21."},
    };
    const QByteArray nuevo = bytesDePrueba(1000);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString nombre = QLatin1String(c.nombre);
        ASSERT_TRUE(m_servidor.escribe(nombre, nuevo));
        ASSERT_TRUE(escribe(local(nombre), "contenido anterior"));
        // The windows keep painting while the server keeps the client
        // waiting.
        bool pintado = false;
        // A single-shot timer at 300 ms fires only if the event loop runs inside FTPDownloadFile.
        // Only the stalled case waits long enough to require it.
        QTimer pinta;
        pinta.setSingleShot(true);
        QObject::connect(&pinta, &QTimer::timeout, [&pintado] { pintado = true; });
        pinta.start(300);
        QElapsedTimer reloj;
        reloj.start();
        QString destino = local(nombre);
        QString remoto = nombre;
        EXPECT_EQ(m_ftp.FTPDownloadFile(destino, remoto), c.bajado);
        // Bounds each call well above the one-second limit, so a stall that never times out fails
        // here instead of hanging.
        EXPECT_LT(reloj.elapsed(), 15000);
        // On failure the earlier local content must be intact, so the download may only replace
        // the file once it has the whole content.
        EXPECT_EQ(lee(local(nombre)), c.bajado ? nuevo : QByteArray("contenido anterior"));
        const QString error = m_ftp.GetLastErrorMessage();
        if (!c.bajado) {
            EXPECT_EQ(error, c.error);
            // A refused EPSV comes before every transfer; it is never the
            // cause.
            EXPECT_FALSE(error.contains(QLatin1String("500"))) << error.toStdString();
        }
        // Only the stalled download lasts past 300 ms, so only there must the timer have fired.
        if (nombre == QLatin1String("atascado.bin")) {
            EXPECT_TRUE(pintado);
        }
        // Nothing is left beside the local file.
        EXPECT_EQ(QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{nombre});
        // Removed so the next case writes a fresh old copy.
        QFile::remove(local(nombre));
    }
}

// Covers three refusals that happen before any transfer: blank names, an unreadable local file and
// a missing remote file.
TEST_F(ClienteFtp, TransfersCheckTheirNamesAndKeepTheRemoteFileWhenTheLocalOneCannotBeRead)
{
    ASSERT_TRUE(m_servidor.escribe("datos.txt", "contenido anterior"));
    // Blank names do nothing and record nothing.
    for (const QString &blanco : {QString(), QStringLiteral("   ")}) {
        QString a = blanco;
        QString b = QStringLiteral("datos.txt");
        EXPECT_FALSE(m_ftp.FTPUploadFile(a, b));
        EXPECT_FALSE(m_ftp.FTPDownloadFile(b, a));
    }
    // The blank-name calls above must leave the last error empty.
    EXPECT_EQ(m_ftp.GetLastErrorMessage(), "");

    QString noHay = local("no-existe.txt");
    QString remoto = QStringLiteral("datos.txt");
    // The upload fails on the missing local file before the remote file is touched, so the server
    // keeps its old content.
    EXPECT_FALSE(m_ftp.FTPUploadFile(noHay, remoto));
    EXPECT_TRUE(m_ftp.GetLastErrorMessage().startsWith("FTPUploadFile error code: "));
    EXPECT_EQ(m_servidor.lee("datos.txt"), "contenido anterior");

    // A missing remote file is no download and no error.
    QString destino = local("x.txt");
    QString falta = QStringLiteral("falta.txt");
    EXPECT_FALSE(m_ftp.FTPDownloadFile(destino, falta));
    EXPECT_FALSE(QFile::exists(destino));
}

// The size lookup reports -1 for a missing file, with an empty error, and -2 when the request
// itself failed, with an error recorded.
TEST_F(ClienteFtp, FileSizeTellsMissingFromFailed)
{
    ASSERT_TRUE(m_servidor.escribe("seis.txt", "123456"));
    EXPECT_EQ(m_ftp.GetFTPFileSize("seis.txt"), 6);
    // Also when the transfers are in ASCII.
    m_ftp.SetTransferASCII();
    EXPECT_EQ(m_ftp.GetFTPFileSize("/seis.txt"), 6);

    EXPECT_EQ(m_ftp.GetFTPFileSize("falta.txt"), -1);
    EXPECT_EQ(m_ftp.GetLastErrorMessage(), "");

    // With the connection closed, the lookup can't reach the server and returns -2 with the
    // FtpFindFirstFile prefix.
    m_ftp.CloseConnection();
    EXPECT_EQ(m_ftp.GetFTPFileSize("seis.txt"), -2);
    EXPECT_TRUE(m_ftp.GetLastErrorMessage().startsWith("FtpFindFirstFile error code: "))
        << m_ftp.GetLastErrorMessage().toStdString();
}

// A second server refuses every upload of no.txt and refuses DELE of sucio.txt with a reply full
// of control characters. redirige adds otro.prueba so this server is reachable on port 21 beside
// the fixture's.
TEST_F(ClienteFtp, RefusalsReadAsTheServersReplyWithoutThePassword)
{
    ServidorFtp::Opciones opciones;
    opciones.rechazaSiempre = {QStringLiteral("no.txt")};
    opciones.rechazos = {QStringLiteral("DELE:sucio.txt:No\x1b[31m se\tborra\x07.")};
    ServidorFtp rechaza(opciones);
    ASSERT_TRUE(rechaza.inicia());
    redirige(&rechaza);
    cFTP ftp;
    // The server's 530 reply is reported as the error text, with no prefix.
    EXPECT_FALSE(ftp.OpenConnection("otro.prueba", ServidorFtp::kUsuario, "equivocada", "21"));
    EXPECT_EQ(ftp.GetLastErrorMessage(), "530 Authentication failed.");

    ASSERT_TRUE(ftp.OpenConnection("otro.prueba", ServidorFtp::kUsuario, ServidorFtp::kPassword, "21"));
    ftp.SetTransferBinary();
    const QString archivo = local("no.txt");
    ASSERT_TRUE(escribe(archivo, "x"));
    QString a = archivo;
    QString b = QStringLiteral("no.txt");
    EXPECT_FALSE(ftp.FTPUploadFile(a, b));
    EXPECT_EQ(ftp.GetLastErrorMessage(), "550 Subida rechazada.");
    EXPECT_FALSE(ftp.DeleteFTPFile("falta.txt"));
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith("550 ")) << ftp.GetLastErrorMessage().toStdString();
    // The error text after a refusal must never include the password that was sent at login.
    EXPECT_FALSE(ftp.GetLastErrorMessage().contains(ServidorFtp::kPassword));
    // The server's reply reads without its control characters.
    ASSERT_TRUE(rechaza.escribe("sucio.txt", "x"));
    EXPECT_FALSE(ftp.DeleteFTPFile("sucio.txt"));
    // The escape, the tab and the bell each become a space, while printable text such as [31m
    // stays, giving "No [31m se borra .".
    EXPECT_EQ(ftp.GetLastErrorMessage(), "550 No [31m se borra .");
    // The connection stays usable after a refusal.
    EXPECT_TRUE(ftp.CreateFTPDirectory("sigue"));

    // A server that is not there: libcurl's code, said in Spanish.
    cFTP caido;
    // caido.prueba is redirected to a port with nothing listening, so the connect fails with the
    // fixed Spanish text for code 7.
    EXPECT_FALSE(caido.OpenConnection("caido.prueba", "u", "p", "21"));
    EXPECT_EQ(caido.GetLastErrorMessage(),
              "InternetConnect error code: 7 Message: El servidor rechazó la conexión o no responde.");
}

// A port that is not a number, or lies outside what the client accepts, throws ErrorFTP instead of
// returning false. Text that can't be read as a number gives 13, and a number out of range, in
// either sign, gives 6.
TEST_F(ClienteFtp, PortThatIsNoSixteenBitNumberIsRaised)
{
    const struct
    {
        const char *puerto;
        qint32 numero;
    } casos[] = {{"abc", 13}, {"", 13}, {"40000", 6}, {"-40000", 6}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.puerto);
        try {
            m_ftp.OpenConnection("127.0.0.1", "u", "p", QLatin1String(c.puerto));
            // Reached only if OpenConnection returned instead of throwing.
            ADD_FAILURE() << "no error raised";
        } catch (const ErrorFTP &e) {
            EXPECT_EQ(e.Number, c.numero);
        }
    }
}

// The path "a//b/  " shows that trailing blanks are trimmed and empty segments skipped. The tree
// is built from the root whatever the current folder, and the call leaves the client inside the
// last level, /a/b.
TEST_F(ClienteFtp, FolderTreeIsBuiltFromTheRootOnItsRealLevels)
{
    m_ftp.FtpCreaArbolDirectorios("a//b/  ");
    EXPECT_EQ(m_ftp.GetFTPDirectory(), "/a/b");
    EXPECT_EQ(QDir(m_servidor.raiz()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"a"});
    EXPECT_EQ(QDir(m_servidor.ruta("a")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"b"});

    // An existing path is only entered.
    ASSERT_TRUE(m_ftp.SetFTPDirectory("/"));
    // A second call on an existing tree creates nothing and only moves into it, so the root
    // listing checked above is unchanged.
    m_ftp.FtpCreaArbolDirectorios("a/b");
    EXPECT_EQ(m_ftp.GetFTPDirectory(), "/a/b");

    // Folders relative to the current one, and "..".
    EXPECT_TRUE(m_ftp.CreateFTPDirectory("c"));
    EXPECT_TRUE(m_ftp.SetFTPDirectory("c"));
    EXPECT_EQ(m_ftp.GetFTPDirectory(), "/a/b/c");
    EXPECT_TRUE(m_ftp.SetFTPDirectory(".."));
    EXPECT_EQ(m_ftp.GetFTPDirectory(), "/a/b");
    // A failed change of folder leaves the current folder where it was.
    EXPECT_FALSE(m_ftp.SetFTPDirectory("no-existe"));
    EXPECT_EQ(m_ftp.GetFTPDirectory(), "/a/b");
    EXPECT_TRUE(m_ftp.RemoveFTPDirectory("c"));
    EXPECT_FALSE(QFileInfo::exists(m_servidor.ruta("a/b/c")));
}

// An empty folder yields nullptr with no error and an emptied Directory(). Lookups by name ignore
// case, and positions count from 1.
TEST_F(ClienteFtp, ListingHoldsFilesAndFoldersInTheServersOrder)
{
    ASSERT_TRUE(m_ftp.CreateFTPDirectory("vacia"));
    ASSERT_TRUE(m_ftp.SetFTPDirectory("vacia"));
    EXPECT_EQ(m_ftp.GetDirectoryListing("*.*"), nullptr);
    EXPECT_EQ(m_ftp.GetLastErrorMessage(), "");
    EXPECT_EQ(m_ftp.Directory().Count(), 0);

    ASSERT_TRUE(m_servidor.escribe("vacia/uno.txt", "1"));
    ASSERT_TRUE(m_servidor.escribe("vacia/Dos.PDF", bytesDePrueba(600)));
    // Created straight on the server's disk; the listing must still report it as a folder.
    ASSERT_TRUE(QDir().mkdir(m_servidor.ruta("vacia/sub")));
    const cDirList *lista = m_ftp.GetDirectoryListing("*.*");
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->Count(), 3);
    const cDirItem *pdf = lista->Item("dos.pdf");
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->Filename, "Dos.PDF");
    EXPECT_EQ(pdf->FileSize, 600);
    EXPECT_TRUE(pdf->Normal);
    EXPECT_FALSE(pdf->Directory);
    // The modification time comes from the server's listing; the 120-second window allows for
    // clock rounding and time-zone handling.
    EXPECT_LE(qAbs(pdf->LastWriteTime.secsTo(QDateTime::currentDateTime())), 120);
    const cDirItem *sub = lista->Item("SUB");
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->Directory);
    EXPECT_FALSE(sub->Normal);

    // A pattern.
    lista = m_ftp.GetDirectoryListing("*.txt");
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->Count(), 1);
    EXPECT_EQ(lista->Item(1)->Filename, "uno.txt");
}

// Without MLSD, the LIST reply's size and folder flag must still be parsed.
TEST_F(ClienteFtpSinMlsd, ListingFallsBackToUnixList)
{
    ASSERT_TRUE(m_servidor.escribe("uno.txt", bytesDePrueba(510)));
    ASSERT_TRUE(QDir().mkdir(m_servidor.ruta("sub")));
    const cDirList *lista = m_ftp.GetDirectoryListing("*.*");
    ASSERT_NE(lista, nullptr) << m_ftp.GetLastErrorMessage().toStdString();
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ(lista->Item("uno.txt")->FileSize, 510);
    EXPECT_TRUE(lista->Item("sub")->Directory);
}

// The whole-file calls do a transfer in one step. A failed download must keep the local copy made
// by the earlier successful one.
TEST_F(ClienteFtp, RenameDeleteAndWholeFileTransfers)
{
    const QByteArray datos = bytesDePrueba(200000);
    ASSERT_TRUE(escribe(local("grande.bin"), datos));
    ASSERT_TRUE(m_ftp.SimpleFTPPutFile(local("grande.bin"), "grande.bin"));
    EXPECT_EQ(m_servidor.lee("grande.bin"), datos);
    EXPECT_TRUE(m_ftp.RenameFTPFile("grande.bin", "otro.bin"));
    ASSERT_TRUE(m_ftp.SimpleFTPGetFile(local("vuelta.bin"), "otro.bin"));
    EXPECT_EQ(lee(local("vuelta.bin")), datos);
    EXPECT_TRUE(m_ftp.DeleteFTPFile("otro.bin"));
    EXPECT_FALSE(QFile::exists(m_servidor.ruta("otro.bin")));

    // A failed whole-file download leaves the local file as it was.
    EXPECT_FALSE(m_ftp.SimpleFTPGetFile(local("vuelta.bin"), "otro.bin"));
    EXPECT_EQ(lee(local("vuelta.bin")), datos);
    EXPECT_TRUE(m_ftp.GetLastErrorMessage().startsWith("550 ")) << m_ftp.GetLastErrorMessage().toStdString();
}

// The third case switches back to ASCII after a binary upload, which shows that the type is sent
// again for each transfer rather than only once.
TEST_F(ClienteFtp, TransferTypeReachesTheServerForEachFile)
{
    // A Unix server stores a text-mode upload with its own line ends and
    // keeps a binary one byte for byte, also after the type changes back.
    const QByteArray texto("uno\r\ndos\r\n");
    ASSERT_TRUE(escribe(local("t.txt"), texto));
    QString origen = local("t.txt");
    const struct
    {
        bool ascii;
        const char *remoto;
        QByteArray esperado;
    } casos[] = {{true, "a1.txt", "uno\ndos\n"}, {false, "b1.txt", texto}, {true, "a2.txt", "uno\ndos\n"}};
    for (const auto &caso : casos) {
        if (caso.ascii)
            m_ftp.SetTransferASCII();
        else
            m_ftp.SetTransferBinary();
        QString remoto = QString::fromLatin1(caso.remoto);
        ASSERT_TRUE(m_ftp.FTPUploadFile(origen, remoto)) << m_ftp.GetLastErrorMessage().toStdString();
        EXPECT_EQ(m_servidor.lee(remoto), caso.esperado) << caso.remoto;
    }
}

// A name that contains CR or LF is refused before it reaches the control connection, so the
// embedded "DELE b.txt" never runs and b.txt survives. The error uses code 3.
TEST_F(ClienteFtp, NamesWithLineEndsAreRefused)
{
    ASSERT_TRUE(m_servidor.escribe("b.txt", "b"));
    EXPECT_FALSE(m_ftp.DeleteFTPFile("a\r\nDELE b.txt"));
    EXPECT_TRUE(m_ftp.GetLastErrorMessage().startsWith("DeleteFTPFile error code: 3 "));
    EXPECT_TRUE(QFile::exists(m_servidor.ruta("b.txt")));
    // Same rule for folder changes, with a bare LF.
    EXPECT_FALSE(m_ftp.SetFTPDirectory(QStringLiteral("x\nRMD /")));
}

// A call made from inside a progress handler, while a transfer runs, gets -2 and a busy error with
// code 93 instead of waiting. Closing from the handler stops the upload at its next chunk, with
// code 42.
TEST_F(ClienteFtp, CallsDuringATransferWaitForIt)
{
    const QByteArray datos = bytesDePrueba(2000);
    ASSERT_TRUE(escribe(local("a.bin"), datos));
    QStringList vistos;
    bool cerrar = false;
    QObject::connect(&m_ftp, &cFTP::FileTransferProgress, [&](qint32 hecho, qint32) {
        // Acts only on the first chunk's event, so each upload runs the lookup once.
        if (hecho != 255)
            return;
        vistos << QString::number(m_ftp.GetFTPFileSize("a.bin")) << m_ftp.GetLastErrorMessage();
        if (cerrar)
            m_ftp.CloseConnection();
    });
    QString origen = local("a.bin");
    QString remoto = QStringLiteral("a.bin");
    ASSERT_TRUE(m_ftp.FTPUploadFile(origen, remoto));
    // The busy refusal must not disturb the running upload, which still stores all 2000 bytes.
    EXPECT_EQ(vistos, (QStringList{"-2", "FtpFindFirstFile error code: 93 Message: Hay una transferencia en curso."}));
    EXPECT_EQ(m_servidor.lee("a.bin"), datos);

    // Closing the connection ends the transfer at its next chunk.
    cerrar = true;
    remoto = QStringLiteral("b.bin");
    EXPECT_FALSE(m_ftp.FTPUploadFile(origen, remoto));
    EXPECT_TRUE(m_ftp.GetLastErrorMessage().startsWith("InternetWriteFile error code: 42 "))
        << m_ftp.GetLastErrorMessage().toStdString();
    // The close made inside the handler persists after the upload fails, so the next request also
    // gets -2.
    EXPECT_EQ(m_ftp.GetFTPFileSize("a.bin"), -2);
}

// Four adds are made but only three kept, because "DOCS" matches the earlier "Docs" when case is
// ignored. The first entry's name and folder flag remain, and the order of insertion is kept.
TEST(DirList, KeysIgnoreCaseAndKeepTheOrder)
{
    cDirList lista;
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7, 2));
    lista.Add(0x10, t, t, t, 0, "Docs");
    // As this test reads them, attribute 0x10 marks a folder, and 0x80, 0x1 and 0x20 together give
    // Normal, ReadOnly and Archive with every other flag clear.
    lista.Add(0x80 | 0x1 | 0x20, t, t, t, 600, "b.txt");
    lista.Add(0x80, t, t, t, 1, "DOCS");
    lista.Add(0x80, t, t, t, 2, "a.txt");
    ASSERT_EQ(lista.Count(), 3);
    QStringList nombres;
    for (const cDirItem &item : lista)
        nombres << item.Filename;
    EXPECT_EQ(nombres, (QStringList{"Docs", "b.txt", "a.txt"}));
    EXPECT_TRUE(lista.Item("docs")->Directory);
    const cDirItem *b = lista.Item(2);
    EXPECT_TRUE(b->ReadOnly && b->Archive && b->Normal);
    EXPECT_FALSE(b->Hidden || b->System || b->Directory || b->Temporary || b->Compressed || b->Offline);
    // Positions count from 1 to Count(), so 0 and 4 are out of range and give nullptr.
    EXPECT_EQ(lista.Item(0), nullptr);
    EXPECT_EQ(lista.Item(4), nullptr);
    EXPECT_EQ(lista.Item("c.txt"), nullptr);
    lista.Add(0x80, t, t, t, 3, "c.txt");
    // Clear also drops the entry added just before it.
    lista.Clear();
    EXPECT_EQ(lista.Count(), 0);
}

// The count is the Windows file-time count of 100-nanosecond ticks. This instant is 1,709,629,622
// seconds of Unix time; adding the 11,644,473,600 seconds between the two epochs and multiplying
// by ten million gives 133541032220000000.
TEST(DirList, FileTimesBecomeLocalDates)
{
    ui::ScopedScriptedDialogs dialogos;
    const QDateTime utc(QDate(2024, 3, 5), QTime(9, 7, 2), Qt::UTC);
    const qint64 ft = FechaAFileTime(utc);
    EXPECT_EQ(ft, 133541032220000000LL);
    EXPECT_EQ(FileTimeAFecha(ft), utc.toLocalTime());
    // The result is given in local time, not UTC, and a valid value shows no dialog.
    EXPECT_EQ(FileTimeAFecha(ft).timeSpec(), Qt::LocalTime);
    EXPECT_EQ(dialogos->count(), 0);

    // A negative file time yields this fixed fallback date and shows exactly one scripted dialog,
    // whose prompt is "87".
    EXPECT_EQ(FileTimeAFecha(-1), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    ASSERT_EQ(dialogos->count(), 1);
    EXPECT_EQ(dialogos->last().prompt, "87");
}

namespace {

// A client on servers of the test's own options, with SegundosSinAvance=2.
class ClienteFtpAlLimite : public ::testing::Test
{
protected:
    // Matches SegundosSinAvance=2 in the INI written by SetUp; the time bounds below are this
    // value plus a margin.
    static constexpr int kLimiteMs = 2000;

    void SetUp() override
    {
        ASSERT_TRUE(m_programa.isValid());
        ASSERT_TRUE(m_local.isValid());
        // Only the INI and the temporary folders are set up here. Each test starts its own
        // servers, so it can give them its own options.
        AppPaths::setProgramFolder(m_programa.path());
        ASSERT_TRUE(Win1252::writeFile(m_programa.path() + QStringLiteral("/KRELMAT.INI"),
                                       QStringLiteral("[Instalacion]\r\nSegundosSinAvance=2\r\n")));
    }

    void TearDown() override
    {
        // Redirections and the program folder are cleared here, so the next test starts from
        // defaults.
        ftp::Session::setConnectTo({});
        AppPaths::setProgramFolder(QString());
    }

    // Starts a server, reached as port 21 of 127.0.0.1.
    static void inicia(ServidorFtp &servidor)
    {
        QString error;
        ASSERT_TRUE(servidor.inicia(&error)) << error.toStdString();
        ftp::Session::setConnectTo({QStringLiteral("127.0.0.1:21:127.0.0.1:%1").arg(servidor.puerto())});
    }

    // Starts a server and connects `ftp` to it, passive and binary.
    void arranca(ServidorFtp &servidor, cFTP &ftp)
    {
        // ASSERT_NO_FATAL_FAILURE stops arranca when the server fails to start, rather than trying
        // to connect to nothing.
        ASSERT_NO_FATAL_FAILURE(inicia(servidor));
        ftp.SetModePassive();
        ftp.SetTransferBinary();
        ASSERT_TRUE(ftp.OpenConnection("127.0.0.1", ServidorFtp::kUsuario, ServidorFtp::kPassword, "21"))
            << ftp.GetLastErrorMessage().toStdString();
    }

    QString local(const QString &nombre) const { return m_local.path() + QLatin1Char('/') + nombre; }

    QTemporaryDir m_programa;
    QTemporaryDir m_local;
    ui::ScopedScriptedDialogs m_dialogos;
};

// Follows the window's events: the longest time a 50 ms timer went
// without firing.
class PulsoVentana
{
public:
    // Starts timing at construction. Each 50 ms tick restarts the clock, so a gap longer than
    // about 50 ms means the event loop did not run.
    PulsoVentana()
    {
        m_reloj.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { late(); });
        m_timer.start(50);
    }
    // Calls late() once more, so the time since the last tick counts even when the loop is still
    // blocked.
    qint64 mayorHueco()
    {
        late();
        return m_mayor;
    }

private:
    void late()
    {
        // restart() returns the time since the previous tick and restarts the clock in one step,
        // so no interval is missed.
        m_mayor = std::max(m_mayor, m_reloj.restart());
    }
    QTimer m_timer;
    QElapsedTimer m_reloj;
    qint64 m_mayor = 0;
};

// A call that never returned would hang the test: after this long the
// connection is closed from the window's events, which ends the call.
void cierraSiNoTermina(cFTP &ftp, int ms)
{
    // The timer's context is ftp itself, so Qt drops the timer if the client is destroyed first.
    QTimer::singleShot(ms, &ftp, [&ftp] { ftp.CloseConnection(); });
}

} // namespace

// The server sends listings and goteo.bin so slowly that bytes keep arriving. The test expects the
// stall limit to fire anyway, both for the listing and for the download.
TEST_F(ClienteFtpAlLimite, ATrickleIsNoProgress)
{
    ServidorFtp::Opciones opciones;
    opciones.goteaListados = true;
    opciones.goteos = {QStringLiteral("goteo.bin")};
    ServidorFtp servidor(opciones);
    cFTP ftp;
    arranca(servidor, ftp);
    ASSERT_TRUE(servidor.escribe("goteo.bin", bytesDePrueba(100000)));
    ASSERT_TRUE(escribe(local("goteo.bin"), "anterior"));
    // Fifteen seconds is far beyond the expected time, so it only matters if a call never returns.
    cierraSiNoTermina(ftp, 15000);

    QElapsedTimer reloj;
    reloj.start();
    EXPECT_EQ(ftp.GetDirectoryListing("*.*"), nullptr);
    EXPECT_LT(reloj.elapsed(), kLimiteMs + 1500);
    EXPECT_TRUE(ftp.GetLastErrorMessage().contains("Sin avance durante 2 s en el listado de /"))
        << ftp.GetLastErrorMessage().toStdString();

    reloj.restart();
    QString destino = local("goteo.bin");
    QString remoto = QStringLiteral("goteo.bin");
    EXPECT_FALSE(ftp.FTPDownloadFile(destino, remoto));
    EXPECT_LT(reloj.elapsed(), kLimiteMs + 1500);
    EXPECT_TRUE(ftp.GetLastErrorMessage().contains("Sin avance durante 2 s en la descarga de /goteo.bin"))
        << ftp.GetLastErrorMessage().toStdString();
    // The trickled download failed, so the old local content must remain.
    EXPECT_EQ(lee(local("goteo.bin")), "anterior");
}

// The server refuses EPSV and never sends listing data. The bound of the limit plus 1.5 s shows
// the stall wait runs once, not once for the refused EPSV and again for the fallback.
TEST_F(ClienteFtpAlLimite, AListingThatStallsAfterARefusedEpsvWaitsOnce)
{
    ServidorFtp::Opciones opciones;
    opciones.sinEpsv = true;
    opciones.listadosMudos = true;
    ServidorFtp servidor(opciones);
    cFTP ftp;
    arranca(servidor, ftp);
    ASSERT_TRUE(servidor.escribe("uno.txt", "1"));
    cierraSiNoTermina(ftp, 15000);

    QElapsedTimer reloj;
    reloj.start();
    EXPECT_EQ(ftp.GetDirectoryListing("*.*"), nullptr);
    EXPECT_LT(reloj.elapsed(), kLimiteMs + 1500);
    EXPECT_TRUE(ftp.GetLastErrorMessage().contains("Sin avance durante 2 s en el listado de /"))
        << ftp.GetLastErrorMessage().toStdString();
}

// The server sends every byte but never its final reply. The client must give up at the stall
// limit, keep the event loop running while it waits, and still close and destroy quickly
// afterwards.
TEST_F(ClienteFtpAlLimite, WaitingForTheFinalReplyKeepsTheWindowsRunning)
{
    ServidorFtp::Opciones opciones;
    opciones.finales = {QStringLiteral("sin226.bin:ninguna")};
    ServidorFtp servidor(opciones);
    // Held in a unique_ptr so the destruction can be timed below with reset().
    auto ftp = std::make_unique<cFTP>();
    arranca(servidor, *ftp);
    ASSERT_TRUE(servidor.escribe("sin226.bin", bytesDePrueba(3000)));
    ASSERT_TRUE(escribe(local("sin226.bin"), "anterior"));
    cierraSiNoTermina(*ftp, 15000);

    PulsoVentana pulso;
    QElapsedTimer reloj;
    reloj.start();
    QString destino = local("sin226.bin");
    QString remoto = QStringLiteral("sin226.bin");
    EXPECT_FALSE(ftp->FTPDownloadFile(destino, remoto));
    // Giving up costs the limit, not more.
    EXPECT_LT(reloj.elapsed(), kLimiteMs + 1000);
    EXPECT_TRUE(ftp->GetLastErrorMessage().contains("Sin avance durante 2 s en la descarga de /sin226.bin"))
        << ftp->GetLastErrorMessage().toStdString();
    EXPECT_EQ(lee(local("sin226.bin")), "anterior");

    // The stalled connection is not used again: the next call opens another.
    ASSERT_TRUE(servidor.escribe("bien.bin", bytesDePrueba(3000)));
    QString otro = local("bien.bin");
    QString remotoBien = QStringLiteral("bien.bin");
    // Works only if the client drops the connection stuck waiting for the final reply and opens a
    // fresh one.
    EXPECT_TRUE(ftp->FTPDownloadFile(otro, remotoBien)) << ftp->GetLastErrorMessage().toStdString();
    EXPECT_EQ(lee(otro), bytesDePrueba(3000));

    reloj.restart();
    ftp->CloseConnection();
    ftp.reset();
    // Closing and destroying must not wait on the server again.
    EXPECT_LT(reloj.elapsed(), 500);
    // Covers the whole test, from the stalled download through the destruction, so any blocking
    // stretch longer than 500 ms fails.
    EXPECT_LT(pulso.mayorHueco(), 500);
}

// A close that comes from the window's events while the client logs in
// (here once the login went through): the connection is not made, and
// every later call fails cleanly until the next connect.
TEST_F(ClienteFtpAlLimite, ACloseDuringTheLoginLeavesTheClientClosed)
{
    ServidorFtp::Opciones opciones;
    opciones.loginLento = 0.3;
    ServidorFtp servidor(opciones);
    ASSERT_NO_FATAL_FAILURE(inicia(servidor));
    ASSERT_TRUE(servidor.escribe("a.txt", "aa"));
    cFTP ftp;
    ftp.SetModePassive();
    ftp.SetTransferBinary();
    // Zero delay runs the handler as soon as OpenConnection first processes events. The 700 ms
    // sleep blocks that handler, so the 0.3 s slow login has finished by the time CloseConnection
    // runs.
    QTimer::singleShot(0, &ftp, [&ftp] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ftp.CloseConnection();
    });

    // The close wins over the finished login, so OpenConnection reports failure.
    ASSERT_FALSE(ftp.OpenConnection("127.0.0.1", ServidorFtp::kUsuario, ServidorFtp::kPassword, "21"));
    EXPECT_FALSE(ftp.SetFTPDirectory("/"));
    EXPECT_EQ(ftp.GetDirectoryListing("*.*"), nullptr);
    // -2 is the failed-request result, since no connection exists, not the -1 of a missing file.
    EXPECT_EQ(ftp.GetFTPFileSize("a.txt"), -2);
    EXPECT_FALSE(ftp.CreateFTPDirectory("nueva"));
    ASSERT_TRUE(escribe(local("b.txt"), "bb"));
    QString origen = local("b.txt");
    QString remoto = QStringLiteral("b.txt");
    EXPECT_FALSE(ftp.FTPUploadFile(origen, remoto));
    QString destino = local("a.txt");
    QString remotoA = QStringLiteral("a.txt");
    EXPECT_FALSE(ftp.FTPDownloadFile(destino, remotoA));
    EXPECT_FALSE(QFileInfo::exists(servidor.ruta("nueva")));
    // Confirms on the server's side that the refused calls changed nothing.
    EXPECT_FALSE(servidor.lee("b.txt"));

    // A later connect works as usual, so the close left no lasting state behind.
    ASSERT_TRUE(ftp.OpenConnection("127.0.0.1", ServidorFtp::kUsuario, ServidorFtp::kPassword, "21"))
        << ftp.GetLastErrorMessage().toStdString();
    EXPECT_EQ(ftp.GetFTPFileSize("a.txt"), 2);
}

// While the client waits on a server that says nothing, the process sleeps:
// it wakes for the stall limit, not every few milliseconds.
TEST_F(ClienteFtpAlLimite, WaitingOnASilentServerWakesOnlyForTheLimit)
{
    ServidorFtp::Opciones opciones;
    // A login that takes 30 s is far past the two-second limit, so the client must time out on its
    // own.
    opciones.loginLento = 30;
    ServidorFtp servidor(opciones);
    ASSERT_NO_FATAL_FAILURE(inicia(servidor));
    cFTP ftp;
    ftp.SetModePassive();

    QElapsedTimer reloj;
    reloj.start();
    // Counts taken before and after the call; the difference is the number of wake-ups during the
    // wait.
    const qint64 antes = suenosDelProceso();
    EXPECT_FALSE(ftp.OpenConnection("127.0.0.1", ServidorFtp::kUsuario, ServidorFtp::kPassword, "21"));
    const qint64 despertares = suenosDelProceso() - antes;
    EXPECT_GE(reloj.elapsed(), kLimiteMs);
    EXPECT_LT(reloj.elapsed(), kLimiteMs + 1500);
    EXPECT_TRUE(ftp.GetLastErrorMessage().contains("Sin avance durante 2 s en el inicio de sesión"))
        << ftp.GetLastErrorMessage().toStdString();
    // Forty wake-ups over about two seconds allows a few periodic checks but fails a wait that
    // polls every few milliseconds.
    EXPECT_LT(despertares, 40);
}

// A request asked for by an event that another request's wait handles (a
// second client, to a second silent server) is refused at once as busy: the
// outer request ends at its own limit, with its own text, instead of
// waiting behind the inner one and running into libcurl's later limits.
TEST_F(ClienteFtpAlLimite, UnPedidoDentroDeOtraEsperaNoLaAlarga)
{
    // Two ports that stay silent, one for each client, so both logins can only stall.
    PuertoMudo mudo1;
    PuertoMudo mudo2;
    ASSERT_NE(mudo1.puerto(), 0);
    ASSERT_NE(mudo2.puerto(), 0);
    ftp::Session::setConnectTo({QStringLiteral("mudo1.prueba:21:127.0.0.1:%1").arg(mudo1.puerto()),
                                QStringLiteral("mudo2.prueba:21:127.0.0.1:%1").arg(mudo2.puerto())});
    cFTP exterior;
    cFTP interior;
    bool interiorAbrio = true;
    qint64 interiorMs = -1;
    QString interiorError;
    // Late in the outer wait: run inside it, the inner request would take
    // the outer one past libcurl's own limit, a second behind the stall.
    QTimer::singleShot(1200, &exterior, [&] {
        QElapsedTimer r;
        r.start();
        interiorAbrio = interior.OpenConnection("mudo2.prueba", ServidorFtp::kUsuario, ServidorFtp::kPassword, "21");
        interiorMs = r.elapsed();
        interiorError = interior.GetLastErrorMessage();
    });

    QElapsedTimer reloj;
    reloj.start();
    EXPECT_FALSE(exterior.OpenConnection("mudo1.prueba", ServidorFtp::kUsuario, ServidorFtp::kPassword, "21"));
    EXPECT_LT(reloj.elapsed(), kLimiteMs + 800);
    EXPECT_TRUE(exterior.GetLastErrorMessage().contains("Sin avance durante 2 s en el inicio de sesión"))
        << exterior.GetLastErrorMessage().toStdString();
    EXPECT_FALSE(interiorAbrio);
    // The inner call must return at once as busy, not after its own wait.
    EXPECT_LT(interiorMs, 200);
    EXPECT_TRUE(interiorError.contains("Otra espera a un servidor está en curso")) << interiorError.toStdString();
}

// A listing that never ends is read up to a limit far beyond any real
// folder's: the call ends with a text that says so, the memory it takes
// stays bounded, and the next call works on a fresh connection.
TEST_F(ClienteFtpAlLimite, AnEndlessListingEndsAtItsLimit)
{
    ServidorFtp::Opciones opciones;
    opciones.listadosSinFin = true;
    ServidorFtp servidor(opciones);
    cFTP ftp;
    arranca(servidor, ftp);
    ASSERT_TRUE(servidor.escribe("a.txt", "aa"));
    cierraSiNoTermina(ftp, 30000);
    // The peak of this process's memory starts again from what it holds now.
    QFile picos(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs resets the peak resident size, VmHWM, to the current size, so the
    // peak read later covers only this listing.
    ASSERT_TRUE(picos.open(QIODevice::WriteOnly) && picos.write("5") == 1);
    picos.close();

    EXPECT_EQ(ftp.GetDirectoryListing("*.*"), nullptr);
    EXPECT_EQ(ftp.GetLastErrorMessage(),
              "FtpFindFirstFile error code: 63 Message: El listado de / pasa de 64 MB: se dejó de leer.");
    QFile estado(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(estado.open(QIODevice::ReadOnly));
    const QByteArray texto = estado.readAll();
    // Finds the field in /proc/self/status and reads the first number after it, which is in kB.
    // For example, "VmHWM:\t 123456 kB" trims to "123456 kB…" and splits to 123456. A missing
    // field gives -1.
    const auto kilobytes = [&texto](const char *campo) {
        const qsizetype at = texto.indexOf(campo);
        return at < 0 ? -1 : texto.mid(at + qsizetype(qstrlen(campo))).trimmed().split(' ').value(0).toLongLong();
    };
    // The peak may exceed the current size by less than 256 MB (256 × 1024 kB), so memory stays
    // bounded while the endless listing is read.
    EXPECT_LT(kilobytes("VmHWM:") - kilobytes("VmRSS:"), 256 * 1024);

    // Works only if the client opens a new connection after abandoning the listing.
    EXPECT_EQ(ftp.GetFTPFileSize("a.txt"), 2) << ftp.GetLastErrorMessage().toStdString();
}

// Each case builds a fresh server and client. The download counts only when the final reply
// confirms the file; otherwise the old local copy stays and the error names the cause. The error
// is checked by part, listed in the case's last field.
TEST_F(ClienteFtpAlLimite, ADownloadCountsOnlyWhenTheServerConfirmedTheWholeFile)
{
    const QByteArray datos = bytesDePrueba(1500);
    const struct
    {
        const char *caso;
        std::function<void(ServidorFtp::Opciones &)> opciones;
        QByteArray enServidor;
        // Whether it goes down; the error when it does not (a part of it).
        bool baja;
        const char *error;
    } casos[] = {
        {"no final reply", [](ServidorFtp::Opciones &o) { o.finales = {"x.bin:ninguna"}; }, datos, false,
         "Sin avance durante 2 s en la descarga de /x.bin"},
        {"final reply late but in time", [](ServidorFtp::Opciones &o) { o.finales = {"x.bin:tarde:1"}; }, datos, true,
         ""},
        {"451 after the bytes", [](ServidorFtp::Opciones &o) { o.finales = {"x.bin:451"}; }, datos, false,
         "451 Transferencia incompleta en el servidor."},
        // What comes beyond the size SIZE gave is part of the file.
        {"more bytes than SIZE said", [](ServidorFtp::Opciones &o) { o.tamanos = {"x.bin:1000"}; }, datos, true, ""},
        {"SIZE and RETR refused",
         [](ServidorFtp::Opciones &o) { o.rechazos << "SIZE:x.bin" << "RETR:x.bin"; }, datos, false,
         "550 SIZE rechazado."},
        {"SIZE unknown", [](ServidorFtp::Opciones &o) { o.desconoce = {"SIZE"}; }, datos, false, "SIZE"},
        {"empty file", [](ServidorFtp::Opciones &) {}, QByteArray(), false, "/x.bin"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ServidorFtp::Opciones opciones;
        c.opciones(opciones);
        // Every server also refuses DELE of otro.txt, which puts an earlier error on the
        // connection before the download.
        opciones.rechazos << QStringLiteral("DELE:otro.txt");
        ServidorFtp servidor(opciones);
        cFTP ftp;
        arranca(servidor, ftp);
        ASSERT_TRUE(servidor.escribe("x.bin", c.enServidor));
        ASSERT_TRUE(servidor.escribe("otro.txt", "otro"));
        ASSERT_TRUE(escribe(local("x.bin"), "anterior"));
        cierraSiNoTermina(ftp, 15000);

        // An earlier refusal on the same connection.
        EXPECT_FALSE(ftp.DeleteFTPFile("otro.txt"));
        const QString antes = ftp.GetLastErrorMessage();
        EXPECT_EQ(antes, "550 DELE rechazado.");

        QString destino = local("x.bin");
        QString remoto = QStringLiteral("x.bin");
        const bool bajado = ftp.FTPDownloadFile(destino, remoto);
        const QString error = ftp.GetLastErrorMessage();
        EXPECT_EQ(bajado, c.baja) << error.toStdString();
        if (c.baja) {
            EXPECT_EQ(lee(local("x.bin")), c.enServidor);
        } else {
            EXPECT_EQ(lee(local("x.bin")), "anterior");
            // The failed download must record its own error, not leave the earlier DELE refusal in
            // place.
            EXPECT_NE(error, antes);
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
        }
        // Only the target file may remain in the folder, with no hidden or temporary file beside
        // it.
        EXPECT_EQ(QDir(m_local.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"x.bin"});
        QFile::remove(local("x.bin"));
    }
}

namespace {

// A small file system of its own at a folder of the test (root only:
// without the right to mount, the test is skipped).
class DiscoChico
{
public:
    // Mounts a tmpfs of the given size on the folder, with mode 0700, no setuid and no device
    // files. The result is recorded instead of asserted, so the test can skip when mounting is not
    // allowed.
    explicit DiscoChico(const QString &carpeta, int kilobytes) : m_carpeta(QFile::encodeName(carpeta))
    {
        const QByteArray opciones = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        m_montado = ::mount("tmpfs", m_carpeta.constData(), "tmpfs", MS_NOSUID | MS_NODEV, opciones.constData()) == 0;
    }
    // MNT_DETACH unmounts lazily, so the unmount succeeds even while something still holds files
    // open there.
    ~DiscoChico()
    {
        if (m_montado)
            ::umount2(m_carpeta.constData(), MNT_DETACH);
    }
    // Copying is deleted so that only one object unmounts the folder.
    DiscoChico(const DiscoChico &) = delete;
    DiscoChico &operator=(const DiscoChico &) = delete;
    bool montado() const { return m_montado; }

private:
    QByteArray m_carpeta;
    bool m_montado = false;
};

} // namespace

// Mounts a 64 KB file system on a local folder. Both downloads must fail with the disk-full text
// and leave the old 30000-byte file intact, with nothing else left in the folder.
TEST_F(ClienteFtp, ADownloadOntoAFullDiskSaysTheDiskIsFull)
{
    const QString carpeta = local("chico");
    ASSERT_TRUE(QDir().mkdir(carpeta));
    DiscoChico disco(carpeta, 64);
    if (!disco.montado())
        GTEST_SKIP() << "no right to mount a small file system here";
    ASSERT_TRUE(m_servidor.escribe("grande.bin", bytesDePrueba(200000)));
    ASSERT_TRUE(m_servidor.escribe("chico.bin", bytesDePrueba(40000)));

    // Full at a flush of the bytes and full at the commit only: the file
    // fits, the old one and the new one together do not.
    for (const char *nombre : {"grande.bin", "chico.bin"}) {
        SCOPED_TRACE(nombre);
        // This local string hides the fixture's local() method inside the loop.
        QString local = carpeta + QLatin1Char('/') + QLatin1String(nombre);
        ASSERT_TRUE(escribe(local, bytesDePrueba(30000)));
        const std::optional<QByteArray> anterior = lee(local);
        QString remoto = QLatin1String(nombre);
        EXPECT_FALSE(m_ftp.FTPDownloadFile(local, remoto));
        EXPECT_TRUE(m_ftp.GetLastErrorMessage().contains("No queda espacio en el disco"))
            << m_ftp.GetLastErrorMessage().toStdString();
        EXPECT_EQ(lee(local), anterior);
        EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(nombre)});
        // Removed so the next case starts with its own 30000-byte file in the emptied space.
        QFile::remove(local);
    }
}

#include "sending/swftpc.h"

#include "platform/ftp/ftpsession.h"
#include "platform/lib/apppaths.h"
#include "platform/ui/scripteddialogs.h"
#include "sending/cftp.h"
#include "sending/frmmainftp.h"
#include "sending/frmnotificacionrecepcioon.h"
#include "tests/common/servidorftp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

struct Aviso
{
    QString caption;
    QString titulo;
    QString info;
    bool operator==(const Aviso &o) const = default;
};

void PrintTo(const Aviso &a, std::ostream *os)
{
    *os << "{" << a.caption.toStdString() << " | " << a.titulo.toStdString() << " | " << a.info.toStdString() << "}";
}

const QString kSubiendo = QStringLiteral("||FTP Subiendo||");

// Options of the test server, set one by one.
ServidorFtp::Opciones opciones(const std::function<void(ServidorFtp::Opciones &)> &pon)
{
    ServidorFtp::Opciones o;
    pon(o);
    return o;
}

// The runner on a local server reached as "127.0.0.1" port 21 (a redirect
// to the server's own port), with a down server "caido.prueba", the program
// folder and the local folder of the test, and the notice followed.
class CorridaFtp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_programa.isValid());
        ASSERT_TRUE(m_base.isValid());
        AppPaths::setProgramFolder(m_programa.path());
        m_anterior = SWFTPc::setSeguimiento([this](const QString &c, const QString &t, const QString &i) {
            m_avisos.append({c, t, i});
        });
        ASSERT_TRUE(QDir().mkdir(destino()));
    }

    void TearDown() override
    {
        ftp::Session::setConnectTo({});
        SWFTPc::setSeguimiento(std::move(m_anterior));
        AppPaths::setProgramFolder(QString());
        frmMainFTP::Cierra();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void arranca() { arranca(ServidorFtp::Opciones()); }
    void arranca(ServidorFtp::Opciones opciones)
    {
        m_servidor = std::make_unique<ServidorFtp>(std::move(opciones));
        QString error;
        ASSERT_TRUE(m_servidor->inicia(&error)) << error.toStdString();
        ftp::Session::setConnectTo(
            {QStringLiteral("127.0.0.1:21:127.0.0.1:%1").arg(m_servidor->puerto()),
             QStringLiteral("caido.prueba:21:127.0.0.1:%1").arg(ServidorFtp::puertoCerrado())});
    }

    QString destino() const { return m_base.path() + QStringLiteral("/dest/"); }

    // A job with the login of the test server; `resto` gives the other items.
    static QString trabajo(const QString &resto, const QString &servidor = QStringLiteral("127.0.0.1"))
    {
        return QStringLiteral("SERVER=%1;USUARIO=%2;PASSWORD=%3;").arg(servidor, ServidorFtp::kUsuario, ServidorFtp::kPassword)
            + resto;
    }

    bool corre(QString comando)
    {
        bool hayError = false;
        m_avisos.clear();
        EjecutarComandoFTP(comando, hayError);
        return hayError;
    }

    static bool escribe(const QString &ruta, const QByteArray &bytes)
    {
        QFile f(ruta);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    std::unique_ptr<ServidorFtp> m_servidor;
    QTemporaryDir m_programa;
    QTemporaryDir m_base;
    QList<Aviso> m_avisos;
    SWFTPc::Seguimiento m_anterior;
    ui::ScopedScriptedDialogs m_dialogos;
};

} // namespace

TEST(ValorComandoFTP, FirstOccurrenceAnyCaseOneCharacterSkipped)
{
    const struct
    {
        const char *comando;
        const char *clave;
        const char *valor;
    } casos[] = {
        {"PROXYPASS=x;PROXY=y;", "PROXY", "ASS=x"},
        {"PROXYPASS=x;PROXY=y;", "PROXYPASS", "x"},
        {"download=si;server=ftp.a.com;", "SERVER", "ftp.a.com"},
        {"ARCHIVO:a b.txt;", "ARCHIVO", "a b.txt"},
        {"ARCHIVO=;", "ARCHIVO", ""},
        {"SERVER=a;", "PUERTO", ""},
        {"ARCHIVO=ComandosI.txt;DIRWEB=DIRDESTINO/x;DIRDESTINO=/tmp/;", "DIRDESTINO", "x"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.comando);
        EXPECT_EQ(ValorComandoFTP(QString::fromUtf8(c.comando), QLatin1String(c.clave)), QString::fromUtf8(c.valor));
    }

    const struct
    {
        QString comando;
        qint32 numero;
    } errores[] = {
        {"DIRWEB=/a", 5},
        {"X=1;DIRWEB", 5},
        {"DIRWEB;a;", 5},
        {"SERVER=a;" + QString(32767, QLatin1Char(' ')), 6},
    };
    for (const auto &e : errores) {
        SCOPED_TRACE(e.comando.left(20).toStdString());
        try {
            ValorComandoFTP(e.comando, "DIRWEB");
            ADD_FAILURE() << "no error raised";
        } catch (const ErrorFTP &error) {
            EXPECT_EQ(error.Number, e.numero);
        }
    }
}

TEST_F(CorridaFtp, OneFileGoesUpOnPort21IntoTheWebFolderMadeFromTheRoot)
{
    arranca();
    ASSERT_TRUE(escribe(destino() + "uno.txt", "contenido"));
    const bool hayError = corre(trabajo("DOWNLOAD=NO;ARCHIVO=uno.txt;DIRWEB=web/docs;DIRDESTINO=" + destino() + ";"));
    EXPECT_EQ(m_servidor->lee("web/docs/uno.txt"), "contenido");
    EXPECT_TRUE(hayError);
    EXPECT_TRUE(gFTPDesatendido);
    EXPECT_EQ(m_avisos, (QList<Aviso>{{kSubiendo, "Subiendo Información", "Subiendo uno.txt"}}));
    EXPECT_EQ(FrmNotificacionRecepcioon::cargada(), nullptr);
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(CorridaFtp, ListModeUploadsEachLineAndRetriesOnce)
{
    const struct
    {
        const char *nombre;
        ServidorFtp::Opciones opciones;
        QByteArray lista;
        bool hayError;
        QList<Aviso> avisos;
        QStringList subidos;
    } casos[] = {
        {"three lines, the second empty",
         {},
         "a.txt\r\n\r\nc.txt\r\n",
         false,
         {{kSubiendo, "Subiendo 1 de 3", "Subiendo a.txt"}, {kSubiendo, "Subiendo 3 de 3", "Subiendo c.txt"}},
         {"a.txt", "c.txt"}},
        // A file travels under a name of its own (".a.txt.parcial") and is
        // renamed once the server has it whole.
        {"refused once, the retry goes up",
         opciones([](ServidorFtp::Opciones &o) { o.rechazaUnaVez = {".a.txt.parcial"}; }),
         "a.txt",
         false,
         {{kSubiendo, "Subiendo 1 de 1", "Subiendo a.txt"}, {kSubiendo, "Subiendo 1 de 1", "** OK  a.txt"}},
         {"a.txt"}},
        {"refused twice",
         opciones([](ServidorFtp::Opciones &o) { o.rechazaSiempre = {"*a.txt*"}; }),
         "a.txt\n",
         true,
         {{kSubiendo, "Subiendo 1 de 1", "Subiendo a.txt"}, {kSubiendo, "Subiendo 1 de 1", "** REINTENTANDO  a.txt"}},
         {}},
    };
    ASSERT_TRUE(escribe(destino() + "a.txt", "aaa"));
    ASSERT_TRUE(escribe(destino() + "c.txt", "ccc"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        arranca(c.opciones);
        ASSERT_TRUE(escribe(m_programa.path() + "/ComandosI.txt", c.lista));
        const bool hayError = corre(QStringLiteral("DOWNLOAD=NO;PUERTO=21;") + trabajo("ARCHIVO=ComandosI.txt;DIRWEB=DOC_ONLINE/1234/202403/;DIRDESTINO=" + destino() + ";"));
        EXPECT_EQ(hayError, c.hayError);
        EXPECT_EQ(m_avisos, c.avisos);
        EXPECT_EQ(QDir(m_servidor->ruta("DOC_ONLINE/1234/202403")).entryList(QDir::Files | QDir::Hidden), c.subidos);
        for (const QString &nombre : c.subidos)
            EXPECT_EQ(m_servidor->lee("DOC_ONLINE/1234/202403/" + nombre), QByteArray(3, nombre.at(0).toLatin1()));
        EXPECT_EQ(m_dialogos->count(), 0);
    }
}

TEST_F(CorridaFtp, AllFilesGoUpWhateverDownloadSaysButSi)
{
    arranca();
    ASSERT_TRUE(escribe(destino() + "a.txt", "a"));
    ASSERT_TRUE(escribe(destino() + ".oculto", "o"));
    ASSERT_TRUE(escribe(destino() + "b.bin", QByteArray(5000, 'b')));
    ASSERT_TRUE(QDir().mkdir(destino() + "sub"));
    corre(trabajo("DOWNLOAD=BORRAR;ARCHIVO=todos;DIRWEB=/web;DIRDESTINO=" + destino() + ";"));
    EXPECT_EQ(QDir(m_servidor->ruta("web")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{".oculto", "a.txt", "b.bin"}));
    EXPECT_EQ(m_servidor->lee("web/b.bin"), QByteArray(5000, 'b'));
    ASSERT_EQ(m_avisos.size(), 3);
    EXPECT_EQ(m_avisos.at(1), (Aviso{kSubiendo, "Subiendo Información", "Subiendo a.txt"}));
}

TEST_F(CorridaFtp, DownloadingAllStaysInsideTheLocalFolder)
{
    arranca(opciones([](ServidorFtp::Opciones &o) { o.nombresExtra = {"../evil", ".."}; }));
    ASSERT_TRUE(m_servidor->escribe("web/sub/ok.txt", "bien"));
    ASSERT_TRUE(m_servidor->escribe("web/evil", "malo"));
    ASSERT_TRUE(m_servidor->escribe("web/sub/vacio.txt", ""));
    const QString nueva = m_base.path() + "/nueva/";
    corre(trabajo("DOWNLOAD=Si;ARCHIVO=TODOS;DIRWEB=/web/sub;DIRDESTINO=" + nueva + ";"));
    EXPECT_EQ(QDir(nueva).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"ok.txt"});
    QFile ok(nueva + "ok.txt");
    ASSERT_TRUE(ok.open(QIODevice::ReadOnly));
    EXPECT_EQ(ok.readAll(), "bien");
    EXPECT_FALSE(QFileInfo::exists(m_base.path() + "/evil"));
    // The folder is made for this user alone, and left writable.
    EXPECT_EQ(QFileInfo(nueva).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                  | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_TRUE(m_avisos.isEmpty());
}

TEST_F(CorridaFtp, DownloadingAllKeepsTheLocalFileOfACutDownload)
{
    arranca(opciones([](ServidorFtp::Opciones &o) { o.cortes = {"cortado.bin:300:426"}; }));
    ASSERT_TRUE(m_servidor->escribe("web/cortado.bin", QByteArray(1000, 'n')));
    ASSERT_TRUE(m_servidor->escribe("web/entero.txt", "nuevo"));
    ASSERT_TRUE(escribe(destino() + "cortado.bin", "anterior"));
    ASSERT_TRUE(escribe(destino() + "entero.txt", "viejo"));
    corre(trabajo("DOWNLOAD=SI;ARCHIVO=TODOS;DIRWEB=/web;DIRDESTINO=" + destino() + ";"));
    const auto lee = [this](const char *nombre) {
        QFile f(destino() + QLatin1String(nombre));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    EXPECT_EQ(lee("cortado.bin"), "anterior");
    EXPECT_EQ(lee("entero.txt"), "nuevo");
    EXPECT_EQ(QDir(destino()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"cortado.bin", "entero.txt"}));
}

TEST_F(CorridaFtp, OneFileModesFollowDownload)
{
    arranca();
    ASSERT_TRUE(m_servidor->escribe("web/bajar.txt", "desde el servidor"));
    corre(trabajo("download=si;ARCHIVO=bajar.txt;DIRWEB=/web;DIRDESTINO=" + destino() + ";"));
    QFile bajado(destino() + "bajar.txt");
    ASSERT_TRUE(bajado.open(QIODevice::ReadOnly));
    EXPECT_EQ(bajado.readAll(), "desde el servidor");
    EXPECT_EQ(m_avisos, (QList<Aviso>{{"||FTP Descargando||", "Descargando Información", "Descargando bajar.txt"}}));

    corre(trabajo("DOWNLOAD=BORRAR;ARCHIVO=bajar.txt;DIRWEB=/web;"));
    EXPECT_FALSE(QFileInfo::exists(m_servidor->ruta("web/bajar.txt")));
    EXPECT_TRUE(m_avisos.isEmpty());

    // Without DOWNLOAD: the folders only.
    corre(trabajo("ARCHIVO=x.txt;DIRWEB=/nueva/carpeta;"));
    EXPECT_TRUE(QFileInfo(m_servidor->ruta("nueva/carpeta")).isDir());
    EXPECT_TRUE(m_avisos.isEmpty());
}

TEST_F(CorridaFtp, FallbackServerStandsInForADownOne)
{
    arranca();
    ASSERT_TRUE(escribe(destino() + "a.txt", "aaa"));
    ASSERT_TRUE(escribe(m_programa.path() + "/ComandosI.txt", "a.txt\r\n"));
    const QString job = trabajo("ARCHIVO=ComandosI.txt;DIRWEB=/web;DIRDESTINO=" + destino() + ";", "caido.prueba");

    // No fallback configured: the run ends quietly.
    EXPECT_TRUE(corre(job));
    EXPECT_FALSE(QFileInfo::exists(m_servidor->ruta("web")));
    EXPECT_TRUE(m_avisos.isEmpty());
    EXPECT_EQ(m_dialogos->count(), 0);

    ASSERT_TRUE(escribe(m_programa.path() + "/KRELMAT.INI", "[Instalacion]\r\nServidorFTPAlternativo=127.0.0.1\r\n"));
    EXPECT_FALSE(corre(job));
    EXPECT_EQ(m_servidor->lee("web/a.txt"), "aaa");
}

TEST_F(CorridaFtp, ErrorsOfTheRunAskRetryIgnoreOrAbort)
{
    arranca();
    const QString sinCierre = trabajo("DOWNLOAD=NO;ARCHIVO=z9q.txt;DIRWEB=/x;DIRDESTINO=" + destino());
    const QString texto = QStringLiteral("Error Argumento o llamada a procedimiento no válida\r\nArchivo:z9q.txt\r\n"
                                         "Dest: \r\nimagen: \r\nDirWeb /x");

    // Abort leaves at once: nothing connected.
    m_dialogos->answer(ui::vbAbort);
    EXPECT_TRUE(corre(sinCierre));
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_EQ(m_dialogos->last().title, "Atencion");
    EXPECT_EQ(m_dialogos->last().style, ui::vbAbortRetryIgnore);
    EXPECT_EQ(m_dialogos->last().prompt, texto);
    EXPECT_FALSE(QFileInfo::exists(m_servidor->ruta("x")));

    // Retry asks again; Ignore takes the value as empty and goes on.
    m_dialogos->clear();
    m_dialogos->answer(ui::vbRetry);
    m_dialogos->answer(ui::vbIgnore);
    EXPECT_TRUE(corre(sinCierre));
    ASSERT_EQ(m_dialogos->count(), 2);
    EXPECT_EQ(m_dialogos->shown().at(1).prompt, texto);
    EXPECT_TRUE(QFileInfo(m_servidor->ruta("x")).isDir());
    EXPECT_EQ(m_avisos.size(), 1);

    // A port that is no number, and a local folder that cannot be made.
    m_dialogos->clear();
    m_dialogos->answer(ui::vbIgnore);
    m_dialogos->answer(ui::vbIgnore);
    EXPECT_TRUE(corre(trabajo("PUERTO=abc;ARCHIVO=a;DIRWEB=/y;")));
    ASSERT_EQ(m_dialogos->count(), 2);
    EXPECT_TRUE(m_dialogos->last().prompt.startsWith("Error No coinciden los tipos\r\nArchivo:a\r\n"));
    EXPECT_FALSE(QFileInfo::exists(m_servidor->ruta("y")));

    m_dialogos->clear();
    m_dialogos->answer(ui::vbIgnore);
    corre(trabajo("ARCHIVO=a;DIRWEB=/y;DIRDESTINO=" + m_base.path() + "/no/hay/;"));
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_TRUE(m_dialogos->last().prompt.startsWith("Error No se ha encontrado la ruta de acceso\r\n"));
    EXPECT_FALSE(m_dialogos->last().prompt.contains(ServidorFtp::kPassword));
}

TEST_F(CorridaFtp, BlankJobOpensTheWindowAndAJobClosesIt)
{
    arranca();
    EXPECT_TRUE(corre("   "));
    EXPECT_FALSE(gFTPDesatendido);
    QPointer<frmMainFTP> ventana = frmMainFTP::abierta();
    ASSERT_TRUE(ventana);
    EXPECT_TRUE(ventana->isVisible());

    corre(trabajo("ARCHIVO=x;DIRWEB=/;"));
    EXPECT_TRUE(gFTPDesatendido);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ventana);
}

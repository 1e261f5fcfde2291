/*
 * Drives the FTP window against a local test server: each test fills in server, user and password,
 * presses connect, then checks the listing, the caption, the stored settings and the dialogs the
 * window raised. The fixture starts the server, sends the host and port 21 that the window asks
 * for to the server's real port, points this user's settings and key folder into a temporary
 * folder, and pins the workstation clock. TearDown puts the clock, the key folder and the
 * redirection back. Dialogs are scripted: answers are queued before the click that raises them,
 * and the recorded prompt, title and style are read afterwards.
 */
#include "sending/frmmainftp.h"

#include "platform/ftp/ftpsession.h"
#include "platform/lib/dialogoarchivo.h"
#include "platform/secret/userdataprotection.h"
#include "platform/ui/scripteddialogs.h"
#include "sending/relojes.h"
#include "tests/common/servidorftp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print a QString in failure messages as quoted text rather than as an opaque object.
inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

// The window on a local server reached as "127.0.0.1" port 21, with the
// settings and the key of this user in folders of the test and the
// workstation's clock pinned.
class VentanaFtp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // The server must be up before its port is known to the redirection two lines down.
        ASSERT_TRUE(m_servidor.inicia(&error)) << error.toStdString();
        ASSERT_TRUE(m_config.isValid());
        // Each entry maps host:port as the window dials it to host:port as really reached, so the
        // window keeps using port 21 while the server listens on whatever port it got.
        ftp::Session::setConnectTo({QStringLiteral("127.0.0.1:21:127.0.0.1:%1").arg(m_servidor.puerto())});
        // QSettings for this user now land in the test folder, where archivoAjustes finds the
        // window's file.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        UserDataProtection::setKeyFolder(m_config.path() + QStringLiteral("/clave"));
        // The key folder is created here, so it exists before any password is sealed or read.
        ASSERT_TRUE(QDir().mkdir(m_config.path() + QStringLiteral("/clave")));
        // setEquipo hands back the previous clock source, which is kept so TearDown can restore
        // it.
        m_reloj = Relojes::setEquipo([] { return QDateTime(QDate(2025, 3, 14), QTime(9, 5, 7)); });
        // Five bytes, the size the listing must show; docs/b.txt also makes the folder docs.
        ASSERT_TRUE(m_servidor.escribe("a.txt", "hola!"));
        ASSERT_TRUE(m_servidor.escribe("docs/b.txt", "bb"));
    }

    void TearDown() override
    {
        // Undoes SetUp so later tests see the real clock, no key folder and no redirection.
        Relojes::setEquipo(std::move(m_reloj));
        UserDataProtection::setKeyFolder(QString());
        ftp::Session::setConnectTo({});
    }

    QString archivoAjustes() const { return m_config.path() + QStringLiteral("/ZARAVCliente.conf"); }

    // Any password other than the server's makes the login fail, as in
    // FailedConnectSaysSoAndChangesNothing.
    static void conecta(frmMainFTP &w, const QString &password = ServidorFtp::kPassword)
    {
        w.txtServer->setText(QStringLiteral("127.0.0.1"));
        w.txtUser->setText(ServidorFtp::kUsuario);
        w.txtPassword->setText(password);
        w.cmdConnect->click();
    }

    // Column 0 of each top-level row in the order shown, so ".." comes first when present.
    static QStringList filas(const frmMainFTP &w)
    {
        QStringList out;
        for (int i = 0; i < w.lv->topLevelItemCount(); ++i)
            out << w.lv->topLevelItem(i)->text(0);
        return out;
    }

    static QTreeWidgetItem *fila(const frmMainFTP &w, const QString &nombre)
    {
        // Exact, case-sensitive match; returns the first hit or null, so callers can test for
        // absence.
        const QList<QTreeWidgetItem *> halladas = w.lv->findItems(nombre, Qt::MatchExactly);
        return halladas.isEmpty() ? nullptr : halladas.constFirst();
    }

    static void elige(frmMainFTP &w, const QString &nombre)
    {
        QTreeWidgetItem *f = fila(w, nombre);
        ASSERT_NE(f, nullptr) << nombre.toStdString();
        w.lv->setCurrentItem(f);
    }

    static void dobleClic(frmMainFTP &w, const QString &nombre)
    {
        QTreeWidgetItem *f = fila(w, nombre);
        ASSERT_NE(f, nullptr) << nombre.toStdString();
        // Double-clicks the middle of the row in the viewport, so the view's own mouse handling is
        // used rather than a direct call to a slot.
        QTest::mouseDClick(w.lv->viewport(), Qt::LeftButton, {}, w.lv->visualItemRect(f).center());
    }

    ServidorFtp m_servidor;
    QTemporaryDir m_config;
    QTemporaryDir m_local;
    Relojes::Fuente m_reloj;
    // Holds the scripted answers and the record of every dialog for the whole test.
    ui::ScopedScriptedDialogs m_dialogos;
};

} // namespace

TEST_F(VentanaFtp, ConnectListsTheRootAndKeepsTheLoginSealed)
{
    frmMainFTP w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "No Conectado.");
    EXPECT_EQ(w.txtServer->text(), "");
    conecta(w);
    // The time in the caption comes from the pinned workstation clock, shown as day/month/year
    // with seconds.
    EXPECT_EQ(w.windowTitle(), "Conectado a 127.0.0.1 como operador a la hora: 14/03/2025 09:05:07");
    EXPECT_EQ(w.TxtDir->text(), "/");
    QStringList nombres = filas(w);
    ASSERT_FALSE(nombres.isEmpty());
    // ".." is always first; the rest is sorted because the server's order is not fixed.
    EXPECT_EQ(nombres.takeFirst(), "..");
    nombres.sort();
    EXPECT_EQ(nombres, (QStringList{"a.txt", "docs"}));
    EXPECT_EQ(fila(w, "docs")->text(1), "< DIRECTORIO >");
    EXPECT_EQ(fila(w, "docs")->text(3), "");
    // Column 1 holds the byte size or the folder marker; column 3 holds the attribute text, which
    // is empty for folders.
    EXPECT_EQ(fila(w, "a.txt")->text(1), "5");
    EXPECT_EQ(fila(w, "a.txt")->text(3), " -  -  -  -  N  -  -  -  - ");
    EXPECT_EQ(m_dialogos->count(), 0);

    QFile ajustes(archivoAjustes());
    ASSERT_TRUE(ajustes.open(QIODevice::ReadOnly));
    const QByteArray guardado = ajustes.readAll();
    // A successful connect writes the login under [Settings], with the password sealed behind the
    // aesgcm1: prefix and the plain password nowhere in the file.
    EXPECT_TRUE(guardado.contains("[Settings]"));
    EXPECT_TRUE(guardado.contains("Server=127.0.0.1"));
    EXPECT_TRUE(guardado.contains("User=operador"));
    EXPECT_TRUE(guardado.contains("Password=aesgcm1:"));
    EXPECT_FALSE(guardado.contains(ServidorFtp::kPassword.toUtf8()));

    // The next window starts with the stored login.
    frmMainFTP otra;
    // A fresh window reads the settings and unseals the password with the key in the test's key
    // folder.
    EXPECT_EQ(otra.txtServer->text(), "127.0.0.1");
    EXPECT_EQ(otra.txtUser->text(), ServidorFtp::kUsuario);
    EXPECT_EQ(otra.txtPassword->text(), ServidorFtp::kPassword);

    w.cmdDisconnect->click();
    // After disconnect the caption has no trailing full stop, unlike that of a window never
    // connected, and the list is emptied.
    EXPECT_EQ(w.windowTitle(), "No Conectado");
    EXPECT_EQ(w.lv->topLevelItemCount(), 0);
}

TEST_F(VentanaFtp, StoredPasswordsOldPlainOrUnreadable)
{
    const struct
    {
        const char *guardada;
        const char *leida;
    } casos[] = {{"vieja", "vieja"}, {"aesgcm1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", ""}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.guardada);
        {
            // Scoped so the QSettings object is destroyed, and its value written, before the
            // window reads it.
            QSettings ajustes(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZARAVCliente"));
            ajustes.setValue(QStringLiteral("Settings/Password"), QString::fromLatin1(c.guardada));
        }
        frmMainFTP w;
        EXPECT_EQ(w.txtPassword->text(), c.leida);
    }
}

TEST_F(VentanaFtp, FailedConnectSaysSoAndChangesNothing)
{
    frmMainFTP w;
    conecta(w, QStringLiteral("otra"));
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_EQ(m_dialogos->last().prompt, "No se pudo conectar");
    EXPECT_EQ(m_dialogos->last().title, "Aviso al Operador");
    EXPECT_EQ(m_dialogos->last().style, ui::vbCritical);
    EXPECT_EQ(w.windowTitle(), "No Conectado.");
    // No settings file exists: the login is stored only after a successful connect.
    EXPECT_FALSE(QFileInfo::exists(archivoAjustes()));
}

// The shared window, which goes when it closes, is closed by the program
// while it logs in (from an event the wait lets run): it stays until the
// command is over, the close cutting the login, and goes then.
TEST_F(VentanaFtp, ACloseDuringARequestWaitsForTheCommandToEnd)
{
    ServidorFtp::Opciones opciones;
    // A slowed login on a second server, so the close at 300 ms arrives while connect is still
    // waiting.
    opciones.loginLento = 5;
    ServidorFtp lento(opciones);
    ASSERT_TRUE(lento.inicia());
    ftp::Session::setConnectTo({QStringLiteral("lento.prueba:21:127.0.0.1:%1").arg(lento.puerto())});
    // Muestra opens the shared window and abierta returns it; the QPointer turns null once the
    // window is deleted.
    frmMainFTP::Muestra();
    QPointer<frmMainFTP> w = frmMainFTP::abierta();
    ASSERT_TRUE(w);
    w->txtServer->setText(QStringLiteral("lento.prueba"));
    w->txtUser->setText(ServidorFtp::kUsuario);
    w->txtPassword->setText(ServidorFtp::kPassword);
    bool enElComando = false;
    bool borradaEnElComando = false;
    // Records whether the window was destroyed while the click was still running, which must not
    // happen.
    QObject::connect(w, &QObject::destroyed, [&] { borradaEnElComando = enElComando; });
    // Fires from the event loop that connect's wait runs, that is, inside the click.
    QTimer::singleShot(300, [] { frmMainFTP::Cierra(); });

    QElapsedTimer reloj;
    reloj.start();
    enElComando = true;
    w->cmdConnect->click();
    enElComando = false;

    EXPECT_FALSE(borradaEnElComando);
    // The limit is far below the slowed login, so the close cut the login short; its failure is
    // still reported.
    EXPECT_LT(reloj.elapsed(), 3000);
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_EQ(m_dialogos->last().prompt, "No se pudo conectar");
    // The window is only queued for deletion; flushing deferred deletes makes it go, and abierta
    // then returns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(frmMainFTP::abierta(), nullptr);
}

TEST_F(VentanaFtp, FoldersAreEnteredByDoubleClickAndByName)
{
    frmMainFTP w;
    w.show();
    conecta(w);
    dobleClic(w, "docs");
    EXPECT_EQ(w.TxtDir->text(), "/docs");
    EXPECT_EQ(filas(w), (QStringList{"..", "b.txt"}));
    dobleClic(w, "..");
    EXPECT_EQ(w.TxtDir->text(), "/");

    // A name without a leading slash is taken inside the current folder, here the root, and shown
    // back as an absolute path.
    w.TxtDir->setText("docs");
    QTest::keyClick(w.TxtDir, Qt::Key_Return);
    EXPECT_EQ(w.TxtDir->text(), "/docs");
    // A folder that is not there: nothing shown, the list stays.
    w.TxtDir->setText("/no-hay");
    QTest::keyClick(w.TxtDir, Qt::Key_Return);
    EXPECT_EQ(w.TxtDir->text(), "/no-hay");
    EXPECT_EQ(filas(w), (QStringList{"..", "b.txt"}));
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(VentanaFtp, DeleteAsksRenameAndCreateFolderAskForNames)
{
    frmMainFTP w;
    w.show();
    conecta(w);

    elige(w, "a.txt");
    m_dialogos->answer(ui::vbNo);
    w.cmdDelete->click();
    ASSERT_EQ(m_dialogos->count(), 1);
    // The prompt joins the text and the file name with no space between them.
    EXPECT_EQ(m_dialogos->last().prompt, "Esta usted seguro que desea eliminara.txt?");
    EXPECT_EQ(m_dialogos->last().title, "Delete?");
    EXPECT_EQ(m_dialogos->last().style, ui::vbQuestion + ui::vbYesNo);
    EXPECT_TRUE(QFileInfo::exists(m_servidor.ruta("a.txt")));

    // Nothing on "..", no rename of a folder.
    m_dialogos->clear();
    // On ".." delete, rename and download do nothing, and rename does nothing on a folder.
    elige(w, "..");
    w.cmdDelete->click();
    w.cmdRename->click();
    w.cmdDownload->click();
    elige(w, "docs");
    w.cmdRename->click();
    EXPECT_EQ(m_dialogos->count(), 0);

    elige(w, "a.txt");
    // Rename trims the answered name, so the file on the server becomes c.txt and the refreshed
    // list shows it.
    m_dialogos->answerInput(QStringLiteral("  c.txt "));
    w.cmdRename->click();
    EXPECT_EQ(m_dialogos->last().prompt, "Se ha renombrado al archivo correctamente");
    EXPECT_EQ(m_servidor.lee("c.txt"), "hola!");
    EXPECT_NE(fila(w, "c.txt"), nullptr);

    m_dialogos->answerInput(QStringLiteral("nueva"));
    w.cmdCreateDir->click();
    EXPECT_EQ(m_dialogos->last().prompt, "El Directorio nueva fue creado correctamente");
    EXPECT_EQ(m_dialogos->last().style, ui::vbInformation);
    EXPECT_TRUE(QFileInfo(m_servidor.ruta("nueva")).isDir());
    // Creating the same folder again fails on the server; its reply, starting with the 550 code,
    // becomes the prompt.
    m_dialogos->answerInput(QStringLiteral("nueva"));
    w.cmdCreateDir->click();
    EXPECT_TRUE(m_dialogos->last().prompt.startsWith("550 ")) << m_dialogos->last().prompt.toStdString();

    elige(w, "c.txt");
    m_dialogos->answer(ui::vbYes);
    w.cmdDelete->click();
    EXPECT_EQ(m_dialogos->last().prompt, "El Archivo c.txt fue eliminado correctamente.");
    EXPECT_FALSE(QFileInfo::exists(m_servidor.ruta("c.txt")));
    // Deleting a folder gives its own message, worded differently from the one for a file.
    elige(w, "nueva");
    m_dialogos->answer(ui::vbYes);
    w.cmdDelete->click();
    EXPECT_EQ(m_dialogos->last().prompt, "El directorio nueva fue eliminado correctamente");
    EXPECT_FALSE(QFileInfo::exists(m_servidor.ruta("nueva")));
}

TEST_F(VentanaFtp, DownloadAndUploadThroughTheFileDialogs)
{
    frmMainFTP w;
    w.show();
    conecta(w);
    const QString bajado = m_local.path() + QStringLiteral("/bajado.txt");
    QString ofrecido;
    std::optional<QString> respuesta = bajado;
    // setHandler returns the handler it replaces, which is restored at the end; this one notes the
    // name a save dialog offers, or marks an open dialog, and answers with respuesta.
    auto anterior = DialogoArchivo::setHandler([&](const DialogoArchivo &d) -> std::optional<QString> {
        ofrecido = d.tipo() == DialogoArchivo::Tipo::Guardar ? d.NombreArchivo : QStringLiteral("(abrir)");
        return respuesta;
    });

    elige(w, "a.txt");
    w.cmdDownload->click();
    EXPECT_EQ(ofrecido, "a.txt");
    QFile f(bajado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "hola!");
    // Seconds are written with dots between thousands and a comma before two decimals.
    EXPECT_TRUE(QRegularExpression("^Bajada completada en \\d{1,3}(\\.\\d{3})*,\\d\\d Segundos\\.$")
                    .match(m_dialogos->last().prompt)
                    .hasMatch())
        << m_dialogos->last().prompt.toStdString();
    // The progress bar is hidden again once the transfer ends.
    EXPECT_FALSE(w.pb->isVisible());

    // A cancelled dialog: no message.
    m_dialogos->clear();
    // An empty answer stands for a cancelled dialog.
    respuesta.reset();
    elige(w, "a.txt");
    w.cmdDownload->click();
    EXPECT_EQ(m_dialogos->count(), 0);

    respuesta = bajado;
    // Upload goes into the current folder, so entering docs puts the file at docs/bajado.txt.
    dobleClic(w, "docs");
    w.cmdUpload->click();
    EXPECT_EQ(ofrecido, "(abrir)");
    EXPECT_EQ(m_servidor.lee("docs/bajado.txt"), "hola!");
    EXPECT_TRUE(QRegularExpression("^Subida de archivos completa en \\d{1,3}(\\.\\d{3})*,\\d\\d segundos\\.$")
                    .match(m_dialogos->last().prompt)
                    .hasMatch())
        << m_dialogos->last().prompt.toStdString();
    // The listing is reloaded after the upload.
    EXPECT_NE(fila(w, "bajado.txt"), nullptr);
    DialogoArchivo::setHandler(std::move(anterior));
}

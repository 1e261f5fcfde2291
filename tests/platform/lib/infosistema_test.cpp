/*
 * Tests InfoSistema's host identity, the temporary folder it hands out, and how it opens a file.
 * The folder is examined with lstat and must be a real directory with mode 0700 owned by the
 * current user. One test points TMPDIR at a fresh root and plants different things at the folder's
 * expected name. It checks that a plain private folder is reused, that anything else leads to
 * another folder whose path starts with that name, that the planted item is left alone, and that a
 * second call gives the same folder. EjecutaArchivo runs against a swapped-in open handler that
 * records its arguments.
 */
#include "platform/lib/infosistema.h"

#include "tests/startup/variableentorno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

TEST(InfoSistema, IdentityIsNeverEmpty)
{
    InfoSistema info;
    EXPECT_FALSE(info.NombreEquipo().trimmed().isEmpty());
    EXPECT_FALSE(info.UsuarioSistema().trimmed().isEmpty());
}

TEST(InfoSistema, CarpetaTemporalIsPrivateToTheUser)
{
    InfoSistema info;
    const QString folder = info.CarpetaTemporal();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.endsWith('/'));
    struct stat st {};
    // lstat rather than stat, so a link at this name is seen as a link and fails S_ISDIR instead
    // of reporting its target.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

// Whatever stands at the folder's name, the program gets a folder of its
// own, never the working folder, and never writes through what was planted.
TEST(InfoSistema, CarpetaTemporalIsMadeAnewWhenItsNameIsTaken)
{
    const QString plantilla = QDir::tempPath() + QStringLiteral("/infosistema-XXXXXX");
    VariableEntorno tmpdir("TMPDIR");
    // The expected folder name combines a fixed prefix with the user id.
    const QString nombre = QStringLiteral("reparte-centros-") + QString::number(::getuid());
    struct Caso
    {
        const char *que;
        std::function<void(const QString &raiz, const QString &ruta)> planta;
        bool laMisma; // the usual folder is used
    };
    const Caso casos[] = {
        {"nothing", [](const QString &, const QString &) {}, true},
        {"the folder itself",
         [](const QString &, const QString &ruta) {
             // chmod sets 0700 explicitly because the mode mkdir leaves depends on the umask.
             QDir().mkdir(ruta);
             ::chmod(QFile::encodeName(ruta).constData(), 0700);
         },
         true},
        {"a link to another folder",
         [](const QString &raiz, const QString &ruta) {
             QDir().mkdir(raiz + QStringLiteral("/otra"));
             QFile::link(raiz + QStringLiteral("/otra"), ruta);
         },
         false},
        {"a dangling link", [](const QString &raiz, const QString &ruta) { QFile::link(raiz + QStringLiteral("/nada"), ruta); },
         false},
        {"a file",
         [](const QString &, const QString &ruta) {
             QFile f(ruta);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         false},
        {"a folder open to others",
         [](const QString &, const QString &ruta) {
             // A folder that others can write to is not reused.
             QDir().mkdir(ruta);
             ::chmod(QFile::encodeName(ruta).constData(), 0777);
         },
         false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        // Every case gets its own root, so what one case plants cannot affect the next.
        QTemporaryDir raiz(plantilla);
        ASSERT_TRUE(raiz.isValid());
        const QString ruta = raiz.path() + QLatin1Char('/') + nombre;
        c.planta(raiz.path(), ruta);
        // The planted item is recorded first so it can be compared afterwards.
        const QFileInfo antes(ruta);
        tmpdir.pon(raiz.path());

        const QString carpeta = InfoSistema().CarpetaTemporal();
        ASSERT_FALSE(carpeta.isEmpty());
        EXPECT_EQ(carpeta == ruta + QLatin1Char('/'), c.laMisma) << carpeta.toStdString();
        // When the usual name cannot be used, the new folder's path still begins with it.
        EXPECT_TRUE(carpeta.startsWith(ruta)) << carpeta.toStdString();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(carpeta).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // A fresh InfoSistema must return the same folder, so the choice holds for the whole run.
        EXPECT_EQ(InfoSistema().CarpetaTemporal(), carpeta) << "one folder for the run";
        // What was planted is left as it was.
        if (!c.laMisma) {
            const QFileInfo despues(ruta);
            EXPECT_EQ(despues.isSymLink(), antes.isSymLink());
            EXPECT_EQ(despues.permissions(), antes.permissions());
            // "otra" stays empty, which shows nothing was written through the link.
            EXPECT_TRUE(QDir(raiz.path() + QStringLiteral("/otra")).isEmpty());
        }
    }

    // Nowhere to make a folder: nothing, and the caller writes nothing.
    QTemporaryDir raiz(plantilla);
    QFile archivo(raiz.path() + QStringLiteral("/archivo"));
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    // TMPDIR names a regular file, so no folder can be made under it and an empty string is
    // returned.
    tmpdir.pon(archivo.fileName());
    EXPECT_EQ(InfoSistema().CarpetaTemporal(), QString());
}

TEST(InfoSistema, EjecutaArchivoHandsOverTheUnquotedFile)
{
    QStringList opened;
    QList<int> styles;
    auto previous = InfoSistema::setOpenHandler([&](const QString &target, int estilo) {
        opened << target;
        styles << estilo;
        return true;
    });
    InfoSistema info;
    // Surrounding quotes are stripped before the target reaches the handler, and the style is
    // passed on. A blank target returns false without reaching the handler, which is why only two
    // targets are recorded.
    EXPECT_TRUE(info.EjecutaArchivo(nullptr, "", "\"/tmp/con blancos.pdf\"", "", "", 6));
    EXPECT_TRUE(info.EjecutaArchivo(nullptr, "", "/tmp/a.pdf", "", "", 0));
    EXPECT_FALSE(info.EjecutaArchivo(nullptr, "", "  ", "", "", 0));
    EXPECT_EQ(opened, (QStringList{"/tmp/con blancos.pdf", "/tmp/a.pdf"}));
    EXPECT_EQ(styles, (QList<int>{6, 0}));
    InfoSistema::setOpenHandler(std::move(previous));
}

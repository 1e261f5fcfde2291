/*
 * Tests SafeFile's open and whole-file write against a symbolic link planted at the target name
 * and against names that are not regular files. Opening must fail in every write mode, give a
 * reason, and leave the link's target untouched. SafeFile::write instead replaces the link with a
 * file of its own and leaves no temporary file behind. For regular files, append, read-write and
 * truncate behave as usual, the file has no group or other permission bits, and a FIFO, a folder
 * or a missing parent folder is refused.
 */
#include "platform/lib/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray contenido(const QString &ruta)
{
    QFile f(ruta);
    // A fixed marker in place of the contents makes a failed read show up in the comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

// A link planted at the name is never written through, in any mode; the
// file it points at stays as it was.
TEST(SafeFile, NeverWritesThroughALinkPlantedAtTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fuera = dir.path() + QStringLiteral("/fuera.txt");
    const QString ruta = dir.path() + QStringLiteral("/pagina.htm");
    QFile f(fuera);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("ajeno") == 5);
    f.close();
    ASSERT_TRUE(QFile::link(fuera, ruta));

    const QIODevice::OpenMode modos[] = {QIODevice::WriteOnly | QIODevice::Truncate,
                                         QIODevice::WriteOnly | QIODevice::Append, QIODevice::ReadWrite};
    for (const QIODevice::OpenMode modo : modos) {
        SCOPED_TRACE(int(modo));
        QFile archivo;
        QString motivo;
        EXPECT_FALSE(SafeFile::open(archivo, ruta, modo, &motivo));
        EXPECT_FALSE(archivo.isOpen());
        // The reason is returned through the optional out-parameter as this exact text.
        EXPECT_EQ(motivo, QStringLiteral("hay un enlace simbólico en su lugar"));
    }
    EXPECT_EQ(contenido(fuera), "ajeno");

    // Replacing puts a file of its own where the link was.
    EXPECT_TRUE(SafeFile::write(ruta, "propio"));
    EXPECT_FALSE(QFileInfo(ruta).isSymLink());
    EXPECT_EQ(contenido(ruta), "propio");
    EXPECT_EQ(contenido(fuera), "ajeno");
    // Exactly two files remain, the outside file and the replacement.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
}

TEST(SafeFile, WritesRegularFilesInEachModeAndRefusesAnythingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.path() + QStringLiteral("/log.txt");
    {
        QFile a;
        ASSERT_TRUE(SafeFile::open(a, ruta, QIODevice::WriteOnly | QIODevice::Append));
        a.write("uno\n");
    }
    {
        QFile a;
        ASSERT_TRUE(SafeFile::open(a, ruta, QIODevice::WriteOnly | QIODevice::Append));
        // A second append adds after the first line instead of overwriting it.
        a.write("dos\n");
    }
    EXPECT_EQ(contenido(ruta), "uno\ndos\n");
    {
        QFile a;
        ASSERT_TRUE(SafeFile::open(a, ruta, QIODevice::ReadWrite));
        // ReadWrite starts writing at offset 0 without truncating, so only the first three bytes
        // change.
        a.write("UNO");
    }
    EXPECT_EQ(contenido(ruta), "UNO\ndos\n");
    {
        QFile a;
        ASSERT_TRUE(SafeFile::open(a, ruta, QIODevice::WriteOnly | QIODevice::Truncate));
        a.write("x");
    }
    EXPECT_EQ(contenido(ruta), "x");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ruta).constData(), &st), 0);
    // Group and other permission bits must all be clear on the written file.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    // A FIFO is refused at once (no reader needed), a folder too.
    const QString fifo = dir.path() + QStringLiteral("/fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &otro : {fifo, dir.path()}) {
        QFile a;
        EXPECT_FALSE(SafeFile::open(a, otro, QIODevice::WriteOnly | QIODevice::Append));
    }
    // A path whose parent folder does not exist makes write return false.
    EXPECT_FALSE(SafeFile::write(dir.path() + QStringLiteral("/no/existe"), "x"));
}

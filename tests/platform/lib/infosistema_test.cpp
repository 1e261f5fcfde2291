#include "platform/lib/infosistema.h"

#include <QFileInfo>

#include <gtest/gtest.h>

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
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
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
    EXPECT_TRUE(info.EjecutaArchivo(nullptr, "", "\"/tmp/con blancos.pdf\"", "", "", 6));
    EXPECT_TRUE(info.EjecutaArchivo(nullptr, "", "/tmp/a.pdf", "", "", 0));
    EXPECT_FALSE(info.EjecutaArchivo(nullptr, "", "  ", "", "", 0));
    EXPECT_EQ(opened, (QStringList{"/tmp/con blancos.pdf", "/tmp/a.pdf"}));
    EXPECT_EQ(styles, (QList<int>{6, 0}));
    InfoSistema::setOpenHandler(std::move(previous));
}

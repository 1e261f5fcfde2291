/*
 * Checks the pure rules behind the detail windows: which toolbar key maps to which action, how a
 * caption is built from a voucher's parts, how large the browser is for a given outer window size,
 * and which folder a window writes its page to and whether that folder may be used. The folder
 * cases point TMPDIR and TEMP at scratch folders, so the program's own folder lands inside the
 * test's folder.
 */
#include "pages/reglasdetalle.h"

#include "tests/startup/variableentorno.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace ReglasDetalle;

TEST(ReglasDetalle, ToolbarKeysMatchInAnyCase)
{
    // A key matches regardless of case but only as a whole word: a trailing space, an empty key or
    // a key with no action of its own all give Nada.
    const struct
    {
        const char *key;
        Accion accion;
    } casos[] = {
        {"IMPRIMIR", Accion::Imprimir},
        {"imprimir", Accion::Imprimir},
        {"Buscar_Texto", Accion::BuscarTexto},
        {"vista_preliminar", Accion::VistaPreliminar},
        {"Impr_Cfg", Accion::ConfigurarImpresora},
        {"mail", Accion::Mail},
        {"SALIR", Accion::Salir},
        {"Consultar", Accion::Nada},
        {"", Accion::Nada},
        {"IMPRIMIR ", Accion::Nada},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(AccionBoton(QLatin1String(c.key)), c.accion);
    }
}

TEST(ReglasDetalle, CaptionNamesTheVoucher)
{
    // The caption is the prefix, then the type, a space, then branch, number and letter run
    // together. With every part empty only the prefix and that one space remain, hence the two
    // spaces in the second case.
    EXPECT_EQ(Caption(QStringLiteral("Detalle del Comprobante "), QStringLiteral("FCC"), QStringLiteral("0001"),
                      QStringLiteral("00001260"), QStringLiteral("A")),
              QStringLiteral("Detalle del Comprobante FCC 000100001260A"));
    EXPECT_EQ(Caption(QStringLiteral("Detalle de "), QString(), QString(), QString(), QString()),
              QStringLiteral("Detalle de  "));
}

TEST(ReglasDetalle, BrowserFollowsTheWindowsOuterSize)
{
    // Outer sizes in pixels; the toolbar is the designed 570 twips (38
    // pixels): 930 twips (62 pixels) off the height in a toolbar window,
    // 410 twips in the other, 130 twips (8.67 pixels) off the width.
    const struct
    {
        QSize exterior;
        int toolbar;
        QSize navegador;
    } casos[] = {
        {QSize(593, 450), 38, QSize(584, 388)},
        {QSize(593, 450), -1, QSize(584, 423)},
        {QSize(1000, 700), 50, QSize(991, 626)},
        {QSize(60, 62), 38, QSize(51, 0)},
        {QSize(5, 20), -1, QSize(0, 0)},
        {QSize(0, 0), 38, QSize(0, 0)},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << c.exterior.width() << "x" << c.exterior.height() << " " << c.toolbar);
        // Traced through the cases: a height of 450 with the 38-pixel toolbar gives 450 − 62 =
        // 388, and a 50-pixel toolbar takes 12 pixels more, so 700 − 62 − 12 = 626. A width of 593
        // − 8.67 rounds to 584. With no toolbar the height loses 27.33, so 450 becomes 423. A size
        // that would go negative gives 0.
        EXPECT_EQ(TamanoNavegador(c.exterior, c.toolbar), c.navegador);
    }
}

TEST(ReglasDetalle, FolderOfTheListWindowIsTempElseTheProgramsOwn)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    VariableEntorno tmpdir("TMPDIR");
    tmpdir.pon(base.path());
    VariableEntorno temp("TEMP");
    // The program's own folder is TMPDIR, then reparte-centros- and the user id, with a trailing
    // slash.
    const QString propia = base.path() + QStringLiteral("/reparte-centros-") + QString::number(::getuid()) + QLatin1Char('/');

    bool usable = false;
    temp.pon(QStringLiteral("/var/tmp/lista"));
    EXPECT_EQ(CarpetaPagina(Carpeta::Listado, usable), QStringLiteral("/var/tmp/lista/"));
    EXPECT_TRUE(usable);
    // A TEMP of blanks counts as unset, so the list window falls back to the program's own folder.
    temp.pon(QStringLiteral("   "));
    EXPECT_EQ(CarpetaPagina(Carpeta::Listado, usable), propia);
    EXPECT_TRUE(usable);

    // The other windows keep to a private subfolder whatever TEMP says.
    temp.pon(QStringLiteral("/var/tmp/lista"));
    EXPECT_EQ(CarpetaPagina(Carpeta::Detalles, usable), propia + QStringLiteral("detalles/"));
    EXPECT_TRUE(usable);
    struct stat st {};
    // lstat reads the mode of the folder entry itself, not of anything it could point to; the
    // folder must have been created owner-only.
    ASSERT_EQ(::lstat(QFile::encodeName(propia + QStringLiteral("detalles")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(ReglasDetalle, PlantedLinkForTheDetailFolderIsRefused)
{
    QTemporaryDir base;
    QTemporaryDir ajena;
    ASSERT_TRUE(base.isValid() && ajena.isValid());
    VariableEntorno tmpdir("TMPDIR");
    tmpdir.pon(base.path());
    const QString propia = base.path() + QStringLiteral("/reparte-centros-") + QString::number(::getuid()) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(propia));
    // The program's own folder as it makes it: nobody else's way in.
    ASSERT_TRUE(QFile::setPermissions(propia, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A symbolic link to another folder stands where the detail folder goes. The path is still
    // returned, but usable turns false, so callers must look at usable and not only at the path.
    ASSERT_TRUE(QFile::link(ajena.path(), propia + QStringLiteral("detalles")));

    bool usable = true;
    EXPECT_EQ(CarpetaPagina(Carpeta::Detalles, usable), propia + QStringLiteral("detalles/"));
    EXPECT_FALSE(usable);
}

#include "platform/lib/archivoini.h"

#include "platform/lib/apppaths.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A program folder holding one settings file written as raw bytes.
class ArchivoIni : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::setProgramFolder(m_dir.path());
    }
    void TearDown() override { AppPaths::setProgramFolder(QString()); }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
    ::ArchivoIni ini;
};

// Windows-1252 bytes: 0xF1 "ñ", 0x80 "€", CR LF line ends.
const QByteArray kKrelmat =
    "; settings of the suite\r\n"
    "[PC01|ANA]\r\n"
    "FlatToolbars = 0\r\n"
    "# another comment\r\n"
    "[pc01|anaBaseDeDatos]\r\n"
    "Servidor=srv01\r\n"
    "DbName = \"Compa\xF1ia \x80\" \r\n"
    "Usuario=\r\n"
    "Quoted='  two blanks  '\r\n"
    "Equals=a=b\r\n"
    "[ANA_EMPRESAStyles]\r\n"
    "Styles=2\r\n"
    "[PC01|ANA]\r\n"
    "FlatToolbars=1\r\n"
    "Otra=second section\r\n";


TEST_F(ArchivoIni, LeeIniReadsSectionsAndKeysWithoutRegardToCase)
{
    write("KRELMAT.INI", kKrelmat);
    struct Case { QString section, key, expected; };
    const Case cases[] = {
        {"PC01|ANA", "FlatToolbars", "0"},
        {"pc01|ana", "FLATTOOLBARS", "0"},
        {"PC01|ANABaseDeDatos", "servidor", "srv01"},
        {"PC01|ANABaseDeDatos", "DbName", "Compañia €"},
        {"PC01|ANABaseDeDatos", "Usuario", ""},
        {"PC01|ANABaseDeDatos", "Quoted", "  two blanks  "},
        {"PC01|ANABaseDeDatos", "Equals", "a=b"},
        {"ana_empresaSTYLES", "Styles", "2"},
        // Missing key, missing section, a key of a later section of the same
        // name: the default.
        {"PC01|ANA", "Nada", "dflt"},
        {"OTRO", "FlatToolbars", "dflt"},
        {"PC01|ANA", "Otra", "dflt"},
        // A comment line is no key.
        {"PC01|ANA", "# another comment", "dflt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.section + "/" + c.key).toStdString());
        EXPECT_EQ(ini.LeeIni("KRELMAT.INI", c.section, c.key, "dflt"), c.expected);
    }
}

TEST_F(ArchivoIni, BareNameResolvesInTheProgramFolderInAnyCase)
{
    write("KRELMAT.INI", kKrelmat);
    // The skin reader asks for the lower-case name.
    EXPECT_EQ(ini.LeeIni("krelmat.ini", "ANA_EMPRESAStyles", "Styles", "4"), "2");
    // A full path is used as given.
    const QString other = write("otro.ini", "[S]\nK=v\n");
    EXPECT_EQ(ini.LeeIni(other, "s", "k", "d"), "v");
}

TEST_F(ArchivoIni, MissingFileGivesTheDefault)
{
    EXPECT_EQ(ini.LeeIni("KRELMAT.INI", "PC01|ANA", "FlatToolbars", "1"), "1");
    EXPECT_EQ(ini.LeeIni(m_dir.path() + "/no/such.ini", "S", "K", "x"), "x");
    EXPECT_EQ(ini.LeeIni("", "S", "K", "x"), "x");
}

TEST_F(ArchivoIni, Utf8FileWithByteOrderMarkIsReadAsUtf8)
{
    write("u.ini", "\xEF\xBB\xBF[S]\nK=Compa\xC3\xB1ia\n");
    EXPECT_EQ(ini.LeeIni("u.ini", "S", "K"), "Compañia");
}

} // namespace

/*
 * Tests for ExisteComanderaPuesto, which scans Comanderas.cfg in the program folder for a
 * fixed-length record. A record matches when it has the current "equipo|usuario" key and the
 * requested printer, and the record read is loaded into the global gComandera. The fixture gives
 * each test its own program folder and the Caja01/ana identity, and resets gComandera. TearDown
 * restores whatever identity was set before. Records are built with FilaComandera and written raw
 * with escribe; RegistroComandera::desdeBytes and Activo decode the fields.
 */
#include "printing/comanderas.h"

#include "platform/lib/apppaths.h"
#include "platform/lib/infosistema.h"
#include "tests/printing/registrocomandera.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A program folder of its own and the workstation "Caja01" of user "ana".
class Comanderas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_carpeta.isValid());
        AppPaths::setProgramFolder(m_carpeta.path());
        // setIdentidad hands back the previous identity, which TearDown puts back.
        m_identidad = InfoSistema::setIdentidad(InfoSistema::Identidad{QStringLiteral("Caja01"), QStringLiteral("ana")});
        // Reset so a record loaded by an earlier test cannot pass for a match.
        gComandera = RegistroComandera();
    }

    void TearDown() override
    {
        InfoSistema::setIdentidad(m_identidad);
        AppPaths::setProgramFolder(QString());
    }

    QString ruta() const { return m_carpeta.path() + QStringLiteral("/Comanderas.cfg"); }

    void escribe(const QByteArray &contenido)
    {
        // WriteOnly truncates the file, so each case sees exactly its own bytes.
        QFile f(ruta());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(contenido), contenido.size());
    }

    static FilaComandera fila(const QString &puesto, const QString &impresora, const QString &puerto = QStringLiteral("COM1"))
    {
        return FilaComandera::de(puesto, impresora, puerto);
    }

    QTemporaryDir m_carpeta;
    std::optional<InfoSistema::Identidad> m_identidad;
};

} // namespace

TEST_F(Comanderas, BuscaElRegistroDelPuestoYLaImpresora)
{
    struct Caso
    {
        const char *nombre;
        QByteArray archivo;
        QString impresora;
        QString equipo;
        QString usuario;
        bool encontrado;
        QString puerto; // of the chosen record
    };
    const QString equipo = QStringLiteral("Caja01");
    const QString usuario = QStringLiteral("ana");
    const QByteArray otroPuesto = fila(QStringLiteral("Caja02|ana"), QStringLiteral("COCINA"), QStringLiteral("COM7")).bytes();
    const QByteArray cocina1 = fila(QStringLiteral("Caja01|ana"), QStringLiteral("COCINA"), QStringLiteral("COM1")).bytes();
    const QByteArray cocina2 = fila(QStringLiteral("Caja01|ana"), QStringLiteral("COCINA"), QStringLiteral("COM2")).bytes();
    const QByteArray barra = fila(QStringLiteral("Caja01|ana"), QStringLiteral("BARRA"), QStringLiteral("COM4")).bytes();
    const QByteArray sinNombre = fila(QStringLiteral("Caja01|ana"), QString(), QStringLiteral("COM5")).bytes();
    // Upper case and NUL padding check that the key and printer comparisons ignore case and NUL
    // filler. The port keeps its NUL, as the expected "com6" plus QChar(0) shows.
    FilaComandera nul = fila(QStringLiteral("CAJA01|ANA"), QStringLiteral("cocina"), QStringLiteral("com6"));
    nul.relleno = '\0';
    const QString largo = QStringLiteral("Caja01-de-un-nombre-largo-sin-cortar");
    // Ports come back as stored, padded to five characters, so "COM1" reads as "COM1 ".
    const QString com1 = QStringLiteral("COM1 ");

    // Each record is 910 bytes. A 90-byte tail, or a second record one byte short (909), is not
    // read. With duplicates the first match wins (COM1, not COM2). An empty request takes the
    // first record with a non-blank printer, skipping sinNombre. Blanks around the whole key are
    // ignored, but a blank next to the bar is not.
    const std::vector<Caso> casos = {
        {"un registro de 910 bytes", cocina1, QStringLiteral("COCINA"), equipo, usuario, true, com1},
        {"1000 bytes: un registro, el resto no cuenta", cocina1 + QByteArray(90, 'x'), QStringLiteral("COCINA"),
         equipo, usuario, true, com1},
        {"un registro y un resto con el puesto", barra + cocina1.left(909), QStringLiteral("COCINA"), equipo, usuario,
         false, {}},
        {"dos del mismo puesto e impresora: el primero", otroPuesto + cocina1 + cocina2, QStringLiteral("COCINA"),
         equipo, usuario, true, com1},
        {"la impresora pedida", cocina1 + barra, QStringLiteral("BARRA"), equipo, usuario, true,
         QStringLiteral("COM4 ")},
        {"otra impresora", cocina1 + barra, QStringLiteral("CAJA"), equipo, usuario, false, {}},
        {"otro puesto", otroPuesto, QStringLiteral("COCINA"), equipo, usuario, false, {}},
        {"sin nombre pedido: la primera con nombre", sinNombre + barra + cocina1, QString(), equipo, usuario, true,
         QStringLiteral("COM4 ")},
        {"una impresora en blanco nunca", sinNombre, QString(), equipo, usuario, false, {}},
        {"mayusculas, NUL de relleno", nul.bytes(), QStringLiteral("COCINA"), equipo, usuario, true,
         QStringLiteral("com6") + QChar(0)},
        {"blancos alrededor del puesto", cocina1, QStringLiteral("COCINA"), QStringLiteral("  Caja01"),
         QStringLiteral("ana  "), true, com1},
        {"blancos junto a la barra", cocina1, QStringLiteral("COCINA"), QStringLiteral("Caja01 "), usuario, false, {}},
        {"nombre de equipo sin cortar", fila(largo + QStringLiteral("|ana"), QStringLiteral("COCINA")).bytes(),
         QStringLiteral("COCINA"), largo, usuario, true, com1},
        {"archivo vacio", QByteArray(), QString(), equipo, usuario, false, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        escribe(c.archivo);
        InfoSistema::setIdentidad(InfoSistema::Identidad{c.equipo, c.usuario});
        // Cleared per case so a found port always comes from this case's file.
        gComandera = RegistroComandera();
        bool encontrado = false;
        ExisteComanderaPuesto(encontrado, c.impresora);
        EXPECT_EQ(encontrado, c.encontrado);
        if (c.encontrado) {
            EXPECT_EQ(gComandera.Puerto, c.puerto);
        }
        QFile f(ruta());
        // The size check shows the search never rewrites or extends the file.
        EXPECT_EQ(f.size(), c.archivo.size()) << "the file is only read";
    }
}

TEST_F(Comanderas, NuncaPoneEncontradoEnFalsoYGuardaElUltimoLeido)
{
    escribe(fila(QStringLiteral("Caja01|ana"), QStringLiteral("COCINA")).bytes()
            + fila(QStringLiteral("Caja09|ana"), QStringLiteral("BARRA"), QStringLiteral("COM9")).bytes());
    // Preset to true: a failed search leaves it true, since the function only ever sets it on a
    // match.
    bool encontrado = true;
    ExisteComanderaPuesto(encontrado, QStringLiteral("CAJA"));
    EXPECT_TRUE(encontrado);
    // The unmatched last record (Caja09's BARRA) is still left in gComandera.
    EXPECT_EQ(gComandera.Impresora.trimmed(), QStringLiteral("BARRA"));
}

// A missing file is created empty, and nothing is found in it.
TEST_F(Comanderas, UnArchivoQueFaltaSeCreaVacio)
{
    ASSERT_FALSE(QFile::exists(ruta()));
    bool encontrado = false;
    ExisteComanderaPuesto(encontrado, QStringLiteral("COCINA"));
    EXPECT_FALSE(encontrado);
    ASSERT_TRUE(QFile::exists(ruta()));
    EXPECT_EQ(QFile(ruta()).size(), 0);
}

TEST_F(Comanderas, LeeLosCamposEnSuLugar)
{
    FilaComandera f = fila(QStringLiteral("Caja01|ana"), QStringLiteral("Cocina"), QStringLiteral("com3"));
    f.encabezado1Si = QStringLiteral("s");
    f.encabezado1 = QStringLiteral("  Parrilla Año Nuevo");
    f.encabezado2Si = QStringLiteral("S");
    f.encabezado2 = QStringLiteral("Av. Colón 1234");
    f.numeroSi = QStringLiteral("S");
    f.clienteSi = QStringLiteral("x");
    f.pieSi = QStringLiteral("S");
    f.pie = QStringLiteral("¡Gracias!");
    f.dosLineas = QStringLiteral("s");
    const QByteArray bytes = f.bytes();
    // A full record must be exactly kLargo bytes for desdeBytes to read it.
    ASSERT_EQ(bytes.size(), RegistroComandera::kLargo);

    const RegistroComandera r = RegistroComandera::desdeBytes(bytes);
    // Puesto is 254 characters and Encabezado1 150, both padded with blanks and keeping leading
    // blanks.
    EXPECT_EQ(r.Puesto, QStringLiteral("Caja01|ana").leftJustified(254));
    EXPECT_EQ(r.Impresora.trimmed(), QStringLiteral("Cocina"));
    EXPECT_EQ(r.Puerto, QStringLiteral("com3 "));
    EXPECT_EQ(r.Encabezado1, QStringLiteral("  Parrilla Año Nuevo").leftJustified(150));
    EXPECT_EQ(r.Encabezado2.trimmed(), QStringLiteral("Av. Colón 1234"));
    EXPECT_EQ(r.Pie.trimmed(), QStringLiteral("¡Gracias!"));
    // Activo accepts "s" or "S"; "x", a NUL or a blank count as off.
    EXPECT_TRUE(RegistroComandera::Activo(r.ImprimeEncabezado1));
    EXPECT_TRUE(RegistroComandera::Activo(r.ImprimeEncabezado2));
    EXPECT_TRUE(RegistroComandera::Activo(r.ImprimeNumero));
    EXPECT_FALSE(RegistroComandera::Activo(r.ImprimeCliente));
    EXPECT_TRUE(RegistroComandera::Activo(r.ImprimePie));
    EXPECT_TRUE(RegistroComandera::Activo(r.DosLineas));
    EXPECT_FALSE(RegistroComandera::Activo(QString(QChar(0))));
    EXPECT_FALSE(RegistroComandera::Activo(QStringLiteral(" ")));
}

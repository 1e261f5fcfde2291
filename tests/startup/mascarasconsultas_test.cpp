/*
 * Tests that GeneraMascarasConsultas writes the query-mask file as fixed-width records of 1202
 * bytes (1200 bytes of fields plus CR LF) that match a golden file byte for byte. It also checks
 * that the eleven default records go after the complete records already in the file, and that
 * generation fails when the folder is missing. A separate case checks the MascaraConsulta record
 * layout, its Windows-1252 encoding and the round trip through desdeRegistro.
 */
#include "startup/mascarasconsultas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison.
QByteArray leeBytes(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(GeneraMascarasConsultas, ArchivoPorDefectoByteABByte)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.path() + QStringLiteral("/consultas.qvn");
    ASSERT_TRUE(GeneraMascarasConsultas(ruta));
    const QByteArray bytes = leeBytes(ruta);
    const QByteArray dorado = leeBytes(QStringLiteral(RC_STARTUP_GOLDEN "/consultas.qvn"));
    // The golden size is checked first so a damaged golden file cannot pass as equal to a damaged
    // output.
    ASSERT_EQ(dorado.size(), 11 * 1202);
    EXPECT_EQ(bytes, dorado);

    // Each record's slot ends with CR LF at offsets 1200 and 1201.
    for (int n = 0; n < 11; ++n)
        EXPECT_EQ(bytes.mid(n * 1202 + 1200, 2), QByteArray("\r\n")) << n;
    // The ninth record (index 8) is the tasks mask; Tabla comes back space-padded to 100
    // characters, hence leftJustified(100).
    const MascaraConsulta tareas = MascaraConsulta::desdeRegistro(bytes.mid(8 * 1202, 1202));
    EXPECT_EQ(tareas.Tabla, QStringLiteral("V_TA_Tareas").leftJustified(100));
    const MascaraConsulta clientes = MascaraConsulta::desdeRegistro(bytes.mid(1202, 1202));
    EXPECT_EQ(clientes.Campos.trimmed(), QStringLiteral("|RAZON_SOCIAL|CODIGO|CONTACTO|"));
}

TEST(GeneraMascarasConsultas, SeAgregaTrasElUltimoRegistroCompleto)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.path() + QStringLiteral("/consultas.qvn");
    MascaraConsulta propio;
    propio.Titulo = QStringLiteral("PROPIA");
    propio.Tabla = QStringLiteral("MA_PROPIA");
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One complete record followed by 98 stray bytes; the expected size of 12 * 1202 shows the
        // partial tail is not kept and the defaults follow the complete record.
        f.write(propio.registro() + QByteArray(98, 'x'));
    }
    ASSERT_TRUE(GeneraMascarasConsultas(ruta));
    const QByteArray bytes = leeBytes(ruta);
    ASSERT_EQ(bytes.size(), 12 * 1202);
    EXPECT_EQ(MascaraConsulta::desdeRegistro(bytes.left(1202)).Tabla.trimmed(), QStringLiteral("MA_PROPIA"));
    EXPECT_EQ(bytes.mid(1202), leeBytes(QStringLiteral(RC_STARTUP_GOLDEN "/consultas.qvn")));
}

TEST(MascaraConsulta, CamposFijosEnWindows1252)
{
    MascaraConsulta m;
    // ñ and € are single bytes in Windows-1252 (F1 and 80), so five characters take exactly five
    // bytes.
    m.Titulo = QStringLiteral("Año €");
    // 150 characters overflow the 100-byte Tabla field at offset 100 and are cut to its width.
    m.Tabla = QString(150, QLatin1Char('T'));
    m.Filtro = QStringLiteral("Dada_De_Baja = 0");
    const QByteArray r = m.registro();
    ASSERT_EQ(r.size(), 1202);
    EXPECT_EQ(r.left(5), QByteArray("A\xF1o \x80"));
    EXPECT_EQ(r.mid(100, 100), QByteArray(100, 'T'));
    // Bytes 200 to 699 form a 500-byte field left blank with spaces, so Filtro starts at offset
    // 700.
    EXPECT_EQ(r.mid(200, 500), QByteArray(500, ' '));
    EXPECT_EQ(r.mid(700, 16), QByteArray("Dada_De_Baja = 0"));
    EXPECT_EQ(MascaraConsulta::desdeRegistro(r).Titulo.trimmed(), QStringLiteral("Año €"));
}

TEST(GeneraMascarasConsultas, CarpetaInexistente)
{
    // Generation reports failure instead of creating the missing folder.
    EXPECT_FALSE(GeneraMascarasConsultas(QStringLiteral("/nonexistent-folder-rc/consultas.qvn")));
}

} // namespace

/*
 * Checks Tessel, which draws a QR picture into one private temporary file per process and returns
 * the address the code holds. Each test names the file with crearArchivo() and then calls
 * GenerarImagen() with the thirteen fields. zbarimg reads the picture back, and that reading must
 * equal the returned address. The base64 text after the fixed prefix must decode to the expected
 * JSON. A second voucher's crearArchivo() removes the first voucher's picture, and a code that
 * cannot be drawn returns empty text and leaves no file.
 */
#include "platform/qr/tessel.h"

#include "platform/lib/apppaths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Fixed start of every address; json() drops exactly this many characters before decoding the
// rest.
const QString kDireccion = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");

// The text zbarimg reads from a picture file.
QString leido(const QString &archivo)
{
    // Runs zbarimg on the file: --raw prints only the decoded text, and -q keeps its notices out
    // of the output.
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), archivo});
    // A zbarimg that cannot start, runs past 30 s or exits with a nonzero code gives empty text,
    // which then fails the comparison.
    if (!zbar.waitForFinished(30000) || zbar.exitCode() != 0)
        return QString();
    // trimmed() drops the line end zbarimg prints after the text.
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

QByteArray json(const QString &direccion)
{
    // The part after the prefix is read as Latin-1 base64; an empty address gives an empty array.
    return QByteArray::fromBase64(direccion.mid(kDireccion.size()).toLatin1());
}

TEST(Tessel, ElCodigoLeidoEsLaDireccionConLosTreceCampos)
{
    Tessel tessel;
    const QString archivo = tessel.crearArchivo();
    ASSERT_FALSE(archivo.isEmpty());
    EXPECT_TRUE(archivo.startsWith(AppPaths::privateTempFolder()));
    // One file for the whole process.
    EXPECT_EQ(Tessel().crearArchivo(), archivo);

    // Text fields are passed as written. The expected JSON shows "-000000000001250" read as -12.50
    // and "0000000001068750000" as 1068.750000, the CUIT text as a bare number, and an empty last
    // field as codAut 0.
    const Variant direccion = tessel.GenerarImagen(
        Variant(qint16(1)), Variant(QStringLiteral("2025-03-12")), Variant(QStringLiteral("30712345679")),
        Variant(qint32(12)), Variant(qint32(0)), Variant(qint32(345)), Variant(QStringLiteral("-000000000001250")),
        Variant(QStringLiteral("DOL")), Variant(QStringLiteral("0000000001068750000")), Variant(qint16(0)),
        Variant(QStringLiteral("28.456.789")), Variant(QStringLiteral("A")), Variant(QString()));
    // The picture holds exactly the text that is returned.
    EXPECT_EQ(leido(archivo), direccion.toString());
    EXPECT_EQ(json(direccion.toString()),
              QByteArray("{\"ver\":1,\"fecha\":\"2025-03-12\",\"cuit\":30712345679,\"ptoVta\":12,\"tipoCmp\":0,"
                         "\"nroCmp\":345,\"importe\":-12.50,\"moneda\":\"DOL\",\"ctz\":1068.750000,"
                         "\"tipoDocRec\":0,\"nroDocRec\":\"28.456.789\",\"tipoCodAut\":\"A\",\"codAut\":0}"));
}

TEST(Tessel, UnCodigoQueNoSeGeneraNoDejaElDeOtroComprobante)
{
    Tessel primero;
    const QString archivo = primero.crearArchivo();
    // Only the version and date are given; the other eleven fields are null, and a picture is
    // still drawn.
    primero.GenerarImagen(Variant(qint16(1)), Variant(QStringLiteral("2025-03-10")), Variant(), Variant(), Variant(),
                          Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant());
    ASSERT_TRUE(QFileInfo::exists(archivo));

    // The next voucher's file is cleared when it is named; a code too long
    // for any QR version is not drawn.
    Tessel segundo;
    // A new Tessel gets the same path, and naming it deletes the earlier picture.
    EXPECT_EQ(segundo.crearArchivo(), archivo);
    EXPECT_FALSE(QFileInfo::exists(archivo));
    // A date of 8000 characters makes a code no QR version holds: the address comes back empty and
    // nothing is written.
    const Variant direccion =
        segundo.GenerarImagen(Variant(qint16(1)), Variant(QString(8000, QLatin1Char('x'))), Variant(), Variant(),
                              Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant(),
                              Variant());
    EXPECT_EQ(direccion.toString(), QString());
    EXPECT_FALSE(QFileInfo::exists(archivo));
}

} // namespace

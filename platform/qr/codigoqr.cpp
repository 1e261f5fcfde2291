/*
 * Turns a text into a QR picture with libqrencode and can write it as a PNG. imagen() encodes the
 * text's UTF-8 bytes and paints each dark module as a square of pixels inside a white margin.
 * guardaPng() saves that picture through a QSaveFile, so the target file changes only when
 * commit() succeeds.
 */
#include "platform/qr/codigoqr.h"

#include <QSaveFile>

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace codigoqr {

namespace {

constexpr int kZonaSilencio = 4; // modules of white around the code

// Deleter for the unique_ptr below, so the encoded QRcode is freed on every return path.
struct LiberaQr
{
    void operator()(QRcode *codigo) const { QRcode_free(codigo); }
};

} // namespace

QImage imagen(const QString &texto, int puntosModulo)
{
    const QByteArray datos = texto.toUtf8();
    // An empty text or a module size under one pixel gives a null image before libqrencode is
    // called.
    if (datos.isEmpty() || puntosModulo < 1)
        return QImage();
    const std::unique_ptr<QRcode, LiberaQr> codigo(
        QRcode_encodeString8bit(datos.constData(), 0, QR_ECLEVEL_M));
    if (!codigo)
        return QImage();

    const int modulos = codigo->width;
    // For a 21-module code at 4 pixels: (21 + 2 × 4) × 4 = 116 pixels a side.
    const int lado = (modulos + 2 * kZonaSilencio) * puntosModulo;
    QImage picture(lado, lado, QImage::Format_Grayscale8);
    picture.fill(255);
    for (int y = 0; y < modulos; ++y) {
        for (int x = 0; x < modulos; ++x) {
            // Bit 0 of each module's byte: dark.
            if ((codigo->data[y * modulos + x] & 1) == 0)
                continue;
            // The quiet zone shifts every module inward, so the margin stays white from the fill
            // above.
            const int x0 = (x + kZonaSilencio) * puntosModulo;
            const int y0 = (y + kZonaSilencio) * puntosModulo;
            for (int dy = 0; dy < puntosModulo; ++dy) {
                uchar *linea = picture.scanLine(y0 + dy);
                std::fill(linea + x0, linea + x0 + puntosModulo, uchar(0));
            }
        }
    }
    return picture;
}

bool guardaPng(const QString &texto, const QString &archivo, int puntosModulo)
{
    const QImage picture = imagen(texto, puntosModulo);
    if (picture.isNull() || archivo.isEmpty())
        return false;
    QSaveFile file(archivo);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!picture.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace codigoqr

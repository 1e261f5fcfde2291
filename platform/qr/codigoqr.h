#pragma once

#include <QImage>
#include <QString>

// QR codes drawn by libqrencode.
namespace codigoqr {

// The QR code of a text (byte mode, error correction level M) as a black on
// white picture: `puntosModulo` pixels per module and the standard quiet zone
// of four modules. A null image when the text cannot be encoded.
QImage imagen(const QString &texto, int puntosModulo = 4);

// Writes the picture of the text's QR code as a PNG file, replacing the file
// whole or not at all. False when the text cannot be encoded or the file not
// written.
bool guardaPng(const QString &texto, const QString &archivo, int puntosModulo = 4);

} // namespace codigoqr

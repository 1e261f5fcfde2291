#pragma once

#include "platform/text/variant.h"

#include <QString>

// The QR component of the electronic voucher: draws the tax agency's QR code
// of a voucher into a PNG file. The code holds the agency's address
// "https://www.afip.gob.ar/fe/qr/?p=" followed by the Base64 text of a JSON
// object with the thirteen fields, in order: ver, fecha, cuit, ptoVta,
// tipoCmp, nroCmp, importe, moneda, ctz, tipoDocRec, nroDocRec, tipoCodAut,
// codAut.
class Tessel
{
public:
    // The file the next GenerarImagen writes: one name for the whole process,
    // in the private temporary folder, removed when the process ends. A
    // picture left in it by an earlier voucher is removed now, so that a
    // failed GenerarImagen never leaves another voucher's code behind. ""
    // when there is no private temporary folder.
    QString crearArchivo();

    // Draws the code of the thirteen values into the file of crearArchivo
    // (asked for here when it was not). fecha, moneda and tipoCodAut are
    // written as JSON texts, the others as JSON numbers: a numeric value as
    // it is, a text of digits (an optional "-" in front) as that number, an
    // empty text as 0. importe is read as digits with two decimals and ctz,
    // when it is a text, as digits with six ("000000000123450" is 1234.50).
    // A text that shows no digits in a numeric field is kept as a JSON text.
    // Returns the address the code holds; "" when no file could be written.
    Variant GenerarImagen(const Variant &ver, const Variant &fecha, const Variant &cuit, const Variant &ptoVta,
                          const Variant &tipoCmp, const Variant &nroCmp, const Variant &importe,
                          const Variant &moneda, const Variant &ctz, const Variant &tipoDocRec,
                          const Variant &nroDocRec, const Variant &tipoCodAut, const Variant &codAut);

private:
    QString m_archivo;
    bool m_creado = false;
};

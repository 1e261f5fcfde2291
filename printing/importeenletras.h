#pragma once

#include "platform/text/variant.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The amount of a voucher or receipt written out in Spanish words, with the
// currency name and the cents as a fraction of one hundred.

// The phrase of an amount text: the words of its whole part, then the
// currency part (" " + the trimmed name + " ", one blank when no name is
// given), then "con " + the first two decimals + "/100" when those decimals
// are 01 or more; trailing blanks removed. The decimal separator is the one
// the regional settings write 25.5 with; blanks in the amount are ignored.
// Decimals beyond two are cut, not rounded. An amount without a separator
// ends in " con 00/100". A width other than zero left-aligns the phrase (the
// part before " con 00/100") in exactly that many characters. The fourth
// argument is accepted and not used.
QString ImporteEnLetras(const QString &importe, std::optional<qint16> ancho = std::nullopt,
                        const std::optional<QString> &moneda = std::nullopt, const Variant &reservado = Variant());

// The words of a whole number given as text ("cero" for a text that shows
// no number, "menos " in front of a negative one). Only the last twelve
// digits of the whole part are read.
QString NumeroEnLetras(const QString &numero);

// Fills the word tables NumeroEnLetras reads (always with the same words).
void CargaPalabrasNumeros();

#pragma once

#include <QtGlobal>

// Account helpers of the accounting module: the structure of the account
// code (six levels of fixed width) loaded from the settings.
namespace ast {

// Digit counts of the six levels and their sum.
extern qint16 DigitosCapitulo;
extern qint16 DigitosSubCapitulo;
extern qint16 DigitosRubro;
extern qint16 DigitosSubRubro;
extern qint16 DigitosCuenta;
extern qint16 DigitosSubCuenta;
extern qint16 DigitosTotal;
// End positions of the six levels.
extern qint16 P1, P2, P3, P4, P5, P6;

void CargaDigitosCuenta();
void CargaPosicionesCuenta();

} // namespace ast

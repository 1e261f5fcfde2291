#pragma once

#include <QtGlobal>

// Account helpers of the accounting module: the structure of the account
// code (six levels of fixed width, outermost first: Capitulo, SubCapitulo,
// Rubro, SubRubro, Cuenta, SubCuenta) loaded from the settings.
namespace ast {

// Entries 1 to 6: the digits of levels 1 to 6; entry 7: their sum. Entry 0
// is not used. Zero until the first load; every load overwrites them.
extern qint16 DigitosNivel[8];
// Entries 1 to 6: the position of the last digit of level k (the widths of
// levels 1 to k added); entry 7: a copy of entry 6, the full length of an
// account code. Entry 0 is not used.
extern qint16 FinNivel[8];

// The same entries by name.
inline qint16 &DigitosCapitulo = DigitosNivel[1];
inline qint16 &DigitosSubCapitulo = DigitosNivel[2];
inline qint16 &DigitosRubro = DigitosNivel[3];
inline qint16 &DigitosSubRubro = DigitosNivel[4];
inline qint16 &DigitosCuenta = DigitosNivel[5];
inline qint16 &DigitosSubCuenta = DigitosNivel[6];
inline qint16 &DigitosTotal = DigitosNivel[7];
inline qint16 &P1 = FinNivel[1];
inline qint16 &P2 = FinNivel[2];
inline qint16 &P3 = FinNivel[3];
inline qint16 &P4 = FinNivel[4];
inline qint16 &P5 = FinNivel[5];
inline qint16 &P6 = FinNivel[6];

// Reads the settings Digitos_Capitulo ... Digitos_SubCuenta with Cfg, each
// as its leading number rounded half to even (a missing setting gives 0),
// into DigitosNivel. A width or a running sum outside the 16-bit range
// throws std::overflow_error (the entries already loaded stay loaded).
void CargaDigitosCuenta();
// Reads the same six settings (asked for as DIGITOS_CAPITULO ...) into
// FinNivel: each end position is the rounding of the level's number plus the
// previous position, the addition made before rounding. A position outside
// the 16-bit range throws std::overflow_error.
void CargaPosicionesCuenta();

} // namespace ast

#pragma once

#include "platform/lib/errinfo.h"
#include "platform/text/variant.h"

#include <QString>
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

namespace ast {

// The selection formula of one accounting entry of a voucher: period,
// voucher key (type, branch, number, letter, each trimmed), operating month
// and entry number, as the entry prints read it. Texts go in as literals
// with their apostrophes doubled (a missing period as NULL); the operating
// month (untrimmed) and the trimmed entry number go in bare when they are
// whole numbers, else as literals too, so no value can change the formula.
QString FormulaAsiento(const QString &tc, const QString &sucursal, const QString &numero, const QString &letra,
                       const QString &mesOperativo, const QString &numeroAsiento, const Variant &periodo);
// The company formula of the entry prints: "EMPRESA = '" & the setting
// NOMBRE as Cfg returns it, apostrophes doubled, & "'".
QString FormulaEmpresa();

// Prints one accounting entry (or, with a period that reads as 0, every
// entry of the voucher) through the report engine: "AsientoCCosto" with its
// subreport "AsientoSueldosCC" when `conCCosto`, else "Asientos_80mm" or
// "Asientos"; to the preview (`aPantalla`) or the printer; then ends the
// job with FinImpresion(10). Number 0 when printed; otherwise the engine's
// failure for the caller's error dialog.
ErrInfo ImprimeAsiento(const QString &tc, const QString &sucursal, const QString &numero, const QString &letra,
                       const QString &mesOperativo, const QString &numeroAsiento, const Variant &periodo,
                       bool conCCosto, bool aPantalla, bool de80mm);

} // namespace ast

namespace ast {

// The withholding and discount accounts that the tax table TA_CUENTASIVA
// names for customer receipts (`EsCobranza`) or for supplier payments, each
// falling back to the table's general column when blank; the discount
// account falls back to the setting CuentaDesCuentosObtenidos exactly as Cfg
// returns it (also when the table has no row, which empties the other
// three). Errors go to the data class's dialog ("CuentaIVADF"): Retry repeats
// the step, Ignore goes on, any other answer leaves with what is assigned.
void ObtieneCuentasRetencion(QString &CuentaIVA, QString &CuentaIIBB, QString &CuentaGanancias,
                             QString &CuentaDescuento, bool EsCobranza);

// Classifications of an account by its payment means. Each finds the account
// in ma_cuentas (one query), fills `Descripcion` with its trimmed name when
// found, and answers whether it is of the class. Layout A (CodigoOpcional,
// Descripcion, Codigo): a non-empty `Codigo` is looked up exactly, else the
// trimmed `CodigoOpcional`; nothing is queried when both are missing.
// Cash or any withholding (EF, RI, RG, RB, RO); `Descripcion` is emptied
// first, and `CodigoOpcional` is found through ExisteCuenta.
bool EsCuentaEfectivoORetencion(const QString &CodigoOpcional, QString &Descripcion, const QString &Codigo);
bool EsCuentaCheque(const QString &CodigoOpcional, QString &Descripcion, const QString &Codigo);  // CH
bool EsCuentaTarjeta(const QString &CodigoOpcional, QString &Descripcion, const QString &Codigo); // TJ
// Layout B (CodigoOpcional, Codigo, Descripcion): a non-empty
// `CodigoOpcional` wins over `Codigo`; a found account also hands back its
// trimmed `Codigo`.
// A bank account: view type BC and payment means CH.
bool EsCuentaBancaria(const QString &CodigoOpcional, QString &Codigo, QString &Descripcion);
// A debit account (DB); found by its optional code, the stored means is
// compared untrimmed.
bool EsCuentaDebito(const QString &CodigoOpcional, QString &Codigo, QString &Descripcion);

} // namespace ast

#pragma once

#include "platform/text/variant.h"

#include <QString>

// The SQL texts of the data class's one-line lookups and of its column
// adder, kept apart from the code that runs them so that each text can be
// read and checked on its own. Table, column and condition texts are pieces
// of SQL written by the calling code and go in unchanged; a searched value
// enters only as a literal of its data type.
namespace TextosConsulta {

// Data-type codes of a searched value ("Tipodato").
constexpr qint32 kTipoNumeroLargo = 3;
constexpr qint32 kTipoNumeroSimple = 4;
constexpr qint32 kTipoNumeroDoble = 5;
constexpr qint32 kTipoFecha = 7;
constexpr qint32 kTipoTexto = 8;

// The code a Tipodato argument stands for; Empty (not passed) is text.
qint32 CodigoTipo(const Variant &Tipodato);

// The text with the blanks (spaces only) at both ends removed.
QString RecortaBlancos(const QString &texto);

// The number a text starts with: blanks skipped, an optional sign, digits,
// "." as the decimal point and an optional exponent; reading stops at the
// first character that cannot continue it. 0 when the text starts with none
// ("12abc" reads 12, "12,5" reads 12).
double LeeNumero(const QString &texto);
// A number in plain SQL form: "." as decimal point, no grouping, no blanks.
QString NumeroSQL(double valor);

QString ExisteEnTabla(const QString &Tabla, const QString &ValorBuscado, const QString &Campo, qint32 Tipodato,
                      const QString &Condicion);
QString ExisteEnTablaST(const QString &Tabla, const QString &ValorBuscado, const QString &Campo, qint32 Tipodato,
                        const QString &Condicion);
QString DatosTabla(const QString &Tabla, const QString &ValorBuscado, const QString &Campo, qint32 Tipodato,
                   const QString &Condicion, bool UsaTrim);

// "ALTER TABLE dbo.<Tabla> ADD <Campo> <Tipo>" with the null clause and,
// when ValorDefault is not Empty, the default constraint "DF_<Tabla>_<Campo>".
// A number or a Boolean default is written as an SQL number; any other value
// as its text (an SQL expression written by the caller).
QString AddField(const QString &Tabla, const QString &Campo, const QString &Tipo, bool PermiteNulos,
                 const Variant &ValorDefault);

} // namespace TextosConsulta

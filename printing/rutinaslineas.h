#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Small routines of the voucher line rows: the hours text of tasks and diary
// entries and the batch lists of items.

// The hours text of a number of minutes. The separator is the setting
// SeparadorHora as read at each call (untrimmed); ":" when `forzarDosPuntos`
// or when the setting is blank. With the separator "." the result is the
// hours as a number with two decimals and no digit before the point under
// one hour (150 gives "2.50", 30 ".50"); `horas` and `minutos` are not
// written. Otherwise the minutes are rounded half to even to a whole number,
// `horas` takes the quotient by 60 (toward zero) and `minutos` the remainder
// (with the sign of the minutes), and the result is both with at least two
// digits around the separator (150 "02:30", -90 "-01:-30"). Minutes that
// show no number (an empty text among them) throw std::invalid_argument; a
// count beyond the 32-bit range throws std::out_of_range.
QString FormatoHoras(const QString &minutosTexto, qint32 &horas, qint32 &minutos, bool forzarDosPuntos);

// The entries of a list separated by "|", trimmed, always followed by one
// empty entry: a leading "|" is dropped, an empty piece between two
// separators is an empty entry, and nothing follows a closing "|" but the
// last empty entry. "A||B" gives A, "", B, ""; "" and "|" give one "".
void Cuenta_Series_Y_Lotes(const QString &Texto, QStringList &Lista);

// The batches of `Lotes` whose quantity in `Cantidades` (the list at the
// same position) is above zero, each followed by one blank; "" when none.
// Every character 255 is first removed from `Lotes`, also in the caller's
// text. A batch past the end of the quantity list is never kept; an empty
// `Cantidades` with batches gives each batch an empty quantity (zero).
QString Cuenta_Series_Lotes(QString &Lotes, const QString &Cantidades);

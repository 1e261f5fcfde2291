#pragma once

#include "platform/lib/errinfo.h"

#include <QString>

// Prints the accounting entries that a voucher of the accounting system
// produced on a date: each entry found for the voucher type, its id
// (branch, number and letter by position) and the date goes to the preview
// through ast::ImprimeAsiento, in the order the database returns them. A
// voucher without entries on that date prints nothing. Number 0 when all
// printed; the first print's failure ends the run and is returned for the
// print driver's error dialog.
ErrInfo ImprimeAsientosCpte(const QString &tc, const QString &idComprobante, const QString &fecha, bool conCCosto);

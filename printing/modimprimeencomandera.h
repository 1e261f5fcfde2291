#pragma once

#include "printing/comanderas.h"
#include "platform/text/currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class PuertoSerie;

// The order ticket of a voucher on this workstation's serial receipt
// printer: the full ticket with amounts, or the kitchen ("** COCINA **") or
// bar ("** BARRA **") ticket with the quantities still to prepare or serve.
// The printer name is `Impresora` without any "Comandera :" (in any case),
// trimmed; its record of "Comanderas.cfg" gives the port and the ticket's
// optional parts. The ticket is composed first, one text per write to the
// port, and then sent; the port is open only while one ticket is sent and is
// closed on every way out. Messages to the operator are the only report.
void ImprimeEnComandera(const QString &TC, const QString &IdComprobante, const QString &Impresora, bool EsCocina,
                        bool EsBarra);

// `Texto` fitted to Ancho - 9 characters, "$ " and `Importe` with two
// decimals right-aligned in 7 characters: `Ancho` characters in all while
// the amount fits. A longer amount is kept whole, never cut.
QString ArmaLineaConImporte(const QString &Texto, const Currency &Importe, double Ancho);

// The writes of the ticket of the voucher for the record given, in order,
// each as the text sent in one write: a mode-and-alignment sequence, or one
// line with its line feed, or the cut. Reads the voucher on the main
// connection; failures go to the common error dialog (retry, ignore, abort).
// Nothing when the operator left the ticket.
std::optional<QStringList> ArmaTicketComandera(const QString &TC, const QString &IdComprobante,
                                               const RegistroComandera &registro, bool EsCocina, bool EsBarra);

// The printer name of a destination text ("Comandera : COCINA" → "COCINA").
QString NombreComandera(const QString &Impresora);

// The port number of a stored port ("com3  " → 3): every "COM" removed, in
// any case, and the rest read as a whole number with blanks (and the NULs of
// an unwritten field) around it; nothing when it is not a number.
std::optional<qint16> NumeroPuertoComandera(const QString &Puerto);

// The clock of the ticket's date and time line (the workstation's clock
// unless a test set another). Returns the previous one; an empty clock
// restores the workstation's.
using RelojComandera = std::function<QDateTime()>;
RelojComandera setRelojComandera(RelojComandera reloj);

// The one serial port of the order tickets, created at the first ticket.
PuertoSerie &PuertoComandera();

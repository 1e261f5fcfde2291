#pragma once

#include <QString>
#include <QtGlobal>

// How one voucher type and letter is printed on this workstation, from the
// printer table TA_CONFIG_IMP_CPTE: the row of workstation `Puesto` wins
// over the general row (USUARIO NULL). A blank Puesto is first set to
// ClaveEquipoUsuario() and keeps that value. From the row found: Impresora
// and DestinoDefault trimmed, CantCopias and CantLineas as whole numbers
// (the leading number of the text, halves to the even neighbour). Without
// a row Impresora is "" and CantCopias 0, and CantLineas and DestinoDefault
// keep what the caller passed. Failures go to InformaError
// ("ObtieneImpresoraComprobante"): Retry repeats the step, Ignore goes on,
// any other answer returns with what was set so far.
void ObtieneImpresoraComprobante(const QString &TC, const QString &Letra, QString &Impresora, qint16 &CantCopias,
                                 qint16 &CantLineas, QString &DestinoDefault, QString &Puesto);

#include "printing/imprimircomprobante.h"

void ImprimirComprobante(const QString &, const QString &, const QString &, const QString &, QStringList &,
                         QString &, const QStringList &, qint16 &, bool, const QString &, const QString &, bool &,
                         bool)
{
}

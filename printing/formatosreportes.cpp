#include "printing/formatosreportes.h"

#include "pages/paginacomprobante.h"
#include "platform/report/valueformats.h"

void InstalaFormatosReportes()
{
    report::setValueFormat(QStringLiteral("horas"), &PaginaComprobante::TextoHoras);
}

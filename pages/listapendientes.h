#pragma once

#include "platform/text/variant.h"

#include <QString>
#include <QStringList>

#include <optional>

// The list page of the accounting entries of type "NCPE" not yet
// reconciled (clsRezuZeza_HTM::writeHTML): one row per entry (its first
// line), newest first, filtered by dates, accounts, header name, voucher of
// origin and states.
namespace ListaPendientes {

// The filters; an empty text sets no condition, a text of blanks is a
// value.
struct Filtros
{
    QString Fecha_Desde;
    QString Fecha_Hasta;
    QString Cuenta_Desde;
    QString Cuenta_Hasta;
    QString NombreLike;
    QString Tc_Origen;
    QString Suc_Origen;
    QString Numero_Origen;
    QString Letra_Origen;
    // The states listed; an empty list lists every state. `EstadosDesde` is
    // the index of the first element: any other than 0 filters no state.
    QStringList Estados;
    int EstadosDesde = 0;
};

// The statement of the list, or nothing when a state code is not a whole
// number (no text of the codes reaches the statement then).
std::optional<QString> Sentencia(const Filtros &filtros);

// The error a refused state code stands for (13, type mismatch).
constexpr qint32 kErrTipos = 13;

// Writes the page at `ruta` with `Titulo` in its title table; `cabecera`
// is the page head. Errors go to the page writers' dialog ("Generar").
void Escribe(const QString &ruta, const QString &cabecera, const QString &Titulo, const Filtros &filtros);

} // namespace ListaPendientes

#pragma once

#include "lookup/opcionesconsulta.h"
#include "platform/text/variant.h"

#include <QList>
#include <QString>

#include <optional>

// The list lookup window over rows that the caller gives instead of a
// query: a fresh window with one column headed by the title (which also
// names the returned column), [Nueva Busqueda] hidden, sized to the longest
// text (never narrower than 2040 twips); shown modally and released when it
// returns.
namespace ListaOpciones {

struct Resultado
{
    // The chosen row's text; "" after [Cancelar], the close box or a blank
    // title.
    Variant ValorDevuelto;
    // With check boxes: the ticked rows' texts in list order after
    // [Aceptar]; absent after [Cancelar]; empty after the close box.
    std::optional<QList<Variant>> Valores;
};

// Shows the rows (with check boxes when `marcas`) and returns the choice.
Resultado Muestra(const QString &titulo, const OpcionesConsulta::Filas &filas, bool marcas);

// The file lookup: the message "No existe el archivo ..." and "" when the
// file cannot be opened (ExisteArchivo); else its lines, one row each, and
// the chosen line.
QString DesdeArchivo(const QString &titulo, const QString &archivo);

} // namespace ListaOpciones

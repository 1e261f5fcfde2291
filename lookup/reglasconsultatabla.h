#pragma once

#include <QString>

// The columns of a lookup over a table known only by its name: which columns
// to show, which column's value to hand back and an extra column, from fixed
// rules by whole name and by name prefix. No widgets, no database.
//
// Names are compared without regard to letter case; rules for whole names
// are tried before the prefix rules. A key derived from the name ("ID" and
// the rest of the name after its prefix) keeps the letters as the caller
// wrote them.
namespace ReglasConsultaTabla {

struct Columnas
{
    QString tabla;   // "VT_TA_Cpte" for the two voucher-type names, else as given
    QString mostrar; // display columns
    QString clave;   // key column
    QString extra;   // extra column
};

// Applies the first rule that covers `entrada.tabla`; a name no rule covers
// (and the prefixes "[MA" and "MV_" but for "[MA_CA" and "MV_PRO") leaves
// the caller's columns as they are.
Columnas Aplica(Columnas entrada);

// "ID" + the name from `desde` (counted from 0) on, without a trailing "S"
// or "s" unless `conservaS`.
QString ClaveDerivada(const QString &tabla, int desde, bool conservaS = false);

} // namespace ReglasConsultaTabla

#pragma once

#include <QString>

// Where the clauses of a lookup statement begin, found only outside string
// literals, bracketed names and comments, so that a searched text such as
// 'Nowhere' or 'order by' never counts as a keyword.
namespace PalabrasClave {

struct Marcas
{
    qsizetype orderBy = -1; // where the first "order by" begins, -1 when none
    qsizetype groupBy = -1; // where the first "group by" begins, -1 when none
    bool where = false;     // the statement holds the keyword WHERE
};

Marcas Busca(const QString &sql);

} // namespace PalabrasClave

#pragma once

#include "platform/text/variant.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DB_Dll;

// What the voucher picker works out apart from its controls: the type
// aliases, the column headings per voucher group, the search clause, the
// statement for a type and the row of a voucher. Every comparison of a type
// code ignores letter case but not surrounding blanks.
namespace ConsultaComprobantes {

// --- voucher groups ---------------------------------------------------------

// The picker's own lists of the sales and purchase families.
bool EsFamiliaVentas(const QString &tc);
bool EsFamiliaCompras(const QString &tc);

// --- type aliases -----------------------------------------------------------

// A type code with an alias applied. `tc` is the base code, except "RM-T"
// for the transport delivery notes, which stands only while the headings are
// set (BaseDeTransporte gives "RM" afterwards).
struct Alias
{
    QString tc;
    bool soloPendientes = false;
    bool esTransporte = false;
};
Alias AplicaAlias(const QString &tc);

// --- headings and images ----------------------------------------------------

struct Encabezado
{
    QString texto;
    int letras = 0; // the width, in capital letters X
};
// The column headings for a type, left to right.
QList<Encabezado> Encabezados(const QString &tc);

// The tags of the picker's images, in their order.
const QStringList &EtiquetasImagenes();
// The position (from 1) of the first tag that equals `texto` (both trimmed,
// any case); else the position of the tag "Generico", looked for once; 0
// when there is neither.
qint16 IndiceImagen(const QStringList &etiquetas, const QString &texto);

// --- hand-back ----------------------------------------------------------------

// Which members the chosen row sets, by the group of the type.
enum class Entrega { Ventas, Compras, Presupuesto, Terceros, OrdenCompra, Otro };
Entrega EntregaDe(const QString &tc);

// --- statement ----------------------------------------------------------------

// The search clause of the two boxes: "AND NOMBRE LIKE '%...%' " from the
// name box, replaced by the same on IDCOMPROBANTE when the number box holds a
// text too; a box counts when it is neither empty nor its prompt. "" when
// neither counts.
QString ClausulaBusqueda(const QString &nombre, const QString &numero);

// Removes a leading keyword WHERE (after blanks, a whole word, any case)
// from a condition; the blank behind it stays. True when it removed one.
bool QuitaWhere(QString &filtro);

// The date condition of the pending quotes for a setting of days of validity
// and the server date: " and fecha >= 'dd/mm/yyyy' " when the number at the
// start of the setting is above 0, "" otherwise.
QString ClausulaVigencia(const QString &vigencia, const QDateTime &fechaServidor);

// Where the statement reads its settings and the server date, at the moment
// it needs them.
struct Entorno
{
    std::function<QString(const QString &clave)> cfg;
    std::function<QDateTime()> fechaServidor;
};

// The statement for the base type `tc` with the flags of its alias, the
// caller's condition and the search clause. For "OC", "FP" and the transport
// notes the leading WHERE of `filtro` is removed and the result stays in
// `filtro`.
QString Sentencia(const QString &tc, bool soloPendientes, bool esTransporte, QString &filtro,
                  const QString &busqueda, const Entorno &entorno);

// --- rows ---------------------------------------------------------------------

// The row of one voucher: its text, sub-items from 1, and the tag of its
// image ("" for none); `omitir` when the voucher gets no row.
struct FilaVale
{
    bool omitir = false;
    QString texto;
    QStringList subitems;
    QString imagen;
};
// A column of the current record by name; Empty when the result has none.
using Campo = std::function<Variant(const QString &columna)>;
// The row for a record of base type `tc`. The supplier's name and the
// receiving report's number are read through `datos`.
FilaVale Fila(const QString &tc, bool soloPendientes, bool esTransporte, const Campo &campo, DB_Dll &datos);

} // namespace ConsultaComprobantes

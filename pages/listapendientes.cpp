/*
 * Builds the SQL for the list of unreconciled NCPE entries from the filters and writes the list as
 * an HTML page. Sentencia starts from the fixed select and appends one AND condition for each
 * filter that has text, and returns nothing when a state code doesn't read as a whole number.
 * Escribe writes the head, the title table and the caption row, and opens the query inside a page
 * step, where a missing statement becomes a page error. It then writes one row per record through
 * fila, whose two action links share the address tail written by datosEstado.
 */
#include "pages/listapendientes.h"

#include "data/literalsql.h"
#include "data/sqlbuilders.h"
#include "pages/consultapagina.h"
#include "pages/paginahtml.h"
#include "pages/sqlpagina.h"

#include <QDate>
#include <QRegularExpression>

namespace ListaPendientes {

namespace {

using Enlace = LineaHTML::Enlace;

// Each mention of the table stands in a form that the data class's
// synonym rewrite recognises: after a blank or "(", the table clause
// followed by a blank.
constexpr char kSelect[] = "SELECT fecha, tc_origen, Cpte_Origen, cabcuenta, cabnombre, importe, tc, sucursal, numero, "
                           "letra, isnull( mv_asientos.Estado,0) AS ESTADO FROM mv_Asientos with(nolock) WHERE "
                           "( mv_asientos.tc = 'NCPE' AND mv_asientos.SECUENCIA = 1 AND mv_asientos.conciliado = 0)";

// A state code as a whole number, blanks around it allowed.
std::optional<QString> codigoEstado(const QString &codigo)
{
    // The trimmed text must be an optional sign and digits only, so " 7 " passes but "7.0", "1e3"
    // and an empty text do not.
    static const QRegularExpression entero(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = codigo.trimmed();
    if (!entero.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The pattern sets no size limit, so a run of digits beyond the qint64 range fails here and
    // the code is refused.
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Writing the number back gives one form for each code, e.g. " +07 " gives "7", so only digits
    // and a minus sign reach the statement.
    return QString::number(n);
}

// The texts of cells 10 and 11 from the state to the header's name.
void datosEstado(LineaHTML &l, ConsultaPagina &q)
{
    // The state comes first and each key value follows its marker. Every value is percent-encoded,
    // so the link handler can split the address back at the markers.
    l << Enlace(q["ESTADO"]) << "_TC_" << Enlace(q["tc"]) << "_SUCURSAL_" << Enlace(q["sucursal"]) << "_NUMERO_"
      << Enlace(q["numero"]) << "_LETRA_" << Enlace(q["letra"]) << "_TIPOORIGEN_" << Enlace(q["tc_origen"])
      << "_CPTE-ORIGEN_" << Enlace(q["Cpte_Origen"]) << "_Cabcuenta_" << Enlace(q["cabcuenta"]) << "_CabNombre_"
      << Enlace(q["cabnombre"]);
}

void fila(LineaHTML &l, ConsultaPagina &q)
{
    // Eleven cells, in the order of the caption row; the caller writes the row's "<TR>" as a line
    // of its own. The third and eighth cells link to the voucher of origin and to the entry, with
    // their values encoded in the address and also shown as text.
    l << "<TD CLASS=TableRow>" << q["fecha"] << "</TD>"
      << "<TD CLASS=TableRow>" << q["tc_origen"] << "</TD>"
      << "<TD CLASS=TableRow><A HREF=\"_TCorigen_" << Enlace(q["tc_origen"]) << "_CpteOrigen_"
      << Enlace(q["Cpte_Origen"]) << "_Cuenta_" << Enlace(q["cabcuenta"]) << "\">" << q["Cpte_Origen"] << "</TD>"
      << "<TD CLASS=TableRow>" << q["cabcuenta"] << "</TD>"
      << "<TD CLASS=TableRow>" << q["cabnombre"] << "</TD>"
      << "<TD CLASS=TableRow align=right> " << q["importe"] << "</TD>"
      << "<TD CLASS=TableRow>" << q["tc"] << "</TD>"
      << "<TD CLASS=TableRow><A HREF=\"_VER_ASIENTOTC_" << Enlace(q["tc"]) << "_SUCURSAL_" << Enlace(q["sucursal"])
      << "_NUMERO_" << Enlace(q["numero"]) << "_LETRA_" << Enlace(q["letra"]) << "_Cuenta_" << Enlace(q["cabcuenta"])
      << "\">" << q["sucursal"] << "-" << q["numero"] << " " << q["letra"] << "</TD>"
      << "<TD CLASS=TableRow> " << q["ESTADO"] << "</TD>"
      << "<TD CLASS=TableRow><A HREF=\"_CambioEstado_";
    // The state change link and the modify link carry the same address tail and differ only in
    // their leading marker.
    datosEstado(l, q);
    l << "\"><font color=white><U><B>Cambiar Estado</B></U></font></TD>"
      << "<TD CLASS=TableRow><A HREF=\"_Modificar_";
    datosEstado(l, q);
    l << "\"><font color=white><U><B>Modificar</B></U></font></TD>"
      << "</TR>";
}

} // namespace

std::optional<QString> Sentencia(const Filtros &f)
{
    // Each filter's condition follows the fixed WHERE clause, so every condition must hold
    // together.
    QString sql = QLatin1String(kSelect);
    const auto y = [&sql](const QString &condicion) { sql += QStringLiteral(" AND ") + condicion; };
    if (!f.Fecha_Desde.isEmpty())
        y(QStringLiteral("FECHA >= ") + SqlPagina::Texto(f.Fecha_Desde));
    if (!f.Fecha_Hasta.isEmpty())
        y(QStringLiteral("FECHA <= ") + SqlPagina::Texto(f.Fecha_Hasta));
    if (!f.Cuenta_Desde.isEmpty()) {
        const QString desde = SqlPagina::Texto(f.Cuenta_Desde);
        // With no upper account, the range runs up to a bound of fifteen nines. Either the header
        // account or the line account may fall in it. An upper account with no lower one sets no
        // condition.
        const QString hasta =
            SqlPagina::Texto(f.Cuenta_Hasta.isEmpty() ? QStringLiteral("999999999999999") : f.Cuenta_Hasta);
        y(QStringLiteral("(cabCUENTA BETWEEN %1 AND %2 OR CUENTA BETWEEN %1 AND %2)").arg(desde, hasta));
    }
    if (!f.NombreLike.isEmpty()) {
        // A "*" or "%" makes the name a pattern, with "*" read as the SQL wildcard: "GAR*" becomes
        // LIKE "GAR%". Any other name must match exactly.
        if (f.NombreLike.contains(QLatin1Char('*')) || f.NombreLike.contains(QLatin1Char('%')))
            y(QStringLiteral("cabnombre LIKE ") + LiteralSQL::PatronLike(QString(f.NombreLike).replace(QLatin1Char('*'), QLatin1Char('%'))));
        else
            y(QStringLiteral("cabnombre = ") + SqlPagina::Texto(f.NombreLike));
    }
    if (!f.Tc_Origen.isEmpty())
        y(QStringLiteral("tc_origen = ") + SqlPagina::Texto(f.Tc_Origen));
    // The voucher of origin is read by position: Suc_Origen is compared with characters 1 to 4,
    // Numero_Origen with 5 to 12 and Letra_Origen with character 13.
    if (!f.Suc_Origen.isEmpty())
        y(QStringLiteral("substring(cpte_origen,1,4) = ") + SqlPagina::Texto(f.Suc_Origen));
    if (!f.Numero_Origen.isEmpty())
        y(QStringLiteral("substring(cpte_origen,5,8) = ") + SqlPagina::Texto(f.Numero_Origen));
    if (!f.Letra_Origen.isEmpty())
        y(QStringLiteral("substring(cpte_origen,13,1) = ") + SqlPagina::Texto(f.Letra_Origen));
    if (!f.Estados.isEmpty()) {
        // The codes are written as numbers: each must read as one.
        QStringList codigos;
        // The codes are read only when EstadosDesde is 0; otherwise `codigos` stays empty when
        // ArmaCondicion builds the condition. A single failing code refuses the whole statement,
        // not just that code.
        if (f.EstadosDesde == 0) {
            for (const QString &c : f.Estados) {
                const std::optional<QString> n = codigoEstado(c);
                if (!n)
                    return std::nullopt;
                codigos << *n;
            }
        }
        y(QStringLiteral("(")
          + ArmaCondicion(QStringLiteral(" mv_asientos.estado"), QStringLiteral("="), codigos, QStringLiteral(" OR "),
                          QString(), Variant(false), false)
          + QStringLiteral(")"));
    }
    return sql + QStringLiteral(" ORDER BY FECHA DESC");
}

void Escribe(const QString &ruta, const QString &cabecera, const QString &Titulo, const Filtros &filtros)
{
    PaginaHTML::Escribe(ruta, QDate::currentDate(), [&](PaginaHTML &p) {
        p.abre();
        // The head goes through marcado, so it is written as page text and not escaped as a value.
        p.linea([&](LineaHTML &l) { l.marcado(cabecera); });
        p.linea([&](LineaHTML &l) {
            l << "<TABLE Border=0 CellPadding=3 CellSpacing=0 WIDTH=100%><TR CLASS=TableTitulo><td ALIGN=center >"
              << Titulo << "</td><TD ALIGN=right ></td></TR></TABLE>&nbsp";
        });
        p.linea("<TABLE CLASS=TableDetalles WIDTH=100%>");
        p.linea("<TR> ");
        p.linea("<TD CLASS=TableCaption> Fecha </TD>");
        p.linea("<TD CLASS=TableCaption> Tc Orig </TD>");
        p.linea("<TD CLASS=TableCaption> Numero Orig </TD>");
        p.linea("<TD CLASS=TableCaption> Cuenta </TD>");
        p.linea("<TD CLASS=TableCaption> Nombre </TD>");
        p.linea("<TD CLASS=TableCaption align=right> Importe </TD>");
        p.linea("<TD CLASS=TableCaption> Cpte </TD>");
        p.linea("<TD CLASS=TableCaption> Numero </TD>");
        p.linea("<TD CLASS=TableCaption> Estado </TD>");
        p.linea("<TD CLASS=TableCaption>  </TD>");
        p.linea("<TD CLASS=TableCaption>  </TD>");
        p.linea("</TR>");

        ConsultaPagina q;
        // The statement is built inside the step, so a refused state code becomes a FalloPagina
        // with error 13 and no query is opened.
        p.paso([&] {
            const std::optional<QString> sql = Sentencia(filtros);
            if (!sql)
                throw FalloPagina(ErrInfo{kErrTipos, QStringLiteral("No coinciden los tipos: un estado no es un número "
                                                                     "entero."),
                                          QStringLiteral("clsRezuZeza_HTM")});
            q.abre(*sql);
        });
        // Rows are written only when the query returned any; the closing line below is written
        // either way.
        if (p.conFilas(q)) {
            p.recorre(q, [&] {
                // Each record gives two lines: the row's opening tag, then its cells.
                p.linea("<TR>");
                p.linea([&](LineaHTML &l) { fila(l, q); });
            });
        }
        p.linea("</body></html>");
        p.cierra();
    });
}

} // namespace ListaPendientes

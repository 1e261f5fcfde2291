/*
 * Writes the HTML page of a voucher's accounting entry: the head, the company line and title, a
 * header table, the entry's lines with debit and credit columns and their sums, the action history
 * and the business-unit line. When an account is given, a first query looks for the entry that
 * holds it. If found, that entry's register type, month and number narrow the header, lines and
 * history queries. If none is found, only the header query is narrowed, by the account itself.
 * SumaDebe adds the debit total as a whole number, a currency or a double, depending on its
 * addends.
 */
#include "pages/paginaasiento.h"

#include "pages/consultapagina.h"
#include "pages/paginahtml.h"
#include "pages/seccionespagina.h"
#include "pages/sqlpagina.h"
#include "platform/lib/componentes.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace PaginaAsiento {

namespace {

using SeccionesPagina::kInicioSeccion;
using SeccionesPagina::kTablaSeccion;

// The business unit's description comes from the joined view, under a name of its own.
constexpr char kColumnasCabecera[] = "fecha,detalle,[NUMERO ASIENTO], mes_operativo, unegocio, "
                                     "V_TA_UnidadNegocio.descripcion as unegociodescripcion";
constexpr char kUnionCabecera[] =
    "LEFT OUTER JOIN V_TA_UnidadNegocio ON mv_asientos.unegocio = V_TA_UnidadNegocio.codigo";
constexpr char kColumnasLineas[] = "CUENTA, MA_CUENTAS.DESCRIPCION,NROCOMPROBANTEBANCARIO, V_TA_BANCOS.IDBANCO, "
                                   "tj_cuotas, V_TA_BANCOS.DESCRIPCION AS DESCRIPCIONBANCO,VENCIMIENTO,"
                                   "[DEBE-HABER],IMPORTE ";
constexpr char kUnionesLineas[] = "LEFT JOIN MA_CUENTAS ON MA_CUENTAS.Codigo = MV_ASIENTOS.Cuenta "
                                  "LEFT JOIN V_TA_BANCOS ON V_TA_BANCOS.IdBanco = MV_ASIENTOS.IdBanco";

// The entry that `iCuenta` singled out, each part as the text of the value
// read; all empty when none was.
struct ClaveAsiento
{
    Variant tipoReg;
    Variant mes;
    Variant numero;
    // A number read as an empty text also counts as not found.
    bool hallada() const { return !numero.toString().isEmpty(); }
};

// The voucher's key as the header queries have it: the type fitted, the
// rest as received.
QStringList condicionesComprobante(const ClaveComprobante &k)
{
    // Only the type is fitted here; the lines query below fits all four parts.
    return {SqlPagina::Igual("TC", k.TcAjustado()), SqlPagina::Igual("sucursal", k.iSucursal),
            SqlPagina::Igual("numero", k.iNumero), SqlPagina::Igual("letra", k.iLetra)};
}

// The entry key's conditions: the register type as a text, month and number
// as numbers.
QStringList condicionesAsiento(const ClaveAsiento &a, const char *columnaNumero)
{
    // The number column is a parameter because the history query and the entry queries name it
    // differently.
    return {SqlPagina::IgualTexto("Tipo_Reg", a.tipoReg), SqlPagina::IgualNumero("Mes_Operativo", a.mes),
            SqlPagina::IgualNumero(columnaNumero, a.numero)};
}

bool esLado(const Variant &lado, char letra)
{
    // The whole text must be that one letter, in either case: "d" is a debit, while "DB" or an
    // empty side is neither side.
    return lado.toString().compare(QLatin1Char(letra), Qt::CaseInsensitive) == 0;
}

// The last `n` characters of the value's text behind `n` zeros.
QString conCeros(const Variant &v, int n)
{
    // Example: month 3 gives "03" and number 12345 gives "00012345". A longer text keeps its last
    // n characters, so "123" with n of 2 gives "23".
    return (QString(n, QLatin1Char('0')) + v.toString()).right(n);
}

} // namespace

Variant SumaDebe(const Variant &suma, const Variant &importe)
{
    // A missing amount leaves the sum as it is, and a missing sum takes the amount with its own
    // type.
    if (importe.isMissing())
        return suma;
    if (suma.isMissing())
        return importe;
    // Ranks each operand: booleans and whole numbers 0, currency 1, anything else 2. The higher
    // rank of the two decides the arithmetic.
    const auto tipo = [](const Variant &v) {
        switch (v.type()) {
        case Variant::Type::Boolean:
        case Variant::Type::Integer:
        case Variant::Type::Long:
        case Variant::Type::LongLong:
            return 0;
        case Variant::Type::Currency:
            return 1;
        default:
            return 2;
        }
    };
    switch (std::max(tipo(suma), tipo(importe))) {
    case 0: {
        // Whole numbers are added in 64 bits and kept as qint32 when the total fits. For example,
        // 2000000000 + 2000000000 = 4000000000, which is over 2147483647, so the sum stays a
        // qint64.
        const qint64 total = suma.toLongLong() + importe.toLongLong();
        if (total >= std::numeric_limits<qint32>::min() && total <= std::numeric_limits<qint32>::max())
            return Variant(qint32(total));
        return Variant(total);
    }
    case 1:
        // A single currency operand makes both sides add as currency, even when the other is a
        // whole number.
        return Variant(suma.toCurrency() + importe.toCurrency());
    default:
        // Any other operand type makes the sum a double.
        return Variant(suma.toDouble() + importe.toDouble());
    }
}

void Generar(const QString &ruta, const PaginaComprobante::Entorno &e, const ClaveComprobante &k,
             const QString &iCuenta)
{
    PaginaHTML::Escribe(ruta, e.hoy, [&](PaginaHTML &p) {
        p.abre();
        p.linea([&](LineaHTML &l) { l.marcado(e.cabecera(QStringLiteral("ControlDiferenciasCBTEctable"))); });
        SeccionesPagina::LineaEmpresa(p);
        SeccionesPagina::BloqueTitulo(p, k, {"TA_COMPROBANTES", true});

        // The entry that holds the account.
        ClaveAsiento asiento;
        // The header conditions start from the voucher key; the found entry or the account is
        // added below.
        QStringList condiciones = condicionesComprobante(k);
        if (!iCuenta.isEmpty()) {
            ConsultaPagina busqueda;
            // A fresh list is built, so the account condition for the search never enters
            // `condiciones`.
            p.consulta(busqueda, SqlPagina::Select("*", "mv_asientos", true,
                                                   condicionesComprobante(k) << SqlPagina::Igual("Cuenta", iCuenta),
                                                   kUnionCabecera));
            if (p.conFilas(busqueda)) {
                // Each part is read as text in a step of its own. condicionesAsiento later writes
                // the month and number as numbers.
                p.paso([&] { asiento.tipoReg = busqueda["Tipo_Reg"].toString(); });
                p.paso([&] { asiento.mes = busqueda["Mes_Operativo"].toString(); });
                p.paso([&] { asiento.numero = busqueda["numero asiento"].toString(); });
                condiciones << condicionesAsiento(asiento, "[Numero Asiento]");
            } else {
                // No entry holds the account, so the header is still narrowed by it, but the lines
                // below are not.
                condiciones << SqlPagina::Igual("Cuenta", iCuenta);
            }
        }
        ConsultaPagina c;
        p.consulta(c, SqlPagina::Select(kColumnasCabecera, "mv_asientos", true, condiciones, kUnionCabecera));
        if (p.conFilas(c)) {
            p.linea([&](LineaHTML &l) {
                l << "<TABLE><TR VALIGN=TOP><TD class=TableCabeceraCaption >"
                  << "<B>Asiento N°:</B></TD>"
                  << "<TD class=TableCabeceraValor>" << conCeros(c["Mes_Operativo"], 2) << "-"
                  << conCeros(c["numero asiento"], 8) << "</TD></tr><tr>"
                  << "<TD class=TableCabeceracaption><B>Fecha:</B></TD>"
                  << "<TD class=TableCabeceraValor>"
                  << "&nbsp;" << c["Fecha"] << "</TD></tr><tr>"
                  << "<TD class=TableCabeceraCaption ><B> Comprobante: </TD><TD class=TableCabeceraValor>"
                  << "&nbsp;" << k.iTc << " " << k.iSucursal << k.iNumero << k.iLetra << "</TD></tr><tr>"
                  << "<TD class=TableCabeceraCaption ><B> Concepto: </TD><TD class=TableCabeceraValor>"
                  << "&nbsp;" << c["Detalle"] << "</TD></tr>";
            });
            p.linea("</TABLE>");

            // The lines, fitted key; of the one entry when one was found.
            QStringList condicionesLineas = {
                SqlPagina::Igual("TC", k.TcAjustado()), SqlPagina::Igual("SUCURSAL", k.SucursalAjustada()),
                SqlPagina::Igual("NUMERO", k.NumeroAjustado()), SqlPagina::Igual("LETRA", k.LetraAjustada())};
            // hallada can be true only after the search, which runs only when an account is given.
            if (!iCuenta.isEmpty() && asiento.hallada())
                condicionesLineas << condicionesAsiento(asiento, "[Numero Asiento]");
            ConsultaPagina q;
            p.consulta(q, SqlPagina::Select(kColumnasLineas, "MV_ASIENTOS", true, condicionesLineas, kUnionesLineas));
            // Empty until there are lines: the debit cell then stays empty.
            Variant debe;
            // The credit total is a plain double starting at 0, so its cell shows a zero value
            // even when there are no lines.
            double haber = 0;
            if (p.conFilas(q)) {
                // With lines, the debit total starts from a whole-number zero, so a voucher with
                // only credit lines shows 0 in the debit cell.
                p.paso([&] { debe = Variant(qint16(0)); });
                p.linea([&](LineaHTML &l) {
                    l << kInicioSeccion << "<FONT SIZE=1 FACE=' Times New Roman '><B>ASIENTOS </B>" << kTablaSeccion
                      << "<TR VALIGN=TOP BGCOLOR=aeaaea>"
                      << "<TD CLASS=TableCABDetalle>CUENTA</TD>"
                      << "<TD CLASS=TableCABDetalle>DESCRIPCION</TD>"
                      << "<TD CLASS=TableCABDetalle>CHEQUE</TD>"
                      << "<TD CLASS=TableCABDetalle >VENCIMIENTO</TD>"
                      << "<TD CLASS=TableCABDetalle >CUOTAS</TD>"
                      << "<TD CLASS=TableCABDetalle ALIGN =RIGHT >DEBE</TD>"
                      << "<TD CLASS=TableCABDetalle ALIGN =RIGHT >HABER</TD>"
                      << "</TR>";
                });
                p.recorre(q, [&] {
                    p.linea([&](LineaHTML &l) {
                        const Variant &lado = q["DEBE-HABER"];
                        const Variant &importe = q["IMPORTE"];
                        l << "<TR VALIGN=TOP>"
                          << "<TD CLASS=TableRowdETALLE>" << q["CUENTA"] << "</TD>"
                          << "<TD CLASS=TableRowdETALLE>" << q["DESCRIPCION"] << "</TD>"
                          << "<TD CLASS=TableRowdETALLE>" << q["NROCOMPROBANTEBANCARIO"] << q["DESCRIPCIONBANCO"]
                          << "</TD>"
                          << "<TD CLASS=TableRowdETALLE>" << q["VENCIMIENTO"] << "</TD>"
                          << "<TD CLASS=TableRowdETALLE>" << gFunciones->CampoTexto(q["TJ_cuotas"]) << "</TD>"
                          << "<TD CLASS=TableRowdETALLE ALIGN=RIGHT>";
                        // The amount goes in the debit cell for D and in the credit cell for H. A
                        // line with any other side shows in neither cell, yet the sum below still
                        // counts it.
                        if (esLado(lado, 'D'))
                            l << importe;
                        l << "</TD>"
                          << "<TD CLASS=TableROWDetalle ALIGN=RIGHT  >";
                        if (esLado(lado, 'H'))
                            l << importe;
                        l << "</TD>"
                          << "</TR>";
                    });
                    // Any side but a debit counts as credit; a line without
                    // an amount adds nothing.
                    p.paso([&] {
                        const Variant &importe = q["IMPORTE"];
                        if (esLado(q["DEBE-HABER"], 'D'))
                            debe = SumaDebe(debe, importe);
                        else if (!importe.isMissing())
                            haber += importe.toDouble();
                    });
                });
                p.linea("</TABLE>");
            }
            p.linea([&](LineaHTML &l) {
                l << "</table></table><br><hr HEIGHT=3 NOSHADE><table width=100% NOSHADE BORDER=0  CELLSPACING=0 "
                     "CELLPADDING=0><tr BGCOLOR=FFFFFF>"
                  << "<td class=TableCABpIE ><B> Suma de Debitos y Creditos: ";
                // A fixed run of 72 non-breaking spaces pads the caption cell.
                for (int i = 0; i < 72; ++i)
                    l << "&nbsp;";
                l << " </B></td>"
                  << "<td></td> <td></td> <td></td> <td></td> <td class=TableCABpIE align=right>" << debe << "</td>"
                  << "<td class=TableCABpIE align=right>" << Variant(haber)
                  << "</td></TR></TABLE> <hr HEIGHT=3 NOSHADE>";
            });

            SeccionesPagina::OpcionesHistorial historial;
            historial.sinBloqueo = true;
            historial.columnas = "TIPO_ACCION, FECHAHORA, USUARIO, PC,SYSTEMUSER";
            // The history is narrowed to the entry only when one was found; the history's number
            // column is NumeroAsiento.
            if (asiento.hallada())
                historial.mas = condicionesAsiento(asiento, "NumeroAsiento");
            SeccionesPagina::HistorialAcciones(p, k, historial);

            // The business-unit line reads the header query `c`, and is written last, inside the
            // branch for header rows.
            SeccionesPagina::LineaUnidadNegocio(p, c);
        }
        // The closing tags are written even when the header query returned no rows.
        p.linea("</body></html>");
        p.cierra();
    });
}

} // namespace PaginaAsiento

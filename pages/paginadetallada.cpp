/*
 * Builds the detailed variant of the voucher page, reusing PaginaComprobante's header block, line
 * tables and totals with different reads. The header, line and history reads are marked
 * sinBloqueo, and the title block is given V_TA_CPTE. A non-empty `Cuenta` narrows the purchase
 * header and purchase lines to that account and chooses which applications are shown. Sales get an
 * extra salesperson and sale-condition line, and the header shows comments only. As on the voucher
 * page, the body is written only when the header query returns a row, and the closing is written
 * in both cases.
 */
#include "pages/paginadetallada.h"

#include "data/db_dll.h"
#include "pages/consultapagina.h"
#include "pages/paginahtml.h"
#include "pages/seccionespagina.h"
#include "pages/sqlpagina.h"
#include "platform/lib/componentes.h"
#include "startup/modglobal.h"

namespace PaginaDetallada {

namespace {

// Besides the voucher page's columns, the sale list adds IdVendedor and IDCOND_CPRA_VTA, which
// lineaVendedor reads, among others.
constexpr char kColumnasVenta[] =
    "NOMBRE, v_mv_cpte.DOMICILIO, v_mv_cpte.LOCALIDAD,CUENTA,IDCOMPLEMENTO, CODIGOPOSTAL, FECHA, "
    "v_mv_cpte.observaciones,v_mv_cpte.comentarios, v_mv_cpte.TELEFONO, MATRICULA,MODELO,SERIE, "
    "FECHAESTINICIO,FECHAESTFIN, ma_cuentasadic.contacto, unegocio, V_TA_UnidadNegocio.descripcion as "
    "unegociodescripcion,ANULADA,v_mv_cpte.IdVendedor, v_mv_cpte.IDCOND_CPRA_VTA,"
    " importe,v_mv_cpte.cotizacion, V_MV_Cpte.importe_s_iva, V_MV_Cpte.porcdescuento1, V_MV_Cpte.impdescuento1 , "
    "V_MV_Cpte.porcdescuento2, V_MV_Cpte.impdescuento2 , V_MV_Cpte.porcdescuento3, V_MV_Cpte.impdescuento3, "
    "V_MV_Cpte.porcdescuento4, V_MV_Cpte.impdescuento4, V_MV_Cpte.ImporteImpuestosInternos,     "
    "V_MV_Cpte.AlicIva,V_MV_Cpte.AlicIva2,V_MV_Cpte.AlicIva3,V_MV_Cpte.AlicIva4, V_MV_Cpte.ImporteIva,"
    "v_mv_cpte.AlicIvaRec, V_MV_Cpte.ImporteIvaRec,V_MV_Cpte.ImporteIva2,V_MV_Cpte.ImpIVA3,V_MV_Cpte.ImpIVA4,"
    "v_mv_cpte.MONEDA,RETIVA_IMPORTE,RETGAN_IMPORTE,RETIBR_IMPORTE";
// The purchase list has comentarios but no OBSERVACIONES. That is why Generar calls BloqueCabecera
// with soloComentarios set.
constexpr char kColumnasCompra[] =
    "NOMBRE, c_mv_cpte.DOMICILIO, c_mv_cpte.LOCALIDAD,CUENTA, CODIGOPOSTAL, FECHA, c_mv_cpte.comentarios, "
    "c_mv_cpte.TELEFONO,  ma_cuentasadic.contacto, unegocio, V_TA_UnidadNegocio.descripcion as unegociodescripcion,"
    " importe, c_mv_Cpte.importe_s_iva, c_mv_Cpte.porcdescuento1, c_mv_Cpte.impdescuento1 , "
    "c_mv_Cpte.porcdescuento2, c_mv_Cpte.impdescuento2 , c_mv_Cpte.porcdescuento3, c_mv_Cpte.impdescuento3, "
    "c_mv_Cpte.porcdescuento4, c_mv_Cpte.impdescuento4, c_mv_Cpte.ImporteImpuestosInternos, "
    "C_MV_Cpte.AlicIva,C_MV_Cpte.AlicIva2,   c_mv_Cpte.ImporteIva,c_mv_cpte.AlicIvaRec, "
    "c_mv_Cpte.ImporteIvaRec,c_mv_Cpte.ImporteIva2";
constexpr char kUnionesVenta[] =
    "LEFT OUTER JOIN MA_CUENTASADIC ON V_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO "
    "LEFT OUTER JOIN V_TA_UnidadNegocio ON V_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo";
constexpr char kUnionesCompra[] =
    "LEFT OUTER JOIN MA_CUENTASADIC ON C_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO "
    "LEFT OUTER JOIN V_TA_UnidadNegocio ON C_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo";

// A name looked up by its code, as the header row holds it.
QString nombreDe(const char *tabla, const Variant &codigo, const char *devuelto, const char *campo)
{
    // The code is passed to the lookup as text through gFunciones->CampoTexto, and the result is
    // returned as a string.
    return gDB
        ->DatosTabla(QLatin1String(tabla), gFunciones->CampoTexto(codigo), QLatin1String(devuelto),
                     QLatin1String(campo), Variant(qint32(8)), QString(), true, false)
        .toString();
}

// The salesperson and the sale condition of a sale voucher.
void lineaVendedor(PaginaHTML &p, ConsultaPagina &c)
{
    // Both codes are read from the header row first; then each one is looked up in its own step.
    Variant vendedor, condicion;
    QString nombre, descripcion;
    p.paso([&] {
        vendedor = c["IdVendedor"];
        condicion = c["IDCOND_CPRA_VTA"];
    });
    p.paso([&] { nombre = nombreDe("v_ta_vendedores", vendedor, "Nombre", "IdVendedor"); });
    p.paso([&] { descripcion = nombreDe("v_ta_cpra_vta", condicion, "Descripcion", "IdCond_Cpra_Vta"); });
    // Writes its own one-row table, showing each value as the code followed by the looked-up name.
    p.linea([&](LineaHTML &l) {
        l << "<TABLE><TR VALIGN=TOP>"
          << "<TD class=TableCabeceraCaption COLSPAN=7><B>Vendedor:</B></TD>"
          << "<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=17>" << vendedor << " " << nombre << " </TD>"
          << "<TD class=TableCabeceraCaption COLSPAN=6><B>Cond. Venta:</B></TD>"
          << "<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=6>" << condicion << " " << descripcion
          << "</TD>"
          << "</TR> </TABLE>";
    });
}

} // namespace

QString SqlCabecera(const ClaveComprobante &k, bool EsVenta, const QString &Cuenta)
{
    // Sale vouchers ignore `Cuenta`. Unlike the voucher page, the key columns here are qualified
    // with the table name.
    if (EsVenta)
        return SqlPagina::Select(kColumnasVenta, "V_MV_Cpte", true,
                                 {SqlPagina::Igual("V_MV_Cpte.TC", k.TcAjustado()),
                                  SqlPagina::Igual("V_MV_Cpte.idcomprobante", k.IdComprobante())},
                                 kUnionesVenta);
    // Example: with `Cuenta` empty the purchase query has two conditions. With an account it has
    // three, which restricts the row to the voucher recorded under that account.
    QStringList condiciones = {SqlPagina::Igual("C_MV_Cpte.TC", k.TcAjustado()),
                               SqlPagina::Igual("C_MV_Cpte.idcomprobante", k.IdComprobante())};
    // Links of the stock and receipt pages carry no account: the voucher is
    // then looked for under any supplier.
    if (!Cuenta.isEmpty())
        condiciones << SqlPagina::Igual("C_MV_Cpte.Cuenta", Cuenta);
    return SqlPagina::Select(kColumnasCompra, "C_MV_Cpte", true, condiciones, kUnionesCompra);
}

void Generar(const QString &ruta, const PaginaComprobante::Entorno &e, const ClaveComprobante &k, bool EsVenta,
             const QString &Cuenta)
{
    PaginaHTML::Escribe(ruta, e.hoy, [&](PaginaHTML &p) {
        p.abre();
        p.linea([&](LineaHTML &l) { l.marcado(e.cabecera(QStringLiteral("BSC001CBTEdetalle"))); });
        SeccionesPagina::LineaEmpresa(p);
        SeccionesPagina::BloqueTitulo(p, k, {"V_TA_CPTE", true});

        ConsultaPagina c;
        p.consulta(c, SqlCabecera(k, EsVenta, Cuenta));
        if (p.conFilas(c)) {
            // soloComentarios is true for both sales and purchases, so the notes column is never
            // read from the header row.
            PaginaComprobante::BloqueCabecera(p, c, k, EsVenta, true);
            if (EsVenta)
                lineaVendedor(p, c);
            Variant complemento;
            if (EsVenta)
                p.paso([&] { complemento = c["IDCOMPLEMENTO"]; });
            // Lines are read with sinBloqueo. The account is set only when given, and sqlLineas
            // applies it only to the purchase views.
            PaginaComprobante::OpcionesLineas lineas{true, std::nullopt};
            if (!Cuenta.isEmpty())
                lineas.cuenta = Variant(Cuenta);
            PaginaComprobante::Insumos(p, k, EsVenta, complemento, lineas);
            PaginaComprobante::Tareas(p, k, EsVenta, complemento, lineas);
            PaginaComprobante::Observaciones(p, k, EsVenta, complemento, lineas);
            PaginaComprobante::Totales(p, c, EsVenta);

            // The related vouchers' links carry the voucher's own account, as
            // the voucher page's do; the applications are those recorded
            // under `Cuenta`, or under that account when none was given.
            Variant cuentaCabecera;
            p.paso([&] { cuentaCabecera = c["CUENTA"].toString(); });
            const Variant filtro = Cuenta.isEmpty() ? cuentaCabecera : Variant(Cuenta);
            const SeccionesPagina::OpcionesAplicaciones aplicaciones{true, filtro, cuentaCabecera};
            SeccionesPagina::AplicadosPor(p, k, aplicaciones);
            SeccionesPagina::QueAplicanA(p, k, aplicaciones);
            SeccionesPagina::InformesRecepcion(p, k, {true});
            SeccionesPagina::OpcionesHistorial historial;
            // Unlike the voucher page, the history read is marked sinBloqueo as well.
            historial.sinBloqueo = true;
            if (EsVenta)
                historial.complemento = complemento;
            SeccionesPagina::HistorialAcciones(p, k, historial);
            SeccionesPagina::LineaUnidadNegocio(p, c);
        }
        // The closing carries `Cuenta` as given, under _CABCUENTA_ rather than the voucher page's
        // _CUENTA_. It runs even when there is no header row.
        SeccionesPagina::Cierre(p, k, {"</TABLE>", "_CABCUENTA_", Cuenta});
        p.cierra();
    });
}

} // namespace PaginaDetallada

// The QR and logo row of the print-row builder: one row of AUX_MV_CPTEQR
// per voucher and workstation, with the picture of the tax agency's QR code,
// the agency's logo and the company logo.
#include "printing/auxiliarcomprobantes.h"

#include "data/db_dll.h"
#include "platform/db/adoconst.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/lib/imagencampo.h"
#include "platform/qr/tessel.h"
#include "printing/claveequipousuario.h"
#include "printing/pasosimpresion.h"
#include "printing/rutinasqr.h"
#include "startup/configuracion.h"
#include "startup/utilidades.h"

using PasosImpresion::Sentencia;
using PasosImpresion::Verifica;

namespace {

// Without "-", " " and "/": how document numbers and the CUIT go into the
// code.
QString soloDigitos(const QString &texto)
{
    return gFunciones->QuitaCaracteres(texto, QStringLiteral("-"), QStringLiteral(" "), QStringLiteral("/"));
}

} // namespace

void AuxiliarComprobantes::PasoQrLogo()
{
    // archivoQr is the file that QR_AFIP is filled from at the end, so it has to exist before the
    // row is written.
    Tessel tessel;
    QString archivoQr;
    Sentencia([&] { archivoQr = tessel.crearArchivo(); });

    // The currency "PES" and rate 1 are defaults; they are replaced only for foreign currencies
    // below.
    const Variant ver(qint16(1));
    Variant fecha, cuit, ptoVta, tipoCmp, nroCmp, importe, tipoDocRec, nroDocRec;
    Variant moneda(QStringLiteral("PES"));
    Variant ctz(qint16(1));
    const Variant tipoCodAut(QStringLiteral("A"));
    const Variant codAut(m_actual.Cae);
    Sentencia([&] {
        // Only the date part goes into the code; the time of day is dropped.
        fecha = Variant(Campo(QStringLiteral("Fecha")).toDateTime().toString(QStringLiteral("yyyy-MM-dd")));
    });
    // For example, "12-345 6/7" becomes "1234567".
    Sentencia([&] { cuit = Variant(soloDigitos(Cfg(QStringLiteral("CUIT")))); });
    Sentencia([&] { ptoVta = Variant(gFunciones->TextoAEntero(m_actual.Sucursal)); });
    Sentencia([&] {
        tipoCmp = Variant(qint32(ObtieneCodCpteAfip(m_tc, m_actual.Letra, m_actual.FacturaCredito)));
    });
    Sentencia([&] { nroCmp = Variant(gFunciones->TextoAEntero(m_actual.Numero)); });
    Sentencia([&] {
        importe = Variant(FormateaNumeroAS400(Campo(QStringLiteral("Importe")).toString(), 13, 2));
    });

    // An empty code or "0" counts as "1", so only other codes switch to the dollar. For example, "
    // 0 " trims to "0", becomes "1" and keeps "PES", while "2" switches to "DOL" and reads column
    // MONEDA2.
    QString codigo = m_actual.Moneda.trimmed();
    if (codigo.isEmpty() || codigo == QLatin1String("0"))
        codigo = QStringLiteral("1");
    if (codigo != QLatin1String("1")) {
        // Every foreign currency is the dollar to the agency; the rate is the
        // last one recorded on the voucher's day.
        moneda = Variant(QStringLiteral("DOL"));
        Sentencia([&] {
            const QString dia =
                Literal(Variant(Campo(QStringLiteral("Fecha")).toDateTime().date()).toString());
            // The outer query filters on the voucher's day and the subquery takes that day's
            // highest ID, so at most the latest row of that day is read. With no row for that day,
            // Eof holds and the rate stays at 1.
            QString sql = QStringLiteral("SELECT top 1 * FROM TA_COTIZACION WITH(NOLOCK) WHERE "
                                         "DBO.FN_SOLO_FECHA(FECHA_HORA) = ")
                + dia
                + QStringLiteral(" AND ID = (SELECT MAX(ID) AS ELID FROM TA_COTIZACION WHERE "
                                 "DBO.FN_SOLO_FECHA(FECHA_HORA) = ")
                + dia + QStringLiteral(" )");
            ado::Recordset rs;
            gDB->AbrirRecordset(sql, rs);
            // If the query could not open, the rate stays at 1 and there is nothing to close.
            if (rs.State() == ado::adStateClosed)
                return;
            // A rate not recorded (Null) leaves the rate at 1.
            if (!rs.Eof() && !rs.value(QStringLiteral("MONEDA") + codigo).isMissing())
                ctz = Variant(FormateaNumeroAS400(rs.value(QStringLiteral("MONEDA") + codigo).toString(), 13, 6));
            gDB->CierraRecordset(rs);
        });
    }

    Sentencia([&] {
        tipoDocRec = Variant(ObtieneCodDocAfip(gFunciones->CampoTexto(Campo(QStringLiteral("documentotipo")))));
    });
    Sentencia([&] { nroDocRec = Variant(soloDigitos(gFunciones->CampoTexto(Campo(QStringLiteral("documentonumero"))))); });

    Sentencia([&] {
        tessel.GenerarImagen(ver, fecha, cuit, ptoVta, tipoCmp, nroCmp, importe, moneda, ctz, tipoDocRec, nroDocRec,
                             tipoCodAut, codAut);
    });

    // The agency logo path is used without an existence check, unlike the company logo below.
    const QString logoAfip = gFunciones->AgregaBarra(AppPaths::programFolder()) + QStringLiteral("AFIP.PNG");
    QString logoEmpresa;
    Sentencia([&] {
        // An unreachable company logo is cleared, which later forces muestra_logo to "NO".
        logoEmpresa = RutaAbsoluta(Cfg(QStringLiteral("RutaImagenes")) + QStringLiteral("logo.jpg"));
        if (!ArchivoAccesible(logoEmpresa))
            logoEmpresa.clear();
    });

    // Only this workstation's row of the voucher is replaced: another
    // workstation printing the same voucher keeps its own.
    const QString clave = ClaveEquipoUsuario();
    Sentencia([&] {
        // This runs before the insert, so reprinting leaves one row per voucher and workstation
        // instead of piling up rows.
        QString borra = QStringLiteral("DELETE AUX_MV_CPTEQR WHERE TC = ") + Literal(m_tc)
            + QStringLiteral(" AND IDCOMPROBANTE = ") + Literal(m_actual.IdComprobante())
            + QStringLiteral(" AND USUARIO = ") + Literal(clave.trimmed());
        gDB->EjecutaConsultaSQL(borra);
    });

    ado::Recordset rs;
    const ImagenCampo imagenes;
    Sentencia([&] {
        // TOP 0 returns no rows; the query only provides an updatable recordset with the table's
        // columns for AddNew.
        QString sql = QStringLiteral("SELECT TOP 0 * FROM AUX_MV_CPTEQR");
        gDB->AbrirRecordset(sql, rs, nullptr, ado::adOpenDynamic, ado::adLockOptimistic);
    });
    // Every field assignment below goes into this single new row.
    Sentencia([&] { rs.AddNew(); });
    Sentencia([&] { rs[QStringLiteral("Usuario")] = Variant(clave); });
    Sentencia([&] { rs[QStringLiteral("TC")] = Variant(m_tc); });
    Sentencia([&] { rs[QStringLiteral("IdComprobante")] = Variant(m_actual.IdComprobante()); });
    Sentencia([&] { rs[QStringLiteral("muestra_logo")] = Variant(m_posicionLogo); });
    Sentencia([&] { Verifica(imagenes.GuardaImagen(rs[QStringLiteral("QR_AFIP")], archivoQr)); });
    Sentencia([&] { Verifica(imagenes.GuardaArchivo(rs[QStringLiteral("IMG_AFIP")], logoAfip)); });
    if (!logoEmpresa.trimmed().isEmpty()) {
        Sentencia([&] { rs[QStringLiteral("muestra_logo")] = Variant(m_posicionLogo); });
        Sentencia([&] {
            // The company logo is stored unless the position value is "NO" after trimming and
            // ignoring case; for example, " no " skips it.
            if (rs.value(QStringLiteral("muestra_logo")).toString().trimmed().compare(QLatin1String("NO"),
                                                                                     Qt::CaseInsensitive)
                != 0)
                Verifica(imagenes.GuardaArchivo(rs[QStringLiteral("LOGO_EMPRESA")], logoEmpresa));
        });
    } else {
        // Without a usable logo file, "NO" replaces whatever m_posicionLogo held.
        Sentencia([&] { rs[QStringLiteral("muestra_logo")] = Variant(QStringLiteral("NO")); });
    }
    // Nothing reaches the table until this Update; a failure earlier leaves the deleted row
    // unreplaced.
    Sentencia([&] { rs.Update(); });
    Sentencia([&] { gDB->CierraRecordset(rs); });
}

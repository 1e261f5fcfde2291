/*
 * Turns the address of a link clicked in a detail window's browser into what it opens, and then
 * opens it. Instala hooks the browser's before-navigate call. Decodifica tries the link forms the
 * window supports in a fixed order, corta cuts the voucher key out from between its markers, and
 * despacha picks the target window from the family of the voucher type. The chosen Apertura runs
 * only after the browser's call has returned, either through an installed Abridor or through Abre.
 * Abre fills a detail window through its Mostrar, starts the article program, or looks up an
 * account.
 */
#include "pages/enlacespagina.h"

#include "data/db_dll.h"
#include "pages/frmcontroldiferenciascbtectable.h"
#include "pages/frmcontroldiferenciascbtedetalle.h"
#include "pages/frmcontroldiferenciaspopup.h"
#include "pages/frmcontroldiferenciasrecibodetalle.h"
#include "pages/frmcontroldiferenciastcstock.h"
#include "pages/sqlpagina.h"
#include "platform/browser/webbrowser.h"
#include "platform/db/recordset.h"
#include "platform/lib/componentes.h"
#include "startup/menuexes.h"
#include "startup/modglobal.h"

#include <QFileInfo>
#include <QList>
#include <QPointer>

#include <utility>

namespace EnlacesPagina {

namespace {

// Each marker is found by its first occurrence anywhere in the address, ignoring case.
const QLatin1String kTc("_TC_");
const QLatin1String kVerAsiento("_VER_ASIENTOTC_");
const QLatin1String kSucursal("_SUCURSAL_");
const QLatin1String kNumero("_NUMERO_");
const QLatin1String kLetra("_LETRA_");
const QLatin1String kCuenta("_CUENTA_");
const QLatin1String kCabCuenta("_CABCUENTA_");
const QLatin1String kArticulo("ARTICULO_");
const QLatin1String kRutaArticulo("/ARTICULO_");
// "CUENTA_" also occurs inside "_CUENTA_", "_CABCUENTA_" and "/CUENTA_". So the pop-up window,
// which tests the account form first, takes any address holding one of them as an account link;
// "ARTICULO_" likewise sits inside "/ARTICULO_".
const QLatin1String kCuentaPopUp("CUENTA_");
const QLatin1String kRutaCuenta("/CUENTA_");

enum class Forma { Comprobante, Asiento, Articulo, Cuenta };

// The forms each window tests, in its order.
QList<Forma> formas(Ventana v)
{
    // The order decides which form wins when an address holds several markers; e.g. in
    // ReciboDetalle an address with both "ARTICULO_" and "_TC_" is taken as an article link.
    switch (v) {
    case Ventana::ReparteCentrosDetalle:
    case Ventana::CBTEDetalle:
    case Ventana::TCStock:
        return {Forma::Comprobante, Forma::Asiento};
    case Ventana::ReciboDetalle:
        return {Forma::Articulo, Forma::Comprobante, Forma::Asiento};
    case Ventana::CBTECtable:
        return {Forma::Articulo, Forma::Comprobante};
    case Ventana::PopUp:
        return {Forma::Cuenta, Forma::Comprobante};
    }
    // An unlisted value tests no form, so Decodifica returns nothing for it.
    return {};
}

qsizetype posicion(const QString &direccion, QLatin1String marca)
{
    return direccion.indexOf(marca, 0, Qt::CaseInsensitive);
}

// Whole text, any letter case, blanks counting.
bool unoDe(const QString &tc, std::initializer_list<const char *> lista)
{
    for (const char *t : lista) {
        if (tc.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

enum class Familia { IR, Ventas, Compras, Cobranzas, Pagos, NCPE, VJ, Otra };

Familia familia(const QString &tc)
{
    // The lists share no code, so their order does not matter; "FCC" is a purchase and not a sale,
    // since only whole codes match.
    if (unoDe(tc, {"IR"}))
        return Familia::IR;
    if (unoDe(tc, {"FC", "NC", "DBC", "ND", "NCFP", "FP", "TK", "TKFC", "RM", "NP"}))
        return Familia::Ventas;
    if (unoDe(tc, {"FCC", "FPC", "NCC", "NDC", "NCCP", "OC", "RMC"}))
        return Familia::Compras;
    if (unoDe(tc, {"CBFP", "CB", "CBCT"}))
        return Familia::Cobranzas;
    if (unoDe(tc, {"PG", "OPG", "PGFP"}))
        return Familia::Pagos;
    if (unoDe(tc, {"NCPE"}))
        return Familia::NCPE;
    if (unoDe(tc, {"VJ"}))
        return Familia::VJ;
    return Familia::Otra;
}

// The key of a voucher or entry link, the letter and the account cut as
// the window reads them. Nothing when a marker the form needs is missing or
// out of its place.
std::optional<Apertura> corta(Ventana v, const QString &d, QLatin1String inicio, bool esAsiento)
{
    const qsizetype pInicio = posicion(d, inicio);
    const qsizetype pSucursal = posicion(d, kSucursal);
    const qsizetype pNumero = posicion(d, kNumero);
    const qsizetype pLetra = posicion(d, kLetra);
    const qsizetype finInicio = pInicio + inicio.size();
    // The markers must follow one another (start, _SUCURSAL_, _NUMERO_, _LETRA_) without
    // overlapping; a missing marker has position -1 and fails the same test. Example:
    // "x_TC_FC_SUCURSAL_0001_NUMERO_00000123_LETRA_A" gives type "FC", branch "0001", number
    // "00000123" and letter "A".
    if (pSucursal < finInicio || pNumero < pSucursal + kSucursal.size() || pLetra < pNumero + kNumero.size())
        return std::nullopt;
    const auto entre = [&d](qsizetype desde, qsizetype hasta) { return d.mid(desde, hasta - desde); };
    Apertura a;
    a.clave.iTc = entre(finInicio, pSucursal);
    a.clave.iSucursal = entre(pSucursal + kSucursal.size(), pNumero);
    a.clave.iNumero = entre(pNumero + kNumero.size(), pLetra);
    const qsizetype finLetra = pLetra + kLetra.size();
    // The account after its marker, to the end of the address.
    const auto cuentaTras = [&](QLatin1String marca) -> std::optional<QString> {
        const qsizetype p = posicion(d, marca);
        if (p < 0)
            return std::nullopt;
        return d.mid(p + marca.size());
    };

    // The two detail windows take one letter character; the other windows take the whole rest of
    // the address as the letter. In the detail windows the account is searched from the start of
    // the address, and is empty when its marker is missing.
    const bool letraSola = v == Ventana::ReparteCentrosDetalle || v == Ventana::CBTEDetalle;
    if (v == Ventana::ReparteCentrosDetalle && esAsiento) {
        // The letter runs up to the account, which this form must carry.
        const qsizetype pCuenta = posicion(d, kCuenta);
        if (pCuenta < finLetra)
            return std::nullopt;
        a.clave.iLetra = entre(finLetra, pCuenta);
        a.cuenta = d.mid(pCuenta + kCuenta.size());
    } else if (letraSola) {
        a.clave.iLetra = d.mid(finLetra, 1);
        a.cuenta = cuentaTras(esAsiento && v == Ventana::CBTEDetalle ? kCabCuenta : kCuenta).value_or(QString());
    } else {
        a.clave.iLetra = d.mid(finLetra);
    }
    return a;
}

// What a voucher link of the cut type opens from the window.
Apertura despacha(Ventana v, Apertura a)
{
    const Familia f = familia(a.clave.iTc);
    const bool desdeComprobante = v == Ventana::ReparteCentrosDetalle || v == Ventana::CBTEDetalle;
    if (v != Ventana::ReparteCentrosDetalle && v != Ventana::CBTEDetalle)
        a.cuenta.clear();
    // In the pop-up window every voucher opens a shared window: sales and purchases the voucher
    // detail, and collections and payments the receipt, with EsVenta set for collections. VJ opens
    // nothing, and any other type, IR and NCPE included, opens the entry.
    if (v == Ventana::PopUp) {
        a.compartida = true;
        switch (f) {
        case Familia::Ventas:
        case Familia::Compras:
            a.destino = Destino::Comprobante;
            a.EsVenta = f == Familia::Ventas;
            break;
        case Familia::Cobranzas:
        case Familia::Pagos:
            a.destino = Destino::Recibo;
            a.EsVenta = f == Familia::Cobranzas;
            break;
        case Familia::VJ:
            return Apertura{};
        default:
            a.destino = Destino::Asiento;
            break;
        }
        return a;
    }
    // Outside the pop-up, IR opens the stock window only from the two detail windows, and
    // collections and payments always open the receipt with EsVenta set. NCPE opens the shared
    // entry only from the detail windows and TCStock; VJ and unknown types open nothing.
    switch (f) {
    case Familia::IR:
        if (desdeComprobante) {
            a.destino = Destino::Stock;
            a.EsVenta = true;
            a.cuenta.clear();
        }
        break;
    case Familia::Ventas:
    case Familia::Compras:
        a.destino = Destino::Comprobante;
        a.EsVenta = f == Familia::Ventas;
        break;
    case Familia::Cobranzas:
    case Familia::Pagos:
        a.destino = Destino::Recibo;
        a.EsVenta = true;
        a.cuenta.clear();
        break;
    case Familia::NCPE:
        if (desdeComprobante || v == Ventana::TCStock) {
            a.destino = Destino::Asiento;
            a.compartida = true;
            a.cuenta.clear();
        }
        break;
    default:
        break;
    }
    // A link that opens nothing carries nothing on.
    return a.destino == Destino::Nada ? Apertura{} : a;
}

// The code after a path marker ("/ARTICULO_", "/CUENTA_"); nothing when the
// address lacks it.
std::optional<QString> codigoTras(const QString &d, QLatin1String marca)
{
    // Everything after the first marker, up to the end of the address, is the code.
    const qsizetype p = posicion(d, marca);
    if (p < 0)
        return std::nullopt;
    return d.mid(p + marca.size());
}

Abridor &abridor()
{
    // A single hook for the process; it stays empty until setAbridor installs one.
    static Abridor a;
    return a;
}

// A detail window filled by its Mostrar and shown; a new window that could
// not be filled goes once the operator has been told.
template <class T, class Llena>
void muestra(bool compartida, Llena &&llena)
{
    // A shared window is reused and shown whatever Mostrar returned. A new window is shown with
    // the result and, when that result is false, deleted by deleteLater once control returns to
    // the event loop.
    if (compartida) {
        T &w = VentanaDetalle::instanciaCompartida<T>();
        w.Muestra(llena(w));
        return;
    }
    auto *w = new T;
    const bool ok = llena(*w);
    w->Muestra(ok);
    if (!ok)
        w->deleteLater();
}

void abreArticulo(const QString &codigo)
{
    // Codes holding ";" or "@" are refused before they enter the command line, which itself marks
    // its parameter with "@".
    if (codigo.contains(QLatin1Char(';')) || codigo.contains(QLatin1Char('@')))
        return;
    QString programa = QStringLiteral("shell:") + QLatin1String(kProgramaArticulos) + QStringLiteral(" @idarticulo=")
                       + gFunciones->FormateaCodigo(codigo, 25);
    // Looked for where MenuExes will start it from.
    if (!QFileInfo(ArmaComandoMenuExes(programa, QString()).programa).isFile())
        return;
    QString extra;
    qint32 resultado = 0;
    // extra and resultado are not read afterwards.
    MenuExes(programa, extra, resultado);
}

void abreCuenta(const QString &codigo, VentanaDetalle *origen)
{
    // The code goes in as a literal made by SqlPagina::Texto; an account not found, or a query
    // that did not open, does nothing.
    QString sql = QStringLiteral("SELECT descripcion FROM MA_CUENTAS with(nolock) WHERE codigo = ")
                  + SqlPagina::Texto(codigo);
    ado::Recordset rs;
    gDB->AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
    if (rs.State() == 0 || rs.Eof())
        return;
    // With a matching account the origin window reloads its own page file; the code is not passed
    // to it. origen is null when the window has gone before the deferred call runs.
    if (origen && !origen->archivoPagina().isEmpty())
        origen->wbExplorer()->navigate(QUrl::fromLocalFile(QFileInfo(origen->archivoPagina()).absoluteFilePath()).toString());
}

// A link that carries one code after its path marker: opens `destino` when
// the code is there, nothing otherwise.
Apertura conCodigo(const QString &d, QLatin1String ruta, Destino destino)
{
    Apertura a;
    if (const std::optional<QString> codigo = codigoTras(d, ruta)) {
        a.destino = destino;
        a.codigo = *codigo;
    }
    return a;
}

} // namespace

std::optional<Apertura> Decodifica(Ventana v, const QString &d)
{
    // The first form whose marker is present decides, even when its link is malformed; a bad
    // voucher or entry link then gives an empty Apertura, which Instala still turns into a
    // deferred call that opens nothing. Only an address with none of the window's markers gives
    // nothing.
    for (const Forma forma : formas(v)) {
        switch (forma) {
        case Forma::Comprobante:
            if (posicion(d, kTc) >= 0) {
                const std::optional<Apertura> a = corta(v, d, kTc, false);
                return a ? despacha(v, *a) : Apertura{};
            }
            break;
        case Forma::Asiento:
            if (posicion(d, kVerAsiento) >= 0) {
                std::optional<Apertura> a = corta(v, d, kVerAsiento, true);
                if (!a)
                    return Apertura{};
                // An entry link always opens the shared entry window, whatever its type code.
                a->destino = Destino::Asiento;
                a->compartida = true;
                return a;
            }
            break;
        case Forma::Articulo:
            if (posicion(d, kArticulo) >= 0)
                return conCodigo(d, kRutaArticulo, Destino::Articulo);
            break;
        case Forma::Cuenta:
            if (posicion(d, kCuentaPopUp) >= 0)
                return conCodigo(d, kRutaCuenta, Destino::Cuenta);
            break;
        }
    }
    return std::nullopt;
}

void Abre(const Apertura &a, VentanaDetalle *origen)
{
    const ClaveComprobante &k = a.clave;
    switch (a.destino) {
    case Destino::Nada:
        break;
    case Destino::Stock:
        muestra<FrmControlDiferenciasTCSTOCK>(a.compartida, [&](FrmControlDiferenciasTCSTOCK &w) {
            return w.Mostrar(k.iTc, k.iSucursal, k.iNumero, k.iLetra, a.EsVenta);
        });
        break;
    case Destino::Comprobante:
        muestra<FrmControlDiferenciasCBTEDetalle>(a.compartida, [&](FrmControlDiferenciasCBTEDetalle &w) {
            return w.Mostrar(k.iTc, k.iSucursal, k.iNumero, k.iLetra, a.EsVenta, a.cuenta);
        });
        break;
    case Destino::Recibo:
        muestra<FrmControlDiferenciasRECIBODetalle>(a.compartida, [&](FrmControlDiferenciasRECIBODetalle &w) {
            return w.Mostrar(k.iTc, k.iSucursal, k.iNumero, k.iLetra, a.EsVenta);
        });
        break;
    case Destino::Asiento:
        // The entry window is always the shared instance, whatever a.compartida says.
        muestra<FrmControlDiferenciasCBTECTABLE>(true, [&](FrmControlDiferenciasCBTECTABLE &w) {
            return w.Mostrar(k.iTc, k.iSucursal, k.iNumero, k.iLetra, a.cuenta);
        });
        break;
    case Destino::Articulo:
        abreArticulo(a.codigo);
        break;
    case Destino::Cuenta:
        abreCuenta(a.codigo, origen);
        break;
    }
}

void Instala(Ventana ventana, VentanaDetalle *origen)
{
    // A QPointer, so a link followed after the window has gone passes a null origin and not a
    // dangling pointer.
    QPointer<VentanaDetalle> guardada(origen);
    origen->wbExplorer()->setBeforeNavigate([ventana, guardada](const QUrl &url) -> std::function<void()> {
        // An address that no form of this window recognises returns no action.
        std::optional<Apertura> a = Decodifica(ventana, WebBrowser::addressText(url));
        if (!a)
            return {};
        // The browser stays on its page; the link is followed once the
        // engine's call has returned.
        return [ventana, guardada, apertura = std::move(*a)] {
            // An installed Abridor replaces Abre entirely and receives the window kind instead of
            // the origin window.
            if (abridor())
                abridor()(ventana, apertura);
            else
                Abre(apertura, guardada.data());
        };
    });
}

Abridor setAbridor(Abridor nuevo)
{
    // Returns the hook installed before, so a caller can put it back.
    return std::exchange(abridor(), std::move(nuevo));
}

} // namespace EnlacesPagina

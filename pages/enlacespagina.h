#pragma once

#include "pages/clavecomprobante.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class VentanaDetalle;

// The links of the detail pages and what a click on one opens. A link's
// address packs a voucher key between markers:
//   voucher link  "_TC_" tc "_SUCURSAL_" branch "_NUMERO_" number "_LETRA_" letter ["_CUENTA_" account]
//   entry link    "_VER_ASIENTOTC_" tc "_SUCURSAL_" ... "_LETRA_" letter ["_CUENTA_" | "_CABCUENTA_" account]
//   article link  "/ARTICULO_" code
//   account link  "/CUENTA_" code
// Markers are found anywhere in the address (the folder of the page
// included), without regard to case; values are cut between them, neither
// trimmed nor fitted. Each window reads the forms its own page writes, in
// its own order, and dispatches voucher types by their family.
namespace EnlacesPagina {

enum class Ventana { ReparteCentrosDetalle, CBTEDetalle, TCStock, ReciboDetalle, CBTECtable, PopUp };

// What a recognised link opens.
enum class Destino {
    Nada,        // the link is kept from the browser and nothing opens
    Stock,       // FrmControlDiferenciasTCSTOCK
    Comprobante, // FrmControlDiferenciasCBTEDetalle
    Recibo,      // FrmControlDiferenciasRECIBODetalle
    Asiento,     // FrmControlDiferenciasCBTECTABLE, always the shared window
    Articulo,    // the suite's article program, through MenuExes
    Cuenta,      // the account window shows its page again when the account exists
};

struct Apertura
{
    Destino destino = Destino::Nada;
    // The window's shared instance rather than a new window.
    bool compartida = false;
    ClaveComprobante clave;
    bool EsVenta = false;
    // The account handed to Mostrar ("" where the window takes none).
    QString cuenta;
    // The article or account code.
    QString codigo;

    friend bool operator==(const Apertura &a, const Apertura &b)
    {
        return a.destino == b.destino && a.compartida == b.compartida && a.clave.iTc == b.clave.iTc
            && a.clave.iSucursal == b.clave.iSucursal && a.clave.iNumero == b.clave.iNumero
            && a.clave.iLetra == b.clave.iLetra && a.EsVenta == b.EsVenta && a.cuenta == b.cuenta
            && a.codigo == b.codigo;
    }
};

// The article-maintenance program of the suite, started from the program
// folder.
inline constexpr char kProgramaArticulos[] = "ABMArticulos";

// Decodes an address (as WebBrowser::addressText gives it) the way the
// window's link handler does: nothing when it holds none of the window's
// links (the browser loads it); otherwise what the click opens, Destino::Nada
// for a link of a type the window does not dispatch or one that lacks a
// marker its form needs.
std::optional<Apertura> Decodifica(Ventana ventana, const QString &direccion);

// Opens what a decoded link asks for from `origen` (the window holding the
// link): a new or shared detail window filled by its Mostrar and shown
// modeless, the article program, or the account window's page again. A
// window whose Mostrar fails tells the operator and is not shown.
void Abre(const Apertura &apertura, VentanaDetalle *origen);

// Installs the link handler of a window on its browser.
void Instala(Ventana ventana, VentanaDetalle *origen);

// Tests see what a click would open: the handler receives it in place of
// Abre. An empty handler restores Abre. Returns the previous one.
using Abridor = std::function<void(Ventana ventana, const Apertura &apertura)>;
Abridor setAbridor(Abridor abridor);

} // namespace EnlacesPagina

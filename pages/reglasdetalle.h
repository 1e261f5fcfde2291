#pragma once

#include <QSize>
#include <QString>

// What the detail windows do that needs no window: their design, the
// caption of a voucher, the folder of their pages, the browser's size after
// a resize and what a toolbar button does.
namespace ReglasDetalle {

// Where a window keeps its page and style sheet.
enum class Carpeta {
    // TEMP (trimmed) when set, else the program's temporary folder: the
    // folder of the main list, whose sheet it shares.
    Listado,
    // The subfolder "detalles/" of the program's temporary folder, private
    // to the user: the detail pages' own sheet never replaces the list's.
    Detalles,
};

// The design of one window type. Positions and sizes in twips.
struct Diseno
{
    const char *nombre;
    const char *caption;
    int anchoCliente;
    int altoCliente;
    int navegadorLeft;
    int navegadorTop;
    int navegadorAncho;
    int navegadorAlto;
    bool conToolbar;
    // The fixed file name of the window's page.
    const char *archivoPagina;
    // Put before the voucher in the caption; nullptr: Mostrar leaves the
    // caption as it is.
    const char *prefijoCaption;
    Carpeta carpeta;
    // The window runs the start-up routine when it loads.
    bool iniciaSistema;
};

extern const Diseno kReparteCentrosDetalle;
extern const Diseno kTCStock;
extern const Diseno kCBTECtable;
extern const Diseno kCBTEDetalle;
extern const Diseno kPopUp;
extern const Diseno kReciboDetalle;

// The toolbar: its place and size (twips) and its seven buttons, left to
// right.
constexpr int kToolbarLeft = 0;
constexpr int kToolbarTop = 120;
constexpr int kToolbarAncho = 4545;
constexpr int kToolbarAlto = 570;

struct Boton
{
    const char *key;
    const char *ayuda;
    const char *imagen;
};
constexpr int kCantidadBotones = 7;
extern const Boton kBotones[kCantidadBotones];

enum class Accion { Nada, Imprimir, BuscarTexto, VistaPreliminar, ConfigurarImpresora, Mail, Salir };

// What the button with this key does; the key is compared without regard
// to letter case. "CONSULTAR" and unknown keys do nothing.
Accion AccionBoton(const QString &key);

// The caption of a voucher window: the prefix, the voucher type, a blank,
// then branch, number and letter together.
QString Caption(const QString &prefijo, const QString &iTc, const QString &iSucursal, const QString &iNumero,
                const QString &iLetra);

// The folder of a window's page and sheet, ending in "/". `usable` is false
// when it cannot be had (no temporary folder, or a subfolder that is not
// the user's own); the text then names it for the operator.
QString CarpetaPagina(Carpeta carpeta, bool &usable);

// The browser's size after the window took the outer size `exterior`
// (pixels); `altoToolbar` is the toolbar's height in pixels, or -1 for a
// window without a toolbar. The classic formulas in twips, single
// precision: height less 410 (and less the toolbar, plus 50), width less
// 130; never below 0.
QSize TamanoNavegador(const QSize &exterior, int altoToolbar);

} // namespace ReglasDetalle

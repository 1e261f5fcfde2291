/*
 * Holds the fixed designs of the detail windows, and the small rules they need that take no
 * window. These are: toolbar key to action, a voucher's caption, the folder of a window's page,
 * and the browser's size after a resize. Design values are in twips. TamanoNavegador takes pixels,
 * converts them to twips for its formulas, then rounds back to pixels.
 */
#include "pages/reglasdetalle.h"

#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/ui/twips.h"

#include <algorithm>
#include <cmath>

namespace ReglasDetalle {

// Name, design caption, client area, browser (left, top, width, height),
// toolbar, page file, caption prefix, folder, start-up on load.
// clang-format off
const Diseno kReparteCentrosDetalle = {"FrmReparteCentrosDetalle", "Detalle del Comprobante", 8895, 6750,
    -15, 0, 5745, 5895, false, "ControlDiferenciasCBTEdetalles.htm", "Detalle del Comprobante ",
    Carpeta::Listado, false};
// With a toolbar, the browser starts at 840 twips, below the toolbar's end at 120 + 570 = 690
// twips.
const Diseno kTCStock = {"FrmControlDiferenciasTCSTOCK", "Detalle del Comprobante", 8895, 6750,
    -15, 840, 5745, 5895, true, "FrmControlDiferenciasTCSTOCK.htm", "Detalle del Comprobante ",
    Carpeta::Detalles, true};
const Diseno kCBTECtable = {"FrmControlDiferenciasCBTECTABLE", "Detalle del Comprobante Contable", 8895, 6750,
    -15, 720, 5745, 5895, true, "FrmControlDiferenciasCBTECTABLE.htm", "Detalle del Comprobante Contable ",
    Carpeta::Detalles, true};
const Diseno kCBTEDetalle = {"FrmControlDiferenciasCBTEDetalle", "Detalle del Comprobante", 8895, 6750,
    -15, 720, 5745, 5895, true, "FrmControlDiferenciasCBTEDetalle.htm", "Detalle del Comprobante ",
    Carpeta::Detalles, true};
// A nullptr prefix leaves the design caption "Detalle de cuenta" as it is.
const Diseno kPopUp = {"FrmControlDiferenciasPopUp", "Detalle de cuenta", 7770, 6405,
    0, 720, 5745, 5895, true, "FrmControlDiferenciasPopUp.htm", nullptr,
    Carpeta::Detalles, true};
const Diseno kReciboDetalle = {"FrmControlDiferenciasRECIBODetalle", "Detalle del Recibo", 8790, 6660,
    0, 720, 6105, 5895, true, "FrmControlDiferenciasRECIBODetalle.htm", "Detalle de ",
    Carpeta::Detalles, true};
// clang-format on

const Boton kBotones[kCantidadBotones] = {
    {"BUSCAR_TEXTO", "Buscar Texto", "IMG1"},
    {"VISTA_PRELIMINAR", "Vista Preliminar", "IMG2"},
    {"IMPRIMIR", "Imprimir", "IMG3"},
    {"IMPR_CFG", "Configurar Impresora", "IMG4"},
    {"MAIL", "Enviar Via Mail", "IMG7"},
    {"CONSULTAR", "Consultar", "IMG5"},
    {"SALIR", "Salir", "IMG6"},
};

// Scans the six known keys in order and returns on the first case-insensitive match. "CONSULTAR",
// an empty key and any other key give Nada.
Accion AccionBoton(const QString &key)
{
    static const struct
    {
        const char *key;
        Accion accion;
    } acciones[] = {
        {"IMPRIMIR", Accion::Imprimir},
        {"BUSCAR_TEXTO", Accion::BuscarTexto},
        {"VISTA_PRELIMINAR", Accion::VistaPreliminar},
        {"IMPR_CFG", Accion::ConfigurarImpresora},
        {"MAIL", Accion::Mail},
        {"SALIR", Accion::Salir},
    };
    for (const auto &a : acciones) {
        if (key.compare(QLatin1String(a.key), Qt::CaseInsensitive) == 0)
            return a.accion;
    }
    return Accion::Nada;
}

QString Caption(const QString &prefijo, const QString &iTc, const QString &iSucursal, const QString &iNumero,
                const QString &iLetra)
{
    // Prefix "Detalle de ", type "RC", branch "0001", number "00001234" and letter "A" give
    // "Detalle de RC 000100001234A".
    return prefijo + iTc + QLatin1Char(' ') + iSucursal + iNumero + iLetra;
}

QString CarpetaPagina(Carpeta carpeta, bool &usable)
{
    // The program's temporary folder, ending in a slash. It is the fallback for Listado and the
    // base for Detalles.
    const QString temporal = gFunciones->AgregaBarra(gInfoSistema->CarpetaTemporal());
    if (carpeta == Carpeta::Listado) {
        // TEMP is trimmed first, so a TEMP of only blanks counts as unset and falls back to the
        // temporary folder.
        const QString temp = qEnvironmentVariable("TEMP").trimmed();
        const QString elegida = temp.isEmpty() ? temporal : gFunciones->AgregaBarra(temp);
        usable = !elegida.isEmpty();
        return elegida;
    }
    const QString detalles = AppPaths::privateSubfolder(temporal, QStringLiteral("detalles"));
    usable = !detalles.isEmpty();
    // When the private subfolder cannot be had, the returned text is the path it would have had,
    // so the operator can be told which folder failed.
    return usable ? detalles : temporal + QStringLiteral("detalles/");
}

QSize TamanoNavegador(const QSize &exterior, int altoToolbar)
{
    const float alto = static_cast<float>(twips::desdePx(exterior.height()));
    const float ancho = static_cast<float>(twips::desdePx(exterior.width()));
    // With a height of 6000 twips and a toolbar of 570 twips, the browser gets 6000 - 410 - 570 +
    // 50 = 5070 twips. With -1 for the toolbar, it gets 6000 - 410 = 5590.
    float altoNavegador = alto - 410.0f;
    if (altoToolbar >= 0)
        altoNavegador = altoNavegador - static_cast<float>(twips::desdePx(altoToolbar)) + 50.0f;
    const float anchoNavegador = ancho - 130.0f;
    const auto pixeles = [](float t) {
        // Rounds twips to the nearest pixel. A window smaller than the margins gives a negative
        // size, which is clamped to 0.
        return std::max(0, static_cast<int>(std::lround(t / static_cast<float>(twips::kPorPixel))));
    };
    return QSize(pixeles(anchoNavegador), pixeles(altoNavegador));
}

} // namespace ReglasDetalle

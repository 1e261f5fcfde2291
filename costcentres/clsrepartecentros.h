#pragma once

#include "platform/text/variant.h"

#include <QList>
#include <QString>

#include <functional>

namespace ado {
class Recordset;
}

// The filters of one list, as the main window hands them over: empty texts
// mean no condition and are not trimmed here. `Uneg` is a list of SQL text
// literals separated by "," ("''" for no business unit).
struct FiltrosListado
{
    QString Fecha_Desde;
    QString Fecha_Hasta;
    QString Cuenta_Desde;
    QString Cuenta_Hasta;
    QString NombreLike;
    QString Tc_Origen;
    QString Suc_Origen;
    QString Numero_Origen;
    QString Letra_Origen;
    QString Usuario;
    QString Uneg = QStringLiteral("''");
};

// The list page of the main window ("RezuZEZA.htm"), its style sheet
// "Style_RezuZEZA.css" and page head (shared with the voucher detail pages),
// and the statement of the last list, which apply-to-group runs again.
// Pages and sheet are Windows-1252 with CR LF line ends.
class clsReparteCentros
{
public:
    // The statement of the last list; empty until the first list.
    QString pSelect;

    // Which view the list reads: true for the lines that have a
    // cost-centre distribution ("Ver con C. Costos"). The main window
    // installs its option here; unset reads the lines without one.
    std::function<bool()> VerConCCostos;

    // Writes the style sheet into the folder. False when the file could not
    // be written (nothing is shown; the caller decides).
    bool writeStyleCSS(const QString &strDirectorio) const;

    // Writes the list page into `strNombreArchivo` and sets pSelect.
    // `Subtitulo` and `Estados` are accepted and not used. An error shows the
    // common error dialog under the routine "Generar": retry repeats the
    // step, ignore goes on with the next, anything else ends the page as far
    // as it was written. False when the page was not finished, or when a
    // page is already being written (pending window events run between rows,
    // so a second request can arrive meanwhile; it is refused, not nested).
    bool writeHTML(const Variant &strNombreArchivo, const Variant &Titulo, const Variant &Subtitulo,
                   const QString &Fecha_Desde, const QString &Fecha_Hasta, const QString &Cuenta_Desde,
                   const QString &Cuenta_Hasta, const QString &NombreLike, const QString &Tc_Origen,
                   const QString &Suc_Origen, const QString &Numero_Origen, const QString &Letra_Origen,
                   const QList<Variant> &Estados, const QString &Usuario, const QString &Uneg);
    bool escribiendo() const { return m_escribiendo; }

    // Account-level functions: the colour, the next and the previous level
    // end of an account code by its length, after loading the account
    // structure from the settings.
    QString ObtenerColorNivel(const QString &Cuenta) const;
    qint16 ObtenerProximaCuenta(const QString &Cuenta) const;
    qint16 ObtenerAnteriorCuenta(const QString &Cuenta) const;

    // The page head, one text without line ends, "<BODY>" last unless
    // `blnWithFrames`.
    QString getCabeceraHTML(const QString &Titulo, bool blnWithFrames = false) const;

    // The name written into the page head as the generator.
    static QString nombreProducto();

    // The statement of a list: the view's select text, the condition built
    // from the filters, the view's order text.
    static QString ArmaSelect(bool conCCostos, const FiltrosListado &filtros);

    // One data row of the page (without the "<TR>" line before it), from the
    // current row of the list query.
    static QString LineaFila(ado::Recordset &rs);

    // A value inside a link address: every character but letters, digits
    // and "-._~" percent-encoded (UTF-8), so that blanks, slashes,
    // backslashes, "#", "?" and "|" reach the link handler unchanged; the
    // handler reads the address back with WebBrowser::addressText.
    static QString ValorEnlace(const QString &valor);

    // A whole number zero-filled on the left to `ancho` digits (a longer one
    // is not cut); any other text unchanged.
    static QString FormatoDigitos(const QString &valor, int ancho);

private:
    bool m_escribiendo = false;
};

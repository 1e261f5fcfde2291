#pragma once

#include "platform/lib/errinfo.h"
#include "platform/text/currency.h"
#include "platform/text/variant.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// General helpers of the component library.
class FuncionesGenerales
{
public:
    // A field value as text; Null and Empty give "". Numbers and dates in the
    // regional form.
    QString CampoTexto(const Variant &value) const;
    // The number a text shows, as money with four decimals: regional decimal
    // separator, grouping ignored, "." accepted as decimal point when the text
    // holds no regional separator; 0 when it shows none. A text that starts
    // with a number followed by other characters ("12,5 kg") gives that
    // number.
    Currency TextoANumero(const QString &text) const;
    // The whole number a text shows (decimals cut); 0 when it shows none.
    // Limited to the 32-bit range.
    qint32 TextoAEntero(const QString &text) const;
    // The folder with exactly one trailing "/" (a trailing "\" counts as one
    // and becomes "/"). An empty folder stays empty, so that a file name
    // appended to it never lands in the root folder.
    QString AgregaBarra(const QString &folder) const;
    // Removes every occurrence of each character of c1, c2 and c3 (in place
    // too).
    QString QuitaCaracteres(QString &text, const QString &c1, const QString &c2 = QString(),
                            const QString &c3 = QString()) const;
    QString QuitaCaracteres(const QString &text, const QString &c1, const QString &c2 = QString(),
                            const QString &c3 = QString()) const;
    // Every occurrence replaced, letter case significant (in place too). An
    // empty `from` changes nothing.
    QString Reemplaza(QString &text, const QString &from, const QString &to) const;
    QString Reemplaza(const QString &text, const QString &from, const QString &to) const;
    // Every occurrence replaced, found without regard to letter case (in
    // place too). An empty `from` changes nothing.
    QString ReemplazaTexto(QString &text, const QString &from, const QString &to) const;
    QString ReemplazaTexto(const QString &text, const QString &from, const QString &to) const;
    // True when the text holds nothing but blanks.
    bool EsVacio(const QString &text) const;
    // Number of words (runs of characters between blanks, tabs and line ends).
    int CuentaPalabras(const QString &text) const;
    // The same, also left in `count`.
    int CuentaPalabras(const QString &text, int &count) const;
    // The text cut or blank-padded on the right to `width` (no width: "").
    QString AlineaIzquierda(const QString &text, int width) const;
    // The text blank-padded on the left to `width`; a longer text keeps its
    // first `width` characters, as AlineaIzquierda does.
    QString AlineaDerecha(const QString &text, int width) const;
    // The code fitted to its stored form: a code of digits alone (after
    // trimming) is right-aligned with blanks in the width ("1" → "   1" for
    // width 4, "0001" unchanged); any other code is only trimmed ("FC", "A",
    // " " → ""), as letter codes are stored as typed. Fitting a fitted code
    // gives the same text. A trimmed code longer than the width is returned
    // whole: cutting it would make different codes equal.
    QString FormateaCodigo(const QString &code, int width = 4) const;
    // The common error dialog (ui::errorDialog; Abort, Retry, Ignore by
    // default); answer as RespuestaOperador: 3 abort, 4 retry, 5 ignore; 0
    // for error number 0, without a dialog. Title: source, " - " + routine
    // when given, and " Aviso al operador!!! ". Password values of a
    // connection string in the error are masked.
    int DialogoError(const ErrInfo &err, int buttons = 18, const QString &routine = QString()) const;
    // A date picker (a calendar in a modal dialog), starting at `current` when
    // it holds a date in the short date form, else today; the chosen date as
    // text in the short date form, nothing when cancelled.
    std::optional<QString> PideFecha(const QString &current = QString()) const;
    // Tests answer the date picker without a window: the handler gets the
    // starting date and returns the chosen one (nothing: cancelled). An empty
    // handler restores the calendar dialog. Returns the previous handler.
    using PideFechaHandler = std::function<std::optional<QDate>(const QDate &initial)>;
    static PideFechaHandler setPideFechaHandler(PideFechaHandler handler);
    // The suite's common window set-up: a top-level window is centred over
    // its parent window, or on its screen. `option` changes nothing.
    void PreparaFormulario(QWidget *window, bool option = false) const;
    // A reversible scrambling of stored credentials: one line of hexadecimal
    // digits, no commas, so that it fits any settings line. Not encryption:
    // anyone with this code reverses it.
    QString Codifica(const QString &text) const;
    // The text Codifica scrambled; "" for a text that Codifica cannot have
    // made.
    QString Decodifica(const QString &text) const;
    // An amount written out in Spanish words with its cents as a fraction of
    // one hundred ("mil doscientos treinta y cuatro con 56/100").
    QString ImporteTexto(Currency amount) const;
    // The text cleaned for printing: control characters other than tab and
    // line ends removed; "" when nothing printable remains.
    QString LimpiaTexto(const QString &text) const;
    // A field value as one printable line (labels): its text with line ends,
    // tabs and other control characters turned into blanks.
    QString ConvierteTexto(const Variant &value) const;
    // A fixed-width field's text without the blanks and NUL characters that
    // pad it at the end.
    QString LimpiaTextoFijo(const QString &field) const;
    // True (also left in `found`) when the code equals an entry of the list,
    // trimmed and without regard to letter case.
    bool EstaEnLista(const QString &code, const QStringList &list) const;
    bool EstaEnLista(const QString &code, const QStringList &list, bool &found) const;
    // Splits a path ("/" or "\" between folders): `carpeta` the folder with
    // its trailing "/" ("" when none), `archivo` the file name with its
    // extension, `extension` the extension without its dot ("" when none),
    // `nombre` the file name without the extension.
    void SeparaRuta(const QString &path, QString &carpeta, QString &archivo, QString &extension,
                    QString &nombre) const;
};

#pragma once

#include "platform/lib/errinfo.h"
#include "platform/text/currency.h"
#include "platform/text/variant.h"

#include <QString>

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
    // holds no regional separator; 0 when it shows none.
    Currency TextoANumero(const QString &text) const;
    // The whole number a text shows (decimals cut); 0 when it shows none.
    qint32 TextoAEntero(const QString &text) const;
    // The folder with exactly one trailing "/" (a trailing "\" counts as one).
    QString AgregaBarra(const QString &folder) const;
    // Removes every occurrence of each given character (in place too).
    QString QuitaCaracteres(QString &text, const QString &c1, const QString &c2 = QString(),
                            const QString &c3 = QString()) const;
    // Every occurrence replaced (in place too).
    QString Reemplaza(QString &text, const QString &from, const QString &to) const;
    QString ReemplazaTexto(QString &text, const QString &from, const QString &to) const;
    // True when the text holds nothing but blanks.
    bool EsVacio(const QString &text) const;
    // Number of words (runs of characters between blanks, tabs and line ends).
    int CuentaPalabras(const QString &text) const;
    // The text cut or blank-padded on the right to `width`.
    QString AlineaIzquierda(const QString &text, int width) const;
    // The code fitted to the stored fixed-width form: trimmed and
    // right-aligned with blanks ("1" → "   1" for width 4).
    QString FormateaCodigo(const QString &code, int width = 4) const;
    // The common error dialog (Abort, Retry, Ignore by default); answer as
    // RespuestaOperador: 3 abort, 4 retry, 5 ignore; 0 for error number 0.
    int DialogoError(const ErrInfo &err, int buttons = 18, const QString &routine = QString()) const;
    // A date picker; the chosen date as text in the short date form, nothing
    // when cancelled.
    std::optional<QString> PideFecha(const QString &current = QString()) const;
    // The suite's common window set-up.
    void PreparaFormulario(QWidget *window, bool option = false) const;
    // A reversible scrambling of stored credentials: one line, no commas.
    // Not encryption.
    QString Codifica(const QString &text) const;
    QString Decodifica(const QString &text) const;
    // An amount written out as text.
    QString ImporteTexto(Currency amount) const;
};

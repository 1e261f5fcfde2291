#pragma once

#include "costcentres/clsrepartecentros.h"

#include <QString>

#include <functional>
#include <optional>

// What the main window does with its filter fields, without the widgets:
// the arguments of a list, the check of a field that is left and the lookup
// that [F5] opens for a field.
class FiltrosReparteCentros
{
public:
    // One filter field of the main window: its data field, lookup tag,
    // maximum length typed and place in the filter frame (twips).
    struct Campo
    {
        const char *dataField;
        const char *tag;
        int largoMaximo;
        int left;
        int top;
        int width;
        bool visible;
    };
    static constexpr int kCantidadCampos = 11;
    static const Campo kCampos[kCantidadCampos];

    // The business-unit field as the list of the list query: each code
    // between "," fitted to the stored four-character form and written as an
    // SQL text literal; "''" (no condition) for a blank field.
    static QString ListaUNegocio(const QString &texto);

    // The filters of a list from the fields' texts, read by data field.
    static FiltrosListado LeeFiltros(const std::function<QString(const QString &dataField)> &textoCampo);

    // The outcome of checking a field that is being left.
    struct Validacion
    {
        bool invalido = false; // the focus stays in the field
        QString texto;         // the field's text afterwards
        QString mensaje;       // shown when not empty
    };
    // Accounts must exist (an optional code is replaced by the code); a date
    // must be blank or a date the database reads; the branch and number are
    // zero-filled to 4 and 8 digits; other fields pass.
    static Validacion ValidaCampo(const QString &dataField, const QString &texto);

    // Runs the lookup that the field's tag names and returns the field's new
    // text (not yet trimmed); nothing when the tag is blank.
    static std::optional<QString> ConsultaCampo(const QString &tag, const QString &textoActual);
};

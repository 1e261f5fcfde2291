#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The file-open and file-save dialogs. Set Titulo, Filtro and IndiceFiltro,
// call MuestraAbrir or MuestraGuardar, then read NombreArchivo and Cancelado.
class DialogoArchivo
{
public:
    QString Titulo;
    // Filters in the classic form, description and patterns alternating
    // between "|": "Imagenes|*.bmp;*.jpg|Todos|*.*".
    QString Filtro;
    // The filter shown first, counted from 1.
    int IndiceFiltro = 1;
    // Kept for the classic interface: a cancel is always reported through
    // Cancelado and an empty NombreArchivo, never as an error.
    bool ErrorAlCancelar = false;
    // The chosen file ("" when cancelled).
    QString NombreArchivo;
    bool Cancelado = false;

    // Shows the open dialog for one existing file; true when one was chosen.
    bool MuestraAbrir(QWidget *parent = nullptr);
    // Shows the save dialog for one file, new or existing (replacing one asks
    // first), offering NombreArchivo when it is set; true when a name was
    // chosen.
    bool MuestraGuardar(QWidget *parent = nullptr);

    // Which dialog is (or was last) shown.
    enum class Tipo { Abrir, Guardar };
    Tipo tipo() const { return m_tipo; }

    // Filtro in Qt's form: "Imagenes (*.bmp *.BMP *.jpg *.JPG);;Todos (*)".
    // Each pattern also matches its other letter case, as file names differ
    // by case here.
    QStringList filtrosQt() const;

    // Tests answer the dialog without a window: the handler gets the dialog
    // (its kind, title and filters, and for a save the name offered in
    // NombreArchivo) and returns the chosen path, nothing for a cancel. An empty handler restores the real dialog. Returns the
    // previous handler.
    using Handler = std::function<std::optional<QString>(const DialogoArchivo &dialog)>;
    static Handler setHandler(Handler handler);

private:
    bool muestra(QWidget *parent, Tipo tipo);

    Tipo m_tipo = Tipo::Abrir;
};

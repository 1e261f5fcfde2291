#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The file-open dialog for several existing files at once. Set Titulo,
// Filtro (the classic form, as DialogoArchivo takes it) and IndiceFiltro,
// call MuestraAbrir, then read Archivos.
class DialogoArchivos
{
public:
    QString Titulo;
    QString Filtro;
    // The filter shown first, counted from 1.
    int IndiceFiltro = 1;
    // The chosen files, full paths in the order chosen; empty after a cancel.
    QStringList Archivos;

    // Shows the dialog; false when the operator cancelled.
    bool MuestraAbrir(QWidget *parent = nullptr);

    // Tests answer the dialog without a window: the handler gets the dialog
    // and returns the chosen paths, nothing for a cancel. An empty handler
    // restores the real dialog. Returns the previous handler.
    using Handler = std::function<std::optional<QStringList>(const DialogoArchivos &dialog)>;
    static Handler setHandler(Handler handler);
};

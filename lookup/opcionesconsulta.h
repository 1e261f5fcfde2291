#pragma once

#include "platform/text/variant.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The rows of the option lists and of the file lookup, and the width of
// their list window. No widgets.
namespace OpcionesConsulta {

struct Fila
{
    QString texto;
    bool marcada = false;
};

struct Filas
{
    QList<Fila> filas;
    // Length in characters of the longest text among the title and the raw
    // options or lines (an option's mark counts).
    qsizetype largo = 0;
};

// Check-box options: the first character of each option is its mark ("1"
// ticks the row), the rest the row's text.
Filas DeMarcas(const QString &titulo, const QList<Variant> &opciones);
// Menu options: each whole option is a row.
Filas DeMenu(const QString &titulo, const QList<Variant> &opciones);
// The lines of a Windows-1252 text file: a line ends at CR LF, CR or LF; a
// closing line end adds no row; every other line, an empty one too, is a row.
Filas DeArchivo(const QString &titulo, const QByteArray &contenido);

// The window's outer width in twips: 120 per character of `largo` while
// that is less than the screen, else the screen's width.
int AnchoVentana(qsizetype largo, int anchoPantalla);

} // namespace OpcionesConsulta

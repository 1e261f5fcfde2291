/*
 * Turns option lists and file contents into rows, keeping the longest raw length for the window
 * width, which is 120 twips per character capped at the screen.
 */
#include "lookup/opcionesconsulta.h"

#include "platform/text/win1252.h"

#include <algorithm>

namespace OpcionesConsulta {

Filas DeMarcas(const QString &titulo, const QList<Variant> &opciones)
{
    Filas f;
    f.largo = titulo.size();
    for (const Variant &opcion : opciones) {
        const QString texto = opcion.toString();
        f.largo = std::max(f.largo, texto.size());
        // The first character is only the mark and is cut from the text, but largo still counts
        // it: "1Rojo" adds a ticked row "Rojo" and counts 5.
        f.filas.append(Fila{texto.mid(1), texto.startsWith(QLatin1Char('1'))});
    }
    return f;
}

Filas DeMenu(const QString &titulo, const QList<Variant> &opciones)
{
    Filas f;
    f.largo = titulo.size();
    for (const Variant &opcion : opciones) {
        const QString texto = opcion.toString();
        f.largo = std::max(f.largo, texto.size());
        f.filas.append(Fila{texto, false});
    }
    return f;
}

Filas DeArchivo(const QString &titulo, const QByteArray &contenido)
{
    Filas f;
    f.largo = titulo.size();
    const QString texto = Win1252::decode(contenido);
    qsizetype inicio = 0;
    const qsizetype fin = texto.size();
    while (inicio < fin) {
        qsizetype corte = inicio;
        while (corte < fin && texto.at(corte) != QLatin1Char('\r') && texto.at(corte) != QLatin1Char('\n'))
            ++corte;
        const QString linea = texto.mid(inicio, corte - inicio);
        f.largo = std::max(f.largo, linea.size());
        f.filas.append(Fila{linea, false});
        // CR followed by LF ends a single line. Example: "a\r\nb\n" gives rows "a" and "b"; the
        // closing LF brings inicio to fin, so no empty row follows, and empty content gives no
        // rows.
        if (corte < fin && texto.at(corte) == QLatin1Char('\r') && corte + 1 < fin
            && texto.at(corte + 1) == QLatin1Char('\n'))
            ++corte;
        inicio = corte + 1;
    }
    return f;
}

int AnchoVentana(qsizetype largo, int anchoPantalla)
{
    // Computed in 64 bits so a long text cannot overflow; 30 characters give 3600 twips.
    const qint64 ancho = static_cast<qint64>(largo) * 120;
    return ancho < anchoPantalla ? static_cast<int>(ancho) : anchoPantalla;
}

} // namespace OpcionesConsulta

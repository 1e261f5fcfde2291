#pragma once

#include <QString>

#include <functional>
#include <utility>

// The page writer of a window type: the function that the window's Generar
// hands the page-class object (whose head the page opens with), the page
// path and the arguments of its Mostrar. It writes the whole page file and
// reports its own errors. One per window type; tests put their own in.
template <class Ventana, class Pagina, class... Argumentos>
class EscritorPagina
{
public:
    using Generador = std::function<void(Pagina &pagina, const QString &ruta, Argumentos... argumentos)>;

    // Puts another writer in place; returns the one there before.
    static Generador poner(Generador escritor) { return std::exchange(actual(), std::move(escritor)); }
    // Writes the page with the writer in place.
    static void escribe(Pagina &pagina, const QString &ruta, Argumentos... argumentos)
    {
        if (actual())
            actual()(pagina, ruta, argumentos...);
    }

private:
    static Generador &actual()
    {
        static Generador escritor;
        return escritor;
    }
};

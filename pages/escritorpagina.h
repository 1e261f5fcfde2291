#pragma once

#include <QString>

#include <functional>
#include <utility>

// A replaceable page writer of a window type: the function that the
// window's Generar hands the page-class object (whose head the page opens
// with), the page path and the arguments of its Mostrar, in place of the
// window's own page. It writes the whole page file and reports its own
// errors. One per window type; tests put their own in.
template <class Ventana, class Pagina, class... Argumentos>
class EscritorPagina
{
public:
    using Generador = std::function<void(Pagina &pagina, const QString &ruta, Argumentos... argumentos)>;

    // Puts another writer in place; returns the one there before.
    static Generador poner(Generador escritor) { return std::exchange(actual(), std::move(escritor)); }
    // Writes the page with the writer put in place; false when none was
    // (the window writes its own page).
    static bool escribe(Pagina &pagina, const QString &ruta, Argumentos... argumentos)
    {
        if (!actual())
            return false;
        actual()(pagina, ruta, argumentos...);
        return true;
    }

private:
    static Generador &actual()
    {
        static Generador escritor;
        return escritor;
    }
};

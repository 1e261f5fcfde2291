#pragma once

// A sale or purchase voucher's paper as its word boxes show it (pdftotext
// -bbox), read as an accountant or a tax inspector reads it: its rows, its
// lines with quantity, price, discount and amount under their headings,
// the general discounts, the subtotal, each tax and the total, where the
// footer prints, and the layout faults (words in one place, past the page
// or past their column).

#include "platform/text/currency.h"
#include "platform/text/regional.h"
#include "tests/common/pdftools.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace papeles {

using pdftools::Word;

constexpr double kMargenIzquierdo = 15; // mm, the sale and purchase forms'
constexpr double kAncho = 180;
constexpr double kMargenArriba = 12;
constexpr double kAlto = 297;

inline std::optional<Currency> importe(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral("^-?[0-9]{1,3}(\\.[0-9]{3})*,[0-9]{2}$"));
    if (!forma.match(texto).hasMatch())
        return std::nullopt;
    return Currency::parse(texto, Regional::current());
}

// A unit price as the forms print it: two decimals, or as many as the
// decimals setting asks.
inline std::optional<Currency> precio(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral("^-?[0-9]{1,3}(\\.[0-9]{3})*,[0-9]{2,4}$"));
    if (!forma.match(texto).hasMatch())
        return std::nullopt;
    return Currency::parse(texto, Regional::current());
}

// A quantity as the forms print it: "4", "12,5", "-1", or hours "01:15"
// (a task) and "1,50" (a purchase's service).
inline std::optional<Currency> cantidad(const QString &texto)
{
    static const QRegularExpression horas(QStringLiteral("^(-?[0-9]+):(-?[0-9]{2})$"));
    if (const QRegularExpressionMatch m = horas.match(texto); m.hasMatch())
        return Currency::fromInt(m.captured(1).toInt()) + Currency::fromInt(m.captured(2).toInt()) / 60;
    static const QRegularExpression numero(QStringLiteral("^-?[0-9.]*[0-9](,[0-9]+)?$"));
    if (!numero.match(texto).hasMatch())
        return std::nullopt;
    return Currency::parse(texto, Regional::current());
}

inline bool cerca(double a, double b, double tolerancia = 1.5)
{
    return std::abs(a - b) <= tolerancia;
}

// A voucher's paper as its word boxes show it.
class Papel
{
public:
    struct Fila
    {
        int pagina = 0;
        double arriba = 0, abajo = 0;
        QList<Word> palabras; // left to right
        QString texto() const
        {
            QStringList t;
            for (const Word &w : palabras)
                t << w.text;
            return t.join(QLatin1Char(' '));
        }
        double izquierda() const { return palabras.isEmpty() ? 0 : palabras.first().xMin; }
    };
    struct Linea
    {
        QString codigo;
        std::optional<Currency> cantidad, precio, descuento;
        Currency importe;
        QString texto;
        QString textoPrecio;   // the price as it prints
        QString textoCantidad; // the quantity as it prints
    };

    explicit Papel(const QString &pdf) : m_palabras(pdftools::words(pdf))
    {
        for (const Word &w : m_palabras)
            m_paginas = std::max(m_paginas, w.page);
        arma();
        revisaLugares();
        lee();
    }

    int paginas() const { return m_paginas; }
    const QList<Word> &palabras() const { return m_palabras; }
    const QList<Fila> &filas() const { return m_filas; }
    const QList<Linea> &lineas() const { return m_lineas; }
    const QList<std::pair<QString, Currency>> &descuentos() const { return m_descuentos; }
    const QList<std::pair<QString, Currency>> &impuestos() const { return m_impuestos; }
    std::optional<Currency> subtotal() const { return m_subtotal; }
    std::optional<Currency> total() const { return m_total; }
    // Where the totals, the amount in words and the payment footer print.
    const QList<std::pair<QString, int>> &paginasDelPie() const { return m_pie; }
    // Layout faults: words in one place, past the page or past their column.
    const QStringList &fallas() const { return m_fallas; }
    // The heading row (the column titles) of a page; -1 when it has none.
    int encabezado(int pagina) const
    {
        for (int i = 0; i < m_filas.size(); ++i) {
            if (m_filas.at(i).pagina == pagina && esEncabezado(m_filas.at(i)))
                return i;
        }
        return -1;
    }
    // The paper's words in reading order, joined by blanks.
    QString todo() const
    {
        QStringList t;
        for (const Fila &f : m_filas)
            t << f.texto();
        return t.join(QLatin1Char(' '));
    }
    // True when every word of `texto` stands on the paper, in its order
    // (other words may stand between them: a wrapped text shares its rows).
    bool contieneEnOrden(const QString &texto) const
    {
        qsizetype k = 0;
        const QStringList buscadas = texto.simplified().split(QLatin1Char(' '));
        for (const Fila &f : m_filas) {
            for (const Word &w : f.palabras) {
                if (k < buscadas.size() && w.text == buscadas.at(k))
                    ++k;
            }
        }
        return k == buscadas.size();
    }
    QString volcado() const
    {
        QStringList t;
        int pagina = 0;
        for (const Fila &f : m_filas) {
            if (f.pagina != pagina)
                t << QStringLiteral("--- página %1").arg(pagina = f.pagina);
            t << f.texto();
        }
        return t.join(QLatin1Char('\n'));
    }

private:
    static bool esEncabezado(const Fila &f)
    {
        bool descripcion = false, importe = false;
        for (const Word &w : f.palabras) {
            descripcion = descripcion || w.text == QStringLiteral("Descripción");
            importe = importe || w.text == QLatin1String("Importe");
        }
        return descripcion && importe;
    }

    // Rows: the words whose middles lie within a row's height, page by page.
    void arma()
    {
        QList<Word> orden = m_palabras;
        std::stable_sort(orden.begin(), orden.end(), [](const Word &a, const Word &b) {
            return a.page != b.page ? a.page < b.page : a.yMin < b.yMin;
        });
        for (const Word &w : std::as_const(orden)) {
            const double medio = (w.yMin + w.yMax) / 2;
            if (m_filas.isEmpty() || m_filas.last().pagina != w.page || medio > m_filas.last().abajo) {
                m_filas.append(Fila{w.page, w.yMin, w.yMax, {}});
            }
            Fila &f = m_filas.last();
            f.palabras << w;
            f.abajo = std::max(f.abajo, w.yMax);
        }
        for (Fila &f : m_filas)
            std::stable_sort(f.palabras.begin(), f.palabras.end(),
                             [](const Word &a, const Word &b) { return a.xMin < b.xMin; });
    }

    void revisaLugares()
    {
        for (int i = 0; i < m_palabras.size(); ++i) {
            const Word &a = m_palabras.at(i);
            if (a.xMin < kMargenIzquierdo - 0.5 || a.xMax > kMargenIzquierdo + kAncho + 0.5
                || a.yMin < kMargenArriba - 0.5 || a.yMax > kAlto - kMargenArriba + 0.5)
                m_fallas << QStringLiteral("«%1» fuera de la página %2").arg(a.text).arg(a.page);
            for (int j = i + 1; j < m_palabras.size(); ++j) {
                const Word &b = m_palabras.at(j);
                if (a.page != b.page)
                    continue;
                const double x = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
                const double y = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
                if (x > 0.3 && y > 0.3)
                    m_fallas << QStringLiteral("«%1» y «%2» se pisan en la página %3").arg(a.text, b.text).arg(a.page);
                else if (x > -0.4 && y > 0.5 * std::min(a.yMax - a.yMin, b.yMax - b.yMin))
                    m_fallas << QStringLiteral("«%1» y «%2» se tocan en la página %3").arg(a.text, b.text).arg(a.page);
            }
        }
    }

    // The columns of the heading row: each title's right edge (the figures
    // under it end there) and where its column starts (the right edge of
    // the column before).
    struct Columna
    {
        double izquierda = 0, derecha = 0;
    };

    void lee()
    {
        const int primera = encabezado(1);
        if (primera < 0)
            return;
        QHash<QString, Columna> col;
        double antes = 0;
        for (const Word &w : m_filas.at(primera).palabras) {
            if (w.text == QLatin1String("Cantidad") || w.text == QLatin1String("Precio") || w.text == QLatin1String("Dto.")
                || w.text == QLatin1String("Importe")) {
                col.insert(w.text, Columna{antes, w.xMax});
                antes = w.xMax;
            }
        }
        const auto en = [&](const Word &w, const char *nombre) {
            const auto c = col.constFind(QLatin1String(nombre));
            return c != col.constEnd() && cerca(w.xMax, c->derecha);
        };
        const auto dentro = [&](const Word &w, const char *nombre) {
            const Columna c = col.value(QLatin1String(nombre));
            if (w.xMin < c.izquierda - 0.3)
                m_fallas << QStringLiteral("«%1» pasa de la columna %2 (página %3)")
                                .arg(w.text, QLatin1String(nombre))
                                .arg(w.page);
        };
        // Each page's body starts below its column headings (a later page
        // opens with its own heading).
        int pagina = 1;
        bool cuerpo = true;
        for (int i = primera + 1; i < m_filas.size(); ++i) {
            const Fila &f = m_filas.at(i);
            const QString texto = f.texto();
            if (f.pagina != pagina) {
                pagina = f.pagina;
                cuerpo = false;
            }
            if (!cuerpo) {
                cuerpo = i == encabezado(pagina);
                continue;
            }
            if (texto.startsWith(QStringLiteral("Página ")))
                continue;
            if (m_total) {
                if (texto.startsWith(QLatin1String("Son ")))
                    m_pie.append({QStringLiteral("letras"), f.pagina});
                if (texto.startsWith(QLatin1String("Su pago")))
                    m_pie.append({QStringLiteral("pago"), f.pagina});
                continue;
            }
            const Word &ultima = f.palabras.last();
            const std::optional<Currency> monto = importe(ultima.text);
            if (!monto || !en(ultima, "Importe"))
                continue;
            if (f.izquierda() > kMargenIzquierdo + 45) {
                QStringList rotulo;
                for (int k = 0; k + 1 < f.palabras.size(); ++k)
                    rotulo << f.palabras.at(k).text;
                const QString r = rotulo.join(QLatin1Char(' '));
                m_pie.append({r, f.pagina});
                if (r.startsWith(QLatin1String("Descuento")))
                    m_descuentos.append({r, *monto});
                else if (r == QLatin1String("Subtotal"))
                    m_subtotal = monto;
                else if (r == QLatin1String("Total"))
                    m_total = monto;
                else
                    m_impuestos.append({r, *monto});
                continue;
            }
            Linea l;
            l.importe = *monto;
            l.texto = texto;
            dentro(ultima, "Importe");
            if (f.palabras.first().xMin < kMargenIzquierdo + 2)
                l.codigo = f.palabras.first().text;
            for (const Word &w : f.palabras) {
                if (&w == &ultima)
                    continue;
                if (en(w, "Cantidad")) {
                    l.cantidad = cantidad(w.text);
                    l.textoCantidad = w.text;
                }
                else if (en(w, "Precio") && precio(w.text)) {
                    l.precio = precio(w.text);
                    l.textoPrecio = w.text;
                    dentro(w, "Precio");
                } else if (en(w, "Dto.") && importe(w.text)) {
                    l.descuento = importe(w.text);
                    dentro(w, "Dto.");
                }
            }
            m_lineas << l;
        }
    }

    QList<Word> m_palabras;
    int m_paginas = 0;
    QList<Fila> m_filas;
    QStringList m_fallas;
    QList<Linea> m_lineas;
    QList<std::pair<QString, Currency>> m_descuentos, m_impuestos;
    std::optional<Currency> m_subtotal, m_total;
    QList<std::pair<QString, int>> m_pie;
};

} // namespace papeles

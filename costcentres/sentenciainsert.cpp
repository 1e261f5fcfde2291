#include "costcentres/sentenciainsert.h"

namespace {

bool esLetraDeNombre(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#')
           || c == QLatin1Char('@');
}

void saltaBlancos(const QString &texto, qsizetype &pos)
{
    while (pos < texto.size() && texto.at(pos).isSpace())
        ++pos;
}

// Moves `pos` past a quoted part that starts at it (an apostrophe, a double
// quote or a bracket); its closing character written twice stands for
// itself. False when the part is not closed.
bool saltaCitado(const QString &texto, qsizetype &pos)
{
    const QChar abre = texto.at(pos);
    const QChar cierra = abre == QLatin1Char('[') ? QLatin1Char(']') : abre;
    for (++pos; pos < texto.size(); ++pos) {
        if (texto.at(pos) != cierra)
            continue;
        if (pos + 1 < texto.size() && texto.at(pos + 1) == cierra) {
            ++pos;
            continue;
        }
        ++pos;
        return true;
    }
    return false;
}

// The items of the parenthesised list that opens at `pos`, split at the
// commas of its own level, each as written. `pos` ends after the closing
// parenthesis.
std::optional<QStringList> leeLista(const QString &texto, qsizetype &pos)
{
    if (pos >= texto.size() || texto.at(pos) != QLatin1Char('('))
        return std::nullopt;
    QStringList items;
    int nivel = 1;
    qsizetype inicio = ++pos;
    while (pos < texto.size()) {
        const QChar c = texto.at(pos);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            if (!saltaCitado(texto, pos))
                return std::nullopt;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++nivel;
        } else if (c == QLatin1Char(')')) {
            if (--nivel == 0) {
                items.append(texto.mid(inicio, pos - inicio));
                ++pos;
                return items;
            }
        } else if (c == QLatin1Char(',') && nivel == 1) {
            items.append(texto.mid(inicio, pos - inicio));
            inicio = pos + 1;
        }
        ++pos;
    }
    return std::nullopt;
}

// A name without its brackets or quotes.
QString nombreLimpio(const QString &nombre)
{
    const QString t = nombre.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).replace(QLatin1String("]]"), QLatin1String("]"));
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return t;
}

// A value as the statement means it: the content of a lone text literal
// (N'..' too), else the trimmed text without apostrophes.
QString valorLimpio(const QString &valor)
{
    const QString t = valor.trimmed();
    const qsizetype inicio = t.startsWith(QLatin1Char('N'), Qt::CaseInsensitive) ? 1 : 0;
    if (t.size() >= inicio + 2 && t.at(inicio) == QLatin1Char('\'')) {
        qsizetype pos = inicio;
        if (saltaCitado(t, pos) && pos == t.size())
            return t.mid(inicio + 1, t.size() - inicio - 2).replace(QLatin1String("''"), QLatin1String("'"));
    }
    return QString(t).remove(QLatin1Char('\''));
}

} // namespace

std::optional<SentenciaInsert> SentenciaInsert::Lee(const QString &sentencia, const QString &tabla)
{
    if (tabla.isEmpty())
        return std::nullopt;
    // The table's own name, not the start of a longer one (MV_ASIENTOSCCOSTO
    // is not MV_ASIENTOS): the match must stand between non-name characters.
    qsizetype pos = -1;
    for (qsizetype desde = 0;;) {
        const qsizetype encontrada = sentencia.indexOf(tabla, desde, Qt::CaseInsensitive);
        if (encontrada < 0)
            return std::nullopt;
        const qsizetype fin = encontrada + tabla.size();
        const bool antesLibre = encontrada == 0 || !esLetraDeNombre(sentencia.at(encontrada - 1));
        const bool despuesLibre = fin >= sentencia.size() || !esLetraDeNombre(sentencia.at(fin));
        if (antesLibre && despuesLibre) {
            pos = fin;
            break;
        }
        desde = encontrada + 1;
    }
    // A closing bracket or quote of the name.
    while (pos < sentencia.size() && (sentencia.at(pos) == QLatin1Char(']') || sentencia.at(pos) == QLatin1Char('"')))
        ++pos;
    saltaBlancos(sentencia, pos);
    const auto columnas = leeLista(sentencia, pos);
    if (!columnas)
        return std::nullopt;

    saltaBlancos(sentencia, pos);
    const QLatin1String values("VALUES");
    if (sentencia.mid(pos, values.size()).compare(values, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    pos += values.size();
    if (pos < sentencia.size() && esLetraDeNombre(sentencia.at(pos)))
        return std::nullopt;
    saltaBlancos(sentencia, pos);
    const auto valores = leeLista(sentencia, pos);
    if (!valores || valores->size() != columnas->size())
        return std::nullopt;

    SentenciaInsert resultado;
    for (const QString &columna : *columnas)
        resultado.m_columnas.append(nombreLimpio(columna));
    for (const QString &valor : *valores)
        resultado.m_valores.append(valorLimpio(valor));
    return resultado;
}

qsizetype SentenciaInsert::indice(const QString &columna) const
{
    const QString buscada = nombreLimpio(columna);
    for (qsizetype i = 0; i < m_columnas.size(); ++i) {
        if (m_columnas.at(i).compare(buscada, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool SentenciaInsert::TieneColumna(const QString &columna) const
{
    return indice(columna) >= 0;
}

QString SentenciaInsert::Valor(const QString &columna) const
{
    const qsizetype i = indice(columna);
    return i < 0 ? QString() : m_valores.at(i);
}

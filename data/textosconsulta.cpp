// Text pieces joined with + make their result in one allocation.
#define QT_USE_QSTRINGBUILDER

#include "data/textosconsulta.h"

#include "data/literalsql.h"

#include <cmath>

namespace TextosConsulta {

namespace {

// Goes through LiteralSQL::Interior, so NULs are also removed, not only apostrophes doubled.
QString doblaApostrofes(const QString &texto)
{
    return LiteralSQL::Interior(texto);
}

// The searched value written after "<column> = " for the numeric codes and
// for the codes that take the value as the caller wrote it.
QString valorSinComillas(const QString &ValorBuscado, qint32 Tipodato)
{
    // Numeric codes are parsed and rewritten: " 12.50 " becomes 12.5 and then "12.5", and "abc"
    // becomes "0". Every other code inserts the caller's text raw.
    switch (Tipodato) {
    case kTipoNumeroLargo:
    case kTipoNumeroSimple:
    case kTipoNumeroDoble:
        return NumeroSQL(LeeNumero(ValorBuscado));
    default:
        return ValorBuscado;
    }
}

// `inicio` followed by the caller's own condition, which gets " WHERE " in
// front of it unless it holds one.
QString conCondicion(const QString &inicio, const QString &Condicion)
{
    // Only " WHERE " with a blank on each side counts as the condition already having one.
    const bool tieneWhere = Condicion.contains(QStringLiteral(" WHERE "), Qt::CaseInsensitive);
    return inicio + (tieneWhere ? QStringLiteral(" ") : QStringLiteral(" WHERE ")) + Condicion;
}

bool esBlancoNumerico(QChar c)
{
    // Only space, tab and line feed count here; a carriage return stops the number.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

} // namespace

qint32 CodigoTipo(const Variant &Tipodato)
{
    // An empty Variant means text; anything else is read as a long code.
    return Tipodato.isEmpty() ? kTipoTexto : Tipodato.toLong();
}

QString RecortaBlancos(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    // Only spaces are stripped, unlike QString::trimmed, which also drops tabs and line breaks.
    while (inicio < fin && texto.at(inicio) == QLatin1Char(' '))
        ++inicio;
    while (fin > inicio && texto.at(fin - 1) == QLatin1Char(' '))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

double LeeNumero(const QString &texto)
{
    // Blanks, tabs and line feeds are passed over wherever they stand, as
    // the classic numeric reading of a text does.
    QString limpio;
    limpio.reserve(texto.size());
    for (QChar c : texto) {
        if (!esBlancoNumerico(c))
            limpio.append(c);
    }

    QString numero;
    qsizetype i = 0;
    const qsizetype n = limpio.size();
    if (i < n && (limpio.at(i) == QLatin1Char('+') || limpio.at(i) == QLatin1Char('-')))
        numero.append(limpio.at(i++));
    bool hayDigitos = false;
    // Only ASCII digits are accepted, since QChar::isDigit also takes other scripts' digits.
    while (i < n && limpio.at(i).isDigit() && limpio.at(i).unicode() < 128) {
        numero.append(limpio.at(i++));
        hayDigitos = true;
    }
    // The decimal point is always "."; the locale is not consulted, so "1,5" reads as 1.
    if (i < n && limpio.at(i) == QLatin1Char('.')) {
        numero.append(limpio.at(i++));
        while (i < n && limpio.at(i).isDigit() && limpio.at(i).unicode() < 128) {
            numero.append(limpio.at(i++));
            hayDigitos = true;
        }
    }
    // A sign or a point without digits, or a text with no leading digits, gives 0.
    if (!hayDigitos)
        return 0.0;
    // "d" or "D" works as an exponent letter too, so "1.5D3" gives 1500. An exponent letter
    // without digits is ignored, so "12e" gives 12. Anything after the number is dropped, so
    // "12abc" gives 12.
    if (i < n && QStringLiteral("eEdD").contains(limpio.at(i))) {
        qsizetype j = i + 1;
        QString exponente = QStringLiteral("e");
        if (j < n && (limpio.at(j) == QLatin1Char('+') || limpio.at(j) == QLatin1Char('-')))
            exponente.append(limpio.at(j++));
        bool hayExponente = false;
        while (j < n && limpio.at(j).isDigit() && limpio.at(j).unicode() < 128) {
            exponente.append(limpio.at(j++));
            hayExponente = true;
        }
        if (hayExponente)
            numero.append(exponente);
    }
    bool ok = false;
    const double valor = numero.toDouble(&ok);
    // An unreadable or overflowing number such as "1e999" gives 0.
    return ok && std::isfinite(valor) ? valor : 0.0;
}

QString NumeroSQL(double valor)
{
    if (!std::isfinite(valor))
        return QStringLiteral("0");
    // Whole values under 1e15 print as integers, so 42.0 gives "42" and -0.0 gives "0". Other
    // values get up to 15 significant digits, so 0.1 gives "0.1" and 1e20 gives "1e+20".
    if (valor == std::floor(valor) && std::fabs(valor) < 1e15)
        return QString::number(static_cast<qint64>(valor));
    return QString::number(valor, 'g', 15);
}

QString ExisteEnTabla(const QString &Tabla, const QString &ValorBuscado, const QString &Campo, qint32 Tipodato,
                      const QString &Condicion)
{
    // With a condition, ValorBuscado, Campo and Tipodato are not used at all.
    if (!Condicion.isEmpty())
        return conCondicion(QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + QStringLiteral(" with(nolock) "),
                            Condicion);
    switch (Tipodato) {
    case kTipoTexto:
        // Both sides are trimmed. Tabla CLI, Campo NOM and value " O'Hara " give "SELECT TOP 1  *
        // FROM CLI with(nolock)  WHERE LTRIM(RTRIM(NOM)) ='O''Hara'".
        return QStringLiteral("SELECT TOP 1  * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE LTRIM(RTRIM(")
            + Campo + QStringLiteral(")) ='") + doblaApostrofes(RecortaBlancos(ValorBuscado)) + QStringLiteral("'");
    case kTipoFecha:
        // The date goes in trimmed but otherwise as given, so the caller supplies its delimiters.
        return QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE ") + Campo
            + QStringLiteral(" = ") + RecortaBlancos(ValorBuscado) + QStringLiteral(" ");
    default:
        return QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE ") + Campo
            + QStringLiteral(" = ") + valorSinComillas(ValorBuscado, Tipodato);
    }
}

// There is no TOP, so every matching row comes back, and a text value is not trimmed here.
QString ExisteEnTablaST(const QString &Tabla, const QString &ValorBuscado, const QString &Campo, qint32 Tipodato,
                        const QString &Condicion)
{
    if (!Condicion.isEmpty())
        return conCondicion(QStringLiteral("SELECT * FROM ") + Tabla + QStringLiteral(" with(nolock)  "),
                            Condicion);
    const QString inicio = QStringLiteral("SELECT * FROM ") + Tabla + QStringLiteral(" with(nolock)   WHERE ") + Campo;
    switch (Tipodato) {
    case kTipoTexto:
        return inicio + QStringLiteral(" ='") + doblaApostrofes(ValorBuscado) + QStringLiteral("'");
    case kTipoFecha:
        return inicio + QStringLiteral(" = ") + RecortaBlancos(ValorBuscado) + QStringLiteral(" ");
    default:
        return inicio + QStringLiteral(" = ") + valorSinComillas(ValorBuscado, Tipodato);
    }
}

QString DatosTabla(const QString &Tabla, const QString &ValorBuscado, const QString &Campo, qint32 Tipodato,
                   const QString &Condicion, bool UsaTrim)
{
    // The condition is joined with " AND " only when it is not blank; a blank one is appended
    // unchanged.
    const QString y = RecortaBlancos(Condicion).isEmpty() ? Condicion : QStringLiteral(" AND ") + Condicion;
    const QString inicio = QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + QStringLiteral(" with(nolock)  WHERE ");
    switch (Tipodato) {
    case kTipoTexto:
        if (UsaTrim) {
            return inicio + QStringLiteral("LTRIM(RTRIM(") + Campo + QStringLiteral(")) ='")
                + doblaApostrofes(RecortaBlancos(ValorBuscado)) + QStringLiteral("' ") + y;
        }
        return inicio + Campo + QStringLiteral(" ='") + doblaApostrofes(ValorBuscado) + QStringLiteral("' ") + y;
    case kTipoFecha:
        // Unlike ExisteEnTabla, the date here is wrapped in "#" marks.
        return inicio + Campo + QStringLiteral(" = #") + RecortaBlancos(ValorBuscado) + QStringLiteral("# ") + y;
    default:
        return inicio + Campo + QStringLiteral(" = ") + valorSinComillas(ValorBuscado, Tipodato) + y;
    }
}

QString AddField(const QString &Tabla, const QString &Campo, const QString &Tipo, bool PermiteNulos,
                 const Variant &ValorDefault)
{
    // The table is always qualified with dbo, and Tipo is written verbatim.
    QString texto = QStringLiteral("ALTER TABLE dbo.") + Tabla + QStringLiteral(" ADD ") + Campo + QStringLiteral(" ")
        + Tipo + (PermiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null "));
    // An empty ValorDefault adds no default constraint; a Null one gives DEFAULT (NULL).
    if (!ValorDefault.isEmpty()) {
        QString valor;
        switch (ValorDefault.type()) {
        case Variant::Type::Null:
            valor = QStringLiteral("NULL");
            break;
        case Variant::Type::Boolean:
            valor = ValorDefault.toBool() ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case Variant::Type::Integer:
        case Variant::Type::Long:
        case Variant::Type::LongLong:
            valor = QString::number(ValorDefault.toLongLong());
            break;
        case Variant::Type::Single:
        case Variant::Type::Double:
        case Variant::Type::Currency:
            valor = NumeroSQL(ValorDefault.toDouble());
            break;
        default:
            // Texts and other types are written as toString returns them, with no quotes added.
            valor = ValorDefault.toString();
            break;
        }
        // The constraint name is built from the trimmed names: table CLI, column ACTIVO and True
        // give "CONSTRAINT DF_CLI_ACTIVO DEFAULT (1)".
        texto += QStringLiteral(" CONSTRAINT DF_") + RecortaBlancos(Tabla) + QStringLiteral("_")
            + RecortaBlancos(Campo) + QStringLiteral(" DEFAULT (") + valor + QStringLiteral(")");
    }
    return texto;
}

} // namespace TextosConsulta

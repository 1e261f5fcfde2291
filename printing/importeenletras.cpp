#include "printing/importeenletras.h"

#include "platform/lib/componentes.h"
#include "platform/text/regional.h"
#include "startup/utilidades.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

namespace {

// The word tables: index 0 holds the empty text in the first four.
std::array<QString, 10> gUnidades;
std::array<QString, 10> gDecenas;
std::array<QString, 10> gDecenasConUnidad;
std::array<QString, 11> gCentenas; // index 10: "cien"
std::array<QString, 16> gEspeciales; // 11 to 15

// The separator the regional settings write 25.5 with.
QChar separadorDecimal()
{
    return Variant(25.5).toString().contains(QLatin1Char(',')) ? QLatin1Char(',') : QLatin1Char('.');
}

// The number a whole-number text shows: grouping separators ignored, 0 for a
// text that shows no number.
double numeroDe(const QString &texto)
{
    QString t = texto.trimmed();
    const Regional &regional = Regional::current();
    if (regional.groupSeparator != regional.decimalSeparator)
        t.remove(regional.groupSeparator);
    const double valor = Variant(t).toDouble();
    return std::isfinite(valor) ? valor : 0.0;
}

// The words of one group of three digits, put in front of `texto`.
QString palabrasGrupo(const QString &grupo)
{
    const int h = grupo.at(0).digitValue();
    const int t = grupo.at(1).digitValue();
    const int u = grupo.at(2).digitValue();
    const int k = t * 10 + u;
    QString decenas;
    QString unidades;
    if (u == 0)
        decenas = gDecenas[size_t(t)];
    else if (k >= 11 && k <= 15)
        decenas = gEspeciales[size_t(k)];
    else {
        unidades = gUnidades[size_t(u)];
        decenas = gDecenasConUnidad[size_t(t)];
    }
    QString centenas;
    if (h == 1 && k == 0)
        centenas = gCentenas[10] + QLatin1Char(' ');
    else if (h > 0)
        centenas = gCentenas[size_t(h)] + QLatin1Char(' ');
    else
        centenas = QStringLiteral(" ");
    return centenas + decenas + unidades + QLatin1Char(' ');
}

} // namespace

void CargaPalabrasNumeros()
{
    gUnidades = {QString(), QStringLiteral("un"), QStringLiteral("dos"), QStringLiteral("tres"),
                 QStringLiteral("cuatro"), QStringLiteral("cinco"), QStringLiteral("seis"),
                 QStringLiteral("siete"), QStringLiteral("ocho"), QStringLiteral("nueve")};
    gDecenas = {QString(), QStringLiteral("diez"), QStringLiteral("veinte"), QStringLiteral("treinta"),
                QStringLiteral("cuarenta"), QStringLiteral("cincuenta"), QStringLiteral("sesenta"),
                QStringLiteral("setenta"), QStringLiteral("ochenta"), QStringLiteral("noventa")};
    gDecenasConUnidad = {QString(), QStringLiteral("dieci"), QStringLiteral("veinti"),
                         QStringLiteral("treinta y "), QStringLiteral("cuarenta y "),
                         QStringLiteral("cincuenta y "), QStringLiteral("sesenta y "),
                         QStringLiteral("setenta y "), QStringLiteral("ochenta y "),
                         QStringLiteral("noventa y ")};
    gCentenas = {QString(), QStringLiteral("ciento"), QStringLiteral("doscientos"),
                 QStringLiteral("trescientos"), QStringLiteral("cuatrocientos"), QStringLiteral("quinientos"),
                 QStringLiteral("seiscientos"), QStringLiteral("setecientos"), QStringLiteral("ochocientos"),
                 QStringLiteral("novecientos"), QStringLiteral("cien")};
    gEspeciales = {};
    gEspeciales[11] = QStringLiteral("once");
    gEspeciales[12] = QStringLiteral("doce");
    gEspeciales[13] = QStringLiteral("trece");
    gEspeciales[14] = QStringLiteral("catorce");
    gEspeciales[15] = QStringLiteral("quince");
}

QString NumeroEnLetras(const QString &numero)
{
    CargaPalabrasNumeros();
    const double valor = numeroDe(numero);
    const double x = std::fabs(valor);
    const bool negativo = valor != x;
    if (x < 1)
        return QStringLiteral("cero");

    // The last twelve digits of the whole number, in four groups of three
    // (grupos[1] the units, grupos[4] the thousands of millions).
    const double entero = std::fmod(std::round(x), 1e12);
    const QString digitos = QString::number(entero, 'f', 0).rightJustified(12, QLatin1Char('0'));
    std::array<QString, 5> grupos;
    for (int g = 1; g <= 4; ++g)
        grupos[size_t(g)] = digitos.mid((4 - g) * 3, 3);
    int mayor = 4;
    while (mayor > 1 && grupos[size_t(mayor)] == QLatin1String("000"))
        --mayor;

    QString texto;
    for (int g = 1; g <= mayor; ++g) {
        const QString &grupo = grupos[size_t(g)];
        // "mil" and "un millón" stand alone for a leading group of 1.
        const bool soloMultiplo = g == mayor && grupo.toInt() == 1
            && (texto.startsWith(QLatin1String(" mil ")) || texto.startsWith(QStringLiteral("un millón ")));
        if (!soloMultiplo)
            texto = palabrasGrupo(grupo) + texto;
        if ((g == 1 || g == 3) && grupos[size_t(g + 1)] != QLatin1String("000"))
            texto = QStringLiteral(" mil ") + texto;
        if (g == 2 && x > 999999)
            texto = (x > 1999999 ? QStringLiteral(" millones ") : QStringLiteral("un millón ")) + texto;
    }

    static const QRegularExpression blancos(QStringLiteral(" {2,}"));
    texto = texto.trimmed().replace(blancos, QStringLiteral(" "));
    if (negativo)
        texto = QStringLiteral("menos ") + texto;
    return texto.trimmed();
}

QString ImporteEnLetras(const QString &importe, std::optional<qint16> ancho, const std::optional<QString> &moneda,
                        const Variant &reservado)
{
    Q_UNUSED(reservado)
    const QString textoMoneda =
        moneda ? QLatin1Char(' ') + moneda->trimmed() + QLatin1Char(' ') : QStringLiteral(" ");
    const auto recortaDerecha = [](QString t) {
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        return t;
    };
    const auto alinea = [&](const QString &t) {
        return ancho && *ancho != 0 ? gFunciones->AlineaIzquierda(t, *ancho) : t;
    };

    QString texto = importe;
    texto.remove(QLatin1Char(' '));
    const qsizetype separador = texto.indexOf(separadorDecimal());
    if (separador < 0)
        return alinea(recortaDerecha(NumeroEnLetras(texto) + textoMoneda)) + QStringLiteral(" con 00/100");

    const QString centavos = (texto.mid(separador + 1) + QStringLiteral("000")).left(2);
    QString frase = NumeroEnLetras(texto.left(separador)) + textoMoneda;
    if (NumeroInicial(centavos) >= 1)
        frase += QStringLiteral("con ") + centavos + QStringLiteral("/100");
    return alinea(recortaDerecha(frase));
}

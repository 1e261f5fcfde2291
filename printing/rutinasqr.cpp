#include "printing/rutinasqr.h"

#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "startup/utilidades.h"

#include <cmath>

namespace {

// The whole part of a number text rounded and zero-filled to `digitos`
// digits. Blanks anywhere are skipped and "." is the decimal point; a text
// that shows no number reads 0. A negative text keeps its sign also when its
// whole part rounds to zero, so "-0,5" never turns positive.
QString parteEntera(QString texto, int digitos)
{
    texto.remove(QLatin1Char(' '));
    texto.remove(QLatin1Char('\t'));
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    const double valor = NumeroInicial(texto);
    const bool negativo = valor < 0 || (valor == 0 && texto.startsWith(QLatin1Char('-')) && texto.size() > 1
                                        && texto.at(1).isDigit());
    const double entero = std::round(std::fabs(valor));
    return (negativo ? QStringLiteral("-") : QString())
        + QString::number(entero, 'f', 0).rightJustified(std::max(digitos, 0), QLatin1Char('0'));
}

bool esSeparador(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

QString FormateaNumeroAS400(const QString &numero, qint16 enteros, qint16 decimales)
{
    const QChar separador = SeparadorDecimal() == QLatin1String(",") ? QLatin1Char(',') : QLatin1Char('.');
    const qsizetype lugar = numero.indexOf(separador);
    const int cifras = std::max<int>(decimales, 0);
    if (lugar < 0)
        return (parteEntera(numero, enteros) + QString(cifras, QLatin1Char('0'))).trimmed();
    QString fraccion = numero.mid(lugar + 1).trimmed();
    if (fraccion.size() < cifras)
        fraccion += QString(cifras - fraccion.size(), QLatin1Char('0'));
    else
        fraccion = fraccion.left(cifras);
    return parteEntera(numero.left(lugar), enteros) + fraccion;
}

QString RutaAbsoluta(const QString &ruta)
{
    if (ruta.size() < 3)
        return QString();
    QString r = ruta;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool absoluta = esSeparador(ruta.at(0)) || ruta.at(1) == QLatin1Char(':');
    const QString completa = absoluta ? r : gFunciones->AgregaBarra(AppPaths::programFolder()) + r;
    // The first "." at the second character or later: a file name.
    if (r.indexOf(QLatin1Char('.')) >= 1)
        return completa;
    return gFunciones->AgregaBarra(completa);
}

qint16 ObtieneCodCpteAfip(const QString &tipo, const QString &letra, bool facturaCredito)
{
    Q_UNUSED(tipo)
    Q_UNUSED(letra)
    Q_UNUSED(facturaCredito)
    return 0;
}

qint16 ObtieneCodDocAfip(const QString &tipoDocumento)
{
    Q_UNUSED(tipoDocumento)
    return 0;
}

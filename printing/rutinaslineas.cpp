#include "printing/rutinaslineas.h"

#include "platform/lib/componentes.h"
#include "platform/text/currency.h"
#include "startup/configuracion.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// A whole number with at least two digits, the sign in front ("-01").
QString dosDigitos(qint64 numero)
{
    const QString digitos = QString::number(numero < 0 ? -numero : numero).rightJustified(2, QLatin1Char('0'));
    return numero < 0 ? QLatin1Char('-') + digitos : digitos;
}

// A number with two decimals and "." as the point, without a digit before
// the point when its whole part is zero (".50", "-1.25").
QString dosDecimales(double numero)
{
    const double centesimos = std::round(std::fabs(numero) * 100.0);
    QString texto = QString::number(centesimos / 100.0, 'f', 2);
    if (texto.startsWith(QLatin1String("0.")))
        texto.remove(0, 1);
    return numero < 0 && centesimos != 0 ? QLatin1Char('-') + texto : texto;
}

} // namespace

QString FormatoHoras(const QString &minutosTexto, qint32 &horas, qint32 &minutos, bool forzarDosPuntos)
{
    QString separador = Cfg(QStringLiteral("SeparadorHora"));
    if (forzarDosPuntos || separador.trimmed().isEmpty())
        separador = QStringLiteral(":");

    const std::optional<Currency> valor = Currency::parse(minutosTexto);
    if (!valor)
        throw std::invalid_argument("No coinciden los tipos");

    if (separador.compare(QLatin1String("."), Qt::CaseInsensitive) == 0)
        return gFunciones->Reemplaza(dosDecimales(valor->toDouble() / 60.0), QStringLiteral(","), QStringLiteral("."));

    const qint64 enteros = valor->rounded(0).toInt();
    if (enteros > std::numeric_limits<qint32>::max() || enteros < std::numeric_limits<qint32>::min())
        throw std::out_of_range("Desbordamiento");
    horas = qint32(enteros / 60);
    minutos = qint32(enteros % 60);
    return dosDigitos(horas) + separador + dosDigitos(minutos);
}

void Cuenta_Series_Y_Lotes(const QString &Texto, QStringList &Lista)
{
    Lista = QStringList{QString()};
    QString resto = Texto.trimmed();
    if (resto.startsWith(QLatin1Char('|')))
        resto.remove(0, 1);

    qsizetype barra = resto.indexOf(QLatin1Char('|'));
    if (barra < 0) {
        if (!resto.isEmpty()) {
            Lista.last() = resto.trimmed();
            Lista.append(QString());
        }
        return;
    }
    for (;;) {
        Lista.last() = resto.left(barra).trimmed();
        Lista.append(QString());
        resto = resto.mid(barra + 1);
        if (resto.trimmed().isEmpty())
            return;
        barra = resto.indexOf(QLatin1Char('|'));
        if (barra < 0) {
            Lista.last() = resto.trimmed();
            Lista.append(QString());
            return;
        }
    }
}

QString Cuenta_Series_Lotes(QString &Lotes, const QString &Cantidades)
{
    Lotes.remove(QChar(0xFF));
    QStringList cantidades;
    QStringList lotes;
    Cuenta_Series_Y_Lotes(Cantidades, cantidades);
    Cuenta_Series_Y_Lotes(Lotes, lotes);
    if (Cantidades.isEmpty() && !Lotes.isEmpty())
        cantidades = QStringList(lotes.size(), QString());

    QString resultado;
    for (qsizetype i = 0; i < lotes.size() && i < cantidades.size(); ++i) {
        if (gFunciones->TextoANumero(cantidades.at(i)) > Currency())
            resultado += lotes.at(i) + QLatin1Char(' ');
    }
    return resultado;
}

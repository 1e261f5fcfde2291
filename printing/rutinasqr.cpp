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

namespace {

// The family of a voucher type: 0 invoice, 1 debit note, 2 credit note;
// -1 for a type the tax agency has no code for.
int familiaAfip(const QString &tipo)
{
    const QString t = tipo.trimmed().toUpper();
    if (t == QLatin1String("FC") || t == QLatin1String("FCE"))
        return 0;
    if (t == QLatin1String("ND"))
        return 1;
    if (t == QLatin1String("NC"))
        return 2;
    return -1;
}

} // namespace

qint16 ObtieneCodCpteAfip(const QString &tipo, const QString &letra, bool facturaCredito)
{
    const int familia = familiaAfip(tipo);
    if (familia < 0)
        return 0;
    // The first code of each letter: invoice, then debit note, then credit
    // note follow it.
    static const struct
    {
        char letra;
        qint16 comun;
        qint16 credito; // 0: the letter has no credit invoices
    } bases[] = {{'A', 1, 201}, {'B', 6, 206}, {'C', 11, 211}, {'M', 51, 0}, {'E', 19, 0}};
    const QString l = letra.trimmed().toUpper();
    for (const auto &b : bases) {
        if (l != QLatin1Char(b.letra))
            continue;
        const qint16 base = facturaCredito ? b.credito : b.comun;
        return base == 0 ? 0 : qint16(base + familia);
    }
    return 0;
}

qint16 ObtieneCodDocAfip(const QString &tipoDocumento)
{
    const QString t = tipoDocumento.trimmed().toUpper();
    bool numero = false;
    const int codigo = t.toInt(&numero);
    if (numero)
        return codigo >= 0 && codigo <= 99 ? qint16(codigo) : 0;
    static const struct
    {
        const char *nombre;
        qint16 codigo;
    } documentos[] = {{"CUIT", 80},      {"CUIL", 86},      {"CDI", 87},
                      {"LE", 89},        {"LC", 90},        {"PASAPORTE", 94},
                      {"PAS", 94},       {"DNI", 96},       {"SIN IDENTIFICAR", 99},
                      {"SIN IDENTIFICACION", 99}};
    for (const auto &d : documentos) {
        if (t == QLatin1String(d.nombre))
            return d.codigo;
    }
    return 0;
}

/*
 * Helpers for the list lookup window that work only from a statement, a column name, a cell value
 * or a setting, and keep nothing between calls. The statement tests feed the column rules for
 * width, hidden columns and price headings. The stock functions turn a row's figures and its
 * colour setting into a level and a colour. The quantity functions read a quantity cell and write
 * it back with "." as decimal sign.
 */
#include "lookup/consultalista.h"

#include "platform/lib/funcionesgenerales.h"
#include "platform/text/regional.h"

namespace ConsultaLista {

namespace {

constexpr int kTipoMoneda = 6;    // currency
constexpr int kTipoNumerico = 131; // numeric
constexpr int kMaximoLetras = 60;

bool contiene(const QString &texto, QLatin1StringView que)
{
    return texto.contains(que, Qt::CaseInsensitive);
}

bool igual(const QString &a, QLatin1StringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Quantities are written with "." as decimal sign and without grouping,
// whatever the regional settings, so that the cell reads back as it was
// written.
QString formatoCantidad(Currency valor, int decimales)
{
    Regional punto;
    punto.decimalSeparator = QLatin1Char('.');
    punto.groupSeparator = QLatin1Char(',');
    return valor.toString(punto, decimales, false);
}

} // namespace

QString TablaConsulta(const QString &sql)
{
    const qsizetype p = sql.indexOf(QLatin1String("from"), 0, Qt::CaseInsensitive);
    if (p < 0)
        return QString();
    // The blank is searched from p + 5, past the blank that follows "from", while the cut starts
    // at p + 4: in "select a from VT_CLIENTES where x" it takes " VT_CLIENTES", which trimming
    // turns into "VT_CLIENTES".
    const qsizetype blanco = sql.indexOf(QLatin1Char(' '), p + 5);
    if (blanco < 0)
        return QString();
    return sql.mid(p + 4, blanco - (p + 4)).trimmed();
}

bool EsArticulos(const QString &sql)
{
    return contiene(sql, QLatin1StringView("articulos"));
}

bool EsListaPrecios(const QString &sql)
{
    return contiene(sql, QLatin1StringView("V_MA_ARTICULOS")) || contiene(sql, QLatin1StringView("STK_MA_ARTICULOS"));
}

int LetrasColumna(int tipo, qint32 tamanoDefinido, bool listaPrecios, const QString &valoresDefault)
{
    int letras = tamanoDefinido;
    if (tipo == kTipoMoneda || tipo == kTipoNumerico)
        letras = 12;
    // The cap comes before the "@10" bonus, so a column can reach 70: an 80-letter column with
    // "@10" outside a price list gives 60 + 10 = 70.
    if (letras >= kMaximoLetras)
        letras = kMaximoLetras;
    if (!listaPrecios && valoresDefault == QLatin1String("@10"))
        letras += 10;
    return letras;
}

bool EsColumnaSecreta(const QString &columna)
{
    static const QString marcas[] = {QStringLiteral("password"), QStringLiteral("passwd"), QStringLiteral("pwd"),
                                     QStringLiteral("contraseña"), QStringLiteral("contrasena")};
    for (const QString &marca : marcas) {
        if (columna.contains(marca, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

int ClasePrecio(const QString &columna)
{
    // The name must have exactly seven characters, so "PRECIO10" fails on length.
    if (columna.size() != 7 || !columna.startsWith(QLatin1String("PRECIO"), Qt::CaseInsensitive))
        return 0;
    // digitValue gives -1 for a non-digit, so "PRECIOX", "PRECIO0" and "PRECIO9" all end as 0.
    const int clase = columna.at(6).digitValue();
    return clase >= 1 && clase <= 8 ? clase : 0;
}

QString ClaveNombrePrecio(int clase)
{
    return QStringLiteral("NOM_PCLASE") + QString::number(clase);
}

std::optional<Currency> CantidadStock(const Variant &valor)
{
    if (valor.isMissing())
        return Currency();
    if (valor.type() == Variant::Type::String) {
        const QString texto = valor.toString().trimmed();
        if (texto.isEmpty())
            return Currency();
        // A text that does not parse comes back as nothing, not as zero; values that are not text,
        // number or boolean also give nothing.
        return Currency::parse(texto);
    }
    if (valor.isNumeric() || valor.type() == Variant::Type::Boolean)
        return valor.toCurrency();
    return std::nullopt;
}

int NivelStock(Currency pp, Currency st)
{
    const Currency cero;
    // The order of the tests matters: pp 0 and st 5 gives 1; pp 10 and st 15 gives 2; pp 10 and st
    // 3 gives 3; pp 10 and st 10, or pp 0 and st 0, falls to 4.
    if (pp == cero && st > cero)
        return 1;
    if (pp > cero && st > pp)
        return 2;
    if (pp > cero && st < pp)
        return 3;
    return 4;
}

std::optional<QColor> ColorStock(const Variant &color)
{
    const QString texto = color.toString().trimmed();
    if (texto.isEmpty())
        return std::nullopt;
    qint64 numero = 0;
    if (color.isNumeric()) {
        numero = color.toLong();
    } else if (texto.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        QString hex = texto.mid(2);
        if (hex.endsWith(QLatin1Char('&')))
            hex.chop(1);
        bool ok = false;
        numero = static_cast<qint64>(hex.toUInt(&ok, 16));
        if (!ok)
            return std::nullopt;
    } else {
        const std::optional<Currency> valor = Currency::parse(texto);
        if (!valor)
            return std::nullopt;
        // A text such as "255.4" reads as an amount and is rounded to the whole number 255.
        numero = valor->rounded(0).toInt();
    }
    // Only the low 24 bits count, and the low byte is red: 255 gives (255, 0, 0), 0xFF0000 gives
    // (0, 0, 255), and -1 wraps to 0xFFFFFF, white.
    const quint32 bgr = static_cast<quint32>(numero) & 0xFFFFFFu;
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

bool Premarcada(const QString &valor, const QString &valoresDefault)
{
    if (valoresDefault.isEmpty())
        return false;
    return valoresDefault.contains(valor.trimmed(), Qt::CaseInsensitive);
}

int PrimeraQueEmpieza(int filas, const std::function<const QString &(int fila)> &texto, const QString &valor)
{
    const QStringView buscado = QStringView(valor).trimmed();
    for (int fila = 0; fila < filas; ++fila) {
        if (QStringView(texto(fila)).trimmed().startsWith(buscado, Qt::CaseInsensitive))
            return fila;
    }
    return -1;
}

int IndiceColumna(const QStringList &encabezados, const QString &columna)
{
    const QStringView buscado = QStringView(columna).trimmed();
    for (qsizetype i = 0; i < encabezados.size(); ++i) {
        if (QStringView(encabezados.at(i)).trimmed().compare(buscado, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

double NumeroInicial(const QString &texto)
{
    qsizetype i = 0;
    while (i < texto.size() && texto.at(i).isSpace())
        ++i;
    const qsizetype inicio = i;
    if (i < texto.size() && (texto.at(i) == QLatin1Char('-') || texto.at(i) == QLatin1Char('+')))
        ++i;
    bool punto = false;
    while (i < texto.size()) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('.') && !punto)
            punto = true;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        ++i;
    }
    bool ok = false;
    const double valor = texto.mid(inicio, i - inicio).toDouble(&ok);
    return ok ? valor : 0.0;
}

QString CantidadIngresada(const std::optional<QString> &respuesta)
{
    // A cancelled box and a text worth zero both give "0.00"; "3" gives "3.00".
    const Currency valor = respuesta ? FuncionesGenerales().TextoANumero(*respuesta) : Currency();
    if (valor == Currency())
        return QStringLiteral("0.00");
    return formatoCantidad(valor, 2);
}

QString CantidadMasUno(const QString &celda)
{
    // Text after the number is dropped: "2.00 u" gives "3.0", and a cell with no number gives
    // "1.0".
    return formatoCantidad(Currency::fromDouble(NumeroInicial(celda) + 1), 1);
}

CantidadRestada CantidadMenosUno(const QString &celda)
{
    const QString texto = formatoCantidad(Currency::fromDouble(NumeroInicial(celda) - 1), 1);
    // The test reads back the one-decimal text, so it judges the quantity as the cell will show
    // it: "1.0" gives "0.0", which becomes "0.00" and unticks the row.
    if (NumeroInicial(texto) <= 0)
        return {QStringLiteral("0.00"), true};
    return {texto, false};
}

Mantenimiento MantenimientoDeTabla(const QString &tabla)
{
    const QString t = tabla.trimmed();
    // Names are compared trimmed and in any case. Clients and suppliers share one program, told
    // apart by "1" or "0". The general tables program gets the name untrimmed, as it was passed.
    if (igual(t, QLatin1StringView("VT_CLIENTES")))
        return {RolMantenimiento::ClientesProveedores, QStringLiteral("1")};
    if (igual(t, QLatin1StringView("VT_PROVEEDORES")))
        return {RolMantenimiento::ClientesProveedores, QStringLiteral("0")};
    if (igual(t, QLatin1StringView("V_TA_Tecnicos")))
        return {RolMantenimiento::Tecnicos, QString()};
    if (igual(t, QLatin1StringView("V_TA_VENDEDORES")))
        return {RolMantenimiento::Vendedores, QString()};
    if (igual(t, QLatin1StringView("V_MA_ARTICULOS")) || igual(t, QLatin1StringView("VT_MA_ARTICULOS")))
        return {RolMantenimiento::Articulos, QString()};
    // "V_TA_RUBROS", "V_TA_UNIDAD" and every other table: the general tables
    // program, told which table.
    return {RolMantenimiento::TablasGenerales, tabla};
}

} // namespace ConsultaLista

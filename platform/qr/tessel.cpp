/*
 * Builds the JSON text of a voucher's thirteen values, Base64-encodes it after the agency's
 * address and draws that address as a QR PNG into one file for the whole process. crearArchivo
 * fixes the file name and hands it to a function-static holder whose destructor removes the file
 * when the process ends. GenerarImagen calls crearArchivo on an object's first use, so m_creado
 * makes that happen once per object. numeroJson and textoJson decide how each value is written.
 */
#include "platform/qr/tessel.h"

#include "platform/lib/apppaths.h"
#include "platform/qr/codigoqr.h"

#include <QCoreApplication>
#include <QFile>

#include <optional>

namespace {

constexpr const char *kDireccion = "https://www.afip.gob.ar/fe/qr/?p=";

// The process's picture file, removed when the process ends.
struct ArchivoProceso
{
    QString ruta;
    ~ArchivoProceso()
    {
        if (!ruta.isEmpty())
            QFile::remove(ruta);
    }
};

ArchivoProceso &archivoProceso()
{
    // Function-local static: built on first use and destroyed at normal process exit, which is
    // when the file is removed.
    static ArchivoProceso archivo;
    return archivo;
}

QString textoJson(const QString &texto)
{
    QString salida = QStringLiteral("\"");
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case '"':
            salida += QStringLiteral("\\\"");
            break;
        case '\\':
            salida += QStringLiteral("\\\\");
            break;
        default:
            if (c.unicode() < 0x20)
                salida += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                salida += c;
        }
    }
    return salida + QLatin1Char('"');
}

// A text of digits, with an optional leading "-", as a JSON number whose last
// `decimales` digits are the decimals; nothing for any other text.
std::optional<QString> numeroDeDigitos(const QString &texto, int decimales)
{
    const bool negativo = texto.startsWith(QLatin1Char('-'));
    QString digitos = negativo ? texto.mid(1) : texto;
    // A lone "-" leaves no digits, so numeroJson writes it as a JSON text.
    if (digitos.isEmpty())
        return std::nullopt;
    for (const QChar c : digitos) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // Zeros are padded in front so at least one integer digit remains. For "-0700" with two
    // decimals: the digits are "0700", the integer part "07" becomes "7" and the fraction is "00",
    // giving -7.00.
    digitos = digitos.rightJustified(decimales + 1, QLatin1Char('0'));
    QString entero = digitos.left(digitos.size() - decimales);
    while (entero.size() > 1 && entero.startsWith(QLatin1Char('0')))
        entero.remove(0, 1);
    const QString fraccion = digitos.right(decimales);
    return (negativo ? QStringLiteral("-") : QString()) + entero
        + (decimales > 0 ? QLatin1Char('.') + fraccion : QString());
}

QString numeroJson(const Variant &valor, int decimalesTexto)
{
    switch (valor.type()) {
    case Variant::Type::Integer:
    case Variant::Type::Long:
    case Variant::Type::LongLong:
        // Whole-number types are written as they are; decimalesTexto applies only to texts.
        return QString::number(valor.toLongLong());
    case Variant::Type::Single:
    case Variant::Type::Double:
    case Variant::Type::Currency:
        // Floating and currency values are written through the currency type's SQL text.
        return valor.toCurrency().toSql();
    default:
        break;
    }
    const QString texto = valor.toString().trimmed();
    // A blank text counts as 0, so an unset numeric field still gives a JSON number.
    if (texto.isEmpty())
        return QStringLiteral("0");
    if (const auto numero = numeroDeDigitos(texto, decimalesTexto))
        return *numero;
    return textoJson(texto);
}

} // namespace

QString Tessel::crearArchivo()
{
    const QString carpeta = AppPaths::privateTempFolder();
    // Set even when there is no folder, so an object without a private folder does not ask again;
    // m_archivo stays empty, and guardaPng refuses an empty name.
    m_creado = true;
    m_archivo = carpeta.isEmpty()
        ? QString()
        : carpeta + QStringLiteral("qr_%1.png").arg(QCoreApplication::applicationPid());
    if (!m_archivo.isEmpty()) {
        // Removing the file first means a failed write cannot leave an earlier picture under this
        // name.
        QFile::remove(m_archivo);
        archivoProceso().ruta = m_archivo;
    }
    return m_archivo;
}

Variant Tessel::GenerarImagen(const Variant &ver, const Variant &fecha, const Variant &cuit, const Variant &ptoVta,
                              const Variant &tipoCmp, const Variant &nroCmp, const Variant &importe,
                              const Variant &moneda, const Variant &ctz, const Variant &tipoDocRec,
                              const Variant &nroDocRec, const Variant &tipoCodAut, const Variant &codAut)
{
    if (!m_creado)
        crearArchivo();
    const QString json = QStringLiteral("{\"ver\":") + numeroJson(ver, 0)
        + QStringLiteral(",\"fecha\":") + textoJson(fecha.toString())
        + QStringLiteral(",\"cuit\":") + numeroJson(cuit, 0)
        + QStringLiteral(",\"ptoVta\":") + numeroJson(ptoVta, 0)
        + QStringLiteral(",\"tipoCmp\":") + numeroJson(tipoCmp, 0)
        + QStringLiteral(",\"nroCmp\":") + numeroJson(nroCmp, 0)
        + QStringLiteral(",\"importe\":") + numeroJson(importe, 2)
        + QStringLiteral(",\"moneda\":") + textoJson(moneda.toString())
        + QStringLiteral(",\"ctz\":") + numeroJson(ctz, 6)
        + QStringLiteral(",\"tipoDocRec\":") + numeroJson(tipoDocRec, 0)
        + QStringLiteral(",\"nroDocRec\":") + numeroJson(nroDocRec, 0)
        + QStringLiteral(",\"tipoCodAut\":") + textoJson(tipoCodAut.toString())
        + QStringLiteral(",\"codAut\":") + numeroJson(codAut, 0) + QLatin1Char('}');
    // The UTF-8 bytes of the JSON are encoded as standard Base64 and appended to the address as
    // they are, not percent-encoded.
    const QString direccion = QLatin1String(kDireccion) + QString::fromLatin1(json.toUtf8().toBase64());
    if (!codigoqr::guardaPng(direccion, m_archivo))
        return Variant(QString());
    return Variant(direccion);
}

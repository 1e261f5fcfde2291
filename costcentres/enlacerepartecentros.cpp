#include "costcentres/enlacerepartecentros.h"

#include "costcentres/sqlccosto.h"
#include "platform/lib/componentes.h"
#include "platform/text/variant.h"


namespace {

constexpr int kValores = 12;
constexpr qsizetype kLargoMarca = 5;

QString marca(int k)
{
    return QStringLiteral("|*%1|").arg(k, 2, 10, QLatin1Char('0'));
}

using SqlCCosto::esEntero;

bool falla(QString *mensaje, const QString &texto)
{
    if (mensaje)
        *mensaje = texto;
    return false;
}

} // namespace

QString EnlaceReparteCentros::MensajeEnlaceIncompleto()
{
    return QStringLiteral("El enlace no contiene todos los datos de la línea; vuelva a cargar la lista con [F9].");
}

EnlaceReparteCentros::Tipo EnlaceReparteCentros::TipoEnlace(const QString &direccion)
{
    if (direccion.contains(QLatin1String("_Edit_"), Qt::CaseInsensitive))
        return Tipo::Edicion;
    if (direccion.contains(QLatin1String("_TCorigen_"), Qt::CaseInsensitive))
        return Tipo::Comprobante;
    return Tipo::Otro;
}

std::optional<EnlaceReparteCentros::Linea> EnlaceReparteCentros::DecodificaEdicion(const QString &direccion,
                                                                                  QString *mensaje)
{
    // Value k runs from the end of the first marker k to the first marker
    // k+1.
    qsizetype posiciones[kValores + 1];
    for (int k = 1; k <= kValores + 1; ++k) {
        posiciones[k - 1] = direccion.indexOf(marca(k), 0, Qt::CaseInsensitive);
        if (posiciones[k - 1] < 0 || (k > 1 && posiciones[k - 1] < posiciones[k - 2] + kLargoMarca)) {
            falla(mensaje, MensajeEnlaceIncompleto());
            return std::nullopt;
        }
    }
    QString v[kValores];
    for (int k = 0; k < kValores; ++k)
        v[k] = direccion.mid(posiciones[k] + kLargoMarca, posiciones[k + 1] - posiciones[k] - kLargoMarca);

    Linea l;
    l.PERIODO = v[0];
    l.MES_OPERATIVO = v[1];
    l.NUMERO_ASIENTO = v[2];
    l.TIPO_REG = gFunciones->FormateaCodigo(v[3], 4);
    l.CUENTA = v[4];
    l.TC = v[6];
    l.IdComprobante = v[7];
    l.FECHA = v[8];
    l.FECHA.replace(QLatin1Char('\\'), QLatin1Char('/'));
    l.MONEDA = gFunciones->FormateaCodigo(v[9], 4);
    l.DEBE_HABER = v[10];
    l.SECUENCIA = v[11];

    const std::optional<Currency> importe = Currency::parse(v[5]);
    if (!importe) {
        falla(mensaje, QStringLiteral("El importe del enlace no es válido: ") + v[5]);
        return std::nullopt;
    }
    l.Importe = *importe;
    if (!Variant(l.FECHA).toDateTime().isValid()) {
        falla(mensaje, QStringLiteral("La fecha del enlace no es válida: ") + l.FECHA);
        return std::nullopt;
    }
    // Both go into the statements without apostrophes.
    if (!esEntero(l.NUMERO_ASIENTO)) {
        falla(mensaje, QStringLiteral("El número de asiento del enlace no es válido: ") + l.NUMERO_ASIENTO);
        return std::nullopt;
    }
    if (!esEntero(l.SECUENCIA)) {
        falla(mensaje, QStringLiteral("La secuencia del enlace no es válida: ") + l.SECUENCIA);
        return std::nullopt;
    }
    return l;
}

std::optional<EnlaceReparteCentros::Comprobante> EnlaceReparteCentros::DecodificaComprobante(const QString &direccion,
                                                                                            QString *mensaje)
{
    const QString marcaTc = QStringLiteral("_TCorigen_");
    const QString marcaCpte = QStringLiteral("_CpteOrigen_");
    const QString marcaCuenta = QStringLiteral("_CUENTA_");
    const qsizetype tc = direccion.indexOf(marcaTc, 0, Qt::CaseInsensitive);
    const qsizetype cpte = direccion.indexOf(marcaCpte, 0, Qt::CaseInsensitive);
    const qsizetype cuenta = direccion.indexOf(marcaCuenta, 0, Qt::CaseInsensitive);
    if (tc < 0 || cpte < tc + marcaTc.size() || cuenta < 0) {
        falla(mensaje, MensajeEnlaceIncompleto());
        return std::nullopt;
    }
    Comprobante c;
    c.TC = direccion.mid(tc + marcaTc.size(), cpte - tc - marcaTc.size());
    const QString id = direccion.mid(cpte + marcaCpte.size(), 13);
    c.Sucursal = id.left(4);
    c.Numero = id.mid(4, 8);
    c.Letra = id.right(1);
    c.Cuenta = direccion.mid(cuenta + marcaCuenta.size());
    return c;
}

#include "startup/utilidades.h"

#include "data/db_dll.h"
#include "data/literalsql.h"
#include "platform/grid/flexgrid.h"
#include "platform/lib/buscaarchivo.h"
#include "platform/lib/componentes.h"
#include "platform/text/regional.h"
#include "platform/ui/dialogs.h"
#include "startup/configuracion.h"
#include "startup/modglobal.h"

#include <optional>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

QString consultaCuenta(const QString &columna, const QString &cuenta)
{
    return QStringLiteral("SELECT * FROM MA_CUENTAS  with(nolock)  WHERE ") + columna + QStringLiteral(" =  '")
        + LiteralSQL::Interior(cuenta) + QStringLiteral("'");
}

bool esDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool ArchivoAccesible(const QString &ruta)
{
    if (ruta.isEmpty() || QFileInfo(ruta).isDir())
        return false;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return false;
    archivo.close();
    return true;
}

bool ExisteArchivo(QString &ruta)
{
    QString limpia = ruta;
    limpia.remove(QLatin1Char('"'));
    // Names written on Windows mix letter case: the file is found by its
    // name alone.
    return ArchivoAccesible(BuscaArchivo(limpia).value_or(limpia));
}

void AvisoCarpetaTemporal(const QString &carpeta)
{
    ui::MsgBox(QStringLiteral("No se puede escribir en la carpeta temporal ") + carpeta,
               ui::vbOKOnly + ui::vbExclamation, QStringLiteral("Aviso al operador..."));
}

QString FormatoFechaHora()
{
    return QStringLiteral("dd/mm/yy hh:mm");
}

QString FormatoFecha()
{
    return QStringLiteral("dd/mm/yy");
}

QString FormatoHora()
{
    return QStringLiteral("hh:mm");
}

QString ObtieneElemento(const QString &lista, qint32 n, const QString &separador)
{
    QString resto = lista.trimmed();
    qint32 cuenta = 0;
    while (!resto.isEmpty()) {
        // An empty separator is found at the first character, as the classic
        // search finds it.
        const qsizetype p = separador.isEmpty() ? 0 : resto.indexOf(separador, 0, Qt::CaseInsensitive);
        if (p < 0) {
            ++cuenta;
            return cuenta == n ? resto : QString();
        }
        const QString elemento = resto.left(p).trimmed();
        ++cuenta;
        if (cuenta == n)
            return elemento;
        // Only the separator's first character is skipped.
        resto = resto.mid(p + 1).trimmed();
    }
    return QString();
}

bool ExisteCuenta(QString &cuenta, ado::Recordset *rs, bool soloLectura, bool *porCodigoOpcional)
{
    ado::Recordset propio;
    ado::Recordset &trabajo = rs ? *rs : propio;
    const qint32 cursor = soloLectura ? ado::adOpenForwardOnly : ado::adOpenDynamic;
    const qint32 bloqueo = soloLectura ? ado::adLockReadOnly : ado::adLockOptimistic;
    const bool opcionalPrimero = porCodigoOpcional && *porCodigoOpcional;

    auto abre = [&](const QString &columna) {
        QString sql = consultaCuenta(columna, cuenta);
        gDB->AbrirRecordset(sql, trabajo, nullptr, cursor, bloqueo, -1, true);
        return !trabajo.BOF();
    };
    auto codigoDeLaFila = [&] { cuenta = gFunciones->CampoTexto(trabajo.value(QStringLiteral("Codigo"))); };

    bool existe = false;
    if (abre(opcionalPrimero ? QStringLiteral("CodigoOpcional") : QStringLiteral("Codigo"))) {
        existe = true;
        codigoDeLaFila();
    } else if (opcionalPrimero) {
        existe = abre(QStringLiteral("Codigo"));
    } else if (abre(QStringLiteral("CodigoOpcional"))) {
        existe = true;
        if (porCodigoOpcional)
            *porCodigoOpcional = true;
        codigoDeLaFila();
    }
    if (!rs)
        gDB->CierraRecordset(propio);
    return existe;
}

Variant FmtMoneda(const QString &valor, int decimales, bool miles)
{
    if (decimales == -3)
        return Variant(valor);
    int n = decimales;
    if (decimales == -1) {
        // The setting is read again only when its text changed.
        static QString leido;
        static std::optional<qint16> configurados;
        if (leido.isNull() || leido != gCantidadDecimales) {
            configurados = Entero16(NumeroInicial(gCantidadDecimales));
            leido = gCantidadDecimales.isNull() ? QStringLiteral("") : gCantidadDecimales;
        }
        n = configurados ? *configurados : 0;
    }
    if (n == 0)
        n = Regional::current().moneyDigits;
    if (n == -2)
        n = 0;
    if (n < 0)
        throw std::invalid_argument("FmtMoneda: número de decimales no válido");
    QString texto = gFunciones->TextoANumero(valor).rounded(std::min(n, 4)).toString(n, miles);
    if (n == 0 && (texto.endsWith(QLatin1Char('.')) || texto.endsWith(QLatin1Char(','))))
        texto.chop(1);
    return Variant(texto);
}

void LimpiaFilaGrilla(FlexGrid &grilla, qint32 fila, qint32 primeraColumna)
{
    if (fila < 0 || fila >= grilla.Rows())
        return;
    for (qint32 col = std::max(primeraColumna, 0); col < grilla.Cols(); ++col)
        grilla.setTextMatrix(fila, col, QString());
}

bool CopiaArchivo(const QString &origen, const QString &destino)
{
    QString fuente = origen;
    if (!ExisteArchivo(fuente))
        return false;
    // Emptying the destination first would destroy a source that is the
    // same file.
    const QFileInfo infoOrigen(origen);
    const QFileInfo infoDestino(destino);
    if (infoDestino.exists() && infoOrigen.canonicalFilePath() == infoDestino.canonicalFilePath())
        return false;

    QFile entrada(origen);
    if (!entrada.open(QIODevice::ReadOnly))
        return false;
    QFile salida(destino);
    if (!salida.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    constexpr qint64 kBloque = 16384;
    qint64 pendiente = entrada.size();
    // First the part that does not fill a pair of blocks, then whole blocks.
    qint64 trozo = pendiente % (2 * kBloque);
    while (pendiente > 0) {
        if (trozo == 0)
            trozo = kBloque;
        const QByteArray datos = entrada.read(trozo);
        if (datos.size() != trozo || salida.write(datos) != trozo)
            return false;
        pendiente -= trozo;
        trozo = 0;
    }
    return salida.flush() && entrada.atEnd();
}

QString SeparadorDecimal()
{
    return Variant(10.0 / 3.0).toString().contains(QLatin1Char(',')) ? QStringLiteral(",") : QStringLiteral(".");
}

QDateTime FechaServidor()
{
    QDateTime resultado;
    ado::Recordset rs;
    bool conFila = false;
    try {
        QString sql = QStringLiteral("select  getDate() as fecha");
        gDB->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
        if (!rs.BOF()) {
            // The server's time to the whole second.
            const QDateTime fecha = rs.value(QStringLiteral("Fecha")).toDateTime();
            if (fecha.isValid()) {
                resultado = QDateTime(fecha.date(), QTime(fecha.time().hour(), fecha.time().minute(),
                                                          fecha.time().second()));
                conFila = true;
            }
        }
    } catch (const std::exception &) {
        // No answer from the server: the fallbacks below.
    }
    if (!conFila) {
        if (gUtilizarFechaDia) {
            const QDateTime hasta = Variant(Cfg(QStringLiteral("FECHAOPERHASTA")).trimmed()).toDateTime();
            resultado = hasta.isValid() ? hasta : QDateTime::currentDateTime();
        } else {
            resultado = QDateTime::currentDateTime();
        }
    }
    gDB->CierraRecordset(rs);
    return resultado;
}

double NumeroInicial(const QString &texto)
{
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n && (texto.at(i) == QLatin1Char(' ') || texto.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype inicio = i;
    if (i < n && (texto.at(i) == QLatin1Char('-') || texto.at(i) == QLatin1Char('+')))
        ++i;
    bool digitos = false;
    while (i < n && esDigito(texto.at(i))) {
        ++i;
        digitos = true;
    }
    if (i < n && texto.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && esDigito(texto.at(i))) {
            ++i;
            digitos = true;
        }
    }
    if (!digitos)
        return 0.0;
    qsizetype fin = i;
    // An exponent counts only when digits follow it.
    if (i < n && (texto.at(i) == QLatin1Char('e') || texto.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (texto.at(j) == QLatin1Char('-') || texto.at(j) == QLatin1Char('+')))
            ++j;
        if (j < n && esDigito(texto.at(j))) {
            while (j < n && esDigito(texto.at(j)))
                ++j;
            fin = j;
        }
    }
    bool ok = false;
    const double valor = texto.mid(inicio, fin - inicio).toDouble(&ok);
    return ok && std::isfinite(valor) ? valor : 0.0;
}

std::optional<qint16> Entero16(double numero)
{
    if (!std::isfinite(numero))
        return std::nullopt;
    // nearbyint rounds halves to the even neighbour in the default mode.
    const double entero = std::nearbyint(numero);
    if (entero < std::numeric_limits<qint16>::min() || entero > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(entero);
}

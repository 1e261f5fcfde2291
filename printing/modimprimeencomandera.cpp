#include "printing/modimprimeencomandera.h"

#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/autoinstance.h"
#include "platform/lib/componentes.h"
#include "platform/lib/pasos.h"
#include "platform/serial/puertoserie.h"
#include "platform/text/regional.h"
#include "platform/ui/dialogs.h"
#include "startup/configuracion.h"
#include "startup/errorreporter.h"

#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace {

const QString kRutina = QStringLiteral("ImprimeEnComandera");
const QString kSinComandera = QStringLiteral(
    "No se ha configurado una comandera en este equipo, verifiquelo y vuelva a intentarlo!!!");
const QString kTituloSinComandera = QStringLiteral("Aviso al operador!!! - 7");
const QString kTituloSinPuerto = QStringLiteral("Aviso al operador!!");

// VB-style number of a failure that is neither the database's nor the port's.
constexpr qint32 kErrLlamadaNoValida = 5;

// Widths of the ticket: 24 characters of text, "$ " and 7 of amount.
constexpr double kAnchoLinea = 33;
// Kitchen and bar descriptions: pieces of 27 characters, at most three.
constexpr int kPieza = 27;
constexpr int kPiezas = 3;

AutoInstance<PuertoSerie> gPuertoComandera;

RelojComandera &reloj()
{
    static RelojComandera r;
    return r;
}

// ESC "!" n, CR, ESC "a" m: print mode n (32 double width, 0 normal) and
// alignment m (0 left, 1 centre, 2 right).
QString modo(int n, int m)
{
    const QChar bytes[] = {QChar(0x1B), QChar(0x21), QChar(n), QChar(0x0D), QChar(0x1B), QChar(0x61), QChar(m)};
    return QString(bytes, 7);
}

QString linea(const QString &texto = QString())
{
    return texto + QLatin1Char('\n');
}

// GS "V" 0: cut the paper.
QString corte()
{
    const QChar bytes[] = {QChar(0x1D), QChar(0x56), QChar(0)};
    return QString(bytes, 3);
}

// "###0.00": two decimals, the regional separator, no grouping.
QString importe(const Currency &valor)
{
    return valor.toString(2, false);
}

// The first character of a date or time format that is not part of a field.
QChar separador(const QString &formato, QChar defecto)
{
    for (const QChar c : formato) {
        if (!c.isLetter())
            return c;
    }
    return defecto;
}

// "DD/MM/YY HH:MM" with the regional separators.
QString fechaHora(const QDateTime &momento)
{
    const Regional &r = Regional::current();
    const QString f = separador(r.shortDateFormat, QLatin1Char('/'));
    const QString h = separador(r.timeFormat, QLatin1Char(':'));
    return momento.toString(QStringLiteral("dd") + f + QStringLiteral("MM") + f + QStringLiteral("yy")) + QLatin1Char(' ')
        + momento.toString(QStringLiteral("HH") + h + QStringLiteral("mm"));
}

QString limpia(const QString &campo)
{
    return gFunciones->LimpiaTextoFijo(campo).trimmed();
}

QString texto(ado::Recordset &rs, const QString &campo)
{
    return gFunciones->CampoTexto(rs.value(campo));
}

Currency numero(ado::Recordset &rs, const QString &campo)
{
    return gFunciones->TextoANumero(texto(rs, campo));
}

ErrInfo errorActual(const std::exception &e)
{
    if (const auto *puerto = dynamic_cast<const ErrorPuertoSerie *>(&e))
        return puerto->error();
    return Pasos::errorDe(e, kErrLlamadaNoValida, AppPaths::executableName());
}

// The common error dialog of the ticket; `salio` records an abort.
Pasos::AlFallar manejador(bool &salio)
{
    return [&salio](const ErrInfo &error) {
        switch (InformaError(error, std::nullopt, kRutina)) {
        case ui::vbRetry:
            return Pasos::Accion::Repetir;
        case ui::vbIgnore:
            return Pasos::Accion::Seguir;
        default:
            salio = true;
            return Pasos::Accion::Salir;
        }
    };
}

void avisaSinPuerto(const QString &puerto)
{
    ui::MsgBox(QStringLiteral("Error de Comunicacion con el Puerto seleccionado (") + puerto
                   + QStringLiteral(") verifiquelo y vuelva a intentarlo. EL COMPROBANTE NO SE HA IMPRESO"),
               ui::vbCritical | ui::vbOKOnly, kTituloSinPuerto);
}

// The lines of one item, or nothing when the ticket leaves it out.
std::optional<QStringList> lineasItem(ado::Recordset &rs, bool EsCocina, bool EsBarra, bool dosLineas)
{
    const QString descripcion = texto(rs, QStringLiteral("Descripcion"));
    const Currency unitario = numero(rs, QStringLiteral("Importe"));
    Currency cantidad = numero(rs, QStringLiteral("Cantidad"));
    const QString talle = texto(rs, QStringLiteral("talledefault"));
    if (EsCocina) {
        cantidad = numero(rs, QStringLiteral("Cantidad")) - numero(rs, QStringLiteral("Cantidadpreparada"));
        if (cantidad == Currency() || !talle.contains(QLatin1Char('C'), Qt::CaseInsensitive))
            return std::nullopt;
    }
    if (EsBarra) {
        cantidad = numero(rs, QStringLiteral("Cantidad")) - numero(rs, QStringLiteral("CANTIDADAFACTURAR"));
        if (cantidad == Currency() || !talle.contains(QLatin1Char('B'), Qt::CaseInsensitive))
            return std::nullopt;
    }
    // A weighable article (Pesable) prints the same quantity as any other:
    // the quantity columns already hold its weight.
    const Currency total = (unitario * cantidad).rounded(2);

    QStringList lineas;
    if (dosLineas)
        lineas << modo(0, 0);
    if (!EsCocina && !EsBarra) {
        const QString precio = QLatin1Char('[') + importe(cantidad) + QStringLiteral(" X $ ") + importe(unitario)
            + QLatin1Char(']');
        if (dosLineas)
            lineas << linea(precio) << linea(ArmaLineaConImporte(descripcion, total, kAnchoLinea));
        else
            lineas << linea(ArmaLineaConImporte(precio + QLatin1Char(' ') + descripcion, total, kAnchoLinea));
        return lineas;
    }
    lineas << linea(importe(cantidad) + QStringLiteral("  ") + descripcion.left(kPieza));
    for (int i = 1; i < kPiezas && descripcion.size() > i * kPieza; ++i)
        lineas << linea(QStringLiteral("      ") + descripcion.mid(i * kPieza, kPieza));
    return lineas;
}

// Closes the port on every way out of a ticket.
class CierraPuerto
{
public:
    explicit CierraPuerto(PuertoSerie &puerto) : m_puerto(puerto) {}
    ~CierraPuerto() { m_puerto.setPortOpen(false); }
    CierraPuerto(const CierraPuerto &) = delete;
    CierraPuerto &operator=(const CierraPuerto &) = delete;

private:
    PuertoSerie &m_puerto;
};

} // namespace

QString ArmaLineaConImporte(const QString &Texto, const Currency &Importe, double Ancho)
{
    return gFunciones->AlineaIzquierda(Texto, qRound(Ancho) - 9) + QStringLiteral("$ ")
        + importe(Importe).rightJustified(7, QLatin1Char(' '));
}

QString NombreComandera(const QString &Impresora)
{
    return gFunciones->ReemplazaTexto(Impresora, QStringLiteral("Comandera :"), QString()).trimmed();
}

std::optional<qint16> NumeroPuertoComandera(const QString &Puerto)
{
    const QString digitos = gFunciones->LimpiaTextoFijo(
        gFunciones->ReemplazaTexto(Puerto, QStringLiteral("COM"), QString())).trimmed();
    bool ok = false;
    const int n = digitos.toInt(&ok);
    if (!ok || n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(n);
}

RelojComandera setRelojComandera(RelojComandera nuevo)
{
    return std::exchange(reloj(), std::move(nuevo));
}

PuertoSerie &PuertoComandera()
{
    return *gPuertoComandera;
}

std::optional<QStringList> ArmaTicketComandera(const QString &TC, const QString &IdComprobante,
                                               const RegistroComandera &registro, bool EsCocina, bool EsBarra)
{
    const bool sinImportes = EsCocina || EsBarra;
    QStringList escrituras;
    ado::Recordset cabecera;
    ado::Recordset items;
    bool salio = false;
    const Pasos::AlFallar alFallar = manejador(salio);

    // Each step adds its writes only when it ends well, so that a step done
    // again writes nothing twice.
    auto escribe = [&](const std::function<QStringList()> &paso) {
        return [&escrituras, paso] {
            escrituras << paso();
            return true;
        };
    };
    const std::vector<Pasos::Paso> pasos = {
        [&] {
            QString sql = QStringLiteral("SELECT * FROM V_MV_CPTE WITH(NOLOCK) WHERE TC = ")
                + gDB->SQLValue(TC).toString() + QStringLiteral(" AND IDCOMPROBANTE = ")
                + gDB->SQLValue(IdComprobante).toString();
            gDB->AbrirRecordset(sql, cabecera);
            return true;
        },
        [&] {
            QString sql = QStringLiteral(
                              "SELECT V_MV_CpteInsumos.IDARTICULO,V_MV_CpteInsumos.DESCRIPCION,"
                              "V_MV_CpteInsumos.CANTIDAD,V_MV_CpteInsumos.Cantidadpreparada,"
                              "V_MV_CpteInsumos.CANTIDADAFACTURAR, V_MV_CpteInsumos.IMPORTE_S_IVA, "
                              "V_MV_CpteInsumos.IMPORTE, v_ma_articulos.Pesable, v_ma_articulos.talledefault "
                              "FROM V_MV_CPTEINSUMOS LEFT OUTER JOIN dbo.V_MA_ARTICULOS ON "
                              "dbo.V_MV_CpteInsumos.IDARTICULO = dbo.V_MA_ARTICULOS.IDARTICULO WHERE TC = ")
                + gDB->SQLValue(TC).toString() + QStringLiteral(" AND IDCOMPROBANTE = ")
                + gDB->SQLValue(IdComprobante).toString() + QStringLiteral(" ORDER BY V_MV_CpteInsumos.ID");
            gDB->AbrirRecordset(sql, items);
            return true;
        },
        escribe([&] {
            if (!RegistroComandera::Activo(registro.ImprimeEncabezado1))
                return QStringList();
            QString encabezado = limpia(registro.Encabezado1);
            if (encabezado.isEmpty())
                encabezado = Cfg(QStringLiteral("NOMBRE"));
            return QStringList{modo(32, 1), linea(encabezado)};
        }),
        escribe([&] {
            if (!RegistroComandera::Activo(registro.ImprimeEncabezado2))
                return QStringList();
            QString encabezado = limpia(registro.Encabezado2);
            if (encabezado.isEmpty())
                encabezado = Cfg(QStringLiteral("CALLE")) + QLatin1Char(' ') + Cfg(QStringLiteral("NUMERO"))
                    + QStringLiteral(" - ") + Cfg(QStringLiteral("LOCALIDAD"));
            return QStringList{modo(0, 1), linea(encabezado)};
        }),
        escribe([&] { return QStringList{modo(0, 2), linea()}; }),
        escribe([&] {
            return QStringList{linea(fechaHora(reloj() ? reloj()() : QDateTime::currentDateTime()))};
        }),
        escribe([&] {
            const QString mesa = texto(cabecera, QStringLiteral("transporte")).trimmed();
            const QString vendedor = texto(cabecera, QStringLiteral("IdVendedor")).trimmed();
            const QString mozo = gFunciones
                                     ->AlineaIzquierda(gFunciones->CampoTexto(gDB->DatosTabla(
                                                           QStringLiteral("V_TA_VENDEDORES"), vendedor,
                                                           QStringLiteral("NOMBRE"), QStringLiteral("IdVendedor"),
                                                           Variant(qint32(8)), QString(), true, false)),
                                                       15)
                                     .trimmed();
            return QStringList{linea(QStringLiteral("MESA:") + mesa + QStringLiteral("  Mozo:") + mozo)};
        }),
        escribe([&] {
            if (!RegistroComandera::Activo(registro.ImprimeNumero))
                return QStringList();
            return QStringList{modo(0, 2), linea(TC + QLatin1Char(' ') + IdComprobante)};
        }),
        escribe([&] {
            if (!RegistroComandera::Activo(registro.ImprimeCliente))
                return QStringList();
            return QStringList{modo(0, 0), linea(texto(cabecera, QStringLiteral("Nombre")).trimmed()), linea(),
                               linea()};
        }),
        // The items, each a step of its own: a row that fails is done again
        // or passed over by itself.
        [&] {
            const bool dosLineas = RegistroComandera::Activo(registro.DosLineas);
            for (; !items.Eof(); items.MoveNext()) {
                const Pasos::Resultado r = Pasos::ejecutaPaso(
                    [&] {
                        if (const auto lineas = lineasItem(items, EsCocina, EsBarra, dosLineas))
                            escrituras << *lineas;
                    },
                    errorActual, alFallar);
                if (r == Pasos::Resultado::Abandonado)
                    return false;
            }
            return true;
        },
        escribe([&] { return QStringList{linea(), linea(), modo(32, 2)}; }),
        escribe([&] {
            if (sinImportes)
                return QStringList{linea()};
            const QString total = importe(numero(cabecera, QStringLiteral("Importe"))).rightJustified(9, QLatin1Char(' '));
            return QStringList{linea(QStringLiteral("TOTAL $") + total)};
        }),
        escribe([&] {
            QStringList marcas{linea()};
            if (EsCocina)
                marcas << linea(QStringLiteral("** COCINA **"));
            if (EsBarra)
                marcas << linea(QStringLiteral("** BARRA **"));
            return marcas << linea() << linea();
        }),
        escribe([&] {
            if (!RegistroComandera::Activo(registro.ImprimePie))
                return QStringList();
            return QStringList{modo(0, 1), linea(limpia(registro.Pie))};
        }),
        escribe([&] { return QStringList{linea(), linea(), linea(), corte()}; }),
    };
    Pasos::ejecuta(pasos, errorActual, alFallar);
    if (salio)
        return std::nullopt;
    return escrituras;
}

void ImprimeEnComandera(const QString &TC, const QString &IdComprobante, const QString &Impresora, bool EsCocina,
                        bool EsBarra)
{
    bool encontrado = false;
    ExisteComanderaPuesto(encontrado, NombreComandera(Impresora));
    if (!encontrado) {
        ui::MsgBox(kSinComandera, ui::vbCritical | ui::vbOKOnly, kTituloSinComandera);
        return;
    }
    const RegistroComandera registro = gComandera;

    PuertoSerie &puerto = PuertoComandera();
    const CierraPuerto cierra(puerto);
    bool salio = false;
    const Pasos::AlFallar alFallar = manejador(salio);

    // A port that is no number is one that does not open.
    const std::optional<qint16> numeroPuerto = NumeroPuertoComandera(registro.Puerto);
    if (!numeroPuerto) {
        avisaSinPuerto(registro.Puerto);
        return;
    }
    // A number the port refuses leaves it without one, so that going on
    // fails to open below instead of opening an earlier port.
    if (Pasos::ejecutaPaso([&] { puerto.setCommPort(*numeroPuerto); }, errorActual, alFallar)
        == Pasos::Resultado::Abandonado)
        return;
    try {
        puerto.setPortOpen(true);
    } catch (const std::exception &) {
        avisaSinPuerto(registro.Puerto);
        return;
    }

    const std::optional<QStringList> escrituras = ArmaTicketComandera(TC, IdComprobante, registro, EsCocina, EsBarra);
    if (!escrituras)
        return;
    for (const QString &escritura : *escrituras) {
        // Done again after a failure, a write only waits for the bytes that
        // the system has not taken yet: nothing is sent twice.
        bool encolada = false;
        const Pasos::Resultado r = Pasos::ejecutaPaso(
            [&] {
                if (!encolada) {
                    puerto.Encola(escritura);
                    encolada = true;
                }
                puerto.EsperaSalida();
            },
            errorActual, alFallar);
        if (r == Pasos::Resultado::Abandonado)
            return;
    }
}

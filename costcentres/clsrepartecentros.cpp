#include "costcentres/clsrepartecentros.h"

#include "data/db_dll.h"
#include "platform/db/adoconst.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "platform/lib/componentes.h"
#include "platform/lib/errinfo.h"
#include "platform/text/win1252.h"
#include "printing/ast.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QUrl>

#include <exception>
#include <functional>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kRutina = QStringLiteral("Generar");

// Error numbers of the file statements, as the error dialog shows them.
constexpr qint32 kErrAccesoArchivo = 75;
constexpr qint32 kErrEntradaSalida = 57;

const char *const kHojaEstilo[] = {
    "/* Zavozav ud Ozazovizuvi: style sheet */",
    "/* Define colores, fuentes y atributos de estilo  */",
    "/* Background de página */",
    "body { background-color: #FFFFFF }",
    "/* Colores de los enlaces */",
    "A:active { COLOR: red; text-decoration: none}",
    "A:link { COLOR: black; text-decoration: none }",
    "A:visited { COLOR: black; text-decoration: none }",
    "A {COLOR: black; text-decoration: none }",
    "/* Colores generales */",
    ".Header { background: #EEEEEE; font-size: 17; FONT-WEIGHT: bolder; color: black;}",
    ".SubroutineHeader { COLOR: #3333cc; FONT-SIZE: 15; FONT-WEIGHT: bolder; Text-Decoration: Underline;}",
    "/* Colores de tabla */",
    ".TableTitulo{ background: #000066; font-size: 11; FONT-FAMILY: Verdana; Text-Decoration: Bold; color: #FFFFFF; }",
    ".TableCaption { background: #000066; font-size: 10; FONT-FAMILY: Verdana; color: #FFFFFF;}",
    ".TableSubcaption { background: #EEEEEE; font-size: 12; FONT-WEIGHT: bolder; color: #AA00AA;}",
    ".TableDetalles{ Border=0 CellPadding=3 CellSpacing=1;}",
    ".TableRow{ background: #34cccc; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRow2{ background: #EEEEEE; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRow3{ background: #FFAAAA ; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRowColor { background: #FFFFFF; }",
    ".RowHeader { background: #EEEEFF;}",
    ".TableCABDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}",
    ".TableRowDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Italic;}",
    ".TableCabeceraCaption{ font-size: 11; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}",
    ".TableCabeceraValor{ font-size: 10; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}",
    ".TableCABpIE{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}",
    "/* Barra de navegación */",
    ".BotonEnabled {background-color:#EEEEFF; color:#0000FF;}",
    ".BotonDisabled {background-color:#CCCCFF; color:#000000;}",
};

const char *const kCaptions[] = {
    "<TD CLASS=TableCaption> Fecha </TD>",
    "<TD CLASS=TableCaption> Cuenta </TD>",
    "<TD CLASS=TableCaption> Descripción </TD>",
    "<TD CLASS=TableCaption> Tc</TD>",
    "<TD CLASS=TableCaption> IdComprobante</TD>",
    "<TD CLASS=TableCaption> CabCuenta </TD>",
    "<TD CLASS=TableCaption> Concepto </TD>",
    "<TD CLASS=TableCaption align=right> Importe </TD>",
    "<TD CLASS=TableCaption> Usuario </TD>",
    "<TD CLASS=TableCaption> Uneg </TD>",
};

const QString kSelectCon = QStringLiteral(
    "Select TOP 1000 VT_CCOSTO_ASIENTOS_CON.fecha,VT_CCOSTO_ASIENTOS_CON.CUENTA,VT_CCOSTO_ASIENTOS_CON.DESCRIPCION,"
    "VT_CCOSTO_ASIENTOS_CON.TC,VT_CCOSTO_ASIENTOS_CON.SUCURSAL+VT_CCOSTO_ASIENTOS_CON.NUMERO+"
    "VT_CCOSTO_ASIENTOS_CON.LETRA AS IDCOMPROBANTE, VT_CCOSTO_ASIENTOS_CON.importe, "
    "VT_CCOSTO_ASIENTOS_CON.Usuario,VT_CCOSTO_ASIENTOS_CON.cabcuenta,VT_CCOSTO_ASIENTOS_CON.detalle,"
    "VT_CCOSTO_ASIENTOS_CON.PERIODO,VT_CCOSTO_ASIENTOS_CON.MES_OPERATIVO,"
    "VT_CCOSTO_ASIENTOS_CON.[NUMERO ASIENTO],VT_CCOSTO_ASIENTOS_CON.TIPO_REG ,VT_CCOSTO_ASIENTOS_CON.MONEDA,"
    "VT_CCOSTO_ASIENTOS_CON.SECUENCIA,VT_CCOSTO_ASIENTOS_CON.[DEBE-HABER],UNEGOCIO from VT_CCOSTO_ASIENTOS_CON ");
const QString kOrdenCon = QStringLiteral(
    "  order by VT_CCOSTO_ASIENTOS_CON.FECHA,VT_CCOSTO_ASIENTOS_CON.CUENTA,VT_CCOSTO_ASIENTOS_CON.tc,"
    "VT_CCOSTO_ASIENTOS_CON.SUCURSAL,VT_CCOSTO_ASIENTOS_CON.NUMERO,VT_CCOSTO_ASIENTOS_CON.LETRA desc");
const QString kSelectSin = QStringLiteral(
    "Select TOP 1000 VT_CCOSTO_ASIENTOS_SIN.FECHA,VT_CCOSTO_ASIENTOS_SIN.CUENTA,VT_CCOSTO_ASIENTOS_SIN.DESCRIPCION,"
    "VT_CCOSTO_ASIENTOS_SIN.TC,VT_CCOSTO_ASIENTOS_SIN.SUCURSAL+VT_CCOSTO_ASIENTOS_SIN.NUMERO+"
    "VT_CCOSTO_ASIENTOS_SIN.LETRA AS IDCOMPROBANTE, VT_CCOSTO_ASIENTOS_SIN.importe, "
    "VT_CCOSTO_ASIENTOS_SIN.Usuario,VT_CCOSTO_ASIENTOS_SIN.CABCUENTA,VT_CCOSTO_ASIENTOS_SIN.DETALLE,"
    "VT_CCOSTO_ASIENTOS_SIN.PERIODO,VT_CCOSTO_ASIENTOS_SIN.MES_OPERATIVO,"
    "VT_CCOSTO_ASIENTOS_SIN.[NUMERO ASIENTO],VT_CCOSTO_ASIENTOS_SIN.TIPO_REG,VT_CCOSTO_ASIENTOS_SIN.MONEDA,"
    "VT_CCOSTO_ASIENTOS_SIN.SECUENCIA,VT_CCOSTO_ASIENTOS_SIN.[DEBE-HABER], UNEGOCIO from VT_CCOSTO_ASIENTOS_SIN ");
const QString kOrdenSin = QStringLiteral(
    "  order by VT_CCOSTO_ASIENTOS_SIN.FECHA,VT_CCOSTO_ASIENTOS_SIN.CUENTA,VT_CCOSTO_ASIENTOS_SIN.tc,"
    "VT_CCOSTO_ASIENTOS_SIN.SUCURSAL,VT_CCOSTO_ASIENTOS_SIN.NUMERO,VT_CCOSTO_ASIENTOS_SIN.LETRA desc");

// The inside of an SQL text literal.
QString literal(const QString &valor)
{
    QString t = valor;
    return t.replace(QLatin1Char('\''), QStringLiteral("''"));
}

bool tienePatron(const QString &valor)
{
    return valor.contains(QLatin1Char('*')) || valor.contains(QLatin1Char('%'));
}

QString comoPatron(const QString &valor)
{
    QString t = valor;
    return t.replace(QLatin1Char('*'), QLatin1Char('%'));
}

// A failure of one step of the page, as the error dialog shows it.
struct FalloPaso
{
    ErrInfo error;
};

enum class Siguiente { Seguir, Terminar };

// Runs one step of the page: on an error the operator chooses to repeat it
// (4), to go on with the next step (5) or to end the page (anything else).
Siguiente paso(const std::function<void()> &accion)
{
    for (;;) {
        ErrInfo error;
        try {
            accion();
            return Siguiente::Seguir;
        } catch (const FalloPaso &f) {
            error = f.error;
        } catch (const ado::DbError &e) {
            error = ErrInfo::fromDbError(e);
        } catch (const std::exception &e) {
            error = ErrInfo{5, QString::fromLocal8Bit(e.what()), clsReparteCentros::nombreProducto()};
        }
        const int respuesta = gFunciones->DialogoError(error, 18, kRutina);
        if (respuesta == 4)
            continue;
        return respuesta == 5 ? Siguiente::Seguir : Siguiente::Terminar;
    }
}

struct PosicionesCuenta
{
    qint16 p[6];
};

PosicionesCuenta cargaPosiciones()
{
    ast::CargaDigitosCuenta();
    ast::CargaPosicionesCuenta();
    return PosicionesCuenta{{ast::P1, ast::P2, ast::P3, ast::P4, ast::P5, ast::P6}};
}

// The row of the level table that an account code of `largo` characters
// falls in: 0 for an empty code, 1 for a code of exactly the first level,
// 2 to 6 for "up to" the second to sixth level end, 7 beyond the last.
int filaNivel(qsizetype largo, const PosicionesCuenta &pos)
{
    if (largo == 0)
        return 0;
    if (largo == pos.p[0])
        return 1;
    for (int nivel = 1; nivel < 6; ++nivel) {
        if (largo <= pos.p[nivel])
            return nivel + 1;
    }
    return 7;
}

} // namespace

QString clsReparteCentros::nombreProducto()
{
    return QStringLiteral("reparte-centros");
}

bool clsReparteCentros::writeStyleCSS(const QString &strDirectorio) const
{
    const QString ruta = gFunciones->AgregaBarra(strDirectorio) + QStringLiteral("Style_RezuZEZA.css");
    QString texto;
    for (const char *linea : kHojaEstilo)
        texto += QString::fromUtf8(linea) + kCRLF;
    return Win1252::writeFile(ruta, texto);
}

QString clsReparteCentros::getCabeceraHTML(const QString &Titulo, bool blnWithFrames) const
{
    const QString q2 = QStringLiteral("\"\"");
    QString t = QStringLiteral("<HTML>") + QStringLiteral("<HEAD>");
    t += QStringLiteral("<META NAME=") + q2 + QStringLiteral("; GENERATOR; ") + q2 + QStringLiteral("; CONTENT = ")
         + q2 + nombreProducto() + q2 + QStringLiteral(" > ");
    t += QStringLiteral("<META HTTP-EQUIV=") + q2 + QStringLiteral("Content-Type") + q2 + QStringLiteral("; CONTENT = ")
         + q2 + QStringLiteral("; Text / html; Charset = iso - 8859 - 1; ") + q2 + QStringLiteral(" > ");
    t += QStringLiteral("<!-- Generado por Zavozav ud Ozazovizuvi - ")
         + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral("-->");
    t += QStringLiteral("<TITLE> ") + Titulo + QStringLiteral("</TITLE>");
    t += QStringLiteral("<LINK REL =\"stylesheet\" TYPE=\"text/css\" HREF=\"Style_RezuZEZA.css\" TITLE=\"Style\">");
    t += QStringLiteral("</HEAD>");
    if (!blnWithFrames)
        t += QStringLiteral("<BODY>");
    return t;
}

QString clsReparteCentros::FormatoDigitos(const QString &valor, int ancho)
{
    const QString t = valor.trimmed();
    if (t.isEmpty())
        return valor;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return valor;
    }
    qsizetype inicio = 0;
    while (inicio < t.size() - 1 && t.at(inicio) == QLatin1Char('0'))
        ++inicio;
    return t.mid(inicio).rightJustified(ancho, QLatin1Char('0'));
}

QString clsReparteCentros::ArmaSelect(bool conCCostos, const FiltrosListado &f)
{
    QString condicion;
    const auto agrega = [&condicion](const QString &pieza) {
        condicion += (condicion.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + pieza;
    };
    const QString cierre = QStringLiteral("'");

    if (!f.Fecha_Desde.isEmpty())
        agrega(QStringLiteral("   FECHA>='") + literal(f.Fecha_Desde) + cierre);
    if (!f.Fecha_Hasta.isEmpty())
        agrega(QStringLiteral("  FECHA<='") + literal(f.Fecha_Hasta) + cierre);
    if (!f.Cuenta_Desde.isEmpty())
        agrega(QStringLiteral(" CUENTA>='") + literal(f.Cuenta_Desde) + cierre);
    if (!f.Cuenta_Hasta.isEmpty())
        agrega(QStringLiteral(" CUENTA<='") + literal(f.Cuenta_Hasta) + cierre);
    if (!f.NombreLike.isEmpty()) {
        if (tienePatron(f.NombreLike))
            agrega(QStringLiteral(" NOMBRE LIKE '") + literal(comoPatron(f.NombreLike)) + cierre);
        else
            agrega(QStringLiteral(" NOMBRE = '") + literal(f.NombreLike) + cierre);
    }
    if (!f.Tc_Origen.isEmpty())
        agrega(QStringLiteral("  TC='") + literal(f.Tc_Origen) + cierre);
    if (!f.Suc_Origen.isEmpty())
        agrega(QStringLiteral("  SUCURSAL='") + literal(FormatoDigitos(f.Suc_Origen, 4)) + cierre);
    if (!f.Numero_Origen.isEmpty())
        agrega(QStringLiteral("  NUMERO='") + literal(FormatoDigitos(f.Numero_Origen, 8)) + cierre);
    if (!f.Letra_Origen.isEmpty())
        agrega(QStringLiteral(" LETRA='") + literal(f.Letra_Origen) + cierre);
    if (!f.Usuario.isEmpty()) {
        if (tienePatron(f.Usuario))
            agrega(QStringLiteral(" USUARIO LIKE '") + literal(comoPatron(f.Usuario)) + cierre);
        else
            agrega(QStringLiteral(" Usuario = '") + literal(f.Usuario) + cierre);
    }
    // An empty list would make "IN ()", which no database accepts: it means
    // no business-unit condition, as "''" does.
    if (!f.Uneg.isEmpty() && f.Uneg != QLatin1String("''"))
        agrega(QStringLiteral(" UNEGOCIO IN (") + f.Uneg + QStringLiteral(")"));

    return conCCostos ? kSelectCon + condicion + kOrdenCon : kSelectSin + condicion + kOrdenSin;
}

QString clsReparteCentros::EscapaHTML(const QString &texto)
{
    QString t;
    t.reserve(texto.size());
    for (QChar c : texto) {
        switch (c.unicode()) {
        case '&': t += QStringLiteral("&amp;"); break;
        case '<': t += QStringLiteral("&lt;"); break;
        case '>': t += QStringLiteral("&gt;"); break;
        case '"': t += QStringLiteral("&quot;"); break;
        default: t += c;
        }
    }
    return t;
}

QString clsReparteCentros::ValorEnlace(const QString &valor)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

QString clsReparteCentros::LineaFila(ado::Recordset &rs)
{
    const auto texto = [&rs](const char *columna) { return rs.value(QLatin1String(columna)).toString(); };
    const auto textoNulo = [&rs](const char *columna) {
        return gFunciones->CampoTexto(rs.value(QLatin1String(columna)));
    };

    const QString fecha = texto("Fecha");
    const QString cuenta = texto("Cuenta");
    const QString descripcion = texto("Descripcion");
    const QString tc = texto("TC");
    const QString idComprobante = texto("IdComprobante");
    const QString cabCuenta = textoNulo("CabCuenta");
    const QString detalle = textoNulo("Detalle");
    const QString importe = texto("Importe");
    const QString usuario = textoNulo("Usuario");
    const QString uNegocio = textoNulo("UNegocio").trimmed();
    const QString periodo = texto("Periodo");
    const QString mesOperativo = texto("Mes_Operativo");
    const QString numeroAsiento = texto("numero asiento");
    const QString tipoReg = texto("Tipo_Reg").trimmed();
    const QString moneda = textoNulo("Moneda").trimmed();
    const QString debeHaber = texto("Debe-Haber");
    const QString secuencia = texto("Secuencia");

    const QString celda = QStringLiteral("<TD CLASS=TableRow2>");
    const QString fin = QStringLiteral("</TD>");

    // Link addresses are quoted and their values percent-encoded, so that a
    // value with a blank (a date with its time, a blank letter) or with a
    // character that has a meaning in an address reaches the link handler
    // whole.
    const QString enlaceCpte = QStringLiteral("_TCorigen_") + ValorEnlace(tc) + QStringLiteral("_CpteOrigen_")
                               + ValorEnlace(idComprobante) + QStringLiteral("_Cuenta_") + ValorEnlace(cuenta);
    const QString valores[] = {periodo, mesOperativo, numeroAsiento, tipoReg, cuenta, importe,
                               tc, idComprobante, fecha, moneda, debeHaber, secuencia};
    QString enlaceEdit = QStringLiteral("_EDIT_");
    int marca = 1;
    for (const QString &v : valores)
        enlaceEdit += QStringLiteral("|*%1|").arg(marca++, 2, 10, QLatin1Char('0')) + ValorEnlace(v);
    enlaceEdit += QStringLiteral("|*13|");

    QString t;
    t += celda + EscapaHTML(fecha) + fin;
    t += celda + EscapaHTML(cuenta) + fin;
    t += celda + EscapaHTML(descripcion) + fin;
    t += celda + QStringLiteral("<A HREF=\"") + enlaceCpte + QStringLiteral("\"><B>") + EscapaHTML(tc)
         + QStringLiteral("</B></A>") + fin;
    t += celda + QStringLiteral("<A HREF=\"") + enlaceCpte + QStringLiteral("\"><B>") + EscapaHTML(idComprobante)
         + QStringLiteral("</B></A>") + fin;
    t += celda + EscapaHTML(cabCuenta) + fin;
    t += QStringLiteral("<TD CLASS=TableRow2> ") + EscapaHTML(detalle) + fin;
    t += QStringLiteral("<TD CLASS=TableRow2 align=right>") + EscapaHTML(importe) + fin;
    t += celda + EscapaHTML(usuario) + fin;
    t += celda + EscapaHTML(uNegocio) + fin;
    t += celda + QStringLiteral("<A HREF=\"") + enlaceEdit + QStringLiteral("\"><B> Modificar </B></A>") + fin;
    t += QStringLiteral("</TR>");
    return t;
}

bool clsReparteCentros::writeHTML(const Variant &strNombreArchivo, const Variant &Titulo, const Variant &,
                                  const QString &Fecha_Desde, const QString &Fecha_Hasta,
                                  const QString &Cuenta_Desde, const QString &Cuenta_Hasta,
                                  const QString &NombreLike, const QString &Tc_Origen, const QString &Suc_Origen,
                                  const QString &Numero_Origen, const QString &Letra_Origen, const QList<Variant> &,
                                  const QString &Usuario, const QString &Uneg)
{
    if (m_escribiendo)
        return false;
    m_escribiendo = true;
    struct Fin
    {
        bool &bandera;
        ~Fin() { bandera = false; }
    } fin{m_escribiendo};

    const QString ruta = strNombreArchivo.toString();
    QFile archivo(ruta);
    const auto linea = [&archivo, &ruta](const QString &texto) {
        const QByteArray bytes = Win1252::encode(texto + kCRLF);
        if (!archivo.isOpen() || archivo.write(bytes) != bytes.size())
            throw FalloPaso{ErrInfo{kErrEntradaSalida, QStringLiteral("Error de entrada/salida en el archivo ") + ruta,
                                    nombreProducto()}};
    };
    // Every step but the opening writes into the file; the page is closed
    // (and so keeps what was written) however it ends.
    const auto termina = [&archivo](bool completa) {
        if (archivo.isOpen())
            archivo.close();
        return completa;
    };

    if (paso([&] {
            if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw FalloPaso{ErrInfo{kErrAccesoArchivo,
                                        QStringLiteral("No se puede escribir el archivo ") + ruta + QStringLiteral(": ")
                                            + archivo.errorString(),
                                        nombreProducto()}};
        }) == Siguiente::Terminar)
        return termina(false);

    std::vector<std::function<void()>> cabecera = {
        [&] { linea(getCabeceraHTML(QStringLiteral("RezuZeza"), false)); },
        [&] {
            linea(QStringLiteral("<TABLE Border=0 CellPadding=3 CellSpacing=0 WIDTH=100%><TR CLASS=TableTitulo>"
                                 "<td ALIGN=center >")
                  + Titulo.toString() + QStringLiteral("</td><TD ALIGN=right ></td></TR></TABLE>&nbsp"));
        },
        [&] { linea(QStringLiteral("<TABLE CLASS=TableDetalles WIDTH=100%>")); },
        [&] { linea(QStringLiteral("<TR> ")); },
    };
    for (const char *caption : kCaptions)
        cabecera.push_back([&linea, caption] { linea(QString::fromUtf8(caption)); });
    cabecera.push_back([&] { linea(QStringLiteral("</TR>")); });
    for (const auto &p : cabecera) {
        if (paso(p) == Siguiente::Terminar)
            return termina(false);
    }

    FiltrosListado filtros;
    filtros.Fecha_Desde = Fecha_Desde;
    filtros.Fecha_Hasta = Fecha_Hasta;
    filtros.Cuenta_Desde = Cuenta_Desde;
    filtros.Cuenta_Hasta = Cuenta_Hasta;
    filtros.NombreLike = NombreLike;
    filtros.Tc_Origen = Tc_Origen;
    filtros.Suc_Origen = Suc_Origen;
    filtros.Numero_Origen = Numero_Origen;
    filtros.Letra_Origen = Letra_Origen;
    filtros.Usuario = Usuario;
    filtros.Uneg = Uneg;
    pSelect = ArmaSelect(VerConCCostos && VerConCCostos(), filtros);

    // The data class reports its own failures; a query it could not open
    // lists nothing.
    ado::Recordset rs;
    QString sentencia = pSelect;
    gDB->AbrirRecordset(sentencia, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);

    if (rs.State() == ado::adStateOpen) {
        bool quedan = true;
        while (quedan) {
            if (paso([&] { quedan = !rs.Eof(); }) == Siguiente::Terminar)
                return termina(false);
            if (!quedan)
                break;
            QCoreApplication::processEvents();
            if (paso([&] { linea(QStringLiteral("<TR>")); }) == Siguiente::Terminar)
                return termina(false);
            if (paso([&] { linea(LineaFila(rs)); }) == Siguiente::Terminar)
                return termina(false);
            bool movido = false;
            if (paso([&] {
                    rs.MoveNext();
                    movido = true;
                }) == Siguiente::Terminar)
                return termina(false);
            // A row that cannot be left ends the list rather than looping.
            if (!movido)
                break;
        }
        gDB->CierraRecordset(rs);
    }

    if (paso([&] { linea(QStringLiteral("</TABLE>")); }) == Siguiente::Terminar)
        return termina(false);
    if (paso([&] { linea(QStringLiteral("</body></html>")); }) == Siguiente::Terminar)
        return termina(false);
    bool cerrado = false;
    paso([&] {
        archivo.close();
        if (archivo.error() != QFileDevice::NoError)
            throw FalloPaso{ErrInfo{kErrEntradaSalida, QStringLiteral("Error de entrada/salida en el archivo ") + ruta,
                                    nombreProducto()}};
        cerrado = true;
    });
    return cerrado;
}

QString clsReparteCentros::ObtenerColorNivel(const QString &Cuenta) const
{
    static const char *const colores[] = {"#f9aba9", "#f9aba9", "#f0aaa8", "#f0bab7",
                                          "#f0cac6", "#ffcac4", "#ffcac3", "#f0cac0"};
    return QString::fromLatin1(colores[filaNivel(Cuenta.size(), cargaPosiciones())]);
}

qint16 clsReparteCentros::ObtenerProximaCuenta(const QString &Cuenta) const
{
    const PosicionesCuenta pos = cargaPosiciones();
    const qint16 proxima[] = {pos.p[0], pos.p[1], pos.p[2], pos.p[3], pos.p[4], pos.p[5], pos.p[5], pos.p[5]};
    return proxima[filaNivel(Cuenta.size(), pos)];
}

qint16 clsReparteCentros::ObtenerAnteriorCuenta(const QString &Cuenta) const
{
    const PosicionesCuenta pos = cargaPosiciones();
    const qint16 anterior[] = {0, 0, pos.p[0], pos.p[1], pos.p[2], pos.p[3], pos.p[4], pos.p[5]};
    return anterior[filaNivel(Cuenta.size(), pos)];
}

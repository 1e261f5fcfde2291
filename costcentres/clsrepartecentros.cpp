#include "costcentres/clsrepartecentros.h"

#include "data/db_dll.h"
#include "data/literalsql.h"
#include "pages/clsrezuzeza_htm.h"
#include "pages/lineahtml.h"
#include "pages/paginahtml.h"
#include "platform/db/adoconst.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "platform/lib/safefile.h"
#include "platform/lib/componentes.h"
#include "platform/lib/errinfo.h"
#include "platform/text/currency.h"
#include "platform/text/regional.h"
#include "platform/text/win1252.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/pendingevents.h"
#include "printing/ast.h"

#include <QDate>
#include <QFile>

#include <algorithm>
#include <exception>
#include <functional>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
// Data rows are written to the page in stretches of about this size.
constexpr qsizetype kTramoPagina = 64 * 1024;

// Error numbers of the file statements, as the error dialog shows them.
constexpr qint32 kErrAccesoArchivo = 75;
constexpr qint32 kErrEntradaSalida = 57;

// The list's own row classes, right after the detail pages' ".TableRow" rule.
const char *const kFilasLista[] = {
    ".TableRow2{ background: #EEEEEE; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    ".TableRow3{ background: #FFAAAA ; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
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
    return LiteralSQL::Interior(valor);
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

enum class Siguiente { Seguir, Terminar };

// Runs one step of the page under the page writers' error dialog: the
// operator repeats it, goes on with the next step or ends the page.
// The step is handed on by reference: the list runs several for every row.
template <class Accion>
Siguiente paso(const Accion &accion)
{
    return PaginaHTML::Paso(std::cref(accion)) == Pasos::Resultado::Abandonado ? Siguiente::Terminar
                                                                                : Siguiente::Seguir;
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
    const QString carpeta = gFunciones->AgregaBarra(strDirectorio);
    if (carpeta.isEmpty())
        return false;
    QString texto;
    for (const QString &linea : clsRezuZeza_HTM::lineasHojaEstilo()) {
        texto += linea + kCRLF;
        if (linea.startsWith(QLatin1String(".TableRow{"))) {
            for (const char *fila : kFilasLista)
                texto += QString::fromUtf8(fila) + kCRLF;
        }
    }
    return Win1252::writeFile(carpeta + clsRezuZeza_HTM::nombreHojaEstilo(), texto);
}

QString clsReparteCentros::getCabeceraHTML(const QString &Titulo, bool blnWithFrames) const
{
    return clsRezuZeza_HTM::cabecera(Titulo, blnWithFrames, QDate::currentDate());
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
            agrega(QStringLiteral(" NOMBRE LIKE ") + LiteralSQL::PatronLike(comoPatron(f.NombreLike)));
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
            agrega(QStringLiteral(" USUARIO LIKE ") + LiteralSQL::PatronLike(comoPatron(f.Usuario)));
        else
            agrega(QStringLiteral(" Usuario = '") + literal(f.Usuario) + cierre);
    }
    // An empty list would make "IN ()", which no database accepts: it means
    // no business-unit condition, as "''" does.
    if (!f.Uneg.isEmpty() && f.Uneg != QLatin1String("''"))
        agrega(QStringLiteral(" UNEGOCIO IN (") + f.Uneg + QStringLiteral(")"));

    return conCCostos ? kSelectCon + condicion + kOrdenCon : kSelectSin + condicion + kOrdenSin;
}

namespace {

// The columns a data row reads, by name; their positions are looked up once
// per list.
const char *const kColumnasFila[] = {"Fecha",   "Cuenta",      "Descripcion",    "TC",       "IdComprobante",
                                     "CabCuenta", "Detalle",   "Importe",        "Usuario",  "UNegocio",
                                     "Periodo", "Mes_Operativo", "numero asiento", "Tipo_Reg", "Moneda",
                                     "Debe-Haber", "Secuencia"};
enum ColumnaFila {
    cFecha, cCuenta, cDescripcion, cTC, cIdComprobante, cCabCuenta, cDetalle, cImporte, cUsuario, cUNegocio,
    cPeriodo, cMesOperativo, cNumeroAsiento, cTipoReg, cMoneda, cDebeHaber, cSecuencia, kColumnasPorFila
};

struct PosicionesFila
{
    int pos[kColumnasPorFila];
    bool completas = false;
    // The rows come sorted by date: the date's text is made once per date.
    Variant ultimaFecha;
    QString ultimaFechaTexto;

    explicit PosicionesFila(const ado::Recordset &rs)
    {
        completas = true;
        for (int i = 0; i < kColumnasPorFila; ++i) {
            pos[i] = rs.indexOf(QLatin1String(kColumnasFila[i]));
            completas = completas && pos[i] >= 0;
        }
    }
};

// The current row of the list query as one line of the page, after the
// first `usado` bytes of `salida` (see LineaHTML).
void escribeFila(ado::Recordset &rs, PosicionesFila &posiciones, QByteArray &salida, qsizetype &usado)
{
    // Each value is looked up once per row; by name, when a column is
    // missing, as the row comes to it.
    const Variant *valores[kColumnasPorFila] = {};
    if (posiciones.completas) {
        if (const Variant *fila = rs.currentValues()) {
            for (int c = 0; c < kColumnasPorFila; ++c)
                valores[c] = fila + posiciones.pos[c];
        } else {
            for (int c = 0; c < kColumnasPorFila; ++c)
                valores[c] = &rs.value(posiciones.pos[c]);
        }
    }
    const auto valor = [&](ColumnaFila c) -> const Variant & {
        if (!valores[c])
            valores[c] = &rs.value(QLatin1String(kColumnasFila[c]));
        return *valores[c];
    };
    // A value's text: a text value is read where it stands, any other made
    // into a text of the row's own.
    QString propios[kColumnasPorFila];
    char16_t textoMoneda[Currency::kMaxChars];
    const auto texto = [&](ColumnaFila c) -> QStringView {
        const Variant &v = valor(c);
        if (const QString *s = v.stringIf())
            return *s;
        // The amount, in nearly every row, without a text of its own.
        if (const Currency *m = v.currencyIf(); m && c == cImporte)
            return QStringView(textoMoneda, m->toChars(textoMoneda, Regional::current()));
        propios[c] = v.toString();
        return propios[c];
    };
    // A Null gives an empty text, as the component library's field text does.
    const auto textoNulo = texto;

    const Variant &valorFecha = valor(cFecha);
    if (!(valorFecha == posiciones.ultimaFecha)) {
        posiciones.ultimaFecha = valorFecha;
        posiciones.ultimaFechaTexto = valorFecha.toString();
    }
    const QStringView fecha = posiciones.ultimaFechaTexto;
    const QStringView cuenta = texto(cCuenta);
    const QStringView descripcion = texto(cDescripcion);
    const QStringView tc = texto(cTC);
    const QStringView idComprobante = texto(cIdComprobante);
    const QStringView cabCuenta = textoNulo(cCabCuenta);
    const QStringView detalle = textoNulo(cDetalle);
    const QStringView importe = texto(cImporte);
    const QStringView usuario = textoNulo(cUsuario);
    const QStringView uNegocio = textoNulo(cUNegocio).trimmed();
    // Whole numbers of the key go into the edit link without a text of
    // their own.
    const auto esEntero = [&](ColumnaFila c) {
        const Variant::Type t = valor(c).type();
        return t == Variant::Type::Integer || t == Variant::Type::Long || t == Variant::Type::LongLong;
    };
    const bool clavesEnteras = esEntero(cPeriodo) && esEntero(cMesOperativo) && esEntero(cNumeroAsiento)
                               && esEntero(cSecuencia);
    const auto textoClave = [&](ColumnaFila c) { return clavesEnteras ? QStringView() : texto(c); };
    const QStringView periodo = textoClave(cPeriodo);
    const QStringView mesOperativo = textoClave(cMesOperativo);
    const QStringView numeroAsiento = textoClave(cNumeroAsiento);
    const QStringView tipoReg = texto(cTipoReg).trimmed();
    const QStringView moneda = textoNulo(cMoneda).trimmed();
    const QStringView debeHaber = texto(cDebeHaber);
    const QStringView secuencia = textoClave(cSecuencia);

    // The row is written in one go into room for all of it: its literals
    // (about 530 bytes), its four whole numbers, and each value at its widest
    // as many times as the row writes it (four at most: the account, the
    // voucher type and the voucher are in both voucher links, the edit link
    // and a text).
    using L = LineaHTML;
    constexpr qsizetype kLiterales = 1024;
    const QStringView valoresFila[] = {fecha,   cuenta,  descripcion, tc,           idComprobante, cabCuenta,
                                       detalle, importe, usuario,     uNegocio,     periodo,       mesOperativo,
                                       numeroAsiento,    tipoReg,     moneda,       debeHaber,     secuencia};
    qsizetype unidades = 0;
    for (const QStringView v : valoresFila)
        unidades += v.size();
    LineaHTML f(salida, usado);
    char *p = f.reserva(kLiterales + 4 * L::kMaxEntero + 4 * unidades * std::max(L::kMaxTexto, L::kMaxEnlace));

    // Link addresses are quoted and their values percent-encoded, so that a
    // value with a blank (a date with its time, a blank letter) or with a
    // character that has a meaning in an address reaches the link handler
    // whole.
    const auto dato = [](char *q, QStringView v) {
        q = L::escribeLiteral(q, "<TD CLASS=TableRow2>");
        q = L::escribeTexto(q, v);
        return L::escribeLiteral(q, "</TD>");
    };
    const auto comprobante = [&](char *q, QStringView textoEnlace) {
        q = L::escribeLiteral(q, "<TD CLASS=TableRow2><A HREF=\"_TCorigen_");
        q = L::escribeEnlace(q, tc);
        q = L::escribeLiteral(q, "_CpteOrigen_");
        q = L::escribeEnlace(q, idComprobante);
        q = L::escribeLiteral(q, "_Cuenta_");
        q = L::escribeEnlace(q, cuenta);
        q = L::escribeLiteral(q, "\"><B>");
        q = L::escribeTexto(q, textoEnlace);
        return L::escribeLiteral(q, "</B></A></TD>");
    };

    p = dato(p, fecha);
    p = dato(p, cuenta);
    p = dato(p, descripcion);
    p = comprobante(p, tc);
    p = comprobante(p, idComprobante);
    p = dato(p, cabCuenta);
    p = L::escribeLiteral(p, "<TD CLASS=TableRow2> ");
    p = L::escribeTexto(p, detalle);
    p = L::escribeLiteral(p, "</TD><TD CLASS=TableRow2 align=right>");
    p = L::escribeTexto(p, importe);
    p = L::escribeLiteral(p, "</TD>");
    p = dato(p, usuario);
    p = dato(p, uNegocio);

    static const char kMarcas[][6] = {"|*01|", "|*02|", "|*03|", "|*04|", "|*05|", "|*06|",
                                      "|*07|", "|*08|", "|*09|", "|*10|", "|*11|", "|*12|"};
    const QStringView textosEnlace[] = {periodo, mesOperativo, numeroAsiento, tipoReg, cuenta,    importe,
                                        tc,      idComprobante, fecha,        moneda,  debeHaber, secuencia};
    p = L::escribeLiteral(p, "<TD CLASS=TableRow2><A HREF=\"_EDIT_");
    const ColumnaFila claves[] = {cPeriodo, cMesOperativo, cNumeroAsiento, kColumnasPorFila, kColumnasPorFila,
                                  kColumnasPorFila, kColumnasPorFila, kColumnasPorFila, kColumnasPorFila,
                                  kColumnasPorFila, kColumnasPorFila, cSecuencia};
    for (int k = 0; k < 12; ++k) {
        p = L::escribeLiteral(p, kMarcas[k]);
        if (clavesEnteras && claves[k] != kColumnasPorFila)
            p = L::escribeEntero(p, valor(claves[k]).toLongLong());
        else
            p = L::escribeEnlace(p, textosEnlace[k]);
    }
    f.toma(L::escribeLiteral(p, "|*13|\"><B> Modificar </B></A></TD></TR>"));
}

} // namespace

QString clsReparteCentros::ValorEnlace(const QString &valor)
{
    QByteArray bytes;
    {
        LineaHTML f(bytes);
        f.enlace(valor);
    }
    return QString::fromLatin1(bytes);
}

QString clsReparteCentros::LineaFila(ado::Recordset &rs)
{
    QByteArray bytes;
    qsizetype usado = 0;
    PosicionesFila posiciones(rs);
    escribeFila(rs, posiciones, bytes, usado);
    bytes.truncate(usado);
    return Win1252::decode(bytes);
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
    QFile archivo;
    const auto escribe = [&archivo, &ruta](QByteArrayView bytes) {
        if (!archivo.isOpen() || archivo.write(bytes.data(), bytes.size()) != bytes.size())
            throw FalloPagina(ErrInfo{kErrEntradaSalida, QStringLiteral("Error de entrada/salida en el archivo ") + ruta,
                                    nombreProducto()});
    };
    // The data rows gather in the first `usado` bytes of `cuerpo` and go to
    // the file a stretch at a time; the room for a stretch and the row that
    // ends it is taken once, and grows only for a row that needs more.
    QByteArray cuerpo;
    qsizetype usado = 0;
    const auto vuelca = [&] {
        if (usado > 0) {
            escribe(QByteArrayView(cuerpo.constData(), usado));
            usado = 0;
        }
    };
    const auto linea = [&](const QString &texto) {
        vuelca();
        escribe(Win1252::encodeHtml(texto + kCRLF));
    };
    // Every step but the opening writes into the file; the page is closed
    // (and so keeps what was written) however it ends.
    // The page is written over the old one in place, and what is left of
    // the old one cut off at the end: cheaper than emptying the file first.
    const auto corta = [&archivo] { return archivo.flush() && archivo.resize(archivo.pos()); };
    const auto termina = [&](bool completa) {
        if (archivo.isOpen()) {
            try {
                vuelca();
            } catch (const FalloPagina &) {
            }
            corta();
            archivo.close();
        }
        return completa;
    };

    if (paso([&] {
            // Never through a link planted at the page's name.
            QString motivo;
            if (!SafeFile::open(archivo, ruta, QIODevice::ReadWrite, &motivo))
                throw FalloPagina(ErrInfo{kErrAccesoArchivo,
                                          QStringLiteral("No se puede escribir el archivo ") + ruta + QStringLiteral(": ")
                                              + motivo,
                                          nombreProducto()});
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
    // The rows are read as the page takes them, without a copy of the whole
    // list.
    ado::Recordset rs;
    rs.setCursorLocation(ado::adUseServer);
    QString sentencia = pSelect;
    gDB->AbrirRecordset(sentencia, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);

    if (rs.State() == ado::adStateOpen) {
        PosicionesFila posiciones(rs);
        cuerpo.resize(kTramoPagina + 16 * 1024);
        PendingEvents eventos;
        bool quedan = true;
        while (quedan) {
            if (paso([&] { quedan = !rs.Eof(); }) == Siguiente::Terminar)
                return termina(false);
            if (!quedan)
                break;
            // Pending window events run between rows; a few milliseconds
            // apart is soon enough for the window and costs the list little.
            eventos.letRun();
            // Ended from a dialog meanwhile: no further row is read or
            // written.
            if (ui::ProgramEnded()) {
                archivo.close();
                return false;
            }
            if (paso([&] { LineaHTML(cuerpo, usado).literal("<TR>\r\n"); }) == Siguiente::Terminar)
                return termina(false);
            if (paso([&] {
                    // A row goes into the page whole or not at all.
                    const qsizetype antes = usado;
                    try {
                        escribeFila(rs, posiciones, cuerpo, usado);
                    } catch (...) {
                        usado = antes;
                        throw;
                    }
                    LineaHTML(cuerpo, usado).literal("\r\n");
                    if (usado >= kTramoPagina)
                        vuelca();
                }) == Siguiente::Terminar)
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
        const bool cortado = corta();
        archivo.close();
        if (!cortado || archivo.error() != QFileDevice::NoError)
            throw FalloPagina(ErrInfo{kErrEntradaSalida, QStringLiteral("Error de entrada/salida en el archivo ") + ruta,
                                    nombreProducto()});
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

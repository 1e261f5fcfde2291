#include "startup/configuracion.h"

#include "data/db_dll.h"
#include "data/literalsql.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/lib/pasos.h"
#include "platform/ui/dialogs.h"
#include "startup/errorreporter.h"
#include "startup/modglobal.h"
#include "startup/utilidades.h"

#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

bool gMostrarStockenConsultas = false;
QString gTituloClientes;
QString gTituloProveedores;
QString gRutaDocTareas;
bool gExigeClaveConsultaLikeArticulos = false;
bool gUsaConsultaLike = false;
bool gUsaMultilesMonedas = false;
bool gUsaFacturaProforma = false;
bool gUsaCCosto = false;
bool gUsaStkStockUdKg = false;
QString gUnidadMedidaM3;
QString gUnidadMedidaBL;
QString gUnidadMedidaKG;
bool gRazonSocialPorUneg = false;
bool gValidaCodigoBarra = false;
bool gModuloOrdenDeTrabajo = false;
bool gVModificaCPrecio = false;
bool gCModificaCPrecio = false;
bool gMaderera = false;
QString gMadTiras;
QString gMadP2;
QString gMadML;
QString gMadM2;
QString gMadHojas;
QString gMadMLP2;
QString gMadM2P2;
QString gMadMLM2;
QString gCuentaCtroDist;
Currency gMaxDto;
Currency gMaxDtoProforma;
bool gPideClaveStockNeg = false;
bool gPideClaveMarkUpBase = false;
bool gPideClaveLimiteCredito = false;
bool gSSBloqueoActivo = false;
bool gUtilizarFechaDia = false;
bool gAsignacionAutomaticaDeLoteING = false;
bool gAsignacionAutomaticaDeLoteINGOP = false;
qint16 gCondIvaEmpresa = 0;
QString gTopDefault;

namespace {

const QString kTablaPorDefecto = QStringLiteral("TA_CONFIGURACION");

// VB-style error numbers for failures that are not the database's.
constexpr qint32 kErrLlamadaNoValida = 5;
constexpr qint32 kErrDesbordamiento = 6;

using Pasos::intenta;

// The current error of a failed step, as the error dialogs receive it.
ErrInfo errorActual(const std::exception &e)
{
    if (dynamic_cast<const std::overflow_error *>(&e))
        return ErrInfo{kErrDesbordamiento, QString::fromUtf8(e.what()), AppPaths::executableName()};
    return Pasos::errorDe(e, kErrLlamadaNoValida, AppPaths::executableName());
}

// The settings read of Cfg and CfgQV on one connection.
QString leeConfiguracion(DB_Dll &db, const QString &clave, QString &valorAux, const QString &rutina)
{
    QString resultado;
    QString sql;
    ado::Recordset rs;
    bool sinFila = true;
    bool salio = false;

    const std::vector<std::function<void()>> pasos = {
        [&] {
            if (gTablaConfiguracion.trimmed().isEmpty())
                gTablaConfiguracion = kTablaPorDefecto;
        },
        [&] {
            sql = QStringLiteral("SELECT VALOR, valoraux FROM ") + gTablaConfiguracion
                + QStringLiteral(" with(nolock)  WHERE CLAVE = '") + LiteralSQL::Interior(clave.trimmed())
                + QStringLiteral("'");
        },
        [&] {
            const QString k = clave.trimmed();
            if (k.compare(QLatin1String("[FECHA DESDE]"), Qt::CaseInsensitive) == 0
                || k.compare(QLatin1String("[FECHA HASTA]"), Qt::CaseInsensitive) == 0)
                sql = sql.toUpper();
        },
        [&] { db.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true); },
        // A failed test that the operator ignores counts as "no row".
        [&] { sinFila = rs.BOF(); },
        [&] {
            if (sinFila) {
                resultado = QStringLiteral(" ");
                valorAux.clear();
            } else {
                resultado = gFunciones->CampoTexto(rs.value(QStringLiteral("Valor")));
            }
        },
        [&] {
            if (!sinFila)
                valorAux = gFunciones->CampoTexto(rs.value(QStringLiteral("ValorAux")));
        },
        [&] { db.CierraRecordset(rs); },
        [&] {
            if (clave.compare(QLatin1String("THEME"), Qt::CaseInsensitive) == 0 && resultado.trimmed().isEmpty())
                resultado = QStringLiteral("1");
        },
    };

    // Ignore goes on with the next step; any other answer leaves.
    for (const auto &paso : pasos) {
        const Pasos::Resultado r = Pasos::ejecutaPaso(paso, errorActual, [&](const ErrInfo &error) {
            if (InformaError(error, std::nullopt, rutina) == ui::vbIgnore)
                return Pasos::Accion::Seguir;
            db.CierraRecordset(rs);
            salio = true;
            return Pasos::Accion::Salir;
        });
        if (r == Pasos::Resultado::Abandonado)
            break;
    }
    return salio ? QString() : resultado;
}

// The settings write of GrabaDfg and GrabaCfgQV on one connection.
void grabaConfiguracion(DB_Dll &db, const QString &clave, const Variant &valor, const QString &valorAux,
                        bool politicaNegocio, const QString &grupo, bool recorta)
{
    // A write before any read would otherwise go to a table without a name.
    const QString tabla = gTablaConfiguracion.trimmed().isEmpty() ? kTablaPorDefecto : gTablaConfiguracion;
    // Looked up by the key as it is stored: with its leading blanks the row
    // would be missed and the new one refused as a duplicate.
    QString sql = QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" with(nolock)  WHERE CLAVE = '")
        + LiteralSQL::Interior(clave.trimmed()) + QStringLiteral("'");
    ado::Recordset rs;
    FuncionesGenerales &f = *gFunciones;

    intenta([&] { db.AbrirRecordset(sql, rs, &db.gCnn, ado::adOpenDynamic, ado::adLockOptimistic, -1, true); });
    intenta([&] {
        if (rs.BOF())
            rs.AddNew();
        else
            rs.MoveFirst();
    });
    intenta([&] { rs.field(QStringLiteral("Grupo")) = Variant(f.CampoTexto(Variant(grupo))); });
    intenta([&] { rs.field(QStringLiteral("Clave")) = Variant(f.CampoTexto(Variant(clave.trimmed().toUpper()))); });
    intenta([&] {
        const QString texto = f.CampoTexto(valor);
        rs.field(QStringLiteral("Valor")) = Variant(recorta ? texto.trimmed() : texto);
    });
    // The flag goes in as a Boolean, which every engine's bit column takes.
    intenta([&] { rs.field(QStringLiteral("PoliticaNegocio")) = Variant(politicaNegocio); });
    intenta([&] {
        if (!valorAux.isEmpty())
            rs.field(QStringLiteral("ValorAux")) = Variant(valorAux.trimmed());
    });
    intenta([&] { rs.Update(); });
    db.CierraRecordset(rs);
}

// --- conversions of the settings load ---------------------------------------

bool esSI(const QString &valor)
{
    return valor.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

bool noEsNO(const QString &valor)
{
    return valor.trimmed().compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0;
}

bool bandera(const QString &valor)
{
    if (valor.trimmed().isEmpty())
        return false;
    return valor.compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0;
}

// The whole number of a setting; the global keeps its value when the number
// does not fit in 16 bits.
void enteroEn(qint16 &global, const QString &valor)
{
    if (const std::optional<qint16> n = Entero16(NumeroInicial(valor)))
        global = *n;
}

// A colour: the amount rounded to a whole 32-bit number; the global keeps its
// value when it does not fit.
void colorEn(qint32 &global, const QString &valor)
{
    const qint64 n = gFunciones->TextoANumero(valor).rounded(0).toInt();
    if (n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max())
        global = static_cast<qint32>(n);
}

QString lee(const char *clave)
{
    QString aux;
    return Cfg(QString::fromLatin1(clave), aux);
}

bool esProgramaDeVentas()
{
    const QString propio = AppPaths::executableName();
    for (const QString &nombre : ProgramasVentas()) {
        if (nombre.compare(propio, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The user row: business unit and the pro-forma right.
void cargaUsuario()
{
    ado::Recordset rs;
    QString sql = QStringLiteral("SELECT * FROM ta_usuarios with(nolock)  WHERE Nombre = '")
        + LiteralSQL::Interior(gUsuarioLogeado) + QStringLiteral("'");
    bool conFila = false;
    intenta([&] {
        gDB->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
        conFila = !rs.BOF();
    });
    if (conFila) {
        intenta([&] { gUNegocio = gFunciones->CampoTexto(rs.value(QStringLiteral("UNegocio"))); });
        intenta([&] {
            if (!gUsaFacturaProforma)
                return;
            const Variant ver = rs.value(QStringLiteral("verproforma"));
            if (ver.isNull())
                throw std::invalid_argument("verproforma nulo");
            gUsaFacturaProforma = ver.toBool();
        });
    }
    intenta([&] { gDB->CierraRecordset(rs); });
    if (gUNegocio.isEmpty())
        gUNegocio = QStringLiteral("   1");
}

} // namespace

QString Cfg(const QString &clave, QString &valorAux)
{
    if (!gDB->gOpenFlag)
        return QString();
    return leeConfiguracion(*gDB, clave, valorAux, QStringLiteral("Cfg"));
}

QString Cfg(const QString &clave)
{
    QString aux;
    return Cfg(clave, aux);
}

QString CfgQV(const QString &clave, QString &valorAux)
{
    return leeConfiguracion(*gDBEstadisticas, clave, valorAux, QStringLiteral("CfgQV"));
}

QString CfgQV(const QString &clave)
{
    QString aux;
    return CfgQV(clave, aux);
}

void GrabaDfg(const QString &clave, const Variant &valor, const QString &valorAux, bool politicaNegocio,
              const QString &grupo, bool recorta)
{
    grabaConfiguracion(*gDB, clave, valor, valorAux, politicaNegocio, grupo, recorta);
}

void GrabaCfgQV(const QString &clave, const Variant &valor, const QString &valorAux, bool politicaNegocio,
                const QString &grupo, bool recorta)
{
    grabaConfiguracion(*gDBEstadisticas, clave, valor, valorAux, politicaNegocio, grupo, recorta);
}

QStringList ProgramasVentas()
{
    const QString lista = gArchivoIni->LeeIni(QStringLiteral("KRELMAT.INI"), QStringLiteral("Instalacion"),
                                              QStringLiteral("ProgramasVentas"), QString());
    QStringList nombres;
    for (QString nombre : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        nombre = nombre.trimmed();
        if (nombre.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
            nombre.chop(4);
        if (!nombre.isEmpty())
            nombres << nombre;
    }
    return nombres;
}

void CargaConfiguracion(const QString &carpeta)
{
    gTablaConfiguracion = QStringLiteral("ta_configuracion");
    gMostrarStockenConsultas = esSI(lee("MostrarStockenConsultas"));
    gTituloClientes = lee("TituloClientes").trimmed();
    gTituloProveedores = lee("TituloProveedores").trimmed();
    gRutaDocTareas = carpeta + QStringLiteral("QVDOCTareas.qvn");
    gExigeClaveConsultaLikeArticulos = esSI(lee("EXIGECLAVECONSULTALIKEARTICULOS"));
    gUsaConsultaLike = esSI(lee("UsaConsultaLike"));
    gCantidadDecimales = lee("CantidadDecimales");
    gSSConfidencialidad = esSI(lee("SS_CONFIDENCIALIDAD"));
    if (esProgramaDeVentas() && NumeroInicial(lee("CantidadDecimalesVentas")) > 0)
        gCantidadDecimales = lee("CantidadDecimalesVentas");
    gUsaMultilesMonedas = esSI(lee("UsaMultilesMonedas"));
    gUsaFacturaProforma = esSI(lee("UsaFacturaProforma"));
    gUsaCCosto = esSI(lee("USACCOSTO"));
    gUsaStkStockUdKg = esSI(lee("USA_STK_STOCK_UDKG"));
    cargaUsuario();
    gUnidadMedidaM3 = lee("UNIDADDEMEDIDA_M3").trimmed();
    gUnidadMedidaBL = lee("UNIDADDEMEDIDA_BL").trimmed();
    gUnidadMedidaKG = lee("UNIDADDEMEDIDA_KG").trimmed();
    enteroEn(gPeriodo, lee("PERIODO"));
    gRazonSocialPorUneg = esSI(lee("RazonSocialPorUneg").trimmed());
    gValidaCodigoBarra = esSI(lee("VALIDACODIGOBARRA").trimmed());
    colorEn(gCFondo, lee("CFondo"));
    colorEn(gCLetra, lee("CLetra"));
    // No back colour means cyan; no text colour stays black.
    if (gCFondo == 0)
        gCFondo = 0xFFFF00;
    gModuloOrdenDeTrabajo = noEsNO(lee("ModuloOrdenDeTrabajo"));
    gVModificaCPrecio = bandera(lee("V_ModificaCPrecio"));
    gCModificaCPrecio = bandera(lee("C_ModificaCPrecio"));
    gMaderera = bandera(lee("MADERERA"));
    gMadTiras = lee("MAD_TIRAS").trimmed();
    gMadP2 = lee("MAD_P2").trimmed();
    gMadML = lee("MAD_ML").trimmed();
    gMadM2 = lee("MAD_M2").trimmed();
    gMadHojas = lee("MAD_HOJAS").trimmed();
    gMadMLP2 = lee("MAD_ML_P2").trimmed();
    gMadM2P2 = lee("MAD_M2_P2").trimmed();
    gMadMLM2 = lee("MAD_ML_M2").trimmed();
    gCuentaCtroDist = lee("CuentaCtroDist").trimmed();
    gMaxDto = gFunciones->TextoANumero(lee("MaxDto").trimmed());
    gMaxDtoProforma = gFunciones->TextoANumero(lee("MaxDtoProforma").trimmed());
    gPideClaveStockNeg = bandera(lee("PideClave_StockNeg"));
    gPideClaveMarkUpBase = bandera(lee("PideClave_MarkUpBase"));
    gPideClaveLimiteCredito = bandera(lee("PideClave_LimiteCredito"));
    gSSBloqueoActivo = esSI(lee("SS_BloqueoActivo"));
    gUtilizarFechaDia = esSI(lee("UTILIZARFECHADIA"));
    gAsignacionAutomaticaDeLoteING = esSI(lee("AsignacionAutomaticaDeLoteING"));
    gAsignacionAutomaticaDeLoteINGOP = esSI(lee("AsignacionAutomaticaDeLoteINGOP"));
    enteroEn(gCondIvaEmpresa, lee("CONDIVAEMPRESA"));
    if (gCondIvaEmpresa == 0)
        enteroEn(gCondIvaEmpresa, lee("CONDIVA"));
    if (gCondIvaEmpresa == 0)
        gCondIvaEmpresa = 1;
    gTopDefault = lee("Top_Default");
    if (gTopDefault.trimmed().isEmpty())
        gTopDefault = QStringLiteral("1000");
}

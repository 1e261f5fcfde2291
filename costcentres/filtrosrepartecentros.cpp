#include "costcentres/filtrosrepartecentros.h"

#include "data/db_dll.h"
#include "data/literalsql.h"
#include "lookup/def_qconsulta.h"
#include "lookup/lib_clscons3.h"
#include "platform/db/recordset.h"
#include "platform/db/tsqldates.h"
#include "platform/lib/componentes.h"
#include "startup/utilidades.h"

#include <QStringList>

#include <exception>

namespace {

bool igual(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The value the last lookup returned, as text.
QString valorDevuelto()
{
    return gConsulta->ValorDevuelto.toString();
}

} // namespace

const FiltrosReparteCentros::Campo FiltrosReparteCentros::kCampos[kCantidadCampos] = {
    {"Fecha_DESDE", "FECHA", 10, 975, 150, 1035, true},
    {"Fecha_HASTA", "FECHA", 10, 2925, 150, 1035, true},
    {"CUENTA_Desde", "Ma_cuentas", 15, 975, 405, 1305, true},
    {"CUENTA_hasta", "Ma_cuentas", 15, 2925, 405, 1305, true},
    {"tc_origen", "vt_ta_cpte", 15, 975, 690, 630, true},
    {"suc_origen", "", 15, 2340, 690, 480, true},
    {"numero_origen", "", 15, 2820, 690, 1125, true},
    {"letra_origen", "", 15, 3960, 690, 270, true},
    {"Usuario", "ta_usuarios", 50, 975, 960, 3255, true},
    {"CCosto", "TA_CCOSTO", 4, 1410, 855, 570, false},
    {"UNeg", "V_TA_UNIDADNEGOCIO", 50, 975, 1245, 3285, true},
};

QString FiltrosReparteCentros::ListaUNegocio(const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return QStringLiteral("''");
    QStringList literales;
    for (const QString &codigo : texto.split(QLatin1Char(','))) {
        // Business units are stored right-aligned in four characters: the
        // typed "1" must find "   1".
        literales << QStringLiteral("'") + LiteralSQL::Interior(gFunciones->FormateaCodigo(codigo, 4))
                         + QStringLiteral("'");
    }
    return literales.join(QLatin1Char(','));
}

FiltrosListado FiltrosReparteCentros::LeeFiltros(const std::function<QString(const QString &)> &textoCampo)
{
    const auto campo = [&textoCampo](const char *nombre) { return textoCampo(QLatin1String(nombre)).trimmed(); };
    FiltrosListado f;
    f.Fecha_Desde = campo("Fecha_desde");
    f.Fecha_Hasta = campo("fecha_hasta");
    f.Cuenta_Desde = campo("Cuenta_desde");
    f.Cuenta_Hasta = campo("Cuenta_hasta");
    f.NombreLike.clear();
    f.Tc_Origen = campo("tc_origen");
    f.Suc_Origen = campo("suc_origen");
    f.Numero_Origen = campo("numero_origen");
    f.Letra_Origen = campo("letra_origen");
    f.Usuario = campo("Usuario");
    f.Uneg = ListaUNegocio(textoCampo(QStringLiteral("UNeg")));
    return f;
}

FiltrosReparteCentros::Validacion FiltrosReparteCentros::ValidaCampo(const QString &dataField, const QString &texto)
{
    Validacion v;
    v.texto = texto;
    try {
        const QString valor = texto.trimmed();
        if (igual(dataField, "CUENTA_desde") || igual(dataField, "CUENTA_hasta")) {
            if (!valor.isEmpty()) {
                QString cuenta = valor;
                bool porCodigoOpcional = false;
                ado::Recordset rs;
                const bool existe = ExisteCuenta(cuenta, &rs, true, &porCodigoOpcional);
                gDB->CierraRecordset(rs);
                if (existe) {
                    v.texto = cuenta;
                } else {
                    v.invalido = true;
                    v.mensaje = QStringLiteral("La cuenta ingresada es inexistente.");
                }
            }
        } else if (igual(dataField, "Fecha_DESDE") || igual(dataField, "Fecha_HASTA")) {
            // A blank field is no date condition; any other text must be a
            // date that the database reads (as SQL Server does).
            ado::dates::DateTime fecha;
            if (!valor.isEmpty()
                && ado::dates::readAs(ado::dates::Kind::DateTime, valor, fecha)
                       != ado::dates::Reading::Date) {
                v.invalido = true;
                v.mensaje = QStringLiteral("La fecha ingresada no es válida.");
            }
        } else if (igual(dataField, "SUC_ORIGEN")) {
            v.texto = clsReparteCentros::FormatoDigitos(valor, 4);
        } else if (igual(dataField, "NUMERO_ORIGEN")) {
            v.texto = clsReparteCentros::FormatoDigitos(valor, 8);
        }
    } catch (const std::exception &e) {
        // An unexpected failure lets the field pass, with what went wrong.
        v.invalido = false;
        if (v.mensaje.isEmpty())
            v.mensaje = QString::fromLocal8Bit(e.what());
    }
    return v;
}

std::optional<QString> FiltrosReparteCentros::ConsultaCampo(const QString &tag, const QString &textoActual)
{
    const QString t = tag.trimmed();
    if (t.isEmpty())
        return std::nullopt;

    // A lookup that shows no window leaves the engine's value as it was: it
    // is cleared first, so that a value meant for another field never lands
    // in this one.
    gConsulta->ValorDevuelto = Variant();
    const auto busca = [](const char *campo, const QString &sql, bool arbol = false) {
        gConsulta->CampoDevuelto = QLatin1String(campo);
        gConsulta->ConsultaSearch(sql, {}, QString(), QString(), QString(), QString(), arbol, QString());
    };
    const auto oTipeado = [&textoActual](const QString &valor) { return valor.isEmpty() ? textoActual : valor; };

    if (igual(t, "ma_cuentas")) {
        busca("codigo", QStringLiteral("MA_CUENTAS"));
        return oTipeado(valorDevuelto());
    }
    if (igual(t, "ma_cuentasNom")) {
        busca("Descripcion", QStringLiteral("MA_CUENTAS"));
        return oTipeado(valorDevuelto());
    }
    if (igual(t, "ta_usuarios")) {
        busca("Nombre", QStringLiteral("TA_USUARIOS"));
        return oTipeado(valorDevuelto());
    }
    if (igual(t, "vt_ta_cpte")) {
        busca("codigo", QStringLiteral("SELECT CODIGO, DESCRIPCION FROM VT_TA_CPTE WHERE SISTEMA ='COMPRAS'"));
        return valorDevuelto();
    }
    if (igual(t, "TA_CCOSTO")) {
        busca("CODIGO", QStringLiteral("SELECT CODIGO,DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO"), true);
        return valorDevuelto().trimmed();
    }
    if (igual(t, "V_TA_UNIDADNEGOCIO")) {
        gConsulta->Checks = true;
        busca("CODIGO", QStringLiteral("V_TA_UNIDADNEGOCIO"));
        QStringList codigos;
        if (gConsulta->Valores && !gConsulta->Valores->isEmpty()) {
            for (const Variant &v : *gConsulta->Valores)
                codigos << v.toString();
        }
        return codigos.join(QLatin1Char(','));
    }
    if (igual(t, "FECHA")) {
        // A cancelled picker keeps the date that was there.
        return gFunciones->PideFecha(textoActual).value_or(textoActual);
    }
    // Any other tag names a table: the lookup by its name (no field of this
    // window carries such a tag).
    return QConsultaTabla(tag, QString(), QString(), QString(), true, QString());
}

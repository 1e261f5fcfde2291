// The one-line lookups of the data class: does a row exist, what does one
// column of the first matching row hold, and the largest or smallest value
// of a column.
#include "data/db_dll.h"
#include "data/textosconsulta.h"

#include "platform/db/adoconst.h"
#include "platform/lib/funcionesgenerales.h"
#include "platform/lib/pasos.h"
#include "platform/ui/dialogs.h"

#include <functional>
#include <optional>

namespace {

using Pasos::Resultado;

// Runs one step of a lookup. A failure shows its description in the
// lookups' Abort/Retry/Ignore box: Retry runs the step again, Ignore goes on
// after it, Abort leaves the lookup. With `sinAviso` nothing is shown and the
// lookup is left.
template <class Paso>
Resultado ejecutaPaso(const Paso &paso, bool sinAviso = false)
{
    static const Pasos::Traduccion traduce = Pasos::traduccion(ado::kErrUnspecified, QString());
    // The step is handed on by reference: a lookup runs several, and none
    // needs a copy of its own.
    return Pasos::ejecutaPaso(std::cref(paso), traduce, [&](const ErrInfo &error) {
        if (sinAviso)
            return Pasos::Accion::Salir;
        const int respuesta = ui::MsgBox(error.Description, ui::vbAbortRetryIgnore | ui::vbCritical,
                                         QStringLiteral("Aviso al Operador"));
        if (respuesta == ui::vbRetry)
            return Pasos::Accion::Repetir;
        return respuesta == ui::vbIgnore ? Pasos::Accion::Seguir : Pasos::Accion::Salir;
    });
}

// The numeric reading of an aggregate's answer. A number is taken as it is
// (a text form of it would carry the regional decimal comma); a text is read
// from its start, "." as the decimal point; Null reads 0.
double lecturaNumerica(FuncionesGenerales &funciones, const Variant &valor)
{
    if (valor.isNumeric())
        return valor.toDouble();
    return TextosConsulta::LeeNumero(funciones.CampoTexto(valor));
}

// The value of `columna` in the first row that `texto` reads; nothing when
// it reads no row. Failures go to the caller.
std::optional<Variant> primerValor(const QString &texto, const ado::Connection &conexion, const QString &columna)
{
    ado::Recordset rs;
    rs.Open(texto, conexion, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
    if (rs.BOF())
        return std::nullopt;
    rs.MoveFirst();
    Variant valor = rs.value(columna);
    rs.Close();
    return valor;
}

// Opens a row test on `conexion` (into the caller's recordset when given)
// and answers whether it found a row.
bool pruebaFila(const QString &texto, const ado::Connection &conexion, ado::Recordset *Lrcs, bool SoloLectura)
{
    bool resultado = false;
    if (Lrcs) {
        if (ejecutaPaso([&] {
                if (Lrcs->State() != ado::adStateClosed)
                    Lrcs->Close();
            }) == Resultado::Abandonado) {
            return resultado;
        }
        const Resultado apertura = ejecutaPaso([&] {
            if (SoloLectura)
                Lrcs->Open(texto, conexion, ado::adOpenForwardOnly, ado::adLockReadOnly);
            else
                Lrcs->Open(texto, conexion, Lrcs->CursorType(), Lrcs->LockType());
        });
        if (apertura != Resultado::Hecho)
            return resultado;
        ejecutaPaso([&] { resultado = !Lrcs->BOF(); });
        return resultado;
    }

    ado::Recordset rs;
    const Resultado apertura =
        ejecutaPaso([&] { rs.Open(texto, conexion, ado::adOpenForwardOnly, ado::adLockReadOnly, -1); });
    if (apertura != Resultado::Hecho)
        return resultado;
    if (ejecutaPaso([&] { resultado = !rs.BOF(); }) == Resultado::Abandonado)
        return resultado;
    ejecutaPaso([&] {
        if (rs.State() != ado::adStateClosed)
            rs.Close();
    });
    return resultado;
}

} // namespace

bool DB_Dll::ExisteEnTabla(const QString &Tabla, const QString &ValorBuscado, const QString &Campo,
                           ado::Recordset *Lrcs, const Variant &Tipodato, const QString &Condicion,
                           bool SoloLectura)
{
    const QString texto = SS_TSinonimos(TextosConsulta::ExisteEnTabla(
        Tabla, ValorBuscado, Campo, TextosConsulta::CodigoTipo(Tipodato), Condicion));
    // The caller's recordset gets the text as it stands; the private one the
    // Oracle form on an Oracle connection.
    if (Lrcs)
        return pruebaFila(texto, gCnn, Lrcs, SoloLectura);
    return pruebaFila(ORACLE_Dicc(texto), gCnn, nullptr, SoloLectura);
}

bool DB_Dll::ExisteEnTablaST(const QString &Tabla, const QString &ValorBuscado, const QString &Campo,
                             ado::Recordset *Lrcs, const Variant &Tipodato, const QString &Condicion,
                             bool SoloLectura)
{
    const QString texto = TextosConsulta::ExisteEnTablaST(Tabla, ValorBuscado, Campo,
                                                          TextosConsulta::CodigoTipo(Tipodato), Condicion);
    return pruebaFila(texto, gDB->gCnn, Lrcs, SoloLectura);
}

Variant DB_Dll::DatosTabla(const QString &Tabla, const QString &ValorBuscado, const QString &CampoDevuelto,
                           const QString &Campo, const Variant &Tipodato, const QString &Condicion, bool UsaTrim,
                           bool IgnoraError)
{
    Variant resultado;
    QString texto = TextosConsulta::DatosTabla(Tabla, ValorBuscado, Campo, TextosConsulta::CodigoTipo(Tipodato),
                                               Condicion, UsaTrim);
    ado::Recordset rs;
    auto paso = [&](auto &&accion) {
        const Resultado p = ejecutaPaso(accion, IgnoraError);
        if (p == Resultado::Abandonado && IgnoraError)
            resultado = Variant(QString());
        return p;
    };

    if (paso([&] { AbrirRecordset(texto, rs, &gCnn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true); })
        == Resultado::Abandonado) {
        return resultado;
    }
    if (!gOpenFlag)
        return Variant();
    // AbrirRecordset has already shown its own error dialog.
    if (rs.State() == ado::adStateClosed)
        return resultado;

    if (paso([&] {
            if (!rs.BOF())
                resultado = Variant(funciones().CampoTexto(rs.value(CampoDevuelto)));
            else
                resultado = Variant(QString());
        }) == Resultado::Abandonado) {
        return resultado;
    }
    paso([&] { rs.Close(); });
    return resultado;
}

Variant DB_Dll::BuscaMaximo(const QString &QueTabla, const QString &QueCampo, const Variant &Tipo,
                            Variant *Condicion)
{
    const bool articulos = QueTabla.compare(QLatin1String("V_MA_ARTICULOS"), Qt::CaseInsensitive) == 0;
    // A condition that was not passed is kept here when the article rule
    // has to add one.
    Variant propia;
    Variant *condicion = Condicion ? Condicion : &propia;
    bool primeraVuelta = true;
    for (;;) {
        QString texto = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
        // A blank condition asks for nothing: "WHERE" alone is no SQL.
        const QString filtroActual = TextosConsulta::RecortaBlancos(condicion->toString());
        if (!filtroActual.isEmpty())
            texto += QStringLiteral(" WHERE ") + filtroActual;

        const std::optional<Variant> leido = primerValor(texto, gCnn, QStringLiteral("MAYOR"));
        if (!leido)
            return Variant();
        const Variant &mayor = *leido;
        const QString textoMayor = funciones().CampoTexto(mayor);

        // Article codes that begin with 0 are left out of the numbering,
        // once.
        if (articulos && primeraVuelta
            && TextosConsulta::RecortaBlancos(textoMayor).startsWith(QLatin1Char('0'))) {
            primeraVuelta = false;
            const QString filtro = QStringLiteral("substring(ltrim(idarticulo),1,1)<>'0'");
            const QString anterior = condicion->toString();
            *condicion = anterior.isEmpty() ? Variant(QStringLiteral(" ") + filtro)
                                            : Variant(anterior + QStringLiteral(" and ") + filtro);
            continue;
        }

        if (!Tipo.isEmpty() && Tipo.toLong() == TextosConsulta::kTipoFecha)
            return Variant(textoMayor);
        return Variant(lecturaNumerica(funciones(), mayor));
    }
}

Variant DB_Dll::BuscaMinimo(const QString &QueTabla, const QString &QueCampo, const Variant &Tipo,
                            const Variant &Condicion)
{
    Q_UNUSED(Tipo);
    QString texto = QStringLiteral("SELECT MIN(") + QueCampo + QStringLiteral(") AS MENOR FROM ") + QueTabla
        + QStringLiteral("  with(nolock) ");
    if (!Condicion.isEmpty()) {
        const QString condicion = TextosConsulta::RecortaBlancos(Condicion.toString());
        if (!condicion.isEmpty())
            texto += QStringLiteral(" WHERE ") + condicion;
    }
    const std::optional<Variant> menor = primerValor(texto, gCnn, QStringLiteral("MENOR"));
    return menor ? Variant(lecturaNumerica(funciones(), *menor)) : Variant();
}

Variant DB_Dll::BuscaUltimoCodigo(const QString &QueTabla, const QString &QueCampo, const Variant &Tipo,
                                  const QString &Condicion)
{
    Q_UNUSED(Tipo);
    QString texto = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
    if (!TextosConsulta::RecortaBlancos(Condicion).isEmpty())
        texto += QStringLiteral(" WHERE ") + Condicion;
    const std::optional<Variant> mayor = primerValor(texto, gCnn, QStringLiteral("MAYOR"));
    return mayor ? Variant(lecturaNumerica(funciones(), *mayor)) : Variant();
}

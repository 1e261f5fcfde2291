#include "startup/registroacceso.h"

#include "data/db_dll.h"
#include "data/scriptrunner.h"
#include "data/sqlbuilders.h"
#include "platform/db/adoconst.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/lib/pasos.h"
#include "platform/text/regional.h"
#include "platform/ui/dialogs.h"
#include "startup/instalacion.h"
#include "startup/modglobal.h"

#include <QCoreApplication>
#include <QDateTime>

#include <exception>

qint32 gIdAcceso = 0;

namespace {

const QString kTabla = QStringLiteral("Control_Acceso");
const QString kTexto = QStringLiteral("'");
// The suite's supervisor login: registered under the executable's name when
// it has no task of its own.
const QString kSupervisor = QStringLiteral("VPCFCIVZVU MKCJBOS JE");

// Steps whose failure is skipped.
using Pasos::intenta;

bool igual(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first character of a format text that is not a letter (its separator).
QString separador(const QString &formato, const QString &defecto)
{
    for (const QChar c : formato) {
        if (!c.isLetter())
            return QString(c);
    }
    return defecto;
}

QString literal(const QString &texto)
{
    return gDB->SQLValue(Variant(texto), kTexto).toString();
}

// The task the user runs this program as: the menu entry's name, or the
// fallbacks for the main menu and the supervisor.
QString buscaTarea(const QString &programa)
{
    QString tarea;
    DB_Dll &db = gDB.get();
    ado::Recordset rs;
    intenta([&] {
        QString sql = QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave, TA_MENU.Nombre"
                                     " FROM TA_TAREAS with(nolock) INNER JOIN TA_MENU with(nolock)"
                                     " ON TA_TAREAS.TAREA = TA_MENU.Clave"
                                     " WHERE TA_TAREAS.USUARIO = ")
            + literal(gUsuarioLogeado) + QStringLiteral(" AND TA_MENU.Proceso LIKE ")
            + literal(QLatin1Char('%') + programa + QLatin1Char('%'));
        db.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    });
    bool conFilas = false;
    intenta([&] {
        if (rs.State() != ado::adStateClosed && !rs.Eof()) {
            conFilas = true;
            tarea = gFunciones->CampoTexto(rs.value(QStringLiteral("Nombre")));
        }
    });
    if (!conFilas) {
        const QString ejecutable = AppPaths::executableName();
        if (igual(ejecutable, QStringLiteral("KRELMAT")))
            tarea = QStringLiteral("Menu Principal");
        else if (igual(db.gUsuario, db.gDBName) || igual(db.gUsuario, kSupervisor))
            tarea = ejecutable;
    }
    intenta([&] { db.CierraRecordset(rs); });
    return tarea;
}

// The ID of the row just inserted on the main connection.
void leeIdInsertado(const QString &maquina)
{
    DB_Dll &db = gDB.get();
    QString sql;
    if (db.gConnString.contains(QLatin1String("oracle"), Qt::CaseInsensitive)) {
        // No session identity there: the newest open row of this workstation
        // and user, which is the one this run inserted a moment ago.
        sql = QStringLiteral("SELECT MAX(ID) AS ID FROM Control_Acceso WHERE Maquina = ") + literal(maquina)
            + QStringLiteral(" AND NombreUsuario = ") + literal(gUsuarioLogeado)
            + QStringLiteral(" AND Egreso IS NULL");
    } else {
        sql = QStringLiteral("SELECT @@IDENTITY AS ID");
    }
    ado::Recordset rs;
    db.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    if (rs.State() != ado::adStateClosed && !rs.Eof()) {
        const Variant id = rs.value(QStringLiteral("ID"));
        if (!id.isMissing() && id.toLong() > 0)
            gIdAcceso = id.toLong();
    }
    db.CierraRecordset(rs);
}

} // namespace

QString FechaHoraAcceso()
{
    const Regional &r = Regional::current();
    const QString fecha = separador(r.shortDateFormat, QStringLiteral("/"));
    const QString hora = separador(r.timeFormat, QStringLiteral(":"));
    return QDateTime::currentDateTime().toString(QStringLiteral("dd'%1'MM'%1'yy HH'%2'mm").arg(fecha, hora));
}

void RegistraIngreso(const QString &formulario)
{
    QString programa;
    intenta([&] { programa = formulario.isEmpty() ? AppPaths::executableName() : formulario; });
    intenta([&] { gUsuarioLogeado = gDB->gUsuario; });

    bool sinTarea = false;
    bool sinIngreso = false;
    intenta([&] {
        for (const auto &par : Instalacion::programasRenombrados()) {
            if (igual(programa, par.first)) {
                programa = par.second;
                return;
            }
        }
        if (gFunciones->EstaEnLista(programa, Instalacion::programasSinTarea()))
            sinTarea = true;
        else if (gFunciones->EstaEnLista(programa, Instalacion::programasSinIngreso()))
            sinIngreso = true;
    });
    if (sinIngreso)
        return;

    QString tarea;
    if (!sinTarea)
        tarea = buscaTarea(programa);

    QString maquina;
    QStringList sentencias{QString()};
    intenta([&] {
        maquina = gInfoSistema->NombreEquipo().trimmed().toUpper();
        QString valor = maquina;
        AgregaCampo(QStringLiteral("Maquina"), valor, kTexto, true);
        valor = gUsuarioLogeado.trimmed().toUpper();
        AgregaCampo(QStringLiteral("Usuario"), valor, kTexto, false);
        valor = programa.trimmed().toUpper();
        AgregaCampo(QStringLiteral("Formulario"), valor, kTexto, false);
        valor = tarea.trimmed().toUpper();
        AgregaCampo(QStringLiteral("Tarea"), valor, kTexto, false);
        valor = FechaHoraAcceso();
        AgregaCampo(QStringLiteral("Ingreso"), valor, kTexto, false);
        // The global itself: it loses its apostrophes too.
        AgregaCampo(QStringLiteral("NombreUsuario"), gUsuarioLogeado, kTexto, false);
        QString condicion;
        ArmaSentencia(gListaCampos, sentencias, kTabla, false, condicion, false);
    });

    bool huboError = true;
    intenta([&] {
        qint32 nativo = 0;
        QString script;
        QString textoError;
        GActualizarDatoScript(sentencias, huboError, nativo, false, false, script, textoError, true);
    });
    if (!huboError && sentencias.size() > 1)
        intenta([&] { leeIdInsertado(maquina); });
}

void RegistraEgreso()
{
    try {
        QString sql = QStringLiteral("UPDATE CONTROL_ACCESO ") + QStringLiteral(" SET EGRESO = '") + FechaHoraAcceso()
            + QStringLiteral("'") + QStringLiteral(" WHERE EGRESO IS NULL AND ") + QStringLiteral(" ID = ")
            + QString::number(gIdAcceso);
        qint32 afectados = 0;
        gDB->EjecutaConsultaSQL(sql, &afectados);
    } catch (const std::exception &e) {
        ui::MsgBox(QString::fromLocal8Bit(e.what()), ui::vbOKOnly, QCoreApplication::applicationName());
    }
}

#include "startup/errorreporter.h"

#include "data/db_dll.h"
#include "platform/db/backend.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/safefile.h"
#include "platform/lib/componentes.h"
#include "platform/lib/pasos.h"
#include "platform/text/win1252.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errordialog.h"

#include <QFile>

#include <functional>

namespace {

// The current date and time to the minute, as the failure record keeps it
// ("dd/mm/yy hh:mm" on the screen). Stored as a date value: the column is a
// date and time, and a text would be kept unconverted by the embedded engine.
QDateTime fechaHoraAuxErr()
{
    const QDateTime ahora = QDateTime::currentDateTime();
    return QDateTime(ahora.date(), QTime(ahora.time().hour(), ahora.time().minute()));
}

using Pasos::intenta;

} // namespace

QString TextoErrorDialogo(const ErrInfo &error)
{
    return ui::errorPrompt(error);
}

QString TextoRutina(const std::optional<QString> &Rutina)
{
    return Rutina ? QStringLiteral(" - ") + *Rutina : QString();
}

QString PalabraRespuesta(int respuesta)
{
    switch (respuesta) {
    case ui::vbRetry:
        return QStringLiteral("Reintentar");
    case ui::vbIgnore:
        return QStringLiteral("Ignorar");
    case ui::vbAbort:
        return QStringLiteral("Abortar");
    case ui::vbCancel:
        return QStringLiteral("Cancelar");
    case ui::vbYes:
        return QStringLiteral("Sí");
    case ui::vbNo:
        return QStringLiteral("No");
    default:
        return QString();
    }
}

QString LineaLogErrores(const QString &rutinaTexto, const QString &prompt, int respuesta, const QDateTime &momento)
{
    return momento.toString(QStringLiteral("MM-dd-yyyy")) + QLatin1Char(' ') + momento.toString(QStringLiteral("HH:mm:ss"))
        + QStringLiteral(" Rutina: ") + rutinaTexto.trimmed() + QStringLiteral(" Mensaje ") + prompt.trimmed()
        + QStringLiteral(" Respondió : ") + PalabraRespuesta(respuesta);
}

bool AgregaLineaLog(const QString &path, const std::optional<QString> &linea)
{
    if (path.isEmpty())
        return false;
    QFile file;
    if (!SafeFile::open(file, path, QIODevice::WriteOnly | QIODevice::Append))
        return false;
    if (!linea)
        return true;
    const QByteArray bytes = Win1252::encode(*linea + QStringLiteral("\r\n"));
    return file.write(bytes) == bytes.size();
}

QString RutaLogInformaError()
{
    const QString carpeta = AppPaths::tempFolder();
    if (carpeta.isEmpty())
        return QString();
    return AppPaths::withSlash(carpeta) + QStringLiteral("QVERR.LOG");
}

RespuestaOperador InformaError(const ErrInfo &error, std::optional<qint32> Botones, const std::optional<QString> &Rutina)
{
    const QString log = RutaLogInformaError();
    // The log is opened on every call, so it exists afterwards even when
    // there was nothing to show.
    AgregaLineaLog(log, std::nullopt);

    return static_cast<RespuestaOperador>(
        DialogoErrorConLog(error, Botones, Rutina, QStringLiteral(" Aviso al operador!!! - 2 "), log));
}

int DialogoErrorConLog(const ErrInfo &error, std::optional<qint32> Botones, const std::optional<QString> &Rutina,
                       const QString &marca, const QString &log)
{
    if (error.Number == 0)
        return 0;
    const QString rutina = TextoRutina(Rutina);
    const int respuesta = ui::errorDialog(error, Botones.value_or(kBotonesError), rutina, marca);
    AgregaLineaLog(log, LineaLogErrores(rutina, TextoErrorDialogo(error), respuesta));
    return respuesta;
}

void GrabaAuxErr(const QString &Sentencia, QString &Proceso, qint32 NumeroError, const QString &Mensaje)
{
    if (Proceso.isEmpty())
        Proceso = AppPaths::executableName();

    DB_Dll &db = *gDB;
    const QString sql = QStringLiteral("select  top 1 * from AUX_ERR  with(nolock) ");
    // Opened directly on the main connection rather than through
    // AbrirRecordset: recording a failure must never bring up a dialog of its
    // own (a missing table or a lost link only costs the row).
    QString fuente = db.SS_TSinonimos(sql);
    if (db.gCnn.ConnectionString().indexOf(QLatin1String("ORACLE"), 1, Qt::CaseInsensitive) >= 0)
        fuente = db.ORACLE_Dicc(fuente);

    ado::Recordset rs;
    intenta([&] { rs.Open(fuente, db.gCnn, ado::adOpenDynamic, ado::adLockOptimistic, -1); });
    if (rs.State() == ado::adStateClosed)
        return;

    intenta([&] { rs.AddNew(); });
    intenta([&] { rs.field(QStringLiteral("Proceso")) = Variant(Proceso); });
    intenta([&] { rs.field(QStringLiteral("Fecha")) = Variant(fechaHoraAuxErr()); });
    intenta([&] { rs.field(QStringLiteral("Error")) = Variant(NumeroError); });
    intenta([&] {
        rs.field(QStringLiteral("Descripcion")) =
            Variant(gFunciones->AlineaIzquierda(ado::redactConnectionString(Mensaje), 250));
    });
    intenta([&] { rs.field(QStringLiteral("sql")) = Variant(Sentencia); });
    intenta([&] { rs.field(QStringLiteral("PC")) = Variant(gInfoSistema->NombreEquipo()); });
    intenta([&] { rs.field(QStringLiteral("Usuario")) = Variant(gDB->gUsuario); });
    intenta([&] { rs.Update(); });
    db.CierraRecordset(rs);
}

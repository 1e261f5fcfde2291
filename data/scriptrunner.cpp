#include "data/scriptrunner.h"

#include "data/db_dll.h"
#include "platform/db/adoconst.h"
#include "platform/lib/apppaths.h"
#include "platform/ui/dialogs.h"
#include "startup/errorreporter.h"

namespace {

const QString kCR = QStringLiteral("\r");

QString lineaError(const ado::ErrorItem &error)
{
    return QString::number(error.nativeError) + QStringLiteral(" : ") + error.description + QStringLiteral("\r\n");
}

// Reads the error list after a run: the native code of the first entry, the
// out text and the message to show; clears the list. False when it was empty.
bool tomaErrores(ado::Errors &errores, bool ignoraDuplicados, bool ignoraReferencias, qint32 &nativo,
                 QString &textoError, QString &mensaje)
{
    if (errores.Count() == 0)
        return false;
    nativo = errores[0].nativeError;
    mensaje.clear();
    if (errores.Count() == 1) {
        mensaje = lineaError(errores[0]);
    } else {
        for (int i = 0; i < errores.Count() - 1; ++i)
            mensaje += lineaError(errores[i]);
    }
    textoError = mensaje;
    const bool duplicado = nativo == ado::kNativeDuplicateKey || nativo == ado::kNativeDuplicateIndex;
    if ((ignoraDuplicados && duplicado)
        || (ignoraReferencias && nativo == ado::kNativeConstraint)) {
        textoError = errores[0].description;
        mensaje.clear();
    }
    errores.Clear();
    return true;
}

} // namespace

// Nothing here raises: the statement runner leaves every failure in the
// connection's error list and the failure record never reports.
void GActualizarDatoScript(const QStringList &Sentencias, bool &HuboError, qint32 &ErrorNativo,
                           bool IgnoraDuplicados, bool IgnoraReferencias, QString &Script, QString &TextoError,
                           bool MuestraMensaje)
{
    HuboError = false;

    QString unidas;
    for (const QString &sentencia : Sentencias) {
        if (!sentencia.trimmed().isEmpty())
            unidas += kCR + sentencia;
    }
    if (unidas.isEmpty())
        return;

    Script = QStringLiteral("BEGIN TRANSACTION ") + kCR + kCR + unidas + kCR;

    DB_Dll &db = *gDB;
    ado::Errors &errores = db.gCnn.errors();
    qint32 nativo = 0;
    qint32 registros = 0;
    QString mensaje;

    QString ejecutada = Script;
    db.EjecutaConsultaSQL(ejecutada, &registros);
    bool fallo = tomaErrores(errores, IgnoraDuplicados, IgnoraReferencias, nativo, TextoError, mensaje);

    if (!fallo) {
        QString commit = QStringLiteral("COMMIT TRANSACTION");
        db.EjecutaConsultaSQL(commit);
        // A commit the database refused keeps nothing: it is a failure of the
        // script like any other.
        fallo = tomaErrores(errores, IgnoraDuplicados, IgnoraReferencias, nativo, TextoError, mensaje);
    }

    if (fallo) {
        HuboError = true;
        QString rollback = QStringLiteral("ROLLBACK TRANSACTION");
        db.EjecutaConsultaSQL(rollback);
        errores.Clear();
        QString proceso = AppPaths::executableName();
        GrabaAuxErr(ejecutada, proceso, nativo, mensaje);
        if (!mensaje.trimmed().isEmpty() && MuestraMensaje)
            ui::MsgBox(mensaje, ui::vbCritical + ui::vbOKOnly, QStringLiteral("Aviso al Operador!"));
    }

    ErrorNativo = nativo;
}

/*
 * Starts a sibling program from a menu entry and hands it the current connection and session as a
 * parameter text. MenuExes trims the caller's extra parameter, and ArmaComandoMenuExes turns the
 * entry into a program path and arguments ending with the ParametrosMenuExes text. inicia starts
 * it detached, or through a handler set with setIniciaProceso. Failures go to InformaError, whose
 * answer chooses between retrying, ignoring and leaving; the process id comes back in resultado.
 */
#include "startup/menuexes.h"

#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "platform/ui/dialogs.h"
#include "startup/errorreporter.h"
#include "startup/instalacion.h"
#include "startup/modglobal.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// Error number of a program file that is not there ("file not found").
constexpr qint32 kErrArchivoNoEncontrado = 53;
// Error number of a start the system refused ("invalid procedure call").
constexpr qint32 kErrLlamadaInvalida = 5;

// Empty until setIniciaProceso installs a handler; inicia checks it on every start.
IniciaProceso &iniciaProceso()
{
    static IniciaProceso handler;
    return handler;
}

qint64 inicia(const QString &programa, const QStringList &argumentos)
{
    if (const IniciaProceso &h = iniciaProceso())
        return h(programa, argumentos);
    qint64 pid = 0;
    // The working folder is the program's own folder; a refused start gives 0, which MenuExes
    // treats as a failure.
    if (!QProcess::startDetached(programa, argumentos, QFileInfo(programa).absolutePath(), &pid))
        return 0;
    return pid;
}

} // namespace

IniciaProceso setIniciaProceso(IniciaProceso handler)
{
    // The previous handler is returned so a caller can put it back; an empty handler brings back
    // QProcess.
    IniciaProceso anterior = std::move(iniciaProceso());
    iniciaProceso() = std::move(handler);
    return anterior;
}

QString ParametrosMenuExes(const QString &parametroAdicional)
{
    const DB_Dll &db = gDB.get();
    // Items use the "@key=value;" form that ParametrosSesion::lee reads. There values are cut at
    // ';', stripped of '=' and trimmed, so the blanks in "@UsuarioLogeado = " do not reach the
    // value.
    return QStringLiteral(" ; @server=") + db.gServidor + QStringLiteral("; @dbname=") + db.gDBName
        + QStringLiteral("; @usuario=") + db.gUsuario + QStringLiteral("; @Password=") + db.gUserPassWord
        + QStringLiteral("; @ParametroAdicional=") + parametroAdicional + QStringLiteral("; ")
        + Instalacion::marcaParametros() + QStringLiteral(" ; @UsuarioLogeado = ") + gUsuarioLogeado
        + QStringLiteral("; @Caja=") + gCaja + QStringLiteral(";");
}

ComandoMenuExes ArmaComandoMenuExes(const QString &programa, const QString &parametroAdicional)
{
    // A backslash anywhere (the suite's full paths), or an absolute path
    // behind the prefix.
    const bool rutaCompleta = programa.contains(QLatin1Char('\\')) || programa.mid(6).startsWith(QLatin1Char('/'));
    const QString carpeta = gFunciones->AgregaBarra(AppPaths::programFolder());
    QString texto;
    if (rutaCompleta)
        texto = QString(programa.mid(6)).replace(QLatin1Char('\\'), QLatin1Char('/'));
    else if (programa.contains(QLatin1String("SHELL"), Qt::CaseInsensitive))
        texto = programa.mid(6);
    else
        texto = programa;

    // The program's own arguments follow it after a blank; a program name
    // in double quotes may hold blanks.
    QStringList partes = QProcess::splitCommand(texto);
    ComandoMenuExes comando;
    if (partes.isEmpty())
        return comando;
    comando.programa = partes.takeFirst();
    if (!rutaCompleta)
        comando.programa.prepend(carpeta);
    comando.argumentos = partes;
    // The whole parameter text is a single argument and always the last one.
    comando.argumentos.append(ParametrosMenuExes(parametroAdicional));
    return comando;
}

void MenuExes(QString &programa, QString &parametroAdicional, qint32 &resultado)
{
    // Everything up to and including the first blank is dropped, in the caller's variable too: "01
    // CLIENTE" becomes "CLIENTE".
    const qsizetype blanco = parametroAdicional.indexOf(QLatin1Char(' '));
    if (blanco >= 0)
        parametroAdicional = parametroAdicional.mid(blanco + 1);

    const ComandoMenuExes comando = ArmaComandoMenuExes(programa, parametroAdicional);
    // No program named (an installation without it): there is nothing to
    // start and nothing failed, so only the closing message shows.
    for (bool intenta = !comando.programa.isEmpty(); intenta;) {
        ErrInfo fallo;
        // Checked on every pass, so a retry sees a file put there in the meantime.
        if (!QFileInfo(comando.programa).isFile()) {
            fallo = ErrInfo{kErrArchivoNoEncontrado, QStringLiteral("No se encontró el programa ") + comando.programa,
                            QStringLiteral("MenuExes")};
        } else {
            const qint64 pid = inicia(comando.programa, comando.argumentos);
            if (pid != 0) {
                resultado = static_cast<qint32>(pid);
                break;
            }
            fallo = ErrInfo{kErrLlamadaInvalida, QStringLiteral("No se pudo iniciar el programa ") + comando.programa,
                            QStringLiteral("MenuExes")};
        }
        const RespuestaOperador respuesta = InformaError(fallo, std::nullopt, QStringLiteral("MenuExes"));
        // Retry goes round again and Ignore leaves the loop for the closing check; any other
        // answer returns with no message.
        if (respuesta == ui::vbRetry)
            continue;
        if (respuesta != ui::vbIgnore)
            return;
        break;
    }
    // resultado is written only on a successful start, so a zero from the caller stays when no
    // program was named or a failure was ignored.
    if (resultado == 0) {
        ui::MsgBox(QStringLiteral("Opcion no Implementada!") + QStringLiteral("\r")
                       + QStringLiteral("Comuniquese con su proveedor de sistemas"),
                   ui::vbCritical, QStringLiteral("Atención"));
    }
}

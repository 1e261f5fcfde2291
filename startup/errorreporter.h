#pragma once

#include "platform/lib/errinfo.h"
#include "platform/ui/errordialog.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

// The common error reporter: the error dialog every routine with a handler
// calls, its log "QVERR.LOG" and the record of failed scripts in AUX_ERR.
//
// RespuestaOperador, the answer of every error dialog of the program, is the
// value of the pressed button (ui::vbAbort 3, ui::vbRetry 4, ui::vbIgnore 5,
// ...), or 0 when the error object held no error. Callers repeat the failed
// statement on 4, go on with the next one on 5 and leave on anything else.
using RespuestaOperador = qint16;

// Default button style of the error dialogs: Abort, Retry, Ignore with the
// critical icon.
constexpr qint32 kBotonesError = ui::kErrorButtons; // 18

// Shows the error (modal, through platform/ui) and appends the answer to
// "QVERR.LOG" in the temporary folder; the log is created on every call,
// also without an error. Returns 0 without showing anything when the error
// number is 0. Never fails towards the caller.
RespuestaOperador InformaError(const ErrInfo &error, std::optional<qint32> Botones = std::nullopt,
                               const std::optional<QString> &Rutina = std::nullopt);

// Stores one failed script in AUX_ERR on the main connection. An empty
// `Proceso` becomes the executable's name (the caller sees it). Never
// reports: a missing table or a closed connection leaves no row.
void GrabaAuxErr(const QString &Sentencia, QString &Proceso, qint32 NumeroError, const QString &Mensaje);

// --- shared by the error dialogs (InformaError and DB_Dll.TratamientoErrores)

// "Ha ocurrido el Siguiente Error (<number>) <description trimmed>", with
// any password value of a connection string masked.
QString TextoErrorDialogo(const ErrInfo &error);

// The dialog itself: TextoErrorDialogo as the text; the source (password
// values masked), " - " + routine and `marca` as the title; Botones (by
// default kBotonesError) as the buttons. The answer is appended to `log`.
// Returns 0 without showing anything when the error number is 0.
int DialogoErrorConLog(const ErrInfo &error, std::optional<qint32> Botones, const std::optional<QString> &Rutina,
                       const QString &marca, const QString &log);

// " - " + routine, or "" when no routine was given.
QString TextoRutina(const std::optional<QString> &Rutina);

// The word the log writes for an answer: "Reintentar", "Ignorar", ...; ""
// for OK and unknown values.
QString PalabraRespuesta(int respuesta);

// One log line without its line end: "MM-dd-yyyy HH:mm:ss Rutina: ...
// Mensaje ... Respondió : <word>".
QString LineaLogErrores(const QString &rutinaTexto, const QString &prompt, int respuesta,
                        const QDateTime &momento = QDateTime::currentDateTime());

// Opens the log for appending (creating it when missing) and, when `linea`
// is given, appends it in Windows-1252 followed by CR LF. False when the file
// cannot be opened or written.
bool AgregaLineaLog(const QString &path, const std::optional<QString> &linea);

// The "QVERR.LOG" of InformaError: in the temporary folder; empty when no
// temporary folder can be used.
QString RutaLogInformaError();

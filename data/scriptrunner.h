#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Runs the statements as one transaction on the main connection (gDB):
// "BEGIN TRANSACTION " and the non-blank statements, one per line, as one
// script; then COMMIT TRANSACTION when the connection's error list stayed
// empty, else ROLLBACK TRANSACTION, a row in AUX_ERR and, when
// `MuestraMensaje`, the database's messages in a message box.
//
// Out: `HuboError` True when the run failed; `ErrorNativo` the native code of
// the first error (0 without one); `Script` the script as sent; `TextoError`
// one line "<native> : <description>" CR LF per error (all but the last when
// there are several). With nothing to run, only `HuboError` is set (False).
// `IgnoraDuplicados` / `IgnoraReferencias` make a duplicate key (2627, or
// 2601 in a unique index) / a constraint conflict (547) a quiet failure:
// still rolled back and recorded, no message, and `TextoError` is the plain
// description.
void GActualizarDatoScript(const QStringList &Sentencias, bool &HuboError, qint32 &ErrorNativo,
                           bool IgnoraDuplicados, bool IgnoraReferencias, QString &Script, QString &TextoError,
                           bool MuestraMensaje);

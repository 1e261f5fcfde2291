#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// Starts a sibling program of the suite and hands it the current login.

// The program and its arguments for a program text and an extra parameter:
// the program text's own arguments followed by the parameter text (one
// argument). `programa` "" means nothing can be started.
struct ComandoMenuExes {
    QString programa;
    QStringList argumentos;
};

// The suite's parameter text for a sibling program: server, database, user,
// password of gDB, the extra parameter, the suite's marker, the logged user
// and gCaja. It holds the password: never log it.
QString ParametrosMenuExes(const QString &parametroAdicional);

// Program text: "SHELL:" (any case) and a program name without folder,
// optionally followed by a blank and the program's own arguments; a text
// holding a folder separator ("\" or "/") is a full path behind the same
// six-character prefix; any other text names a program in the program folder.
ComandoMenuExes ArmaComandoMenuExes(const QString &programa, const QString &parametroAdicional);

// Starts the program without waiting (no shell). An extra parameter holding
// a blank is first cut to what follows its first blank (also in the caller's
// variable). `resultado` receives the new process's id; when nothing was
// started the operator is told "Opcion no Implementada!". A failed start goes
// to the error dialog ("MenuExes"): Retry tries again, Ignore goes on to the
// message, anything else leaves quietly. An empty program text starts
// nothing and shows only the message.
void MenuExes(QString &programa, QString &parametroAdicional, qint32 &resultado);

// Tests see what would be started: the handler gets the program and its
// arguments and returns the process id (0: not started). An empty handler
// restores real starts. Returns the previous handler.
using IniciaProceso = std::function<qint64(const QString &programa, const QStringList &argumentos)>;
IniciaProceso setIniciaProceso(IniciaProceso handler);

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// How many times the threads of this process have gone to sleep of their
// own accord so far (the voluntary context switches of every thread): each
// one is a wake-up later, so the difference over a wait counts how often
// the wait woke the process.
inline qint64 suenosDelProceso()
{
    qint64 total = 0;
    const QDir tareas(QStringLiteral("/proc/self/task"));
    for (const QString &tarea : tareas.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile estado(tareas.filePath(tarea) + QStringLiteral("/status"));
        if (!estado.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &linea : estado.readAll().split('\n')) {
            if (linea.startsWith("voluntary_ctxt_switches:"))
                total += linea.mid(24).trimmed().toLongLong();
        }
    }
    return total;
}

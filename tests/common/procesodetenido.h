#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

// Whether the process `pid` is stopped (a SIGSTOP, state "T") within `ms`.
inline bool procesoDetenido(qint64 pid, int ms)
{
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < ms) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray texto = stat.readAll();
            const qsizetype fin = texto.lastIndexOf(')');
            if (fin > 0 && texto.mid(fin + 2, 1) == "T")
                return true;
        }
        QThread::msleep(20);
    }
    return false;
}

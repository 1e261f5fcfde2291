#pragma once

// Another machine on a database file of a network drive, and this process
// as one, for the tests of the machine lock and of the journals after a
// takeover. Another machine is a process of its own (rc-equipo), taking
// itself for the machine it is told.
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/sqlite/networkdrive/fencedvfs.h"
#include "platform/db/sqlite/networkdrive/machinelock.h"
#include "platform/db/sqlite/networkdrive/machinerecord.h"
#include "platform/db/sqlite/networkdrive/networkshare.h"
#include "platform/db/sqlite/translation/sqliteextensions.h"
#include "tests/common/procesodetenido.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <signal.h>
#include <utime.h>

#include <chrono>
#include <map>
#include <memory>
#include <utility>

namespace otroequipo {

using namespace std::chrono_literals;

// Another machine with the file open (rc-equipo).
class OtroEquipo
{
public:
    // `tiempos`: its renewal and stale times in ms, when not the defaults;
    // `entorno`: variables of its own.
    OtroEquipo(const QString &archivo, const QString &equipo, const QStringList &tiempos = {},
               const QStringList &entorno = {})
    {
        m_p.setProgram(QStringLiteral(RC_EQUIPO));
        m_p.setArguments(QStringList{archivo, equipo} + tiempos);
        m_p.setEnvironment(QProcess::systemEnvironment() + entorno);
        m_p.start();
    }
    ~OtroEquipo() { termina(); }

    // "ABIERTA", or "RECHAZADA <text>".
    const QString &apertura()
    {
        if (m_apertura.isEmpty())
            m_apertura = respuesta();
        return m_apertura;
    }
    QString ejecuta(const QString &sql) { return orden(QStringLiteral("sql ") + sql); }
    QString orden(const QString &texto)
    {
        envia(texto);
        return respuesta();
    }
    void envia(const QString &texto)
    {
        m_p.write((texto + QLatin1Char('\n')).toUtf8());
        m_p.waitForBytesWritten(5000);
    }
    QString respuesta(int ms = 30000)
    {
        QElapsedTimer reloj;
        reloj.start();
        while (!m_p.canReadLine() && reloj.elapsed() < ms && m_p.state() != QProcess::NotRunning)
            m_p.waitForReadyRead(200);
        return m_p.canReadLine() ? QString::fromUtf8(m_p.readLine()).trimmed()
                                 : QStringLiteral("sin respuesta: ") + QString::fromUtf8(m_p.readAllStandardError());
    }
    // The process stopped itself (SIGSTOP) within `ms`.
    bool esperaDetenido(int ms) { return procesoDetenido(m_p.processId(), ms); }
    void continua() { ::kill(static_cast<pid_t>(m_p.processId()), SIGCONT); }
    // Stops it (SIGSTOP) wherever it is, its renewals with it.
    void detiene() { ::kill(static_cast<pid_t>(m_p.processId()), SIGSTOP); }
    // Closes the file and ends.
    void termina()
    {
        if (m_p.state() == QProcess::NotRunning)
            return;
        continua();
        envia(QStringLiteral("fin"));
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(10000))
            m_p.kill();
        m_p.waitForFinished(5000);
    }
    // Ends at once, as a machine that crashed or lost its link.
    void muere()
    {
        m_p.kill();
        m_p.waitForFinished(5000);
    }

private:
    QProcess m_p;
    QString m_apertura;
};

// Another machine opening the file again and again (its record may still
// be fresh) until it opens it; null after `ms` without.
inline std::unique_ptr<OtroEquipo> abreCuandoPueda(const QString &archivo, const QString &equipo,
                                                   const QStringList &tiempos, int ms = 20000)
{
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < ms) {
        auto otro = std::make_unique<OtroEquipo>(archivo, equipo, tiempos);
        if (otro->apertura() == QLatin1String("ABIERTA"))
            return otro;
        QThread::msleep(150);
    }
    return nullptr;
}

// This process as machine B on a network drive, while it lives.
class ComoEquipoB
{
public:
    ComoEquipoB()
        : m_identidad(ado::sqlite::setMachineIdentity({QStringLiteral("EQUIPO-B"), QByteArrayLiteral("EQUIPO-B")})),
          m_sonda(ado::sqlite::setFileSystemProbe([](const QString &) {
              return ado::sqlite::FileSystemType{0x6969, QByteArrayLiteral("nfs4")};
          }))
    {
    }
    ~ComoEquipoB()
    {
        ado::sqlite::setMachineIdentity(m_identidad);
        ado::sqlite::setFileSystemProbe(m_sonda);
    }
    ComoEquipoB(const ComoEquipoB &) = delete;
    ComoEquipoB &operator=(const ComoEquipoB &) = delete;

private:
    ado::sqlite::MachineIdentity m_identidad;
    ado::sqlite::FileSystemProbe m_sonda;
};

// The record's times for this process while it lives.
class Tiempos
{
public:
    Tiempos(std::chrono::milliseconds renovacion, std::chrono::milliseconds vencido)
        : m_antes(ado::sqlite::setMachineLockTimes(renovacion, vencido))
    {
    }
    ~Tiempos() { ado::sqlite::setMachineLockTimes(m_antes.first, m_antes.second); }
    Tiempos(const Tiempos &) = delete;
    Tiempos &operator=(const Tiempos &) = delete;

private:
    std::pair<std::chrono::milliseconds, std::chrono::milliseconds> m_antes;
};

// The open's refusal, or "" when the file opened.
inline QString abre(ado::Connection &cn, const QString &cadena)
{
    try {
        cn.Open(cadena);
    } catch (const ado::DbError &e) {
        return e.description();
    }
    return QString();
}

inline QString registro(const QString &archivo)
{
    QFile f(ado::sqlite::MachineLock::recordFile(archivo));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline void escribe(const QString &archivo, const QByteArray &texto)
{
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(texto);
}

inline void fecha(const QString &archivo, qint64 segundosDesdeAhora)
{
    struct utimbuf t = {};
    t.actime = t.modtime = QDateTime::currentSecsSinceEpoch() + segundosDesdeAhora;
    ASSERT_EQ(::utime(QFile::encodeName(archivo).constData(), &t), 0);
}

// The record of a machine that has the file (token 0: never taken over).
inline QByteArray registroDe(const QString &equipo, const QByteArray &id)
{
    ado::sqlite::record::Record r;
    r.name = equipo;
    r.id = id;
    r.programs = {1};
    return r.text();
}

// Reads the file as the program reads it (through its journal's name),
// without writing.
inline QString consulta(const QString &archivo, const QString &sql)
{
    sqlite3 *db = nullptr;
    QString out;
    if (sqlite3_open_v2(QFile::encodeName(archivo).constData(), &db, SQLITE_OPEN_READONLY,
                        ado::sqlite::fencedVfsName())
            == SQLITE_OK
        && ado::sqlite::registerExtensions(db) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                out += (out.isEmpty() ? QString() : QStringLiteral("|"))
                       + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        } else {
            out = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

// What each machine was told of each line it wrote: machine and line id,
// and its answer ("LISTO" when the line was reported written).
using Informadas = std::map<std::pair<QString, int>, QString>;

// The file whole, every line reported written in it whole and no other.
inline void compruebaEntera(const QString &archivo, const Informadas &informadas)
{
    EXPECT_EQ(consulta(archivo, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    for (const auto &[linea, respuesta] : informadas) {
        SCOPED_TRACE((linea.first + QLatin1Char(' ') + QString::number(linea.second) + QStringLiteral(": ") + respuesta)
                         .toStdString());
        EXPECT_EQ(consulta(archivo, QStringLiteral("SELECT COUNT(*) FROM PARTES WHERE EQUIPO = '%1' AND ID = %2")
                                        .arg(linea.first)
                                        .arg(linea.second)),
                  respuesta == QLatin1String("LISTO") ? QStringLiteral("4") : QStringLiteral("0"));
    }
}


// A process's start time as the system gives it (ticks since boot; 0 when
// it does not run).
inline quint64 inicioDe(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray texto = stat.readAll();
    const QList<QByteArray> campos = texto.mid(texto.lastIndexOf(')') + 2).split(' ');
    return campos.size() > 19 ? campos[19].toULongLong() : 0;
}

// This start of this machine.
inline QByteArray arranqueDeEsteEquipo()
{
    QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

} // namespace otroequipo

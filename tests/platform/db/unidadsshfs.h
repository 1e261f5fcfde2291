#pragma once

// A real network drive for the tests: a folder of this machine served by
// OpenSSH's sftp server and mounted through sshfs, once for each machine
// that reaches it. Each mount is a client of its own, with its own caches
// (sshfs keeps a file's size and times for seconds) and its own link: the
// sftp server behind it, which a test stops to freeze that link and
// continues to bring it back. The calls made through a frozen link wait,
// as on a share whose network froze. A test may stop the sshfs client of a
// mount instead: the requests it has sent are served, and their answers
// wait with every later call.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

#include <vector>

namespace otroequipo {

class UnidadSshfs
{
public:
    // `opciones`: sshfs options of every mount ("reconnect": a link that
    // ends is made anew).
    explicit UnidadSshfs(int montajes, const QStringList &opciones = {})
    {
        const QString sshfs = QStandardPaths::findExecutable(QStringLiteral("sshfs"));
        QString servidor;
        for (const char *ruta : {"/usr/lib/openssh/sftp-server", "/usr/libexec/openssh/sftp-server",
                                 "/usr/libexec/sftp-server"}) {
            if (QFile::exists(QString::fromLatin1(ruta)))
                servidor = QString::fromLatin1(ruta);
        }
        m_fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount3"));
        if (m_fusermount.isEmpty())
            m_fusermount = QStandardPaths::findExecutable(QStringLiteral("fusermount"));
        if (sshfs.isEmpty() || servidor.isEmpty() || m_fusermount.isEmpty()) {
            m_motivo = QStringLiteral("sshfs, fusermount and OpenSSH's sftp server are needed (scripts/setup.sh "
                                      "installs them)");
            return;
        }
        if (!QFile::exists(QStringLiteral("/dev/fuse"))) {
            m_motivo = QStringLiteral("this machine has no /dev/fuse");
            return;
        }
        if (!m_dir.isValid() || !QDir().mkpath(this->servidor())) {
            m_motivo = QStringLiteral("no temporary folder");
            return;
        }
        for (int i = 0; i < montajes; ++i) {
            // The "ssh" that sshfs runs is the sftp server itself, which
            // tells its pid first.
            const QString guion = m_dir.filePath(QStringLiteral("enlace%1.sh").arg(i));
            QFile f(guion);
            if (!f.open(QIODevice::WriteOnly)
                || f.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec '%2'\n")
                               .arg(pidDe(i), servidor)
                               .toUtf8())
                       < 0) {
                m_motivo = QStringLiteral("cannot write %1").arg(guion);
                return;
            }
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QDir().mkpath(montaje(i));
            QProcess monta;
            QStringList argumentos{QStringLiteral("-o"), QStringLiteral("ssh_command=") + guion};
            for (const QString &opcion : opciones)
                argumentos << QStringLiteral("-o") << opcion;
            monta.start(sshfs, argumentos + QStringList{QStringLiteral("equipo:") + this->servidor(), montaje(i)});
            if (!monta.waitForFinished(30000) || monta.exitStatus() != QProcess::NormalExit
                || monta.exitCode() != 0) {
                m_motivo = QStringLiteral("sshfs cannot mount here: ") + QString::fromUtf8(monta.readAllStandardError());
                return;
            }
            m_montados.push_back(montaje(i));
        }
    }
    ~UnidadSshfs()
    {
        for (int i = 0; i < int(m_montados.size()); ++i) {
            descongela(i);
            descongelaCliente(i);
        }
        for (const QString &m : m_montados)
            QProcess::execute(m_fusermount, {QStringLiteral("-u"), QStringLiteral("-z"), m});
    }
    UnidadSshfs(const UnidadSshfs &) = delete;
    UnidadSshfs &operator=(const UnidadSshfs &) = delete;

    // Why there is no drive here (empty: mounted).
    const QString &motivo() const { return m_motivo; }
    // The served folder, as the server has it.
    QString servidor() const { return m_dir.filePath(QStringLiteral("servidor")); }
    // The folder as the machine of mount `i` reaches it.
    QString montaje(int i) const { return m_dir.filePath(QStringLiteral("montaje%1").arg(i)); }
    // The sftp server of mount `i` (0 when not known).
    qint64 enlace(int i) const
    {
        QFile f(pidDe(i));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
    }
    void congela(int i)
    {
        if (const qint64 pid = enlace(i))
            ::kill(static_cast<pid_t>(pid), SIGSTOP);
    }
    void descongela(int i)
    {
        if (const qint64 pid = enlace(i))
            ::kill(static_cast<pid_t>(pid), SIGCONT);
    }
    // Ends the link of mount `i` (its sftp server), as a connection cut.
    void corta(int i)
    {
        if (const qint64 pid = enlace(i))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

    // The sshfs process of mount `i` (0 when not found): the one whose
    // command line names that mount.
    qint64 cliente(int i) const
    {
        const QByteArray punto = QFile::encodeName(montaje(i));
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (pid.toLongLong() <= 0 || !f.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> argumentos = f.readAll().split('\0');
            if (!argumentos.isEmpty() && argumentos.first().endsWith("sshfs") && argumentos.contains(punto))
                return pid.toLongLong();
        }
        return 0;
    }
    void congelaCliente(int i)
    {
        if (const qint64 pid = cliente(i))
            ::kill(static_cast<pid_t>(pid), SIGSTOP);
    }
    void descongelaCliente(int i)
    {
        if (const qint64 pid = cliente(i))
            ::kill(static_cast<pid_t>(pid), SIGCONT);
    }

private:
    QString pidDe(int i) const { return m_dir.filePath(QStringLiteral("enlace%1.pid").arg(i)); }

    QTemporaryDir m_dir;
    QString m_fusermount;
    QString m_motivo;
    std::vector<QString> m_montados;
};

} // namespace otroequipo

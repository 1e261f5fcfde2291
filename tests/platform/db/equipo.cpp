// Another machine on a database file on a network drive, run by the tests
// as a process of its own. It takes itself for the machine named on its
// command line, takes the file's folder for a network drive, opens the file
// through the embedded engine and answers, each line flushed at once:
//   "ABIERTA"            the file is open
//   "RECHAZADA <text>"   the open was refused (then it ends)
// then it reads commands from its input, one a line:
//   sql <text>   runs the text; answers "LISTO" or "ERROR <text>"
//   fin          closes the file and ends
// Usage: rc-equipo FILE MACHINE [RENEW_MS STALE_MS]
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "platform/db/sqlite/machinelock.h"
#include "platform/db/sqlite/networkshare.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void answer(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 && args.size() != 5) {
        std::fputs("usage: rc-equipo FILE MACHINE [RENEW_MS STALE_MS]\n", stderr);
        return 2;
    }
    ado::sqlite::setMachineIdentity({args[2], args[2].toUtf8()});
    if (args.size() == 5)
        ado::sqlite::setMachineLockTimes(std::chrono::milliseconds(args[3].toLongLong()),
                                         std::chrono::milliseconds(args[4].toLongLong()));
    ado::sqlite::setFileSystemProbe([](const QString &) {
        return ado::sqlite::FileSystemType{0x6969, QByteArrayLiteral("nfs4")};
    });
    ado::Connection cn;
    try {
        cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1;UId=admin;Pwd=;")
                    .arg(QDir(args[1]).absolutePath()));
    } catch (const ado::DbError &e) {
        answer(QStringLiteral("RECHAZADA ") + e.description());
        return 0;
    }
    answer(QStringLiteral("ABIERTA"));
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line);
        if (command.startsWith(QLatin1String("sql "))) {
            try {
                cn.Execute(command.mid(4));
                answer(QStringLiteral("LISTO"));
            } catch (const ado::DbError &e) {
                answer(QStringLiteral("ERROR ") + e.description());
            }
        } else if (command == QLatin1String("fin")) {
            break;
        }
    }
    cn.Close();
    return 0;
}

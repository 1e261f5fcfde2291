// rc-makedb: builds a SQLite database of the suite from the compiled-in
// schema.
//   rc-makedb --demo <file>          the demo company
//   rc-makedb --generate N <file>    N generated entry lines (prints the time)
//   rc-makedb --version              the schema version it writes
// An existing file is never overwritten.
#include "schema/schemadb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

int uso()
{
    std::fprintf(stderr, "usage: rc-makedb --demo <file>\n"
                         "       rc-makedb --generate <lines> <file>\n"
                         "       rc-makedb --version\n");
    return 2;
}

int fallo(const QString &error)
{
    std::fprintf(stderr, "rc-makedb: %s\n", qPrintable(error));
    return 1;
}

// A file this run created but could not fill is removed again.
int falloTrasCrear(const QString &path, const QString &error)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    return fallo(error);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString error;

    if (args.size() == 1 && args[0] == QLatin1String("--version")) {
        std::printf("%d\n", SchemaDb::version());
        return 0;
    }

    if (args.size() == 2 && args[0] == QLatin1String("--demo")) {
        const QString &path = args[1];
        if (!SchemaDb::create(path, &error))
            return fallo(error);
        if (!SchemaDb::loadDemo(path, &error))
            return falloTrasCrear(path, error);
        std::printf("rc-makedb: demo database written to %s\n", qPrintable(path));
        return 0;
    }

    if (args.size() == 3 && args[0] == QLatin1String("--generate")) {
        bool ok = false;
        const qint64 lines = args[1].toLongLong(&ok);
        if (!ok || lines < 0)
            return fallo(QStringLiteral("not a number of lines: %1").arg(args[1]));
        const QString &path = args[2];
        QElapsedTimer timer;
        timer.start();
        if (!SchemaDb::create(path, &error))
            return fallo(error);
        if (!SchemaDb::generate(path, lines, 1, &error))
            return falloTrasCrear(path, error);
        std::printf("rc-makedb: %lld entry lines written to %s in %.1f s\n", static_cast<long long>(lines),
                    qPrintable(path), static_cast<double>(timer.elapsed()) / 1000.0);
        return 0;
    }
    return uso();
}

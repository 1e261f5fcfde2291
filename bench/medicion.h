#pragma once

// Small helpers shared by the benches: a raw SQLite statement that reports
// its failure, and the process's peak resident memory.
#include <QByteArray>
#include <QFile>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>

namespace medicion {

// Runs SQL on a raw handle; prints the engine's message and returns false
// on failure.
inline bool ejecutaSqlite(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
        sqlite3_free(err);
        return false;
    }
    return true;
}

// Peak resident memory in KiB since the last reset (the kernel's high-water
// mark, which /proc/self/clear_refs resets), else of the whole process.
inline long picoMemoria()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &l : status.readAll().split('\n')) {
            if (l.startsWith("VmHWM:"))
                return l.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

} // namespace medicion

#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh SQLite database built from schema/ in a private temporary folder,
// removed with the object.
class TestDb
{
public:
    // Empty schema; `demo` adds the demo company.
    explicit TestDb(bool demo = false);

    bool ok() const { return m_ok; }
    const QString &error() const { return m_error; }
    // Absolute path of the database file.
    const QString &path() const { return m_path; }
    // The folder holding it (usable as the program folder of a test).
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    // The connection string the data class builds for it.
    QString connectionString() const;

    // Runs SQLite statements directly on the file (fixture rows), outside the
    // layer under test. Returns false and sets error() on failure.
    bool exec(const QString &sql);

    // The first column of the first row of a query, as a whole number, read
    // through the database layer on a connection of its own (SQL Server text).
    qint32 cuenta(const QString &sql) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
    bool m_ok = false;
};

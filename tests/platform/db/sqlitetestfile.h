#pragma once

#include <QString>
#include <QTemporaryDir>

#include <ostream>

// Readable QString values in assertion messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A small SQLite file in a private temporary folder, made through the C API
// (outside the layer under test): two tables and a view of the shapes the
// program reads, with the collation the schema uses.
class SqliteTestFile
{
public:
    SqliteTestFile();

    bool ok() const { return m_ok; }
    const QString &error() const { return m_error; }
    const QString &path() const { return m_path; }
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    // The string the data class builds for a file on the embedded engine.
    QString connectionString() const;

    // Runs statements on the file directly. False (and error()) on failure.
    bool exec(const QString &sql);
    // The first column of the first row of a query, as text ("" when none).
    QString scalar(const QString &sql);

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
    bool m_ok = false;
};

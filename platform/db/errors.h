#pragma once

#include <QString>
#include <QtGlobal>

#include <stdexcept>
#include <vector>

namespace ado {

// One entry of a connection's error list.
struct ErrorItem
{
    qint32 number = 0;        // API error number (see adoconst.h)
    QString description;      // never holds a password
    qint32 nativeError = 0;   // the engine's code, SQL Server-like on SQLite
    QString sqlState;         // five-character SQL state
    QString source;           // provider name
};

// The error list of a connection: filled by the last operation and kept
// until the next one starts.
class Errors
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    const ErrorItem &Item(int index) const { return m_items.at(static_cast<size_t>(index)); }
    const ErrorItem &operator[](int index) const { return Item(index); }
    void Clear() { m_items.clear(); }
    void add(ErrorItem item) { m_items.push_back(std::move(item)); }
    const std::vector<ErrorItem> &items() const { return m_items; }

private:
    std::vector<ErrorItem> m_items;
};

// Raised by a failing operation. Carries the number the caller tests; the
// details are in the connection's Errors. Never carries a password.
class DbError : public std::runtime_error
{
public:
    DbError(qint32 number, const QString &description, const QString &source = QString(),
            qint32 nativeError = 0, const QString &sqlState = QString());

    qint32 number() const { return m_number; }
    const QString &description() const { return m_description; }
    const QString &source() const { return m_source; }
    qint32 nativeError() const { return m_nativeError; }
    const QString &sqlState() const { return m_sqlState; }

private:
    qint32 m_number;
    QString m_description;
    QString m_source;
    qint32 m_nativeError;
    QString m_sqlState;
};

// Raises the error of an entry as a DbError.
[[noreturn]] void throwItem(const ErrorItem &item);
// Raises the first entry added to `errs` after its first `before`; nothing
// when none was added.
void throwIfNew(const Errors &errs, int before);

} // namespace ado

#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// A raw SQLite handle on one database file, with the program's collation
// and functions registered, closed with the object. Used by the schema
// loader and the data generator; the program itself goes through the
// database layer.
class BaseSqlite
{
public:
    enum class Modo { Existente, Nueva };

    BaseSqlite() = default;
    ~BaseSqlite();
    BaseSqlite(const BaseSqlite &) = delete;
    BaseSqlite &operator=(const BaseSqlite &) = delete;

    // Nueva creates the file (which must not exist); Existente opens one
    // that exists. Returns false and sets *error on failure.
    bool abrir(const QString &path, Modo modo, QString *error);
    void cerrar();

    sqlite3 *handle() const { return m_db; }

    // Runs one or more statements. Returns false and sets *error (the
    // engine's message, prefixed by `what`) on failure.
    bool ejecutar(const QString &sql, const QString &what, QString *error);

    // The first column of the first row of a query as an integer; `fallo`
    // is returned when the query fails or gives no row.
    qint64 entero(const char *sql, qint64 fallo = -1);

    // Compiles one statement; nullptr and *error set on failure. The caller
    // finalizes it (Sentencia does).
    sqlite3_stmt *preparar(const char *sql, QString *error);

    QString ultimoError() const;

private:
    sqlite3 *m_db = nullptr;
};

// A compiled statement finalized with the object.
class Sentencia
{
public:
    explicit Sentencia(sqlite3_stmt *stmt = nullptr) : m_stmt(stmt) {}
    ~Sentencia();
    Sentencia(const Sentencia &) = delete;
    Sentencia &operator=(const Sentencia &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }
    explicit operator bool() const { return m_stmt != nullptr; }

private:
    sqlite3_stmt *m_stmt;
};

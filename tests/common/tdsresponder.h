#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The TDS responder of tests/common/tdsresponder.py, a wire stand-in for SQL
// Server (its head describes the script it answers from and the record it
// keeps; tdsbatch.py how it runs a batch over the tables it is given),
// running on a free port of 127.0.0.1 for the life of this object.
class TdsResponder
{
public:
    enum class Modo {
        Responde, // answers from its rules
        Mudo,     // takes every connection and never answers, not even the login
    };

    // `rules` as the script's "rules"; `logins` (user: password), when not
    // empty, the only logins it accepts; `tablas` (name: tabla()) the
    // tables its batches run on.
    explicit TdsResponder(const QJsonArray &rules, const QJsonObject &logins = QJsonObject(),
                          Modo modo = Modo::Responde, const QJsonObject &tablas = QJsonObject());
    ~TdsResponder();
    TdsResponder(const TdsResponder &) = delete;
    TdsResponder &operator=(const TdsResponder &) = delete;

    bool ok() const { return m_port > 0; }
    const QString &error() const { return m_error; }

    // The server text that reaches it: "127.0.0.1,<port>".
    QString servidor() const;
    // A connection string of the data class's SQL Server form to it.
    QString connectionString(const QString &user = QStringLiteral("sa"),
                             const QString &password = QStringLiteral("clave"),
                             const QString &database = QStringLiteral("EMPRESA")) const;

    // What it recorded so far, in order; with `kind`, the entries of that
    // kind only ("login", "batch", "rpc", "transaction", "attention",
    // "closed", "silent").
    QList<QJsonObject> record(const QString &kind = QString()) const;
    // The text of every SQL batch it received.
    QStringList batches() const;
    // What went wrong inside it (a request it could not read, a statement
    // on a given table that it does not model), empty when nothing did.
    QString fallos() const;
    // The rows of a given table that are durable now (what open
    // transactions would undo left out), each as its values joined by "|"
    // (NULL for a null; numbers without trailing zeros).
    QStringList durables(const QString &tabla) const;

    // A table of its database: its columns (name, type as in filas()) in
    // order, the columns of its primary key and its rows; `extra` may add
    // "unique", "notnull" (lists of columns) and "refs" ([column, table,
    // column] of another table).
    static QJsonObject tabla(const QList<QPair<QString, QString>> &columnas, const QStringList &clave,
                             const QList<QJsonArray> &datos, const QJsonObject &extra = QJsonObject());

    // Reply items of the script.
    static QJsonObject filas(const QList<QPair<QString, QString>> &columnas, const QList<QJsonArray> &datos);
    static QJsonObject cuenta(int filas);
    static QJsonObject error(int numero, int estado, int clase, const QString &mensaje, bool terminada = true);
    // An error that ends the connection's transaction and the batch, as the
    // server's deadlock victim (1205) does.
    static QJsonObject interbloqueo();
    // Waits `segundos` before the rest of the reply; the client's attention
    // (its statement time-out) ends the wait and the reply.
    static QJsonObject espera(double segundos);
    // Drops the link without an answer; with `servidor` it also stops
    // listening, so that no later login reaches it.
    static QJsonObject cierre(bool servidor = false);
    // Drops the link; from then on it takes connections and never answers.
    static QJsonObject silencio();
    static QJsonObject regla(const QString &patron, const QJsonArray &respuesta, bool unaVez = false);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

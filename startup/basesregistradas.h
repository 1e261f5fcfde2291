#pragma once

#include <QList>
#include <QString>

#include <optional>

// The registered connections: "BASES.TXT" in the program folder, one line
// per connection (CR LF), five comma-separated fields: display name,
// database, user, password, server. No password is written any more; a
// password field of an older file is read and never used.
struct BaseRegistrada {
    QString nombre;
    QString dbName;
    QString usuario;
    QString password;
    QString servidor;
};

namespace BasesRegistradas {

// The file's full path in the program folder.
QString ruta();

// The entries in file order. The fields are taken five at a time and
// trimmed, as the file was always read; an entry whose display name is
// blank is left out. An unreadable or missing file gives no entries.
QList<BaseRegistrada> lee(const QString &ruta);

// The first entry whose display name equals `nombre` (both trimmed, letter
// case significant).
std::optional<BaseRegistrada> busca(const QString &ruta, const QString &nombre);

// The display name of a connection: the database in upper case, trimmed,
// " / ", and the server in upper case, trimmed, cut before its first ":".
QString nombreVisible(const QString &dbName, const QString &servidor);

} // namespace BasesRegistradas

// Appends one line to "BASES.TXT" (created when missing): the display name,
// the database, the user and the server trimmed, an empty password field,
// and "#" before the server of an Oracle connection. False when the file
// cannot be written.
bool AgregaBaseEnArchivo(const QString &nombre, const QString &dbName, const QString &usuario, const QString &servidor,
                         bool esOracle);

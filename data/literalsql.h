#pragma once

#include <QString>

// What every text that a person typed (or that came in a link) goes through
// before it is put into an SQL statement.
namespace LiteralSQL {

// The text without NUL characters. A NUL ends the statement's text where
// it stands for the database drivers, so the rest of the statement would be
// lost: it is removed before any statement is built.
QString SinNulos(QString texto);

// The inside of an SQL text literal: NULs removed, every apostrophe doubled.
QString Interior(const QString &texto);

// A LIKE pattern as one quoted SQL text literal. The caller has already put
// its wildcards ("%" and "_" keep their meaning); a "[" stands for itself,
// since it would otherwise open a set of characters. NULs are removed and
// apostrophes doubled. So "%[a-z]%" matches texts that contain "[a-z]".
QString PatronLike(const QString &patron);

} // namespace LiteralSQL

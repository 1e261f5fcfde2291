#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// How a machine takes over a database file on a network drive from a
// machine that stopped renewing its hold. That machine may come back and
// finish calls it had under way: the file it had open is left to it, and a
// fresh copy with a token of its own takes the file's place.
//
// 1. The copy under the old token is marked as replaced, for good (a file
//    beside it that names the token): a holder of that copy that comes back
//    finds the mark before it reports a commit done. Then its journal is
//    taken away by name (renamed to the rescue file of its token): if its
//    commit deleted the journal first, the commit counted and is in the
//    file; if not, its commit fails from now on.
// 2. The file is copied as it is, and the rescued journal, if any, is rolled
//    back into the copy: the copy holds the last commit that counted. A late
//    page write of the old holder, landing while the file is read, is in
//    that journal (a page is journaled and synced before it is written), so
//    the rollback puts back what it replaced.
// 3. The copy gets its token and is renamed over the file; the rescue file
//    and the replaced copy's journal go (a journal of yet another copy is
//    set aside by the first read of the new one).
// A takeover that stopped half-way is taken up by the next one: the rescue
// file of a token is looked for first, and the copy files of the claim it
// breaks are removed before anything else.
namespace ado::sqlite::takeover {

// Files beside `databaseFile`.
QString rescueFile(const QString &databaseFile, quint32 token);
QString copyFile(const QString &databaseFile, quint32 token);
// The mark the takeover of the copy under `token` leaves beside the file.
QString replacedMark(const QString &databaseFile, quint32 token);

// Puts a copy of `databaseFile`, whose token is `oldToken`, with `newToken`
// in its place.
// `goOn` is asked before every write; false stops the takeover, which then
// leaves the file and its journal as they were. False with `error` set
// when it did not happen (a share without room for the copy says so; the
// mark goes again where the journal was put back, or never taken). A
// rescued journal of an older state of the file is set aside, not rolled
// back: `notices` gets a text saying so.
bool replaceWithCopy(const QString &databaseFile, quint32 oldToken, quint32 newToken,
                     const std::function<bool()> &goOn, QString *error, QStringList *notices);

// Removes the copy that a takeover under `token` left when it stopped.
void removeCopy(const QString &databaseFile, quint32 token);

// A takeover of the file under `token` stopped after it took the journal
// away: the journal is put back by its name, for whoever opens the file
// next to roll back.
void restoreRescue(const QString &databaseFile, quint32 token);

} // namespace ado::sqlite::takeover

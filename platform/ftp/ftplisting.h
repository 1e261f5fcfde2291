#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Reading a server's folder listing: the machine form of MLSD and the
// Unix "ls -l" form of LIST.
namespace ftp {

// One entry of a folder.
struct Entry
{
    QString name;
    bool directory = false;
    qint64 size = 0;
    // Times in UTC; invalid when the listing gives none. Creation is the
    // server's "create" fact where it gives one, else the modification time.
    QDateTime modified;
    QDateTime created;
};

// The entries of an MLSD answer, in the server's order; the folder itself
// and its parent ("cdir", "pdir", ".", "..") are left out, as are lines
// without a name. Names are UTF-8.
QList<Entry> parseMlsd(const QByteArray &listing);

// The entries of a Unix LIST answer (permissions, links, owner, group, size,
// date and name; "total" lines and lines of other forms are skipped). A
// link keeps the name before " -> ". A date without a year is in the last
// twelve months before `now`; times count as UTC.
QList<Entry> parseUnixList(const QByteArray &listing, const QDateTime &now);

} // namespace ftp

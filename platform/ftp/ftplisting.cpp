/*
 * Turns the raw bytes of a server's folder listing into Entry values, either from MLSD fact lines
 * or from Unix "ls -l" style LIST lines. Both parsers first split the bytes with lines(), then
 * drop any entry named "." or "..". parseMlsd reads semicolon-separated key=value facts before the
 * first blank. parseUnixList matches each line against one regular expression and builds the date
 * from a month name, a day, and either a time or a year. No state is shared; the caller passes the
 * current time, which dates without a year are resolved against.
 */
#include "platform/ftp/ftplisting.h"

#include <QRegularExpression>

namespace ftp {

namespace {

// Splits on LF, then strips one trailing CR, so CRLF and bare LF listings both work; empty lines,
// including the one after a final newline, are dropped.
QList<QByteArray> lines(const QByteArray &listing)
{
    QList<QByteArray> out;
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

// "YYYYMMDDHHMMSS" with optional fractions of a second, in UTC.
QDateTime mlsdTime(const QByteArray &value)
{
    // Only the first 14 characters are parsed, so fractional seconds are ignored; a shorter value
    // gives an invalid time.
    const QByteArray whole = value.left(14);
    if (whole.size() != 14)
        return {};
    QDateTime t = QDateTime::fromString(QString::fromLatin1(whole), QStringLiteral("yyyyMMddHHmmss"));
    if (!t.isValid())
        return {};
    // setTimeSpec relabels the parsed wall-clock fields as UTC without shifting them.
    t.setTimeSpec(Qt::UTC);
    return t;
}

bool isDotName(const QString &name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}

int monthOf(const QString &name)
{
    static const char *const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    for (int i = 0; i < 12; ++i) {
        if (name.compare(QLatin1String(months[i]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    // 0 marks an unknown month name, which leaves the entry's times invalid.
    return 0;
}

} // namespace

QList<Entry> parseMlsd(const QByteArray &listing)
{
    QList<Entry> entries;
    for (const QByteArray &line : lines(listing)) {
        // Facts up to the first blank, then the name, which may hold blanks.
        const qsizetype blank = line.indexOf(' ');
        // A line without a blank has no name.
        if (blank < 0)
            continue;
        Entry e;
        e.name = QString::fromUtf8(line.mid(blank + 1));
        if (e.name.isEmpty() || isDotName(e.name))
            continue;
        bool skip = false;
        QDateTime created;
        for (const QByteArray &fact : line.left(blank).split(';')) {
            const qsizetype eq = fact.indexOf('=');
            // Skips facts without '=' and facts with an empty key, such as the empty piece after a
            // trailing ';'.
            if (eq <= 0)
                continue;
            const QByteArray key = fact.left(eq).toLower();
            const QByteArray value = fact.mid(eq + 1);
            if (key == "type") {
                const QByteArray type = value.toLower();
                if (type == "cdir" || type == "pdir")
                    skip = true;
                // Only "dir" marks a directory; "file" and any other type give a plain entry.
                e.directory = type == "dir";
            } else if (key == "size" || key == "sizd") {
                e.size = value.toLongLong();
            } else if (key == "modify") {
                e.modified = mlsdTime(value);
            } else if (key == "create") {
                created = mlsdTime(value);
            }
        }
        if (skip)
            continue;
        // Without a valid "create" fact, the creation time falls back to the modification time,
        // which may itself be invalid.
        e.created = created.isValid() ? created : e.modified;
        entries << e;
    }
    return entries;
}

QList<Entry> parseUnixList(const QByteArray &listing, const QDateTime &now)
{
    // type and permissions, links, owner (and group), size, month, day,
    // time or year, one blank, the name.
    static const QRegularExpression unixLine(QStringLiteral(
        R"(^([-dlbcps])\S{9}\S*\s+\d+\s+(.+?)\s+(\d+)\s+([A-Za-z]{3})\s+(\d{1,2})\s+(\d{1,2}:\d{2}|\d{4})\s(.*)$)"));
    const QDateTime nowUtc = now.toUTC();
    QList<Entry> entries;
    for (const QByteArray &raw : lines(listing)) {
        const QRegularExpressionMatch m = unixLine.match(QString::fromUtf8(raw));
        if (!m.hasMatch())
            continue;
        Entry e;
        // Group 1 matched one of "-dlbcps", so at(0) always exists.
        const QChar type = m.captured(1).at(0);
        e.directory = type == QLatin1Char('d');
        e.name = m.captured(7);
        if (type == QLatin1Char('l')) {
            const qsizetype arrow = e.name.indexOf(QLatin1String(" -> "));
            if (arrow >= 0)
                e.name.truncate(arrow);
        }
        if (e.name.isEmpty() || isDotName(e.name))
            continue;
        e.size = m.captured(3).toLongLong();
        const int month = monthOf(m.captured(4));
        const int day = m.captured(5).toInt();
        const QString yearOrTime = m.captured(6);
        if (month > 0) {
            QDateTime t;
            if (yearOrTime.contains(QLatin1Char(':'))) {
                // Padding turns "9:05" into "09:05" so the "HH:mm" format matches.
                const QTime time = QTime::fromString(yearOrTime.rightJustified(5, QLatin1Char('0')),
                                                     QStringLiteral("HH:mm"));
                int year = nowUtc.date().year();
                t = QDateTime(QDate(year, month, day), time, Qt::UTC);
                // Servers leave the year out for the last twelve months.
                if (t.isValid() && t > nowUtc.addDays(1))
                    t = QDateTime(QDate(year - 1, month, day), time, Qt::UTC);
            } else {
                t = QDateTime(QDate(yearOrTime.toInt(), month, day), QTime(0, 0), Qt::UTC);
            }
            // An impossible day for the month leaves modified invalid.
            if (t.isValid())
                e.modified = t;
        }
        // The Unix form has no creation time.
        e.created = e.modified;
        entries << e;
    }
    return entries;
}

} // namespace ftp

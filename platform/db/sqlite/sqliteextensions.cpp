#include "platform/db/sqlite/sqliteextensions.h"

#include <QString>

#include <sqlite3.h>

#include <cstring>

namespace ado::sqlite {

namespace {

int trimmedLength(const char *text, int length)
{
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return length;
}

// Letter case and trailing blanks ignored. ASCII texts compare byte by byte;
// anything else goes through Qt's case folding.
int compareCiAs(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const char *ta = static_cast<const char *>(a);
    const char *tb = static_cast<const char *>(b);
    const int la = trimmedLength(ta, lengthA);
    const int lb = trimmedLength(tb, lengthB);
    const int common = la < lb ? la : lb;
    for (int i = 0; i < common; ++i) {
        unsigned char ca = static_cast<unsigned char>(ta[i]);
        unsigned char cb = static_cast<unsigned char>(tb[i]);
        if ((ca | cb) & 0x80) {
            const QString sa = QString::fromUtf8(ta + i, la - i);
            const QString sb = QString::fromUtf8(tb + i, lb - i);
            return sa.compare(sb, Qt::CaseInsensitive);
        }
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (la == lb)
        return 0;
    return la < lb ? -1 : 1;
}

} // namespace

int registerExtensions(sqlite3 *db)
{
    return sqlite3_create_collation_v2(db, kCollationName, SQLITE_UTF8, nullptr, compareCiAs, nullptr);
}

} // namespace ado::sqlite

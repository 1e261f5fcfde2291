/*
 * Checks that ftp::parseMlsd and ftp::parseUnixList turn raw listing text into Entry values with a
 * name, a directory flag, a size and UTC times. Each listing mixes kept lines with lines the
 * parser must drop, and each test asserts both the count and the fields of what remains.
 */
#include "platform/ftp/ftplisting.h"

#include <gtest/gtest.h>

using ftp::Entry;

namespace {

// Expected times are built in UTC, with any unset time parts at zero.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

TEST(FtpListing, MlsdFactsNamesAndTimes)
{
    // Expected to yield three entries: the cdir and pdir lines, the line with no "; " name part
    // and the line with an empty name are dropped. Fact names match in any case ("Type=DIR"),
    // fractional seconds are ignored, and the name starts after the first "; ", so "a;b.txt" keeps
    // its semicolon.
    const QByteArray listing =
        "type=cdir;modify=20240101000000; .\r\n"
        "type=pdir;modify=20240101000000; ..\r\n"
        "modify=20240305090702;perm=radfwMT;size=600;type=file;unique=fe00g1; informe final.pdf\r\n"
        "Type=DIR;Modify=20231231235959.123;perm=flcdmpe; docs\r\n"
        "type=file;size=5;create=20200101120000;modify=20210101120000; a;b.txt\r\n"
        "type=file;size=1\r\n"
        "type=file;size=3; \r\n";
    const QList<Entry> e = ftp::parseMlsd(listing);
    ASSERT_EQ(e.size(), 3);

    EXPECT_EQ(e[0].name, "informe final.pdf");
    EXPECT_FALSE(e[0].directory);
    EXPECT_EQ(e[0].size, 600);
    EXPECT_EQ(e[0].modified, utc(2024, 3, 5, 9, 7, 2));
    // With no create fact, created takes the modify time.
    EXPECT_EQ(e[0].created, e[0].modified);

    EXPECT_EQ(e[1].name, "docs");
    EXPECT_TRUE(e[1].directory);
    EXPECT_EQ(e[1].modified, utc(2023, 12, 31, 23, 59, 59));

    EXPECT_EQ(e[2].name, "a;b.txt");
    EXPECT_EQ(e[2].created, utc(2020, 1, 1, 12));
    EXPECT_EQ(e[2].modified, utc(2021, 1, 1, 12));
}

TEST(FtpListing, UnixListForms)
{
    // A fixed now of 10 March 2024: the yearless Mar 05 and Mar 09 stay in 2024, while Dec 24
    // would lie ahead and so falls back to 2023.
    const QDateTime now = utc(2024, 3, 10, 12);
    // The "total" line, the "." entry and the DOS-style line are not kept. A missing group, a
    // numeric owner and a one-digit hour still parse, and a symlink's name stops before " -> ".
    const QByteArray listing =
        "total 12\r\n"
        "drwxr-xr-x   2 owner    group        4096 Mar 05 09:07 docs\r\n"
        "-rw-r--r--   1 owner    group         600 Jan 01  2023 informe final.pdf\r\n"
        "-rw-r--r--   1 1000 1000 42 Dec 24 18:30 navidad.txt\r\n"
        "-rw-r--r--   1 ftp 7 Mar 09 1:05 sin-grupo.txt\r\n"
        "lrwxrwxrwx   1 owner    group          11 Feb 02 10:00 enlace -> destino.txt\r\n"
        "drwxr-xr-x   2 owner    group        4096 Mar 05 09:07 .\r\n"
        "03-05-24  09:07AM       <DIR>          dos\r\n";
    const QList<Entry> e = ftp::parseUnixList(listing, now);
    ASSERT_EQ(e.size(), 5);

    EXPECT_EQ(e[0].name, "docs");
    EXPECT_TRUE(e[0].directory);
    EXPECT_EQ(e[0].modified, utc(2024, 3, 5, 9, 7));

    EXPECT_EQ(e[1].name, "informe final.pdf");
    EXPECT_EQ(e[1].size, 600);
    EXPECT_EQ(e[1].modified, utc(2023, 1, 1));

    // Without a year: the last twelve months, so December is last year's.
    EXPECT_EQ(e[2].name, "navidad.txt");
    EXPECT_EQ(e[2].size, 42);
    EXPECT_EQ(e[2].modified, utc(2023, 12, 24, 18, 30));

    EXPECT_EQ(e[3].name, "sin-grupo.txt");
    EXPECT_EQ(e[3].size, 7);
    EXPECT_EQ(e[3].modified, utc(2024, 3, 9, 1, 5));

    EXPECT_EQ(e[4].name, "enlace");
    EXPECT_FALSE(e[4].directory);
}

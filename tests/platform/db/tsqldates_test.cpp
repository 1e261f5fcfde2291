#include "platform/db/tsqldates.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

using namespace ado::dates;

namespace {

std::string iso(const DateTime &dt)
{
    char out[kIsoMax];
    return std::string(out, size_t(formatIso(dt, out)));
}

} // namespace

// The texts SQL Server reads as dates under SET DATEFORMAT dmy, what it
// reads them as, and the error it gives for the others: 242 when a
// datetime's parts or year are out of range, 241 when the text is no date
// (date and datetime2 say 241 for both).
TEST(TsqlDates, TextsReadAsSqlServerReadsThemUnderDmy)
{
    constexpr Kind DT = Kind::DateTime;
    const struct
    {
        const char *text;
        Kind kind;
        const char *read; // nullptr: refused
        int error;
    } cases[] = {
        // day, month, year with "/", "-" or ".", and a time
        {"20/04/2025", DT, "2025-04-20 00:00:00", 0},
        {"20-04-2025", DT, "2025-04-20 00:00:00", 0},
        {"20.4.2025", DT, "2025-04-20 00:00:00", 0},
        {"1/2/25", DT, "2025-02-01 00:00:00", 0},
        {"1/2/49", DT, "2049-02-01 00:00:00", 0},
        {"1/2/50", DT, "1950-02-01 00:00:00", 0},
        {"  20/04/2025 14:30  ", DT, "2025-04-20 14:30:00", 0},
        {"20/04/2025 2:05:09 pm", DT, "2025-04-20 14:05:09", 0},
        {"20/04/2025 12:00AM", DT, "2025-04-20 00:00:00", 0},
        {"20/04/2025 10:00:00.997", DT, "2025-04-20 10:00:00.997", 0},
        {"29/02/2024", DT, "2024-02-29 00:00:00", 0},
        // unseparated: yyyymmdd, yymmdd, yyyy
        {"20250420", DT, "2025-04-20 00:00:00", 0},
        {"20250420 08:15", DT, "2025-04-20 08:15:00", 0},
        {"250420", DT, "2025-04-20 00:00:00", 0},
        {"2025", DT, "2025-01-01 00:00:00", 0},
        // ISO 8601 with T, whatever the date format
        {"2025-04-20T08:15:00", DT, "2025-04-20 08:15:00", 0},
        {"2025-04-20T08:15:00.123", DT, "2025-04-20 08:15:00.123", 0},
        // the year first without T: year, day, month for datetime and
        // smalldatetime; year, month, day for date and datetime2
        {"2025-20-04", DT, "2025-04-20 00:00:00", 0},
        {"2025-04-03 10:00:00", DT, "2025-03-04 10:00:00", 0},
        {"2025-04-20", DT, nullptr, 242},
        {"2025/04/20", Kind::SmallDateTime, nullptr, 242},
        {"2025-04-20", Kind::Date, "2025-04-20 00:00:00", 0},
        {"2025.04.20 10:00", Kind::DateTime2, "2025-04-20 10:00:00", 0},
        // an empty text is the first day of 1900
        {"", DT, "1900-01-01 00:00:00", 0},
        {"   ", Kind::Date, "1900-01-01 00:00:00", 0},
        // parts or years out of range
        {"32/13/2025", DT, nullptr, 242},
        {"31/02/2025", DT, nullptr, 242},
        {"29/02/2023", DT, nullptr, 242},
        {"20042025", DT, nullptr, 242},
        {"31/12/1752", DT, nullptr, 242},
        {"01/01/1753", DT, "1753-01-01 00:00:00", 0},
        {"31/12/1752", Kind::Date, "1752-12-31 00:00:00", 0},
        {"06/06/2079", Kind::SmallDateTime, "2079-06-06 00:00:00", 0},
        {"07/06/2079", Kind::SmallDateTime, nullptr, 242},
        {"31/12/1899", Kind::SmallDateTime, nullptr, 242},
        {"20042025", Kind::Date, nullptr, 241},
        {"31/02/2025", Kind::DateTime2, nullptr, 241},
        // no date
        {"abc", DT, nullptr, 241},
        {"20/04", DT, nullptr, 241},
        {"20/04/202", DT, nullptr, 241},
        {"20/04-2025", DT, nullptr, 241},
        {"2025042", DT, nullptr, 241},
        {"20/04/2025x", DT, nullptr, 241},
        {"20/04/202510:00", DT, nullptr, 241},
        {"20/04/2025 25:00", DT, nullptr, 241},
        {"20/04/2025 10:60", DT, nullptr, 241},
        {"20/04/2025 13:00 PM", DT, nullptr, 241},
        {"2025-04-20T08:15:00.1234", DT, nullptr, 241},
        {"2025-04-20T08:15:00.1234", Kind::DateTime2, "2025-04-20 08:15:00.123", 0},
        {"20/04/2025 0:30 PM", DT, nullptr, 241},
        {"20/04/2025 0:30 AM", DT, "2025-04-20 00:30:00", 0},
        // the value is the type's: datetime in 1/300 s, smalldatetime in
        // minutes, date without its time
        {"20/04/2025 23:59:59.999", DT, "2025-04-21 00:00:00", 0},
        {"20/04/2025 10:00:00.995", DT, "2025-04-20 10:00:00.997", 0},
        {"20/04/2025 10:00:00.994", DT, "2025-04-20 10:00:00.993", 0},
        {"20/04/2025 10:00:00.991", DT, "2025-04-20 10:00:00.990", 0},
        {"20/04/2025 10:00:00.002", DT, "2025-04-20 10:00:00.003", 0},
        {"31/12/9999 23:59:59.999", DT, nullptr, 242},
        {"20/04/2025 10:29:29.998", Kind::SmallDateTime, "2025-04-20 10:29:00", 0},
        {"20/04/2025 10:29:29.999", Kind::SmallDateTime, "2025-04-20 10:30:00", 0},
        {"06/06/2079 23:59:30", Kind::SmallDateTime, nullptr, 242},
        {"20/04/2025 23:59:59.999", Kind::Date, "2025-04-20 00:00:00", 0},
        {"20/04/2025 23:59:59.999", Kind::DateTime2, "2025-04-20 23:59:59.999", 0},
        // what SQL Server reads and the embedded database refuses (the
        // README lists them)
        {"20 Apr 2025", DT, nullptr, 241},
        {"April 20, 2025", DT, nullptr, 241},
        {"10:30", DT, nullptr, 241},
        {"20/04/2025 10:30:20:999", DT, nullptr, 241},
        {"20/04/2025 4 PM", DT, nullptr, 241},
        {"20/04/2025 4am", DT, nullptr, 241},
        {"\u0662\u0660/04/2025", DT, nullptr, 241},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as kind " + std::to_string(int(c.kind)));
        DateTime dt;
        const Reading reading = readAs(c.kind, QString::fromUtf8(c.text), dt);
        if (c.read) {
            EXPECT_EQ(reading, Reading::Date);
            EXPECT_EQ(iso(dt), c.read);
        } else {
            ASSERT_NE(reading, Reading::Date);
            EXPECT_EQ(refusalNumber(reading), c.error);
        }
    }
}

// Under another SET DATEFORMAT the parts written with separators come in
// its order; a year of four digits first is followed by the day first only
// where the order has the day first (the old types); unseparated and ISO
// 8601 texts read as they always do.
TEST(TsqlDates, TextsReadInTheOrderOfTheDateFormat)
{
    const Kind DT = Kind::DateTime;
    const struct
    {
        const char *format;
        const char *text;
        Kind kind;
        const char *read; // nullptr: refused
    } cases[] = {
        {"mdy", "04/05/2025", DT, "2025-04-05 00:00:00"},
        {"MDY", "4-5-25 10:30", DT, "2025-04-05 10:30:00"},
        {"mdy", "20/04/2025", DT, nullptr},
        {"mdy", "2025-04-05", DT, "2025-04-05 00:00:00"},
        {"dmy", "2025-05-04", DT, "2025-04-05 00:00:00"},
        {"ydm", "2025/05/04", DT, "2025-04-05 00:00:00"},
        {"ymd", "25/04/05", DT, "2025-04-05 00:00:00"},
        {"ydm", "25/05/04", DT, "2025-04-05 00:00:00"},
        {"myd", "04/2025/05", DT, "2025-04-05 00:00:00"},
        {"dym", "05/25/04", DT, "2025-04-05 00:00:00"},
        {"mdy", "2025-05-04", Kind::Date, "2025-05-04 00:00:00"},
        {"mdy", "20250405", DT, "2025-04-05 00:00:00"},
        {"mdy", "2025-04-05T10:00:00", DT, "2025-04-05 10:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.text);
        Order order = Order::Dmy;
        ASSERT_TRUE(orderOf(QString::fromUtf8(c.format), order));
        DateTime dt;
        const Reading reading = readAs(c.kind, QString::fromUtf8(c.text), dt, order);
        if (c.read) {
            EXPECT_EQ(reading, Reading::Date);
            EXPECT_EQ(iso(dt), c.read);
        } else {
            EXPECT_NE(reading, Reading::Date);
        }
    }
    Order order = Order::Dmy;
    EXPECT_FALSE(orderOf(u"xyz", order));
    EXPECT_FALSE(orderOf(u"dm", order));
}

// SET DATEFIRST: the weekday and the week count from its day.
TEST(TsqlDates, WeekdaysCountFromTheFirstDayOfTheWeek)
{
    DateTime monday; // 2025-04-21, and 1 January 2025 was a Wednesday
    monday.year = 2025;
    monday.month = 4;
    monday.day = 21;
    EXPECT_EQ(datePartValue(DatePart::Weekday, monday), 2);
    EXPECT_EQ(datePartValue(DatePart::Weekday, monday, 1), 1);
    EXPECT_EQ(datePartValue(DatePart::Weekday, monday, 3), 6);
    DateTime sunday = monday;
    sunday.day = 20;
    EXPECT_EQ(datePartValue(DatePart::Weekday, sunday, 1), 7);
    EXPECT_EQ(datePartValue(DatePart::Week, sunday), 17);
    EXPECT_EQ(datePartValue(DatePart::Week, sunday, 1), 16);
    DateTime first = monday;
    first.month = 1;
    first.day = 5; // a Sunday: still the first week when weeks start on Monday
    EXPECT_EQ(datePartValue(DatePart::Week, first, 1), 1);
    EXPECT_EQ(datePartValue(DatePart::Week, first), 2);
}

TEST(TsqlDates, RefusalsAreWordedAsSqlServerWordsThem)
{
    char out[128];
    EXPECT_STREQ(refusalMessage(Reading::NotADate, Kind::DateTime, false, out),
                 "Conversion failed when converting date and/or time from character string.");
    EXPECT_STREQ(refusalMessage(Reading::OutOfRange, Kind::DateTime, false, out),
                 "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.");
    EXPECT_STREQ(refusalMessage(Reading::OutOfRange, Kind::SmallDateTime, true, out),
                 "The conversion of a nvarchar data type to a smalldatetime data type resulted in an out-of-range "
                 "value.");
    EXPECT_EQ(kindOfType(u" DateTime2 (7) "), Kind::DateTime2);
    EXPECT_EQ(kindOfType(u"SMALLDATETIME"), Kind::SmallDateTime);
    EXPECT_EQ(kindOfType(u"date"), Kind::Date);
    EXPECT_EQ(kindOfType(u"varchar(10)"), Kind::None);
}

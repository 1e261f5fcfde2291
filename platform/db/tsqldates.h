#pragma once

#include <QStringView>
#include <QtGlobal>

#include <string_view>

// Dates as SQL Server reads them (with SET DATEFORMAT dmy): the one place
// that says what a date text is, for the embedded engine's rewrite and
// functions and for the windows that check a date before the database reads
// it. The embedded engine keeps a date as ISO text "yyyy-mm-dd hh:mm:ss",
// always with the time, so text order is date order. These helpers also do
// the calendar arithmetic of the T-SQL date functions, without Qt or
// allocation.
namespace ado::dates {

struct DateTime
{
    int year = 1900;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

bool isValidDate(int year, int month, int day);
int daysInMonth(int year, int month);

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
qint64 daysFromCivil(int year, int month, int day);
void civilFromDays(qint64 days, int &year, int &month, int &day);

// Seconds since 1970-01-01 00:00:00 (milliseconds dropped), and back.
qint64 toSeconds(const DateTime &dt);
DateTime fromSeconds(qint64 seconds);

// Reads a date in any form SQL Server accepts as text with DATEFORMAT dmy:
// "yyyy-mm-dd", "yyyy-mm-ddThh:mm:ss", "yyyymmdd", "d/m/yyyy", "d-m-yyyy",
// "d.m.yyyy" (two-digit years: 00-49 are 20xx, 50-99 19xx), each with an
// optional time "h:mm[:ss[.fff]]" and optional AM/PM; blanks around are
// allowed. False when the text is no valid date.
bool parse(std::string_view text, DateTime &out);

// Reads exactly the regional dates of the program's SQL text: "d/m/yyyy"
// with an optional time "h:mm" or "h:mm:ss", and the date-time stamp
// "dd/mm/yy hh:mm" (a two-digit year only with a time; 00-49 are 20xx).
// False otherwise, also for an impossible date such as 32/13/2024.
bool parseRegional(std::string_view text, DateTime &out);

// The longest text formatIso writes.
constexpr int kIsoMax = 23;
// Writes the stored form "yyyy-mm-dd hh:mm:ss" into out, with ".fff" when
// the milliseconds are not 0 (19 or 23 characters, no terminator); returns
// how many.
int formatIso(const DateTime &dt, char *out);
// Reads exactly the stored form that formatIso writes ("yyyy-mm-dd
// hh:mm:ss" with an optional fraction of up to seven digits, milliseconds
// kept): the dates the engine's date columns and date functions hold.
bool parseStored(std::string_view text, DateTime &out);

// The date and time types of SQL Server, as a column or a CONVERT names
// them; None for any other type.
enum class Kind : unsigned char { None, DateTime, SmallDateTime, Date, DateTime2 };
// The kind of a type name such as "DATETIME", "datetime2(7)" or "Date";
// letter case, blanks and a length in parentheses aside.
Kind kindOfType(QStringView type);
// The type name of a kind ("datetime", ...); "" for None.
const char *typeName(Kind kind);
// A date made a value of the type: datetime rounds to 1/300 of a second,
// smalldatetime to the minute (from 29.999 seconds up), date keeps no time;
// false when the result lies outside the type's range.
bool fit(Kind kind, DateTime &dt);

// The order SET DATEFORMAT gives the day, the month and the year of a date
// written with separators; dmy is the program's own (its session sets it on
// SQL Server).
enum class Order : unsigned char { Dmy, Mdy, Ymd, Ydm, Myd, Dym };
// The order a SET DATEFORMAT value names ("mdy", letter case aside); false
// for any other text.
bool orderOf(QStringView name, Order &out);

// How SQL Server, under SET DATEFORMAT dmy, reads a text converted to a
// date type: a date, a text that is no date (error 241), or a date whose
// parts or year lie outside datetime or smalldatetime (error 242; date and
// datetime2 refuse such a text as no date).
enum class Reading : unsigned char { Date, NotADate, OutOfRange };
// What it reads (the value in out when it is a date):
// - "" or blanks: 1900-01-01;
// - d/m/y, d-m-y, d.m.y (one separator; a two-digit year 00-49 is 20xx,
//   50-99 19xx), with a time after a blank;
// - a four-digit year first, y/a/b: year, day, month for datetime and
//   smalldatetime (so "2025-04-20" is refused: month 20), year, month, day
//   for date and datetime2;
// - yyyymmdd, yymmdd or yyyy unseparated, with a time after a blank;
// - ISO 8601 yyyy-mm-ddThh:mm[:ss[.fff]], whatever the date format;
// the time is h:mm[:ss[.fff]] with an optional AM or PM. Blanks around the
// text are allowed; nothing else (month names among them) is read. The
// value is the type's (see fit): "20/04/2025 23:59:59.999" is the next
// midnight as datetime. Under another `order` the parts of a date written
// with separators come in that order (a year of four digits first, then
// the day before the month when the order has it so).
Reading readAs(Kind kind, QStringView text, DateTime &out, Order order = Order::Dmy);

// SQL Server's message for a text that reading refused: 241 "Conversion
// failed when converting date and/or time from character string.", 242
// "The conversion of a varchar data type to a datetime data type resulted
// in an out-of-range value." (with the source type, varchar or nvarchar,
// and the target type). Null-terminated, written into out; returns it.
const char *refusalMessage(Reading reading, Kind kind, bool national, char (&out)[128]);
// SQL Server's native error number of a refusal: 241 or 242.
int refusalNumber(Reading reading);

// The parts of a date that DATEPART, DATENAME, DATEADD and DATEDIFF name,
// as SQL Server spells them and their abbreviations (year, yy, yyyy; ...).
enum class DatePart : unsigned char {
    Unknown, Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Millisecond,
    Microsecond, Nanosecond, TzOffset, IsoWeek,
};
// The part a name gives, letter case aside; Unknown for any other name.
DatePart datePartOf(QStringView name);
DatePart datePartOf(std::string_view name);
// Its full name ("month" for mm), as SQL Server's messages name it.
const char *datePartName(DatePart part);
// Whether a value of the kind holds the part: a date has no time of day
// and only datetime2 (and a text read as one) has a time zone offset,
// which is always 0. None stands for a text or a number, read as datetime2.
bool holdsPart(Kind kind, DatePart part);
// DATEPART: the part of a date as SQL Server counts it under us_english
// (DATEFIRST 7): weeks start on Sunday and the week of 1 January is week 1,
// the weekday of a Sunday is 1, ISO weeks start on Monday and week 1 holds
// the year's first Thursday; microseconds and nanoseconds come from the
// milliseconds the engine keeps; the time zone offset is 0. `dateFirst`
// (SET DATEFIRST, 1 Monday to 7 Sunday) is the first day of the week that
// the weekday and the week count from.
qint64 datePartValue(DatePart part, const DateTime &dt, int dateFirst = 7);
// DATENAME: the part as text, the month and weekday by their English names
// ("April", "Sunday") and the offset as "+00:00"; the others are the number
// DATEPART gives. Written into out (no terminator); returns how many.
int datePartText(DatePart part, const DateTime &dt, char (&out)[16]);

} // namespace ado::dates

#pragma once

#include <QtGlobal>

#include <string_view>

// Dates as the embedded engine keeps them: ISO text "yyyy-mm-dd hh:mm:ss",
// always with the time, so text order is date order. These helpers read the
// forms SQL Server reads (with SET DATEFORMAT dmy) and do the calendar
// arithmetic of the T-SQL date functions, without Qt or allocation.
namespace ado::sqlite::dates {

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

// Writes "yyyy-mm-dd hh:mm:ss" (19 characters, no terminator) into out.
void formatIso(const DateTime &dt, char *out);

} // namespace ado::sqlite::dates

#include "platform/db/tsqldates.h"

#include <QLatin1String>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>

namespace ado::dates {

namespace {

// A small cursor over ASCII text.
struct Reader
{
    std::string_view s;
    size_t i = 0;

    bool atEnd() const { return i >= s.size(); }
    char peek() const { return atEnd() ? '\0' : s[i]; }
    bool isDigit() const { return !atEnd() && s[i] >= '0' && s[i] <= '9'; }
    void skipBlanks()
    {
        while (!atEnd() && s[i] == ' ')
            ++i;
    }
    bool accept(char c)
    {
        if (peek() != c)
            return false;
        ++i;
        return true;
    }
    // Reads minDigits to maxDigits digits; returns the count read (0 when
    // fewer than minDigits stand there, nothing consumed then).
    int number(int minDigits, int maxDigits, int &value)
    {
        size_t j = i;
        int v = 0;
        int n = 0;
        while (n < maxDigits && j < s.size() && s[j] >= '0' && s[j] <= '9') {
            v = v * 10 + (s[j] - '0');
            ++j;
            ++n;
        }
        if (n < minDigits)
            return 0;
        i = j;
        value = v;
        return n;
    }
};

int fullYear(int year, int digits)
{
    if (digits > 2)
        return year;
    return year < 50 ? 2000 + year : 1900 + year;
}

// Puts a time of day into out; false when a part is out of its range.
bool setTime(DateTime &out, int h, int mi, int sec, int ms)
{
    if (h > 23 || mi > 59 || sec > 59)
        return false;
    out.hour = h;
    out.minute = mi;
    out.second = sec;
    out.msec = ms;
    return true;
}

// "h:mm[:ss[.fff]]" with an optional AM/PM; the reader stands on the hour.
bool parseTime(Reader &r, DateTime &out)
{
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (!r.number(1, 2, h) || !r.accept(':') || !r.number(2, 2, mi))
        return false;
    if (r.accept(':')) {
        if (!r.number(2, 2, sec))
            return false;
        if (r.accept('.')) {
            int frac = 0;
            const int n = r.number(1, 9, frac);
            if (n == 0)
                return false;
            int scale = 1;
            for (int k = n; k < 3; ++k)
                scale *= 10;
            for (int k = 3; k < n; ++k)
                frac /= 10;
            ms = frac * scale;
        }
    }
    r.skipBlanks();
    const char c = r.peek();
    if (c == 'A' || c == 'a' || c == 'P' || c == 'p') {
        const bool pm = (c == 'P' || c == 'p');
        ++r.i;
        if (!(r.accept('M') || r.accept('m')) || h < 1 || h > 12)
            return false;
        if (h == 12)
            h = 0;
        if (pm)
            h += 12;
    }
    return setTime(out, h, mi, sec, ms);
}

bool finish(Reader &r, DateTime &out, int y, int m, int d)
{
    if (!isValidDate(y, m, d))
        return false;
    out = DateTime();
    out.year = y;
    out.month = m;
    out.day = d;
    r.skipBlanks();
    if (r.peek() == 'T' || r.peek() == 't') {
        ++r.i;
        if (!parseTime(r, out))
            return false;
    } else if (r.isDigit()) {
        if (!parseTime(r, out))
            return false;
    }
    r.skipBlanks();
    return r.atEnd();
}

} // namespace

bool isValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[(month - 1) % 12];
}

// Howard Hinnant's civil-date algorithms.
qint64 daysFromCivil(int year, int month, int day)
{
    const qint64 y = month <= 2 ? year - 1 : year;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 mp = (month + 9) % 12;
    const qint64 doy = (153 * mp + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(qint64 days, int &year, int &month, int &day)
{
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

qint64 toSeconds(const DateTime &dt)
{
    return daysFromCivil(dt.year, dt.month, dt.day) * 86400 + dt.hour * 3600 + dt.minute * 60 + dt.second;
}

DateTime fromSeconds(qint64 seconds)
{
    qint64 days = seconds / 86400;
    qint64 rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    DateTime dt;
    civilFromDays(days, dt.year, dt.month, dt.day);
    dt.hour = int(rest / 3600);
    dt.minute = int(rest % 3600 / 60);
    dt.second = int(rest % 60);
    return dt;
}

bool parse(std::string_view text, DateTime &out)
{
    Reader r{text};
    r.skipBlanks();
    int a = 0;
    const int digitsA = r.number(1, 8, a);
    if (digitsA == 0)
        return false;
    if (digitsA == 8 && !(r.peek() == '-' || r.peek() == '/' || r.peek() == '.'))
        return finish(r, out, a / 10000, a / 100 % 100, a % 100); // yyyymmdd
    if (digitsA == 4) { // yyyy-mm-dd, yyyy/mm/dd, yyyy.mm.dd
        const char sep = r.peek();
        if (sep != '-' && sep != '/' && sep != '.')
            return false;
        ++r.i;
        int m = 0, d = 0;
        if (!r.number(1, 2, m) || !r.accept(sep) || !r.number(1, 2, d))
            return false;
        return finish(r, out, a, m, d);
    }
    if (digitsA > 2)
        return false;
    const char sep = r.peek();
    if (sep != '/' && sep != '-' && sep != '.')
        return false;
    ++r.i;
    int m = 0, y = 0;
    if (!r.number(1, 2, m) || !r.accept(sep))
        return false;
    const int digitsY = r.number(2, 4, y);
    if (digitsY == 0 || digitsY == 3)
        return false;
    return finish(r, out, fullYear(y, digitsY), m, a);
}

bool parseRegional(std::string_view text, DateTime &out)
{
    Reader r{text};
    int d = 0, m = 0, y = 0;
    if (!r.number(1, 2, d) || !r.accept('/') || !r.number(1, 2, m) || !r.accept('/'))
        return false;
    const int yearDigits = r.number(2, 4, y);
    if (yearDigits == 2) {
        if (r.atEnd()) // a two-digit year only with its time: "dd/mm/yy hh:mm"
            return false;
        y = fullYear(y, 2);
    } else if (yearDigits != 4) {
        return false;
    }
    if (!isValidDate(y, m, d))
        return false;
    DateTime dt;
    dt.year = y;
    dt.month = m;
    dt.day = d;
    if (!r.atEnd()) {
        if (!r.accept(' '))
            return false;
        int h = 0, mi = 0, sec = 0;
        if (!r.number(1, 2, h) || !r.accept(':') || !r.number(2, 2, mi))
            return false;
        if (r.accept(':') && !r.number(2, 2, sec))
            return false;
        if (!r.atEnd() || h > 23 || mi > 59 || sec > 59)
            return false;
        dt.hour = h;
        dt.minute = mi;
        dt.second = sec;
    }
    out = dt;
    return true;
}

int formatIso(const DateTime &dt, char *out)
{
    char *const start = out;
    auto put = [&out](int value, int width) {
        for (int k = width - 1; k >= 0; --k) {
            out[k] = char('0' + value % 10);
            value /= 10;
        }
        out += width;
    };
    put(dt.year, 4);
    *out++ = '-';
    put(dt.month, 2);
    *out++ = '-';
    put(dt.day, 2);
    *out++ = ' ';
    put(dt.hour, 2);
    *out++ = ':';
    put(dt.minute, 2);
    *out++ = ':';
    put(dt.second, 2);
    if (dt.msec != 0) {
        *out++ = '.';
        put(dt.msec, 3);
    }
    return int(out - start);
}

bool parseStored(std::string_view text, DateTime &out)
{
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':'
        || text[16] != ':')
        return false;
    Reader r{text};
    int part[6];
    static const int widths[] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        if (r.number(widths[i], widths[i], part[i]) != widths[i])
            return false;
        ++r.i; // the separator checked above
    }
    int ms = 0;
    if (text.size() > 19) {
        r.i = 19;
        int frac = 0;
        const int n = r.accept('.') ? r.number(1, 7, frac) : 0;
        if (n == 0 || !r.atEnd())
            return false;
        for (int k = n; k < 3; ++k)
            frac *= 10;
        for (int k = 3; k < n; ++k)
            frac /= 10;
        ms = frac;
    }
    if (!isValidDate(part[0], part[1], part[2]))
        return false;
    DateTime dt;
    dt.year = part[0];
    dt.month = part[1];
    dt.day = part[2];
    if (!setTime(dt, part[3], part[4], part[5], ms))
        return false;
    out = dt;
    return true;
}

namespace {

// A cursor over a text given as UTF-16: only ASCII means anything to the
// readings below.
struct Cursor
{
    QStringView s;
    qsizetype i = 0;

    bool atEnd() const { return i >= s.size(); }
    char16_t peek() const { return atEnd() ? u'\0' : s[i].unicode(); }
    bool isDigit() const { return peek() >= u'0' && peek() <= u'9'; }
    bool accept(char16_t c)
    {
        if (peek() != c)
            return false;
        ++i;
        return true;
    }
    bool acceptLetter(char16_t upper) { return accept(upper) || accept(char16_t(upper | 0x20)); }
    void skipBlanks()
    {
        while (peek() == u' ' || peek() == u'\t')
            ++i;
    }
    // A run of digits: how many (the value keeps the first nine).
    int digits(int &value)
    {
        int n = 0;
        value = 0;
        while (isDigit()) {
            if (n < 9)
                value = value * 10 + (peek() - u'0');
            ++n;
            ++i;
        }
        return n;
    }
};

bool oldStyle(Kind kind)
{
    return kind == Kind::DateTime || kind == Kind::SmallDateTime;
}

int centuryOf(int twoDigits)
{
    return twoDigits < 50 ? 2000 + twoDigits : 1900 + twoDigits;
}

// h:mm[:ss[.fff]] [AM|PM]; the cursor stands on the hour.
bool readTime(Cursor &r, Kind kind, DateTime &out)
{
    int h = 0, mi = 0, sec = 0, frac = 0;
    const int hourDigits = r.digits(h);
    if (hourDigits < 1 || hourDigits > 2 || !r.accept(u':'))
        return false;
    const int minuteDigits = r.digits(mi);
    if (minuteDigits < 1 || minuteDigits > 2)
        return false;
    if (r.accept(u':')) {
        const int secondDigits = r.digits(sec);
        if (secondDigits < 1 || secondDigits > 2)
            return false;
        if (r.accept(u'.')) {
            // datetime keeps milliseconds; date and datetime2 read up to
            // seven digits
            const int n = r.digits(frac);
            if (n < 1 || n > (oldStyle(kind) ? 3 : 7))
                return false;
            for (int k = n; k < 3; ++k)
                frac *= 10;
            for (int k = 3; k < n; ++k)
                frac /= 10;
        }
    }
    const qsizetype beforeBlanks = r.i;
    r.skipBlanks();
    const bool am = r.acceptLetter(u'A');
    const bool pm = !am && r.acceptLetter(u'P');
    if (am || pm) {
        if (!r.acceptLetter(u'M') || h > 12 || (pm && h == 0))
            return false;
        h = h % 12 + (pm ? 12 : 0);
    } else {
        r.i = beforeBlanks;
    }
    return setTime(out, h, mi, sec, frac);
}

bool inRange(Kind kind, const DateTime &dt)
{
    if (!isValidDate(dt.year, dt.month, dt.day))
        return false;
    if (kind == Kind::DateTime)
        return dt.year >= 1753;
    if (kind == Kind::SmallDateTime)
        return dt.year >= 1900
            && (dt.year < 2079 || (dt.year == 2079 && (dt.month < 6 || (dt.month == 6 && dt.day <= 6))));
    return true;
}

// The date `seconds` after it, the milliseconds set to ms.
void addSeconds(DateTime &dt, qint64 seconds, int ms)
{
    dt = fromSeconds(toSeconds(dt) + seconds);
    dt.msec = ms;
}

} // namespace

bool fit(Kind kind, DateTime &dt)
{
    switch (kind) {
    case Kind::DateTime: {
        // ticks of 1/300 s, the half rounded up: .995 is .997, .999 the next second
        const int ticks = (dt.msec * 3 + 5) / 10;
        if (ticks >= 300)
            addSeconds(dt, 1, 0);
        else
            dt.msec = (ticks * 10 + 1) / 3;
        break;
    }
    case Kind::SmallDateTime:
        addSeconds(dt, dt.second * 1000 + dt.msec >= 29999 ? 60 - dt.second : -dt.second, 0);
        break;
    case Kind::Date:
        dt.hour = dt.minute = dt.second = dt.msec = 0;
        break;
    case Kind::DateTime2:
    case Kind::None:
        break;
    }
    return inRange(kind, dt);
}

Kind kindOfType(QStringView type)
{
    type = type.trimmed();
    const qsizetype paren = type.indexOf(u'(');
    if (paren >= 0)
        type = type.left(paren).trimmed();
    const auto is = [type](const char *name) { return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("datetime"))
        return Kind::DateTime;
    if (is("smalldatetime"))
        return Kind::SmallDateTime;
    if (is("date"))
        return Kind::Date;
    if (is("datetime2") || is("datetimeoffset"))
        return Kind::DateTime2;
    return Kind::None;
}

bool orderOf(QStringView name, Order &out)
{
    static constexpr std::pair<const char *, Order> kOrders[] = {
        {"dmy", Order::Dmy}, {"mdy", Order::Mdy}, {"ymd", Order::Ymd},
        {"ydm", Order::Ydm}, {"myd", Order::Myd}, {"dym", Order::Dym},
    };
    for (const auto &[text, order] : kOrders) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
            out = order;
            return true;
        }
    }
    return false;
}

Reading readAs(Kind kind, QStringView text, DateTime &out, Order order)
{
    Cursor r{text};
    r.skipBlanks();
    if (r.atEnd()) { // an empty text is the first day of 1900
        out = DateTime();
        return Reading::Date;
    }
    DateTime dt;
    int a = 0;
    const int digitsA = r.digits(a);
    bool iso8601 = false;
    const char16_t sep = r.peek();
    if (digitsA == 0) {
        return Reading::NotADate;
    } else if (sep == u'/' || sep == u'-' || sep == u'.') {
        ++r.i;
        int b = 0, c = 0;
        const int digitsB = r.digits(b);
        // Only a year stands in the middle with four digits (myd, dym).
        const bool yearInMiddle = digitsA <= 2 && (order == Order::Myd || order == Order::Dym);
        if (digitsB < 1 || digitsB > (yearInMiddle ? 4 : 2) || digitsB == 3 || !r.accept(sep))
            return Reading::NotADate;
        const int digitsC = r.digits(c);
        if (digitsA == 4) {
            if (digitsC < 1 || digitsC > 2)
                return Reading::NotADate;
            iso8601 = sep == u'-' && r.peek() == u'T';
            // The year first: the day comes before the month as the date
            // format says, for the old types; ISO 8601 and the new types
            // read year, month, day.
            const bool dayBeforeMonth = order == Order::Dmy || order == Order::Ydm || order == Order::Dym;
            const bool dayFirst = oldStyle(kind) && !iso8601 && dayBeforeMonth;
            dt.year = a;
            dt.month = dayFirst ? c : b;
            dt.day = dayFirst ? b : c;
        } else if (digitsA <= 2) {
            // The three parts in the date format's order; the year of two
            // or four digits, the day and the month of one or two.
            static constexpr char kParts[][4] = {"dmy", "mdy", "ymd", "ydm", "myd", "dym"};
            const char *const parts = kParts[int(order)];
            const int values[] = {a, b, c};
            const int digits[] = {digitsA, digitsB, digitsC};
            for (int p = 0; p < 3; ++p) {
                if (parts[p] == 'y') {
                    if (digits[p] != 2 && digits[p] != 4)
                        return Reading::NotADate;
                    dt.year = digits[p] == 2 ? centuryOf(values[p]) : values[p];
                } else if (digits[p] > 2) {
                    return Reading::NotADate;
                } else {
                    (parts[p] == 'd' ? dt.day : dt.month) = values[p];
                }
            }
        } else {
            return Reading::NotADate;
        }
    } else if (digitsA == 8) {
        dt.year = a / 10000;
        dt.month = a / 100 % 100;
        dt.day = a % 100;
    } else if (digitsA == 6) {
        dt.year = centuryOf(a / 10000);
        dt.month = a / 100 % 100;
        dt.day = a % 100;
    } else if (digitsA == 4) {
        dt.year = a;
    } else {
        return Reading::NotADate;
    }
    if (iso8601) {
        ++r.i;
        if (!readTime(r, kind, dt))
            return Reading::NotADate;
    } else {
        const qsizetype before = r.i;
        r.skipBlanks();
        if (!r.atEnd() && (r.i == before || !readTime(r, kind, dt)))
            return Reading::NotADate;
    }
    r.skipBlanks();
    if (!r.atEnd())
        return Reading::NotADate;
    if (!inRange(kind, dt))
        return oldStyle(kind) ? Reading::OutOfRange : Reading::NotADate;
    if (!fit(kind, dt))
        return Reading::OutOfRange;
    out = dt;
    return Reading::Date;
}

const char *typeName(Kind kind)
{
    static const char *const names[] = {"", "datetime", "smalldatetime", "date", "datetime2"};
    return names[int(kind)];
}

const char *refusalMessage(Reading reading, Kind kind, bool national, char (&out)[128])
{
    if (reading == Reading::OutOfRange)
        std::snprintf(out, sizeof out,
                      "The conversion of a %s data type to a %s data type resulted in an out-of-range value.",
                      national ? "nvarchar" : "varchar", kind == Kind::SmallDateTime ? "smalldatetime" : "datetime");
    else
        std::snprintf(out, sizeof out, "Conversion failed when converting date and/or time from character string.");
    return out;
}

int refusalNumber(Reading reading)
{
    return reading == Reading::OutOfRange ? 242 : 241;
}

} // namespace ado::dates

namespace ado::dates {

namespace {

struct PartName
{
    const char *name;
    DatePart part;
};

constexpr PartName kPartNames[] = {
    {"year", DatePart::Year},
    {"yy", DatePart::Year},
    {"yyyy", DatePart::Year},
    {"quarter", DatePart::Quarter},
    {"qq", DatePart::Quarter},
    {"q", DatePart::Quarter},
    {"month", DatePart::Month},
    {"mm", DatePart::Month},
    {"m", DatePart::Month},
    {"dayofyear", DatePart::DayOfYear},
    {"dy", DatePart::DayOfYear},
    {"y", DatePart::DayOfYear},
    {"day", DatePart::Day},
    {"dd", DatePart::Day},
    {"d", DatePart::Day},
    {"week", DatePart::Week},
    {"wk", DatePart::Week},
    {"ww", DatePart::Week},
    {"weekday", DatePart::Weekday},
    {"dw", DatePart::Weekday},
    {"w", DatePart::Weekday},
    {"hour", DatePart::Hour},
    {"hh", DatePart::Hour},
    {"minute", DatePart::Minute},
    {"mi", DatePart::Minute},
    {"n", DatePart::Minute},
    {"second", DatePart::Second},
    {"ss", DatePart::Second},
    {"s", DatePart::Second},
    {"millisecond", DatePart::Millisecond},
    {"ms", DatePart::Millisecond},
    {"microsecond", DatePart::Microsecond},
    {"mcs", DatePart::Microsecond},
    {"nanosecond", DatePart::Nanosecond},
    {"ns", DatePart::Nanosecond},
    {"tzoffset", DatePart::TzOffset},
    {"tz", DatePart::TzOffset},
    {"iso_week", DatePart::IsoWeek},
    {"isowk", DatePart::IsoWeek},
    {"isoww", DatePart::IsoWeek},
};

// The longest name above.
constexpr size_t kPartNameMax = 11;

// A name of ASCII characters in lower case; false when it cannot be one.
template<typename Char>
bool lowerName(const Char *s, size_t n, char (&out)[kPartNameMax + 1])
{
    if (n == 0 || n > kPartNameMax)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(s[i]));
        if (c >= 0x80)
            return false;
        out[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c);
    }
    out[n] = '\0';
    return true;
}

DatePart partOfLower(const char *name)
{
    for (const PartName &p : kPartNames) {
        if (std::strcmp(name, p.name) == 0)
            return p.part;
    }
    return DatePart::Unknown;
}

qint64 floorMod(qint64 a, qint64 b)
{
    const qint64 r = a % b;
    return r < 0 ? r + b : r;
}

// Sunday 1 ... Saturday 7 (1970-01-01 was a Thursday).
int weekdayOf(qint64 days)
{
    return int(floorMod(days + 4, 7)) + 1;
}

// Monday 1 ... Sunday 7.
int isoWeekdayOf(qint64 days)
{
    return int(floorMod(days + 3, 7)) + 1;
}

int isoWeeksIn(int year)
{
    // 53 weeks when the year starts on a Thursday, or on a Wednesday in a leap year
    const int first = isoWeekdayOf(daysFromCivil(year, 1, 1));
    const bool leap = daysInMonth(year, 2) == 29;
    return first == 4 || (leap && first == 3) ? 53 : 52;
}

int isoWeekOf(const DateTime &dt)
{
    const qint64 days = daysFromCivil(dt.year, dt.month, dt.day);
    const int dayOfYear = int(days - daysFromCivil(dt.year, 1, 1)) + 1;
    const int week = (dayOfYear - isoWeekdayOf(days) + 10) / 7;
    if (week < 1)
        return isoWeeksIn(dt.year - 1);
    if (week > isoWeeksIn(dt.year))
        return 1;
    return week;
}

} // namespace

DatePart datePartOf(QStringView name)
{
    char lower[kPartNameMax + 1];
    return lowerName(name.utf16(), size_t(name.size()), lower) ? partOfLower(lower) : DatePart::Unknown;
}

DatePart datePartOf(std::string_view name)
{
    char lower[kPartNameMax + 1];
    return lowerName(name.data(), name.size(), lower) ? partOfLower(lower) : DatePart::Unknown;
}

const char *datePartName(DatePart part)
{
    static const char *const names[] = {"",       "year",        "quarter",     "month",      "dayofyear",
                                        "day",    "week",        "weekday",     "hour",       "minute",
                                        "second", "millisecond", "microsecond", "nanosecond", "tzoffset",
                                        "iso_week"};
    return names[int(part)];
}

bool holdsPart(Kind kind, DatePart part)
{
    switch (part) {
    case DatePart::Unknown:
        return false;
    case DatePart::TzOffset:
        return kind == Kind::DateTime2 || kind == Kind::None;
    case DatePart::Hour:
    case DatePart::Minute:
    case DatePart::Second:
    case DatePart::Millisecond:
    case DatePart::Microsecond:
    case DatePart::Nanosecond:
        return kind != Kind::Date;
    default:
        return true;
    }
}

qint64 datePartValue(DatePart part, const DateTime &dt, int dateFirst)
{
    // The weekday counted from SET DATEFIRST's day (7: Sunday is 1).
    const auto weekday = [dateFirst](qint64 days) { return (weekdayOf(days) - 1 + 7 - dateFirst % 7) % 7 + 1; };
    switch (part) {
    case DatePart::Year:
        return dt.year;
    case DatePart::Quarter:
        return (dt.month - 1) / 3 + 1;
    case DatePart::Month:
        return dt.month;
    case DatePart::DayOfYear:
        return daysFromCivil(dt.year, dt.month, dt.day) - daysFromCivil(dt.year, 1, 1) + 1;
    case DatePart::Day:
        return dt.day;
    case DatePart::Week: {
        const qint64 first = daysFromCivil(dt.year, 1, 1);
        const qint64 dayOfYear = daysFromCivil(dt.year, dt.month, dt.day) - first + 1;
        return (dayOfYear - 1 + weekday(first) - 1) / 7 + 1;
    }
    case DatePart::Weekday:
        return weekday(daysFromCivil(dt.year, dt.month, dt.day));
    case DatePart::Hour:
        return dt.hour;
    case DatePart::Minute:
        return dt.minute;
    case DatePart::Second:
        return dt.second;
    case DatePart::Millisecond:
        return dt.msec;
    case DatePart::Microsecond:
        return qint64(dt.msec) * 1000;
    case DatePart::Nanosecond:
        return qint64(dt.msec) * 1000000;
    case DatePart::IsoWeek:
        return isoWeekOf(dt);
    case DatePart::TzOffset:
    case DatePart::Unknown:
        break;
    }
    return 0;
}

int datePartText(DatePart part, const DateTime &dt, char (&out)[16])
{
    static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    static const char *const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    const char *name = nullptr;
    if (part == DatePart::Month)
        name = months[(dt.month - 1) % 12];
    else if (part == DatePart::Weekday)
        name = weekdays[datePartValue(part, dt) - 1]; // Sunday first, whatever DATEFIRST says
    else if (part == DatePart::TzOffset)
        name = "+00:00";
    const int n = name ? std::snprintf(out, sizeof out, "%s", name)
                       : std::snprintf(out, sizeof out, "%lld", static_cast<long long>(datePartValue(part, dt)));
    return std::clamp(n, 0, int(sizeof out) - 1);
}

} // namespace ado::dates

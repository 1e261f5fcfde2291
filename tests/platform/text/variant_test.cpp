/*
 * Tests Variant, a tagged value with Empty and Null states and one member type per kind of data.
 * The tests cover its type tags, its text form under the current or given regional settings, and
 * reading numbers, booleans and dates from text. They also cover converting between numeric types,
 * bytes, type-strict equality and gtest printing. Tests that change the settings pin them with
 * ScopedRegional so the defaults come back afterwards.
 */
#include "platform/text/variant.h"

#include "platform/text/regional.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

// Recordsets hold thousands of values: keep the type small.
static_assert(sizeof(Variant) <= 32);

namespace {

// Pins other regional settings for one test and puts the defaults back.
struct ScopedRegional
{
    // Regional::setCurrent changes process-wide state, so the destructor must run before later
    // tests read the settings.
    explicit ScopedRegional(const Regional &settings) { Regional::setCurrent(settings); }
    ~ScopedRegional() { Regional::reset(); }
};

} // namespace

TEST(Variant, KnowsItsType)
{
    using T = Variant::Type;
    // qint16, int and qint64 give Integer, Long and LongLong. A QDate and a QDateTime both give
    // Date, and an empty QString is still String, not Empty.
    const struct
    {
        Variant value;
        T type;
    } cases[] = {
        {Variant(), T::Empty},
        {Variant::null(), T::Null},
        {Variant(true), T::Boolean},
        {Variant(qint16(1)), T::Integer},
        {Variant(1), T::Long},
        {Variant(qint64(1)), T::LongLong},
        {Variant(1.0f), T::Single},
        {Variant(1.0), T::Double},
        {Variant(Currency::fromInt(1)), T::Currency},
        {Variant(QDate(2024, 3, 5)), T::Date},
        {Variant(QDateTime(QDate(2024, 3, 5), QTime(1, 2))), T::Date},
        {Variant("texto"), T::String},
        {Variant(QString()), T::String},
        {Variant(QByteArray("\x01")), T::Bytes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_EQ(c.value.type(), c.type);
        // isMissing is true only for Empty and Null. isNumeric covers the six number types,
        // Currency included.
        EXPECT_EQ(c.value.isMissing(), c.type == T::Empty || c.type == T::Null);
        const bool numeric = c.type == T::Integer || c.type == T::Long || c.type == T::LongLong
                             || c.type == T::Single || c.type == T::Double || c.type == T::Currency;
        EXPECT_EQ(c.value.isNumeric(), numeric);
    }
}

TEST(Variant, TextFormByTheRegionalSettings)
{
    // Doubles show up to 15 significant digits, so 1/3 gives "0,333333333333333" and 0.1 + 0.2
    // gives "0,3". From 1e15 upward the exponent form is used, as "1E+15", and 1.5e-7 uses a
    // two-digit exponent. Floats keep 7 digits, so 16777216 becomes "1,677722E+07". A midnight
    // time shows only the date, an invalid QDateTime gives empty text, and bytes are decoded as
    // UTF-8.
    const struct
    {
        Variant value;
        const char *text;
    } cases[] = {
        {Variant(), ""},
        {Variant::null(), ""},
        {Variant(true), "Verdadero"},
        {Variant(false), "Falso"},
        {Variant(qint16(-5)), "-5"},
        {Variant(123456), "123456"},
        {Variant(std::numeric_limits<qint64>::min()), "-9223372036854775808"},
        {Variant(1234.5), "1234,5"},
        {Variant(100.0), "100"},
        {Variant(-0.25), "-0,25"},
        {Variant(0.0), "0"},
        {Variant(-0.0), "0"},
        {Variant(0.1 + 0.2), "0,3"},
        {Variant(1.0 / 3), "0,333333333333333"},
        {Variant(2.0 / 3), "0,666666666666667"},
        {Variant(1234567.891), "1234567,891"},
        {Variant(123456789012345.0), "123456789012345"},
        {Variant(1e15), "1E+15"},
        {Variant(-1.5e20), "-1,5E+20"},
        {Variant(0.00001), "0,00001"},
        {Variant(1.5e-7), "1,5E-07"},
        {Variant(1234.56f), "1234,56"},
        {Variant(0.1f), "0,1"},
        {Variant(16777216.0f), "1,677722E+07"},
        {Variant(Currency::fromRaw(12345000)), "1234,5"},
        {Variant(Currency::fromRaw(-1)), "-0,0001"},
        {Variant(Currency::fromRaw(123456789)), "12345,6789"},
        {Variant(QDate(2024, 3, 5)), "05/03/2024"},
        {Variant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), "05/03/2024"},
        {Variant(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3))), "05/03/2024 09:07:03"},
        {Variant(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))), "31/12/1999 23:59:59"},
        {Variant(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1))), "05/03/2024 00:00:01"},
        {Variant(QDateTime()), ""},
        {Variant("Año – 2024 €"), "Año – 2024 €"},
        {Variant(QByteArray("\xc3\xa1")), "á"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_EQ(c.value.toString(), QString::fromUtf8(c.text));
    }
}

TEST(Variant, TextFormFollowsOtherSettings)
{
    Regional other;
    other.decimalSeparator = u'.';
    other.groupSeparator = u',';
    other.shortDateFormat = QStringLiteral("yyyy-MM-dd");
    other.timeFormat = QStringLiteral("HH.mm");
    // toString with explicit settings leaves the current ones alone. A date and time are joined by
    // a space in the given timeFormat.
    EXPECT_EQ(Variant(1234.5).toString(other), "1234.5");
    EXPECT_EQ(Variant(Currency::fromRaw(12345678900)).toString(other), "1234567.89");
    EXPECT_EQ(Variant(QDate(2024, 3, 5)).toString(other), "2024-03-05");
    EXPECT_EQ(Variant(QDateTime(QDate(2024, 3, 5), QTime(9, 7))).toString(other), "2024-03-05 09.07");

    const ScopedRegional pinned(other);
    EXPECT_EQ(Variant(0.5).toString(), "0.5");
}

TEST(Variant, ReadsNumbersFromText)
{
    // Each text is read as a double, as a Currency raw value and as a whole number. Whole numbers
    // round half to even, so 2.5 gives 2, 3.5 gives 4 and 1234.56 gives 1235. A lone "." counts as
    // a decimal point, so "1234.56" matches "1.234,56". Text that is not a number, "Verdadero"
    // included, reads as 0 everywhere.
    const struct
    {
        const char *text;
        double number;
        qint64 raw;
        qint64 whole;
    } cases[] = {
        {"1.234,56", 1234.56, 12345600, 1235},
        {"1234.56", 1234.56, 12345600, 1235},
        {"  -12,5 ", -12.5, -125000, -12},
        {"12-", -12, -120000, -12},
        {"2,5", 2.5, 25000, 2},
        {"3,5", 3.5, 35000, 4},
        {"-2.5", -2.5, -25000, -2},
        {"1E3", 1000, 10000000, 1000},
        {"1,5e-2", 0.015, 150, 0},
        {"0,00005", 0.00005, 0, 0},
        {"", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"12 abc", 0, 0, 0},
        {"Verdadero", 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const Variant v(c.text);
        EXPECT_DOUBLE_EQ(v.toDouble(), c.number);
        EXPECT_EQ(v.toCurrency(), Currency::fromRaw(c.raw));
        EXPECT_EQ(v.toLongLong(), c.whole);
        EXPECT_EQ(v.toLong(), c.whole);
    }
    // Beyond the money range the text still reads as a number.
    EXPECT_EQ(Variant("12345678901234567").toLongLong(), 12345678901234567);
    EXPECT_DOUBLE_EQ(Variant("1E20").toDouble(), 1e20);
    EXPECT_EQ(Variant("1E20").toLong(), std::numeric_limits<qint32>::max());
}

// Past the double range a text overflows by its magnitude, however its digits
// and exponent share it out: as "1E400" does, not to 0.
TEST(Variant, NumbersBeyondTheDoubleRangeOverflow)
{
    const double inf = std::numeric_limits<double>::infinity();
    const QString unos(400, u'1');
    const QString ceros(399, u'0');
    // Overflow follows the magnitude: 400 ones and "1" with 309 zeros and ",5" are beyond about
    // 1.8e308 and give infinity. With 308 zeros the result is 1e308. 400 ones with "E-100" is
    // finite because the exponent brings the digits back into range. Results too small for a
    // double read as 0.
    const struct
    {
        QString text;
        double number;
    } cases[] = {
        {QStringLiteral("1E400"), inf},
        {unos, inf},
        {QStringLiteral("-") + unos, -inf},
        {QStringLiteral("1") + ceros + QStringLiteral(",5"), inf},
        {QStringLiteral("1") + ceros.left(309) + QStringLiteral(",5"), inf},
        {QStringLiteral("1") + ceros.left(308) + QStringLiteral(",5"), 1e308},
        {unos + QStringLiteral("E-100"), 1.111111111111111e299},
        {QStringLiteral("0,") + unos, 0.11111111111111111},
        {QStringLiteral("1E-400"), 0},
        {QStringLiteral("0,") + ceros + QStringLiteral("1"), 0},
        {unos + QStringLiteral("E-800"), 0},
    };
    for (const auto &c : cases) {
        // Long inputs appear in the trace as their first 12 characters and their length.
        SCOPED_TRACE(c.text.left(12).toStdString() + "... (" + std::to_string(c.text.size()) + ")");
        EXPECT_DOUBLE_EQ(Variant(c.text).toDouble(), c.number);
    }
}

TEST(Variant, ConvertsBetweenNumbers)
{
    // true converts to -1 in every numeric form. A Currency rounds half to even to a whole number,
    // so -3.5 gives -4. Widened to a double, 1234.56f is 1234.56005859375, yet its Currency is
    // 12345600, so the float's own shortest digits are used. Dates and bytes convert to 0 and
    // false.
    const struct
    {
        Variant value;
        double number;
        qint64 raw;
        qint64 whole;
        bool flag;
    } cases[] = {
        {Variant(true), -1, -10000, -1, true},
        {Variant(false), 0, 0, 0, false},
        {Variant(qint16(-7)), -7, -70000, -7, true},
        {Variant(70000), 70000, 700000000, 70000, true},
        {Variant(2.5), 2.5, 25000, 2, true},
        {Variant(3.5), 3.5, 35000, 4, true},
        {Variant(-2.5), -2.5, -25000, -2, true},
        {Variant(0.1 + 0.2), 0.1 + 0.2, 3000, 0, true},
        {Variant(1234.56f), double(1234.56f), 12345600, 1235, true},
        {Variant(0.0f), 0, 0, 0, false},
        {Variant(Currency::fromRaw(25000)), 2.5, 25000, 2, true},
        {Variant(Currency::fromRaw(-35000)), -3.5, -35000, -4, true},
        {Variant(), 0, 0, 0, false},
        {Variant::null(), 0, 0, 0, false},
        {Variant(QDate(2024, 3, 5)), 0, 0, 0, false},
        {Variant(QByteArray("12")), 0, 0, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_DOUBLE_EQ(c.value.toDouble(), c.number);
        EXPECT_EQ(c.value.toCurrency(), Currency::fromRaw(c.raw));
        EXPECT_EQ(c.value.toLongLong(), c.whole);
        EXPECT_EQ(c.value.toBool(), c.flag);
    }
    // Conversions to integers saturate at the target type's limits, and NaN gives 0.
    EXPECT_EQ(Variant(1e20).toLong(), std::numeric_limits<qint32>::max());
    EXPECT_EQ(Variant(-1e20).toLongLong(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(Variant(std::numeric_limits<double>::quiet_NaN()).toLongLong(), 0);
    EXPECT_EQ(Variant(qint64(5000000000)).toLong(), std::numeric_limits<qint32>::max());
}

TEST(Variant, ReadsBooleansFromText)
{
    // The words Verdadero and True are matched regardless of case and surrounding blanks. Numeric
    // text is true when it is nonzero, so "0,5" is true. Unknown words such as "sí" are false.
    const struct
    {
        const char *text;
        bool flag;
    } cases[] = {
        {"Verdadero", true}, {"verdadero", true}, {" TRUE ", true}, {"Falso", false}, {"false", false},
        {"1", true},         {"-1", true},        {"0,5", true},    {"0", false},     {"0,0", false},
        {"", false},         {"sí", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Variant(c.text).toBool(), c.flag);
    }
}

TEST(Variant, ReadsDatesFromText)
{
    const QDate day(2024, 3, 5);
    // Accepts the regional dd/MM/yyyy form, with one-digit day and month and an optional time, and
    // the ISO form, with an optional "T" and milliseconds. An impossible date, a time past
    // 23:59:59 (24:00:00 included) or a wrong separator gives an invalid QDateTime.
    const struct
    {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"05/03/2024", QDateTime(day, QTime(0, 0))},
        {"5/3/2024", QDateTime(day, QTime(0, 0))},
        {"05/03/2024 10:30:15", QDateTime(day, QTime(10, 30, 15))},
        {" 05/03/2024 9:30 ", QDateTime(day, QTime(9, 30))},
        {"2024-03-05", QDateTime(day, QTime(0, 0))},
        {"2024-03-05 10:30:15", QDateTime(day, QTime(10, 30, 15))},
        {"2024-03-05T10:30:15.250", QDateTime(day, QTime(10, 30, 15, 250))},
        {"2024-03-05 13:05", QDateTime(day, QTime(13, 5))},
        // The program's date texts carry no time zone: a suffix that would
        // read as one makes the text no date.
        {"2024-03-05 13-05", QDateTime()},
        {"2024-03-05T13:05:00Z", QDateTime()},
        {"2024-03-05 13:05+01:00", QDateTime()},
        {"2024-03-05T13:05:00.000-0300", QDateTime()},
        {"2024-03-05Z", QDateTime()},
        {"31/02/2024", QDateTime()},
        {"05/03/2024 25:00", QDateTime()},
        {"05/03/2024 24:00:00", QDateTime()},
        {"05-03-2024", QDateTime()},
        {"0a/03/2024", QDateTime()},
        {"2024-13-05", QDateTime()},
        {"hola", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime read = Variant(c.text).toDateTime();
        EXPECT_EQ(read.isValid(), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(read, c.expected);
            // A text that reads as a date must be in local time.
            EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
        }
    }
    // Numbers and Null are never read as dates.
    EXPECT_FALSE(Variant(45000.5).toDateTime().isValid());
    EXPECT_FALSE(Variant::null().toDateTime().isValid());
}

TEST(Variant, TextFormReadsBack)
{
    const Variant values[] = {
        Variant(1234.5),
        Variant(-0.001),
        Variant(1e15),
        Variant(1.5e-7),
        Variant(987654321.125),
        Variant(Currency::fromRaw(-123456789)),
        Variant(QDate(2024, 2, 29)),
        Variant(QDateTime(QDate(2024, 2, 29), QTime(23, 5, 9))),
    };
    for (const Variant &v : values) {
        SCOPED_TRACE(testing::PrintToString(v));
        const Variant text(v.toString());
        switch (v.type()) {
        case Variant::Type::Double:
            EXPECT_DOUBLE_EQ(text.toDouble(), v.toDouble());
            break;
        case Variant::Type::Currency:
            EXPECT_EQ(text.toCurrency(), v.toCurrency());
            break;
        default:
            EXPECT_EQ(text.toDateTime(), v.toDateTime());
        }
    }
}

TEST(Variant, BytesAndText)
{
    // Bytes come back whole, embedded NUL included. Text converts to UTF-8, and numbers and Null
    // give empty bytes.
    EXPECT_EQ(Variant(QByteArray("\x00\xff", 2)).toBytes(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(Variant("€").toBytes(), QByteArray("\xe2\x82\xac"));
    EXPECT_TRUE(Variant(12).toBytes().isEmpty());
    EXPECT_TRUE(Variant::null().toBytes().isEmpty());
}

TEST(Variant, EqualMeansSameTypeAndValue)
{
    // Equality needs the same type tag, so Long and LongLong differ, and so do Empty and an empty
    // string. A QDate equals a midnight QDateTime because both are stored as Date.
    EXPECT_EQ(Variant(), Variant());
    EXPECT_EQ(Variant::null(), Variant::null());
    EXPECT_EQ(Variant("a"), Variant(QStringLiteral("a")));
    EXPECT_EQ(Variant(QDate(2024, 3, 5)), Variant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))));
    EXPECT_NE(Variant(), Variant::null());
    EXPECT_NE(Variant(), Variant(""));
    EXPECT_NE(Variant::null(), Variant(0));
    EXPECT_NE(Variant(1), Variant(1.0));
    EXPECT_NE(Variant(1), Variant(qint64(1)));
    EXPECT_NE(Variant(1.0), Variant(Currency::fromInt(1)));
    EXPECT_NE(Variant("a"), Variant("A"));

    Variant copy = Variant("texto");
    Variant moved = std::move(copy);
    EXPECT_EQ(moved, Variant("texto"));
}

TEST(Variant, PrintsTypeAndValue)
{
    // Printing uses the type name and an invariant value, with dates in ISO form down to
    // milliseconds.
    EXPECT_EQ(testing::PrintToString(Variant::null()), "Null");
    EXPECT_EQ(testing::PrintToString(Variant(1234.5)), "Double(1234.5)");
    EXPECT_EQ(testing::PrintToString(Variant("a")), "String(\"a\")");
    EXPECT_EQ(testing::PrintToString(Variant(QDate(2024, 3, 5))), "Date(2024-03-05T00:00:00.000)");
}

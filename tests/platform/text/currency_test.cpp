/*
 * Tests the fixed-point money type, whose raw integer is the amount times 10000, so exactly four
 * decimals are kept. The tests cover parsing regional and invariant text, formatting with a chosen
 * number of decimals and grouping, SQL text, conversion from doubles and integers, half-to-even
 * rounding, and arithmetic that stops at the qint64 limits instead of wrapping. The default
 * regional settings use a comma as the decimal mark and a dot for grouping. A test that needs
 * other settings pins them with ScopedRegional, which puts the defaults back when the test's scope
 * ends, even after a failed assertion.
 */
#include "platform/text/currency.h"

#include "platform/text/regional.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// The raw bounds. As money they are 922337203685477.5807 and -922337203685477.5808, the values the
// saturation cases below expect.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Builds a Currency from its raw count of ten-thousandths, so raw(12345600) is 1234.56.
Currency raw(qint64 r)
{
    return Currency::fromRaw(r);
}

// Pins other regional settings for one test and puts the defaults back.
struct ScopedRegional
{
    // Regional::setCurrent changes process-wide state, so keep this object alive for every check
    // that depends on the pinned settings.
    explicit ScopedRegional(const Regional &settings) { Regional::setCurrent(settings); }
    ~ScopedRegional() { Regional::reset(); }
};

} // namespace

TEST(Currency, ParsesWhatTheOperatorTypes)
{
    struct Case
    {
        const char *text;
        std::optional<qint64> raw;
    };
    // Each text maps to the expected raw value, or to nullopt when parse must reject it. For
    // example, "1.234,56" drops the grouping dot, and 1234.56 × 10000 gives 12345600. For
    // "2,00015" the fifth decimal is exactly half and the last kept digit 1 is odd, so it rounds
    // up to 20002. "2,00005" keeps the even 0 and gives 20000. "2,000050001" is above half and
    // gives 20001.
    const Case cases[] = {
        {"1234,56", 12345600},
        {"1.234,56", 12345600},
        {"1.234.567,8", 12345678000},
        {"  -1.234,5  ", -12345000},
        {"+7", 70000},
        {"12-", -120000},
        {"12 -", -120000},
        {"- 3,5", -35000},
        {",5", 5000},
        {"5,", 50000},
        {"0,0001", 1},
        {"12.5", 125000},          // a single "." without "," is a decimal point
        {"1.234", 12340},          // ... also when it looks like grouping
        {"1.234.567", 12345670000}, // several "." are grouping
        {"1,5E3", 15000000},
        {"1e-4", 1},
        {"-0", 0},
        // more than four decimals: half to even
        {"2,00005", 20000},
        {"2,00015", 20002},
        {"2,000050001", 20001},
        {"-2,00015", -20002},
        {"0,00004999", 0},
        {"922337203685477,5807", kMax},
        {"-922337203685477,5808", kMin},
        // no number
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {",", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1,2,3", std::nullopt},
        {"-12-", std::nullopt},
        {".5,0", std::nullopt}, // grouping before any digit
        {"1,5E", std::nullopt},
        {"$12", std::nullopt},
        // beyond the range
        {"922337203685477,5808", std::nullopt},
        {"1E20", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Currency::parse(QString::fromUtf8(c.text));
        if (c.raw) {
            EXPECT_EQ(parsed, raw(*c.raw));
        } else {
            // gtest streams the message only when the expectation fails, so parsed is dereferenced
            // only when it wrongly holds a value, and its SQL text shows what was read.
            EXPECT_FALSE(parsed.has_value()) << parsed->toSql().toStdString();
        }
    }
}

TEST(Currency, ParseFollowsTheRegionalSettings)
{
    Regional english;
    english.decimalSeparator = u'.';
    english.groupSeparator = u',';
    EXPECT_EQ(Currency::parse("1,234.56", english), raw(12345600));
    EXPECT_EQ(Currency::parse("1,234", english), raw(12340000));
    EXPECT_FALSE(Currency::parse("1.234,56", english).has_value());

    const ScopedRegional pinned(english);
    EXPECT_EQ(Currency::parse("2,500.5"), raw(25005000));
}

TEST(Currency, ParsesInvariantText)
{
    struct Case
    {
        const char *text;
        std::optional<qint64> raw;
    };
    // parseInvariant accepts only "." as the decimal mark, with no grouping and no trailing sign.
    // Rounding is still half to even: "0.00015" gives 2 and "0.00005" gives 0. "9.3e14" is
    // 930000000000000, which is above the largest amount, so it is rejected.
    const Case cases[] = {
        {"1234.5", 12345000},   {"-0.25", -2500},      {"10", 100000},     {" 3 ", 30000},
        {"1E3", 10000000},      {"1.5e-3", 15},        {"0.00005", 0},     {"0.00015", 2},
        {"1,5", std::nullopt},  {"1.234.5", std::nullopt}, {"12-", std::nullopt}, {"", std::nullopt},
        {"1e", std::nullopt},   {"9.3e14", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Currency::parseInvariant(QString::fromUtf8(c.text));
        if (c.raw) {
            EXPECT_EQ(parsed, raw(*c.raw));
        } else {
            EXPECT_FALSE(parsed.has_value());
        }
    }
}

TEST(Currency, FormatsRegionalText)
{
    struct Case
    {
        qint64 raw;
        int decimals;
        bool grouping;
        const char *text;
    };
    // A decimals value of -1 shows up to four decimals and drops trailing zeros, so 12345000
    // becomes "1234,5" and 0 becomes "0". Six decimals pads zeros beyond the stored precision.
    // 1234567890 is 123456.789 and rounds to "123456,79". -40 is -0.004 and rounds to zero, so no
    // minus sign is shown. kMax with 0 decimals rounds up to 922337203685478 as text, a value no
    // raw count could hold.
    const Case cases[] = {
        {12345000, -1, false, "1234,5"},
        {12345000, 2, false, "1234,50"},
        {12345000, 0, false, "1234"},
        {12345000, 6, false, "1234,500000"},
        {12345678900, 2, true, "1.234.567,89"},
        {1234567890, 2, true, "123.456,79"},
        {1000000, 2, true, "100,00"},
        {-12345678900, -1, true, "-1.234.567,89"},
        {-2500, -1, false, "-0,25"},
        {1, -1, false, "0,0001"},
        {0, -1, false, "0"},
        {0, 2, false, "0,00"},
        {-40, 2, false, "0,00"}, // rounds to zero: no sign
        {-50, 2, false, "0,00"}, // -0.005 half to even
        {-150, 2, false, "-0,02"},
        {12250, 2, false, "1,22"},
        {12350, 2, false, "1,24"},
        {25000, 0, false, "2"},
        {35000, 0, false, "4"},
        {-25000, 0, false, "-2"},
        {kMax, -1, true, "922.337.203.685.477,5807"},
        {kMax, 0, false, "922337203685478"}, // rounding up the largest value does not wrap
        {kMin, -1, false, "-922337203685477,5808"},
        {kMin, 2, false, "-922337203685477,58"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(raw(c.raw).toString(c.decimals, c.grouping), QString::fromUtf8(c.text));
        // toChars takes no decimals or grouping arguments, so its output is compared only in the
        // cases that use the default form.
        if (c.decimals < 0 && !c.grouping) {
            // The caller owns the buffer. It must hold Currency::kMaxChars units, and toChars
            // returns how many it filled.
            char16_t out[Currency::kMaxChars];
            const qsizetype n = raw(c.raw).toChars(out, Regional::current());
            EXPECT_EQ(QStringView(out, n), QString::fromUtf8(c.text));
        }
    }
}

TEST(Currency, TextRoundTrips)
{
    // Each value must read back unchanged from the default text, from the grouped four-decimal
    // text and, through parseInvariant, from the SQL text. kMax and kMin check that the extremes
    // survive reparsing.
    for (const qint64 r : {qint64(0), qint64(1), qint64(-1), qint64(12345678), qint64(-99990000), kMax, kMin}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Currency::parse(raw(r).toString()), raw(r));
        EXPECT_EQ(Currency::parse(raw(r).toString(4, true)), raw(r));
        EXPECT_EQ(Currency::parseInvariant(raw(r).toSql()), raw(r));
    }
}

TEST(Currency, SqlTextIsInvariant)
{
    // Pins dot-decimal settings to show that toSql ignores them. It always uses ".", never groups,
    // and drops trailing zeros, so 12345678900000 gives "1234567890".
    Regional odd;
    odd.decimalSeparator = u'.';
    odd.groupSeparator = u',';
    const ScopedRegional pinned(odd);
    EXPECT_EQ(raw(12345000).toSql(), "1234.5");
    EXPECT_EQ(raw(-2500).toSql(), "-0.25");
    EXPECT_EQ(raw(100000).toSql(), "10");
    EXPECT_EQ(raw(12345678900000).toSql(), "1234567890");
}

TEST(Currency, FromDoubleTakesTheDigitsTheDoubleShows)
{
    struct Case
    {
        double value;
        qint64 raw;
    };
    // fromDouble uses the shortest digits that print the double, not its exact binary value. 0.1 +
    // 0.2 prints as 0.30000000000000004, which rounds to 0.3, raw 3000. 2.675, stored slightly
    // below, still gives 26750. 2.00015 rounds half to even to 20002. Values out of range saturate
    // at kMin or kMax.
    const Case cases[] = {
        {0.1 + 0.2, 3000},
        {1234.56, 12345600},
        {4576.71, 45767100},
        {-0.07, -700},
        {123456.7891, 1234567891},
        {999999999.9999, 9999999999999},
        {2.00005, 20000},
        {2.00015, 20002},
        {-2.00015, -20002},
        {2.675, 26750},
        {0.00004, 0},
        {-0.0, 0},
        {1e-300, 0},
        {123456789.12345, 1234567891234},
        {1e300, kMax},
        {-1e300, kMin},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Currency::fromDouble(c.value), raw(c.raw));
    }
    // NaN gives a default-constructed Currency.
    EXPECT_EQ(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()), Currency());
}

TEST(Currency, ConvertsToNumbers)
{
    // fromInt saturates, because kMax × 10000 would overflow, so the result is raw kMax.
    EXPECT_EQ(Currency::fromInt(-12), raw(-120000));
    EXPECT_EQ(Currency::fromInt(kMax), raw(kMax));
    // toInt truncates toward zero, so 1.9999 gives 1 and -1.9999 gives -1.
    EXPECT_EQ(raw(19999).toInt(), 1);
    EXPECT_EQ(raw(-19999).toInt(), -1);
    EXPECT_DOUBLE_EQ(raw(12345600).toDouble(), 1234.56);
    EXPECT_DOUBLE_EQ(raw(-1).toDouble(), -0.0001);
}

TEST(Currency, RoundsHalfToEven)
{
    struct Case
    {
        qint64 raw;
        int decimals;
        qint64 expected;
    };
    // rounded keeps the raw scale. Four or more decimals leave the value as it is, and a negative
    // count acts like zero, so 1.5 becomes 2. With 3 decimals, 0.0015 goes up to 0.002 because 1
    // is odd, while 0.0025 stays at 0.002, giving raw 20 both times.
    const Case cases[] = {
        {12250, 2, 12200}, {12350, 2, 12400}, {12351, 2, 12400}, {-12250, 2, -12200}, {-12350, 2, -12400},
        {25000, 0, 20000}, {35000, 0, 40000}, {-25000, 0, -20000}, {15, 3, 20}, {25, 3, 20},
        {12345, 4, 12345}, {12345, 9, 12345}, {15000, -3, 20000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.raw << " to " << c.decimals);
        EXPECT_EQ(raw(c.raw).rounded(c.decimals), raw(c.expected));
    }
}

TEST(Currency, MultipliesAndDividesWithoutOverflow)
{
    struct Case
    {
        const char *a;
        char op;
        const char *b;
        const char *expected;
    };
    // Products and quotients are rounded half to even to four decimals. The first large product
    // multiplies raw counts of about 1.2e12 and 1.0e7, which is about 1.2e19 and above the qint64
    // range, yet the result fits. 100 / 3 is 33.33333…, giving 33.3333, and 200 / 3 is 66.66666…,
    // giving 66.6667. 0.0003 / 2 is 0.00015, which rounds to 0.0002.
    const Case cases[] = {
        {"1,5", '*', "2", "3"},
        {"0,0001", '*', "0,5", "0"},    // 0.00005 to even
        {"0,0003", '*', "0,5", "0,0002"}, // 0.00015 to even
        {"-0,0003", '*', "0,5", "-0,0002"},
        {"-1,25", '*', "-2", "2,5"},
        // the raw product is far beyond 64 bits, the result is not
        {"123456789,1234", '*', "1000,5678", "123526887888,2643"},
        {"98765432109,87", '*', "33,33", "3291851852221,9671"},
        {"100", '/', "3", "33,3333"},
        {"200", '/', "3", "66,6667"},
        {"0,0001", '/', "2", "0"},
        {"0,0003", '/', "2", "0,0002"},
        {"-0,0003", '/', "2", "-0,0002"},
        {"1", '/', "-8", "-0,125"},
        {"900000000000", '/', "0,5", "1800000000000"},
        {"922337203685477", '/', "1000", "922337203685,477"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ' ' << c.op << ' ' << c.b);
        // The parsed results are dereferenced without a check, so every text in the cases must
        // parse.
        const Currency a = *Currency::parse(c.a);
        const Currency b = *Currency::parse(c.b);
        const Currency result = c.op == '*' ? a * b : a / b;
        EXPECT_EQ(result, *Currency::parse(c.expected));
    }
}

TEST(Currency, IntegerOperandsAndLimits)
{
    // An integer divisor also rounds half to even: raw 5 / 2 is 2.5, giving 2, and raw 15 / 2 is
    // 7.5, giving 8. kMin / -1 would overflow, so it saturates to kMax.
    EXPECT_EQ(raw(10000) / qint64(3), raw(3333));
    EXPECT_EQ(raw(5) / qint64(2), raw(2));
    EXPECT_EQ(raw(15) / qint64(2), raw(8));
    EXPECT_EQ(raw(kMin) / qint64(-1), raw(kMax));
    EXPECT_EQ(raw(12345) * qint64(-3), raw(-37035));
    EXPECT_EQ(raw(kMax) * raw(20000), raw(kMax));
    EXPECT_EQ(raw(kMax) * raw(-20000), raw(kMin));
    // Sums, differences and whole-number products stop at the limits too.
    const struct
    {
        Currency result;
        Currency expected;
    } limits[] = {
        {raw(kMax) + raw(1), raw(kMax)},
        {raw(kMin) + raw(-1), raw(kMin)},
        {raw(kMin) - raw(1), raw(kMin)},
        {raw(kMax) - raw(-1), raw(kMax)},
        {raw(kMax - 1) + raw(1), raw(kMax)},
        {raw(kMin + 1) - raw(1), raw(kMin)},
        {-raw(kMin), raw(kMax)},
        {raw(kMin).abs(), raw(kMax)},
        {raw(kMax / 2 + 1) * qint64(2), raw(kMax)},
        {raw(kMax) * qint64(-2), raw(kMin)},
        {raw(kMin) * qint64(-1), raw(kMax)},
        {[] {
             // The compound operators saturate exactly like the binary ones.
             Currency c = raw(kMax);
             c += raw(5);
             return c;
         }(),
         raw(kMax)},
        {[] {
             Currency c = raw(kMin);
             c -= raw(5);
             return c;
         }(),
         raw(kMin)},
    };
    for (const auto &c : limits) {
        SCOPED_TRACE(testing::PrintToString(c.expected));
        EXPECT_EQ(c.result, c.expected);
    }
    // A zero divisor is a caller's mistake; it must not stop the program.
    EXPECT_EQ(raw(10000) / raw(0), Currency());
    EXPECT_EQ(raw(10000) / qint64(0), Currency());
}

TEST(Currency, ComparesAndPrints)
{
    EXPECT_LT(raw(-1), raw(0));
    EXPECT_GT(raw(10000), raw(9999));
    EXPECT_EQ(raw(-5).abs(), raw(5));
    // The gtest printer uses "." and ignores the regional settings.
    EXPECT_EQ(testing::PrintToString(raw(-12345)), "Currency(-1.2345)");
}

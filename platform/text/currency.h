#pragma once

#include <QString>
#include <QtGlobal>

#include <compare>
#include <iosfwd>
#include <limits>
#include <optional>

class Regional;

// Fixed-point money value: a 64-bit count of ten-thousandths (four decimals),
// from -922337203685477.5808 to 922337203685477.5807. Arithmetic is exact;
// where a result needs more than four decimals it is rounded half to even.
// Every operation keeps a result beyond the range at the nearest limit
// instead of wrapping around.
class Currency
{
public:
    static constexpr qint64 kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 tenThousandths)
    {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }
    static Currency fromInt(qint64 units);
    // The decimal value the double shows (its shortest round-trip digits, so
    // 0.1 + 0.2 gives 0.3), rounded half to even to four decimals: 2.00005
    // gives 2.0000, 2.00015 gives 2.0002. NaN gives 0.
    static Currency fromDouble(double value);

    // Parses a number as the operator types it: the regional decimal
    // separator, optional grouping separators, an optional sign (leading, or
    // trailing as in "12-"), blanks around. A text with a single "." and no
    // regional separator is also taken as a decimal point ("12.5"). Returns
    // nothing for a text that holds no number or a number beyond the range.
    // More than four decimals are rounded half to even. An exponent is
    // accepted too ("1,5E3"), as the text form of a Double may carry one.
    static std::optional<Currency> parse(const QString &text);
    static std::optional<Currency> parse(const QString &text, const Regional &regional);

    // Parses SQL/invariant text: "." decimal point, no grouping, optional
    // exponent ("1E3"). Returns nothing for anything else.
    static std::optional<Currency> parseInvariant(const QString &text);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const;
    // Truncating conversion to whole units.
    qint64 toInt() const;

    // Rounded half to even to the given number of decimals (0..4; outside
    // that range clamped to it).
    Currency rounded(int decimals) const;

    // Regional text with exactly `decimals` decimals (rounded half to even;
    // beyond four, zeros are added; any negative: as many as needed, at most
    // four), at least one integer digit, grouped when asked, "-" before
    // negative values (not before a value that rounds to zero).
    QString toString(int decimals = -1, bool grouping = false) const;
    QString toString(const Regional &regional, int decimals = -1, bool grouping = false) const;
    // toString(regional) written into `out` without a text of its own;
    // returns its length.
    static constexpr int kMaxChars = 32;
    qsizetype toChars(char16_t (&out)[kMaxChars], const Regional &regional) const;
    // Invariant text for SQL: "." as decimal point, no grouping, no trailing
    // zero decimals ("1234.5", "-0.25", "10").
    QString toSql() const;

    constexpr Currency operator-() const { return fromRaw(m_raw == kMin ? kMax : -m_raw); }
    constexpr Currency operator+(Currency o) const
    {
        qint64 r = 0;
        return fromRaw(__builtin_add_overflow(m_raw, o.m_raw, &r) ? (o.m_raw < 0 ? kMin : kMax) : r);
    }
    constexpr Currency operator-(Currency o) const
    {
        qint64 r = 0;
        return fromRaw(__builtin_sub_overflow(m_raw, o.m_raw, &r) ? (o.m_raw > 0 ? kMin : kMax) : r);
    }
    Currency operator*(Currency o) const; // rounded half to even
    constexpr Currency operator*(qint64 n) const
    {
        qint64 r = 0;
        return fromRaw(__builtin_mul_overflow(m_raw, n, &r) ? ((m_raw < 0) != (n < 0) ? kMin : kMax) : r);
    }
    // Rounded half to even. The divisor must not be zero: callers check it
    // first; a zero divisor gives 0 rather than stopping the program.
    Currency operator/(Currency o) const;
    Currency operator/(qint64 n) const;
    Currency &operator+=(Currency o) { return *this = *this + o; }
    Currency &operator-=(Currency o) { return *this = *this - o; }

    constexpr auto operator<=>(const Currency &) const = default;
    constexpr bool operator==(const Currency &) const = default;

    Currency abs() const { return m_raw < 0 ? -*this : *this; }

private:
    static constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    static constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 m_raw = 0;
};

void PrintTo(const Currency &value, std::ostream *os);

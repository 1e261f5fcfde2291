#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// SQL Server's exact number, as it keeps decimal, numeric, money and
// smallmoney: a whole number of units of 10^-scale, at most 38 digits, the
// scale 0 to 38. The engine's file stores such a value as the double nearest
// to it (or a whole number); read back by the double's shortest decimal
// digits it is the value that was stored, for up to 15 significant digits.
// Every operation is exact; where its result must take fewer decimals it is
// rounded half away from zero or cut toward zero, as SQL Server does for that
// operation; a result past 38 digits is no value (std::nullopt), for which
// SQL Server raises its overflow.
namespace ado::sqlite {

class ExactDecimal
{
public:
    static constexpr int kMaxDigits = 38;

    enum class Rounding {
        HalfAwayFromZero, // 2.5 is 3, -2.5 is -3
        TowardZero,       // 2.9 is 2, -2.9 is -2
    };

    ExactDecimal() = default; // 0

    static ExactDecimal fromInteger(std::int64_t value);
    // The decimal the double shows: its shortest digits that read back as
    // the same double (0.1 + 0.2 in binary shows 0.30000000000000004).
    // Past 38 decimals it is rounded to 38; nothing for NaN, an infinity
    // or a value of more than 38 whole digits.
    static std::optional<ExactDecimal> fromDouble(double value);
    // A decimal written as SQL Server converts a text into a decimal:
    // blanks around, a sign, digits with a decimal point (no exponent).
    // Past 38 significant digits the last are rounded off; nothing for a
    // text that is no such number or has more than 38 whole digits.
    static std::optional<ExactDecimal> fromText(std::string_view text);

    int scale() const { return m_scale; }
    int sign() const { return m_units < 0 ? -1 : (m_units > 0 ? 1 : 0); }
    bool isZero() const { return m_units == 0; }
    // Digits before the decimal point (0 for a value below 1).
    int wholeDigits() const;
    // Whether it is a whole number of 64 bits; its value in `out` then.
    bool toInt64(std::int64_t &out) const;
    // Whether it is a whole number of 64 bits past 2^53 either side, which
    // no double holds: the engine keeps it as that whole number (`out`).
    bool toInt64PastDoubles(std::int64_t &out) const;

    // The double nearest to the value.
    double toDouble() const;
    // The value with all its scale's digits, "-" before a value below zero:
    // "12.50", "0.05", "-3".
    std::string toString() const;

    // The value at `scale` decimals (0 to 38): more decimals are exact,
    // fewer are rounded; nothing past 38 digits.
    std::optional<ExactDecimal> rescaled(int scale, Rounding rounding = Rounding::HalfAwayFromZero) const;
    // The value rounded at `digits` decimals (negative: tens, hundreds, ...),
    // keeping its scale; nothing when the carry takes it past 38 digits.
    std::optional<ExactDecimal> rounded(int digits, Rounding rounding) const;

    // Whether it fits decimal(precision, its scale): at most precision -
    // scale whole digits.
    bool fitsPrecision(int precision) const { return wholeDigits() <= precision - m_scale; }

    ExactDecimal negated() const;
    ExactDecimal abs() const { return m_units < 0 ? negated() : *this; }
    // -1, 0 or 1 as a is below, equal to or above b.
    static int compare(const ExactDecimal &a, const ExactDecimal &b);

    // a + b, a - b and a * b, each at `scale` decimals (rounded half away
    // from zero where the exact result has more); nothing past 38 digits.
    static std::optional<ExactDecimal> add(const ExactDecimal &a, const ExactDecimal &b, int scale);
    static std::optional<ExactDecimal> subtract(const ExactDecimal &a, const ExactDecimal &b, int scale);
    static std::optional<ExactDecimal> multiply(const ExactDecimal &a, const ExactDecimal &b, int scale);
    // a / b at `scale` decimals, cut toward zero; nothing past 38 digits.
    // b must not be zero.
    static std::optional<ExactDecimal> divide(const ExactDecimal &a, const ExactDecimal &b, int scale);
    // The remainder of a / b (the sign of a) at the larger of their scales.
    // b must not be zero.
    static ExactDecimal modulo(const ExactDecimal &a, const ExactDecimal &b);

private:
    ExactDecimal(__int128 units, int scale)
        : m_units(units)
        , m_scale(scale)
    {}

    __int128 m_units = 0; // |m_units| < 10^38
    int m_scale = 0;
};

} // namespace ado::sqlite

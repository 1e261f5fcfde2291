#include "platform/text/currency.h"

#include "platform/text/numbertext.h"
#include "platform/text/regional.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

namespace {

using u128 = unsigned __int128;

constexpr qint64 kPowersOfTen[] = {1, 10, 100, 1000, 10000};

qint64 saturate(__int128 value)
{
    if (value > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (value < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

// num / den rounded half to even; den is not zero.
__int128 divideHalfEven(__int128 num, __int128 den)
{
    __int128 q = num / den;
    const __int128 r = num % den;
    if (r == 0)
        return q;
    const __int128 twiceRest = 2 * (r < 0 ? -r : r);
    const __int128 divisor = den < 0 ? -den : den;
    if (twiceRest > divisor || (twiceRest == divisor && (q & 1)))
        q += ((num < 0) != (den < 0)) ? -1 : 1;
    return q;
}

// The text of an amount written into `out`, room for `largest(...)` characters;
// returns its length.
qsizetype writeFormat(char16_t *out, qint64 raw, QChar point, QChar group, int decimals, bool grouping)
{
    // The magnitude in 128 bits: rounding the largest values up must not wrap.
    u128 magnitude = raw < 0 ? u128(-__int128(raw)) : u128(raw);
    if (decimals >= 0 && decimals < 4) {
        const qint64 step = kPowersOfTen[4 - decimals];
        magnitude = u128(divideHalfEven(__int128(magnitude), step)) * unsigned(step);
    }
    // 2^63 rounded up by less than 10000 still fits 64 bits.
    const auto whole = quint64(magnitude);
    const quint64 units = whole / 10000;
    const auto fraction = unsigned(whole % 10000);

    char fractionDigits[4];
    for (int k = 3, f = int(fraction); k >= 0; --k, f /= 10)
        fractionDigits[k] = char('0' + f % 10);
    int shown = 4;
    if (decimals < 0) {
        while (shown > 0 && fractionDigits[shown - 1] == '0')
            --shown;
    } else if (decimals < 4) {
        shown = decimals;
    }

    char integer[24];
    const auto digits = qsizetype(std::to_chars(integer, integer + sizeof integer, units).ptr - integer);
    char16_t *p = out;
    if (whole != 0 && raw < 0)
        *p++ = u'-';
    for (qsizetype k = 0; k < digits; ++k) {
        if (grouping && k > 0 && (digits - k) % 3 == 0)
            *p++ = group.unicode();
        *p++ = char16_t(integer[k]);
    }
    if (shown > 0 || decimals > 4) {
        *p++ = point.unicode();
        for (int k = 0; k < shown; ++k)
            *p++ = char16_t(fractionDigits[k]);
        for (int k = 4; k < decimals; ++k)
            *p++ = u'0';
    }
    return p - out;
}

// The most characters writeFormat() writes: sign, 19 digits and their
// separators, the point and the decimals.
qsizetype largest(int decimals)
{
    return 1 + 19 + 6 + 1 + std::max(4, decimals);
}

QString format(qint64 raw, QChar point, QChar group, int decimals, bool grouping)
{
    // Written in place into a text of the largest size, then cut.
    QString out(largest(decimals), Qt::Uninitialized);
    out.truncate(writeFormat(reinterpret_cast<char16_t *>(out.data()), raw, point, group, decimals, grouping));
    return out;
}

} // namespace

Currency Currency::fromInt(qint64 units)
{
    return fromRaw(saturate(__int128(units) * kScale));
}

Currency Currency::fromDouble(double value)
{
    if (std::isnan(value))
        return {};
    if (std::isinf(value))
        return fromRaw(value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max());
    // Most amounts have four decimals at most: when their ten-thousandths
    // come out whole, the digits the double shows say the same (below a
    // billion the double is far nearer to them than half a ten-thousandth).
    // So do they when the nearest whole number of ten-thousandths gives the
    // double back: below a billion two decimals of four places never share
    // a double, so that decimal is the one the double shows.
    if (std::fabs(value) < 1e9) {
        const double scaled = value * 10000.0;
        const double whole = std::nearbyint(scaled);
        if (scaled == whole || whole / 10000.0 == value)
            return fromRaw(static_cast<qint64>(whole));
    }
    const numbertext::Decimal digits = numbertext::shortest(value, 17);
    if (const auto raw = numbertext::toScaled(digits, 4))
        return fromRaw(*raw);
    return fromRaw(value < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max());
}

std::optional<Currency> Currency::parse(const QString &text)
{
    return parse(text, Regional::current());
}

std::optional<Currency> Currency::parse(const QString &text, const Regional &regional)
{
    const auto number = numbertext::readRegional(text, regional);
    if (!number)
        return std::nullopt;
    const auto raw = numbertext::toScaled(*number, 4);
    if (!raw)
        return std::nullopt;
    return fromRaw(*raw);
}

std::optional<Currency> Currency::parseInvariant(const QString &text)
{
    const auto number = numbertext::readInvariant(text);
    if (!number)
        return std::nullopt;
    const auto raw = numbertext::toScaled(*number, 4);
    if (!raw)
        return std::nullopt;
    return fromRaw(*raw);
}

double Currency::toDouble() const
{
    return double(m_raw) / double(kScale);
}

qint64 Currency::toInt() const
{
    return m_raw / kScale;
}

Currency Currency::rounded(int decimals) const
{
    const qint64 step = kPowersOfTen[4 - qBound(0, decimals, 4)];
    return fromRaw(saturate(divideHalfEven(m_raw, step) * step));
}

QString Currency::toString(int decimals, bool grouping) const
{
    return toString(Regional::current(), decimals, grouping);
}

QString Currency::toString(const Regional &regional, int decimals, bool grouping) const
{
    return format(m_raw, regional.decimalSeparator, regional.groupSeparator, decimals, grouping);
}

qsizetype Currency::toChars(char16_t (&out)[kMaxChars], const Regional &regional) const
{
    static_assert(kMaxChars >= 1 + 19 + 1 + 4, "a sign, 19 digits, the point and four decimals");
    return writeFormat(out, m_raw, regional.decimalSeparator, QChar(), -1, false);
}

QString Currency::toSql() const
{
    return format(m_raw, u'.', QChar(), -1, false);
}

Currency Currency::operator*(Currency o) const
{
    return fromRaw(saturate(divideHalfEven(__int128(m_raw) * o.m_raw, kScale)));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_raw == 0)
        return {};
    return fromRaw(saturate(divideHalfEven(__int128(m_raw) * kScale, o.m_raw)));
}

Currency Currency::operator/(qint64 n) const
{
    if (n == 0)
        return {};
    return fromRaw(saturate(divideHalfEven(m_raw, n)));
}

void PrintTo(const Currency &value, std::ostream *os)
{
    *os << "Currency(" << value.toSql().toStdString() << ")";
}

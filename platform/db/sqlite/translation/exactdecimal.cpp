/*
 * Implements ExactDecimal's arithmetic on a signed 128-bit count of units plus a scale, doing the
 * work on unsigned magnitudes with the sign carried apart and put back at the end. Intermediate
 * results go into a 256-bit Wide value, so products, scale-aligned operands and scaled dividends
 * stay exact. Most operations build a Wide magnitude and pass it to finish, which brings it to the
 * target scale through multiplyPow10 or dividePow10 and gives std::nullopt once it reaches 10^38.
 * fromDouble and fromText turn outside values into units and a scale, rounding the first dropped
 * digit half away from zero.
 */
#include "platform/db/sqlite/translation/exactdecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace ado::sqlite {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr u128 pow10(int n)
{
    u128 v = 1;
    for (int i = 0; i < n; ++i)
        v *= 10;
    return v;
}

// Index n runs 0 to 38; 10^38 is below 2^128 (about 3.4e38), so every entry fits a u128.
constexpr u128 kPow10[ExactDecimal::kMaxDigits + 1] = {
    pow10(0),  pow10(1),  pow10(2),  pow10(3),  pow10(4),  pow10(5),  pow10(6),  pow10(7),  pow10(8),  pow10(9),
    pow10(10), pow10(11), pow10(12), pow10(13), pow10(14), pow10(15), pow10(16), pow10(17), pow10(18), pow10(19),
    pow10(20), pow10(21), pow10(22), pow10(23), pow10(24), pow10(25), pow10(26), pow10(27), pow10(28), pow10(29),
    pow10(30), pow10(31), pow10(32), pow10(33), pow10(34), pow10(35), pow10(36), pow10(37), pow10(38)};

// The first power of ten no value reaches.
constexpr u128 kLimit = kPow10[ExactDecimal::kMaxDigits];

// Powers of ten a double holds exactly.
constexpr double kPow10Double[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The largest power of ten below 2^64 (about 1.8e19), so longer powers are applied in steps of 19
// digits.
constexpr u64 kPow10Of19 = 10000000000000000000ULL;

// A magnitude of up to 256 bits: the exact intermediate results (a product
// of two 38-digit numbers has 76 digits).
struct Wide
{
    u64 w[4] = {0, 0, 0, 0}; // least significant first

    static Wide of(u128 v)
    {
        Wide x;
        x.w[0] = u64(v);
        x.w[1] = u64(v >> 64);
        return x;
    }

    bool isZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
    bool fits128() const { return (w[2] | w[3]) == 0; }
    u128 low() const { return (u128(w[1]) << 64) | w[0]; }

    // *= m; false when the product passes 256 bits.
    bool multiply(u64 m)
    {
        u64 carry = 0;
        for (u64 &limb : w) {
            // A limb times m plus the carry is at most (2^64-1)^2 + 2^64-1, below 2^128, so the
            // u128 never wraps.
            const u128 p = u128(limb) * m + carry;
            limb = u64(p);
            carry = u64(p >> 64);
        }
        return carry == 0;
    }

    // /= d; returns the remainder.
    u64 divide(u64 d)
    {
        u128 rest = 0;
        for (int i = 3; i >= 0; --i) {
            // rest is below d, so the shifted remainder fits 128 bits and each quotient limb fits
            // 64 bits.
            const u128 cur = (rest << 64) | w[i];
            w[i] = u64(cur / d);
            rest = cur % d;
        }
        return u64(rest);
    }

    // *= 10^n; false past 256 bits.
    bool multiplyPow10(int n)
    {
        for (; n >= 19; n -= 19) {
            if (!multiply(kPow10Of19))
                return false;
        }
        // After the steps of 19, n is 0 to 18, whose power fits a u64.
        return n == 0 || multiply(u64(kPow10[n]));
    }

    int compare(const Wide &o) const
    {
        for (int i = 3; i >= 0; --i) {
            if (w[i] != o.w[i])
                return w[i] < o.w[i] ? -1 : 1;
        }
        return 0;
    }

    // += o; false past 256 bits.
    bool add(const Wide &o)
    {
        u64 carry = 0;
        for (int i = 0; i < 4; ++i) {
            const u128 s = u128(w[i]) + o.w[i] + carry;
            w[i] = u64(s);
            carry = u64(s >> 64);
        }
        return carry == 0;
    }

    // -= o, o not above this.
    void subtract(const Wide &o)
    {
        u64 borrow = 0;
        for (int i = 0; i < 4; ++i) {
            const u64 a = w[i];
            const u64 d = a - o.w[i] - borrow;
            // The borrow is taken from the limb before the subtraction: it wraps when a is below
            // o's limb, or equal to it with a borrow coming in.
            borrow = (a < o.w[i] || (a == o.w[i] && borrow)) ? 1 : 0;
            w[i] = d;
        }
    }

    bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }

    void shiftLeftOne(bool in)
    {
        for (int i = 3; i > 0; --i)
            w[i] = (w[i] << 1) | (w[i - 1] >> 63);
        w[0] = (w[0] << 1) | (in ? 1 : 0);
    }
};

Wide product(u128 a, u128 b)
{
    const u64 a0 = u64(a), a1 = u64(a >> 64);
    const u64 b0 = u64(b), b1 = u64(b >> 64);
    Wide out;
    // Schoolbook product of 64-bit halves; each partial product fits a u128, and mid and high add
    // at most four values below 2^64, so they cannot wrap either.
    const u128 p00 = u128(a0) * b0;
    const u128 p01 = u128(a0) * b1;
    const u128 p10 = u128(a1) * b0;
    const u128 p11 = u128(a1) * b1;
    out.w[0] = u64(p00);
    const u128 mid = (p00 >> 64) + u64(p01) + u64(p10);
    out.w[1] = u64(mid);
    const u128 high = (mid >> 64) + (p01 >> 64) + (p10 >> 64) + u64(p11);
    out.w[2] = u64(high);
    out.w[3] = u64((high >> 64) + (p11 >> 64));
    return out;
}

// n / d cut toward zero, the remainder in `rest`; d not zero.
Wide quotient(const Wide &n, const Wide &d, Wide &rest)
{
    // Both fit 128 bits: the native division is enough.
    if (n.fits128() && d.fits128()) {
        rest = Wide::of(n.low() % d.low());
        return Wide::of(n.low() / d.low());
    }
    Wide q;
    Wide r;
    // Restoring long division, one bit of n per step from the top, setting the quotient bit
    // whenever the running remainder reaches d.
    for (int i = 255; i >= 0; --i) {
        r.shiftLeftOne(n.bit(i));
        if (r.compare(d) >= 0) {
            r.subtract(d);
            q.w[i / 64] |= u64(1) << (i % 64);
        }
    }
    rest = r;
    return q;
}

// n / 10^k, rounded as asked.
Wide dividePow10(Wide n, int k, ExactDecimal::Rounding rounding)
{
    if (k <= 0)
        return n;
    // Only the first digit dropped decides a rounding half away from zero.
    int cut = rounding == ExactDecimal::Rounding::HalfAwayFromZero ? k - 1 : k;
    for (; cut >= 19; cut -= 19)
        n.divide(kPow10Of19);
    if (cut > 0)
        n.divide(u64(kPow10[cut]));
    if (rounding == ExactDecimal::Rounding::HalfAwayFromZero && n.divide(10) >= 5) {
        Wide one;
        one.w[0] = 1;
        n.add(one);
    }
    return n;
}

u128 magnitude(__int128 v)
{
    // The negation is done in unsigned arithmetic, where it is defined for every __int128.
    return v < 0 ? u128(0) - u128(v) : u128(v);
}

// Counts the powers of ten not above v: 999 gives 3, 1000 gives 4, 0 gives 0.
int digitCount(u128 v)
{
    int n = 0;
    while (n < ExactDecimal::kMaxDigits && v >= kPow10[n])
        ++n;
    // The loop stops at 38, so a v of 10^38 or more is counted here as 39.
    return v >= kPow10[n] ? n + 1 : n;
}

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

namespace {

// The units of a magnitude at `from` decimals made `to` decimals; nothing
// past 38 digits.
std::optional<__int128> finish(Wide m, bool negative, int from, int to, ExactDecimal::Rounding rounding)
{
    // Example: 12345 at 3 decimals taken to 1 is 12345 / 100 rounded, 123, that is 12.3; taken to
    // 5 it is 1234500.
    if (to >= from) {
        if (!m.multiplyPow10(to - from))
            return std::nullopt;
    } else {
        m = dividePow10(m, from - to, rounding);
    }
    if (!m.fits128() || m.low() >= kLimit)
        return std::nullopt;
    const __int128 units = __int128(m.low());
    return negative ? -units : units;
}

} // namespace

// An int64 has at most 19 digits, far below the 38-digit limit.
ExactDecimal ExactDecimal::fromInteger(std::int64_t value)
{
    return ExactDecimal(value, 0);
}

std::optional<ExactDecimal> ExactDecimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0)
        return ExactDecimal();
    // Most values have few digits: the fewest decimals whose whole number
    // of units gives the double back are the digits it shows, while they
    // number 15 or fewer (no two such decimals share a double).
    const double magnitudeOf = std::fabs(value);
    // Stops once the scaled magnitude reaches 1e15 or at 22 decimals, the last exact power in
    // kPow10Double.
    for (int s = 0; s < 23 && magnitudeOf * kPow10Double[s] < 1e15; ++s) {
        const double units = std::nearbyint(value * kPow10Double[s]);
        // Example: 0.1 gives units 0 at s = 0, which fails, then units 1 at s = 1, and 1 / 10 is
        // that double, so 1 at scale 1.
        if (units / kPow10Double[s] == value)
            return ExactDecimal(__int128(std::int64_t(units)), s);
    }
    char buf[64];
    // std::to_chars without a precision writes the shortest digits that read back as the same
    // double.
    const auto written = std::to_chars(buf, buf + sizeof buf, magnitudeOf, std::chars_format::scientific);
    // d.ddddde[+-]xx
    u128 units = 0;
    int digits = 0;
    const char *p = buf;
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        units = units * 10 + u128(*p - '0');
        ++digits;
    }
    int exponent = 0;
    // The '+' of a positive exponent is skipped because std::from_chars does not take one.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), written.ptr, exponent);
    // The power of ten of the last digit: 1.2345e-20 has 5 digits, so -20 - 4 = -24, 12345 at 24
    // decimals.
    int exp10 = exponent - (digits - 1);
    if (exp10 >= 0) {
        // A whole number such as 1e300 would need 301 digits, past 38.
        if (digits + exp10 > kMaxDigits)
            return std::nullopt;
        units *= kPow10[exp10];
        exp10 = 0;
    }
    int scale = -exp10;
    if (scale > kMaxDigits) {
        const int drop = scale - kMaxDigits;
        // When more digits are dropped than there are, the units lie below a tenth of the dropped
        // power, less than half, so they round to 0.
        units = drop > digits ? 0 : dividePow10(Wide::of(units), drop, Rounding::HalfAwayFromZero).low();
        scale = kMaxDigits;
    }
    const __int128 signedUnits = __int128(units);
    return ExactDecimal(value < 0 ? -signedUnits : signedUnits, scale);
}

std::optional<ExactDecimal> ExactDecimal::fromText(std::string_view text)
{
    // Only spaces and tabs count as blanks.
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    u128 units = 0;
    int kept = 0;  // significant digits taken
    int scale = 0; // decimals taken
    int whole = 0; // whole digits, leading zeros aside
    int seen = 0;
    bool point = false;
    bool cut = false; // digits past the 38th, or past 38 decimals, are dropped
    bool roundUp = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // A second point is no digit and refuses the text below.
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        ++seen;
        if (!point) {
            // Leading zeros of the whole part add no value and are not counted as whole digits.
            if (units == 0 && c == '0')
                continue; // a leading zero
            if (++whole > kMaxDigits)
                return std::nullopt;
        } else if (cut || kept == kMaxDigits || scale == kMaxDigits) {
            if (!cut)
                roundUp = c >= '5';
            cut = true;
            continue;
        }
        units = units * 10 + u128(c - '0');
        // Zeros after the point before the first nonzero digit raise the scale but are not
        // significant: "0.00012" keeps 2 digits at scale 5.
        if (units != 0)
            ++kept;
        if (point)
            ++scale;
    }
    // A text with no digit at all, such as "", "-" or ".", is no number.
    if (seen == 0 || whole > kMaxDigits)
        return std::nullopt;
    Wide m = Wide::of(units);
    if (roundUp) {
        Wide one;
        one.w[0] = 1;
        m.add(one);
    }
    // a carry past the 38th digit gives way to one decimal fewer
    if (m.low() >= kLimit) {
        // Example: 38 whole nines followed by ".5" round up to 10^38 with no decimal left to give
        // up.
        if (scale == 0)
            return std::nullopt;
        m = dividePow10(m, 1, Rounding::HalfAwayFromZero);
        --scale;
    }
    const __int128 v = __int128(m.low());
    return ExactDecimal(negative ? -v : v, scale);
}

int ExactDecimal::wholeDigits() const
{
    // Example: 12.50 (1250 at scale 2) has whole part 12, so 2 digits.
    return digitCount(magnitude(m_units) / kPow10[m_scale]);
}

bool ExactDecimal::toInt64(std::int64_t &out) const
{
    const __int128 p = __int128(kPow10[m_scale]);
    // Any fraction left makes it no whole number.
    if (m_units % p != 0)
        return false;
    const __int128 whole = m_units / p;
    if (whole < INT64_MIN || whole > INT64_MAX)
        return false;
    out = std::int64_t(whole);
    return true;
}

bool ExactDecimal::toInt64PastDoubles(std::int64_t &out) const
{
    constexpr std::int64_t kExactDoubles = std::int64_t(1) << 53;
    // Every whole number up to 2^53 in magnitude is exact as a double, so only those strictly past
    // it are reported.
    return toInt64(out) && (out > kExactDoubles || out < -kExactDoubles);
}

double ExactDecimal::toDouble() const
{
    const u128 m = magnitude(m_units);
    // Both exact as doubles: one division rounds once, to the nearest.
    if (m < (u128(1) << 53) && m_scale < 23) {
        const double v = double(std::uint64_t(m)) / kPow10Double[m_scale];
        return m_units < 0 ? -v : v;
    }
    char buf[64];
    // toString's '-' stays in front, which std::from_chars accepts: -12.50 becomes "-1250e-2",
    // read with one correct rounding.
    std::string digits = toString();
    // the digits with the point taken out, then the power of ten
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int n = std::snprintf(buf, sizeof buf, "%se-%d", digits.c_str(), m_scale);
    double v = 0;
    std::from_chars(buf, buf + n, v);
    return v;
}

std::string ExactDecimal::toString() const
{
    u128 m = magnitude(m_units);
    // At most 38 digits plus zero padding up to the scale plus one, 39 in all.
    char digits[48];
    int n = 0;
    do {
        digits[n++] = char('0' + int(m % 10));
        m /= 10;
    } while (m != 0);
    // Pads with zeros so a digit stands before the point: 5 at scale 2 is "005", written "0.05".
    while (n <= m_scale)
        digits[n++] = '0';
    std::string out;
    out.reserve(size_t(n) + 2);
    if (m_units < 0)
        out.push_back('-');
    for (int i = n - 1; i >= 0; --i) {
        out.push_back(digits[i]);
        if (i == m_scale && i > 0)
            out.push_back('.');
    }
    return out;
}

std::optional<ExactDecimal> ExactDecimal::rescaled(int scale, Rounding rounding) const
{
    // A scale out of range is clamped to 0 or 38, not refused.
    scale = std::clamp(scale, 0, kMaxDigits);
    const auto units = finish(Wide::of(magnitude(m_units)), m_units < 0, m_scale, scale, rounding);
    if (!units)
        return std::nullopt;
    return ExactDecimal(*units, scale);
}

std::optional<ExactDecimal> ExactDecimal::rounded(int digits, Rounding rounding) const
{
    if (digits >= m_scale)
        return *this;
    const int k = m_scale - digits;
    if (k > kMaxDigits)
        return ExactDecimal(0, m_scale); // nothing reaches half of 10^39
    // Example: 12.345 (12345, scale 3) rounded at 1 decimal gives k = 2: 12345 becomes 123, then
    // 12300, that is 12.300.
    Wide m = dividePow10(Wide::of(magnitude(m_units)), k, rounding);
    if (!m.multiplyPow10(k) || !m.fits128() || m.low() >= kLimit)
        return std::nullopt;
    const __int128 v = __int128(m.low());
    return ExactDecimal(m_units < 0 ? -v : v, m_scale);
}

ExactDecimal ExactDecimal::negated() const
{
    // With every magnitude below 10^38, the negation never overflows.
    return ExactDecimal(-m_units, m_scale);
}

namespace {

// a and b at the larger of their scales, as magnitudes.
void aligned(const ExactDecimal &a, __int128 ua, const ExactDecimal &b, __int128 ub, Wide &ma, Wide &mb, int &scale)
{
    scale = std::max(a.scale(), b.scale());
    ma = Wide::of(magnitude(ua));
    mb = Wide::of(magnitude(ub));
    ma.multiplyPow10(scale - a.scale()); // at most 76 digits: never past 256 bits
    mb.multiplyPow10(scale - b.scale());
}

} // namespace

int ExactDecimal::compare(const ExactDecimal &a, const ExactDecimal &b)
{
    // A zero has sign 0, so it sorts between negative and positive values without looking at
    // digits.
    if (a.sign() != b.sign())
        return a.sign() < b.sign() ? -1 : 1;
    Wide ma, mb;
    int scale = 0;
    aligned(a, a.m_units, b, b.m_units, ma, mb, scale);
    const int c = ma.compare(mb);
    // For two negative values the larger magnitude is the smaller value.
    return a.sign() < 0 ? -c : c;
}

std::optional<ExactDecimal> ExactDecimal::add(const ExactDecimal &a, const ExactDecimal &b, int scale)
{
    Wide ma, mb;
    int from = 0;
    aligned(a, a.m_units, b, b.m_units, ma, mb, from);
    const bool na = a.m_units < 0;
    const bool nb = b.m_units < 0;
    bool negative = na;
    // Same signs add magnitudes; different signs subtract the smaller magnitude from the larger
    // and take that operand's sign: -5 + 3 gives 5 - 3 = 2 with a's sign, -2.
    if (na == nb) {
        ma.add(mb); // 77 digits at most
    } else if (ma.compare(mb) >= 0) {
        ma.subtract(mb);
    } else {
        mb.subtract(ma);
        ma = mb;
        negative = nb;
    }
    scale = std::clamp(scale, 0, kMaxDigits);
    const auto units = finish(ma, negative, from, scale, Rounding::HalfAwayFromZero);
    if (!units)
        return std::nullopt;
    return ExactDecimal(*units, scale);
}

std::optional<ExactDecimal> ExactDecimal::subtract(const ExactDecimal &a, const ExactDecimal &b, int scale)
{
    return add(a, b.negated(), scale);
}

std::optional<ExactDecimal> ExactDecimal::multiply(const ExactDecimal &a, const ExactDecimal &b, int scale)
{
    // The exact product sits at the sum of the scales: 1.5 × 2.25 is 15 × 225 = 3375 at scale 3,
    // then 3.38 at scale 2.
    const Wide m = product(magnitude(a.m_units), magnitude(b.m_units));
    const bool negative = (a.m_units < 0) != (b.m_units < 0);
    scale = std::clamp(scale, 0, kMaxDigits);
    const auto units = finish(m, negative, a.m_scale + b.m_scale, scale, Rounding::HalfAwayFromZero);
    if (!units)
        return std::nullopt;
    return ExactDecimal(*units, scale);
}

std::optional<ExactDecimal> ExactDecimal::divide(const ExactDecimal &a, const ExactDecimal &b, int scale)
{
    scale = std::clamp(scale, 0, kMaxDigits);
    // a / b at `scale` decimals: a x 10^k / b, with k = scale + b's scale -
    // a's scale.
    const int k = scale + b.m_scale - a.m_scale;
    Wide n = Wide::of(magnitude(a.m_units));
    Wide d = Wide::of(magnitude(b.m_units));
    if (k >= 0) {
        // past 256 bits, the quotient is past 10^39 whatever b is
        if (!n.multiplyPow10(k))
            return std::nullopt;
    } else if (!d.multiplyPow10(-k)) {
        return ExactDecimal(0, scale); // a divisor past 256 bits exceeds a
    }
    Wide rest;
    const Wide q = quotient(n, d, rest);
    const bool negative = (a.m_units < 0) != (b.m_units < 0);
    // The quotient is already at `scale`, so finish only checks the 38-digit limit.
    const auto units = finish(q, negative, scale, scale, Rounding::TowardZero);
    if (!units)
        return std::nullopt;
    return ExactDecimal(*units, scale);
}

ExactDecimal ExactDecimal::modulo(const ExactDecimal &a, const ExactDecimal &b)
{
    Wide ma, mb;
    int scale = 0;
    aligned(a, a.m_units, b, b.m_units, ma, mb, scale);
    Wide rest;
    // Only the remainder is kept: 7.5 % 2 at scale 1 is 75 % 20 = 15, that is 1.5, carrying the
    // sign of a.
    quotient(ma, mb, rest);
    const __int128 r = __int128(rest.low()); // below |a| or |b|: under 10^38
    return ExactDecimal(a.m_units < 0 ? -r : r, scale);
}

} // namespace ado::sqlite

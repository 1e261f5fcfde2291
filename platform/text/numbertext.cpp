#include "platform/text/numbertext.h"

#include "platform/text/regional.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace numbertext {

namespace {

using u128 = unsigned __int128;

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isSign(QChar c)
{
    return c == u'-' || c == u'+';
}

// Reads sign, mantissa and exponent of an already trimmed text.
std::optional<Decimal> read(QStringView t, QChar point, std::optional<QChar> group, bool trailingSign)
{
    qsizetype i = 0;
    qsizetype n = t.size();
    Decimal d;
    bool signSeen = false;
    if (i < n && isSign(t[i])) {
        d.negative = t[i] == u'-';
        signSeen = true;
        ++i;
        while (i < n && t[i].isSpace())
            ++i;
    }
    // A trailing sign counts only without a leading one: "12 -" gives -12, while "-12-" fails on
    // its last "-".
    if (trailingSign && !signSeen && n > i && isSign(t[n - 1])) {
        d.negative = t[n - 1] == u'-';
        --n;
        while (n > i && t[n - 1].isSpace())
            --n;
    }

    bool anyDigit = false;
    bool pointSeen = false;
    qint64 fractionDigits = 0;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (isDigit(c)) {
            anyDigit = true;
            // Leading zeros are not stored, but zeros after the point count as decimals: "0,05"
            // keeps "5" with two fraction digits.
            if (!d.digits.empty() || c != u'0')
                d.digits.push_back(char(c.unicode()));
            if (pointSeen)
                ++fractionDigits;
        } else if (!pointSeen && c == point) {
            pointSeen = true;
        } else if (!pointSeen && group && c == *group && anyDigit) {
            // grouping is only decoration in the integer part
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;

    qint64 exponent = 0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && isSign(t[i])) {
            negativeExponent = t[i] == u'-';
            ++i;
        }
        bool anyExponentDigit = false;
        for (; i < n && isDigit(t[i]); ++i) {
            anyExponentDigit = true;
            // Far beyond any representable value; stop growing so it cannot wrap.
            if (exponent < 1000000)
                exponent = exponent * 10 + (t[i].unicode() - u'0');
        }
        if (!anyExponentDigit)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Leftover text, as in "12abc", makes the whole text fail.
    if (i != n)
        return std::nullopt;

    // Trailing zeros go into the exponent, so that equal values read alike.
    qint64 zeros = 0;
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
        ++zeros;
    }
    // Zero in any spelling gets no digits and exponent 0; the sign stays, so "-0" reads as -0.0.
    if (d.digits.empty()) {
        d.exponent = 0;
        return d;
    }
    // Example: "12,50" gives "1250" and two fraction digits; one trailing zero moves out, leaving
    // "125" with exponent 0 - 2 + 1 = -1.
    exponent = exponent - fractionDigits + zeros;
    d.exponent = int(std::clamp<qint64>(exponent, -10000000, 10000000));
    return d;
}

// Parses the output of std::to_chars in scientific form ("1.25e+03").
Decimal fromScientific(const char *begin, const char *end)
{
    // Takes every digit before the "e" and shifts the exponent from the first digit to the last:
    // "1.25e+03" gives "125" and 3 - 3 + 1 = 1.
    Decimal d;
    const char *p = begin;
    for (; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    }
    int exponent = 0;
    if (p != end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    d.exponent = d.digits.empty() ? 0 : exponent - int(d.digits.size()) + 1;
    return d;
}

template<typename Float>
Decimal shortestOf(Float value, int maxDigits)
{
    char buf[64];
    const Float magnitude = std::fabs(value);
    // Without a precision the digits are the shortest that read back as the same value.
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    Decimal d = fromScientific(buf, r.ptr);
    // Precision maxDigits - 1 after the point rounds to maxDigits significant digits.
    if (int(d.digits.size()) > maxDigits) {
        r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, maxDigits - 1);
        d = fromScientific(buf, r.ptr);
    }
    d.negative = std::signbit(value) && !d.digits.empty();
    return d;
}

template<typename Float>
QString formatOf(Float value, int maxDigits, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    const Decimal d = shortestOf(value, maxDigits);
    if (d.digits.empty())
        return QStringLiteral("0");

    const int len = int(d.digits.size());
    const int lead = d.exponent + len - 1; // power of ten of the first digit
    QString out;
    out.reserve(len + 8);
    if (d.negative)
        out += u'-';
    // Exponent form with at least two exponent digits: 1.5e20 at 15 digits has lead 20 and gives
    // "1,5E+20".
    if (lead >= maxDigits || lead < -5) {
        out += QLatin1Char(d.digits[0]);
        if (len > 1) {
            out += decimalSeparator;
            out += QLatin1String(d.digits.data() + 1, len - 1);
        }
        out += lead < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        const int e = lead < 0 ? -lead : lead;
        if (e < 10)
            out += u'0';
        out += QString::number(e);
    } else if (lead >= 0) {
        const int intLen = lead + 1;
        if (intLen >= len) {
            out += QLatin1String(d.digits.data(), len);
            out += QString(intLen - len, u'0');
        } else {
            out += QLatin1String(d.digits.data(), intLen);
            out += decimalSeparator;
            out += QLatin1String(d.digits.data() + intLen, len - intLen);
        }
    } else {
        // Below one: 0.05 (digits "5", lead -2) gives "0,05".
        out += u'0';
        out += decimalSeparator;
        out += QString(-lead - 1, u'0');
        out += QLatin1String(d.digits.data(), len);
    }
    return out;
}

} // namespace

std::optional<Decimal> readRegional(QStringView text, const Regional &regional)
{
    const QStringView t = text.trimmed();
    QChar point = regional.decimalSeparator;
    // With "," as point and "." as grouping, "12.5" and "1.234" read "." as point, while
    // "1.234.567" keeps "," and reads as 1234567.
    if (!t.contains(point) && t.count(u'.') == 1)
        point = u'.';
    std::optional<QChar> group;
    // A group equal to the point would turn every point into grouping, so it is dropped.
    if (regional.groupSeparator != point && !regional.groupSeparator.isNull())
        group = regional.groupSeparator;
    return read(t, point, group, true);
}

std::optional<Decimal> readInvariant(QStringView text)
{
    return read(text.trimmed(), u'.', std::nullopt, false);
}

std::optional<qint64> toScaled(const Decimal &value, int decimals)
{
    const std::string &digits = value.digits;
    if (digits.empty())
        return 0;
    const qint64 len = qint64(digits.size());
    // Example: 12.5 (digits "125", exponent -1) at 4 decimals gives intLen 6: 125 and then three
    // zeros, 125000.
    const qint64 intLen = len + value.exponent + decimals; // digits left of the scaled point
    if (intLen > 19)
        return std::nullopt; // at least 10^19, beyond 64 bits

    u128 acc = 0;
    const qint64 keep = std::clamp<qint64>(intLen, 0, len);
    for (qint64 k = 0; k < keep; ++k)
        acc = acc * 10 + unsigned(digits[size_t(k)] - '0');
    for (qint64 k = len; k < intLen; ++k)
        acc *= 10;

    // Half to even: 0.00015 (digits "15", exponent -5) keeps 1, then a lone dropped 5 with acc odd
    // gives 2; 0.00005 keeps 0, which is even, and stays 0. When intLen is negative the first
    // dropped digit is an implied zero, so the value rounds to 0.
    if (intLen < len) {
        int firstDropped = 0;
        bool sticky = true; // below the first dropped digit something is non-zero
        if (intLen >= 0) {
            firstDropped = digits[size_t(intLen)] - '0';
            sticky = std::any_of(digits.begin() + intLen + 1, digits.end(), [](char c) { return c != '0'; });
        }
        if (firstDropped > 5 || (firstDropped == 5 && (sticky || (acc & 1))))
            ++acc;
    }

    // A negative value may reach 2^63, the magnitude of the qint64 minimum, which the __int128
    // negation below gives without overflow.
    const u128 limit = u128(std::numeric_limits<qint64>::max()) + (value.negative ? 1 : 0);
    if (acc > limit)
        return std::nullopt;
    if (value.negative)
        return qint64(-static_cast<__int128>(acc));
    return qint64(acc);
}

double toDouble(const Decimal &value)
{
    if (value.digits.empty())
        return value.negative ? -0.0 : 0.0;
    // from_chars reads the text "digits e exponent" as the nearest double.
    std::string text = value.digits;
    text += 'e';
    text += std::to_string(value.exponent);
    double result = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), result);
    // Out of range by the power of ten of the first digit, whatever share of
    // it the digits carry: 400 digits without an exponent overflow as 1E400.
    if (r.ec == std::errc::result_out_of_range)
        result = qint64(value.digits.size()) + value.exponent - 1 > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    // The sign goes on last, so a negative value that underflows gives -0.0.
    return value.negative ? -result : result;
}

Decimal shortest(double value, int maxDigits)
{
    return shortestOf(value, maxDigits);
}

Decimal shortest(float value, int maxDigits)
{
    return shortestOf(value, maxDigits);
}

QString formatGeneral(double value, int maxDigits, QChar decimalSeparator)
{
    return formatOf(value, maxDigits, decimalSeparator);
}

QString formatGeneral(float value, int maxDigits, QChar decimalSeparator)
{
    return formatOf(value, maxDigits, decimalSeparator);
}

} // namespace numbertext

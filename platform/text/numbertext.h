#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>
#include <string>

class Regional;

// Reading and writing the text of numbers, shared by Currency and Variant.
// Internal to platform/text.
namespace numbertext {

// A number read from text: sign, significant digits and a power of ten, so
// that the value is exactly (-1)^negative x digits x 10^exponent.
struct Decimal
{
    bool negative = false;
    std::string digits; // ASCII digits, no leading zeros ("" for zero)
    int exponent = 0;
};

// Text as the operator types it: blanks around, a sign in front of or after
// the number, the regional decimal separator and grouping, an exponent. A
// text without the regional decimal separator that holds a single "." takes
// it as the decimal point. Nothing when the text shows no number.
std::optional<Decimal> readRegional(QStringView text, const Regional &regional);
// Invariant text: blanks around, a leading sign, "." as decimal point, no
// grouping, an optional exponent.
std::optional<Decimal> readInvariant(QStringView text);

// The value times 10^decimals (0..4), rounded half to even to a whole
// number; nothing when that does not fit in 64 bits. With 4: the value in
// ten-thousandths, as Currency holds it.
std::optional<qint64> toScaled(const Decimal &value, int decimals);
// The nearest double (infinite beyond the double range).
double toDouble(const Decimal &value);

// The shortest decimal digits that read back as `value`, cut to at most
// `maxDigits` significant digits.
Decimal shortest(double value, int maxDigits);
Decimal shortest(float value, int maxDigits);

// The general text form of a binary floating-point number: no grouping, no
// trailing zeros, `decimalSeparator` as decimal point, exponent form
// ("1,5E+20", "1E-07") for magnitudes of 10^maxDigits and above or below
// 10^-5.
QString formatGeneral(double value, int maxDigits, QChar decimalSeparator);
QString formatGeneral(float value, int maxDigits, QChar decimalSeparator);

} // namespace numbertext

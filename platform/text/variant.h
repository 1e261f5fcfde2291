#pragma once

#include "platform/text/currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <iosfwd>
#include <variant>

class Regional;

// The value type of fields, optional arguments and loosely typed results:
// Empty (never assigned), Null (a database null), or one typed value.
class Variant
{
public:
    enum class Type {
        Empty,
        Null,
        Boolean,
        Integer,  // qint16
        Long,     // qint32
        LongLong, // qint64
        Single,   // float
        Double,
        Currency,
        Date,     // QDateTime; a date without time has 00:00:00
        String,
        Bytes,
    };

    Variant() = default;
    static Variant null();

    Variant(bool v);
    Variant(qint16 v);
    Variant(qint32 v);
    Variant(qint64 v);
    Variant(float v);
    Variant(double v);
    Variant(Currency v);
    Variant(const QDateTime &v);
    Variant(const QDate &v);
    Variant(const QString &v);
    Variant(QString &&v);
    Variant(const char *utf8);
    Variant(const QByteArray &bytes);

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNull() const { return type() == Type::Null; }
    // Empty or Null.
    bool isMissing() const { return isEmpty() || isNull(); }
    // Holds a number: Integer, Long, LongLong, Single, Double or Currency (not
    // a Boolean, nor a text that shows a number).
    bool isNumeric() const;
    // The text a String holds, without a copy; nullptr for any other type.
    const QString *stringIf() const { return std::get_if<QString>(&m_value); }
    // The same, to change the text in place (a text shared with another
    // Variant is copied first, as any QString is).
    QString *stringIf() { return std::get_if<QString>(&m_value); }
    // The amount a Currency holds, without a copy; nullptr for any other type.
    const ::Currency *currencyIf() const { return std::get_if<::Currency>(&m_value); }

    // Text form by the regional settings: numbers with the regional decimal
    // separator, no grouping and no trailing zeros (Double: shortest
    // round-trip digits, at most 15 significant, so 0.1 + 0.2 gives "0,3";
    // Single: at most 7; exponent form such as "1E+15" or "1,5E-07" for very
    // large or small magnitudes; Currency: at most four decimals), dates as
    // the short date (plus " " and the time form when the time is not
    // 00:00:00), Booleans "Verdadero"/"Falso", bytes as UTF-8 text, Null and
    // Empty as "".
    QString toString() const;
    QString toString(const Regional &regional) const;

    // Conversions. Text is read as a number in the regional form ("1.234,56")
    // or in the invariant form ("1234.56", "1E3"): the presence of the
    // regional decimal separator decides; text that is no number gives 0.
    // True counts as -1 and False as 0. Whole-number conversions round half to
    // even (2.5 gives 2) and keep a value beyond their range at the nearest
    // limit. Null and Empty give 0, False, an invalid date or an empty array;
    // dates and bytes give 0 and False.
    bool toBool() const; // numbers: not zero; text: "Verdadero"/"True"/"Falso"/"False" (any case) or a number
    qint32 toLong() const;
    qint64 toLongLong() const;
    double toDouble() const;
    Currency toCurrency() const;
    // A Date as it is; text in the regional short-date form with an optional
    // time ("05/03/2024 10:30:00") or in ISO form ("2024-03-05 10:30:00",
    // "2024-03-05T10:30:00"); anything else gives an invalid date.
    QDateTime toDateTime() const;
    // Bytes as they are; text as UTF-8; anything else gives an empty array.
    QByteArray toBytes() const;

    // Same type and value (Empty == Empty, Null == Null).
    bool operator==(const Variant &other) const;

private:
    using Storage = std::variant<std::monostate, std::nullptr_t, bool, qint16, qint32, qint64, float,
                                 double, Currency, QDateTime, QString, QByteArray>;
    Storage m_value;

    // type() is the index of the alternative.
    static_assert(std::is_same_v<std::variant_alternative_t<size_t(Type::Currency), Storage>, ::Currency>);
    static_assert(std::is_same_v<std::variant_alternative_t<size_t(Type::Bytes), Storage>, QByteArray>);
};

void PrintTo(const Variant &value, std::ostream *os);

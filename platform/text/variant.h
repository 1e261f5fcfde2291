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
    Variant(const char *utf8);
    Variant(const QByteArray &bytes);

    Type type() const;
    bool isEmpty() const { return type() == Type::Empty; }
    bool isNull() const { return type() == Type::Null; }
    // Empty or Null.
    bool isMissing() const { return isEmpty() || isNull(); }
    bool isNumeric() const;

    // Text form by the regional settings: numbers with the regional decimal
    // separator and no grouping, dates as the short date (plus " hh:mm:ss"
    // when the time is not midnight), Booleans "Verdadero"/"Falso", Null and
    // Empty as "".
    QString toString() const;
    QString toString(const Regional &regional) const;

    // Conversions. Text is read as a number in the regional form, or in the
    // invariant form; text that is no number gives 0. Null and Empty give 0,
    // False, an invalid date or an empty array.
    bool toBool() const;
    qint32 toLong() const;
    qint64 toLongLong() const;
    double toDouble() const;
    Currency toCurrency() const;
    QDateTime toDateTime() const;
    QByteArray toBytes() const;

    // Same type and value (Empty == Empty, Null == Null).
    bool operator==(const Variant &other) const;

private:
    using Storage = std::variant<std::monostate, std::nullptr_t, bool, qint16, qint32, qint64, float,
                                 double, Currency, QDateTime, QString, QByteArray>;
    Storage m_value;
};

void PrintTo(const Variant &value, std::ostream *os);

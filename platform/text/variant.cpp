/*
 * Implements Variant over a std::variant whose alternative index is the Type, so each conversion
 * switches on type() and reads the alternative with std::get. Text becomes a number through
 * numbertext::readRegional with Regional::current(), and numbers become text through numbertext
 * and Currency with the Regional passed in. Dates are written by dateText and read by dateTimeOf;
 * both handle the default layouts by hand and hand anything else to QDate and QTime, so a changed
 * Regional format only moves dates onto Qt's readers and writers.
 */
#include "platform/text/variant.h"

#include "platform/text/numbertext.h"
#include "platform/text/regional.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

namespace {

// Half to even, as the rounding mode in force by default.
qint64 roundToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // nearbyint rounds by the current mode, to nearest even by default: 2.5 gives 2, 3.5 gives 4.
    const double r = std::nearbyint(value);
    // 2^63 is one past the qint64 maximum, which has no double of its own; -2^63 is exact and
    // converts as it is.
    if (r >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (r < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

qint64 roundToInt64(Currency value)
{
    // rounded(0) already gives a whole amount, so the truncating toInt drops only zeros.
    return value.rounded(0).toInt();
}

Currency currencyOf(const numbertext::Decimal &number)
{
    // Beyond the Currency range the amount stays at the limit of its sign.
    if (const auto raw = numbertext::toScaled(number, 4))
        return Currency::fromRaw(*raw);
    return number.negative ? Currency::fromRaw(std::numeric_limits<qint64>::min())
                           : Currency::fromRaw(std::numeric_limits<qint64>::max());
}

std::optional<numbertext::Decimal> numberOf(const QString &text)
{
    return numbertext::readRegional(text, Regional::current());
}

// value must be 0 to 99; p moves past the two digits, so calls write in sequence.
void appendTwoDigits(char *&p, int value)
{
    *p++ = char('0' + value / 10);
    *p++ = char('0' + value % 10);
}

QString dateText(const QDateTime &value, const Regional &regional)
{
    if (!value.isValid())
        return {};
    const QDate date = value.date();
    const QTime time = value.time();
    // Milliseconds do not count: a time with only milliseconds prints as a date alone.
    const bool withTime = time.hour() != 0 || time.minute() != 0 || time.second() != 0;

    // The usual forms are written by hand: format strings are parsed on every call.
    char buf[24];
    char *p = buf;
    QString out;
    // One calendar conversion for the three parts (each accessor makes its own).
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // Only the default format with a four-digit year goes by hand; the buffer then holds at most
    // 19 characters, ten for the date and nine for the time.
    if (regional.shortDateFormat == u"dd/MM/yyyy" && year >= 1000 && year <= 9999) {
        appendTwoDigits(p, day);
        *p++ = '/';
        appendTwoDigits(p, month);
        *p++ = '/';
        appendTwoDigits(p, year / 100);
        appendTwoDigits(p, year % 100);
    } else {
        // Otherwise the date goes straight into out and buf stays empty for the time.
        out = date.toString(regional.shortDateFormat);
    }
    if (withTime) {
        if (regional.timeFormat == u"HH:mm:ss") {
            *p++ = ' ';
            appendTwoDigits(p, time.hour());
            *p++ = ':';
            appendTwoDigits(p, time.minute());
            *p++ = ':';
            appendTwoDigits(p, time.second());
        } else {
            // What buf holds so far (a hand-written date, if any) goes first, so the date keeps
            // its place before the time.
            out += QLatin1String(buf, p - buf);
            p = buf;
            out += u' ';
            out += time.toString(regional.timeFormat);
        }
    }
    // Example: 5 March 2024 10:30 with the defaults gives "05/03/2024 10:30:00", all from buf.
    out += QLatin1String(buf, p - buf);
    return out;
}

// The whole numbers of a text laid out exactly as a format of fixed-width
// fields (dd, MM, yyyy; HH, mm, ss) with separators that are not letters,
// as QDate::fromString and QTime::fromString read them; none when the text
// does not follow the format to the letter (they then read it themselves).
bool camposFijos(QStringView text, QStringView format, const char16_t *const campos[3], int valores[3])
{
    // Equal lengths mean every field has exactly its width, so "5/03/2024" falls to Qt.
    if (text.size() != format.size())
        return false;
    std::array<bool, 32> enCampo{};
    // The format may have at most 32 characters, the size of the field map.
    if (format.size() > qsizetype(enCampo.size()))
        return false;
    for (int k = 0; k < 3; ++k) {
        const QStringView campo(campos[k]);
        // Each field is found at its first place in the format, case-sensitively, so "MM" and "mm"
        // differ; fields must not overlap, and their text must be digits.
        const qsizetype at = format.indexOf(campo);
        if (at < 0)
            return false;
        int v = 0;
        for (qsizetype i = at; i < at + campo.size(); ++i) {
            if (enCampo[size_t(i)] || text[i] < u'0' || text[i] > u'9')
                return false;
            enCampo[size_t(i)] = true;
            // Example: "dd/MM/yyyy" and "05/03/2024" give 5, 3 and 2024 in the order of campos.
            v = v * 10 + (text[i].unicode() - u'0');
        }
        valores[k] = v;
    }
    for (qsizetype i = 0; i < format.size(); ++i) {
        // Outside the fields the format must hold a character that is neither a letter nor a quote
        // and that the text repeats exactly; otherwise Qt's reader takes the text.
        if (!enCampo[size_t(i)] && (format[i].isLetter() || format[i] == u'\'' || text[i] != format[i]))
            return false;
    }
    return true;
}

// The value of such a text, when it is a valid one.
template <class T, class Hace>
std::optional<T> leeFijo(QStringView text, QStringView format, const char16_t *const (&campos)[3], Hace hace)
{
    int v[3];
    if (!camposFijos(text, format, campos, v))
        return std::nullopt;
    const T valor = hace(v);
    // An impossible value such as 31/02 gives nothing, and the caller then tries Qt's reader.
    return valor.isValid() ? std::optional<T>(valor) : std::nullopt;
}

// The order here is the order of v in the lambdas of dateTimeOf: day, month, year and hour,
// minute, second.
const char16_t *const kCamposFecha[3] = {u"dd", u"MM", u"yyyy"};
const char16_t *const kCamposHora[3] = {u"HH", u"mm", u"ss"};

QDateTime dateTimeOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};

    // ISO text, as the embedded database stores dates. The program's dates
    // carry no time zone: a time followed by anything but its digits and
    // separators ("13-05", "Z", "+01:00") is no date of ours.
    if (t.size() >= 10 && t[4] == u'-') {
        // An ISO date alone means midnight; a wrong one gives an invalid value with no regional
        // retry.
        if (t.size() == 10) {
            const QDate date = QDate::fromString(t, Qt::ISODate);
            return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
        }
        // From index 11 on only digits, ":", "." and "," may follow; index 10 is the date-time
        // separator.
        const bool soloHora = std::all_of(t.cbegin() + 11, t.cend(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || c == u':' || c == u'.' || c == u',';
        });
        if (!soloHora)
            return {};
        QString iso = t;
        // A blank separator becomes "T" for Qt's ISO reader: "2024-03-05 10:30:00" reads as
        // "2024-03-05T10:30:00".
        if (iso[10] == u' ')
            iso[10] = u'T';
        return QDateTime::fromString(iso, Qt::ISODateWithMs);
    }

    const Regional &regional = Regional::current();
    // Date and time split at the first blank; further blanks before the time are trimmed.
    const qsizetype blank = t.indexOf(u' ');
    const QString datePart = blank < 0 ? t : t.left(blank);
    const QString timePart = blank < 0 ? QString() : t.mid(blank + 1).trimmed();

    // The regional layout to the letter is read by hand; anything else by
    // Qt's reader.
    const std::optional<QDate> fija = leeFijo<QDate>(datePart, regional.shortDateFormat, kCamposFecha,
                                                     [](const int *v) { return QDate(v[2], v[1], v[0]); });
    QDate date = fija ? *fija : QDate::fromString(datePart, regional.shortDateFormat);
    if (!date.isValid()) {
        // Also without leading zeros: "5/3/2024".
        QString lenient = regional.shortDateFormat;
        // Example: "dd/MM/yyyy" becomes "d/M/yyyy", which reads "5/3/2024".
        lenient.replace(QLatin1String("dd"), QLatin1String("d")).replace(QLatin1String("MM"), QLatin1String("M"));
        date = QDate::fromString(datePart, lenient);
    }
    if (!date.isValid())
        return {};
    if (timePart.isEmpty())
        return QDateTime(date, QTime(0, 0));

    const std::optional<QTime> horaLeida = leeFijo<QTime>(timePart, regional.timeFormat, kCamposHora,
                                                          [](const int *v) { return QTime(v[0], v[1], v[2]); });
    QTime time = horaLeida ? *horaLeida : QTime::fromString(timePart, regional.timeFormat);
    // Fallback forms in turn, stopping at the first that reads, so "9:05" gives 09:05.
    for (const char *form : {"H:mm:ss", "H:mm:ss.zzz", "H:mm"}) {
        if (time.isValid())
            break;
        time = QTime::fromString(timePart, QLatin1String(form));
    }
    // A time that no form reads makes the whole value invalid, even with a valid date.
    return time.isValid() ? QDateTime(date, time) : QDateTime();
}

} // namespace

Variant Variant::null()
{
    Variant v;
    // nullptr selects the Null alternative; a default Variant holds std::monostate and is Empty.
    v.m_value = nullptr;
    return v;
}

Variant::Variant(bool v) : m_value(v) {}
Variant::Variant(qint16 v) : m_value(v) {}
Variant::Variant(qint32 v) : m_value(v) {}
Variant::Variant(qint64 v) : m_value(v) {}
Variant::Variant(float v) : m_value(v) {}
Variant::Variant(double v) : m_value(v) {}
Variant::Variant(Currency v) : m_value(v) {}
Variant::Variant(const QDateTime &v) : m_value(v) {}
// A date is kept as a QDateTime at midnight, so Date has one stored form.
Variant::Variant(const QDate &v) : m_value(QDateTime(v, QTime(0, 0))) {}
Variant::Variant(const QString &v) : m_value(v) {}
Variant::Variant(QString &&v) : m_value(std::move(v)) {}
Variant::Variant(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
Variant::Variant(const QByteArray &bytes) : m_value(bytes) {}

bool Variant::isNumeric() const
{
    switch (type()) {
    case Type::Integer:
    case Type::Long:
    case Type::LongLong:
    case Type::Single:
    case Type::Double:
    case Type::Currency:
        return true;
    default:
        return false;
    }
}

QString Variant::toString() const
{
    return toString(Regional::current());
}

QString Variant::toString(const Regional &regional) const
{
    switch (type()) {
    case Type::Empty:
    case Type::Null:
        return {};
    case Type::Boolean:
        // Booleans are fixed words that do not depend on the regional settings.
        return std::get<bool>(m_value) ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    case Type::Integer:
        // Whole numbers use plain digits with neither grouping nor regional separators.
        return QString::number(std::get<qint16>(m_value));
    case Type::Long:
        return QString::number(std::get<qint32>(m_value));
    case Type::LongLong:
        return QString::number(std::get<qint64>(m_value));
    case Type::Single:
        // 7 and 15 are the most significant digits shown for float and double.
        return numbertext::formatGeneral(std::get<float>(m_value), 7, regional.decimalSeparator);
    case Type::Double:
        return numbertext::formatGeneral(std::get<double>(m_value), 15, regional.decimalSeparator);
    case Type::Currency:
        return std::get<Currency>(m_value).toString(regional);
    case Type::Date:
        return dateText(std::get<QDateTime>(m_value), regional);
    case Type::String:
        return std::get<QString>(m_value);
    case Type::Bytes:
        return QString::fromUtf8(std::get<QByteArray>(m_value));
    }
    return {};
}

bool Variant::toBool() const
{
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(m_value);
    case Type::Integer:
    case Type::Long:
    case Type::LongLong:
    case Type::Single:
    case Type::Double:
        return toDouble() != 0;
    case Type::Currency:
        return std::get<Currency>(m_value).raw() != 0;
    case Type::String: {
        const QString t = std::get<QString>(m_value).trimmed();
        if (t.compare(QLatin1String("Verdadero"), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("Falso"), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        // Otherwise a non-zero number is true: "0,00" has no significant digits and gives false,
        // as does text that is no number.
        const auto number = numberOf(t);
        return number && !number->digits.empty();
    }
    default:
        return false;
    }
}

qint32 Variant::toLong() const
{
    // Clamped to 32 bits: 3000000000 gives 2147483647.
    return qint32(std::clamp<qint64>(toLongLong(), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

qint64 Variant::toLongLong() const
{
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(m_value) ? -1 : 0;
    case Type::Integer:
        return std::get<qint16>(m_value);
    case Type::Long:
        return std::get<qint32>(m_value);
    case Type::LongLong:
        return std::get<qint64>(m_value);
    case Type::Single:
        return roundToInt64(double(std::get<float>(m_value)));
    case Type::Double:
        return roundToInt64(std::get<double>(m_value));
    case Type::Currency:
        return roundToInt64(std::get<Currency>(m_value));
    case Type::String: {
        const auto number = numberOf(std::get<QString>(m_value));
        if (!number)
            return 0;
        // Half to even at 0 decimals: "2,5" (digits "25", exponent -1) keeps 2, then a lone 5 with
        // 2 even stays 2.
        if (const auto whole = numbertext::toScaled(*number, 0))
            return *whole;
        return number->negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    default:
        return 0;
    }
}

double Variant::toDouble() const
{
    switch (type()) {
    case Type::Boolean:
        return std::get<bool>(m_value) ? -1.0 : 0.0;
    case Type::Integer:
        return std::get<qint16>(m_value);
    case Type::Long:
        return std::get<qint32>(m_value);
    case Type::LongLong:
        // Beyond 2^53 not every qint64 has a double, so large values round.
        return double(std::get<qint64>(m_value));
    case Type::Single:
        return std::get<float>(m_value);
    case Type::Double:
        return std::get<double>(m_value);
    case Type::Currency:
        return std::get<Currency>(m_value).toDouble();
    case Type::String: {
        const auto number = numberOf(std::get<QString>(m_value));
        return number ? numbertext::toDouble(*number) : 0.0;
    }
    default:
        return 0.0;
    }
}

Currency Variant::toCurrency() const
{
    switch (type()) {
    case Type::Boolean:
        return Currency::fromInt(std::get<bool>(m_value) ? -1 : 0);
    case Type::Integer:
        return Currency::fromInt(std::get<qint16>(m_value));
    case Type::Long:
        return Currency::fromInt(std::get<qint32>(m_value));
    case Type::LongLong:
        return Currency::fromInt(std::get<qint64>(m_value));
    case Type::Single: {
        // By the float's own shortest digits: 1234.56f is 1234.56, not 1234.5601.
        const float value = std::get<float>(m_value);
        if (!std::isfinite(value))
            return Currency::fromDouble(value);
        // Nine significant digits are enough for the shortest form of any float, so only the
        // float's own digits reach currencyOf.
        return currencyOf(numbertext::shortest(value, 9));
    }
    case Type::Double:
        return Currency::fromDouble(std::get<double>(m_value));
    case Type::Currency:
        return std::get<Currency>(m_value);
    case Type::String: {
        const auto number = numberOf(std::get<QString>(m_value));
        if (!number)
            return {};
        const auto raw = numbertext::toScaled(*number, 4);
        // Text that is no number or beyond the Currency range gives 0.
        return raw ? Currency::fromRaw(*raw) : Currency();
    }
    default:
        return {};
    }
}

QDateTime Variant::toDateTime() const
{
    switch (type()) {
    case Type::Date:
        return std::get<QDateTime>(m_value);
    case Type::String:
        return dateTimeOf(std::get<QString>(m_value));
    default:
        return {};
    }
}

QByteArray Variant::toBytes() const
{
    switch (type()) {
    case Type::Bytes:
        return std::get<QByteArray>(m_value);
    case Type::String:
        return std::get<QString>(m_value).toUtf8();
    default:
        return {};
    }
}

bool Variant::operator==(const Variant &other) const
{
    // std::variant compares the alternative first, so Long 1 and LongLong 1 differ, and a NaN
    // never equals itself.
    return m_value == other.m_value;
}

void PrintTo(const Variant &value, std::ostream *os)
{
    // Names follow Type order and are indexed by type().
    static const char *const names[] = {"Empty",  "Null",     "Boolean", "Integer", "Long",   "LongLong",
                                        "Single", "Double",   "Currency", "Date",   "String", "Bytes"};
    *os << names[int(value.type())];
    switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return;
    case Variant::Type::String:
        *os << "(\"" << value.toString().toStdString() << "\")";
        return;
    case Variant::Type::Date:
        *os << "(" << value.toDateTime().toString(Qt::ISODateWithMs).toStdString() << ")";
        return;
    case Variant::Type::Bytes:
        *os << "(0x" << value.toBytes().toHex().toStdString() << ")";
        return;
    default:
        // A default Regional with "." as point makes numbers print alike whatever the current
        // settings.
        Regional invariant;
        invariant.decimalSeparator = u'.';
        *os << "(" << value.toString(invariant).toStdString() << ")";
        return;
    }
}

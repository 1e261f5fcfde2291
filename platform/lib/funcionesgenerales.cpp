/*
 * General helpers for the data-entry windows: turning text into numbers, cleaning and aligning
 * text and codes, splitting paths, spelling amounts in Spanish words, a reversible hex scrambling
 * of text, centring a window and asking for a date. The methods keep no state between calls. The
 * date prompt goes either to DialogoFecha or to a test handler held in a function-local static.
 * Number parsing and date formatting follow Regional::current().
 */
#include "platform/lib/funcionesgenerales.h"

#include "platform/lib/dialogofecha.h"
#include "platform/text/regional.h"
#include "platform/ui/errordialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringDecoder>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

FuncionesGenerales::PideFechaHandler &pideFechaHandler()
{
    static FuncionesGenerales::PideFechaHandler handler;
    return handler;
}

bool isSeparator(QChar c)
{
    // Both the Windows and the POSIX separator count.
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Characters that may belong to the number at the start of a text.
bool isNumberChar(QChar c, const Regional &regional)
{
    // The space is included so that a grouped number such as "1 234" stays one run. Whatever
    // follows the run is left out by TextoANumero.
    return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')
           || c == QLatin1Char(',') || c == regional.decimalSeparator || c == regional.groupSeparator
           || c == QLatin1Char(' ');
}

bool isControl(QChar c)
{
    const ushort u = c.unicode();
    // Covers the C0 controls, DEL and the C1 range.
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
}

// Spanish words of 0..999 ("" for 0).
QString words999(int n)
{
    static const char *const small[] = {
        "", "un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve",
        "diez", "once", "doce", "trece", "catorce", "quince", "dieciséis", "diecisiete", "dieciocho",
        "diecinueve", "veinte", "veintiún", "veintidós", "veintitrés", "veinticuatro", "veinticinco",
        "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
    static const char *const tens[] = {"", "", "", "treinta", "cuarenta", "cincuenta", "sesenta",
                                       "setenta", "ochenta", "noventa"};
    static const char *const hundreds[] = {"", "ciento", "doscientos", "trescientos", "cuatrocientos",
                                           "quinientos", "seiscientos", "setecientos", "ochocientos",
                                           "novecientos"};
    // 100 alone is "cien"; from 101 on the hundreds word is "ciento", so 101 gives "ciento un".
    if (n == 100)
        return QStringLiteral("cien");
    QStringList parts;
    if (n >= 100)
        parts << QString::fromUtf8(hundreds[n / 100]);
    const int r = n % 100;
    // Below 30 the number is a single word from small. From 30 up it is the tens word plus " y "
    // and the unit, so 45 gives "cuarenta y cinco" and 40 just "cuarenta".
    if (r > 0 && r < 30)
        parts << QString::fromUtf8(small[r]);
    else if (r >= 30)
        parts << (QString::fromUtf8(tens[r / 10])
                  + (r % 10 ? QStringLiteral(" y ") + QString::fromUtf8(small[r % 10]) : QString()));
    return parts.join(QLatin1Char(' '));
}

// Spanish words of 0..999999 ("" for 0).
QString words6(qint64 n)
{
    const int thousands = static_cast<int>(n / 1000);
    const int rest = static_cast<int>(n % 1000);
    QStringList parts;
    // Exactly one thousand is "mil", not "un mil". 21500 gives "veintiún mil quinientos".
    if (thousands == 1)
        parts << QStringLiteral("mil");
    else if (thousands > 1)
        parts << words999(thousands) + QStringLiteral(" mil");
    if (rest > 0)
        parts << words999(rest);
    return parts.join(QLatin1Char(' '));
}

QString wholeWords(qint64 n)
{
    if (n == 0)
        return QStringLiteral("cero");
    // The number is cut into groups of a million: 2500000 has millions 2 and rest 500000, which
    // gives "dos millones quinientos mil".
    const qint64 billions = n / 1000000000000LL;
    const qint64 millions = (n / 1000000) % 1000000;
    const qint64 rest = n % 1000000;
    QStringList parts;
    if (billions == 1)
        parts << QStringLiteral("un billón");
    else if (billions > 1)
        parts << words6(billions) + QStringLiteral(" billones");
    if (millions == 1)
        parts << QStringLiteral("un millón");
    else if (millions > 1)
        parts << words6(millions) + QStringLiteral(" millones");
    if (rest > 0)
        parts << words6(rest);
    return parts.join(QLatin1Char(' '));
}

// The running key of the credential scrambling.
uchar scrambleKey(qsizetype i)
{
    // The key depends only on the position, so Codifica and Decodifica rebuild the same key. The
    // uchar cast wraps it modulo 256.
    return static_cast<uchar>(0xA7 + 31 * i);
}
constexpr uchar kScrambleSeed = 0x3C;

} // namespace

QString FuncionesGenerales::CampoTexto(const Variant &value) const
{
    return value.toString();
}

Currency FuncionesGenerales::TextoANumero(const QString &text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Currency();
    // A text that parses whole is returned as it is.
    if (const auto whole = Currency::parse(t))
        return *whole;
    // The number at the start of the text, when something else follows it.
    const Regional &regional = Regional::current();
    qsizetype end = 0;
    while (end < t.size() && isNumberChar(t.at(end), regional))
        ++end;
    // Otherwise the leading run of number characters is tried, then shorter prefixes, one
    // character fewer each time. For "12 kg" the run "12 " is trimmed to "12". A text with no
    // number at its start gives zero.
    for (QString lead = t.left(end).trimmed(); !lead.isEmpty(); lead = lead.chopped(1).trimmed()) {
        if (const auto number = Currency::parse(lead))
            return *number;
    }
    return Currency();
}

qint32 FuncionesGenerales::TextoAEntero(const QString &text) const
{
    const qint64 whole = TextoANumero(text).toInt();
    // A value outside the 32-bit range is clamped to the nearer end instead of wrapping.
    return static_cast<qint32>(std::clamp<qint64>(whole, std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max()));
}

QString FuncionesGenerales::AgregaBarra(const QString &folder) const
{
    if (folder.isEmpty())
        return QString();
    QString f = folder;
    // Every trailing "/" or "\" is stripped before one "/" is added: "datos\\" and "datos//" both
    // give "datos/", and "/" alone gives "/".
    while (!f.isEmpty() && isSeparator(f.back()))
        f.chop(1);
    return f + QLatin1Char('/');
}

QString FuncionesGenerales::QuitaCaracteres(QString &text, const QString &c1, const QString &c2,
                                            const QString &c3) const
{
    // The three texts are a set of single characters, not sequences: c1 "ab" removes every "a" and
    // every "b". The overload taking a reference also changes the caller's text.
    const QString remove = c1 + c2 + c3;
    if (!remove.isEmpty())
        text.removeIf([&remove](QChar c) { return remove.contains(c); });
    return text;
}

QString FuncionesGenerales::QuitaCaracteres(const QString &text, const QString &c1, const QString &c2,
                                            const QString &c3) const
{
    QString copy = text;
    return QuitaCaracteres(copy, c1, c2, c3);
}

QString FuncionesGenerales::Reemplaza(QString &text, const QString &from, const QString &to) const
{
    // An empty search text leaves the text unchanged; this overload matches letter case, while
    // ReemplazaTexto ignores it.
    if (!from.isEmpty())
        text.replace(from, to, Qt::CaseSensitive);
    return text;
}

QString FuncionesGenerales::Reemplaza(const QString &text, const QString &from, const QString &to) const
{
    QString copy = text;
    return Reemplaza(copy, from, to);
}

QString FuncionesGenerales::ReemplazaTexto(QString &text, const QString &from, const QString &to) const
{
    if (!from.isEmpty())
        text.replace(from, to, Qt::CaseInsensitive);
    return text;
}

QString FuncionesGenerales::ReemplazaTexto(const QString &text, const QString &from, const QString &to) const
{
    QString copy = text;
    return ReemplazaTexto(copy, from, to);
}

bool FuncionesGenerales::EsVacio(const QString &text) const
{
    return text.trimmed().isEmpty();
}

int FuncionesGenerales::CuentaPalabras(const QString &text) const
{
    int count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool blank = c.isSpace();
        // A word starts wherever a non-blank follows a blank or the start, so "  a  bb c " counts
        // 3.
        if (!blank && !inWord)
            ++count;
        inWord = !blank;
    }
    return count;
}

int FuncionesGenerales::CuentaPalabras(const QString &text, int &count) const
{
    count = CuentaPalabras(text);
    return count;
}

QString FuncionesGenerales::AlineaIzquierda(const QString &text, int width) const
{
    if (width <= 0)
        return QString();
    // Longer text is cut before padding: at width 4, "abcdef" becomes "abcd" and "ab" becomes "ab
    // ".
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

QString FuncionesGenerales::AlineaDerecha(const QString &text, int width) const
{
    if (width <= 0)
        return QString();
    // At width 4, "ab" becomes "  ab"; a width of 0 or less gives "".
    return text.left(width).rightJustified(width, QLatin1Char(' '));
}

QString FuncionesGenerales::FormateaCodigo(const QString &code, int width) const
{
    const QString trimmed = code.trimmed();
    // Only ASCII digits make a code numeric, so "12a" stays as typed. A numeric code longer than
    // width is not cut.
    const bool onlyDigits = !trimmed.isEmpty()
        && std::all_of(trimmed.cbegin(), trimmed.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    // Numeric codes are stored right-aligned ("   1"); letter codes as typed
    // ("FC", "A"), so that a fitted letter code equals the stored one both in
    // SQL, where leading blanks count, and in plain text comparisons.
    return onlyDigits ? trimmed.rightJustified(width, QLatin1Char(' ')) : trimmed;
}

int FuncionesGenerales::DialogoError(const ErrInfo &err, int buttons, const QString &routine) const
{
    // When a routine name is given, it reaches errorDialog with " - " before it.
    const QString routineText = routine.isEmpty() ? QString() : QStringLiteral(" - ") + routine;
    return ui::errorDialog(err, buttons, routineText, QStringLiteral(" Aviso al operador!!! "));
}

std::optional<QString> FuncionesGenerales::PideFecha(const QString &current) const
{
    const QString format = Regional::current().shortDateFormat;
    // The current text is read in the regional short date format. Blank or unreadable text starts
    // the picker on today.
    QDate initial = QDate::fromString(current.trimmed(), format);
    if (!initial.isValid())
        initial = QDate::currentDate();
    // A test handler, when set, answers in place of the dialog.
    const std::optional<QDate> chosen =
        pideFechaHandler() ? pideFechaHandler()(initial) : DialogoFecha::pide(initial);
    // A cancel or an invalid date gives nothing. A chosen date comes back in the same regional
    // format it was read in.
    if (!chosen || !chosen->isValid())
        return std::nullopt;
    return chosen->toString(format);
}

FuncionesGenerales::PideFechaHandler FuncionesGenerales::setPideFechaHandler(PideFechaHandler handler)
{
    PideFechaHandler previous = std::move(pideFechaHandler());
    pideFechaHandler() = std::move(handler);
    return previous;
}

void FuncionesGenerales::PreparaFormulario(QWidget *window, bool option) const
{
    Q_UNUSED(option)
    if (!window || !window->isWindow())
        return;
    QRect area;
    // A window with a parent is centred over the parent's top-level frame, and any other window
    // over the available area of its screen or of the primary screen. Frame geometry is used so
    // that the title bar is counted.
    if (QWidget *parent = window->parentWidget())
        area = parent->window()->frameGeometry();
    else if (QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With no usable area, the window stays where it is.
    if (!area.isValid())
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

QString FuncionesGenerales::Codifica(const QString &text) const
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    uchar previous = kScrambleSeed;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Each output byte is the UTF-8 input byte XORed with the position key and with the
        // previous output byte (the seed for the first). A change in one byte therefore alters
        // every byte after it. The result is upper-case hex, two characters per byte.
        const uchar c = static_cast<uchar>(bytes.at(i)) ^ scrambleKey(i) ^ previous;
        out.append(static_cast<char>(c));
        previous = c;
    }
    return QString::fromLatin1(out.toHex().toUpper());
}

QString FuncionesGenerales::Decodifica(const QString &text) const
{
    const QString t = text.trimmed();
    // An odd length or any non-hex character gives "" before any decoding.
    if (t.size() % 2 != 0)
        return QString();
    for (const QChar c : t) {
        const ushort u = c.toUpper().unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F')))
            return QString();
    }
    const QByteArray scrambled = QByteArray::fromHex(t.toLatin1());
    QByteArray bytes;
    bytes.reserve(scrambled.size());
    uchar previous = kScrambleSeed;
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        const uchar c = static_cast<uchar>(scrambled.at(i));
        bytes.append(static_cast<char>(c ^ scrambleKey(i) ^ previous));
        // previous is the scrambled byte, which matches Codifica chaining on its own output.
        previous = c;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    // Bytes that do not form valid UTF-8 give "", so an empty result means either an empty input
    // or a rejected one.
    if (decoder.hasError())
        return QString();
    return decoded;
}

QString FuncionesGenerales::ImporteTexto(Currency amount) const
{
    // The amount is rounded to two places before it is split into whole units and cents, and cents
    // always print as two digits. An amount of 1234 gives "mil doscientos treinta y cuatro con
    // 00/100".
    const Currency rounded = amount.abs().rounded(2);
    const qint64 whole = rounded.raw() / Currency::kScale;
    const int cents = static_cast<int>((rounded.raw() % Currency::kScale) / 100);
    QString text = wholeWords(whole) + QStringLiteral(" con ")
                   + QStringLiteral("%1/100").arg(cents, 2, 10, QLatin1Char('0'));
    // "menos " goes only before amounts that stay non-zero after rounding, so a tiny negative
    // amount reads "cero con 00/100".
    if (amount.raw() < 0 && rounded.raw() != 0)
        text.prepend(QStringLiteral("menos "));
    return text;
}

QString FuncionesGenerales::LimpiaTexto(const QString &text) const
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Tabs and line breaks are kept and every other control character is removed. A result
        // made only of blanks becomes "".
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || !isControl(c))
            out.append(c);
    }
    if (out.trimmed().isEmpty())
        return QString();
    return out;
}

QString FuncionesGenerales::ConvierteTexto(const Variant &value) const
{
    QString text = CampoTexto(value);
    // CRLF becomes one space before the per-character pass, which would otherwise turn it into
    // two. A lone CR or LF, a tab and any other control character each become one space.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar &c : text) {
        if (isControl(c))
            c = QLatin1Char(' ');
    }
    return text;
}

QString FuncionesGenerales::LimpiaTextoFijo(const QString &field) const
{
    qsizetype end = field.size();
    // Only trailing blanks and NUL characters are removed; leading and inner blanks stay.
    while (end > 0 && (field.at(end - 1) == QLatin1Char(' ') || field.at(end - 1).unicode() == 0))
        --end;
    return field.left(end);
}

bool FuncionesGenerales::EstaEnLista(const QString &code, const QStringList &list) const
{
    const QString wanted = code.trimmed();
    for (const QString &entry : list) {
        // Both sides are trimmed and compared without regard to letter case, and an empty list
        // gives false.
        if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool FuncionesGenerales::EstaEnLista(const QString &code, const QStringList &list, bool &found) const
{
    found = EstaEnLista(code, list);
    return found;
}

void FuncionesGenerales::SeparaRuta(const QString &path, QString &carpeta, QString &archivo,
                                    QString &extension, QString &nombre) const
{
    // The cut is at the last "/" or "\", and the folder keeps that separator turned into "/".
    // Example: "datos\sub\informe.rpt" gives carpeta "datos\sub/", archivo "informe.rpt",
    // extension "rpt" and nombre "informe".
    qsizetype cut = path.size() - 1;
    while (cut >= 0 && !isSeparator(path.at(cut)))
        --cut;
    carpeta = path.left(cut + 1);
    if (!carpeta.isEmpty())
        carpeta.back() = QLatin1Char('/');
    archivo = path.mid(cut + 1);
    const qsizetype dot = archivo.lastIndexOf(QLatin1Char('.'));
    // A dot at the start does not begin an extension: ".perfil" gives no extension and nombre
    // ".perfil". "a.b.c" splits at its last dot.
    if (dot > 0) {
        extension = archivo.mid(dot + 1);
        nombre = archivo.left(dot);
    } else {
        extension.clear();
        nombre = archivo;
    }
}

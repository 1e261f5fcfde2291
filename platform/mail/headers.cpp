#include "platform/mail/headers.h"

#include <QList>

namespace mail {

namespace {

// UTF-8 bytes per encoded word: 45 bytes are 60 base64 characters, which
// with "=?UTF-8?B?" and "?=" stay within the 75 an encoded word may take.
constexpr qsizetype kBytesPerWord = 45;

bool printableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// The text cut into encoded words, never inside a character.
QList<QByteArray> encodedWords(const QString &text)
{
    QList<QByteArray> words;
    QByteArray chunk;
    const auto flush = [&] {
        if (!chunk.isEmpty())
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            length = 2;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        if (chunk.size() + bytes.size() > kBytesPerWord)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return words;
}

QByteArray joinFolded(const QList<QByteArray> &words)
{
    return words.join("\r\n ");
}

bool specialInAddress(QChar c)
{
    return QStringLiteral("<>()[],;:\"\\").contains(c);
}

} // namespace

QString addressOf(const QString &text)
{
    QString address = text.trimmed();
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        address = text.mid(open + 1, close - open - 1).trimmed();
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == address.size() - 1 || address.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return QString();
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() > 0x7e || specialInAddress(c))
            return QString();
    }
    return address;
}

QByteArray encodeText(const QString &text)
{
    if (printableAscii(text))
        return text.toLatin1();
    return joinFolded(encodedWords(text));
}

QByteArray encodeAddress(const QString &text)
{
    const QString address = addressOf(text);
    if (address.isEmpty())
        return QByteArray();
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('>'));
    QString name;
    if (open >= 0 && close > open)
        name = text.left(open).trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    // A name is one line: control characters become blanks.
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    if (name.isEmpty())
        return address.toLatin1();
    QByteArray phrase;
    if (printableAscii(name)) {
        QString quoted = name;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        phrase = '"' + quoted.toLatin1() + '"';
    } else {
        phrase = joinFolded(encodedWords(name));
    }
    return phrase + " <" + address.toLatin1() + '>';
}

FileNameParams fileNameParams(const QString &name)
{
    if (printableAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\'))) {
        const QByteArray quoted = '"' + name.toLatin1() + '"';
        return {"name=" + quoted, "filename=" + quoted};
    }
    // RFC 2231 leaves these characters unescaped in an extended value.
    const QByteArray keep = "!#$&+-.^_`|~";
    return {"name=\"" + encodedWords(name).join(' ') + '"',
            "filename*=UTF-8''" + name.toUtf8().toPercentEncoding(keep)};
}

} // namespace mail

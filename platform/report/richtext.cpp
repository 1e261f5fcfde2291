#include "platform/report/richtext.h"

#include "platform/text/win1252.h"

#include <QSet>

#include <vector>

namespace report {

namespace {

// The text as it may reach a page: line ends and tabs stay; every other
// control character (C0, DEL, C1), whichever way the rich text wrote it, and
// each half of a surrogate pair that has no other half go.
QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\t' || (u >= 0x20 && u < 0x7F) || u > 0x9F)
            out += c;
    }
    return out;
}

} // namespace

bool isRtf(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return QStringView(text).mid(i).startsWith(QLatin1String("{\\rtf"));
}

QString rtfToPlain(const QString &rtf)
{
    if (!isRtf(rtf))
        return rtf;
    // Groups whose text is not part of the document's text.
    static const QSet<QString> hidden = {
        QStringLiteral("fonttbl"),   QStringLiteral("colortbl"),  QStringLiteral("stylesheet"),
        QStringLiteral("info"),      QStringLiteral("pict"),      QStringLiteral("object"),
        QStringLiteral("themedata"), QStringLiteral("listtable"), QStringLiteral("listoverridetable"),
        QStringLiteral("rsidtbl"),   QStringLiteral("generator"), QStringLiteral("xmlnstbl"),
        QStringLiteral("fldinst"),   QStringLiteral("datastore"), QStringLiteral("latentstyles"),
    };
    struct State
    {
        bool skip = false;
        int uc = 1; // characters that follow \uN as its fallback
    };
    std::vector<State> stack{State{}};
    QString out;
    QByteArray pending; // \'hh bytes decoded together
    int skipFallback = 0;
    auto flush = [&]() {
        if (!pending.isEmpty()) {
            if (!stack.back().skip)
                out += Win1252::decode(pending);
            pending.clear();
        }
    };
    auto put = [&](const QString &text) {
        flush();
        if (!stack.back().skip)
            out += text;
    };
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    bool groupStart = false;
    // A line break of the file right after document text was written into
    // the text (the print rows put one between a task's description and its
    // addition): it ends the line, and the blanks that open the next one go.
    // After a control word, a group or a paragraph mark it only lays out the
    // file.
    bool afterText = false;
    bool lineOpened = false;
    while (i < n) {
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (afterText && !stack.back().skip) {
                put(QStringLiteral("\n"));
                lineOpened = true;
            }
            afterText = false;
            ++i;
            continue;
        }
        if (lineOpened && c == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        lineOpened = false;
        afterText = false;
        if (c == QLatin1Char('{')) {
            flush();
            stack.push_back(stack.back());
            groupStart = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('}')) {
            flush();
            if (stack.size() > 1)
                stack.pop_back();
            groupStart = false;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar d = rtf.at(i + 1);
            if (d.isLetter()) {
                qsizetype j = i + 1;
                while (j < n && rtf.at(j).isLetter() && rtf.at(j).unicode() < 128)
                    ++j;
                const QString word = rtf.mid(i + 1, j - i - 1);
                qsizetype k = j;
                if (k < n && (rtf.at(k) == QLatin1Char('-') || rtf.at(k).isDigit())) {
                    ++k;
                    while (k < n && rtf.at(k).isDigit())
                        ++k;
                }
                bool hasParam = k > j;
                const int param = hasParam ? rtf.mid(j, k - j).toInt() : 0;
                if (k < n && rtf.at(k) == QLatin1Char(' '))
                    ++k;
                i = k;
                if (groupStart && hidden.contains(word))
                    stack.back().skip = true;
                groupStart = false;
                if (word == QLatin1String("par") || word == QLatin1String("line") || word == QLatin1String("sect")
                    || word == QLatin1String("page"))
                    put(QStringLiteral("\n"));
                else if (word == QLatin1String("tab"))
                    put(QStringLiteral("\t"));
                else if (word == QLatin1String("uc") && hasParam)
                    stack.back().uc = param;
                else if (word == QLatin1String("u") && hasParam) {
                    put(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
                    skipFallback = stack.back().uc;
                    afterText = true;
                }
                continue;
            }
            groupStart = false;
            if (d == QLatin1Char('*')) {
                stack.back().skip = true;
                i += 2;
                continue;
            }
            if (d == QLatin1Char('\'') && i + 3 < n) {
                bool ok = false;
                const int byte = rtf.mid(i + 2, 2).toInt(&ok, 16);
                i += 4;
                if (skipFallback > 0) {
                    --skipFallback;
                    afterText = true; // it stands for the character just written
                    continue;
                }
                if (ok) {
                    pending.append(char(byte));
                    afterText = true;
                }
                continue;
            }
            if (d == QLatin1Char('~')) {
                put(QString(QChar(0x00A0)));
                afterText = true;
            } else if (d == QLatin1Char('\\') || d == QLatin1Char('{') || d == QLatin1Char('}')) {
                put(QString(d));
                afterText = true;
            } else if (d == QLatin1Char('\n') || d == QLatin1Char('\r')) {
                put(QStringLiteral("\n"));
            }
            i += 2;
            continue;
        }
        groupStart = false;
        ++i;
        if (skipFallback > 0) {
            --skipFallback;
            afterText = true; // it stands for the character just written
            continue;
        }
        put(QString(c));
        afterText = true;
    }
    flush();
    out = printable(out);
    // The last paragraph mark ends the text, it adds no empty line.
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}

} // namespace report

#include "platform/report/rtfexport.h"

#include "platform/report/bandlines.h"


namespace report {

namespace {

int twips(double mm)
{
    return int(mm * 1440.0 / 25.4 + 0.5);
}

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += QLatin1Char('\\') + c;
        else if (u == '\n')
            out += QStringLiteral("\\line ");
        else if (u == '\t')
            out += QStringLiteral("\\tab ");
        else if (u == '\r')
            continue;
        else if (u >= 32 && u < 128)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

QString picture(const QByteArray &bytes, const Element &e)
{
    QImage image;
    const QByteArray png = pictureAsPng(bytes, &image);
    if (png.isEmpty())
        return QString();
    QSizeF size = QSizeF(image.size()).scaled(QSizeF(e.width, e.height), Qt::KeepAspectRatio);
    return QStringLiteral("{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4 %5}")
        .arg(image.width())
        .arg(image.height())
        .arg(twips(size.width()))
        .arg(twips(size.height()))
        .arg(QString::fromLatin1(png.toHex()));
}

} // namespace

RtfExport::RtfExport(const ReportDefinition &report) : m_report(report) {}

void RtfExport::begin(ReportRun &run)
{
    m_run = &run;
}

void RtfExport::band(const PlacedBand &band)
{
    const bool firstReportHeader = band.type() == Band::Type::ReportHeader && band.depth == 0;
    if (!m_headerDone && !firstReportHeader) {
        m_headerDone = true;
        for (const PlacedBand &b : m_run->pageBands(Band::Type::PageHeader))
            m_header += bandText(b);
    }
    m_body += bandText(band);
}

void RtfExport::end()
{
    if (!m_headerDone) {
        for (const PlacedBand &b : m_run->pageBands(Band::Type::PageHeader))
            m_header += bandText(b);
    }
    QString footer;
    for (const PlacedBand &b : m_run->pageBands(Band::Type::PageFooter))
        footer += bandText(b);
    const ReportDefinition &r = m_report;
    m_rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss %1;}}\n")
                .arg(escaped(r.font.family));
    m_rtf += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6%7\n")
                 .arg(twips(r.printedWidth()))
                 .arg(twips(r.printedHeight()))
                 .arg(twips(r.marginLeft))
                 .arg(twips(r.marginRight))
                 .arg(twips(r.marginTop))
                 .arg(twips(r.marginBottom))
                 .arg(r.landscape ? QStringLiteral("\\landscape") : QString());
    if (!m_header.isEmpty())
        m_rtf += QStringLiteral("{\\header ") + m_header + QStringLiteral("}\n");
    if (!footer.isEmpty())
        m_rtf += QStringLiteral("{\\footer ") + footer + QStringLiteral("}\n");
    m_rtf += m_body + QStringLiteral("}\n");
}

QString RtfExport::bandText(const PlacedBand &band) const
{
    QString out;
    const int baseSize = int(2 * (m_report.font.size > 0 ? m_report.font.size : 9) + 0.5);
    for (const auto &line : bandLines(band)) {
        QString stops;
        QString text;
        bool first = true;
        for (const PlacedElement *p : line) {
            const Element &e = *p->element->def;
            const double x = band.xOffset + e.x;
            const bool tab = !(first && e.align == Align::Left && x < 0.5);
            first = false;
            if (tab) {
                if (e.align == Align::Right)
                    stops += QStringLiteral("\\tqr\\tx%1").arg(twips(x + e.width));
                else if (e.align == Align::Center)
                    stops += QStringLiteral("\\tqc\\tx%1").arg(twips(x + e.width / 2));
                else
                    stops += QStringLiteral("\\tx%1").arg(twips(x));
                text += QStringLiteral("\\tab ");
            }
            QString piece;
            if (e.type == Element::Type::Picture)
                piece = picture(p->picture, e);
            else if (e.type == Element::Type::PageNumber) {
                // The number (and count) as fields the reader fills in.
                QString format = escaped(e.text);
                format.replace(QLatin1String("%1"), QStringLiteral("{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}"));
                format.replace(QLatin1String("%2"), QStringLiteral("{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}"));
                piece = format;
            } else if (e.type == Element::Type::PageCount)
                piece = QStringLiteral("{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}");
            else
                piece = escaped(p->text);
            QString style;
            if (e.font.bold == 1 || (e.font.bold < 0 && m_report.font.bold == 1))
                style += QStringLiteral("\\b");
            if (e.font.italic == 1 || (e.font.italic < 0 && m_report.font.italic == 1))
                style += QStringLiteral("\\i");
            if (e.font.size > 0)
                style += QStringLiteral("\\fs%1").arg(int(2 * e.font.size + 0.5));
            text += style.isEmpty() ? piece : QStringLiteral("{%1 %2}").arg(style, piece);
        }
        out += QStringLiteral("\\pard\\plain\\f0\\fs%1%2 %3\\par\n").arg(baseSize).arg(stops, text);
    }
    return out;
}

} // namespace report

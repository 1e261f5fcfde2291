#include "platform/report/htmlexport.h"

#include "platform/report/bandlines.h"


namespace report {

namespace {

QString mm(double value)
{
    return QString::number(value, 'f', 1) + QStringLiteral("mm");
}

QString cellText(const QString &text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

QString pictureTag(const QByteArray &bytes, const Element &e)
{
    const QByteArray png = pictureAsPng(bytes);
    if (png.isEmpty())
        return QString();
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" style=\"max-width:%2;max-height:%3\" alt=\"\">")
        .arg(QString::fromLatin1(png.toBase64()), mm(e.width), mm(e.height));
}

} // namespace

HtmlExport::HtmlExport(const ReportDefinition &report, const QString &title) : m_report(report), m_title(title) {}

void HtmlExport::begin(ReportRun &run)
{
    m_run = &run;
    const double width = m_report.printedWidth() - m_report.marginLeft - m_report.marginRight;
    m_html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                            "<style>\nbody { font-family: '%2', sans-serif; font-size: %3pt; }\n"
                            "table.banda { border-collapse: collapse; width: %4; table-layout: fixed; }\n"
                            "table.banda td { vertical-align: top; padding: 0; }\n</style>\n</head>\n<body>\n")
                 .arg(m_title.toHtmlEscaped(), m_report.font.family.toHtmlEscaped())
                 .arg(m_report.font.size)
                 .arg(mm(width));
}

void HtmlExport::band(const PlacedBand &band)
{
    const bool firstReportHeader = band.type() == Band::Type::ReportHeader && band.depth == 0;
    if (!m_headerDone && !firstReportHeader) {
        m_headerDone = true;
        for (const PlacedBand &b : m_run->pageBands(Band::Type::PageHeader))
            writeBand(b);
    }
    writeBand(band);
}

void HtmlExport::end()
{
    if (!m_headerDone) {
        for (const PlacedBand &b : m_run->pageBands(Band::Type::PageHeader))
            writeBand(b);
    }
    for (const PlacedBand &b : m_run->pageBands(Band::Type::PageFooter))
        writeBand(b);
    m_html += QStringLiteral("</body>\n</html>\n");
}

void HtmlExport::writeBand(const PlacedBand &band)
{
    const QList<QList<const PlacedElement *>> lines = bandLines(band);
    if (lines.isEmpty())
        return;
    m_html += QStringLiteral("<table class=\"banda\">\n");
    for (const auto &line : lines) {
        m_html += QStringLiteral("<tr>");
        double x = band.xOffset;
        for (const PlacedElement *p : line) {
            const Element &e = *p->element->def;
            if (e.x + band.xOffset > x + 0.5)
                m_html += QStringLiteral("<td style=\"width:%1\"></td>").arg(mm(e.x + band.xOffset - x));
            QString style = QStringLiteral("width:%1").arg(mm(e.width));
            if (e.align == Align::Right)
                style += QStringLiteral(";text-align:right");
            else if (e.align == Align::Center)
                style += QStringLiteral(";text-align:center");
            if (e.font.bold == 1)
                style += QStringLiteral(";font-weight:bold");
            if (e.font.italic == 1)
                style += QStringLiteral(";font-style:italic");
            if (e.font.size > 0)
                style += QStringLiteral(";font-size:%1pt").arg(e.font.size);
            QString content;
            if (e.type == Element::Type::Picture)
                content = pictureTag(p->picture, e);
            else if (e.type == Element::Type::PageNumber || e.type == Element::Type::PageCount)
                content = cellText(pageElementText(*p, 1, 1));
            else
                content = cellText(p->text);
            m_html += QStringLiteral("<td style=\"%1\">%2</td>").arg(style, content);
            x = e.x + band.xOffset + e.width;
        }
        m_html += QStringLiteral("</tr>\n");
    }
    m_html += QStringLiteral("</table>\n");
}

} // namespace report

/*
 * Collects the rows of a report run and writes them as one xlsx sheet through libxlsxwriter.
 * begin() fixes the columns from the compiled detail bands. Each later band() call adds one row of
 * (column, value) pairs for a top-level detail band. write() turns the gathered rows into cells,
 * so it only sees the rows added since the last begin(). Columns point at the compiled report's
 * element definitions, so the report must outlive the export.
 */
#include "platform/report/sheetexport.h"

#include "platform/report/valueformats.h"

#include <QDateTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace report {

SheetExport::SheetExport(const CompiledReport &report) : m_report(report) {}

void SheetExport::begin(ReportRun &run)
{
    Q_UNUSED(run)
    m_columns.clear();
    m_rows.clear();
    for (const CompiledReport::CompiledBand &band : m_report.details()) {
        QList<const Element *> elements;
        for (const CompiledReport::CompiledElement &e : band.elements) {
            const Element::Type t = e.def->type;
            // Only these three element types become columns; any other element type in a detail
            // band gets no column.
            if (t == Element::Type::Field || t == Element::Type::Formula || t == Element::Type::Sum)
                elements << e.def;
        }
        // Elements whose y differ by at most half a unit count as one line and go left to right,
        // so for y 10.3 and 10.6 the smaller x comes first. y 10 sorts before y 11 since 10.5 <
        // 11. stable_sort keeps the band order of exact ties.
        std::stable_sort(elements.begin(), elements.end(), [](const Element *a, const Element *b) {
            return a->y + 0.5 < b->y || (std::abs(a->y - b->y) <= 0.5 && a->x < b->x);
        });
        for (const Element *e : std::as_const(elements)) {
            // A formula is headed by its name; a field or sum is headed by its field with
            // everything up to the first dot cut, so "clientes.importe" becomes "importe".
            QString caption = e->type == Element::Type::Formula ? e->name : e->field;
            const qsizetype dot = caption.indexOf(QLatin1Char('.'));
            if (e->type != Element::Type::Formula && dot >= 0)
                caption = caption.mid(dot + 1);
            m_columns << Column{e, caption};
        }
    }
}

void SheetExport::band(const PlacedBand &band)
{
    // Nested bands (depth above zero) and every band that is not a detail band add no row.
    if (band.depth != 0 || band.type() != Band::Type::Detail)
        return;
    QList<QPair<int, Variant>> row;
    for (const PlacedElement &p : band.elements) {
        // Columns are matched by definition pointer, so a placed element without a column is
        // ignored and a column with no placed element leaves its cell empty. A missing value falls
        // back to the placed text.
        for (int c = 0; c < m_columns.size(); ++c) {
            if (m_columns.at(c).element == p.element->def)
                row << qMakePair(c, p.value.isMissing() ? Variant(p.text) : p.value);
        }
    }
    m_rows << row;
}

bool SheetExport::write(const QString &path, QString *error) const
{
    const QByteArray file = path.toUtf8();
    lxw_workbook *book = workbook_new(file.constData());
    if (!book) {
        *error = QStringLiteral("no se pudo crear %1").arg(path);
        return false;
    }
    // The name is cut to the 31 characters a sheet name may have, and each character xlsx forbids
    // in it becomes '_'. An empty name lets libxlsxwriter pick its default sheet name.
    QByteArray name = m_report.definition().name.left(31).toUtf8();
    for (char &c : name) {
        if (QByteArrayView("[]:*?/\\").contains(c))
            c = '_';
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.isEmpty() ? nullptr : name.constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format *dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");

    // Row 0 holds the bold captions; data row r goes to sheet row r + 1.
    for (int c = 0; c < m_columns.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), m_columns.at(c).caption.toUtf8().constData(), bold);
    for (int r = 0; r < m_rows.size(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (const auto &cell : m_rows.at(r)) {
            const lxw_col_t col = lxw_col_t(cell.first);
            const Variant &v = cell.second;
            const Element &e = *m_columns.at(cell.first).element;
            // The checks run in this order: an added format wins over the value's own type, then
            // numbers, dates, booleans and any other present value. A missing value leaves the
            // cell blank.
            if (!e.format.isEmpty() && valueFormat(e.format)) {
                // A format the program added writes its text.
                if (!v.isMissing())
                    worksheet_write_string(sheet, row, col, ReportRun::formatValue(v, e).toUtf8().constData(), nullptr);
            } else if (v.isNumeric()) {
                // A "money" element or a Currency value gets the grouped two-decimal format; other
                // numbers are written with no format.
                worksheet_write_number(sheet, row, col, v.toDouble(),
                                       e.format == QLatin1String("money") || v.type() == Variant::Type::Currency
                                           ? money
                                           : nullptr);
            } else if (v.type() == Variant::Type::Date) {
                const QDateTime dt = v.toDateTime();
                lxw_datetime when = {dt.date().year(), dt.date().month(), dt.date().day(),
                                     dt.time().hour(), dt.time().minute(), double(dt.time().second())};
                // A time of exactly midnight is shown as a date only, any other as date and time;
                // fractions of a second are dropped.
                worksheet_write_datetime(sheet, row, col, &when, dt.time() == QTime(0, 0) ? date : dateTime);
            } else if (v.type() == Variant::Type::Boolean) {
                worksheet_write_boolean(sheet, row, col, v.toBool(), nullptr);
            } else if (!v.isMissing()) {
                // Only string values pass through the element's format; other types keep their own
                // text.
                const QString text = v.type() == Variant::Type::String
                                         ? ReportRun::formatValue(v, e)
                                         : v.toString();
                worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr);
            }
        }
    }
    // The file is only written at close, so a failure to write it surfaces here as the close
    // result.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        *error = QStringLiteral("no se pudo escribir %1 (%2)").arg(path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

} // namespace report

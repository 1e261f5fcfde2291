/*
 * Turns a parsed report definition into a CompiledReport. A Compiler, acting as the FormulaContext
 * that formulas resolve names through, registers the views, parses the formulas and the band and
 * element conditions, and numbers each VISTA.CAMPO it meets. It then writes one SELECT with the
 * joins, link conditions, selection and order, and finally compiles each enabled subreport with a
 * Compiler of its own. Any error is thrown as a ReportError naming the file and the line. At print
 * time the CompiledReport answers formula values and field names, and puts link values before the
 * selection's bound values.
 */
#include "platform/report/compiledreport.h"

#include <QSet>

namespace report {

namespace {

// A view or table name goes into the statement as written (the data class's
// rewrite of table names needs it bare): letters, digits and _ @ $ # . only.
bool plainName(const QString &name)
{
    // An empty name is refused, so no statement ever gets an empty table name.
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('@') && c != QLatin1Char('$')
            && c != QLatin1Char('#') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

QString bracket(const QString &name)
{
    QString inner = name;
    // Doubling a closing bracket keeps a column name with "]" inside one identifier: "a]b" becomes
    // "[a]]b]".
    inner.replace(QLatin1String("]"), QLatin1String("]]"));
    return QLatin1Char('[') + inner + QLatin1Char(']');
}

// "TABLE.FIELD" split at its first point; the field may hold blanks.
bool splitField(const QString &text, QString *table, QString *field)
{
    QString t = text.trimmed();
    // Braces around the whole text are dropped first, so "{VENTAS.TOTAL}" and "VENTAS.TOTAL" read
    // alike.
    if (t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}')))
        t = t.mid(1, t.size() - 2);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    // A text with no point, or with the point first or last, is no field: "X", ".X" and "X." all
    // fail.
    if (dot <= 0 || dot == t.size() - 1)
        return false;
    *table = t.left(dot).trimmed();
    *field = t.mid(dot + 1).trimmed();
    return true;
}

// A formula as a message shows it: a very long one cut after its beginning.
QString shownFormula(const QString &text)
{
    constexpr qsizetype kShown = 160;
    // A formula of 500 characters shows its first 160 followed by an ellipsis.
    return text.size() <= kShown ? text : text.left(kShown) + QStringLiteral("…");
}

} // namespace

// Fills one CompiledReport during run(). As the FormulaContext, it appends each field that a
// formula names to the report's field list, so the order of run()'s steps decides the field
// numbers.
class Compiler : public FormulaContext
{
public:
    Compiler(CompiledReport &out, const QString &fileName, DataSource &source, const FileReader &files)
        : m_out(out), m_file(fileName), m_source(source), m_files(files)
    {
    }

    void run(const PrintRequest &request)
    {
        const ReportDefinition &def = m_out.m_def;
        // The main view is added first: it becomes source 0 and T0 in the SQL, and join j becomes
        // source j + 1, which matches the T numbers that buildSql gives the joins.
        addSource(def.table, def.alias, 0);
        for (const Join &j : def.joins)
            addSource(j.table, j.alias, j.line);
        // A subreport's link fields: compared first in its conditions.
        for (const QString &t : std::as_const(m_linkFieldTexts))
            m_linkFields << fieldText(t, 0);

        // Values the caller gives to formulas, keyed by their trimmed upper-case names.
        // formulaValue and the selection's SQL use them before the report's own expressions.
        for (const auto &f : request.formulas)
            m_out.m_assigned.insert(f.first.trimmed().toUpper(), f.second);
        // Every name is known before any formula is parsed, so a formula may name one that is
        // defined after it.
        for (const FormulaDefinition &f : def.formulas)
            m_formulaNames.insert(f.name.toUpper());
        for (const FormulaDefinition &f : def.formulas)
            m_out.m_formulas << qMakePair(f.name, formula(f.expression, QStringLiteral("la fórmula %1").arg(f.name), f.line));

        for (const Join &j : def.joins) {
            for (const Link &l : j.on) {
                // The joined view's field is looked up under its alias, or under its table when it
                // has none; the other side is a full VISTA.CAMPO text.
                const int joined = field(j.alias.isEmpty() ? j.table : j.alias, l.field, j.line);
                const int earlier = fieldText(l.equals, j.line);
                // Kept in the order of the joins and their conditions; buildSql walks them with
                // one running counter, so that order must not change.
                m_joinConditions << qMakePair(joined, earlier);
            }
        }

        m_out.m_reportHeaders = bands(def.reportHeaders);
        m_out.m_pageHeaders = bands(def.pageHeaders);
        m_out.m_details = bands(def.details);
        m_out.m_pageFooters = bands(def.pageFooters);
        m_out.m_reportFooters = bands(def.reportFooters);
        for (const Group &g : def.groups) {
            CompiledReport::CompiledGroup cg;
            cg.field = fieldText(g.field, g.line);
            cg.headers = bands(g.headers);
            cg.footers = bands(g.footers);
            m_out.m_groups << cg;
        }

        // The caller's selection replaces the report's own.
        const bool callerSelection = !request.selection.trimmed().isEmpty();
        // Parsed after the bands, so the fields it names are numbered after theirs.
        const Formula selection = formula(callerSelection ? request.selection : def.selection,
                                          callerSelection ? QStringLiteral("la fórmula de selección")
                                                          : QStringLiteral("la selección del reporte"),
                                          0);
        QList<QPair<int, bool>> order;
        // The group fields sort first, ascending, so the rows of a group come together for its
        // breaks.
        for (const CompiledReport::CompiledGroup &g : std::as_const(m_out.m_groups))
            order << qMakePair(g.field, false);
        bool callerSort = false;
        for (const QString &s : request.sort) {
            const QString t = s.trimmed();
            if (t.isEmpty())
                continue;
            callerSort = true;
            bool descending = false;
            QString name = t;
            // A leading "+" or "-" sets the direction: "-CLIENTES.NOMBRE" sorts descending.
            if (name.startsWith(QLatin1Char('+')) || name.startsWith(QLatin1Char('-'))) {
                descending = name.startsWith(QLatin1Char('-'));
                name = name.mid(1).trimmed();
            }
            order << qMakePair(fieldText(name, 0, QStringLiteral("el orden \"%1\"").arg(t)), descending);
        }
        // The report's own sort is used only when the caller gave no non-blank sort entry.
        if (!callerSort) {
            for (const SortField &s : def.sort)
                order << qMakePair(fieldText(s.field, 0), s.descending);
        }
        // Runs after every field of this report has been resolved, because the SELECT lists
        // m_fields as they stand at that point.
        buildSql(selection, order);
        loadSubreports(request);
    }

    std::optional<int> resolveField(const QString &table, const QString &name, QString *error) override
    {
        // addSource refuses duplicate aliases, ignoring case, so at most one source matches here.
        int source = -1;
        for (int i = 0; i < m_out.m_sources.size(); ++i) {
            if (m_out.m_sources.at(i).alias.compare(table, Qt::CaseInsensitive) == 0)
                source = i;
        }
        if (source < 0) {
            *error = QStringLiteral("el reporte no lee la vista %1").arg(table);
            return std::nullopt;
        }
        const CompiledReport::Source &s = m_out.m_sources.at(source);
        QString column;
        // A column matches ignoring case and any blanks around it; the database's own spelling is
        // kept for the SQL.
        for (const QString &c : s.columns) {
            if (c.trimmed().compare(name, Qt::CaseInsensitive) == 0)
                column = c;
        }
        if (column.isEmpty()) {
            *error = QStringLiteral("la vista %1 no tiene el campo %2").arg(s.alias, name);
            return std::nullopt;
        }
        // Each pair of source and column is numbered once, so a second reference gets the same
        // number and the same F column.
        for (int i = 0; i < m_out.m_fields.size(); ++i) {
            const CompiledReport::Field &f = m_out.m_fields.at(i);
            if (f.source == source && f.column == column)
                return i;
        }
        m_out.m_fields << CompiledReport::Field{source, column};
        return int(m_out.m_fields.size()) - 1;
    }

    bool knowsFormula(const QString &name) override { return m_formulaNames.contains(name.trimmed().toUpper()); }

private:
    // The message reads "file, línea N: text"; a line of 0 leaves the line out.
    [[noreturn]] void fail(qint32 number, int line, const QString &message)
    {
        QString where = m_file;
        if (line > 0)
            where += QStringLiteral(", línea %1").arg(line);
        throw ReportError(number, QStringLiteral("%1: %2").arg(where, message), QStringLiteral("MotorReportes"));
    }

    void addSource(const QString &table, const QString &alias, int line)
    {
        // Table names are written into the SQL unquoted, so only plain names are accepted.
        if (!plainName(table) || (!alias.isEmpty() && !plainName(alias)))
            fail(kErrReportInvalid, line, QStringLiteral("nombre de vista no admitido \"%1\"").arg(table));
        CompiledReport::Source s;
        s.table = table;
        s.alias = alias.isEmpty() ? table : alias;
        for (const CompiledReport::Source &other : std::as_const(m_out.m_sources)) {
            if (other.alias.compare(s.alias, Qt::CaseInsensitive) == 0)
                fail(kErrReportInvalid, line, QStringLiteral("la vista %1 se lee dos veces sin alias").arg(s.alias));
        }
        // The columns as the database has them: an empty query of the view.
        s.columns = m_source.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 0"), {}).columns;
        m_out.m_sources << s;
    }

    Formula formula(const QString &text, const QString &what, int line)
    {
        FormulaError error;
        // Parsing resolves field names through this object, so it may append fields to the report.
        Formula f = Formula::parse(text, *this, &error);
        if (error.failed())
            fail(kErrFormula, line, QStringLiteral("error en %1, %2: %3").arg(what, error.text(), shownFormula(text)));
        return f;
    }

    int field(const QString &table, const QString &name, int line)
    {
        QString why;
        const std::optional<int> id = resolveField(table, name, &why);
        if (!id)
            fail(kErrReportInvalid, line, why);
        return *id;
    }

    int fieldText(const QString &text, int line, const QString &what = QString())
    {
        QString table;
        QString name;
        if (!splitField(text, &table, &name))
            fail(kErrReportInvalid, line,
                 QStringLiteral("%1: se esperaba VISTA.CAMPO").arg(what.isEmpty() ? QStringLiteral("\"%1\"").arg(text) : what));
        QString why;
        const std::optional<int> id = resolveField(table, name, &why);
        if (!id)
            fail(what.isEmpty() ? kErrReportInvalid : kErrFormula, line, what.isEmpty() ? why : what + QStringLiteral(": ") + why);
        return *id;
    }

    QList<CompiledReport::CompiledBand> bands(const QList<Band> &list)
    {
        QList<CompiledReport::CompiledBand> out;
        for (const Band &b : list) {
            CompiledReport::CompiledBand cb;
            cb.def = &b;
            cb.when = formula(b.when, QStringLiteral("la condición de la banda"), b.line);
            for (const Element &e : b.elements) {
                CompiledReport::CompiledElement ce;
                ce.def = &e;
                ce.when = formula(e.when, QStringLiteral("la condición del elemento"), e.line);
                switch (e.type) {
                case Element::Type::Field:
                case Element::Type::Sum:
                    // Field and Sum elements both need a field, and both have their filter parsed.
                    ce.field = fieldText(e.field, e.line);
                    ce.filter = formula(e.filter, QStringLiteral("el filtro de la suma"), e.line);
                    break;
                case Element::Type::Picture:
                    if (!e.field.isEmpty()) {
                        ce.field = fieldText(e.field, e.line);
                    } else {
                        // A picture without a field is read from its file now, so a missing file
                        // stops the compile.
                        const std::optional<QByteArray> bytes = m_files(e.file);
                        if (!bytes)
                            fail(kErrReportNotFound, e.line, QStringLiteral("no se encuentra la imagen %1").arg(e.file));
                        ce.fileBytes = *bytes;
                    }
                    break;
                case Element::Type::Formula:
                    // Only the name is checked here; the formula's value is computed while the
                    // report prints.
                    if (!knowsFormula(e.name))
                        fail(kErrReportInvalid, e.line, QStringLiteral("el reporte no tiene la fórmula %1").arg(e.name));
                    break;
                case Element::Type::Subreport: {
                    CompiledReport::Subreport s;
                    s.name = e.name;
                    // The main report's side of the links is read now, so
                    // its query selects those fields.
                    for (const Link &l : e.links)
                        s.links << qMakePair(-1, fieldText(l.equals, e.line));
                    // An index into m_subreports. m_subreportElements grows in step with it, and
                    // loadSubreports relies on that pairing.
                    ce.subreport = int(m_out.m_subreports.size());
                    // The subreport's side of each link stays -1 until loadSubreports compiles it;
                    // a subreport that is not enabled keeps -1.
                    m_out.m_subreports << s;
                    m_subreportElements << &e;
                    break;
                }
                default:
                    break;
                }
                cb.elements << ce;
            }
            out << cb;
        }
        return out;
    }

    QString column(int id) const
    {
        const CompiledReport::Field &f = m_out.m_fields.at(id);
        // A field of source 2 with column "Total" reads "T2.[Total]".
        return QStringLiteral("T%1.").arg(f.source) + bracket(f.column);
    }

    void buildSql(const Formula &selection, const QList<QPair<int, bool>> &order)
    {
        // The selection and the sort add no columns of their own once read.
        std::vector<Variant> values;
        FormulaError error;
        const auto col = [this](int id) { return column(id); };
        const QHash<QString, QString> &assigned = m_out.m_assigned;
        // Formulas named in the selection take the caller's assigned values; a formula with none
        // becomes null.
        const auto formulaValue = [&assigned](const QString &name) {
            const auto it = assigned.constFind(name.trimmed().toUpper());
            return it == assigned.constEnd() ? Variant::null() : Variant(*it);
        };
        // toSql fills `values` with the parameters of its "?" marks, in order.
        const QString where = selection.toSql(col, formulaValue, values, &error);
        if (error.failed())
            fail(kErrFormula, 0, QStringLiteral("error en la fórmula de selección, %1: %2").arg(error.text(), shownFormula(selection.text())));

        QString sql = QStringLiteral("SELECT ");
        // With no fields at all, a constant column keeps the SELECT valid.
        if (m_out.m_fields.isEmpty())
            sql += QStringLiteral("1 AS F0");
        for (int i = 0; i < m_out.m_fields.size(); ++i) {
            if (i > 0)
                sql += QStringLiteral(", ");
            sql += column(i) + QStringLiteral(" AS F%1").arg(i);
        }
        sql += QStringLiteral(" FROM ") + m_out.m_sources.at(0).table + QStringLiteral(" T0");
        int condition = 0;
        for (int j = 0; j < m_out.m_def.joins.size(); ++j) {
            const Join &join = m_out.m_def.joins.at(j);
            sql += join.left ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" INNER JOIN ");
            sql += join.table + QStringLiteral(" T%1 ON ").arg(j + 1);
            for (int k = 0; k < join.on.size(); ++k, ++condition) {
                if (k > 0)
                    sql += QStringLiteral(" AND ");
                const auto &c = m_joinConditions.at(condition);
                sql += column(c.first) + QStringLiteral(" = ") + column(c.second);
            }
        }
        QStringList conditions;
        // The link conditions come first in WHERE, so their "?" marks come before the selection's.
        // linkedValues puts link values before m_values to match: with two links and one selection
        // parameter, the bind order is link 1, link 2, selection value.
        for (int id : std::as_const(m_linkFields))
            conditions << column(id) + QStringLiteral(" = ?");
        if (!where.isEmpty())
            conditions << where;
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        if (!order.isEmpty()) {
            QStringList parts;
            for (const auto &o : order)
                parts << column(o.first) + (o.second ? QStringLiteral(" DESC") : QString());
            sql += QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
        }
        m_out.m_sql = sql;
        m_out.m_values = std::move(values);
        m_out.m_linkCount = int(m_linkFields.size());
    }

    // A subreport is compiled only when the request names it, ignoring case and blanks; the others
    // stay disabled with no report.
    void loadSubreports(const PrintRequest &request)
    {
        for (int i = 0; i < m_out.m_subreports.size(); ++i) {
            CompiledReport::Subreport &s = m_out.m_subreports[i];
            const Element &e = *m_subreportElements.at(i);
            for (const QString &wanted : request.subreports) {
                if (!wanted.trimmed().isEmpty() && wanted.trimmed().compare(s.name, Qt::CaseInsensitive) == 0)
                    s.enabled = true;
            }
            if (!s.enabled)
                continue;
            const std::optional<QByteArray> bytes = m_files(e.file);
            if (!bytes)
                fail(kErrReportNotFound, e.line, QStringLiteral("no se encuentra el subreporte %1").arg(e.file));
            QString why;
            const std::optional<ReportDefinition> def = parseReportDefinition(*bytes, &why);
            if (!def)
                fail(kErrReportInvalid, 0, QStringLiteral("%1: %2").arg(e.file, why));
            // The inner request takes the caller's formula values but not its selection, sort or
            // subreport list.
            PrintRequest inner;
            inner.formulas = request.formulas;
            std::shared_ptr<CompiledReport> sub(new CompiledReport);
            sub->m_def = *def;
            Compiler c(*sub, e.file, m_source, m_files);
            // Set before run(), so run() resolves these right after the subreport's sources, and
            // m_linkFields keeps the same order as e.links.
            for (const Link &l : e.links)
                c.m_linkFieldTexts << l.field;
            c.run(inner);
            // Each link then pairs the subreport's field number with the main report's field
            // number.
            for (int k = 0; k < e.links.size(); ++k)
                s.links[k].first = c.m_linkFields.at(k);
            s.report = sub;
        }
    }

private:
    CompiledReport &m_out;
    QString m_file;
    DataSource &m_source;
    const FileReader &m_files;
    QSet<QString> m_formulaNames;
    // Pairs of field numbers, the joined view's field and the earlier one, for each join
    // condition.
    QList<QPair<int, int>> m_joinConditions;
    QList<const Element *> m_subreportElements;
    // This report's side of its links, set by the parent report before run(); m_linkFields holds
    // their numbers in the same order.
    QStringList m_linkFieldTexts;
    QList<int> m_linkFields;
};

std::shared_ptr<CompiledReport> CompiledReport::compile(const ReportDefinition &definition, const QString &fileName,
                                                        const PrintRequest &request, DataSource &source,
                                                        const FileReader &files)
{
    std::shared_ptr<CompiledReport> out(new CompiledReport);
    out->m_def = definition;
    Compiler compiler(*out, fileName, source, files);
    compiler.run(request);
    return out;
}

std::vector<Variant> CompiledReport::linkedValues(const std::vector<Variant> &linkValues) const
{
    // The link values come first, matching the order of the "?" marks that buildSql writes.
    std::vector<Variant> out = linkValues;
    out.insert(out.end(), m_values.begin(), m_values.end());
    return out;
}

bool CompiledReport::hasFormula(const QString &name) const
{
    // Only the report's own formulas count here, not names the caller merely assigned.
    for (const auto &f : m_formulas) {
        if (f.first.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Variant CompiledReport::formulaValue(const QString &name, const FormulaValues &row) const
{
    const auto it = m_assigned.constFind(name.trimmed().toUpper());
    // An assigned value wins over the report's expression, even for a name the report does not
    // define.
    if (it != m_assigned.constEnd())
        return Variant(*it);
    // A formula that names itself, directly or not, ends as a missing value.
    thread_local int depth = 0;
    // The depth counts nested evaluations on this thread. Evaluation stops with null once 33
    // levels are open.
    if (depth > 32)
        return Variant::null();
    for (const auto &f : m_formulas) {
        if (f.first.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            ++depth;
            // An empty expression gives an empty text, not null.
            const Variant v = f.second.isEmpty() ? Variant(QString()) : f.second.evaluate(row);
            --depth;
            return v;
        }
    }
    return Variant::null();
}

QString CompiledReport::fieldName(int id) const
{
    const Field &f = m_fields.at(id);
    // The alias followed by the database's spelling of the column, for example "VENTAS.Total".
    return m_sources.at(f.source).alias + QLatin1Char('.') + f.column;
}

} // namespace report

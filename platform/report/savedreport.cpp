#include "platform/report/savedreport.h"

#include "platform/report/compiledreport.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

namespace {

// A query's key: its text and its values with their types.
QString queryKey(const QString &sql, const std::vector<Variant> &values)
{
    QString key = sql;
    for (const Variant &v : values)
        key += QChar(0x1f) + QString::number(int(v.type())) + QLatin1Char(':') + v.toString();
    return key;
}

bool xmlSafe(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n') || u == 0xFFFE || u == 0xFFFF || c.isSurrogate())
            return false;
    }
    return true;
}

void writeValue(QXmlStreamWriter &w, const char *tag, const Variant &v)
{
    w.writeStartElement(QLatin1String(tag));
    switch (v.type()) {
    case Variant::Type::Empty: w.writeAttribute(QStringLiteral("t"), QStringLiteral("e")); break;
    case Variant::Type::Null: w.writeAttribute(QStringLiteral("t"), QStringLiteral("n")); break;
    case Variant::Type::Boolean:
        w.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
        w.writeCharacters(v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case Variant::Type::Integer:
    case Variant::Type::Long:
    case Variant::Type::LongLong:
        w.writeAttribute(QStringLiteral("t"), v.type() == Variant::Type::Integer ? QStringLiteral("i2")
                                              : v.type() == Variant::Type::Long  ? QStringLiteral("i4")
                                                                                 : QStringLiteral("i8"));
        w.writeCharacters(QString::number(v.toLongLong()));
        break;
    case Variant::Type::Single:
    case Variant::Type::Double:
        w.writeAttribute(QStringLiteral("t"), v.type() == Variant::Type::Single ? QStringLiteral("f") : QStringLiteral("d"));
        w.writeCharacters(QString::number(v.toDouble(), 'g', 17));
        break;
    case Variant::Type::Currency:
        w.writeAttribute(QStringLiteral("t"), QStringLiteral("c"));
        w.writeCharacters(QString::number(v.toCurrency().raw()));
        break;
    case Variant::Type::Date:
        w.writeAttribute(QStringLiteral("t"), QStringLiteral("t"));
        w.writeCharacters(v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        break;
    case Variant::Type::String: {
        const QString s = v.toString();
        if (xmlSafe(s) && !s.contains(QLatin1Char('\r'))) {
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("s"));
            w.writeCharacters(s);
        } else {
            w.writeAttribute(QStringLiteral("t"), QStringLiteral("s64"));
            w.writeCharacters(QString::fromLatin1(s.toUtf8().toBase64()));
        }
        break;
    }
    case Variant::Type::Bytes:
        w.writeAttribute(QStringLiteral("t"), QStringLiteral("x"));
        w.writeCharacters(QString::fromLatin1(v.toBytes().toBase64()));
        break;
    }
    w.writeEndElement();
}

Variant readValue(QXmlStreamReader &r)
{
    const QString t = r.attributes().value(QLatin1String("t")).toString();
    const QString text = r.readElementText();
    if (t == QLatin1String("e"))
        return Variant();
    if (t == QLatin1String("n"))
        return Variant::null();
    if (t == QLatin1String("b"))
        return Variant(text == QLatin1String("1"));
    if (t == QLatin1String("i2"))
        return Variant(qint16(text.toShort()));
    if (t == QLatin1String("i4"))
        return Variant(qint32(text.toInt()));
    if (t == QLatin1String("i8"))
        return Variant(qint64(text.toLongLong()));
    if (t == QLatin1String("f"))
        return Variant(float(text.toDouble()));
    if (t == QLatin1String("d"))
        return Variant(text.toDouble());
    if (t == QLatin1String("c"))
        return Variant(Currency::fromRaw(text.toLongLong()));
    if (t == QLatin1String("t"))
        return Variant(QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    if (t == QLatin1String("s64"))
        return Variant(QString::fromUtf8(QByteArray::fromBase64(text.toLatin1())));
    if (t == QLatin1String("x"))
        return Variant(QByteArray::fromBase64(text.toLatin1()));
    return Variant(text);
}

} // namespace

QByteArray SavedReport::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("savedReport"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("report"), mainFile);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        w.writeStartElement(QStringLiteral("file"));
        w.writeAttribute(QStringLiteral("name"), it.key());
        w.writeCharacters(QString::fromLatin1(it.value().toBase64()));
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("request"));
    w.writeTextElement(QStringLiteral("selection"), request.selection);
    for (const QString &s : request.sort)
        w.writeTextElement(QStringLiteral("sort"), s);
    for (const auto &f : request.formulas) {
        w.writeStartElement(QStringLiteral("formula"));
        w.writeAttribute(QStringLiteral("name"), f.first);
        writeValue(w, "value", Variant(f.second));
        w.writeEndElement();
    }
    for (const QString &s : request.subreports)
        w.writeTextElement(QStringLiteral("subreport"), s);
    w.writeEndElement();
    for (const Query &q : queries) {
        w.writeStartElement(QStringLiteral("query"));
        writeValue(w, "sql", Variant(q.sql));
        for (const Variant &v : q.values)
            writeValue(w, "param", v);
        for (const QString &c : q.table.columns)
            w.writeTextElement(QStringLiteral("column"), c);
        for (const auto &row : q.table.rows) {
            w.writeStartElement(QStringLiteral("row"));
            for (const Variant &v : row)
                writeValue(w, "v", v);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool SavedReport::isSaved(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    return r.readNextStartElement() && r.name() == QLatin1String("savedReport");
}

std::optional<SavedReport> SavedReport::fromXml(const QByteArray &xml, QString *error)
{
    QXmlStreamReader r(xml);
    SavedReport out;
    auto failed = [&](const QString &why) -> std::optional<SavedReport> {
        if (error)
            *error = QStringLiteral("línea %1: %2").arg(r.lineNumber()).arg(why);
        return std::nullopt;
    };
    if (!r.readNextStartElement() || r.name() != QLatin1String("savedReport"))
        return failed(QStringLiteral("no es un reporte guardado"));
    out.mainFile = r.attributes().value(QLatin1String("report")).toString();
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("file")) {
            const QString name = r.attributes().value(QLatin1String("name")).toString();
            out.files.insert(name, QByteArray::fromBase64(r.readElementText().toLatin1()));
        } else if (r.name() == QLatin1String("request")) {
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("selection"))
                    out.request.selection = r.readElementText();
                else if (r.name() == QLatin1String("sort"))
                    out.request.sort << r.readElementText();
                else if (r.name() == QLatin1String("subreport"))
                    out.request.subreports << r.readElementText();
                else if (r.name() == QLatin1String("formula")) {
                    const QString name = r.attributes().value(QLatin1String("name")).toString();
                    QString value;
                    while (r.readNextStartElement())
                        value = readValue(r).toString();
                    out.request.formulas << qMakePair(name, value);
                } else
                    r.skipCurrentElement();
            }
        } else if (r.name() == QLatin1String("query")) {
            Query q;
            while (r.readNextStartElement()) {
                if (r.name() == QLatin1String("sql"))
                    q.sql = readValue(r).toString();
                else if (r.name() == QLatin1String("param"))
                    q.values.push_back(readValue(r));
                else if (r.name() == QLatin1String("column"))
                    q.table.columns << r.readElementText();
                else if (r.name() == QLatin1String("row")) {
                    std::vector<Variant> row;
                    while (r.readNextStartElement())
                        row.push_back(readValue(r));
                    q.table.rows.push_back(std::move(row));
                } else
                    r.skipCurrentElement();
            }
            out.queries.push_back(std::move(q));
        } else {
            r.skipCurrentElement();
        }
    }
    if (r.hasError())
        return failed(r.errorString());
    if (!out.files.contains(out.mainFile))
        return failed(QStringLiteral("falta la definición %1").arg(out.mainFile));
    return out;
}

RecordingDataSource::RecordingDataSource(std::shared_ptr<DataSource> inner) : m_inner(std::move(inner)) {}

DataTable RecordingDataSource::query(const QString &sql, const std::vector<Variant> &values)
{
    DataTable table = m_inner->query(sql, values);
    m_queries.push_back(SavedReport::Query{sql, values, table});
    return table;
}

SavedDataSource::SavedDataSource(std::vector<SavedReport::Query> queries)
{
    for (SavedReport::Query &q : queries)
        m_tables.emplace(queryKey(q.sql, q.values), std::move(q.table));
}

DataTable SavedDataSource::query(const QString &sql, const std::vector<Variant> &values)
{
    const auto found = m_tables.find(queryKey(sql, values));
    if (found == m_tables.end())
        throw ReportError(kErrNoData, QStringLiteral("el reporte guardado no tiene los datos que se le piden"),
                          QStringLiteral("MotorReportes"));
    return found->second;
}

} // namespace report

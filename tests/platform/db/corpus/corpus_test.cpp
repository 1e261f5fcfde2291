// SQL Server text run through the database layer on a database built from
// schema/ plus a fixture must give the rows SQL Server gives. The cases are
// data: one statement or batch, optionally a query that reads its effect,
// and the expected rows or error.
// - corpus.json (fixture.sql): the text the program builds;
// - answers.json (answers.sql): texts beyond the program's own, with the
//   answer SQL Server documents under SET DATEFORMAT dmy.
//
// Each file:
//   "texts": named pieces, written into a case's text as ${NAME};
//   "cases": each with
//     "name"      what the case shows (becomes the test name);
//     "sql"       the statement or batch, exactly as the program builds it;
//     "then"      (optional) a query run afterwards on the same connection;
//     "bind"      (optional) values bound to the "?" of "sql", in order (a
//                 text, a number or null): "sql" is one SELECT run bound;
//     "rows"      expected rows of "then", or of "sql" without "then";
//                 each cell as text: NULL, numbers in invariant form without
//                 trailing zeros, dates "yyyy-MM-dd HH:mm:ss", bits 1/0; a
//                 cell "re:..." is a regular expression the value must match;
//     "unordered" (optional) the statement fixes no order: compare as a set;
//     "error"     (optional) "sql" must fail: 0 for any error, else the
//                 native (SQL Server) code of the first error;
//     "skip"      (optional) why the case cannot run yet (a missing column,
//                 an engine feature still to come): it is reported, not run.
// Every case runs on its own copy of the fixture database.
//
// With RC_CORPUS_OUTCOMES set to a file, each case run appends what the
// engine answered (its rows or its error, and the rows of "then") as one
// line, so that two builds' answers to the same cases can be compared line
// by line (sort both files and diff them).

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "schema/schemadb.h"
#include "tests/common/testdb.h"
#include "tests/platform/db/qtprinters.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

struct CorpusCase
{
    QString name;
    QString sql;
    QString then;
    std::vector<Variant> bind;
    bool bound = false;
    std::vector<QStringList> rows;
    bool unordered = false;
    bool expectError = false;
    qint32 nativeError = 0;
    QString problem; // the case (or the file) could not be read
    QString skip;
    QString fixture; // the rows (and tables) the case runs on
};

void PrintTo(const CorpusCase &c, std::ostream *os)
{
    *os << c.name.toStdString();
}

QString corpusPath(const char *file)
{
    return QStringLiteral(RC_CORPUS_DIR "/") + QLatin1String(file);
}

QString expand(QString text, const QJsonObject &texts)
{
    for (auto it = texts.begin(); it != texts.end(); ++it)
        text.replace(QStringLiteral("${") + it.key() + QLatin1Char('}'), it.value().toString());
    return text;
}

// "list with all filters" -> "ListWithAllFilters"
QString testName(const QString &name)
{
    QString out;
    bool upper = true;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() && c.unicode() < 0x80) {
            out += upper ? c.toUpper() : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return out;
}

std::vector<CorpusCase> loadCorpus(const char *cases, const char *fixture)
{
    std::vector<CorpusCase> out;
    QFile file(corpusPath(cases));
    QJsonParseError parseError;
    const QJsonDocument doc = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &parseError)
                                                             : QJsonDocument();
    if (!doc.isObject()) {
        CorpusCase broken;
        broken.name = QStringLiteral("corpus file readable");
        broken.fixture = QLatin1String(fixture);
        broken.problem = file.errorString() + QLatin1Char(' ') + parseError.errorString();
        out.push_back(broken);
        return out;
    }
    const QJsonObject texts = doc.object().value(QStringLiteral("texts")).toObject();
    for (const QJsonValue &v : doc.object().value(QStringLiteral("cases")).toArray()) {
        const QJsonObject o = v.toObject();
        CorpusCase c;
        c.fixture = QLatin1String(fixture);
        c.name = o.value(QStringLiteral("name")).toString();
        c.sql = expand(o.value(QStringLiteral("sql")).toString(), texts);
        c.then = expand(o.value(QStringLiteral("then")).toString(), texts);
        c.unordered = o.value(QStringLiteral("unordered")).toBool();
        c.skip = o.value(QStringLiteral("skip")).toString();
        c.bound = o.contains(QStringLiteral("bind"));
        for (const QJsonValue &value : o.value(QStringLiteral("bind")).toArray()) {
            if (value.isString())
                c.bind.emplace_back(value.toString());
            else if (value.isDouble())
                c.bind.emplace_back(value.toDouble());
            else
                c.bind.push_back(Variant::null());
        }
        if (o.contains(QStringLiteral("error"))) {
            c.expectError = true;
            c.nativeError = o.value(QStringLiteral("error")).toInt();
        }
        for (const QJsonValue &row : o.value(QStringLiteral("rows")).toArray()) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells << (cell.isNull() ? QStringLiteral("NULL") : cell.toVariant().toString());
            c.rows.push_back(cells);
        }
        if (c.name.isEmpty() || c.sql.isEmpty())
            c.problem = QStringLiteral("a case needs a name and its sql");
        if (c.sql.contains(QStringLiteral("${")) || c.then.contains(QStringLiteral("${")))
            c.problem = QStringLiteral("unknown ${...} text");
        out.push_back(c);
    }
    return out;
}

// A value as the corpus writes it.
QString cellText(const Variant &v)
{
    switch (v.type()) {
    case Variant::Type::Empty:
        return QString();
    case Variant::Type::Null:
        return QStringLiteral("NULL");
    case Variant::Type::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Variant::Type::Integer:
    case Variant::Type::Long:
    case Variant::Type::LongLong:
        return QString::number(v.toLongLong());
    case Variant::Type::Single:
    case Variant::Type::Double:
    case Variant::Type::Currency:
        return QString::number(v.toDouble(), 'g', 15);
    case Variant::Type::Date:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Variant::Type::String:
        return v.toString();
    case Variant::Type::Bytes:
        return QString::fromLatin1(v.toBytes().toHex());
    }
    return QString();
}

bool cellMatches(const QString &expected, const QString &actual)
{
    if (expected.startsWith(QStringLiteral("re:")))
        return QRegularExpression(QRegularExpression::anchoredPattern(expected.mid(3))).match(actual).hasMatch();
    return expected == actual;
}

bool rowsMatch(std::vector<QStringList> expected, std::vector<QStringList> actual, bool unordered)
{
    if (expected.size() != actual.size())
        return false;
    if (unordered) {
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
    }
    for (size_t r = 0; r < expected.size(); ++r) {
        if (expected[r].size() != actual[r].size())
            return false;
        for (qsizetype c = 0; c < expected[r].size(); ++c) {
            if (!cellMatches(expected[r][c], actual[r][c]))
                return false;
        }
    }
    return true;
}

std::string show(const std::vector<QStringList> &rows)
{
    std::string out;
    for (const QStringList &row : rows)
        out += "  [" + row.join(QStringLiteral(" | ")).toStdString() + "]\n";
    return out.empty() ? "  (no rows)\n" : out;
}

// An answer on one line: its rows, or its error.
QString answerText(const std::vector<QStringList> &rows)
{
    QStringList out;
    for (const QStringList &row : rows)
        out << QLatin1Char('[') + row.join(QStringLiteral(" | ")) + QLatin1Char(']');
    return out.isEmpty() ? QStringLiteral("(no rows)") : out.join(QLatin1Char(' '));
}

QString answerText(qint32 native, const QString &message)
{
    return QStringLiteral("error %1: %2").arg(native).arg(message.simplified());
}

// One line for the case in the file RC_CORPUS_OUTCOMES names, if any.
void record(const CorpusCase &c, const QString &answer, const QString &then)
{
    const QString path = qEnvironmentVariable("RC_CORPUS_OUTCOMES");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        ADD_FAILURE() << "RC_CORPUS_OUTCOMES: " << file.errorString().toStdString();
        return;
    }
    QString line = c.fixture + QLatin1Char(' ') + c.name + QStringLiteral(": ") + answer;
    if (!then.isEmpty())
        line += QStringLiteral(" then: ") + then;
    file.write(line.toUtf8() + '\n');
}

// A database from schema/ with one fixture's rows, made once per fixture.
struct FixtureDb
{
    TestDb db;
    QString error;
};

const FixtureDb &fixtureDb(const QString &name)
{
    static std::map<QString, std::unique_ptr<FixtureDb>> made;
    std::unique_ptr<FixtureDb> &slot = made[name];
    if (!slot) {
        slot = std::make_unique<FixtureDb>();
        QFile fixture(corpusPath(name.toUtf8().constData()));
        if (slot->db.ok() && fixture.open(QIODevice::ReadOnly))
            slot->error = slot->db.exec(QString::fromUtf8(fixture.readAll())) ? QString() : slot->db.error();
        else
            slot->error = slot->db.ok() ? fixture.errorString() : slot->db.error();
    }
    return *slot;
}

class SqlServerCorpus : public ::testing::TestWithParam<CorpusCase>
{
protected:
    // Runs a text on the connection; the rows of its result, or the failure.
    std::vector<QStringList> run(ado::Connection &cn, const QString &sql, bool &failed, qint32 &native,
                                 QString &message, const std::vector<Variant> *bind = nullptr)
    {
        std::vector<QStringList> rows;
        failed = false;
        try {
            ado::Recordset rs = bind ? cn.OpenBound(sql, *bind) : cn.Execute(sql);
            if (rs.State() != 0 && !(rs.BOF() && rs.Eof())) {
                for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
                    QStringList cells;
                    for (int i = 0; i < rs.fieldCount(); ++i)
                        cells << cellText(rs.field(i).Value());
                    rows.push_back(cells);
                }
            }
        } catch (const ado::DbError &e) {
            failed = true;
            const ado::Errors &errs = cn.errors();
            native = errs.Count() > 0 ? errs[0].nativeError : e.nativeError();
            message = errs.Count() > 0 ? errs[0].description : e.description();
        }
        return rows;
    }
};

TEST_P(SqlServerCorpus, GivesTheRowsSqlServerGives)
{
    const CorpusCase &c = GetParam();
    ASSERT_TRUE(c.problem.isEmpty()) << c.problem.toStdString();
    if (!c.skip.isEmpty())
        GTEST_SKIP() << c.skip.toStdString();
    const FixtureDb &base = fixtureDb(c.fixture);
    ASSERT_TRUE(base.error.isEmpty()) << base.error.toStdString();

    // Every case on its own copy, so writes never reach the next case.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/corpus.db");
    ASSERT_TRUE(QFile::copy(base.db.path(), path));
    ado::Connection cn;
    cn.setCursorLocation(3);
    cn.Open(SchemaDb::connectionString(path));

    bool failed = false;
    qint32 native = 0;
    QString message;
    std::vector<QStringList> rows = run(cn, c.sql, failed, native, message, c.bound ? &c.bind : nullptr);
    bool thenFailed = false;
    qint32 thenNative = 0;
    QString thenMessage;
    std::vector<QStringList> thenRows;
    if (!c.then.isEmpty())
        thenRows = run(cn, c.then, thenFailed, thenNative, thenMessage);
    record(c, failed ? answerText(native, message) : answerText(rows),
           c.then.isEmpty() ? QString() : thenFailed ? answerText(thenNative, thenMessage) : answerText(thenRows));

    if (c.expectError) {
        EXPECT_TRUE(failed) << "the statement must fail";
        if (c.nativeError != 0) {
            EXPECT_EQ(native, c.nativeError) << message.toStdString();
        }
    } else {
        ASSERT_FALSE(failed) << message.toStdString();
    }
    if (!c.then.isEmpty()) {
        ASSERT_FALSE(thenFailed) << "then: " << thenMessage.toStdString();
        rows = thenRows;
    }
    EXPECT_TRUE(rowsMatch(c.rows, rows, c.unordered)) << "expected:\n" << show(c.rows) << "got:\n" << show(rows);
    cn.Close();
}

std::string caseName(const ::testing::TestParamInfo<CorpusCase> &info)
{
    return testName(info.param.name).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Texts, SqlServerCorpus, ::testing::ValuesIn(loadCorpus("corpus.json", "fixture.sql")),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Answers, SqlServerCorpus, ::testing::ValuesIn(loadCorpus("answers.json", "answers.sql")),
                         caseName);

} // namespace

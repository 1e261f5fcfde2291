// The program's database layer for the random decimal expressions of
// decimalfuzz.py: it makes an empty database file, then reads texts of SQL
// Server's dialect from its input, one a line (a line of its own "--" ends
// nothing; a blank line is skipped), runs each through a Connection kept
// open for the whole run (warm: its statements, kept rewrites and read cache
// in use) and through a Connection opened for that text alone (fresh), and
// answers two lines for each, warm first, each flushed at once:
//   ROWS <row>\t<row>...   the rows, each row's cells joined by "|": NULL, a
//                          whole number, a double by its shortest digits, a
//                          money value with its four decimals, a text
//   ERROR <native> <text>  the first error
// A line that starts with "!" runs on the warm connection only, one with "~"
// on a fresh one only; either answers one line. Besides a text, a line may
// write or bind values of the program's own types, each written
// <kind>:<value> (i: a whole number of 64 bits, d: a double, c: a money
// value of four decimals, s: a text, n: NULL), its parts separated by tabs:
//   @ADD <table> <column>=<value>...       a row added through a recordset
//   @SET <table> <ID> <column>=<value>...  the row of that ID edited through
//                                          a recordset
//   @BIND <select> <value>...              the SELECT run with its "?" bound
// Usage: rc-decimales FILE   (FILE must not exist; it is made empty)
#include "platform/db/adoconst.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/recordset.h"
#include "platform/text/currency.h"
#include "schema/schemadb.h"

#include <QCoreApplication>
#include <QFile>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> splitTabs(const std::string &line)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t tab = line.find('\t', from);
        parts.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos)
            return parts;
        from = tab + 1;
    }
}

// <kind>:<value> as the program's value.
Variant valueOf(const std::string &text)
{
    const std::string v = text.size() > 2 ? text.substr(2) : std::string();
    switch (text.empty() ? 'n' : text[0]) {
    case 'i':
        return Variant(qint64(std::stoll(v)));
    case 'd':
        return Variant(std::stod(v));
    case 'c': {
        // "-12.3456": the sign, the whole part and four decimals
        const bool negative = !v.empty() && v[0] == '-';
        const std::string digits = negative ? v.substr(1) : v;
        const size_t point = digits.find('.');
        qint64 raw = std::stoll(digits.substr(0, point)) * 10000;
        if (point != std::string::npos) {
            std::string fraction = digits.substr(point + 1);
            fraction.resize(4, '0');
            raw += std::stoll(fraction);
        }
        return Variant(Currency::fromRaw(negative ? -raw : raw));
    }
    case 's':
        return Variant(QString::fromStdString(v));
    default:
        return Variant();
    }
}

std::string cell(const Variant &v)
{
    switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return "NULL";
    case Variant::Type::Boolean:
        return v.toBool() ? "1" : "0";
    case Variant::Type::Integer:
    case Variant::Type::Long:
    case Variant::Type::LongLong:
        return std::to_string(v.toLongLong());
    case Variant::Type::Single:
    case Variant::Type::Double: {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v.toDouble());
        return std::string(buf, r.ptr);
    }
    case Variant::Type::Currency: {
        const qint64 raw = v.toCurrency().raw();
        const quint64 m = raw < 0 ? 0 - quint64(raw) : quint64(raw);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%llu.%04llu", raw < 0 ? "-" : "", m / 10000, m % 10000);
        return buf;
    }
    case Variant::Type::String:
        return v.toString().toStdString();
    case Variant::Type::Date:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
    case Variant::Type::Bytes:
        return v.toBytes().toHex().toStdString();
    }
    return "?";
}

std::string failure(ado::Connection &cn, const ado::DbError &e)
{
    const ado::Errors &errs = cn.errors();
    const qint32 native = errs.Count() > 0 ? errs[0].nativeError : e.nativeError();
    const QString text = errs.Count() > 0 ? errs[0].description : e.description();
    return "ERROR " + std::to_string(native) + ' ' + text.simplified().toStdString();
}

std::string run(ado::Connection &cn, const QString &sql, const std::vector<Variant> *bound = nullptr)
{
    try {
        ado::Recordset rs = bound ? cn.OpenBound(sql, *bound) : cn.Execute(sql);
        std::string out = "ROWS";
        if (rs.State() != 0 && !(rs.BOF() && rs.Eof())) {
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
                out += out.size() == 4 ? " " : "\t";
                for (int i = 0; i < rs.fieldCount(); ++i) {
                    if (i > 0)
                        out += '|';
                    out += cell(rs.field(i).Value());
                }
            }
        }
        return out;
    } catch (const ado::DbError &e) {
        return failure(cn, e);
    }
}

// A recordset's write (@ADD, @SET) or a bound SELECT (@BIND).
std::string runForm(ado::Connection &cn, const std::string &line)
{
    const std::vector<std::string> parts = splitTabs(line);
    const std::string form = parts[0].substr(0, parts[0].find(' '));
    const QString first = QString::fromStdString(parts[0].substr(form.size() + 1));
    try {
        if (form == "@BIND") {
            std::vector<Variant> values;
            for (size_t i = 1; i < parts.size(); ++i)
                values.push_back(valueOf(parts[i]));
            return run(cn, first, &values);
        }
        const bool add = form == "@ADD";
        const size_t from = add ? 1 : 2;
        ado::Recordset rs;
        rs.Open(add ? QStringLiteral("SELECT * FROM %1").arg(first)
                    : QStringLiteral("SELECT * FROM %1 WHERE ID = %2").arg(first, QString::fromStdString(parts[1])),
                cn, ado::adOpenDynamic, ado::adLockOptimistic);
        if (add)
            rs.AddNew();
        for (size_t i = from; i < parts.size(); ++i) {
            const size_t eq = parts[i].find('=');
            rs[QString::fromStdString(parts[i].substr(0, eq))] = valueOf(parts[i].substr(eq + 1));
        }
        try {
            rs.Update();
        } catch (const ado::DbError &) {
            rs.CancelUpdate();
            throw;
        }
        return "ROWS";
    } catch (const ado::DbError &e) {
        return failure(cn, e);
    }
}

std::string answer(ado::Connection &cn, const std::string &line)
{
    if (line[0] == '@')
        return runForm(cn, line);
    return run(cn, QString::fromStdString(line));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 || QFile::exists(QString::fromLocal8Bit(argv[1]))) {
        std::fputs("usage: rc-decimales FILE (a file that does not exist)\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QString error;
    if (!SchemaDb::create(path, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 2;
    }
    const QString connection = SchemaDb::connectionString(path);
    ado::Connection warm;
    warm.setCursorLocation(3);
    warm.Open(connection);
    std::string line;
    while (std::getline(std::cin, line)) {
        const bool warmOnly = !line.empty() && line[0] == '!';
        const bool freshOnly = !line.empty() && line[0] == '~';
        if (warmOnly || freshOnly)
            line.erase(0, 1);
        if (line.empty())
            continue;
        if (!freshOnly)
            std::fputs((answer(warm, line) + '\n').c_str(), stdout);
        if (!warmOnly) {
            ado::Connection fresh;
            fresh.setCursorLocation(3);
            fresh.Open(connection);
            const std::string text = answer(fresh, line);
            fresh.Close();
            std::fputs((text + '\n').c_str(), stdout);
        }
        std::fflush(stdout);
    }
    warm.Close();
    return 0;
}

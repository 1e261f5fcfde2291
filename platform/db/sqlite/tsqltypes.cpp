#include "platform/db/sqlite/tsqltypes.h"

#include <algorithm>
#include <iterator>

namespace ado::sqlite {

namespace {

struct Named
{
    const char *name;
    SqlType type;
};

// SQL Server's names, and the ones SQLite's own tables use for theirs.
constexpr Named kNames[] = {
    {"bigint", SqlType::BigInt},
    {"binary", SqlType::Binary},
    {"bit", SqlType::Bit},
    {"boolean", SqlType::Bit},
    {"char", SqlType::Char},
    {"character", SqlType::Char},
    {"clob", SqlType::Text},
    {"date", SqlType::Date},
    {"datetime", SqlType::DateTime},
    {"datetime2", SqlType::DateTime2},
    {"dec", SqlType::Decimal},
    {"decimal", SqlType::Decimal},
    {"double", SqlType::Float},
    {"float", SqlType::Float},
    {"image", SqlType::VarBinary},
    {"int", SqlType::Int},
    {"integer", SqlType::Int},
    {"mediumint", SqlType::Int},
    {"money", SqlType::Money},
    {"nchar", SqlType::NChar},
    {"ntext", SqlType::NText},
    {"numeric", SqlType::Decimal},
    {"nvarchar", SqlType::NVarChar},
    {"real", SqlType::Real},
    {"smalldatetime", SqlType::SmallDateTime},
    {"smallint", SqlType::SmallInt},
    {"smallmoney", SqlType::SmallMoney},
    {"sysname", SqlType::NVarChar},
    {"text", SqlType::Text},
    {"time", SqlType::Time},
    {"tinyint", SqlType::TinyInt},
    {"uniqueidentifier", SqlType::UniqueIdentifier},
    {"varbinary", SqlType::VarBinary},
    {"varchar", SqlType::VarChar},
};

const char *const kTypeNames[] = {
    "",         "",         "",       "binary",   "varbinary", "char",     "varchar",  "nchar",
    "nvarchar", "uniqueidentifier", "text", "ntext", "bit",    "tinyint",  "smallint", "int",
    "bigint",   "smallmoney", "money", "numeric",  "real",      "float",    "time",     "date",
    "smalldatetime", "datetime", "datetime2",
};
static_assert(std::size(kTypeNames) == size_t(SqlType::DateTime2) + 1);

} // namespace

SqlType typeOfName(QStringView name)
{
    // The first word, up to a length in brackets: "DOUBLE PRECISION",
    // "VARCHAR (15)", "national varchar" aside, a type is one word.
    char word[24];
    int n = 0;
    qsizetype i = 0;
    while (i < name.size() && name[i].isSpace())
        ++i;
    for (; i < name.size() && n < int(sizeof word) - 1; ++i) {
        const char16_t c = name[i].unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'))
            break;
        word[n++] = char(c >= u'A' && c <= u'Z' ? c + 32 : c);
    }
    if (n == 0 || (i < name.size() && name[i].isLetterOrNumber()))
        return SqlType::Unknown;
    word[n] = '\0';
    const std::string_view w(word, size_t(n));
    const auto found = std::find_if(std::begin(kNames), std::end(kNames), [w](const Named &x) { return w == x.name; });
    if (found != std::end(kNames))
        return found->type;
    if (w == "national") // national character varying and the like
        return name.contains(u"VARYING", Qt::CaseInsensitive) ? SqlType::NVarChar : SqlType::NChar;
    return SqlType::Unknown;
}

SqlType dominant(SqlType a, SqlType b)
{
    if (a == SqlType::None || (a == SqlType::Null && b != SqlType::None))
        return b;
    if (b == SqlType::None || b == SqlType::Null)
        return a;
    if (a == SqlType::Unknown || b == SqlType::Unknown)
        return SqlType::Unknown;
    return std::max(a, b);
}

dates::Kind dateKindOf(SqlType t)
{
    switch (t) {
    case SqlType::Date:
        return dates::Kind::Date;
    case SqlType::SmallDateTime:
        return dates::Kind::SmallDateTime;
    case SqlType::DateTime:
        return dates::Kind::DateTime;
    case SqlType::DateTime2:
        return dates::Kind::DateTime2;
    default:
        return dates::Kind::None;
    }
}

const char *nameOf(SqlType t)
{
    return kTypeNames[size_t(t)];
}

} // namespace ado::sqlite

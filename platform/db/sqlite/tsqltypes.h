#pragma once

#include "platform/db/tsqldates.h"

#include <QStringView>

#include <span>

// SQL Server's data types as the rewrite tells them apart, with SQL Server's
// data type precedence: where two types meet (a comparison, a UNION, an
// assignment, an operator), the value of the lower type is converted to the
// higher one.
namespace ado::sqlite {

// In the order of SQL Server's precedence from Null up (lowest first).
enum class SqlType : unsigned char {
    None,    // no value the rewrite follows (a condition, a list): nothing to decide
    Unknown, // a value whose type the rewrite cannot tell
    Null,    // NULL alone: it takes the type it meets
    Binary,
    VarBinary,
    Char,
    VarChar,
    NChar,
    NVarChar,
    UniqueIdentifier,
    Text,
    NText,
    Bit,
    TinyInt,
    SmallInt,
    Int,
    BigInt,
    SmallMoney,
    Money,
    Decimal,
    Real,
    Float,
    Time,
    Date,
    SmallDateTime,
    DateTime,
    DateTime2,
};

// The type a column or a CONVERT names ("VARCHAR(15)", "numeric(18,4)",
// "datetime", "INTEGER"); letter case, blanks and lengths aside. Unknown for
// an empty or unknown name.
SqlType typeOfName(QStringView name);

// The type SQL Server converts both to where a and b meet: the higher one.
// None gives way to anything, Null to any type; Unknown wins over any
// type, for nobody can tell which is higher.
SqlType dominant(SqlType a, SqlType b);

inline bool isTextType(SqlType t)
{
    return t >= SqlType::Char && t <= SqlType::NText && t != SqlType::UniqueIdentifier;
}

inline bool isNumberType(SqlType t)
{
    return t >= SqlType::Bit && t <= SqlType::Float;
}

inline bool isDateType(SqlType t)
{
    return t >= SqlType::Date;
}

// A type of value, rather than None or Null.
inline bool isValueType(SqlType t)
{
    return t > SqlType::Null;
}

// The date kind of a date type (None for any other type).
dates::Kind dateKindOf(SqlType t);

// SQL Server's name of the type, as its messages write it ("int",
// "varchar", "datetime"); "" for None, Unknown and Null.
const char *nameOf(SqlType t);

// How the result of a function is typed.
enum class Result : unsigned char {
    Int,
    BigInt,
    Float,
    Text,    // varchar, nvarchar when its first argument is one
    VarChar,
    NText,   // nvarchar
    Binary,  // varbinary
    DateTime,
    DateTime2,
    Unique,
    Null,    // NULL alone
    First,   // its first argument's (the second's after a NULL)
    Number,  // its first argument's, a float for a text or a bit (ABS, FLOOR, ROUND, ...)
    Highest, // the highest among its arguments
    Later,   // the highest among its arguments but the first (IIF)
    Named,   // the one a text literal among its arguments names (the engine's own calls)
    Sum,     // as the operator +
    Read,    // typed where the rewrite reads it (CAST, CONVERT, ISNULL, LEFT, DATEADD, ...)
};

// Where a function of the table comes from.
enum class Origin : unsigned char {
    Own,     // the engine registers it (registerExtensions)
    Sqlite,  // SQLite's own, in the builds that have it
    Rewrite, // SQL Server's name, which the rewrite writes as another that the engine has
};

// A function a text may call on the embedded engine: SQL Server's functions
// that the engine has, the engine's own forms that the rewrite writes (and
// views made through it keep), and SQLite's own functions under their
// names, each with the type SQL Server gives its result (SQLite's own,
// which SQL Server lacks, as their SQL Server counterparts').
struct FunctionType
{
    const char *name; // lower case
    Result result;
    bool textArguments; // a date argument is read as its text
    Origin origin;
    const char *runsAs; // Origin::Rewrite: the name the engine has it under
};

// The function a text calls by this name (letter case aside); nullptr for a
// function the engine does not have.
const FunctionType *functionType(QStringView name);

// Every function of the table, by name.
std::span<const FunctionType> functionTypes();

} // namespace ado::sqlite

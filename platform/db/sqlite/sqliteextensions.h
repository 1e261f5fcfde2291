#pragma once

struct sqlite3;

// The SQL Server behaviour that SQLite lacks, registered on a raw handle:
// the collation "CI_AS" (letter case and trailing blanks ignored, as SQL
// Server's default collation) and the T-SQL functions the program's SQL
// calls. The sqlite backend registers them on every connection it opens;
// the schema loader, the benchmarks and the sqlite3 shell extension use this
// entry point directly.
namespace ado::sqlite {

constexpr const char *kCollationName = "CI_AS";

// The subtype our date-valued functions (getdate, dateadd, convert to a date
// type, fn_solo_fecha, date + days) give their ISO text, so that a result
// column computed by one of them reads back as a date, as from a DATETIME
// column. The engine keeps a subtype only on the expression's own value: a
// date that passes through a sub-query or a table reads back as text.
constexpr unsigned int kDateSubtype = 'D';

// Returns SQLITE_OK or the first failing registration's code.
int registerExtensions(sqlite3 *db);

} // namespace ado::sqlite

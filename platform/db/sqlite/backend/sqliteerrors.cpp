/*
 * Turns SQLite result codes and engine messages into ErrorItem records shaped like SQL Server's
 * errors: an ADO number, a description, a native number and a SQLSTATE. addEngineError is the main
 * path. It sorts on the extended result code, and for a plain SQLITE_ERROR it matches the message
 * text against the engine's known forms, using helpers in the anonymous namespace that split table
 * and column names, re-tokenize the statement or read the schema. Constraint failures get a
 * trailing "statement has been terminated" item that carries the same ADO number. Every item is
 * built through item(), which stamps kProvider as its source; createdUniqueIndex produces the
 * index name that addEngineError takes as uniqueIndex.
 */
#include "platform/db/sqlite/backend/sqliteerrors.h"

#include "platform/db/adoconst.h"
#include "platform/db/sqlite/translation/statementwords.h"
#include "platform/db/tsqldates.h"
#include "platform/db/tsqllexer.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <vector>

namespace ado::sqlite {

namespace {

// Shared by addTruncation and the length-check branch of addEngineError, so both report the same
// text.
const QString kTruncated = QStringLiteral("String or binary data would be truncated.");
// Native number of the follow-up "The statement has been terminated." item that goes after a
// constraint or truncation error.
constexpr int kNativeStatementTerminated = 3621;
constexpr int kNativeNotNull = 515;

// Upper-cased leading word of the statement, used as the verb in messages. Leading comments are
// skipped first, so "-- note\n  update t" gives "UPDATE". It is empty when the text starts with
// something other than a letter, such as "(" or "@".
QString firstWord(const QString &sql)
{
    static const QRegularExpression word(QStringLiteral("^\\s*([A-Za-z]+)"));
    const auto m = word.match(withoutLeadingComments(sql));
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

// "T.col" or "T.col, T.col2" (SQLite's constraint message tail).
void splitTableColumn(const QString &text, QString *table, QString *column)
{
    // Only the part before the first comma counts, so "T.a, T.b" gives table T and column a. Text
    // without a dot is taken whole as the table, and the column is cleared.
    const QString first = text.section(QLatin1Char(','), 0, 0).trimmed();
    const qsizetype dot = first.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        *table = first;
        column->clear();
    } else {
        *table = first.left(dot);
        *column = first.mid(dot + 1);
    }
}

// Text after the first ": ", trimmed, or empty when there is none. For example, "no such table:
// main.T" gives "main.T".
QString afterColon(const QString &msg)
{
    const qsizetype colon = msg.indexOf(QLatin1String(": "));
    return colon < 0 ? QString() : msg.mid(colon + 2).trimmed();
}

QString nearToken(const QString &msg)
{
    // The capture is greedy, so a token that itself contains quotes runs up to the last `": syntax
    // error`; with no match the result is empty.
    static const QRegularExpression near(QStringLiteral("near \"(.*)\": syntax error"));
    const auto m = near.match(msg);
    return m.hasMatch() ? m.captured(1) : QString();
}

// An INSERT whose values do not match its columns: SQL Server's 213 for
// one without a column list ("table T has 3 columns but 2 values were
// supplied", or "2 values for 3 columns" once the rewrite gave it its
// list), 109 and 110 for VALUES against the list it names, 120 and 121 for
// a SELECT against it. False for any other message.
bool columnCountMismatch(const QString &msg, const QString &sql, bool columnsAdded, ErrorItem *out)
{
    // The first pattern is the engine's message for an INSERT without a column list. The second is
    // the form the rewrite's added column list yields.
    static const QRegularExpression noList(QStringLiteral("^table \\S+ has \\d+ columns but \\d+ values were supplied$"));
    static const QRegularExpression listed(QStringLiteral("^(\\d+) values for (\\d+) columns$"));
    // The "listed" match is computed once because both the 213 test and the 109/110/120/121 choice
    // read it.
    const auto m = listed.match(msg);
    // The "N values for M columns" form counts as 213 only when columnsAdded is set, because then
    // the statement as written had no column list.
    if (noList.match(msg).hasMatch() || (columnsAdded && m.hasMatch())) {
        *out = item(kErrCommandText,
                    QStringLiteral("Column name or number of supplied values does not match table definition."), 213,
                    QStringLiteral("21S01"));
        return true;
    }
    if (!m.hasMatch())
        return false;
    // For example, "3 values for 2 columns" sets moreValues. With VALUES this gives 110 ("fewer
    // columns ... than values"); without VALUES it gives 121 ("more items than the insert list").
    const bool moreValues = m.captured(1).toInt() > m.captured(2).toInt();
    static const QRegularExpression values(QStringLiteral("\\bVALUES\\b"), QRegularExpression::CaseInsensitiveOption);
    // VALUES as a whole word anywhere in the statement, in any case, picks the VALUES-clause
    // numbers 109/110 over the SELECT ones 120/121.
    if (values.match(sql).hasMatch()) {
        *out = item(kErrCommandText,
                    QStringLiteral("There are %1 columns in the INSERT statement than values specified in the VALUES "
                                   "clause. The number of values in the VALUES clause must match the number of "
                                   "columns specified in the INSERT statement.")
                        .arg(moreValues ? QStringLiteral("fewer") : QStringLiteral("more")),
                    moreValues ? 110 : 109, QStringLiteral("21S01"));
    } else {
        *out = item(kErrCommandText,
                    QStringLiteral("The select list for the INSERT statement contains %1 items than the insert list. "
                                   "The number of SELECT values must match the number of INSERT columns.")
                        .arg(moreValues ? QStringLiteral("more") : QStringLiteral("fewer")),
                    moreValues ? 121 : 120, QStringLiteral("21S01"));
    }
    return true;
}

bool isLengthCheck(const QString &check)
{
    // Matches check text that starts with a length( or len( call, or a name starting len_ or
    // ck_len_, in any case. "CK_LEN_Name" matches, and such checks are reported as truncation
    // instead of a CHECK conflict.
    static const QRegularExpression len(QStringLiteral("^(length|len)\\s*\\(|^(ck_)?len_"),
                                        QRegularExpression::CaseInsensitiveOption);
    return len.match(check).hasMatch();
}

// SQL Server's native number of a conversion error raised by the
// registered functions (a date: see dates::refusalMessage; a number); 0
// for other messages.
int conversionRefusal(const QString &msg)
{
    static const QRegularExpression outOfRange(QStringLiteral(
        "^The conversion of a n?varchar data type to a (small)?datetime data type resulted in an out-of-range value\\.$"));
    // The native numbers for date refusals come from dates::refusalNumber instead of being written
    // here.
    if (msg == QLatin1String("Conversion failed when converting date and/or time from character string."))
        return dates::refusalNumber(dates::Reading::NotADate);
    // The cheap prefix test runs before the regular expression, so most messages never reach the
    // match.
    if (msg.startsWith(QLatin1String("The conversion of a ")) && outOfRange.match(msg).hasMatch())
        return dates::refusalNumber(dates::Reading::OutOfRange);
    // A text that is no number where one is wanted.
    if (msg.startsWith(QLatin1String("Conversion failed when converting the varchar value ")))
        return 245;
    if (msg.startsWith(QLatin1String("Error converting data type varchar to ")))
        return 8114;
    // A text holding a whole number past an int, or a smallint or tinyint.
    if (msg.startsWith(QLatin1String("The conversion of the varchar value "))
        && msg.contains(QLatin1String(" overflowed an ")))
        return msg.endsWith(QLatin1String("overflowed an int column.")) ? 248 : 244;
    // A number past what its type holds; a date moved past the year 9999;
    // a type longer than any; a DATEDIFF count past an int.
    if (msg.startsWith(QLatin1String("Arithmetic overflow error converting ")))
        return 8115;
    if (msg == QLatin1String("Divide by zero error encountered."))
        return 8134;
    if (msg.startsWith(QLatin1String("Adding a value to a '")) && msg.endsWith(QLatin1String("' column caused an overflow.")))
        return 517;
    if (msg.startsWith(QLatin1String("The size (")) && msg.contains(QLatin1String(" exceeds the maximum allowed for any data type")))
        return 131;
    if (msg.startsWith(QLatin1String("The datediff function resulted in an overflow.")))
        return 535;
    // Zero means the message is not a conversion refusal; addEngineError uses the result directly
    // as the condition of its if-initializer.
    return 0;
}

// CREATE [UNIQUE] [CLUSTERED | NONCLUSTERED] INDEX.
bool createsIndex(const QString &sql)
{
    // Allows an optional UNIQUE and then an optional CLUSTERED or NONCLUSTERED before INDEX, in
    // any case, after leading comments and whitespace.
    static const QRegularExpression index(
        QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?((NON)?CLUSTERED\\s+)?INDEX\\b"), QRegularExpression::CaseInsensitiveOption);
    return index.match(withoutLeadingComments(sql)).hasMatch();
}

QString objectPart(const char *format, const QString &name)
{
    // The format is a Latin-1 literal with a single %1, which the name fills.
    return QString::fromLatin1(format).arg(name);
}

// `unrecognized token: "X"`: a string, a bracketed or a quoted name left
// open is SQL Server's 105 with the text after its opening mark; anything
// else its 102 near the token.
ErrorItem unrecognizedToken(const QString &msg)
{
    QString token = afterColon(msg);
    // Strips the one pair of double quotes the engine wraps around the token. For example,
    // `unrecognized token: "'abc"` leaves 'abc, which opens with a quote and becomes 105 with the
    // text abc.
    if (token.size() >= 2 && token.startsWith(QLatin1Char('"')) && token.endsWith(QLatin1Char('"')))
        token = token.mid(1, token.size() - 2);
    qsizetype open = 0;
    // N' is two marks long and matched in any case, so n'x also yields x. After the outer quotes
    // are stripped, a leading '"' means a quoted name left open.
    if (token.startsWith(QLatin1String("N'"), Qt::CaseInsensitive))
        open = 2;
    else if (token.startsWith(QLatin1Char('\'')) || token.startsWith(QLatin1Char('[')) || token.startsWith(QLatin1Char('"')))
        open = 1;
    if (open > 0)
        return item(kErrCommandText,
                    objectPart("Unclosed quotation mark after the character string '%1'.", token.mid(open)), 105,
                    QStringLiteral("42000"));
    return item(kErrCommandText, objectPart("Incorrect syntax near '%1'.", token), 102, QStringLiteral("42000"));
}

// "x.Id" that the engine found no column for: SQL Server's 207 when x
// names a table or alias of the statement (the column is missing), its
// 4104 when nothing of the statement is named x.
ErrorItem missingQualifiedColumn(const QString &name, const QString &sql)
{
    // The last dot splits the column off, and the qualifier is the part just before it. "s.T.Id"
    // gives column Id and qualifier T.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString column = name.mid(dot + 1);
    const QString qualifier = name.left(dot).section(QLatin1Char('.'), -1);
    std::vector<tsql::Token> tokens;
    tsql::tokenize(sql, tokens);
    const StatementWords w(sql, tokens);
    for (size_t k = 0; k < w.size(); ++k) {
        // A word counts as naming the qualifier only when it is not itself followed by a dot. In
        // "SELECT x.Id FROM T x", the x of x.Id is skipped and the alias after T matches, giving
        // 207.
        if (!w.sym(k + 1, u'.') && w.value(k).compare(qualifier, Qt::CaseInsensitive) == 0)
            return item(kErrCommandText, objectPart("Invalid column name '%1'.", column), 207, QStringLiteral("42S22"));
    }
    return item(kErrCommandText, QStringLiteral("The multi-part identifier \"%1\" could not be bound.").arg(name), 4104,
                QStringLiteral("42000"));
}

// The ORDER BY term that "Nth ORDER BY term out of range" names, as the
// statement writes it: the position SQL Server's 108 names.
QString orderByTerm(const QString &msg, const QString &sql)
{
    static const QRegularExpression nth(QStringLiteral("^(\\d+)"));
    const auto m = nth.match(msg);
    // A message without a leading number falls back to term 1.
    const int wanted = m.hasMatch() ? m.captured(1).toInt() : 1;
    std::vector<tsql::Token> tokens;
    tsql::tokenize(sql, tokens);
    const StatementWords w(sql, tokens);
    // The terms of the last ORDER BY at the statement's own level.
    size_t from = w.size();
    // Each top-level ORDER BY overwrites from, so the last one wins. With none, from stays at the
    // end, the term loop does not run, and the number itself is returned.
    for (size_t k = 0; k + 1 < w.size(); ++k) {
        if (w.depth(k) == 0 && w.is(k, tsql::Keyword::Order) && w.is(k + 1, tsql::Keyword::By))
            from = k + 2;
    }
    int term = 1;
    // Walks the words after ORDER BY at depth 0, counting commas to find the wanted term, and
    // returns its first numeric token. With "ORDER BY a, 3" and a message "2nd ...", term 2
    // reaches 3 and "3" is returned.
    for (size_t k = from; k < w.size() && w.depth(k) == 0 && term <= wanted; ++k) {
        if (w.sym(k, u','))
            ++term;
        else if (term == wanted && w.type(k) == tsql::TokenType::Number)
            return w.text(k).toString();
    }
    // When the term holds no number literal, the message's position is reported as is.
    return QString::number(wanted);
}

// ALTER TABLE t ADD c type NOT NULL without a default, on a table that
// holds rows: SQL Server's 4901, with the column and the table it names.
ErrorItem notNullColumnAdded(const QString &sql)
{
    std::vector<tsql::Token> tokens;
    tsql::tokenize(sql, tokens);
    const StatementWords w(sql, tokens);
    // The search for ADD starts at word 2, past ALTER TABLE, which is also where the table name is
    // read from.
    size_t add = 2;
    while (add < w.size() && !w.is(add, tsql::Keyword::Add))
        ++add;
    const QString table = w.lastNamePart(2);
    // The column is the word after ADD. It is empty when ADD is missing or is the last word.
    const QString column = add + 1 < w.size() ? w.value(add + 1) : QString();
    return item(kErrCommandText,
                QStringLiteral("ALTER TABLE only allows columns to be added that can contain nulls, or have a DEFAULT "
                               "definition specified, or the column being added is an identity or timestamp column, "
                               "or alternatively if none of the previous conditions are satisfied the table must be "
                               "empty to allow addition of this column. Column '%1' cannot be added to non-empty "
                               "table '%2' because it does not satisfy these conditions.")
                    .arg(column, table),
                4901, QStringLiteral("42000"));
}

} // namespace

QString wrongArgumentCountFunction(const QString &msg)
{
    // Returns the function name exactly as the engine's message spells it, or empty when the
    // message has another form; the result is meant as the function argument of
    // wrongArgumentCount.
    static const QRegularExpression wrong(QStringLiteral("^wrong number of arguments to function (\\w+)\\(\\)$"));
    const auto m = wrong.match(msg);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A single allowed count gives 174; a range gives 189. For example, ("TSQL_DATEADD", 3, 3) yields
// "The dateadd function requires 3 argument(s)." with 174.
ErrorItem wrongArgumentCount(const QString &function, int fewest, int most)
{
    // SQL Server's name of it: the rewrite calls some under a name of its own.
    QString name = function.toLower();
    // The prefix test runs on the lower-cased name, so a TSQL_ prefix is stripped as well.
    if (name.startsWith(QLatin1String("tsql_")))
        name = name.mid(5);
    if (fewest == most)
        return item(kErrCommandText, QStringLiteral("The %1 function requires %2 argument(s).").arg(name).arg(fewest), 174,
                    QStringLiteral("42000"));
    return item(kErrCommandText,
                QStringLiteral("The %1 function requires %2 to %3 arguments.").arg(name).arg(fewest).arg(most), 189,
                QStringLiteral("42000"));
}

QStringView withoutLeadingComments(QStringView sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql[i] == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // Stops at the line break, which the next pass consumes as whitespace.
            while (i < n && sql[i] != u'\n' && sql[i] != u'\r')
                ++i;
        } else if (sql[i] == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int depth = 0;
            while (i < n) {
                if (sql[i] == u'/' && i + 1 < n && sql[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (sql[i] == u'*' && i + 1 < n && sql[i + 1] == u'/') {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
        } else {
            break;
        }
    }
    return sql.mid(i);
}

bool isSyntaxError(const QString &msg)
{
    // The parser's own forms: `near "X": syntax error`, `incomplete input`
    // (the text ends inside a statement), `unrecognized token: "X"`.
    return msg.endsWith(QLatin1String(": syntax error")) || msg == QLatin1String("incomplete input")
           || msg.startsWith(QLatin1String("unrecognized token: "));
}

// Every item built here gets kProvider as its source, so callers only supply number, text, native
// number and state.
ErrorItem item(qint32 number, const QString &description, qint32 native, const QString &state)
{
    ErrorItem e;
    e.number = number;
    e.description = description;
    e.nativeError = native;
    e.sqlState = state;
    e.source = kProvider;
    return e;
}

ErrorItem lostLink()
{
    // Native number 0 with SQLSTATE 08S01. holdLost and fileReplaced reuse this item and replace
    // only its description.
    return item(kErrUnspecified, QStringLiteral("Communication link failure: the connection to the database was lost."),
                0, QStringLiteral("08S01"));
}

ErrorItem holdLost(const QString &file)
{
    ErrorItem e = lostLink();
    // Spanish text for the user: this machine stopped renewing its hold on the database on a
    // network drive in time, another machine may have taken it, the pending write was lost, and
    // the program should be reopened.
    e.description = QStringLiteral("Se perdió la conexión con la base de datos %1, que está en una unidad de red: este "
                                   "equipo dejó de renovar a tiempo su registro (se cortó la red, o el equipo o el "
                                   "programa se detuvo), y otro equipo puede haberla tomado. Lo que se estaba "
                                   "grabando no se grabó. Cierre el programa y vuelva a abrirlo; si otro equipo la "
                                   "tiene abierta, se le dirá cuál.")
                        .arg(file);
    return e;
}

ErrorItem fileReplaced(const QString &file)
{
    ErrorItem e = lostLink();
    // Spanish text: the file now at that path is not the one this program opened, and the unsaved
    // write was lost.
    e.description = QStringLiteral("Se perdió la conexión con la base de datos %1, que está en una unidad de red: el "
                                   "archivo que está hoy en su lugar no es el que abrió este programa (otro equipo la "
                                   "tomó, o se la reemplazó). Lo que se estaba grabando no se grabó. Cierre el "
                                   "programa y vuelva a abrirlo; si otro equipo la tiene abierta, se le dirá cuál.")
                        .arg(file);
    return e;
}

ErrorItem networkIoError(const QString &file, int code)
{
    // Unlike lostLink, this item carries the given I/O code as its native number and uses SQLSTATE
    // HY000.
    return item(kErrUnspecified,
                QStringLiteral("Se cortó la comunicación con la unidad de red donde está la base de datos %1 (error "
                               "de lectura o escritura del disco): lo que se estaba grabando no se grabó. Verifique "
                               "la conexión de red, cierre el programa y vuelva a abrirlo.")
                    .arg(file),
                code, QStringLiteral("HY000"));
}

void addTruncation(Errors &errs)
{
    // Adds the pair a truncation produces: the 22001 truncation item, then the 01000 termination
    // item, both under kErrDataOverflow. addEngineError's length-check path yields the same pair.
    errs.add(item(kErrDataOverflow, kTruncated, kNativeTruncation, QStringLiteral("22001")));
    errs.add(item(kErrDataOverflow, QStringLiteral("The statement has been terminated."), kNativeStatementTerminated,
                  QStringLiteral("01000")));
}

// From a unique-constraint message, finds the name of an index made by CREATE UNIQUE INDEX (origin
// 'c') whose columns, lower-cased and in order, equal the ones the message lists. The result is
// empty when none matches or the query cannot be prepared.
QString createdUniqueIndex(sqlite3 *db, const QString &msg)
{
    const QString names = afterColon(msg);
    QString table;
    QStringList columns;
    // Each part is "T.col". The table keeps the value from the last part, and the columns are
    // collected in message order.
    for (const QString &name : names.split(QLatin1String(", "))) {
        QString column;
        splitTableColumn(name, &table, &column);
        // Lower-cased because the query lowers the index's column names before joining them with
        // ", ".
        columns << column.toLower();
    }
    // Each index a CREATE UNIQUE INDEX made on the table, its columns in
    // order: the one on the columns named.
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = table.toUtf8();
    QString found;
    if (sqlite3_prepare_v2(db,
                           "SELECT l.name, group_concat(lower(i.name), ', ') FROM pragma_index_list(?1) l, "
                           "pragma_index_info(l.name) i WHERE l.\"unique\" AND l.origin = 'c' GROUP BY l.name",
                           -1, &stmt, nullptr)
        == SQLITE_OK) {
        // SQLITE_TRANSIENT makes SQLite copy the bound text.
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        // Stops at the first index whose column list matches.
        while (found.isEmpty() && sqlite3_step(stmt) == SQLITE_ROW) {
            if (QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)))
                == columns.join(QLatin1String(", ")))
                found = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
    }
    // Runs on every path, including a failed prepare, where stmt stays null and finalizing it does
    // nothing.
    sqlite3_finalize(stmt);
    return found;
}

void addEngineError(Errors &errs, int code, const QString &msg, const QString &sql, const QString &dbName,
                    bool columnsAdded, bool timedOut, const QString &uniqueIndex)
{
    // The verb fills the "%1 fails" and "The %1 statement" parts. It falls back to INSERT when the
    // statement starts with no word.
    const QString verb = firstWord(sql);
    bool terminated = false;
    ErrorItem e;
    // The primary code is the low byte of the extended code. Exact extended codes are tested
    // first, so the specific constraint kinds win over the generic SQLITE_CONSTRAINT branch.
    const int primary = code & 0xff;
    // A known unique index yields the duplicate-row message naming it, in place of an invented UQ_
    // constraint name.
    if (code == SQLITE_CONSTRAINT_UNIQUE && !uniqueIndex.isEmpty()) {
        QString table, column;
        splitTableColumn(afterColon(msg), &table, &column);
        e = item(kErrIntegrity,
                 QStringLiteral("Cannot insert duplicate key row in object 'dbo.%1' with unique index '%2'.")
                     .arg(table, uniqueIndex),
                 kNativeDuplicateIndex, QStringLiteral("23000"));
        terminated = true;
    } else if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE) {
        QString table, column;
        splitTableColumn(afterColon(msg), &table, &column);
        const bool pk = code == SQLITE_CONSTRAINT_PRIMARYKEY;
        // The constraint name is made from the table: PK_T for a primary key, UQ_T for a unique
        // one.
        e = item(kErrIntegrity,
                 QStringLiteral("Violation of %1 constraint '%2'. Cannot insert duplicate key in object 'dbo.%3'.")
                     .arg(pk ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE KEY"),
                          (pk ? QStringLiteral("PK_") : QStringLiteral("UQ_")) + table, table),
                 kNativeDuplicateKey, QStringLiteral("23000"));
        terminated = true;
    } else if (code == SQLITE_CONSTRAINT_NOTNULL) {
        QString table, column;
        splitTableColumn(afterColon(msg), &table, &column);
        e = item(kErrIntegrity,
                 QStringLiteral("Cannot insert the value NULL into column '%1', table '%2.dbo.%3'; column does not "
                                "allow nulls. %4 fails.")
                     .arg(column, dbName, table, verb.isEmpty() ? QStringLiteral("INSERT") : verb),
                 kNativeNotNull, QStringLiteral("23000"));
        terminated = true;
    } else if (code == SQLITE_CONSTRAINT_FOREIGNKEY) {
        e = item(kErrIntegrity,
                 QStringLiteral("The %1 statement conflicted with the %2 constraint. The conflict occurred in "
                                "database \"%3\".")
                     .arg(verb.isEmpty() ? QStringLiteral("INSERT") : verb,
                          verb == QLatin1String("DELETE") ? QStringLiteral("REFERENCE") : QStringLiteral("FOREIGN KEY"),
                          dbName),
                 kNativeConstraint, QStringLiteral("23000"));
        terminated = true;
    } else if (code == SQLITE_CONSTRAINT_CHECK) {
        const QString check = afterColon(msg);
        // Length checks become truncation. terminated is still set, so the output matches
        // addTruncation's pair.
        if (isLengthCheck(check)) {
            e = item(kErrDataOverflow, kTruncated, kNativeTruncation, QStringLiteral("22001"));
        } else {
            e = item(kErrIntegrity,
                     QStringLiteral("The %1 statement conflicted with the CHECK constraint \"%2\". The conflict "
                                    "occurred in database \"%3\".")
                         .arg(verb.isEmpty() ? QStringLiteral("INSERT") : verb, check, dbName),
                     kNativeConstraint, QStringLiteral("23000"));
        }
        terminated = true;
    } else if (code == SQLITE_CONSTRAINT_TRIGGER) {
        // Passes the trigger's own message through with native 50000 and adds no termination item.
        e = item(kErrUnspecified, msg, 50000, QStringLiteral("42000"));
    } else if (primary == SQLITE_CONSTRAINT) {
        e = item(kErrIntegrity, msg, kNativeConstraint, QStringLiteral("23000"));
        terminated = true;
    } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || (primary == SQLITE_INTERRUPT && timedOut)) {
        e = item(kErrTimeout, QStringLiteral("Query timeout expired"), 0, QStringLiteral("HYT00"));
    } else if (primary == SQLITE_ERROR) {
        // Filled only by columnCountMismatch when it returns true.
        ErrorItem counted;
        static const QRegularExpression missingObject(QStringLiteral("^no such (table|view|index|trigger): (.*)$"));
        const auto missing = missingObject.match(msg);
        // This branch sits before the generic "no such table" ones, so a DROP of a missing table
        // gets 3701 and not 208.
        if (missing.hasMatch() && verb == QLatin1String("DROP")) {
            // SQL Server's DROP of what is not there ends only itself.
            QString name = missing.captured(2);
            // The engine may qualify the name with its main schema. That prefix is dropped so the
            // message shows the name as the statement wrote it.
            if (name.startsWith(QLatin1String("main."), Qt::CaseInsensitive))
                name = name.mid(5);
            e = item(kErrCommandText,
                     QStringLiteral("Cannot drop the %1 '%2', because it does not exist or you do not have permission.")
                         .arg(missing.captured(1), name),
                     3701, QStringLiteral("42S02"));
        } else if (msg.startsWith(QLatin1String("no such table: ")) && (verb == QLatin1String("ALTER") || createsIndex(sql))) {
            // ALTER TABLE or CREATE INDEX of a table that is not there ends
            // only itself.
            QString name = afterColon(msg);
            if (name.startsWith(QLatin1String("main."), Qt::CaseInsensitive))
                name = name.mid(5);
            // ALTER gives 4902 and CREATE INDEX gives 1088, both with the same text.
            e = item(kErrCommandText,
                     objectPart("Cannot find the object \"%1\" because it does not exist or you do not have "
                                "permissions.",
                                name),
                     verb == QLatin1String("ALTER") ? 4902 : 1088, QStringLiteral("42S02"));
        } else if (msg.startsWith(QLatin1String("no such table: "))) {
            QString name = afterColon(msg);
            if (name.startsWith(QLatin1String("main."), Qt::CaseInsensitive))
                name = name.mid(5);
            e = item(kErrNoSuchTable, objectPart("Invalid object name '%1'.", name), 208, QStringLiteral("42S02"));
        } else if (msg.startsWith(QLatin1String("no such column: "))) {
            const QString name = afterColon(msg);
            // Dotted names go to missingQualifiedColumn to choose between 207 and 4104; plain
            // names are 207 directly.
            e = name.contains(QLatin1Char('.'))
                    ? missingQualifiedColumn(name, sql)
                    : item(kErrCommandText, objectPart("Invalid column name '%1'.", name), 207, QStringLiteral("42S22"));
        } else if (msg.startsWith(QLatin1String("table ")) && msg.contains(QLatin1String(" has no column named "))) {
            e = item(kErrCommandText,
                     objectPart("Invalid column name '%1'.", msg.section(QLatin1String(" has no column named "), 1)),
                     207, QStringLiteral("42S22"));
        } else if (msg.contains(QLatin1String(" ORDER BY term out of range"))) {
            e = item(kErrCommandText,
                     objectPart("The ORDER BY position number %1 is out of range of the number of items in the select "
                                "list.",
                                orderByTerm(msg, sql)),
                     108, QStringLiteral("42000"));
        } else if (msg.startsWith(QLatin1String("SELECTs to the left and right of "))) {
            e = item(kErrCommandText,
                     QStringLiteral("All queries combined using a UNION, INTERSECT or EXCEPT operator must have an "
                                    "equal number of expressions in their target lists."),
                     205, QStringLiteral("42000"));
        } else if (msg.startsWith(QLatin1String("sub-select returns "))) {
            e = item(kErrCommandText,
                     QStringLiteral("Only one expression can be specified in the select list when the subquery is not "
                                    "introduced with EXISTS."),
                     116, QStringLiteral("42000"));
        } else if (msg.startsWith(QLatin1String("misuse of aggregate"))) {
            e = item(kErrCommandText,
                     QStringLiteral("An aggregate may not appear in the WHERE clause unless it is in a subquery "
                                    "contained in a HAVING clause or a select list, and the column being aggregated "
                                    "is an outer reference."),
                     147, QStringLiteral("42000"));
        } else if (msg == QLatin1String("no tables specified")) {
            e = item(kErrCommandText, QStringLiteral("Must specify table to select from."), 263, QStringLiteral("42000"));
        } else if (msg.startsWith(QLatin1String("unrecognized token: "))) {
            // The engine's unrecognized-token form gets its own mapping (105 or 102) before the
            // general syntax branch.
            e = unrecognizedToken(msg);
        } else if (msg.contains(QLatin1String("syntax error")) || msg.contains(QLatin1String("incomplete input"))) {
            // "incomplete input" has no near-token, so it reads "near the end of the statement".
            const QString near = nearToken(msg);
            e = item(kErrCommandText,
                     near.isEmpty() ? QStringLiteral("Incorrect syntax near the end of the statement.")
                                    : objectPart("Incorrect syntax near '%1'.", near),
                     102, QStringLiteral("42000"));
        } else if (msg.endsWith(QLatin1String(" already exists"))) {
            // The leading word is the object kind, so "table T already exists" gives T. Without a
            // match, the whole message is used.
            static const QRegularExpression exists(QStringLiteral("^\\w+ (.*) already exists$"));
            const auto m = exists.match(msg);
            e = item(kErrCommandText,
                     objectPart("There is already an object named '%1' in the database.",
                                m.hasMatch() ? m.captured(1) : msg),
                     2714, QStringLiteral("42S01"));
        } else if (msg.startsWith(QLatin1String("ambiguous column name: "))) {
            e = item(kErrCommandText, objectPart("Ambiguous column name '%1'.", afterColon(msg)), 209,
                     QStringLiteral("42000"));
        } else if (msg.startsWith(QLatin1String("no such function: "))) {
            e = item(kErrCommandText, objectPart("'%1' is not a recognized built-in function name.", afterColon(msg)),
                     195, QStringLiteral("42000"));
        } else if (columnCountMismatch(msg, sql, columnsAdded, &counted)) {
            e = counted;
        } else if (const int refusal = conversionRefusal(msg)) {
            // SQLSTATE by native number. For example, 8134 gives 22012, and 8115 or 535 gives
            // 22003. Numbers not listed, such as 245 or 8114, give 22018.
            const char *state = refusal == 241 || refusal == 242 || refusal == 517            ? "22007"
                                : refusal == 8115 || refusal == 535 || refusal == 244 || refusal == 248 ? "22003"
                                : refusal == 8134                                                     ? "22012"
                                : refusal == 131                                                      ? "42000"
                                                                                                      : "22018";
            // The description is the message as the registered function raised it. Only
            // divide-by-zero is filed under kErrCommandText; the rest are filed under
            // kErrCantConvert.
            e = item(refusal == 8134 ? kErrCommandText : kErrCantConvert, msg, refusal, QString::fromLatin1(state));
        } else if (msg == QLatin1String("Cannot add a column with non-constant default")) {
            // A call, or a default converted to the column's type (5.9 into
            // an int, which is a call too): the engine gives it no rows
            // already there.
            e = item(kErrCommandText,
                     QStringLiteral("The embedded database cannot add a column whose default is a call or a value "
                                    "its type converts (5.9 into an int) to a table that holds rows: write the "
                                    "default as the column's type holds it. The statement was not run."),
                     0, QStringLiteral("42000"));
        } else if (msg == QLatin1String("Cannot add a NOT NULL column with default value NULL")) {
            e = notNullColumnAdded(sql);
        } else if (msg.startsWith(QLatin1String("duplicate column name: "))) {
            e = item(kErrCommandText,
                     objectPart("Column names in each table must be unique. Column name '%1' is specified more "
                                "than once.",
                                afterColon(msg)),
                     2705, QStringLiteral("42S21"));
        } else {
            // Unmatched SQLITE_ERROR messages keep the engine's text, with the SQLite code as the
            // native number.
            e = item(kErrCommandText, msg, code, QStringLiteral("42000"));
        }
    } else {
        // Every other primary code keeps the engine's text and code under HY000.
        e = item(kErrUnspecified, msg, code, QStringLiteral("HY000"));
    }
    // The number is read before e is moved into errs, because the termination item repeats it.
    const qint32 number = e.number;
    errs.add(std::move(e));
    if (terminated)
        errs.add(item(number, QStringLiteral("The statement has been terminated."), kNativeStatementTerminated,
                      QStringLiteral("01000")));
}

} // namespace ado::sqlite

#include "platform/db/sqlite/backend/sqlitebackend.h"

#include "platform/db/adoconst.h"
#include "platform/db/batchsplit.h"
#include "platform/db/lockwait.h"
#include "platform/db/sqlite/translation/boundliterals.h"
#include "platform/db/sqlite/backend/busywait.h"
#include "platform/db/sqlite/backend/plannerstats.h"
#include "platform/db/sqlite/networkdrive/fencedvfs.h"
#include "platform/db/sqlite/networkdrive/machinelock.h"
#include "platform/db/sqlite/networkdrive/networkshare.h"
#include "platform/db/sqlite/backend/sqliteerrors.h"
#include "platform/db/sqlite/translation/sqliteextensions.h"
#include "platform/db/sqlite/backend/sqlitevalues.h"
#include "platform/db/sqlite/translation/statementwords.h"
#include "platform/db/sqlite/backend/tablecatalog.h"
#include "platform/db/sqlite/translation/unsupported.h"
#include "platform/db/tsqldates.h"
#include "platform/db/tsqllexer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <string>

namespace ado::sqlite {

namespace {

constexpr int kStatementCacheSize = 128;
constexpr int kBatchCacheSize = 512;
// The kept texts together: a few hundred lookups, or far fewer long scripts.
constexpr qsizetype kBatchCacheChars = 256 * 1024;
// INSERT texts kept by their shape (the text with "?" for its literals).
constexpr qsizetype kInsertShapes = 256;

// True when the text's first statement is BEGIN TRAN or BEGIN TRANSACTION
// alone on its line (after blanks and comments), which the splitter and the
// rewrite take for the opening of a transaction.
bool opensTransaction(QStringView sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    const auto blanks = [&] {
        while (i < n && (sql[i] == u' ' || sql[i] == u'\t'))
            ++i;
    };
    // Blanks, line ends and comments before the statement.
    for (;;) {
        while (i < n && sql[i].isSpace())
            ++i;
        if (i + 1 < n && sql[i] == u'-' && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n' && sql[i] != u'\r')
                ++i;
        } else if (i + 1 < n && sql[i] == u'/' && sql[i + 1] == u'*') {
            int depth = 0;
            while (i + 1 < n) {
                if (sql[i] == u'/' && sql[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (sql[i] == u'*' && sql[i + 1] == u'/') {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            if (depth != 0)
                return false;
        } else {
            break;
        }
    }
    const auto word = [&] {
        const qsizetype start = i;
        while (i < n && (sql[i].isLetter() || sql[i] == u'_'))
            ++i;
        return sql.mid(start, i - start);
    };
    if (word().compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) != 0)
        return false;
    blanks();
    const QStringView tran = word();
    if (tran.compare(QLatin1String("TRAN"), Qt::CaseInsensitive) != 0
        && tran.compare(QLatin1String("TRANSACTION"), Qt::CaseInsensitive) != 0)
        return false;
    blanks();
    if (i < n && sql[i] == u';') {
        ++i;
        blanks();
    }
    return i == n || sql[i] == u'\r' || sql[i] == u'\n';
}

} // namespace

struct SqliteBackend::Batch
{
    // What of the text only a server runs (THROW, a block, WHILE, ...):
    // then nothing of it runs. Empty for a text the engine runs.
    QString refused;
    // SQL Server's compile error (a statement nested past what the rewrite
    // follows, a syntax error in any statement): nothing of the text runs
    // either.
    std::optional<ErrorItem> compileError;
    std::vector<Rewrite> statements;
    // Per statement: its literals as bound values, when it has that form.
    std::vector<std::optional<BoundInsert>> bound;
    // Per statement: it names a table the database did not hold when the
    // text was read (it is compiled as it runs).
    std::vector<char> namesMissing;
    // Per statement: the tables and views it names (lower case; "*" for
    // an INSERT taken by its shape, whose table was not looked up); the
    // table a CREATE, ALTER, DROP or SELECT ... INTO makes or changes.
    std::vector<QStringList> names;
    std::vector<QString> changes;
    // The statements' texts, kept when one of them makes or changes a
    // table: the statements after it are rewritten by the tables as they
    // are then (as SQL Server compiles a statement that names a table made
    // in its own batch when the statement runs).
    QStringList pieces;
};

namespace {

// Whether a refusal of the rewrite hangs on the types of what a statement
// reads (and so on tables an earlier statement may make), rather than on
// the text alone: an unknown function or date part, a nesting too deep, a
// CTE that reads itself.
bool hangsOnTypes(int error)
{
    switch (error) {
    case 195:
    case 4121:
    case kUnknownDatePartError:
    case kNestedTooDeeplyError:
    case 252:
    case 246:
        return false;
    default:
        return true;
    }
}

// The date format after a SET statement: its own for SET DATEFORMAT, the
// language's for SET LANGUAGE.
dates::Order dateFormatAfter(const Rewrite &r, dates::Order order)
{
    if (r.kind != Rewrite::Kind::SessionOption)
        return order;
    if (r.sql == QLatin1String("DATEFORMAT"))
        dates::orderOf(r.condition, order);
    else if (r.sql == QLatin1String("LANGUAGE"))
        order = r.condition.compare(QLatin1String("british"), Qt::CaseInsensitive) == 0 ? dates::Order::Dmy
                                                                                       : dates::Order::Mdy;
    return order;
}

// The table or view a statement makes, changes or drops (CREATE TABLE or
// VIEW, ALTER TABLE, DROP TABLE or VIEW, SELECT ... INTO, the statement an
// IF [NOT] EXISTS guards), its last name part in lower case; "*" for one
// that changes the schema otherwise; "" for any other statement.
QString changedTable(QStringView piece, const std::vector<tsql::Token> &tokens)
{
    const StatementWords w(piece, tokens);
    size_t k = 0;
    if (w.is(0, tsql::Keyword::If)) {
        // IF [NOT] EXISTS (...) statement
        const size_t open = w.is(1, tsql::Keyword::Not) ? 3 : 2;
        k = w.sym(open, u'(') ? w.closing(open) + 1 : w.size();
    }
    if (w.is(k, tsql::Keyword::Create) || w.is(k, tsql::Keyword::Alter) || w.is(k, tsql::Keyword::Drop)) {
        size_t j = k + 1;
        // CREATE [UNIQUE] [[NON]CLUSTERED] INDEX and DROP INDEX leave every
        // table's columns and constraints as they were.
        size_t index = j;
        while (index < k + 3 && index < w.size() && !w.word(index, "INDEX"))
            ++index;
        if (!w.is(k, tsql::Keyword::Alter) && w.word(index, "INDEX"))
            return QString();
        if (!w.is(j, tsql::Keyword::Table) && !w.is(j, tsql::Keyword::View))
            return QStringLiteral("*");
        ++j;
        if (w.is(j, tsql::Keyword::If))
            j += w.is(j + 1, tsql::Keyword::Not) ? 3 : 2;
        const QString name = w.lastNamePart(j);
        return name.isEmpty() ? QStringLiteral("*") : name.toLower();
    }
    if (w.is(k, tsql::Keyword::Select)) {
        for (size_t j = k + 1; j < w.size(); ++j) {
            if (w.depth(j) == 0 && (w.is(j, tsql::Keyword::From) || w.is(j, tsql::Keyword::Union)))
                break;
            if (w.depth(j) == 0 && w.is(j, tsql::Keyword::Into))
                return w.lastNamePart(j + 1).toLower();
        }
    }
    return QString();
}

// A text whose last comment is left open: SQL Server refuses it whole,
// where the engine would read the rest of the text as the comment and run
// what stands before it.
bool endsInOpenComment(const QString &sql)
{
    if (!sql.contains(QLatin1String("/*")))
        return false;
    std::vector<tsql::Token> tokens;
    tsql::tokenize(sql, tokens);
    if (tokens.empty() || tokens.back().type != tsql::TokenType::Comment)
        return false;
    const QStringView comment = QStringView(sql).mid(tokens.back().pos, tokens.back().len);
    if (!comment.startsWith(QLatin1String("/*")))
        return false;
    int depth = 0;
    for (qsizetype i = 0; i + 1 < comment.size(); ++i) {
        if (comment[i] == QLatin1Char('/') && comment[i + 1] == QLatin1Char('*')) {
            ++depth;
            ++i;
        } else if (comment[i] == QLatin1Char('*') && comment[i + 1] == QLatin1Char('/')) {
            if (--depth == 0)
                return false;
            ++i;
        }
    }
    return true;
}

// SQL Server's native errors that end its batch where a statement meets
// them as it runs, and roll back the transaction it stands in: a text that
// is no number or no date where one is wanted.
bool isConversionError(qint32 native)
{
    return native == 245 || native == 8114 || native == 241 || native == 242;
}

// The engine's refusal of ALTER TABLE ... DROP CONSTRAINT IF EXISTS where
// the table defines the constraint (`ran`: how much of the text that
// stopped).
ErrorItem constraintRefusal(const Rewrite &r, const char *ran)
{
    return item(kErrCommandText,
                QStringLiteral("The embedded database cannot drop the constraint '%1' of table '%2'. %3")
                    .arg(r.sql, r.condition, QLatin1String(ran)),
                0, QStringLiteral("42000"));
}

// SQL Server's compile error, or the engine's refusal of a statement
// whose meaning hangs on a type it cannot tell (then `ran` says how much
// of the text that stopped).
ErrorItem refusal(const Rewrite &r, const char *ran)
{
    return item(kErrCommandText, r.error == 0 ? r.sql + QLatin1Char(' ') + QLatin1String(ran) : r.sql, r.error,
                QStringLiteral("42000"));
}

} // namespace

SqliteBackend::SqliteBackend() = default;

SqliteBackend::~SqliteBackend()
{
    close();
    sqlite3_close_v2(m_syntaxDb);
}

QString SqliteBackend::providerName() const
{
    return kProvider;
}

void SqliteBackend::open(const ConnectionSettings &settings, Errors &errs)
{
    close();
    m_settings = settings;
    m_openNotice.clear();
    m_commandTimeout = settings.commandTimeout;
    m_isolationLevel = settings.isolationLevel;
    const QString dbName = settings.database.isEmpty() ? settings.sqliteFile : settings.database;
    auto fail = [&](const QString &why) {
        ErrorItem e = item(kErrUnspecified,
                           QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.%2")
                               .arg(dbName, why.isEmpty() ? QString() : QStringLiteral(" ") + why),
                           4060, QStringLiteral("42000"));
        errs.add(e);
        close();
        throwItem(e);
    };
    const QFileInfo info(settings.sqliteFile);
    if (settings.sqliteFile.isEmpty() || !info.exists() || !info.isFile())
        fail(QString());
    // One journal and one hold per file, whatever its names.
    QString refusal = secondNameRefusal(settings.sqliteFile);
    if (!refusal.isEmpty()) {
        errs.add(item(kErrUnspecified, refusal, kNativeSingleUser, QStringLiteral("HY000")));
        fail(refusal);
    }
    // On a network drive, this machine's hold on the file comes first.
    if (isNetworkFileSystem(probeFileSystem(settings.sqliteFile))) {
        m_machineLock = MachineLock::acquire(settings.sqliteFile, &refusal);
        if (!m_machineLock) {
            errs.add(item(kErrUnspecified, refusal, kNativeSingleUser, QStringLiteral("HY000")));
            fail(refusal);
        }
    }
    sqlite3 *db = nullptr;
    constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    // On a local disk too, through the layer that knows the journal's name
    // after a takeover.
    const int rc = m_machineLock
                       ? m_machineLock->open(flags, &db, &refusal)
                       : sqlite3_open_v2(QFile::encodeName(settings.sqliteFile).constData(), &db, flags,
                                         fencedVfsName());
    if (rc != SQLITE_OK) {
        if (!refusal.isEmpty())
            errs.add(item(kErrUnspecified, refusal, kNativeSingleUser, QStringLiteral("HY000")));
        const QString why =
            !refusal.isEmpty() ? refusal : QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        fail(why);
    }
    m_db = db;
    m_broken = false;
    m_holdLost = false;
    m_tranCount = 0;
    m_endedByEngine = false;
    sqlite3_extended_result_codes(m_db, 1);
    setCommandTimeout(m_commandTimeout);
    // The first read proves the file is a database (a stray file fails here).
    if (!execPlain("PRAGMA foreign_keys = ON", errs) || !setJournalMode(settings.sqliteFile, errs)) {
        // A journal beside the file that could be neither rolled back nor
        // set aside stopped the first read: that is what the operator reads.
        const QString journal = journalRefusal(m_db);
        if (!journal.isEmpty()) {
            // Told as a refusal of its own, as one of the file's hold is; the
            // engine's I/O error of the stopped read says nothing more.
            errs.Clear();
            errs.add(item(kErrUnspecified, journal, kNativeSingleUser, QStringLiteral("HY000")));
            fail(journal);
        }
        fail(errs.Count() ? errs.items().back().description : QString());
    }
    // Journals of an older state of the file, set aside by the takeover or
    // by the first read.
    QStringList setAside = m_machineLock ? m_machineLock->takeNotices() : QStringList();
    setAside += takeJournalNotices(m_db);
    for (const QString &notice : setAside)
        m_openNotice += (m_openNotice.isEmpty() ? QString() : QStringLiteral("\r\n")) + notice;
    if (registerExtensions(m_db, &m_session) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    // The planner's statistics the file lacks, without waiting for a lock.
    sqlite3_busy_handler(m_db, nullptr, nullptr);
    installPlannerStatistics(m_db);
    setCommandTimeout(m_commandTimeout);
    m_readCache.attach(m_db);
    if (sqlite3_prepare_v3(m_db, "SAVEPOINT rc_statement", -1, SQLITE_PREPARE_PERSISTENT, &m_savepoint, nullptr)
            != SQLITE_OK
        || sqlite3_prepare_v3(m_db, "RELEASE rc_statement", -1, SQLITE_PREPARE_PERSISTENT, &m_release, nullptr)
               != SQLITE_OK
        || sqlite3_prepare_v3(m_db, "ROLLBACK TO rc_statement", -1, SQLITE_PREPARE_PERSISTENT, &m_rollbackTo, nullptr)
               != SQLITE_OK
        || sqlite3_prepare_v3(m_db, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT, &m_schemaRead, nullptr)
               != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
    loadWidths();
    sqlite3_preupdate_hook(m_db, &SqliteBackend::preUpdate, this);
    setIsolationLevel(m_isolationLevel);
    // Stored texts are read as their bytes in a UTF-8 file; a file in UTF-16
    // has them converted.
    sqlite3_stmt *encoding = nullptr;
    m_utf8 = sqlite3_prepare_v2(m_db, "PRAGMA encoding", -1, &encoding, nullptr) == SQLITE_OK
             && sqlite3_step(encoding) == SQLITE_ROW
             && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(encoding, 0)), "UTF-8") == 0;
    sqlite3_finalize(encoding);
}

bool SqliteBackend::changesSchema(const QString &sql) const
{
    const QStringView text = withoutLeadingComments(sql).trimmed();
    // Most statements are settled by their first letter.
    const char16_t first = text.isEmpty() ? u' ' : char16_t(text.front().unicode() | 0x20);
    if (first != u'c' && first != u'a' && first != u'd')
        return false;
    return text.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive);
}

void SqliteBackend::schemaChanged()
{
    ++m_schemaChanges;
    forgetSchemaDerived();
    // A kept statement may now read other tables (a view defined anew): the
    // statements are compiled again, so that what they read is learnt again.
    clearStatementCache();
    // The version this change left is taken at the next look; a rollback
    // undoes the change.
    m_schemaKnown = false;
    if (m_tranCount > 0)
        m_schemaInTransaction = true;
}

void SqliteBackend::forgetSchemaDerived()
{
    m_widthsStale = true;
    // The column lists of inserts without one follow the tables, and so do
    // their columns' types.
    m_insertColumns.clear();
    m_catalog.clear();
    m_partialTables.clear();
    m_batches.clear();
    m_batchChars = 0;
    m_insertShapes.clear();
    m_readCache.dropAll();
}

bool SqliteBackend::followSchema(bool holdRead)
{
    // Kept statements need nothing here: the engine compiles one again when
    // the schema moved, and what it reads is learnt again then.
    qint64 version = 0;
    bool read = false;
    const bool ownRead = holdRead && m_rollbackJournal && m_tranCount == 0 && !m_holdingRead;
    if (ownRead && m_readCache.schemaVersionUnchanged(&version)) {
        // Nobody committed since the version was read (the file's header
        // says so): known without a lock.
        read = true;
    } else if (ownRead) {
        // With the rollback journal every read of the file takes its lock
        // anew (a round trip on a network drive): the version's row keeps
        // this read open, and the reads that follow join it.
        m_readCache.beforeHeldRead();
        read = sqlite3_step(m_schemaRead) == SQLITE_ROW;
        if (read) {
            version = sqlite3_column_int64(m_schemaRead, 0);
            m_holdingRead = true;
            m_readCache.inHeldRead(version);
        } else {
            sqlite3_reset(m_schemaRead);
        }
    } else {
        read = m_readCache.schemaVersion(&version);
    }
    if (!read) {
        forgetSchemaDerived();
        m_schemaKnown = false;
        return true;
    }
    const bool moved = !m_schemaKnown || version != m_schemaVersion;
    if (m_schemaKnown && moved)
        forgetSchemaDerived();
    m_schemaVersion = version;
    m_schemaKnown = true;
    return moved;
}

void SqliteBackend::endHeldRead() noexcept
{
    if (!m_holdingRead)
        return;
    m_holdingRead = false;
    sqlite3_reset(m_schemaRead);
}

void SqliteBackend::loadWidths()
{
    m_widths.clear();
    m_widthsStale = false;
    sqlite3_stmt *stmt = nullptr;
    const char *sql = "SELECT m.name, p.cid, p.type FROM sqlite_schema m JOIN pragma_table_info(m.name) p "
                      "WHERE m.type = 'table' ORDER BY m.name, p.cid";
    if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        m_widthsStale = true;
        return;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const DeclaredType t = parseDeclaredType(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2)));
        if (t.kind != Kind::Text || t.size <= 0 || t.size >= INT_MAX / 2 || t.type == adGUID)
            continue;
        m_widths[reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))].emplace_back(sqlite3_column_int(stmt, 1),
                                                                                           t.size);
    }
    sqlite3_finalize(stmt);
}

QString SqliteBackend::insertColumns(const QString &table)
{
    const QString key = table.toLower();
    if (const auto found = m_insertColumns.constFind(key); found != m_insertColumns.cend())
        return *found;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name, hidden FROM pragma_table_xinfo(?1) ORDER BY cid", -1, &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return QString();
    }
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    QStringList columns;
    bool known = false;
    bool identity = false;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        known = true;
        if (sqlite3_column_int(stmt, 1) != 0)
            continue; // generated columns take no value
        const auto *column = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        int autoIncrement = 0;
        if (sqlite3_table_column_metadata(m_db, nullptr, name.constData(), column, nullptr, nullptr, nullptr, nullptr,
                                          &autoIncrement)
                == SQLITE_OK
            && autoIncrement) {
            identity = true;
            continue;
        }
        QString quoted = QString::fromUtf8(column);
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        columns << QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    sqlite3_finalize(stmt);
    if (!known)
        return QString(); // not kept: the table may be made later
    const QString list =
        identity ? QLatin1Char('(') + columns.join(QLatin1String(", ")) + QLatin1Char(')') : QString();
    m_insertColumns.insert(key, list);
    return list;
}

void SqliteBackend::readFunctions()
{
    if (m_functionsRead || !m_db)
        return;
    m_functionsRead = true;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name, narg FROM pragma_function_list", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString name =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).toLower();
            const int args = sqlite3_column_int(stmt, 1);
            m_functionNames.insert(name);
            const auto known = m_functionArity.constFind(name);
            if (known == m_functionArity.cend())
                m_functionArity.insert(name, {std::max(args, 0), args});
            else
                m_functionArity.insert(name, {std::min(known->first, std::max(args, 0)),
                                              known->second < 0 || args < 0 ? -1 : std::max(known->second, args)});
        }
    }
    sqlite3_finalize(stmt);
}

bool SqliteBackend::hasFunction(QStringView name)
{
    readFunctions();
    return m_functionNames.contains(name.toString().toLower());
}

const CatalogTable *SqliteBackend::catalogTable(QStringView name)
{
    const QString key = name.toString().toLower();
    if (const auto found = m_catalog.constFind(key); found != m_catalog.cend())
        return found->get();
    // An unknown name is kept too: a table made later changes the schema,
    // and what was kept goes with it.
    CatalogTable read = readTable(m_db, name, [this](QStringView other) { return catalogTable(other); });
    const auto table = read.columns.empty() ? nullptr : std::make_shared<const CatalogTable>(std::move(read));
    m_catalog.insert(key, table);
    if (table && table->partial)
        m_partialTables.append(key);
    return table.get();
}

void SqliteBackend::forgetPartialTables()
{
    for (const QString &key : std::as_const(m_partialTables))
        m_catalog.remove(key);
    m_partialTables.clear();
}

namespace {

// Characters of a UTF-8 text without the blanks at its end.
int widthOf(sqlite3_value *value)
{
    const auto *p = static_cast<const unsigned char *>(sqlite3_value_text(value));
    int bytes = sqlite3_value_bytes(value);
    while (bytes > 0 && p[bytes - 1] == ' ')
        --bytes;
    int chars = 0;
    for (int i = 0; i < bytes; ++i)
        chars += (p[i] & 0xC0) != 0x80;
    return chars;
}

} // namespace

void SqliteBackend::preUpdate(void *self, sqlite3 *db, int op, const char *dbName, const char *table, qint64, qint64)
{
    auto *me = static_cast<SqliteBackend *>(self);
    me->m_readCache.rowChanged(table);
    if (!me->m_watchWidths || op == SQLITE_DELETE || std::strcmp(dbName, "main") != 0)
        return;
    const auto found = me->m_widths.find(std::string_view(table));
    if (found == me->m_widths.end())
        return;
    for (const auto &[column, width] : found->second) {
        sqlite3_value *value = nullptr;
        if (sqlite3_preupdate_new(db, column, &value) != SQLITE_OK || !value
            || sqlite3_value_type(value) != SQLITE_TEXT || widthOf(value) <= width)
            continue;
        // A value that was already there (changed elsewhere in the row) is
        // not this statement's doing.
        sqlite3_value *old = nullptr;
        if (op == SQLITE_UPDATE && sqlite3_preupdate_old(db, column, &old) == SQLITE_OK && old
            && sqlite3_value_type(old) == SQLITE_TEXT && sqlite3_value_bytes(old) == sqlite3_value_bytes(value)
            && std::memcmp(sqlite3_value_text(old), sqlite3_value_text(value), sqlite3_value_bytes(value)) == 0)
            continue;
        me->m_tooLong = true;
        return;
    }
}

namespace {

// INSERT and UPDATE (also after WITH): the statements that write values
// and may run inside a savepoint (VACUUM, PRAGMA and the like may not).
bool writesValues(sqlite3_stmt *stmt)
{
    if (sqlite3_stmt_readonly(stmt))
        return false;
    const char *p = sqlite3_sql(stmt);
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '(')
        ++p;
    for (const char *word : {"INSERT", "UPDATE", "REPLACE", "WITH"}) {
        const size_t n = std::strlen(word);
        if (sqlite3_strnicmp(p, word, static_cast<int>(n)) == 0)
            return true;
    }
    return false;
}

} // namespace

int SqliteBackend::stepChecked(sqlite3_stmt *stmt, bool *tooLong, int *code, QString *message)
{
    *tooLong = false;
    const auto takeError = [&](int rc) {
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            *code = sqlite3_extended_errcode(m_db);
            *message = QString::fromUtf8(sqlite3_errmsg(m_db));
        }
    };
    if (!m_savepoint || !writesValues(stmt)) {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        takeError(rc);
        return rc;
    }
    if (m_widthsStale)
        loadWidths();
    // Outside a transaction the savepoint is the statement's transaction,
    // and its release the statement's commit.
    const bool ownTransaction = sqlite3_get_autocommit(m_db);
    const bool guarded = sqlite3_step(m_savepoint) == SQLITE_DONE;
    sqlite3_reset(m_savepoint);
    m_tooLong = false;
    m_watchWidths = guarded;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    m_watchWidths = false;
    takeError(rc);
    if (!guarded)
        return rc;
    // SQL Server checks the widths first: a value too long is the error,
    // whatever else the statement ran into.
    if (m_tooLong) {
        *tooLong = true;
        sqlite3_step(m_rollbackTo);
        sqlite3_reset(m_rollbackTo);
        m_readCache.dropAll();
    }
    const int released = sqlite3_step(m_release);
    if (released != SQLITE_DONE && ownTransaction && !sqlite3_get_autocommit(m_db)) {
        // A commit that cannot happen (readers it waited for past the
        // time-out) is the statement's failure: nothing of it stays, and the
        // lock it holds goes at once.
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
            rc = released;
            *code = sqlite3_extended_errcode(m_db);
            *message = QString::fromUtf8(sqlite3_errmsg(m_db));
        }
        sqlite3_reset(m_release);
        Errors ignored;
        execKept(m_rollback, "ROLLBACK", ignored);
        m_readCache.dropAll();
        return rc;
    }
    sqlite3_reset(m_release);
    return rc;
}

void SqliteBackend::close() noexcept
{
    detachCursors();
    m_readCache.detach();
    clearStatementCache();
    finalizeOwnStatements();
    m_batches.clear();
    m_batchChars = 0;
    m_insertShapes.clear();
    m_insertColumns.clear();
    m_schemaKnown = false;
    m_schemaInTransaction = false;
    m_functionNames.clear();
    m_functionArity.clear();
    m_functionsRead = false;
    // A new connection starts with SQL Server's defaults (DATEFORMAT dmy,
    // the program's own).
    m_session = SessionOptions{.transactions = &m_tranCount};
    if (m_db) {
        // Closing rolls back an open transaction.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_machineLock.reset();
    m_broken = false;
    m_holdLost = false;
    m_tranCount = 0;
    m_endedByEngine = false;
}

bool SqliteBackend::isOpen() const
{
    return m_db != nullptr || m_broken;
}

void SqliteBackend::breakLink()
{
    if (!m_db)
        return;
    detachCursors();
    m_readCache.detach();
    clearStatementCache();
    finalizeOwnStatements();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_broken = true;
    m_tranCount = 0;
    m_endedByEngine = false;
}

void SqliteBackend::requireLink(Errors &errs)
{
    // A statement of this thread waits inside the engine for another
    // program's lock, and this call comes from an event its wait lets run:
    // the engine is not entered again, and the waiting statement's error
    // list is left alone.
    if (insideLockWaitHook())
        throw DbError(kErrTimeout, QStringLiteral("Another statement waits for the database to be released; this one "
                                                  "was not run."));

    // Another machine took the file over (this one stopped renewing its
    // record in time): nothing more is written from here.
    if (m_db && m_machineLock && m_machineLock->lost()) {
        breakLink();
        m_holdLost = true;
        const ErrorItem e = holdLost(m_settings.sqliteFile);
        errs.add(e);
        throwItem(e);
    }
    if (m_broken) {
        const ErrorItem e = m_holdLost ? holdLost(m_settings.sqliteFile) : lostLink();
        errs.add(e);
        throwItem(e);
    }
    if (!m_db)
        throw DbError(kErrConnectionUnusable,
                      QStringLiteral("The connection cannot be used to perform this operation. It is either closed "
                                     "or invalid in this context."));
    armDeadline();
}

// A query's rows read one at a time into the caller's row.
class SqliteBackend::Cursor final : public RowCursor
{
public:
    Cursor(SqliteBackend *owner, const QString &sql, const Prepared &prepared)
        : m_owner(owner), m_sql(sql), m_stmt(prepared.stmt), m_kept(prepared.kept),
          m_reprepares(sqlite3_stmt_status(prepared.stmt, SQLITE_STMTSTATUS_REPREPARE, 0))
    {
        describe();
    }
    ~Cursor() override { end(); }
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    const std::vector<ColumnInfo> &columns() const override { return m_columns; }

    bool next(std::vector<Variant> &row, Errors &errs) override
    {
        if (!m_stmt) {
            if (m_lost)
                errs.add(lostLink());
            return false;
        }
        m_owner->armDeadline();
        const int before = errs.Count();
        const int rc = sqlite3_step(m_stmt);
        // Compiled again at its first step (another connection redefined a
        // view it reads): its columns are those of its new form.
        if (!m_typed && sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 0) != m_reprepares) {
            describe();
            m_row = nullptr;
        }
        if (rc == SQLITE_ROW) {
            // Values are compared with those of the row read before only
            // in the row that holds them.
            if (row.size() != m_columns.size() || row.data() != m_row) {
                row.assign(m_columns.size(), Variant());
                m_fromText.assign(m_columns.size(), 0);
                m_row = row.data();
            }
            for (size_t c = 0; c < m_columns.size(); ++c)
                readInto(m_stmt, static_cast<int>(c), m_kinds[c], m_owner->m_utf8, m_lastText[c], m_fromText[c], row[c]);
            typeUntyped(&row);
            return true;
        }
        if (rc == SQLITE_DONE)
            typeUntyped(nullptr);
        else
            m_owner->addEngineError(sqlite3_extended_errcode(m_owner->m_db), m_sql, errs);
        m_owner->noteLastError(errs, before);
        end();
        return false;
    }

    sqlite3_stmt *statement() const { return m_stmt; }
    // The statement cache let the statement go: it is the cursor's to end.
    void disown() { m_kept = false; }
    // The engine closes: the statement ends now, and the next read fails
    // as a lost connection.
    void detach() noexcept
    {
        if (m_stmt && !m_kept)
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_owner = nullptr;
        m_lost = true;
    }

private:
    void describe()
    {
        describeColumns(m_stmt, m_columns, m_kinds);
        m_lastText.assign(m_columns.size(), std::string());
        m_fromText.assign(m_columns.size(), 0);
    }
    // Columns of no declared type take theirs from the first row (a
    // result without rows: as a whole result without rows does).
    void typeUntyped(const std::vector<Variant> *first)
    {
        if (m_typed)
            return;
        m_typed = true;
        std::vector<std::vector<Variant>> rows;
        if (first)
            rows.push_back(*first);
        for (size_t c = 0; c < m_columns.size(); ++c) {
            if (m_kinds[c] == Kind::Auto)
                typeFromValues(m_columns[c], rows, c);
        }
    }
    void end() noexcept
    {
        if (m_stmt) {
            if (m_kept)
                release({m_stmt, true});
            else
                sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
        if (m_owner) {
            auto &open = m_owner->m_cursors;
            open.erase(std::remove(open.begin(), open.end(), this), open.end());
            m_owner = nullptr;
        }
    }

    SqliteBackend *m_owner;
    QString m_sql;
    sqlite3_stmt *m_stmt;
    bool m_kept;
    int m_reprepares;
    bool m_lost = false;
    bool m_typed = false;
    std::vector<ColumnInfo> m_columns;
    std::vector<Kind> m_kinds;
    std::vector<std::string> m_lastText;
    std::vector<char> m_fromText;
    const Variant *m_row = nullptr;
};

void SqliteBackend::finalizeOwnStatements() noexcept
{
    m_holdingRead = false;
    for (sqlite3_stmt **stmt :
         {&m_savepoint, &m_release, &m_rollbackTo, &m_begin, &m_commit, &m_rollback, &m_schemaRead}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
}

void SqliteBackend::clearStatementCache() noexcept
{
    for (sqlite3_stmt *stmt : std::as_const(m_statements)) {
        // A statement being walked becomes its cursor's own.
        if (Cursor *c = cursorOf(stmt))
            c->disown();
        else
            sqlite3_finalize(stmt);
    }
    m_statements.clear();
    m_readCache.forgetStatements();
}

void SqliteBackend::armDeadline()
{
    m_timedOut = false;
    if (m_commandTimeout > 0)
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(m_commandTimeout);
}

int SqliteBackend::progressCallback(void *self)
{
    auto *me = static_cast<SqliteBackend *>(self);
    if (std::chrono::steady_clock::now() > me->m_deadline) {
        me->m_timedOut = true;
        return 1;
    }
    return 0;
}

void SqliteBackend::setCommandTimeout(int seconds)
{
    m_commandTimeout = seconds < 0 ? 0 : seconds;
    if (!m_db)
        return;
    waitForLocks(m_db, &m_commandTimeout);
    if (m_commandTimeout > 0)
        sqlite3_progress_handler(m_db, 4096, &SqliteBackend::progressCallback, this);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

void SqliteBackend::setIsolationLevel(int level)
{
    m_isolationLevel = level;
    if (!m_db)
        return;
    Errors ignored;
    execPlain(level == adXactReadUncommitted ? "PRAGMA read_uncommitted = 1" : "PRAGMA read_uncommitted = 0", ignored);
}

void SqliteBackend::setDefaultDatabase(const QString &name, Errors &errs)
{
    requireLink(errs);
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return;
    const QFileInfo file(m_settings.sqliteFile);
    const QStringList known = {m_settings.database.trimmed(), m_settings.sqliteFile, file.fileName(),
                               file.completeBaseName(), QStringLiteral("main")};
    for (const QString &k : known) {
        if (!k.isEmpty() && k.compare(wanted, Qt::CaseInsensitive) == 0)
            return;
    }
    const ErrorItem e = item(kErrUnspecified,
                             QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.")
                                 .arg(wanted),
                             911, QStringLiteral("08004"));
    errs.add(e);
    throwItem(e);
}

void SqliteBackend::addEngineError(int code, const QString &sql, Errors &errs, const QString *message)
{
    // On a network drive: a write refused because this machine's hold on
    // the file ran out (its journal is not made then), or the link to the
    // file server failed (a read that failed on the way can make the engine
    // take the file for malformed), or because the file in its place is
    // another one (a takeover's copy) while the hold still counts by this
    // machine's clock.
    if (m_machineLock && code == SQLITE_READONLY_DBMOVED) {
        errs.add(fileReplaced(m_settings.sqliteFile));
        return;
    }
    if (m_machineLock
        && ((code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_CANTOPEN
            || ((code & 0xff) == SQLITE_CORRUPT && databaseFileUnreadable(m_db)))) {
        errs.add(m_machineLock->lost() ? holdLost(m_settings.sqliteFile)
                                       : networkIoError(m_settings.sqliteFile, code));
        return;
    }
    const QString text = message ? *message : QString::fromUtf8(sqlite3_errmsg(m_db));
    // A call with a count of arguments its function does not take: SQL
    // Server's error, by the function's own name.
    if (const QString function = wrongArgumentCountFunction(text); !function.isEmpty()) {
        readFunctions();
        const auto arity = m_functionArity.constFind(function.toLower());
        if (arity != m_functionArity.cend() && arity->second >= 0) {
            errs.add(wrongArgumentCount(function, arity->first, arity->second));
            return;
        }
    }
    ado::sqlite::addEngineError(errs, code, text, sql, QFileInfo(m_settings.sqliteFile).completeBaseName(),
                                m_columnsAdded, m_timedOut,
                                code == SQLITE_CONSTRAINT_UNIQUE ? createdUniqueIndex(m_db, text) : QString());
}

SqliteBackend::Prepared SqliteBackend::prepare(const QString &sql, Errors &errs, const QString &context, Keep keep)
{
    sqlite3_stmt *const cached = m_statements.value(sql);
    if (cached && !cursorOf(cached))
        return {cached, true};
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    m_readCache.beginPrepare();
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), static_cast<int>(utf8.size()),
                                      keep == Keep::Always ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &tail);
    if (rc != SQLITE_OK) {
        m_readCache.discarded();
        // What a CREATE, ALTER or DROP meets as the engine compiles it is
        // met as SQL Server runs it.
        m_prepareFailed = (sqlite3_extended_errcode(m_db) & 0xff) == SQLITE_ERROR && !changesSchema(sql);
        addEngineError(sqlite3_extended_errcode(m_db), context, errs);
        sqlite3_finalize(stmt);
        return {};
    }
    if (!stmt) {
        m_readCache.discarded();
        return {}; // blank or a comment only
    }
    const QByteArray rest = QByteArray(tail).trimmed();
    if (!rest.isEmpty() && rest != ";") {
        // One piece of a batch is one statement here; report a second one
        // rather than drop it.
        m_readCache.discarded();
        sqlite3_finalize(stmt);
        m_prepareFailed = !changesSchema(sql);
        errs.add(item(kErrCommandText, QStringLiteral("Incorrect syntax near ';'."), 102, QStringLiteral("42000")));
        return {};
    }
    // Changing statements of a script carry their values as literals and
    // rarely come again; queries and bound statements do.
    // The kept one is being walked by a cursor: this one is for once.
    if (cached || (keep == Keep::ReadOnly && !sqlite3_stmt_readonly(stmt))) {
        m_readCache.discarded();
        return {stmt, false};
    }
    if (m_statements.size() >= kStatementCacheSize)
        clearStatementCache();
    m_statements.insert(sql, stmt);
    m_readCache.kept(stmt);
    return {stmt, true};
}

void SqliteBackend::release(const Prepared &p)
{
    if (p.kept) {
        sqlite3_reset(p.stmt);
        sqlite3_clear_bindings(p.stmt);
    } else {
        sqlite3_finalize(p.stmt);
    }
}

bool SqliteBackend::execPlain(const char *sql, Errors &errs)
{
    armDeadline();
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        addEngineError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sql), errs);
        return false;
    }
    return true;
}

bool SqliteBackend::setJournalMode(const QString &file, Errors &errs)
{
    m_rollbackJournal = false;
    if (!m_machineLock)
        return execPlain("PRAGMA journal_mode = WAL", errs);

    armDeadline();
    QByteArray mode;
    const auto firstValue = [](void *out, int columns, char **values, char **) {
        if (columns > 0 && values[0])
            *static_cast<QByteArray *>(out) = QByteArray(values[0]).toLower();
        return 0;
    };
    char *err = nullptr;
    const int rc = sqlite3_exec(m_db, "PRAGMA journal_mode = DELETE", firstValue, &mode, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        addEngineError(sqlite3_extended_errcode(m_db), QStringLiteral("PRAGMA journal_mode = DELETE"), errs);
        return false;
    }
    // Left in WAL mode (another connection holds it): never run it so here.
    m_rollbackJournal = mode == "delete";
    if (mode != "delete") {
        errs.add(item(kErrUnspecified,
                      QStringLiteral("La base de datos está en una unidad de red y otra conexión la tiene abierta "
                                     "en modo WAL."),
                      0, QStringLiteral("HY000")));
        return false;
    }
    static QSet<QString> noted;
    if (!noted.contains(file)) {
        noted.insert(file);
        m_openNotice = QStringLiteral("La base de datos %1 está en una unidad de red: esta base se abre desde un "
                                      "equipo a la vez. Mientras este equipo la tenga abierta, los demás equipos no "
                                      "podrán abrirla. Para trabajar desde varios equipos a la vez, use SQL Server.")
                           .arg(file);
    }
    return true;
}

bool SqliteBackend::execKept(sqlite3_stmt *&stmt, const char *sql, Errors &errs)
{
    armDeadline();
    if (!stmt && sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        addEngineError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sql), errs);
        sqlite3_finalize(stmt);
        stmt = nullptr;
        return false;
    }
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        addEngineError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sql), errs);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

std::shared_ptr<const SqliteBackend::Batch> SqliteBackend::batchFor(const QString &sql)
{
    if (auto found = m_batches.value(sql))
        return found;
    const size_t hash = qHash(sql, size_t(1));
    size_t &seen = m_seenOnce[hash % m_seenOnce.size()];
    const bool keep = seen == hash;
    seen = hash;
    auto batch = std::make_shared<Batch>();
    if (endsInOpenComment(sql)) {
        batch->compileError = item(kErrCommandText, QStringLiteral("Missing end comment mark '*/'."), 113,
                                   QStringLiteral("42000"));
        return batch;
    }
    thread_local std::vector<std::vector<tsql::Token>> tokens;
    tokens.clear();
    const QStringList pieces = splitBatch(sql, &tokens);
    for (qsizetype i = 0; i < pieces.size() && batch->refused.isEmpty(); ++i) {
        batch->refused = serverOnlyWord(pieces[i], tokens[static_cast<size_t>(i)]);
        if (batch->refused.isEmpty())
            batch->refused = unsupportedStatement(pieces[i], tokens[static_cast<size_t>(i)]);
    }
    if (!batch->refused.isEmpty())
        return batch;
    batch->statements.reserve(static_cast<size_t>(pieces.size()));
    batch->bound.reserve(static_cast<size_t>(pieces.size()));
    const InsertColumns columns = [this](const QString &table) { return insertColumns(table); };
    bool missing = false;
    QStringList named;
    const Catalog catalog = [this, &missing, &named](QStringView name) {
        const CatalogTable *table = catalogTable(name);
        missing = missing || !table;
        named << name.toString().toLower();
        return table;
    };
    thread_local std::vector<char> texts;
    // The date format each statement is read under: a SET DATEFORMAT of the
    // text holds for the statements after it.
    dates::Order order = m_session.dateFormat;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &piece = pieces[i];
        const std::vector<tsql::Token> &own = tokens[static_cast<size_t>(i)];
        // An INSERT of one row of plain literals: one whose text is the same
        // but for its literals was rewritten already.
        std::optional<BoundInsert> literals = insertLiteralsBound(piece, &own, &texts);
        if (literals) {
            const auto shape = m_insertShapes.constFind(literals->sql);
            if (shape != m_insertShapes.constEnd()) {
                // A refused date, or a number its column does not take as
                // it is, leaves the statement to the rewrite, which converts
                // it or makes it raise the error.
                if (datesAsRewritten(literals->values, texts, shape->valueKinds, order)
                    && numbersAsRewritten(literals->values, texts, shape->valueTypes)) {
                    literals->sql = shape->sql;
                    batch->statements.push_back(*shape);
                    batch->bound.push_back(std::move(literals));
                    batch->namesMissing.push_back(0);
                    batch->names.push_back({QStringLiteral("*")});
                    batch->changes.emplace_back();
                    continue;
                }
            }
        }
        forgetPartialTables();
        missing = false;
        named.clear();
        Rewrite r = rewriteStatement(piece, columns, own, catalog, m_functions, order);
        order = dateFormatAfter(r, order);
        if (r.kind == Rewrite::Kind::Refused && missing && hangsOnTypes(r.error)) {
            // A statement naming a table the database does not hold yet is
            // compiled when it runs, as SQL Server resolves names: by then
            // an earlier statement may have made the table.
            if (batch->pieces.isEmpty())
                batch->pieces = pieces;
            batch->bound.emplace_back();
            batch->namesMissing.push_back(1);
            batch->names.push_back(named);
            batch->changes.push_back(changedTable(piece, own));
            batch->statements.push_back(std::move(r));
            continue;
        }
        if (r.kind == Rewrite::Kind::Refused) {
            batch->compileError = refusal(r, "Nothing of the text was run.");
            batch->statements.clear();
            batch->bound.clear();
            batch->namesMissing.clear();
            batch->names.clear();
            batch->changes.clear();
            batch->pieces.clear();
            return batch;
        }
        if (!r.keyedTable.isEmpty() && batch->refused.isEmpty())
            batch->refused = keyedUpdateRefusal(r.keyedTable);
        if (batch->pieces.isEmpty() && (changesSchema(piece) || !r.prelude.isEmpty()))
            batch->pieces = pieces;
        // A statement the rewrite left as it was keeps its tokens.
        const bool unchanged = r.sql.constData() == piece.constData() && r.sql.size() == piece.size();
        std::optional<BoundInsert> bound = r.kind == Rewrite::Kind::Statement && r.after.isEmpty()
                                               ? literalsBound(r.sql, unchanged ? &own : nullptr)
                                               : std::nullopt;
        if (literals && bound) {
            // The shape is kept when its values come out as the rewrite
            // gave them; the bound text it runs does not hold them.
            QString shape = std::move(literals->sql);
            if (datesAsRewritten(literals->values, texts, r.valueKinds, order) && literals->values == bound->values) {
                if (m_insertShapes.size() >= kInsertShapes)
                    m_insertShapes.clear();
                Rewrite kept = r;
                kept.sql = bound->sql;
                m_insertShapes.insert(std::move(shape), std::move(kept));
            }
        }
        batch->bound.push_back(std::move(bound));
        batch->namesMissing.push_back(missing ? 1 : 0);
        batch->names.push_back(named);
        batch->changes.push_back(changedTable(piece, own));
        batch->statements.push_back(std::move(r));
    }
    // A place for a value that the text leaves without one: nothing runs,
    // rather than NULL where the value should be.
    if (std::any_of(batch->statements.begin(), batch->statements.end(),
                    [](const Rewrite &r) { return r.placeholders > 0; }))
        batch->compileError = item(kErrParameterMissing,
                                   QStringLiteral("No value given for one or more required parameters."), 0,
                                   QStringLiteral("07002"));
    // SQL Server compiles a batch whole: a compile error anywhere runs
    // nothing of it. A text of one statement fails at its own start.
    if (batch->statements.size() > 1 && !batch->compileError)
        batch->compileError = compileError(*batch);
    if (batch->compileError || !batch->refused.isEmpty()) {
        batch->statements.clear();
        batch->bound.clear();
        batch->namesMissing.clear();
        batch->names.clear();
        batch->changes.clear();
        batch->pieces.clear();
    }
    if (!keep)
        return batch;
    if (m_batches.size() >= kBatchCacheSize || m_batchChars + sql.size() > kBatchCacheChars) {
        m_batches.clear();
        m_batchChars = 0;
    }
    m_batches.insert(sql, batch);
    m_batchChars += sql.size();
    return batch;
}

namespace {

// The engine meets the table of an ALTER TABLE before it reads the rest of
// the statement: for a table that is not there (yet) the syntax is read on
// a private database that holds an empty table of that name. The syntax
// error found there, else `missing` as it was.
QString alterSyntax(const QByteArray &text, const QString &missing)
{
    static const QRegularExpression alter(QStringLiteral("^\\s*ALTER\\s+TABLE\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!alter.match(withoutLeadingComments(QString::fromUtf8(text))).hasMatch())
        return missing;
    QString name = missing.mid(int(qstrlen("no such table: ")));
    if (name.startsWith(QLatin1String("main."), Qt::CaseInsensitive))
        name = name.mid(5);
    sqlite3 *db = nullptr;
    QString out = missing;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        const QByteArray create = QStringLiteral("CREATE TABLE \"%1\" (rc_column)")
                                      .arg(name.replace(QLatin1Char('"'), QLatin1String("\"\"")))
                                      .toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            if (isSyntaxError(message))
                out = message;
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return out;
}

} // namespace

std::optional<ErrorItem> SqliteBackend::compiles(const QString &text, bool syntaxOnly)
{
    // A statement the engine keeps compiled compiled already.
    if (text.isEmpty() || m_statements.contains(text))
        return std::nullopt;
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), 0, &stmt, &tail);
    if (rc == SQLITE_OK) {
        const QByteArray rest = QByteArray(tail).trimmed();
        sqlite3_finalize(stmt);
        if (rest.isEmpty() || rest == ";")
            return std::nullopt;
        // Two statements in one: as prepare() reports it when it runs.
        return item(kErrCommandText, QStringLiteral("Incorrect syntax near ';'."), 102, QStringLiteral("42000"));
    }
    const int code = sqlite3_extended_errcode(m_db);
    QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    if ((code & 0xff) == SQLITE_ERROR && message.startsWith(QLatin1String("no such table: ")))
        message = alterSyntax(utf8, message);
    // A lock or the disk is met as the statement runs; so is a table that
    // is not there yet (SQL Server compiles such a statement when it runs)
    // and what a CREATE, ALTER or DROP names.
    if ((code & 0xff) != SQLITE_ERROR)
        return std::nullopt;
    if (!isSyntaxError(message) && (syntaxOnly || message.startsWith(QLatin1String("no such table: "))))
        return std::nullopt;
    Errors errs;
    addEngineError(code, text, errs, &message);
    return errs[0];
}

std::optional<ErrorItem> SqliteBackend::compileError(const Batch &batch)
{
    bool deferred = false;     // a statement names a table that is not there yet
    bool schemaBefore = false; // a statement before this one changes the schema
    // The tables the statements before make or change ("*": any).
    QStringList changed;
    for (size_t i = 0; i < batch.statements.size(); ++i) {
        const Rewrite &r = batch.statements[i];
        std::optional<ErrorItem> error;
        // A statement naming a table that one before it makes or changes
        // is compiled as it runs, by the table as it is then (its syntax
        // alone is checked now).
        const bool later = !changed.isEmpty()
                           && (changed.contains(QStringLiteral("*")) || batch.names[i].contains(QStringLiteral("*"))
                               || std::any_of(batch.names[i].begin(), batch.names[i].end(),
                                              [&changed](const QString &name) { return changed.contains(name); }));
        // An INSERT the rewrite gave its column list fails as one without.
        m_columnsAdded = r.columnsAdded;
        switch (r.kind) {
        case Rewrite::Kind::Statement:
            // A statement that runs with its literals bound is checked as
            // it runs: the same statement with other values (each line's
            // own DELETE) is the text the engine keeps compiled already.
            if (r.prelude.isEmpty() && r.after.isEmpty() && batch.bound[i]) {
                error = compiles(batch.bound[i]->sql, later);
                break;
            }
            error = compiles(r.prelude, true);
            // SELECT ... INTO: its SELECT is compiled against the tables it
            // reads, though the table it makes is not there yet.
            if (!error && !r.into.isEmpty() && r.sql.startsWith(r.into))
                error = compiles(r.sql.mid(r.into.size()), later);
            if (!error)
                error = compiles(r.sql, later || !r.into.isEmpty() || (r.prelude.isEmpty() && changesSchema(r.sql)));
            // What follows a column it adds (rows emptied of its default)
            // names the column not there yet.
            for (bool made = changesSchema(r.sql); const QString &after : r.after) {
                made = made || changesSchema(after);
                if (!error)
                    error = compiles(after, later || made);
            }
            break;
        case Rewrite::Kind::IfExists:
        case Rewrite::Kind::IfNotExists:
            error = compiles(r.condition, later);
            if (!error)
                error = compiles(r.sql, later || changesSchema(r.sql));
            break;
        case Rewrite::Kind::DropConstraint:
            // What the table defines now, when nothing before changes it.
            if (!schemaBefore) {
                Errors ignored;
                if (definesConstraint(r.condition, r.sql, ignored).value_or(false))
                    error = constraintRefusal(r, "Nothing of the text was run.");
            }
            break;
        default:
            break;
        }
        m_columnsAdded = false;
        if (error)
            return error;
        deferred = deferred || batch.namesMissing[i];
        if (!batch.changes[i].isEmpty()) {
            schemaBefore = true;
            changed << batch.changes[i];
        }
    }
    return deferred && schemaBefore && !batch.pieces.isEmpty() ? untypedAfterMade(batch) : std::nullopt;
}

namespace {

// CREATE [TEMP] TABLE or ALTER TABLE, as the engine writes them.
bool makesTable(const QString &sql)
{
    static const QRegularExpression table(QStringLiteral("^\\s*(CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?|ALTER\\s+)TABLE\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return table.match(withoutLeadingComments(sql)).hasMatch();
}

} // namespace

std::optional<ErrorItem> SqliteBackend::untypedAfterMade(const Batch &batch)
{
    if (!m_syntaxDb) {
        if (sqlite3_open_v2(":memory:", &m_syntaxDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK
            || registerExtensions(m_syntaxDb, &m_session) != SQLITE_OK) {
            // Not to be had: each statement meets its own refusal as it runs.
            sqlite3_close_v2(m_syntaxDb);
            m_syntaxDb = nullptr;
            return std::nullopt;
        }
    }
    if (sqlite3_exec(m_syntaxDb, "SAVEPOINT rc_made", nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<ErrorItem> error;
    std::deque<CatalogTable> made;
    bool any = false;
    dates::Order order = m_session.dateFormat;
    for (size_t i = 0; i < batch.statements.size() && !error; ++i) {
        const Rewrite &r = batch.statements[i];
        order = dateFormatAfter(r, order);
        if (!batch.namesMissing[i] || !any) {
            // The tables it makes, as it makes them (a failure is met as it runs).
            if (r.kind == Rewrite::Kind::Statement || r.kind == Rewrite::Kind::IfNotExists) {
                for (const QString &text : QStringList{r.prelude, r.sql} + r.after) {
                    if (makesTable(text)
                        && sqlite3_exec(m_syntaxDb, text.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                        any = true;
                }
            }
            continue;
        }
        // Typed by the database's tables and those made before it.
        bool missing = false;
        const Catalog both = [this, &made, &missing](QStringView name) -> const CatalogTable * {
            if (const CatalogTable *table = catalogTable(name))
                return table;
            CatalogTable read = readTable(m_syntaxDb, name);
            if (read.columns.empty()) {
                missing = true;
                return nullptr;
            }
            made.push_back(std::move(read));
            return &made.back();
        };
        forgetPartialTables();
        const Rewrite again = rewriteStatement(batch.pieces[qsizetype(i)], {}, both, m_functions, order);
        if (again.kind == Rewrite::Kind::Refused && again.error == 0 && !missing)
            error = refusal(again, "Nothing of the text was run.");
    }
    sqlite3_exec(m_syntaxDb, "ROLLBACK TO rc_made; RELEASE rc_made", nullptr, nullptr, nullptr);
    forgetPartialTables();
    return error;
}

std::optional<bool> SqliteBackend::definesConstraint(const QString &table, const QString &constraint, Errors &errs)
{
    sqlite3_stmt *stmt = nullptr;
    std::optional<QString> definition;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT name, sql FROM sqlite_schema WHERE type = 'table' UNION ALL "
                           "SELECT name, sql FROM sqlite_temp_schema WHERE type = 'table'",
                           -1, &stmt, nullptr)
        == SQLITE_OK) {
        while (!definition && sqlite3_step(stmt) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            if (name.compare(table, Qt::CaseInsensitive) == 0)
                definition = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        }
    }
    sqlite3_finalize(stmt);
    if (!definition) {
        errs.add(item(kErrCommandText,
                      QStringLiteral("Cannot find the object \"%1\" because it does not exist or you do not have "
                                     "permissions.")
                          .arg(table),
                      4902, QStringLiteral("42S02")));
        return std::nullopt;
    }
    // CONSTRAINT and its name as the definition's own words say them: not
    // in a comment, a default's text or a longer name.
    std::vector<tsql::Token> tokens;
    tsql::tokenize(*definition, tokens);
    bool afterConstraint = false;
    for (const tsql::Token &t : tokens) {
        if (!tsql::isSignificant(t.type))
            continue;
        if (afterConstraint) {
            QStringView name = QStringView(*definition).mid(t.pos, t.len);
            if (t.type == tsql::TokenType::Bracketed || t.type == tsql::TokenType::Quoted)
                name = name.mid(1, name.size() - 2);
            if ((t.type == tsql::TokenType::Word || t.type == tsql::TokenType::Bracketed
                 || t.type == tsql::TokenType::Quoted)
                && name.compare(constraint, Qt::CaseInsensitive) == 0)
                return true;
        }
        afterConstraint = t.is(tsql::Keyword::Constraint);
    }
    return false;
}

bool SqliteBackend::endsText(const ErrorItem &first, bool compiledAsItRan)
{
    if (m_session.xactAbort || isConversionError(first.nativeError)) {
        if (m_tranCount > 0) {
            Errors ignored;
            execKept(m_rollback, "ROLLBACK", ignored);
            rolledBack();
            // The caller's ROLLBACK after the text finds what it asks for.
            m_endedByEngine = true;
        }
        return true;
    }
    return compiledAsItRan || first.nativeError == 208;
}

void SqliteBackend::applySessionOption(const Rewrite &r)
{
    const bool on = r.condition.compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
    const dates::Order order = dateFormatAfter(r, m_session.dateFormat);
    if (r.sql == QLatin1String("XACT_ABORT")) {
        m_session.xactAbort = on;
        return;
    }
    if (r.sql == QLatin1String("CONCAT_NULL_YIELDS_NULL"))
        m_session.concatNullYieldsNull = on;
    else if (r.sql == QLatin1String("DATEFIRST"))
        m_session.dateFirst = r.condition.toInt();
    else if (r.sql == QLatin1String("LANGUAGE"))
        m_session.dateFirst = order == dates::Order::Mdy ? 7 : 1; // us_english, british
    if (order != m_session.dateFormat) {
        m_session.dateFormat = order;
        // What was rewritten read its dates under the format before.
        m_batches.clear();
        m_batchChars = 0;
        m_insertShapes.clear();
    }
    // Kept results may answer otherwise now.
    m_readCache.dropAll();
}

ExecResult SqliteBackend::execute(const QString &sql, Errors &errs)
{
    requireLink(errs);
    const HeldRead held(this);
    const int before = errs.Count();
    std::shared_ptr<const Batch> batch;
    size_t first = 0;
    if (m_rollbackJournal && m_tranCount == 0 && opensTransaction(sql)) {
        // With the rollback journal every lock on the file reads it again (a
        // round trip on a network drive): the schema's version is read
        // inside the text's own transaction, which takes the lock anyway.
        if (!runTransactionStatement(Rewrite::Kind::BeginTransaction, errs)) {
            throwIfNew(errs, before);
            return {};
        }
        followSchema();
        batch = batchFor(sql);
        first = 1;
        if (!batch->refused.isEmpty() || batch->statements.empty()
            || batch->statements.front().kind != Rewrite::Kind::BeginTransaction) {
            // Not the text it looked like: it runs from its start.
            Errors ignored;
            runTransactionStatement(Rewrite::Kind::RollbackTransaction, ignored);
            first = 0;
        }
    } else {
        // With the rollback journal the read of the version is held open
        // for the text's reads to join.
        followSchema(true);
        batch = batchFor(sql);
    }
    if (!batch->refused.isEmpty()) {
        // As a server refuses a batch it cannot compile: before any of it runs.
        errs.add(item(kErrCommandText,
                      QStringLiteral("The embedded database cannot run %1: nothing of the text was run.")
                          .arg(batch->refused),
                      0, QStringLiteral("42000")));
        noteLastError(errs, before);
        throwIfNew(errs, before);
    }
    if (batch->compileError) {
        errs.add(*batch->compileError);
        noteLastError(errs, before);
        throwIfNew(errs, before);
    }
    ExecResult out;
    bool haveResult = false;
    bool batchEnded = false;
    const quint64 schemaChanges = m_schemaChanges;
    for (size_t i = first; i < batch->statements.size() && !batchEnded; ++i) {
        const Rewrite *statement = &batch->statements[i];
        const std::optional<BoundInsert> *boundValues = &batch->bound[i];
        if (statement->kind != Rewrite::Kind::RollbackTransaction)
            m_endedByEngine = false;
        const int statementErrors = errs.Count();
        const bool inTransaction = m_tranCount > 0;
        // The statement failed as it was compiled (as it ran): its error
        // ends the text as SQL Server's compile error of a statement it
        // compiles when it runs ends its batch.
        bool compileFailed = false;
        m_prepareFailed = false;
        Rewrite again;
        const std::optional<BoundInsert> unbound;
        if ((m_schemaChanges != schemaChanges || statement->kind == Rewrite::Kind::Refused)
            && !batch->pieces.isEmpty()) {
            // An earlier statement made or changed a table, or this one
            // named a table that was not there: it is typed by the tables
            // as they are now.
            forgetPartialTables();
            QString missing;
            again = rewriteStatement(
                batch->pieces[qsizetype(i)], [this](const QString &table) { return insertColumns(table); },
                [this, &missing](QStringView name) {
                    const CatalogTable *table = catalogTable(name);
                    if (!table && missing.isEmpty())
                        missing = name.toString();
                    return table;
                },
                m_functions, m_session.dateFormat);
            if (again.kind == Rewrite::Kind::Refused) {
                compileFailed = true;
                if (!missing.isEmpty() && hangsOnTypes(again.error))
                    errs.add(item(kErrNoSuchTable, QStringLiteral("Invalid object name '%1'.").arg(missing), 208,
                                  QStringLiteral("42S02")));
                else
                    errs.add(refusal(again, "The statement was not run."));
            } else if (const QString why = again.keyedTable.isEmpty() ? QString() : keyedUpdateRefusal(again.keyedTable);
                       !why.isEmpty()) {
                compileFailed = true;
                again.kind = Rewrite::Kind::Refused;
                errs.add(item(kErrCommandText,
                              QStringLiteral("The embedded database cannot run %1: the statement was not run.").arg(why),
                              0, QStringLiteral("42000")));
            }
            statement = &again;
            boundValues = &unbound;
        }
        const Rewrite &r = *statement;
        switch (r.kind) {
        case Rewrite::Kind::NoOp:
        case Rewrite::Kind::Refused: // the whole text was refused above, or this statement as it ran
            break;
        case Rewrite::Kind::BeginTransaction:
            // The statements after a BEGIN that did not open its
            // transaction (another writer kept the lock past the time-out)
            // would each commit on their own: the batch ends here.
            batchEnded = !runTransactionStatement(r.kind, errs);
            break;
        case Rewrite::Kind::CommitTransaction:
        case Rewrite::Kind::RollbackTransaction:
            runTransactionStatement(r.kind, errs);
            break;
        case Rewrite::Kind::SessionOption:
            applySessionOption(r);
            break;
        case Rewrite::Kind::IfExists:
        case Rewrite::Kind::IfNotExists: {
            bool exists = false;
            if (runCondition(r.condition, exists, errs) && exists == (r.kind == Rewrite::Kind::IfExists)) {
                m_columnsAdded = r.columnsAdded;
                if (!r.keyed.isEmpty())
                    runKeyedUpdate(r, unbound, out, haveResult, errs);
                else if (!r.prelude.isEmpty() || !r.after.isEmpty())
                    runCompound(r, out, haveResult, errs);
                else
                    runStatement(r.sql, out, haveResult, errs);
                m_columnsAdded = false;
                if (changesSchema(r.sql))
                    schemaChanged();
            }
            break;
        }
        case Rewrite::Kind::DropConstraint:
            if (definesConstraint(r.condition, r.sql, errs).value_or(false)) {
                errs.add(constraintRefusal(r, "The statement was not run."));
                compileFailed = true; // the engine's refusal: nothing after it runs
            }
            break;
        case Rewrite::Kind::Statement:
            m_columnsAdded = r.columnsAdded;
            if (!r.keyed.isEmpty())
                runKeyedUpdate(r, *boundValues, out, haveResult, errs);
            else if (!r.prelude.isEmpty() || !r.after.isEmpty())
                runCompound(r, out, haveResult, errs);
            else if (const std::optional<BoundInsert> &bound = *boundValues)
                runStatement(bound->sql, out, haveResult, errs, &bound->values);
            else
                runStatement(r.sql, out, haveResult, errs);
            m_columnsAdded = false;
            if (changesSchema(r.sql))
                schemaChanged();
            break;
        }
        noteLastError(errs, statementErrors);
        if ((syncTransactionState() || m_endedByEngine) && inTransaction) {
            // When the engine itself ended the caller's transaction, the
            // statements after would each commit on their own: the text ends.
            addTransactionEnded(errs);
            batchEnded = true;
        } else if (errs.Count() > statementErrors
                   && endsText(errs[statementErrors], compileFailed || m_prepareFailed)) {
            // SQL Server's batch ends at this error: nothing after it runs.
            batchEnded = true;
        }
    }
    throwIfNew(errs, before);
    return out;
}

SqliteBackend::Cursor *SqliteBackend::cursorOf(sqlite3_stmt *stmt) const
{
    for (Cursor *c : m_cursors) {
        if (c->statement() == stmt)
            return c;
    }
    return nullptr;
}

void SqliteBackend::detachCursors() noexcept
{
    for (Cursor *c : m_cursors)
        c->detach();
    m_cursors.clear();
}

std::unique_ptr<RowCursor> SqliteBackend::openCursor(const QString &sql, Errors &errs)
{
    requireLink(errs);
    m_endedByEngine = false;
    followSchema();
    const std::shared_ptr<const Batch> batch = batchFor(sql);
    // One query, as execute() would run it; any other text is run whole.
    if (batch->statements.size() != 1 || batch->bound.front())
        return nullptr;
    const Rewrite &r = batch->statements.front();
    if (r.kind != Rewrite::Kind::Statement || r.columnsAdded)
        return nullptr;
    const int before = errs.Count();
    const Prepared prepared = prepare(r.sql, errs, r.sql, Keep::ReadOnly);
    if (!prepared) {
        noteLastError(errs, before);
        throwIfNew(errs, before);
        return nullptr;
    }
    if (!sqlite3_stmt_readonly(prepared.stmt) || sqlite3_column_count(prepared.stmt) == 0) {
        release(prepared);
        return nullptr;
    }
    auto cursor = std::make_unique<Cursor>(this, r.sql, prepared);
    m_cursors.push_back(cursor.get());
    return cursor;
}

bool SqliteBackend::runCondition(const QString &sql, bool &exists, Errors &errs)
{
    const Prepared preparedStmt = prepare(sql, errs, sql, Keep::ReadOnly);
    if (!preparedStmt)
        return false;
    sqlite3_stmt *stmt = preparedStmt.stmt;
    armDeadline();
    const int rc = sqlite3_step(stmt);
    exists = rc == SQLITE_ROW;
    const bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (!ok)
        addEngineError(sqlite3_extended_errcode(m_db), sql, errs);
    release(preparedStmt);
    return ok;
}

bool SqliteBackend::runStatement(const QString &sql, ExecResult &out, bool &haveResult, Errors &errs,
                                 const std::vector<Variant> *values)
{
    if (!values && !haveResult) {
        if (std::optional<ResultSet> kept = m_readCache.find(sql)) {
            out.firstResult = std::move(kept);
            haveResult = true;
            return true;
        }
    }
    const Prepared preparedStmt = prepare(sql, errs, sql, values ? Keep::Always : Keep::ReadOnly);
    if (!preparedStmt)
        return false;
    sqlite3_stmt *stmt = preparedStmt.stmt;
    if (!sqlite3_stmt_readonly(stmt))
        endHeldRead(); // a write waits for the lock it needs as usual
    if (values)
        bindValues(stmt, *values);
    armDeadline();
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(m_db);
    const int columns = sqlite3_column_count(stmt);
    int rc;
    int failure = SQLITE_OK;
    QString failureText;
    if (columns > 0 && !haveResult) {
        // A result read with bound values is not the text's own.
        const bool keep = preparedStmt.kept && !values;
        if (keep)
            m_readCache.beginQuery(stmt);
        rc = sqlite3_step(stmt);
        if (keep)
            m_readCache.firstStepDone(stmt);
        // Described after the first step: a statement compiled again there
        // (another connection redefined a view it reads) has the columns of
        // its new form.
        ResultSet rs;
        std::vector<Kind> kinds;
        describeColumns(stmt, rs.columns, kinds);
        const int read = static_cast<int>(rs.columns.size());
        // Codes, names and dates repeat from row to row in most results: a
        // text equal to the previous row's shares its value.
        std::vector<std::string> lastText(static_cast<size_t>(read));
        std::vector<char> fromText(static_cast<size_t>(read), 0);
        std::vector<Variant> lastValue(static_cast<size_t>(read));
        for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
            std::vector<Variant> row;
            row.reserve(static_cast<size_t>(read));
            for (int i = 0; i < read; ++i) {
                const auto c = static_cast<size_t>(i);
                readInto(stmt, i, kinds[c], m_utf8, lastText[c], fromText[c], lastValue[c]);
                row.push_back(lastValue[c]);
            }
            rs.rows.push_back(std::move(row));
        }
        if (rc == SQLITE_DONE) {
            for (int i = 0; i < read; ++i) {
                if (kinds[static_cast<size_t>(i)] == Kind::Auto)
                    typeFromValues(rs.columns[static_cast<size_t>(i)], rs.rows, static_cast<size_t>(i));
            }
            if (keep)
                m_readCache.store(sql, stmt, rs);
            out.firstResult = std::move(rs);
            haveResult = true;
        } else {
            // Taken before the read ends: ending it resets the engine's
            // last error.
            failure = sqlite3_extended_errcode(m_db);
            failureText = QString::fromUtf8(sqlite3_errmsg(m_db));
        }
        if (keep)
            m_readCache.endQuery();
    } else {
        bool tooLong = false;
        int code = SQLITE_OK;
        QString message;
        const quint64 rowsSeen = m_readCache.rowChanges();
        rc = stepChecked(stmt, &tooLong, &code, &message);
        // Rows changed where the row hook did not see them: no kept result
        // can be trusted.
        if (sqlite3_total_changes64(m_db) != changesBefore && m_readCache.rowChanges() == rowsSeen)
            m_readCache.dropAll();
        if (tooLong || rc != SQLITE_DONE) {
            if (tooLong)
                addTruncation(errs);
            else
                addEngineError(code, sql, errs, &message);
            release(preparedStmt);
            return false;
        }
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        addEngineError(failure, sql, errs, &failureText);
    else if (sqlite3_total_changes64(m_db) != changesBefore && columns == 0)
        out.recordsAffected += sqlite3_changes64(m_db);
    release(preparedStmt);
    return ok;
}

qint64 SqliteBackend::executeBound(const QString &sql, const std::vector<Variant> &values, Errors &errs)
{
    requireLink(errs);
    m_endedByEngine = false;
    followSchema();
    const int before = errs.Count();
    // A value for a date or a number column is what SQL Server stores for it.
    std::vector<Variant> bound = values;
    forgetPartialTables();
    const Rewrite r = rewriteStatement(sql, {}, [this](QStringView name) { return catalogTable(name); }, m_functions,
                                       m_session.dateFormat);
    if (!boundDates(bound, r.parameterKinds, errs, m_session.dateFormat)
        || !boundNumbers(bound, r.parameterTypes, errs))
        throwIfNew(errs, before);
    const Prepared preparedStmt = prepare(sql, errs, sql);
    sqlite3_stmt *stmt = preparedStmt.stmt;
    qint64 changed = 0;
    if (stmt) {
        bindValues(stmt, bound);
        armDeadline();
        const sqlite3_int64 changesBefore = sqlite3_total_changes64(m_db);
        bool tooLong = false;
        int code = SQLITE_OK;
        QString message;
        const quint64 rowsSeen = m_readCache.rowChanges();
        const int rc = stepChecked(stmt, &tooLong, &code, &message);
        if (sqlite3_total_changes64(m_db) != changesBefore && m_readCache.rowChanges() == rowsSeen)
            m_readCache.dropAll();
        if (tooLong)
            addTruncation(errs);
        else if (rc != SQLITE_DONE)
            addEngineError(code, sql, errs, &message);
        else if (sqlite3_total_changes64(m_db) != changesBefore)
            changed = sqlite3_changes64(m_db);
        release(preparedStmt);
    }
    // A conversion error, or any under XACT_ABORT, rolls the transaction back.
    if (!syncTransactionState() && errs.Count() > before)
        endsText(errs[before], false);
    noteLastError(errs, before);
    throwIfNew(errs, before);
    return changed;
}

ResultSet SqliteBackend::queryBound(const QString &sql, const std::vector<Variant> &values, Errors &errs)
{
    requireLink(errs);
    m_endedByEngine = false;
    const HeldRead held(this);
    followSchema(true); // the date columns of the rewrite follow the tables
    const int before = errs.Count();
    forgetPartialTables();
    const Rewrite r = rewriteStatement(sql, {}, [this](QStringView name) { return catalogTable(name); }, m_functions,
                                       m_session.dateFormat);
    std::vector<Variant> bound = values;
    if (!boundDates(bound, r.parameterKinds, errs, m_session.dateFormat)
        || !boundNumbers(bound, r.parameterTypes, errs))
        throwIfNew(errs, before);
    ExecResult out;
    bool haveResult = false;
    if (r.kind == Rewrite::Kind::Statement)
        runStatement(r.sql, out, haveResult, errs, &bound);
    else if (r.kind == Rewrite::Kind::Refused)
        errs.add(refusal(r, "The query was not run."));
    else
        errs.add(item(kErrCommandText, QStringLiteral("A bound query must be one SELECT statement."), 102,
                      QStringLiteral("42000")));
    if (!syncTransactionState() && errs.Count() > before)
        endsText(errs[before], false);
    noteLastError(errs, before);
    throwIfNew(errs, before);
    return out.firstResult ? std::move(*out.firstResult) : ResultSet();
}

} // namespace ado::sqlite

namespace ado {

std::unique_ptr<Backend> makeSqliteBackend()
{
    return std::make_unique<sqlite::SqliteBackend>();
}

} // namespace ado

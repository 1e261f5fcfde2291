#include "platform/db/recordset.h"

#include "platform/db/backend.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace ado {

namespace {

constexpr qint32 kErrArgument = 3001;

[[noreturn]] void raise(qint32 number, const char *description)
{
    throw DbError(number, QString::fromLatin1(description));
}

[[noreturn]] void raiseClosed()
{
    raise(kErrConnectionClosed, "Operation is not allowed when the object is closed.");
}

[[noreturn]] void raiseNoCurrentRecord()
{
    raise(kErrNoCurrentRecord,
          "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
          "current record.");
}

[[noreturn]] void raiseNotUpdatable()
{
    raise(kErrUnspecified, "Insufficient base table information for updating or refreshing.");
}

[[noreturn]] void raiseNoKey()
{
    raise(kErrUnspecified, "Insufficient key column information for updating or refreshing.");
}

[[noreturn]] void raiseOpen()
{
    raise(kErrConnectionOpen, "Operation is not allowed when the object is open.");
}

[[noreturn]] void raiseReadOnly()
{
    raise(kErrReadOnly, "Current Recordset does not support updating. This may be a limitation of the provider, "
                        "or of the selected locktype.");
}

[[noreturn]] void raiseUnusable()
{
    raise(kErrConnectionUnusable, "The connection cannot be used to perform this operation. It is either closed "
                                  "or invalid in this context.");
}

[[noreturn]] void raiseItemNotFound()
{
    raise(kErrItemNotFound, "Item cannot be found in the collection corresponding to the requested name or "
                            "ordinal.");
}

QString quoteName(const QString &name)
{
    QString q = name;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

// Hash of a name folded to one letter case, without building a new string:
// fields are looked up by name for every value read.
size_t foldedNameHash(QStringView name)
{
    size_t h = 1469598103934665603ULL;
    for (const QChar c : name) {
        char16_t u = c.unicode();
        if (u < 0x80) {
            if (u >= 'A' && u <= 'Z')
                u = static_cast<char16_t>(u + 32);
        } else {
            u = c.toCaseFolded().unicode();
        }
        h = (h ^ u) * 1099511628211ULL;
    }
    return h;
}

struct Recordset::Data
{
    // Made when first asked for: a closed recordset has a connection of
    // its own, which most never use.
    std::optional<Connection> connection;
    Connection &conn()
    {
        if (!connection)
            connection.emplace();
        return *connection;
    }
    QString source;
    ResultSet result;
    int state = adStateClosed;
    qint64 pos = 0; // -1: BOF; rows: EOF
    int cursorType = adOpenForwardOnly;
    int lockType = adLockReadOnly;
    std::vector<std::pair<size_t, int>> index; // folded name hash, column
    // Names already looked up, by the identity of the caller's text: the
    // same buffer is the same name while it lives. A literal's lives as
    // long as the program; any other is held in `held`.
    struct Memo
    {
        const QChar *name = nullptr;
        qint32 size = 0;
        qint32 column = -1;
    };
    std::array<Memo, 32> memo{};
    std::vector<QString> held;
    bool memoUsed = false;
    std::vector<Field> fields;
    int editMode = 0;
    std::vector<Variant> buffer;
    std::vector<bool> changed;
    int cursorLocation = adUseClient;
    // Streamed rows: the one row held is read by the cursor, which ends
    // with the walk.
    bool streamed = false;
    bool firstRow = true; // no MoveNext yet
    std::unique_ptr<RowCursor> cursor;

    qint64 rowCount() const { return static_cast<qint64>(result.rows.size()); }
    bool onRow() const { return pos >= 0 && pos < rowCount(); }
    void requireOpen() const
    {
        if (state != adStateOpen)
            raiseClosed();
    }
    void requireBackward() const
    {
        if (streamed)
            raise(kErrNotAllowedInContext, "Rowset does not support fetching backward.");
    }
    void endEdit()
    {
        editMode = 0;
        buffer.clear();
        changed.clear();
    }
};

// --- Field -------------------------------------------------------------------

const QString &Field::Name() const
{
    return m_owner->d->result.columns[static_cast<size_t>(m_index)].name;
}

int Field::Type() const
{
    return m_owner->d->result.columns[static_cast<size_t>(m_index)].type;
}

qint32 Field::DefinedSize() const
{
    return m_owner->d->result.columns[static_cast<size_t>(m_index)].definedSize;
}

int Field::Precision() const
{
    return m_owner->d->result.columns[static_cast<size_t>(m_index)].precision;
}

int Field::NumericScale() const
{
    return m_owner->d->result.columns[static_cast<size_t>(m_index)].numericScale;
}

const Variant &Field::Value() const
{
    const Recordset::Data &d = *m_owner->d;
    d.requireOpen();
    const auto i = static_cast<size_t>(m_index);
    if (d.editMode == 2 || (d.editMode == 1 && d.changed[i]))
        return d.buffer[i];
    if (!d.onRow())
        raiseNoCurrentRecord();
    return d.result.rows[static_cast<size_t>(d.pos)][i];
}

void Field::setValue(const Variant &value)
{
    Recordset::Data &d = *m_owner->d;
    d.requireOpen();
    if (d.lockType == adLockReadOnly)
        raiseReadOnly();
    const auto i = static_cast<size_t>(m_index);
    if (d.editMode == 0) {
        if (!d.onRow())
            raiseNoCurrentRecord();
        d.editMode = 1;
        d.buffer = d.result.rows[static_cast<size_t>(d.pos)];
        d.changed.assign(d.buffer.size(), false);
    }
    d.buffer[i] = value;
    d.changed[i] = true;
}

// --- Recordset ---------------------------------------------------------------

Recordset::Recordset() : d(std::make_unique<Data>())
{
    // A recordset is made and dropped for every lookup: its state stays
    // small enough for the allocator's quick path.
    static_assert(sizeof(Data) <= 1024);
}

Recordset::~Recordset() = default;

Recordset::Recordset(Recordset &&other) noexcept : d(std::move(other.d))
{
    other.d = std::make_unique<Data>();
    for (Field &f : d->fields)
        f.m_owner = this;
}

Recordset &Recordset::operator=(Recordset &&other) noexcept
{
    if (this != &other) {
        d = std::move(other.d);
        other.d = std::make_unique<Data>();
        for (Field &f : d->fields)
            f.m_owner = this;
    }
    return *this;
}

void Recordset::attach(const Connection &connection, const QString &source, ResultSet &&result)
{
    d->connection = connection;
    d->source = source;
    d->result = std::move(result);
    d->state = adStateOpen;
    d->pos = 0;
    d->streamed = false;
    d->firstRow = true;
    d->cursor.reset();
    d->endEdit();
    d->index.clear();
    if (d->memoUsed) {
        d->memo = {};
        d->held.clear();
        d->memoUsed = false;
    }
    d->fields.clear();
    const int n = static_cast<int>(d->result.columns.size());
    d->fields.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        d->fields.push_back(Field(this, i));
        const ColumnInfo &c = d->result.columns[static_cast<size_t>(i)];
        d->index.emplace_back(c.foldedName ? c.foldedName : foldedNameHash(c.name), i);
    }
}

void Recordset::Open(const QString &source, const Connection &activeConnection, int cursorType, int lockType, int)
{
    refuseInsideLockWait();
    if (d->state == adStateOpen)
        raiseOpen();
    Connection connection = activeConnection;
    if (connection.State() != adStateOpen)
        raiseUnusable();
    connection.errors().Clear();
    if (d->cursorLocation == adUseServer && cursorType == adOpenForwardOnly && lockType == adLockReadOnly
        && openStreamed(source, connection))
        return;
    ExecResult result = connection.backend()->execute(source, connection.errors());
    d->cursorType = cursorType;
    d->lockType = lockType;
    if (result.firstResult) {
        const int cursor = d->cursorType, lock = d->lockType;
        attach(connection, source, std::move(*result.firstResult));
        d->cursorType = cursor;
        d->lockType = lock;
    }
}

bool Recordset::openStreamed(const QString &source, Connection &connection)
{
    Errors &errs = connection.errors();
    std::unique_ptr<RowCursor> cursor = connection.backend()->openCursor(source, errs);
    if (!cursor)
        return false;
    ResultSet first;
    first.rows.resize(1);
    const int before = errs.Count();
    const bool row = cursor->next(first.rows.front(), errs);
    throwIfNew(errs, before);
    if (!row)
        first.rows.clear();
    first.columns = cursor->columns();
    attach(connection, source, std::move(first));
    d->cursorType = adOpenForwardOnly;
    d->lockType = adLockReadOnly;
    d->streamed = true;
    if (row)
        d->cursor = std::move(cursor);
    return true;
}

void Recordset::Close()
{
    d->requireOpen();
    if (d->editMode != 0)
        raise(kErrNotAllowedInContext, "Operation is not allowed in this context.");
    const int cursor = d->cursorType, lock = d->lockType, location = d->cursorLocation;
    *d = Data();
    d->cursorType = cursor;
    d->lockType = lock;
    d->cursorLocation = location;
}

int Recordset::State() const
{
    return d->state;
}

QString Recordset::Source() const
{
    return d->source;
}

Connection Recordset::ActiveConnection() const
{
    return d->conn();
}

bool Recordset::BOF() const
{
    d->requireOpen();
    return d->rowCount() == 0 || d->pos < 0;
}

bool Recordset::Eof() const
{
    d->requireOpen();
    return d->rowCount() == 0 || d->pos >= d->rowCount();
}

void Recordset::MoveFirst()
{
    d->requireOpen();
    if (d->editMode != 0)
        Update();
    if (d->rowCount() == 0)
        raiseNoCurrentRecord();
    // Streamed: only where the walk stands before its first move.
    if (d->streamed && !(d->pos == 0 && d->firstRow))
        d->requireBackward();
    d->pos = 0;
}

void Recordset::MoveNext()
{
    if (Eof())
        raiseNoCurrentRecord();
    if (d->editMode != 0)
        Update();
    if (!d->streamed) {
        ++d->pos;
        return;
    }
    d->firstRow = false;
    refuseInsideLockWait();
    Errors &errs = d->conn().errors();
    const int before = errs.Count();
    if (d->cursor && d->cursor->next(d->result.rows.front(), errs))
        return;
    // The end of the rows, or a failed read: the walk ends either way.
    d->cursor.reset();
    d->pos = d->rowCount();
    throwIfNew(errs, before);
}

void Recordset::MovePrevious()
{
    d->requireOpen();
    d->requireBackward();
    if (BOF())
        raiseNoCurrentRecord();
    if (d->editMode != 0)
        Update();
    --d->pos;
}

void Recordset::MoveLast()
{
    d->requireOpen();
    d->requireBackward();
    if (d->editMode != 0)
        Update();
    if (d->rowCount() == 0)
        raiseNoCurrentRecord();
    d->pos = d->rowCount() - 1;
}

qint32 Recordset::AbsolutePosition() const
{
    d->requireOpen();
    if (d->rowCount() == 0 || d->streamed)
        return adPosUnknown;
    if (d->pos < 0)
        return adPosBOF;
    if (d->pos >= d->rowCount())
        return adPosEOF;
    return static_cast<qint32>(d->pos + 1);
}

void Recordset::setAbsolutePosition(qint32 position)
{
    d->requireOpen();
    d->requireBackward();
    if (position < 1 || position > d->rowCount())
        raise(kErrArgument, "Arguments are of the wrong type, are out of acceptable range, or are in conflict with "
                            "one another.");
    if (d->editMode != 0)
        Update();
    d->pos = position - 1;
}

qint32 Recordset::RecordCount() const
{
    d->requireOpen();
    if (d->streamed)
        return -1;
    return static_cast<qint32>(d->rowCount());
}

int Recordset::CursorType() const
{
    return d->cursorType;
}

void Recordset::setCursorType(int type)
{
    if (d->state == adStateOpen)
        raiseOpen();
    d->cursorType = type;
}

int Recordset::LockType() const
{
    return d->lockType;
}

void Recordset::setLockType(int type)
{
    if (d->state == adStateOpen)
        raiseOpen();
    d->lockType = type;
}

int Recordset::CursorLocation() const
{
    return d->cursorLocation;
}

void Recordset::setCursorLocation(int location)
{
    if (d->state == adStateOpen)
        raiseOpen();
    d->cursorLocation = location;
}

int Recordset::fieldCount() const
{
    return static_cast<int>(d->fields.size());
}

Field &Recordset::field(int index)
{
    d->requireOpen();
    if (index < 0 || index >= fieldCount())
        raiseItemNotFound();
    return d->fields[static_cast<size_t>(index)];
}

const Variant &Recordset::value(int index)
{
    // A row being read, the usual case, in one step.
    const Data &x = *d;
    if (x.state == adStateOpen && x.editMode == 0 && index >= 0 && index < fieldCount() && x.onRow())
        return x.result.rows[static_cast<size_t>(x.pos)][static_cast<size_t>(index)];
    return field(index).Value();
}

const Variant *Recordset::currentValues() const
{
    const Data &x = *d;
    if (x.state != adStateOpen || x.editMode != 0 || !x.onRow())
        return nullptr;
    return x.result.rows[static_cast<size_t>(x.pos)].data();
}

Field &Recordset::field(const QString &name)
{
    d->requireOpen();
    return field(indexOf(name));
}

int Recordset::indexOf(const QString &name) const
{
    Data::Memo &memo = d->memo[(reinterpret_cast<quintptr>(name.constData()) >> 4) % d->memo.size()];
    if (memo.name == name.constData() && memo.size == name.size() && !name.isNull())
        return memo.column;
    const QStringView wanted = QStringView(name).trimmed();
    const size_t h = foldedNameHash(wanted);
    int found = -1;
    for (const auto &[hash, column] : d->index) {
        if (hash != h)
            continue;
        // Most names are asked for as the query wrote them.
        const QString &nombre = d->result.columns[static_cast<size_t>(column)].name;
        if (wanted == nombre || wanted.compare(nombre, Qt::CaseInsensitive) == 0) {
            found = column; // the first column of that name, as ADO does
            break;
        }
    }
    if (name.isNull())
        return found;
    if (name.data_ptr().isMutable()) {
        // Names made afresh for every call would pile up: past a few, the
        // memo starts again.
        if (d->held.size() >= d->memo.size()) {
            d->memo = {};
            d->held.clear();
        }
        d->held.push_back(name);
    }
    memo.name = name.constData();
    memo.size = static_cast<qint32>(std::min<qsizetype>(name.size(), std::numeric_limits<qint32>::max()));
    memo.column = found;
    d->memoUsed = true;
    return found;
}

void Recordset::AddNew()
{
    d->requireOpen();
    if (d->lockType == adLockReadOnly)
        raiseReadOnly();
    if (d->editMode != 0)
        Update();
    d->editMode = 2;
    d->buffer.assign(d->result.columns.size(), Variant::null());
    d->changed.assign(d->result.columns.size(), false);
}

void Recordset::Update()
{
    d->requireOpen();
    if (d->editMode == 0)
        return;
    refuseInsideLockWait();
    Backend *backend = d->conn().backend();
    if (d->conn().State() != adStateOpen || !backend)
        raiseUnusable();
    const auto &columns = d->result.columns;
    // The table written is the one the recordset's columns come from.
    QString table;
    for (const ColumnInfo &c : columns) {
        if (!c.baseTable.isEmpty()) {
            table = c.baseTable;
            break;
        }
    }
    if (table.isEmpty())
        raiseNotUpdatable();
    auto ownColumn = [&](size_t i) {
        return !columns[i].baseColumn.isEmpty() && columns[i].baseTable.compare(table, Qt::CaseInsensitive) == 0;
    };
    QStringList names;
    std::vector<Variant> values;
    std::vector<int> types;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!d->changed[i])
            continue;
        if (!ownColumn(i))
            raiseNotUpdatable();
        names << quoteName(columns[i].baseColumn);
        values.push_back(d->buffer[i]);
        types.push_back(columns[i].type);
    }
    Errors &errs = d->conn().errors();
    errs.Clear();
    if (d->editMode == 2) {
        QString sql = QStringLiteral("INSERT INTO ") + quoteName(table);
        if (names.isEmpty()) {
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList marks;
            for (qsizetype i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                   + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        backend->executeBoundTyped(sql, values, types, errs);
        d->result.rows.push_back(std::move(d->buffer));
        d->pos = d->rowCount() - 1;
    } else {
        if (!names.isEmpty()) {
            const QStringList key = backend->primaryKey(table, errs);
            if (key.isEmpty())
                raiseNoKey();
            const auto &current = d->result.rows[static_cast<size_t>(d->pos)];
            QStringList where;
            for (const QString &k : key) {
                size_t found = columns.size();
                for (size_t i = 0; i < columns.size() && found == columns.size(); ++i) {
                    if (ownColumn(i) && columns[i].baseColumn.compare(k, Qt::CaseInsensitive) == 0)
                        found = i;
                }
                if (found == columns.size())
                    raiseNoKey();
                where << quoteName(k) + QStringLiteral(" = ?");
                values.push_back(current[found]);
                types.push_back(columns[found].type);
            }
            QStringList sets;
            for (const QString &n : std::as_const(names))
                sets << n + QStringLiteral(" = ?");
            const QString sql = QStringLiteral("UPDATE ") + quoteName(table) + QStringLiteral(" SET ")
                                + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                                + where.join(QStringLiteral(" AND "));
            if (backend->executeBoundTyped(sql, values, types, errs) == 0)
                raise(kErrRowNotFound, "Row cannot be located for updating. Some values may have been changed since "
                                       "it was last read.");
        }
        d->result.rows[static_cast<size_t>(d->pos)] = std::move(d->buffer);
    }
    d->endEdit();
}

void Recordset::CancelUpdate()
{
    d->requireOpen();
    d->endEdit();
}

int Recordset::EditMode() const
{
    return d->editMode;
}

} // namespace ado

#pragma once

#include "platform/db/adoconst.h"
#include "platform/db/connection.h"
#include "platform/text/variant.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace ado {

class Recordset;
struct ResultSet;

// One column of a recordset, read at the current row.
class Field
{
public:
    const QString &Name() const;
    int Type() const;            // ADO type code
    qint32 DefinedSize() const;
    int Precision() const;
    int NumericScale() const;
    // The value at the current row; throws 3021 at BOF or EOF.
    const Variant &Value() const;
    // Assignment at the current row (or the new row after AddNew); throws
    // 3251 on a read-only recordset.
    void setValue(const Variant &value);
    Field &operator=(const Variant &value) { setValue(value); return *this; }

private:
    friend class Recordset;
    Field(Recordset *owner, int index) : m_owner(owner), m_index(index) {}
    Recordset *m_owner;
    int m_index;
};

// A client-side recordset: the whole result is read at Open, then moved over
// freely. Field names match without regard to letter case.
//
// With CursorLocation adUseServer, a forward-only read-only recordset on an
// engine that can stream reads its rows as MoveNext reaches them instead:
// one row is held at a time, RecordCount is -1, AbsolutePosition is
// adPosUnknown, and moving back (MoveFirst after the first row, MovePrevious,
// MoveLast, a position) raises 3219. A read that fails raises from MoveNext;
// the walk ends there. Any other recordset is read whole.
class Recordset
{
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset &&other) noexcept;
    Recordset &operator=(Recordset &&other) noexcept;
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    // Opens on a statement; throws DbError as Connection::Execute does, and
    // kErrConnectionOpen... (3705) when already open.
    void Open(const QString &source, const Connection &activeConnection, int cursorType = adOpenForwardOnly,
              int lockType = adLockReadOnly, int options = -1);
    // Throws 3219 while an AddNew or an edit is pending; 3704 when closed.
    void Close();
    int State() const;
    QString Source() const;
    Connection ActiveConnection() const;

    bool BOF() const;
    bool Eof() const;
    void MoveFirst();
    void MoveNext();      // throws 3021 at EOF
    void MovePrevious();  // throws 3021 at BOF
    void MoveLast();
    // 1-based position of the current row; adPosBOF / adPosEOF outside.
    qint32 AbsolutePosition() const;
    void setAbsolutePosition(qint32 position);
    qint32 RecordCount() const;

    int CursorType() const;
    void setCursorType(int type);
    int LockType() const;
    void setLockType(int type);
    // adUseClient (the default) or adUseServer; throws 3705 when open.
    int CursorLocation() const;
    void setCursorLocation(int location);

    int fieldCount() const;
    Field &field(int index);
    // Throws 3265 for a name not in the recordset.
    Field &field(const QString &name);
    Field &operator[](const QString &name) { return field(name); }
    Field &operator[](int index) { return field(index); }
    // The current row's value of a column (throws as field() and Value()).
    const Variant &value(const QString &name) { return field(name).Value(); }
    const Variant &value(int index);
    // The current row's values in column order, for a reader of many rows:
    // nullptr unless the recordset is open on a row without an edit (then
    // value() says why).
    const Variant *currentValues() const;
    // Index of a column, -1 when absent.
    int indexOf(const QString &name) const;

    // Starts a new row; Update writes it (INSERT into the source table).
    void AddNew();
    // Writes the pending new row or the changed fields of the current row
    // (UPDATE by the table's key). Throws on failure; the edit stays pending.
    void Update();
    void CancelUpdate();
    // 0 none, 1 in progress (changed fields), 2 add
    int EditMode() const;

    // Used by Connection to hand over an executed result.
    void attach(const Connection &connection, const QString &source, ResultSet &&result);

private:
    friend class Field;
    // Opens over the engine's cursor; false when the engine reads the text
    // whole.
    bool openStreamed(const QString &source, Connection &connection);
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace ado

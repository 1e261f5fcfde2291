/*
 * Exercises ado::Recordset over SQLite test databases: cursor movement, field lookup and typing,
 * edits written back by table key, forward-only server-side walks, text encodings, and how written
 * dates and numbers are converted. The Recordset fixture makes a new SqliteTestFile for each test,
 * adds three LINEAS rows and opens cn on it, so every TEST_F starts from the same rows. The
 * RecordsetDates and RecordsetNumbers tests open a TestDb of their own instead. Failures are
 * checked by the ado::DbError number that numberOf catches, or by the native error the connection
 * keeps in cn.errors().
 */
#include "platform/db/recordset.h"

#include "platform/db/adoconst.h"
#include "platform/text/currency.h"
#include "tests/common/testdb.h"
#include "tests/platform/db/sqlitetestfile.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <sqlite3.h>

namespace {

// gtest builds a new fixture for each TEST_F, so rows one test inserts or edits are not seen by
// the next.
class Recordset : public ::testing::Test
{
protected:
    // Seeds rows chosen for edge cases: row 2 has a NULL IMPORTE, a zero SALDO and a midnight
    // FECHA; row 3 has a negative IMPORTE and NULL FECHA and ACTIVO. Later tests depend on these
    // exact values, e.g. SALDO 1234.5678 read back as Currency raw 12345678.
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body runs, so no test goes on with a file
        // that failed to open or seed.
        ASSERT_TRUE(file.ok()) << file.error().toStdString();
        ASSERT_TRUE(file.exec(QStringLiteral(
            "INSERT INTO LINEAS VALUES (1, 'A', '1.1', 10.5, 1234.5678, '2024-01-31 13:45:00', 1),"
            "(2, 'B', '1.2', NULL, 0, '2024-02-01 00:00:00', 0), (3, 'C', '5.1', -3, 7, NULL, NULL)")))
            << file.error().toStdString();
        // Opened after the insert, so the seeded rows exist before any recordset is opened on cn.
        cn.Open(file.connectionString());
    }

    // Returns the number of the ado::DbError that f throws, or 0 when it throws nothing, so a call
    // that should fail but succeeds fails the comparison. Other exception types pass through to
    // gtest.
    static qint32 numberOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const ado::DbError &e) {
            return e.number();
        }
        return 0;
    }

    // Declared before cn, so it is constructed first and destroyed last, outliving the connection
    // opened on it.
    SqliteTestFile file;
    ado::Connection cn;
};

} // namespace

TEST_F(Recordset, MovesOverTheRowsWithPositionsAndCount)
{
    ado::Recordset rs;
    // A dynamic, optimistic cursor can move backwards and jump; the accessors below must report
    // both settings back unchanged.
    rs.Open(QStringLiteral("SELECT ID FROM LINEAS ORDER BY ID"), cn, ado::adOpenDynamic, ado::adLockOptimistic);
    EXPECT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.CursorType(), ado::adOpenDynamic);
    EXPECT_EQ(rs.LockType(), ado::adLockOptimistic);
    EXPECT_FALSE(rs.BOF());
    // The count is known right after Open, before any walk: the three seeded rows.
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    QList<qint32> ids;
    // The lower-case "id" finds the ID column because names are matched without regard to case.
    for (; !rs.Eof(); rs.MoveNext())
        ids << rs.value(QStringLiteral("id")).toLong();
    EXPECT_EQ(ids, (QList<qint32>{1, 2, 3}));
    // After the last MoveNext the position is the adPosEOF marker, not 4.
    EXPECT_EQ(rs.AbsolutePosition(), ado::adPosEOF);
    // Moving or reading past the end raises kErrNoCurrentRecord instead of moving the cursor
    // further.
    EXPECT_EQ(numberOf([&] { rs.MoveNext(); }), ado::kErrNoCurrentRecord);
    EXPECT_EQ(numberOf([&] { rs.value(QStringLiteral("ID")); }), ado::kErrNoCurrentRecord);
    rs.MoveLast();
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    EXPECT_EQ(rs.value(QStringLiteral("ID")).toLong(), 3);
    rs.MoveFirst();
    // MovePrevious from the first row lands before it without raising, unlike MoveNext at Eof.
    rs.MovePrevious();
    EXPECT_TRUE(rs.BOF());
    EXPECT_EQ(rs.AbsolutePosition(), ado::adPosBOF);
    // Positions count from 1, so 2 lands on the row with ID 2.
    rs.setAbsolutePosition(2);
    EXPECT_EQ(rs.value(QStringLiteral("ID")).toLong(), 2);
    // Open on a recordset that is already open is refused, and the recordset stays open for the
    // Close below.
    EXPECT_EQ(numberOf([&] { rs.Open(QStringLiteral("SELECT 1"), cn); }), ado::kErrConnectionOpen);
    rs.Close();
    EXPECT_EQ(rs.State(), ado::adStateClosed);
    // A second Close is an error, not a no-op.
    EXPECT_EQ(numberOf([&] { rs.Close(); }), ado::kErrConnectionClosed);
}

TEST_F(Recordset, NoRowsMeansBofAndEofRightAfterOpening)
{
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT ID, CUENTA FROM LINEAS WHERE ID > 99"), cn);
    EXPECT_TRUE(rs.BOF());
    EXPECT_TRUE(rs.Eof());
    // Even with no rows, the columns are known from the statement: two fields, index 1 named
    // CUENTA.
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(rs.fieldCount(), 2);
    EXPECT_EQ(rs.field(1).Name(), QStringLiteral("CUENTA"));
    // With no rows there is nothing for MoveFirst to land on, so it raises.
    EXPECT_EQ(numberOf([&] { rs.MoveFirst(); }), ado::kErrNoCurrentRecord);
}

TEST_F(Recordset, FieldsMatchNamesWithoutRegardToCase)
{
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT L.ID, L.CUENTA AS Cta, C.NOMBRE FROM LINEAS L JOIN CUENTAS C ON C.CUENTA = L.CUENTA "
                           "ORDER BY L.ID"),
            cn);
    // The alias Cta, not CUENTA, is the field name, matched here as "cta". Row 1's account 1.1
    // joins to the CUENTAS row named Caja.
    EXPECT_EQ(rs[QStringLiteral("cta")].Value().toString(), QStringLiteral("1.1"));
    EXPECT_EQ(rs[QStringLiteral("NoMbRe")].Value().toString(), QStringLiteral("Caja"));
    // indexOf answers -1 for an unknown name, while both field() overloads raise kErrItemNotFound;
    // index 3 is one past the three columns.
    EXPECT_EQ(rs.indexOf(QStringLiteral("id")), 0);
    EXPECT_EQ(rs.indexOf(QStringLiteral("falta")), -1);
    EXPECT_EQ(numberOf([&] { rs.field(QStringLiteral("falta")); }), ado::kErrItemNotFound);
    EXPECT_EQ(numberOf([&] { rs.field(3); }), ado::kErrItemNotFound);

    // Names made at run time: each is answered by its own text, also after
    // it was changed in place, and however many are made.
    QString nombre = QString::fromLatin1("cta");
    EXPECT_EQ(rs.indexOf(nombre), 1);
    nombre.replace(0, 3, QLatin1String("NOM"));
    EXPECT_EQ(rs.indexOf(nombre), -1);
    // The names alternate on each pass: " nombre", with its leading blank, must still find column
    // 2, and "ID" column 0.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(rs.indexOf(QString::fromLatin1(i % 2 ? " nombre" : "ID")), i % 2 ? 2 : 0) << i;
}

// The lookup windows size their columns by type code and defined size.
TEST_F(Recordset, FieldsReportTypeSizeAndTypedValues)
{
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT L.ID, L.CENTRO, L.CUENTA, C.NIVEL, L.IMPORTE, L.SALDO, L.FECHA, L.ACTIVO, "
                           "L.ID * 2 AS DOBLE, L.CENTRO || 'xyz' AS TEXTO, V.NOMBRE "
                           "FROM LINEAS L JOIN CUENTAS C ON C.CUENTA = L.CUENTA JOIN V_LINEAS V ON V.ID = L.ID "
                           "ORDER BY L.ID"),
            cn);
    // Each case gives the expected ADO type code, defined size and row-1 value. Currency raw
    // values carry four decimals, so 105000 is 10.5 and 12345678 is 1234.5678.
    const struct
    {
        const char *name;
        int type;
        qint32 size;
        Variant value;
    } cases[] = {
        {"ID", ado::adInteger, 4, Variant(qint32(1))},
        {"CENTRO", ado::adChar, 4, Variant(QStringLiteral("A"))},
        {"CUENTA", ado::adVarChar, 10, Variant(QStringLiteral("1.1"))},
        {"NIVEL", ado::adSmallInt, 2, Variant(qint16(1))},
        {"IMPORTE", ado::adNumeric, 19, Variant(Currency::fromRaw(105000))},
        {"SALDO", ado::adCurrency, 8, Variant(Currency::fromRaw(12345678))},
        {"FECHA", ado::adDBTimeStamp, 16, Variant(QDateTime(QDate(2024, 1, 31), QTime(13, 45)))},
        {"ACTIVO", ado::adBoolean, 2, Variant(true)},
        {"DOBLE", ado::adInteger, 4, Variant(qint32(2))},
        {"TEXTO", ado::adVarChar, 4, Variant(QStringLiteral("Axyz"))},
        {"NOMBRE", ado::adVarChar, 30, Variant(QStringLiteral("Caja"))}, // through a view
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ado::Field &f = rs[QString::fromLatin1(c.name)];
        EXPECT_EQ(f.Type(), c.type);
        EXPECT_EQ(f.DefinedSize(), c.size);
        EXPECT_EQ(f.Value(), c.value);
    }
    // Besides its type, the numeric IMPORTE reports a precision of 18 and a scale of 4.
    EXPECT_EQ(rs[QStringLiteral("IMPORTE")].Precision(), 18);
    EXPECT_EQ(rs[QStringLiteral("IMPORTE")].NumericScale(), 4);
    // Row 2 holds the edge values: the NULL IMPORTE reads as Variant::null(), the midnight FECHA
    // stays a date, and ACTIVO 0 reads as false.
    rs.MoveNext();
    EXPECT_EQ(rs.value(QStringLiteral("IMPORTE")), Variant::null());
    EXPECT_EQ(rs.value(QStringLiteral("FECHA")), Variant(QDateTime(QDate(2024, 2, 1), QTime(0, 0))));
    EXPECT_EQ(rs.value(QStringLiteral("ACTIVO")), Variant(false));
}

// Date-valued server functions give dates, as a DATETIME column does;
// texts made of dates stay texts.
TEST_F(Recordset, ServerDateFunctionsReadBackAsDates)
{
    ado::Recordset rs;
    // Two seconds of slack on each side cover the time between reading the clock and running the
    // query.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    // getDate() has no column behind it, yet its field types as adDBTimeStamp; the alias written
    // "fecha" is looked up as "Fecha".
    rs.Open(QStringLiteral("select  getDate() as fecha"), cn);
    EXPECT_EQ(rs[QStringLiteral("Fecha")].Type(), ado::adDBTimeStamp);
    const Variant now = rs.value(QStringLiteral("fecha"));
    // ASSERT, because the toDateTime checks below mean nothing if the value came back as text.
    ASSERT_EQ(now.type(), Variant::Type::Date);
    EXPECT_GE(now.toDateTime(), before);
    EXPECT_LE(now.toDateTime(), QDateTime::currentDateTime().addSecs(2));
    // Closed first, because Open on an open recordset is refused.
    rs.Close();

    // Each expression computes a date from row 1 (2024-01-31 13:45). dateadd by one day gives
    // 2024-02-01 13:45; a month before '15/03/2025', read day first, gives 2025-02-15; CAST to
    // date and fn_solo_fecha drop the time; FECHA + 1 adds a whole day. TEXTO, made with style
    // 103, and the bare literal must stay texts.
    rs.Open(QStringLiteral("SELECT dateadd(day, 1, L.FECHA) AS MANANA, DATEADD(month, -1, '15/03/2025') AS ANTES, "
                           "convert(datetime, '01/02/2025') AS CONVERTIDA, CAST(L.FECHA AS date) AS DIA, "
                           "fn_solo_fecha(L.FECHA) AS SOLA, L.FECHA + 1 AS MAS, "
                           "convert(varchar(10), L.FECHA, 103) AS TEXTO, '2024-01-31 13:45:00' AS LITERAL "
                           "FROM LINEAS L WHERE L.ID = 1"),
            cn);
    const struct
    {
        const char *name;
        int type;
        Variant value;
    } cases[] = {
        {"MANANA", ado::adDBTimeStamp, Variant(QDateTime(QDate(2024, 2, 1), QTime(13, 45)))},
        {"ANTES", ado::adDBTimeStamp, Variant(QDateTime(QDate(2025, 2, 15), QTime(0, 0)))},
        {"CONVERTIDA", ado::adDBTimeStamp, Variant(QDateTime(QDate(2025, 2, 1), QTime(0, 0)))},
        {"DIA", ado::adDBTimeStamp, Variant(QDateTime(QDate(2024, 1, 31), QTime(0, 0)))},
        {"SOLA", ado::adDBTimeStamp, Variant(QDateTime(QDate(2024, 1, 31), QTime(0, 0)))},
        {"MAS", ado::adDBTimeStamp, Variant(QDateTime(QDate(2024, 2, 1), QTime(13, 45)))},
        {"TEXTO", ado::adVarChar, Variant(QStringLiteral("31/01/2024"))},
        {"LITERAL", ado::adVarChar, Variant(QStringLiteral("2024-01-31 13:45:00"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ado::Field &f = rs[QString::fromLatin1(c.name)];
        EXPECT_EQ(f.Type(), c.type);
        EXPECT_EQ(f.Value(), c.value);
    }
}

TEST_F(Recordset, AddNewAndUpdateWriteThroughTheTableKey)
{
    ado::Recordset rs;
    // Only rows 1 and 2 are selected, so the added row becomes the third in the recordset.
    rs.Open(QStringLiteral("SELECT * FROM LINEAS WHERE ID < 3 ORDER BY ID"), cn, ado::adOpenDynamic,
            ado::adLockOptimistic);
    rs.AddNew();
    // As the checks below show, EditMode is 2 for a pending AddNew, 1 for an edit of an existing
    // row and 0 for none.
    EXPECT_EQ(rs.EditMode(), 2);
    rs[QStringLiteral("id")] = Variant(qint32(7));
    rs[QStringLiteral("centro")] = Variant(QStringLiteral("Z"));
    rs[QStringLiteral("cuenta")] = Variant(QStringLiteral("1.2"));
    // Raw 12345 is 1.2345, which the file check below reads back as the text 1.2345.
    rs[QStringLiteral("importe")] = Variant(Currency::fromRaw(12345));
    rs[QStringLiteral("fecha")] = Variant(QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
    rs.Update();
    // Update ends the edit and appends the new row to the recordset: the count becomes 3 and the
    // cursor sits on it at position 3.
    EXPECT_EQ(rs.EditMode(), 0);
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    // Read straight from the file through SqliteTestFile, not through the recordset, to show the
    // row really reached the table.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT CENTRO || CUENTA || '|' || IMPORTE || '|' || FECHA FROM LINEAS "
                                         "WHERE ID = 7")),
              QStringLiteral("Z1.2|1.2345|2024-03-05 08:30:00"));

    // Only the changed field is written, to the row of the original key, also
    // when the key itself changes.
    rs.MoveFirst();
    rs[QStringLiteral("CENTRO")] = Variant(QStringLiteral("Q"));
    rs[QStringLiteral("SALDO")] = Variant(Currency::fromInt(5));
    // Assigning a field of an existing row starts an edit (mode 1) without an explicit call, and
    // value() already shows the new text.
    EXPECT_EQ(rs.EditMode(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("CENTRO")), Variant(QStringLiteral("Q")));
    rs.MoveNext(); // moving off an edited row writes it
    EXPECT_EQ(rs.EditMode(), 0);
    // Expected: row 1 now has CENTRO Q and SALDO 5; rows 2 and 3 keep SALDO 0 and 7; row 7, added
    // above with no SALDO, is NULL and shows as '-'. Ordering by CENTRO as well would reveal a
    // second copy of row 1 if one had been written.
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT group_concat(ID || CENTRO || ifnull(SALDO, '-'), ',') FROM "
                                         "(SELECT * FROM LINEAS ORDER BY ID, CENTRO)")),
              QStringLiteral("1Q5,2B0,3C7,7Z-"));
}

TEST_F(Recordset, CurrentValuesAreTheRowsOwnOnlyOnARowWithoutAnEdit)
{
    ado::Recordset rs;
    EXPECT_EQ(rs.currentValues(), nullptr); // closed
    rs.Open(QStringLiteral("SELECT ID, CENTRO FROM LINEAS ORDER BY ID"), cn, ado::adOpenDynamic,
            ado::adLockOptimistic);
    for (; !rs.Eof(); rs.MoveNext()) {
        const Variant *fila = rs.currentValues();
        ASSERT_NE(fila, nullptr);
        // On a row with no edit, the pointer is the row's own storage: value(0) and value(1) are
        // those same objects, one Variant apart.
        EXPECT_EQ(fila, &rs.value(0));
        EXPECT_EQ(fila + 1, &rs.value(1));
    }
    EXPECT_EQ(rs.currentValues(), nullptr); // past the last row
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_EQ(rs.currentValues(), nullptr); // before the first
    rs.MoveFirst();
    rs[QStringLiteral("CENTRO")] = Variant(QStringLiteral("Q"));
    EXPECT_EQ(rs.currentValues(), nullptr); // the edit's values are value()'s
    EXPECT_EQ(rs.value(1), Variant(QStringLiteral("Q")));
    // CancelUpdate drops the edit, so the pointer comes back and still holds the stored 'A'.
    rs.CancelUpdate();
    ASSERT_NE(rs.currentValues(), nullptr);
    EXPECT_EQ(rs.currentValues()[1], Variant(QStringLiteral("A")));
}

TEST_F(Recordset, PendingEditBlocksCloseUntilCancelled)
{
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM CUENTAS ORDER BY CUENTA"), cn, ado::adOpenDynamic, ado::adLockOptimistic);
    rs[QStringLiteral("NOMBRE")] = Variant(QStringLiteral("Cambio"));
    // Close with an edit pending is refused with kErrNotAllowedInContext, and the edit is not
    // written.
    EXPECT_EQ(numberOf([&] { rs.Close(); }), ado::kErrNotAllowedInContext);
    rs.CancelUpdate();
    // After CancelUpdate the field shows the stored name again; the file check after Close
    // confirms nothing was written.
    EXPECT_EQ(rs.value(QStringLiteral("NOMBRE")), Variant(QStringLiteral("Caja")));
    rs.Close();
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT NOMBRE FROM CUENTAS WHERE CUENTA = '1.1'")), QStringLiteral("Caja"));
}

TEST_F(Recordset, FailedUpdateKeepsTheEditWithTheErrors)
{
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM CUENTAS"), cn, ado::adOpenDynamic, ado::adLockOptimistic);
    rs.AddNew();
    rs[QStringLiteral("CUENTA")] = Variant(QStringLiteral("1.1"));
    rs[QStringLiteral("NOMBRE")] = Variant(QStringLiteral("Repetida"));
    // Account 1.1 already exists, so the insert breaks the key. Update raises kErrIntegrity, and
    // the connection's first error holds the native duplicate-key number.
    EXPECT_EQ(numberOf([&] { rs.Update(); }), ado::kErrIntegrity);
    EXPECT_EQ(cn.errors()[0].nativeError, ado::kNativeDuplicateKey);
    // The failed row is neither lost nor counted: the AddNew stays pending (mode 2) and the count
    // stays at three. It must be cancelled before Close, which would otherwise be refused.
    EXPECT_EQ(rs.EditMode(), 2);
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.CancelUpdate();
    rs.Close();
}

TEST_F(Recordset, ReadOnlyAndComputedColumnsRefuseWrites)
{
    ado::Recordset ro;
    // Opened without cursor or lock arguments, the recordset is read-only, so both a field write
    // and AddNew raise kErrReadOnly at once.
    ro.Open(QStringLiteral("SELECT * FROM CUENTAS"), cn);
    EXPECT_EQ(numberOf([&] { ro[QStringLiteral("NOMBRE")] = Variant(QStringLiteral("x")); }), ado::kErrReadOnly);
    EXPECT_EQ(numberOf([&] { ro.AddNew(); }), ado::kErrReadOnly);

    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT CUENTA, NIVEL + 1 AS SIGUIENTE FROM CUENTAS"), cn, ado::adOpenDynamic,
            ado::adLockOptimistic);
    // The computed column accepts the assignment; the refusal comes only at Update, as
    // kErrUnspecified, and CancelUpdate then clears the pending edit.
    rs[QStringLiteral("SIGUIENTE")] = Variant(qint32(4));
    EXPECT_EQ(numberOf([&] { rs.Update(); }), ado::kErrUnspecified);
    rs.CancelUpdate();
}

TEST_F(Recordset, SurvivesBeingMoved)
{
    ado::Recordset a;
    a.Open(QStringLiteral("SELECT CUENTA FROM CUENTAS ORDER BY CUENTA"), cn);
    // The moved-from recordset reports closed. The field reference taken from b follows b's
    // cursor, so after MoveNext it shows the second account, 1.2.
    ado::Recordset b = std::move(a);
    EXPECT_EQ(a.State(), ado::adStateClosed);
    ado::Field &f = b[QStringLiteral("CUENTA")];
    b.MoveNext();
    EXPECT_EQ(f.Value(), Variant(QStringLiteral("1.2")));
}

namespace {

// A forward-only read-only recordset read as it is walked.
ado::Recordset streamed(const QString &sql, ado::Connection &cn)
{
    // The cursor location is set before Open. Returning rs by value moves the open recordset out,
    // relying on the move behaviour tested in SurvivesBeingMoved.
    ado::Recordset rs;
    rs.setCursorLocation(ado::adUseServer);
    rs.Open(sql, cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    return rs;
}

} // namespace

// Repeated texts, a Null between equal texts, computed and typed columns:
// each row as the whole read gives it.
TEST_F(Recordset, StreamedRowsAreTheRowsOfAWholeRead)
{
    // A fourth row repeats row 1's texts and values, so equal texts appear on rows that are not
    // adjacent. REPITE is 'igual' on every row except row 2, where it is NULL.
    ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO LINEAS VALUES (4, 'A', '1.1', 10.5, 1, '2024-01-31 13:45:00', 1)")));
    const QString sql = QStringLiteral(
        "SELECT L.ID, L.CENTRO, L.CUENTA, L.IMPORTE, L.SALDO, L.FECHA, L.ACTIVO, L.ID * 2 AS DOBLE, "
        "CASE WHEN L.ID = 2 THEN NULL ELSE 'igual' END AS REPITE, L.CENTRO + L.CUENTA AS CLAVE "
        "FROM LINEAS L ORDER BY L.ID");
    // The same statement read whole supplies the reference metadata and the expected values for
    // each row.
    ado::Recordset whole;
    whole.Open(sql, cn);
    ado::Recordset rs = streamed(sql, cn);
    ASSERT_EQ(rs.fieldCount(), whole.fieldCount());
    for (int c = 0; c < rs.fieldCount(); ++c) {
        SCOPED_TRACE(whole[c].Name().toStdString());
        EXPECT_EQ(rs[c].Name(), whole[c].Name());
        EXPECT_EQ(rs[c].Type(), whole[c].Type());
        EXPECT_EQ(rs[c].DefinedSize(), whole[c].DefinedSize());
    }
    // A streamed walk does not know its size: RecordCount is -1 and the position is adPosUnknown.
    EXPECT_EQ(rs.RecordCount(), -1);
    EXPECT_EQ(rs.AbsolutePosition(), ado::adPosUnknown);
    // MoveFirst is accepted here only because the walk has not moved yet; after a MoveNext it is
    // refused, as the next test shows.
    rs.MoveFirst(); // still on the first row
    int rows = 0;
    // Both recordsets advance together; rs must not reach Eof before whole does, and the loop must
    // run exactly four times.
    for (; !whole.Eof(); whole.MoveNext(), rs.MoveNext(), ++rows) {
        ASSERT_FALSE(rs.Eof());
        for (int c = 0; c < rs.fieldCount(); ++c)
            EXPECT_EQ(rs[c].Value(), whole[c].Value()) << "row " << rows << " column " << c;
    }
    EXPECT_EQ(rows, 4);
    EXPECT_TRUE(rs.Eof());
    EXPECT_FALSE(rs.BOF());
    EXPECT_EQ(numberOf([&] { rs.MoveNext(); }), ado::kErrNoCurrentRecord);
    EXPECT_EQ(numberOf([&] { rs.value(QStringLiteral("ID")); }), ado::kErrNoCurrentRecord);
    rs.Close();
    // The cursor location can still be read after Close.
    EXPECT_EQ(rs.CursorLocation(), ado::adUseServer);

    // An empty streamed result is at BOF and Eof at once, just as a whole read of no rows is.
    ado::Recordset empty = streamed(QStringLiteral("SELECT ID FROM LINEAS WHERE ID > 99"), cn);
    EXPECT_TRUE(empty.BOF());
    EXPECT_TRUE(empty.Eof());
}

TEST_F(Recordset, StreamedRowsGoForwardOnlyAndAreNotWritten)
{
    ado::Recordset rs = streamed(QStringLiteral("SELECT ID, CUENTA FROM LINEAS ORDER BY ID"), cn);
    // After one MoveNext the walk is on ID 2. Every refused call below must leave it there, as the
    // last check shows.
    rs.MoveNext();
    // Backward and absolute moves raise kErrNotAllowedInContext; writes and AddNew raise
    // kErrReadOnly.
    const struct
    {
        const char *what;
        std::function<void()> call;
        qint32 number;
    } cases[] = {
        {"MoveFirst", [&] { rs.MoveFirst(); }, ado::kErrNotAllowedInContext},
        {"MovePrevious", [&] { rs.MovePrevious(); }, ado::kErrNotAllowedInContext},
        {"MoveLast", [&] { rs.MoveLast(); }, ado::kErrNotAllowedInContext},
        {"AbsolutePosition", [&] { rs.setAbsolutePosition(1); }, ado::kErrNotAllowedInContext},
        {"value", [&] { rs[QStringLiteral("CUENTA")] = Variant(QStringLiteral("9")); }, ado::kErrReadOnly},
        {"AddNew", [&] { rs.AddNew(); }, ado::kErrReadOnly},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numberOf(c.call), c.number) << c.what;
    EXPECT_EQ(rs.value(QStringLiteral("ID")).toLong(), 2);
}

// Other statements on the connection, the same text among them, and a
// statement cache that overflows while a walk is open leave the walk whole.
TEST_F(Recordset, StreamedWalkSharesTheConnection)
{
    const QString sql = QStringLiteral("SELECT ID FROM LINEAS ORDER BY ID");
    ado::Recordset rs = streamed(sql, cn);
    // The first walk reads ID 1 before the other statements run, so its remaining rows are fetched
    // only after them.
    QList<qint32> ids{rs.value(QStringLiteral("ID")).toLong()};
    // A second walk of the same text, opened while the first is partway through.
    ado::Recordset again = streamed(sql, cn);
    ado::Recordset whole;
    whole.Open(sql, cn);
    EXPECT_EQ(whole.RecordCount(), 3);
    cn.Execute(QStringLiteral("UPDATE CUENTAS SET NIVEL = NIVEL WHERE CUENTA = '1.1'"));
    // Each k gives a different statement text, and both walks stay open throughout.
    for (int k = 0; k < 300; ++k)
        cn.Execute(QStringLiteral("SELECT %1 AS N").arg(k));
    for (rs.MoveNext(); !rs.Eof(); rs.MoveNext())
        ids << rs.value(QStringLiteral("ID")).toLong();
    EXPECT_EQ(ids, (QList<qint32>{1, 2, 3}));
    // The second walk keeps its own position: still on ID 1, then on 2.
    EXPECT_EQ(again.value(QStringLiteral("ID")).toLong(), 1);
    again.MoveNext();
    EXPECT_EQ(again.value(QStringLiteral("ID")).toLong(), 2);

    // A text that is not one query is read whole.
    ado::Recordset batch = streamed(QStringLiteral("UPDATE CUENTAS SET NIVEL = NIVEL\r\nSELECT ID FROM LINEAS"), cn);
    // An UPDATE and a SELECT separated by CRLF make up the text, so it is read whole and the count
    // is 3 rather than -1.
    EXPECT_EQ(batch.RecordCount(), 3);
}

TEST_F(Recordset, StreamedWalkEndsWithItsConnection)
{
    ado::Recordset rs = streamed(QStringLiteral("SELECT ID FROM LINEAS ORDER BY ID"), cn);
    // Closing the connection under an open walk makes the next MoveNext raise kErrUnspecified and
    // leaves the walk at Eof; Close still succeeds afterwards.
    cn.Close();
    EXPECT_EQ(numberOf([&] { rs.MoveNext(); }), ado::kErrUnspecified);
    EXPECT_TRUE(rs.Eof());
    rs.Close();
}

// Texts of every kind in one column from row to row (plain, accented, empty,
// a function's result, a Null), in a file of either text encoding, read whole
// and as they are walked.
TEST_F(Recordset, TextsReadTheSameInEitherEncoding)
{
    // A second database file next to the fixture's, created with plain sqlite3 calls because
    // SQLite fixes a file's text encoding when its first table is created.
    const QString utf16 = file.folder() + QStringLiteral("utf16.db");
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(utf16).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA encoding = 'UTF-16le';"
                           "CREATE TABLE T (ID INTEGER PRIMARY KEY, NOMBRE VARCHAR(20), FECHA DATETIME);"
                           "INSERT INTO T VALUES (1, 'Caja', '2024-01-31 13:45:00'), (2, 'Año nuevo', NULL),"
                           "(3, '', '2024-02-01 00:00:00'), (4, 'Banco', '2024-02-01 00:00:00'),"
                           "(5, NULL, NULL), (6, 'Peña', '2024-03-01 08:00:00');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before being opened again through ado::Connection below.
    sqlite3_close(db);
    // The same table and rows in the fixture's own file, whose encoding is left as it is.
    ASSERT_TRUE(file.exec(QStringLiteral(
        "CREATE TABLE T (ID INTEGER PRIMARY KEY, NOMBRE VARCHAR(20), FECHA DATETIME);"
        "INSERT INTO T VALUES (1, 'Caja', '2024-01-31 13:45:00'), (2, 'Año nuevo', NULL),"
        "(3, '', '2024-02-01 00:00:00'), (4, 'Banco', '2024-02-01 00:00:00'), (5, NULL, NULL),"
        "(6, 'Peña', '2024-03-01 08:00:00')")));

    // NOMBRE + '.' concatenates: row 3's empty name gives '.', and row 5's NULL makes the whole
    // result NULL.
    const QString sql = QStringLiteral("SELECT NOMBRE, NOMBRE + '.' AS PUNTO, FECHA FROM T ORDER BY ID");
    // dia builds a 2024 timestamp from month, day, hour and minute; for example, dia(2, 1, 0, 0)
    // is 2024-02-01 00:00.
    const auto dia = [](int m, int d, int h, int min) { return Variant(QDateTime(QDate(2024, m, d), QTime(h, min))); };
    const QList<QList<Variant>> esperadas = {
        {Variant(QStringLiteral("Caja")), Variant(QStringLiteral("Caja.")), dia(1, 31, 13, 45)},
        {Variant(QStringLiteral("Año nuevo")), Variant(QStringLiteral("Año nuevo.")), Variant::null()},
        {Variant(QString(QLatin1String(""))), Variant(QStringLiteral(".")), dia(2, 1, 0, 0)},
        {Variant(QStringLiteral("Banco")), Variant(QStringLiteral("Banco.")), dia(2, 1, 0, 0)},
        {Variant::null(), Variant::null(), Variant::null()},
        {Variant(QStringLiteral("Peña")), Variant(QStringLiteral("Peña.")), dia(3, 1, 8, 0)},
    };
    // Each file gets its own connection and is read once whole and once as a streamed walk; all
    // four reads must give the same six rows.
    for (const QString &ruta : {file.path(), utf16}) {
        ado::Connection c;
        c.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1;UId=admin;Pwd=;").arg(ruta));
        for (const bool paso : {false, true}) {
            SCOPED_TRACE((ruta == utf16 ? "UTF-16, " : "UTF-8, ") + std::string(paso ? "walked" : "whole"));
            // For the whole read, an unopened recordset is made here and opened on the next line.
            ado::Recordset rs = paso ? streamed(sql, c) : ado::Recordset();
            if (!paso)
                rs.Open(sql, c);
            QList<QList<Variant>> filas;
            for (; !rs.Eof(); rs.MoveNext())
                filas << QList<Variant>{rs.value(0), rs.value(1), rs.value(2)};
            EXPECT_EQ(filas, esperadas);
        }
    }
}

// A text a recordset writes into a date column is read as SQL Server reads
// it and stored as a date; a text it refuses raises its error and writes
// nothing.
TEST(RecordsetDates, TextsWrittenIntoADateColumnAreStoredAsDates)
{
    TestDb db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ado::Connection cn;
    cn.Open(db.connectionString());
    ado::Recordset rs;
    // Control_Acceso comes from TestDb; the row added here is the only one checked at the end.
    rs.Open(QStringLiteral("SELECT * FROM Control_Acceso"), cn, ado::adOpenDynamic, ado::adLockOptimistic);
    rs.AddNew();
    // The same text "20250420" goes to Maquina, which keeps it as text, and to Ingreso, which
    // stores 2025-04-20 00:00.
    rs[QStringLiteral("Maquina")] = Variant(QStringLiteral("20250420"));
    rs[QStringLiteral("Ingreso")] = Variant(QStringLiteral("20250420"));
    // Read day first as 20 April 2025 18:30; the edit below replaces this value.
    rs[QStringLiteral("Egreso")] = Variant(QStringLiteral("20/04/2025 18:30"));
    rs.Update();
    rs.Close();
    rs.Open(QStringLiteral("SELECT * FROM Control_Acceso"), cn, ado::adOpenDynamic, ado::adLockOptimistic);
    // Assigning after Open edits the first row, the one just added. The text is read
    // year-day-month, giving 21 April 2025 08:00, as the final check expects.
    rs[QStringLiteral("Egreso")] = Variant(QStringLiteral("2025-21-04 08:00"));
    rs.Update();
    rs.AddNew();
    // Read the same year-day-month way, this text has month 20, so Update is refused with native
    // error 242 and the row is not added.
    rs[QStringLiteral("Ingreso")] = Variant(QStringLiteral("2025-04-20"));
    try {
        rs.Update();
        ADD_FAILURE() << "a text SQL Server refuses was written";
    } catch (const ado::DbError &) {
        EXPECT_EQ(cn.errors()[0].nativeError, 242);
    }
    // The refused AddNew is still pending and must be cancelled before Close.
    rs.CancelUpdate();
    rs.Close();
    // N counts the table's rows; a value of 1 shows the refused insert left nothing behind.
    ado::Recordset stored = cn.Execute(QStringLiteral(
        "SELECT Maquina, Ingreso, Egreso, (SELECT COUNT(*) FROM Control_Acceso) AS N FROM Control_Acceso"));
    EXPECT_EQ(stored.field(0).Value().toString(), QStringLiteral("20250420"));
    EXPECT_EQ(stored.field(1).Value().toDateTime(), QDateTime(QDate(2025, 4, 20), QTime(0, 0)));
    EXPECT_EQ(stored.field(2).Value().toDateTime(), QDateTime(QDate(2025, 4, 21), QTime(8, 0)));
    EXPECT_EQ(stored.field(3).Value().toLong(), 1);
}

// A number a recordset writes into a number column is the value SQL Server
// stores there: a decimal's or money's decimals rounded half away from zero
// (a double read by its shortest digits), a whole-number column's value cut
// (money rounded), a float kept as it is; a value past the column's type
// raises SQL Server's overflow and writes nothing.
TEST(RecordsetNumbers, NumbersWrittenIntoANumberColumnTakeItsType)
{
    TestDb db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ado::Connection cn;
    cn.Open(db.connectionString());
    // One column of each kind: a NUMERIC(18,2) decimal, INT, MONEY and FLOAT.
    cn.Execute(QStringLiteral("CREATE TABLE ZN (ID INT PRIMARY KEY, A NUMERIC(18,2), N INT, M MONEY, F FLOAT)"));
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM ZN"), cn, ado::adOpenDynamic, ado::adLockOptimistic);
    rs.AddNew();
    rs[QStringLiteral("ID")] = Variant(qint32(1));
    // The double 1.005 is read by its shortest digits, "1.005", then rounded half away from zero
    // to 1.01.
    rs[QStringLiteral("A")] = Variant(1.005);
    // Currency 2.5 written into INT is rounded to 3.
    rs[QStringLiteral("N")] = Variant(Currency::fromRaw(25000)); // 2.5
    // 0.1 + 0.2 is the double 0.30000000000000004. MONEY rounds it to 0.3, while FLOAT keeps it,
    // so F = 0.3 is false and that cell is 0.
    rs[QStringLiteral("M")] = Variant(0.1 + 0.2);
    rs[QStringLiteral("F")] = Variant(0.1 + 0.2);
    rs.Update();
    rs.AddNew();
    rs[QStringLiteral("ID")] = Variant(qint32(2));
    // 1.2345 into two decimals becomes 1.23; -2.9 into INT is cut to -2; -2.5 fits MONEY as it is.
    // F stays NULL, so its CASE also yields 0.
    rs[QStringLiteral("A")] = Variant(Currency::fromRaw(12345)); // 1.2345
    rs[QStringLiteral("N")] = Variant(-2.9);
    rs[QStringLiteral("M")] = Variant(Currency::fromRaw(-25000));
    rs.Update();
    rs.AddNew();
    rs[QStringLiteral("ID")] = Variant(qint32(3));
    // 1e17 has 18 integer digits, more than the 16 that NUMERIC(18,2) allows, so native error 8115
    // is expected and row 3 is not written.
    rs[QStringLiteral("A")] = Variant(1e17);
    try {
        rs.Update();
        ADD_FAILURE() << "a value past the column's precision was written";
    } catch (const ado::DbError &) {
        EXPECT_EQ(cn.errors()[0].nativeError, 8115);
    }
    rs.CancelUpdate();
    rs.Close();
    // Exact values are compared inside the query, where CASE gives 1 for a match, so each row
    // reads back as the text "ID|A|N|M|F".
    ado::Recordset stored = cn.Execute(QStringLiteral(
        "SELECT ID, CASE WHEN A IN (1.01, 1.23) THEN 1 ELSE 0 END, N, CASE WHEN M IN (0.3, -2.5) THEN 1 ELSE 0 END, "
        "CASE WHEN F = 0.3 THEN 1 ELSE 0 END FROM ZN ORDER BY ID"));
    QStringList rows;
    for (; !stored.Eof(); stored.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < stored.fieldCount(); ++i)
            cells << stored.field(i).Value().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    EXPECT_EQ(rows, (QStringList{"1|1|3|1|0", "2|1|-2|1|0"}));
}

// A text or a whole number a recordset writes into a number column is
// converted as SQL Server converts it there: a text into a whole-number
// column is a whole number (blanks around, a sign; empty is 0) or 245, past
// an int 248; into a decimal or money column a decimal rounded half away from
// zero to the column's scale, 8114 for no decimal, 8115 past its precision or
// range; a whole number past a decimal's precision or money's range is 8115.
// A refused value writes nothing.
TEST(RecordsetNumbers, TextsAndWholeNumbersWrittenIntoANumberColumnAreConvertedAsSqlServerConvertsThem)
{
    TestDb db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ado::Connection cn;
    cn.Open(db.connectionString());
    // B has four decimals and six integer digits; S is SMALLMONEY, whose range is narrower than
    // MONEY's.
    cn.Execute(QStringLiteral(
        "CREATE TABLE ZN (ID INT PRIMARY KEY, A NUMERIC(18,2), B NUMERIC(10,4), N INT, M MONEY, S SMALLMONEY)"));
    // Worked cases: " -2.675 " loses its blanks and rounds half away from zero to -2.68;
    // "214748.36475" rounds to 214748.3648, just past SMALLMONEY's largest value 214748.3647, so
    // 8115; 1 << 40 is 1099511627776, thirteen integer digits where B allows six.
    const struct
    {
        const char *column;
        Variant value;
        const char *stored; // as SQL Server writes it into a varchar; nullptr: refused
        qint32 error;
    } cases[] = {
        {"A", Variant("1.005"), "1.01", 0},
        {"A", Variant(" -2.675 "), "-2.68", 0},
        {"B", Variant("12.34567"), "12.3457", 0},
        {"N", Variant(" 42 "), "42", 0},
        {"N", Variant("-7"), "-7", 0},
        {"N", Variant(""), "0", 0},
        {"M", Variant("1.23456"), "1.2346", 0},
        {"S", Variant("-0.00005"), "-0.0001", 0},
        {"A", Variant(qint64(1234567890123456)), "1234567890123456.00", 0},
        {"N", Variant("5.9"), nullptr, 245},
        {"N", Variant("abc"), nullptr, 245},
        {"N", Variant("3000000000"), nullptr, 248},
        {"A", Variant("abc"), nullptr, 8114},
        {"A", Variant(""), nullptr, 8114},
        {"A", Variant("1.2.3"), nullptr, 8114},
        {"A", Variant("12345678901234567.5"), nullptr, 8115},
        {"S", Variant("214748.36475"), nullptr, 8115},
        {"B", Variant(qint64(1) << 40), nullptr, 8115},
        {"S", Variant(qint64(300000)), nullptr, 8115},
    };
    // Each case gets a new ID and a new recordset, so a refused case leaves no row under its ID
    // and cannot disturb the next case.
    int id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = '" + c.value.toString().toStdString() + "'");
        ++id;
        ado::Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM ZN"), cn, ado::adOpenDynamic, ado::adLockOptimistic);
        rs.AddNew();
        rs[QStringLiteral("ID")] = Variant(qint32(id));
        // The case's value is assigned as it is: a text from a const char string, or a qint64
        // whole number.
        rs[QString::fromLatin1(c.column)] = c.value;
        qint32 error = 0;
        try {
            rs.Update();
        } catch (const ado::DbError &) {
            // On failure the pending AddNew is cancelled, so the Close below is allowed.
            error = cn.errors()[0].nativeError;
            rs.CancelUpdate();
        }
        rs.Close();
        EXPECT_EQ(error, c.error);
        // money with its four decimals (style 2)
        ado::Recordset stored = cn.Execute(QStringLiteral("SELECT CONVERT(varchar(40), %1%2) FROM ZN WHERE ID = %3")
                                               .arg(QLatin1String(c.column),
                                                    c.column[0] == 'M' || c.column[0] == 'S' ? QStringLiteral(", 2")
                                                                                             : QString())
                                               .arg(id));
        // A refused value must leave no row, so the query for its ID reads nothing.
        if (c.stored) {
            ASSERT_FALSE(stored.Eof());
            EXPECT_EQ(stored.field(0).Value().toString(), QString::fromLatin1(c.stored));
        } else {
            EXPECT_TRUE(stored.Eof());
        }
    }
}

// A decimal or money zero has no sign, however it is made: negated, a
// negative value ceiled, a constant written with a minus.
TEST(RecordsetNumbers, NoZeroHasASign)
{
    TestDb db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ado::Connection cn;
    cn.Open(db.connectionString());
    cn.Execute(QStringLiteral("CREATE TABLE ZN (ID INT PRIMARY KEY, A NUMERIC(18,2), M MONEY)"));
    // One row of zeros, so -A and -M negate stored zeros.
    cn.Execute(QStringLiteral("INSERT INTO ZN VALUES (1, 0, 0)"));
    // Each expression makes a zero a different way; none may print with a leading minus or read
    // back as a negative double. The last column checks the text conversion done inside the query.
    ado::Recordset rs = cn.Execute(
        QStringLiteral("SELECT -0.00, -$0.00, CEILING(-0.5), -(0.1 - 0.1), -A, -M, 0.00 * -1, CAST(-A AS varchar(10)) "
                       "FROM ZN"));
    ASSERT_FALSE(rs.Eof());
    for (int i = 0; i < rs.fieldCount(); ++i) {
        SCOPED_TRACE(i);
        const Variant v = rs.field(i).Value();
        // Both the text and the double are checked; signbit also catches -0.0, which compares
        // equal to 0.
        EXPECT_FALSE(v.toString().startsWith(QLatin1Char('-'))) << v.toString().toStdString();
        EXPECT_FALSE(std::signbit(v.toDouble()));
    }
}

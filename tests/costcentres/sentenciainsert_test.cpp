/*
 * Checks SentenciaInsert::Lee against a table of INSERT texts, each paired with the table sought
 * and the columns expected. A case with no expected columns means Lee must return no value.
 * Otherwise every listed column is read with Valor and compared. TieneColumna must agree with
 * whether the expected text is non-empty, so a pair with an empty value, such as CUENTA in the
 * bracketed case, stands for a column the statement lacks.
 */
#include "costcentres/sentenciainsert.h"

#include "tests/platform/db/qtprinters.h"

#include <QList>
#include <QPair>

#include <gtest/gtest.h>

namespace {

// One row of the table: a name for the trace, the statement, the table name passed to Lee, and the
// column and value pairs.
struct Caso
{
    const char *nombre;
    QString sentencia;
    QString tabla;
    // Column and expected value; an empty list means "not read".
    QList<QPair<QString, QString>> valores;
};

TEST(SentenciaInsert, LeeCadaColumnaConSuValor)
{
    // The table sought by most cases. The MV_ASIENTOSCCOSTO cases show that a name merely starting
    // with it is a different table.
    const QString mv = QStringLiteral("MV_ASIENTOS");
    const QList<Caso> casos = {
        {"the last column is read", QStringLiteral("INSERT INTO MV_ASIENTOS (CUENTA,TC,IMPORTE) VALUES ('5.1.02','FC',1234.5)"),
         mv, {{"CUENTA", "5.1.02"}, {"TC", "FC"}, {"IMPORTE", "1234.5"}}},
        {"commas, parentheses and doubled apostrophes inside a text",
         QStringLiteral("INSERT INTO MV_ASIENTOS (DETALLE, CUENTA, IMPORTE) VALUES ('Flete, de O''Brien (marzo)', '5.1.02', 10)"),
         mv, {{"DETALLE", "Flete, de O'Brien (marzo)"}, {"CUENTA", "5.1.02"}, {"IMPORTE", "10"}}},
        {"a function call with commas, and a text that looks like a closing list",
         QStringLiteral("INSERT INTO MV_ASIENTOS (FECHA, DETALLE, CUENTA) VALUES (convert(datetime, '15/03/2024', 103), ''')', 'X')"),
         mv, {{"FECHA", "convert(datetime, 15/03/2024, 103)"}, {"DETALLE", "')"}, {"CUENTA", "X"}}},
        {"bracketed names match with or without brackets, any case",
         QStringLiteral("insert into dbo.mv_asientos ([NUMERO ASIENTO],[Debe-Haber],[a,b]) values(@@@@9999,'D',N'ñ')"),
         mv, {{"[numero asiento]", "@@@@9999"}, {"DEBE-HABER", "D"}, {"[a,b]", "ñ"}, {"CUENTA", ""}}},
        {"blanks inside a text are kept, blanks around values are not",
         QStringLiteral("INSERT INTO [MV_ASIENTOS] ( MONEDA , SECUENCIA )\r\n VALUES ( '   1' ,  2 )"),
         mv, {{"MONEDA", "   1"}, {"SECUENCIA", "2"}}},
        {"a longer table name that starts with the one sought is another table",
         QStringLiteral("\r\nINSERT INTO MV_ASIENTOSCCOSTO (PERIODO,[NUMERO ASIENTO]) VALUES ('2024',77)\r"), mv, {}},
        {"the longer name sought by itself",
         QStringLiteral("\r\nINSERT INTO MV_ASIENTOSCCOSTO (PERIODO,[NUMERO ASIENTO]) VALUES ('2024',77)\r"),
         QStringLiteral("MV_ASIENTOSCCOSTO"), {{"[NUMERO ASIENTO]", "77"}}},
        {"table not named", QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO) VALUES ('1')"), mv, {}},
        {"no column list", QStringLiteral("INSERT INTO MV_ASIENTOS VALUES ('1', 2)"), mv, {}},
        {"rows from a query", QStringLiteral("INSERT INTO MV_ASIENTOS (CUENTA) SELECT CODIGO FROM MA_CUENTAS"), mv, {}},
        {"a text left open", QStringLiteral("INSERT INTO MV_ASIENTOS (CUENTA, TC) VALUES ('5.1.02, 'FC')"), mv, {}},
        {"more values than columns", QStringLiteral("INSERT INTO MV_ASIENTOS (CUENTA) VALUES ('5.1.02', 'FC')"), mv, {}},
        {"a word that only begins with VALUES", QStringLiteral("INSERT INTO MV_ASIENTOS (CUENTA) VALUESX ('1')"), mv, {}},
    };
    // The ASSERT below returns from the whole test, so the first case whose presence is wrong
    // stops the cases after it.
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const auto insert = SentenciaInsert::Lee(caso.sentencia, caso.tabla);
        // Checked before any dereference: when `insert` is empty, `valores` is empty too and the
        // inner loop never touches it.
        ASSERT_EQ(insert.has_value(), !caso.valores.isEmpty());
        for (const auto &[columna, valor] : caso.valores) {
            EXPECT_EQ(insert->Valor(columna), valor) << columna.toStdString();
            // A column is expected to exist exactly when its expected text is non-empty. For
            // example, {"CUENTA", ""} asserts both an empty Valor and a false TieneColumna.
            EXPECT_EQ(insert->TieneColumna(columna), !valor.isEmpty()) << columna.toStdString();
        }
    }
}

} // namespace

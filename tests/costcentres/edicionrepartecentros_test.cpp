/*
 * Tests EdicionReparteCentros, which acts on links from the cost-centre list and on the
 * apply-to-group run over a list statement. A line's rows in MV_ASIENTOSCCOSTO are replaced only
 * after an editor is accepted and, for a single edit, a Yes at the confirmation; every write goes
 * through GrabaLinea as one batch. The fixture seeds a temporary database, opens it as the global
 * connection and replaces the editor factory, the reload callback and the distribution prompt with
 * hooks that count calls. Scripted dialog answers and the handlers queued in RespuestasEdicion are
 * used up in the order the code asks for them. Each test then checks the dialogs shown, the stored
 * rows read back by centros() and the reload count.
 */
#include "costcentres/edicionrepartecentros.h"

#include "tests/costcentres/respuestasedicion.h"

#include "costcentres/clsrepartecentros.h"
#include "data/db_dll.h"
#include "platform/db/recordset.h"
#include "platform/grid/flexgrid.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/dll_display.h"
#include "startup/lbf_ctrldisplay.h"
#include "startup/modglobal.h"
#include "platform/db/sqlite/networkdrive/networkshare.h"
#include "tests/common/discodeprueba.h"
#include "tests/common/testdb.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Entry 10 of January 2025, opened as the main connection, two money
// decimals; the lists show the lines in this order:
//   line 1  15/01  5.1.01  1000  stored rows A 50 % / B 50 %
//   line 2  15/01  5.1.01   500  stored row  A 100 %  (same entry and account)
//   line 3  16/01  5.1.02   200  no rows; the account's own proposal C 100 %
//   line 4  17/01  5.1.01     0  no rows
//   line 5  17/01  5.1.01     0  stored row  A 100 %
// Codes "  77" X 20 / Y 30 / Z 50 and "  88" T 100 (T is a title).
class EdicionReparteCentrosTest : public ::testing::Test
{
protected:
    // Builds the five-line entry described above and makes it the connection the code under test
    // uses. Any failed assertion here stops the test before the hooks are installed.
    void SetUp() override
    {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db.exec(QStringLiteral(R"(
INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION, Titulo) VALUES
  ('A', 'Administración', 0), ('B', 'Ventas', 0), ('C', 'Producción', 0),
  ('X', 'Norte', 0), ('Y', 'Sur', 0), ('Z', 'Este', 0), ('T', 'Títulos', 1);
INSERT INTO MA_CUENTAS (Codigo, Descripcion, USACCOSTOS) VALUES ('5.1.01', 'Gastos generales', 1), ('5.1.02', 'Sueldos', 1);
INSERT INTO MA_CUENTASCCOSTO (CODIGO, CCOSTO, PORCENTAJE, VARIABLEPORUD) VALUES
  ('5.1.01', 'A', 60, 0), ('5.1.01', 'B', 40, 0), ('5.1.02', 'C', 100, 0);
INSERT INTO MA_CUENTAS_CCDIST (CODIGO, NOMBRE, CONCEPTO, CCOSTO, PORCENTAJE) VALUES
  ('  77', 'Tres zonas', 'Zonas', 'X', 20), ('  77', 'Tres zonas', 'Zonas', 'Y', 30),
  ('  77', 'Tres zonas', 'Zonas', 'Z', 50), ('  88', 'Con título', 'Errónea', 'T', 100);
INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, [DEBE-HABER],
                         IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA, DETALLE, USUARIO, UNEGOCIO) VALUES
  (2025, 1, 10, '   2', '5.1.01', 1, '2025-01-15 00:00:00', 'D', 1000, '   1', 'FC', '0001', '00000010', 'A', 'uno', 'admin', '   1'),
  (2025, 1, 10, '   2', '5.1.01', 2, '2025-01-15 00:00:00', 'D', 500, '   1', 'FC', '0001', '00000010', 'A', 'dos', 'admin', '   1'),
  (2025, 1, 10, '   2', '5.1.02', 3, '2025-01-16 00:00:00', 'D', 200, '   1', 'FC', '0001', '00000010', 'A', 'tres', 'admin', '   1'),
  (2025, 1, 10, '   2', '5.1.01', 4, '2025-01-17 00:00:00', 'D', 0, '   1', 'FC', '0001', '00000010', 'A', 'cuatro', 'admin', '   1'),
  (2025, 1, 10, '   2', '5.1.01', 5, '2025-01-17 00:00:00', 'D', 0, '   1', 'FC', '0001', '00000010', 'A', 'cinco', 'admin', '   1');
INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, [DEBE-HABER],
                               MONEDA, FECHA, CCOSTO, PORCENTAJE, IMPORTE) VALUES
  (2025, 1, 10, '   2', '5.1.01', 1, 'D', '   1', '2025-01-15 00:00:00', 'A', 50, 500),
  (2025, 1, 10, '   2', '5.1.01', 1, 'D', '   1', '2025-01-15 00:00:00', 'B', 50, 500),
  (2025, 1, 10, '   2', '5.1.01', 2, 'D', '   1', '2025-01-15 00:00:00', 'A', 100, 500),
  (2025, 1, 10, '   2', '5.1.01', 5, 'D', '   1', '2025-01-15 00:00:00', 'A', 100, 0);
)")))
            << db.error().toStdString();
        // The code under test reads through gDB->gCnn, not through db, so the same file is opened
        // again as the main connection. State 1 is asserted as the opened state.
        gDB->OpenServerADODB(false, 3, db.connectionString(), false, false);
        ASSERT_EQ(gDB->gCnn.State(), 1);
        // The previous decimal setting is kept in m_decimales and put back in TearDown. With "2",
        // a grid amount such as 1000 × 50 % is shown as "500,00".
        m_decimales = gCantidadDecimales;
        gCantidadDecimales = QStringLiteral("2");

        // Every editor the code asks for passes through this factory, so `editores` counts them.
        // BadLinkShowsAMessageAndRunsNothing relies on it staying 0. Visible editors are the
        // windowed form that RespuestasEdicion drives; the others have no window.
        edicion.NuevoEditor = [this](bool visible) {
            ++editores;
            return visible ? FrmReparteCentros::NuevoEditorVentana(nullptr)
                           : EdicionReparteCentros::EditorSinVentana();
        };
        // A reload is counted only after a committed write or a finished group run. A test that
        // expects nothing written expects `recargas` to stay unchanged.
        edicion.Recargar = [this] { ++recargas; };
        // Tests set `eleccion` before a group run. An empty optional stands for Cancelar in the
        // code dialog and stops the run before any line.
        edicion.PideDistribucion = [this] { return eleccion; };
    }

    void TearDown() override
    {
        // Closes any notice window a group run left open. Later tests then start with
        // gDisplay->ventana() null.
        gDisplay->CartelCerrar();
        gCantidadDecimales = m_decimales;
        gDB.release();
    }

    // The edit link of a line as the browser reports it, with the line's
    // date as the list writes it; `cambios` replaces values by their index.
    static QString enlace(int secuencia, const QString &importe, const QString &cuenta = QStringLiteral("5.1.01"),
                          const QList<std::pair<int, QString>> &cambios = {})
    {
        // The twelve values in link order are period, month, entry, record type, account, amount,
        // TC, voucher, date, currency, side and sequence. `cambios` indexes them from 0, so 2 is
        // the entry, 8 the date, 9 the currency and 10 the side. The record type and currency go
        // unpadded ("2", "1"), while the stored values are "   2" and "   1".
        QStringList v = {QStringLiteral("2025"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("2"),
                         cuenta, importe, QStringLiteral("FC"), QStringLiteral("000100000010A"),
                         secuencia <= 2 ? QStringLiteral("15/01/2025")
                                        : (secuencia == 3 ? QStringLiteral("16/01/2025") : QStringLiteral("17/01/2025")),
                         QStringLiteral("1"), QStringLiteral("D"),
                         QString::number(secuencia)};
        for (const auto &[i, valor] : cambios)
            v[i] = valor;
        QString s = QStringLiteral("file:///tmp/rc/_EDIT_");
        for (int k = 0; k < v.size(); ++k)
            s += QStringLiteral("|*%1|").arg(k + 1, 2, 10, QLatin1Char('0')) + v.at(k);
        return s + QStringLiteral("|*13|");
    }

    // The stored rows of a line: "centre percentage amount", by centre.
    QString centros(int secuencia)
    {
        // Rows are selected by SECUENCIA alone, which only identifies one line while every stored
        // row belongs to entry 10. A line with no rows gives an empty string, which tests compare
        // with QString().
        ado::Recordset rs = gDB->gCnn.Execute(
            QStringLiteral("SELECT CCOSTO, PORCENTAJE, IMPORTE FROM MV_ASIENTOSCCOSTO WHERE SECUENCIA = %1 "
                           "ORDER BY CCOSTO")
                .arg(secuencia));
        QStringList filas;
        for (; !rs.Eof(); rs.MoveNext())
            filas << rs.value(QStringLiteral("CCOSTO")).toString() + QLatin1Char(' ')
                         + rs.value(QStringLiteral("PORCENTAJE")).toString() + QLatin1Char(' ')
                         + rs.value(QStringLiteral("IMPORTE")).toString();
        return filas.join(QStringLiteral(" / "));
    }

    // The list's statement over the lines of the entry, in their order.
    static QString listaSin()
    {
        return clsReparteCentros::ArmaSelect(false, FiltrosListado{});
    }

    // Joins each shown dialog as "title: prompt". Tests use this both for failure output and to
    // compare whole messages.
    QStringList mensajes()
    {
        QStringList m;
        for (const auto &s : dialogos->shown())
            m << s.title + QStringLiteral(": ") + s.prompt;
        return m;
    }

    TestDb db;
    // The answers given through dialogos->answer are consumed in order by the message boxes the
    // code shows, and shown() keeps every box since the last clear().
    ui::ScopedScriptedDialogs dialogos;
    // Holds the per-editor handlers in the order the editors are shown. mostrados() counts the
    // editors shown and pendientes() counts handlers not yet used.
    RespuestasEdicion respuestas;
    EdicionReparteCentros edicion;
    std::optional<DistribucionElegida> eleccion;
    int editores = 0;
    int recargas = 0;

private:
    // The global decimal setting as it was before SetUp.
    QString m_decimales;
};

// The confirmation asked before a single line's rows are written.
const QString kConfirma = QStringLiteral("¿Confirma el cambio?");

} // namespace

TEST_F(EdicionReparteCentrosTest, EditOfOneLineReplacesOnlyThatLinesRows)
{
    // The editor is loaded from the link: the title is TC plus voucher, the account carries its
    // description and the amount is the link's text. The grid holds a header row plus A and B, and
    // B's amount is 1000 × 50 % = 500,00.
    respuestas.editor([](FrmConfirmaCCosto &f) {
        // The stored rows, their amounts from the line's amount.
        EXPECT_EQ(f.LblTitulo->text(), QStringLiteral("FC 000100000010A"));
        EXPECT_EQ(f.lblCuenta->text(), QStringLiteral("5.1.01 Gastos generales"));
        EXPECT_EQ(f.lblImporte->text(), QStringLiteral("1000"));
        ASSERT_EQ(f.FgCCosto->Rows(), 3);
        EXPECT_EQ(f.FgCCosto->TextMatrix(1, 1), QStringLiteral("A"));
        EXPECT_EQ(f.FgCCosto->TextMatrix(2, 4), QStringLiteral("500,00"));
        RespuestasEdicion::eligeYAcepta(QStringLiteral("  77"))(f);
    });
    // The Yes answers the confirmation that follows the accepted editor.
    dialogos->answer(ui::vbYes);
    ASSERT_TRUE(edicion.AtiendeEnlace(enlace(1, QStringLiteral("1000"))));

    // The confirmation is the only dialog, so the write raised no error message.
    ASSERT_EQ(dialogos->count(), 1) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogos->last().prompt, kConfirma);
    EXPECT_EQ(dialogos->last().title, QStringLiteral("ATENCIÓN"));
    EXPECT_EQ(dialogos->last().style, ui::vbYesNo + ui::vbQuestion);
    EXPECT_EQ(centros(1), QStringLiteral("X 20 200 / Y 30 300 / Z 50 500"));
    EXPECT_EQ(centros(2), QStringLiteral("A 100 500"));
    EXPECT_EQ(recargas, 1);
    // All three new rows carry the stored line's record type, currency, month, date and side as
    // the database compares them.
    EXPECT_EQ(gDB->gCnn.Execute(QStringLiteral("SELECT COUNT(*) AS N FROM MV_ASIENTOSCCOSTO WHERE SECUENCIA = 1 AND "
                                               "TIPO_REG = '   2' AND MONEDA = '   1' AND MES_OPERATIVO = 1 AND "
                                               "FECHA = '20250115' AND [DEBE-HABER] = 'D'"))
                  .value(QStringLiteral("N"))
                  .toLong(),
              3);
}

// A one-character record type and currency, and a date whose separators
// arrive as backslashes, are what the proposal's inserts need.
TEST_F(EdicionReparteCentrosTest, ProposalOfALineWithoutRowsIsWrittenWithTheLinksValuesFitted)
{
    respuestas.editor([](FrmConfirmaCCosto &f) {
        EXPECT_EQ(f.lblCuenta->text(), QStringLiteral("5.1.02 Sueldos"));
        EXPECT_EQ(f.FgCCosto->TextMatrix(1, 1), QStringLiteral("C"));
        RespuestasEdicion::acepta(f);
    });
    dialogos->answer(ui::vbYes);
    // Index 8 is the date, sent here with backslash separators.
    edicion.AtiendeEnlace(enlace(3, QStringLiteral("200"), QStringLiteral("5.1.02"),
                                 {{8, QStringLiteral("16\\01\\2025")}}));

    // The proposal applied to the amount gives 200 × 100 % = 200.
    EXPECT_EQ(centros(3), QStringLiteral("C 100 200"));
    ado::Recordset rs = gDB->gCnn.Execute(
        QStringLiteral("SELECT TIPO_REG, MONEDA, MES_OPERATIVO, FECHA FROM MV_ASIENTOSCCOSTO WHERE SECUENCIA = 3"));
    ASSERT_FALSE(rs.Eof());
    // The rows are stored with the padded record type and currency, though the link carried "2"
    // and "1".
    EXPECT_EQ(rs.value(QStringLiteral("TIPO_REG")).toString(), QStringLiteral("   2"));
    EXPECT_EQ(rs.value(QStringLiteral("MONEDA")).toString(), QStringLiteral("   1"));
    EXPECT_EQ(rs.value(QStringLiteral("MES_OPERATIVO")).toLong(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("FECHA")).toDateTime(), QDateTime(QDate(2025, 1, 16), QTime(0, 0)));
    EXPECT_EQ(recargas, 1);
}

// Accepted with no row that has a centre and a percentage: a line without
// rows gets a batch of "BEGIN TRANSACTION" alone, a line with rows loses
// them; both commit and reload.
TEST_F(EdicionReparteCentrosTest, AcceptedEmptyGridWritesOnlyTheDelete)
{
    for (const int secuencia : {4, 5}) {
        SCOPED_TRACE(secuencia);
        dialogos->clear();
        respuestas.editor([](FrmConfirmaCCosto &f) {
            // Resets the grid, so acceptance finds no row with a centre and a percentage.
            f.MSFLEX_InicializaCC();
            RespuestasEdicion::acepta(f);
            // An accepted empty grid is still an acceptance and not a cancel, so the confirmation
            // is asked.
            EXPECT_FALSE(f.gCancelar);
        });
        dialogos->answer(ui::vbYes);
        const int antes = recargas;
        edicion.AtiendeEnlace(enlace(secuencia, QStringLiteral("0")));
        ASSERT_EQ(dialogos->count(), 1) << mensajes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(dialogos->last().prompt, kConfirma);
        EXPECT_EQ(centros(secuencia), QString());
        EXPECT_EQ(recargas, antes + 1);
    }
    // The empty write touched only the edited lines.
    EXPECT_EQ(centros(1), QStringLiteral("A 50 500 / B 50 500"));
}

// Cancelar and the close box ask nothing and run nothing; No at the
// question runs nothing either.
TEST_F(EdicionReparteCentrosTest, EditorLeftWithoutAcceptingOrNoChangesNothing)
{
    respuestas.editor(RespuestasEdicion::cancela);
    respuestas.editor([](FrmConfirmaCCosto &f) { RespuestasEdicion::cierra(f); });
    edicion.AtiendeEnlace(enlace(1, QStringLiteral("1000")));
    edicion.AtiendeEnlace(enlace(3, QStringLiteral("200"), QStringLiteral("5.1.02")));
    // Neither editor led to the confirmation or to any other dialog.
    EXPECT_EQ(dialogos->count(), 0);

    respuestas.editor(RespuestasEdicion::eligeYAcepta(QStringLiteral("  77")));
    // The confirmation after an accepted editor is answered No.
    dialogos->answer(ui::vbNo);
    edicion.AtiendeEnlace(enlace(1, QStringLiteral("1000")));
    EXPECT_EQ(dialogos->count(), 1);

    // Three editors were shown, but nothing was written.
    EXPECT_EQ(respuestas.mostrados(), 3);
    EXPECT_EQ(centros(1), QStringLiteral("A 50 500 / B 50 500"));
    EXPECT_EQ(centros(3), QString());
    EXPECT_EQ(recargas, 0);
}

// Another workstation changed or removed the line after the list was
// written, or while the editor was open: the edit says so and writes
// nothing.
TEST_F(EdicionReparteCentrosTest, LineChangedSinceTheListWasWrittenIsNotWritten)
{
    // Each case changes the stored line through the test's own connection. The change comes either
    // before the link is followed or while the editor is open.
    struct Caso
    {
        const char *que;
        int secuencia;
        const char *importe;
        const char *cambio; // run by a second connection
        bool conEditor;     // the change comes while the editor is open
    };
    const Caso casos[] = {
        {"amount", 1, "1000", "UPDATE MV_ASIENTOS SET IMPORTE = 1200 WHERE SECUENCIA = 1", false},
        {"date", 3, "200", "UPDATE MV_ASIENTOS SET FECHA = '2025-01-18 00:00:00' WHERE SECUENCIA = 3", false},
        {"line gone", 4, "0", "DELETE FROM MV_ASIENTOS WHERE SECUENCIA = 4", false},
        {"amount while editing", 2, "500", "UPDATE MV_ASIENTOS SET IMPORTE = 800 WHERE SECUENCIA = 2", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        dialogos->clear();
        // Rows are taken before the change, so the check below proves nothing was written.
        const QString antes = centros(c.secuencia);
        const QString cuenta = c.secuencia == 3 ? QStringLiteral("5.1.02") : QStringLiteral("5.1.01");
        const int mostrados = respuestas.mostrados();
        if (c.conEditor) {
            // The change runs after the editor has loaded the line and before it is accepted. The
            // stored line is therefore checked again after the Yes at the confirmation.
            respuestas.editor([&](FrmConfirmaCCosto &f) {
                ASSERT_TRUE(db.exec(QString::fromUtf8(c.cambio))) << db.error().toStdString();
                RespuestasEdicion::eligeYAcepta(QStringLiteral("  77"))(f);
            });
            dialogos->answer(ui::vbYes);
        } else {
            // The change comes before the link, so the check happens before any editor is built.
            ASSERT_TRUE(db.exec(QString::fromUtf8(c.cambio))) << db.error().toStdString();
        }
        edicion.AtiendeEnlace(enlace(c.secuencia, QString::fromUtf8(c.importe), cuenta));

        // An editor is shown only in the while-editing case.
        EXPECT_EQ(respuestas.mostrados(), mostrados + (c.conEditor ? 1 : 0));
        ASSERT_FALSE(dialogos->shown().empty());
        EXPECT_EQ(dialogos->last().prompt, EdicionReparteCentros::MensajeLineaCambiada());
        // The while-editing case shows the confirmation followed by the changed-line message. The
        // others show only the message.
        EXPECT_EQ(dialogos->count(), c.conEditor ? 2 : 1) << mensajes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(centros(c.secuencia), antes);
    }
    // Every queued handler was used, so no editor was expected that did not appear.
    EXPECT_EQ(respuestas.pendientes(), 0);
    EXPECT_EQ(recargas, 0);
}

// The stored lines are on side D in currency "   1": a link that says
// otherwise about a value the rows are written with is a line that changed,
// as a changed amount is, whether the line has rows or not.
TEST_F(EdicionReparteCentrosTest, LinkThatDisagreesWithTheStoredLineIsNotWritten)
{
    // Each case replaces one value of the link, at the 0-based index of the enlace() list, with a
    // value the stored line does not have.
    struct Caso
    {
        const char *que;
        int indice; // of the link's value
        const char *valor;
    };
    const Caso casos[] = {
        {"side H", 10, "H"},
        {"side X", 10, "X"},
        {"currency 2", 9, "2"},
    };
    for (const int secuencia : {1, 3}) {
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(c.que) + " on line " + std::to_string(secuencia));
            dialogos->clear();
            const QString antes = centros(secuencia);
            edicion.AtiendeEnlace(enlace(secuencia, secuencia == 1 ? QStringLiteral("1000") : QStringLiteral("200"),
                                         secuencia == 1 ? QStringLiteral("5.1.01") : QStringLiteral("5.1.02"),
                                         {{c.indice, QString::fromUtf8(c.valor)}}));
            // The refusal is the only dialog, and mostrados() below stays 0. The disagreement is
            // therefore found before any editor is shown.
            ASSERT_EQ(dialogos->count(), 1) << mensajes().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(dialogos->last().prompt, EdicionReparteCentros::MensajeLineaCambiada());
            EXPECT_EQ(centros(secuencia), antes);
        }
    }
    EXPECT_EQ(respuestas.mostrados(), 0);
    EXPECT_EQ(recargas, 0);
}

// A link that agrees with the stored line only as the database compares
// texts (a side in small letters, a padded account) gets rows written with
// the stored line's own values.
TEST_F(EdicionReparteCentrosTest, RowsAreWrittenWithTheStoredLinesValues)
{
    for (const int secuencia : {1, 3}) {
        SCOPED_TRACE(secuencia);
        // The two answers have different types, so the plain function is wrapped to give the
        // conditional one type.
        respuestas.editor(secuencia == 1 ? RespuestasEdicion::eligeYAcepta(QStringLiteral("  77"))
                                         : std::function<void(FrmConfirmaCCosto &)>(RespuestasEdicion::acepta));
        dialogos->answer(ui::vbYes);
        const QString cuenta = secuencia == 1 ? QStringLiteral("5.1.01") : QStringLiteral("5.1.02");
        // The account gets two trailing spaces and the side is sent in small letters. The stored
        // line still matches as the database compares texts.
        edicion.AtiendeEnlace(enlace(secuencia, secuencia == 1 ? QStringLiteral("1000") : QStringLiteral("200"),
                                     cuenta + QStringLiteral("  "), {{10, QStringLiteral("d")}}));
        ado::Recordset rs = gDB->gCnn.Execute(
            QStringLiteral("SELECT COUNT(*) AS N, MIN([DEBE-HABER]) AS DH, MIN(CUENTA) AS C FROM MV_ASIENTOSCCOSTO "
                           "WHERE SECUENCIA = %1")
                .arg(secuencia));
        // Rows were written, and with the stored "D" and unpadded account rather than the link's
        // text.
        EXPECT_GT(rs.value(QStringLiteral("N")).toLong(), 0);
        EXPECT_EQ(rs.value(QStringLiteral("DH")).toString(), QStringLiteral("D"));
        EXPECT_EQ(rs.value(QStringLiteral("C")).toString(), cuenta);
    }
    // Both lines were written, one reload each.
    EXPECT_EQ(recargas, 2);
}

// A NUL in a link's value (a percent-encoded one) never reaches a
// statement: it is dropped, so the edit finds no such line and says so,
// and a voucher link hands on the type without it.
TEST_F(EdicionReparteCentrosTest, NulInALinkIsDroppedBeforeAnyStatement)
{
    const QString nul(QChar(0));
    // The account becomes "5.1.01x" once the NUL is dropped. No line has that account, so the
    // changed-line message is shown.
    edicion.AtiendeEnlace(enlace(1, QStringLiteral("1000"), QStringLiteral("5.1.01") + nul + QStringLiteral("x")));
    ASSERT_EQ(dialogos->count(), 1) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogos->last().prompt, EdicionReparteCentros::MensajeLineaCambiada());
    // The connection logged no error, so no statement failed on the value.
    EXPECT_EQ(gDB->gCnn.errors().Count(), 0);

    std::optional<EnlaceReparteCentros::Comprobante> abierto;
    // AbreComprobante receives the voucher parsed from a link shaped
    // "_TCorigen_<TC>_CpteOrigen_<voucher>_Cuenta_<account>".
    edicion.AbreComprobante = [&abierto](const EnlaceReparteCentros::Comprobante &c) { abierto = c; };
    edicion.AtiendeEnlace(QStringLiteral("file:///tmp/rc/_TCorigen_FC") + nul
                          + QStringLiteral("x_CpteOrigen_000100000010A_Cuenta_5.1.01"));
    ASSERT_TRUE(abierto.has_value());
    // The NUL inside the type is removed, leaving "FCx".
    EXPECT_EQ(abierto->TC, QStringLiteral("FCx"));
    EXPECT_EQ(abierto->Cuenta, QStringLiteral("5.1.01"));
    EXPECT_EQ(respuestas.mostrados(), 0);
}

TEST_F(EdicionReparteCentrosTest, RejectedStatementRollsTheWholeBatchBack)
{
    // The trigger aborts only the insert of centre Y. In the batch for "  77", X is inserted first
    // and Y fails after it.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TRIGGER RECHAZA BEFORE INSERT ON MV_ASIENTOSCCOSTO WHEN NEW.CCOSTO = 'Y' "
                                       "BEGIN SELECT RAISE(ABORT, 'Centro Y rechazado'); END")));
    respuestas.editor(RespuestasEdicion::eligeYAcepta(QStringLiteral("  77")));
    dialogos->answer(ui::vbYes);
    edicion.AtiendeEnlace(enlace(1, QStringLiteral("1000")));

    // The confirmation is followed by an OK-only box that carries the engine's message.
    ASSERT_EQ(dialogos->count(), 2);
    EXPECT_TRUE(dialogos->last().prompt.contains(QStringLiteral("Centro Y rechazado")))
        << dialogos->last().prompt.toStdString();
    EXPECT_EQ(dialogos->last().title, QStringLiteral("ATENCIÓN"));
    EXPECT_EQ(dialogos->last().style, ui::vbOKOnly + ui::vbInformation);
    // The delete and the X insert were undone with the failed statement, leaving the old A/B rows.
    EXPECT_EQ(centros(1), QStringLiteral("A 50 500 / B 50 500"));
    EXPECT_EQ(recargas, 0);

    // The next edit of the line finds the old rows, and the connection is
    // out of the transaction.
    respuestas.editor([](FrmConfirmaCCosto &f) {
        // The editor reloads A and B from the table, which shows the rollback reached the stored
        // rows.
        EXPECT_EQ(f.FgCCosto->TextMatrix(1, 1), QStringLiteral("A"));
        EXPECT_EQ(f.FgCCosto->TextMatrix(2, 1), QStringLiteral("B"));
        RespuestasEdicion::acepta(f);
    });
    dialogos->answer(ui::vbYes);
    edicion.AtiendeEnlace(enlace(1, QStringLiteral("1000")));
    // The third dialog is the new confirmation. The reload shows the second batch committed, which
    // needs the first transaction to have ended.
    EXPECT_EQ(dialogos->count(), 3);
    EXPECT_EQ(recargas, 1);
}

TEST_F(EdicionReparteCentrosTest, BadLinkShowsAMessageAndRunsNothing)
{
    // The three links are a non-numeric amount, an entry number carrying quotes and an OR clause,
    // and a link missing the TC marker.
    const QString links[] = {
        enlace(1, QStringLiteral("mil")),
        enlace(1, QStringLiteral("1000"), QStringLiteral("5.1.01"), {{2, QStringLiteral("10' OR ''='")}}),
        enlace(1, QStringLiteral("1000")).remove(QStringLiteral("|*07|")),
    };
    for (const QString &l : links) {
        SCOPED_TRACE(l.toStdString());
        dialogos->clear();
        // A bad edit link is still reported as handled.
        EXPECT_TRUE(edicion.AtiendeEnlace(l));
        ASSERT_EQ(dialogos->count(), 1);
        EXPECT_EQ(dialogos->last().title, QStringLiteral("Aviso al operador..."));
    }
    EXPECT_EQ(editores, 0);
    EXPECT_EQ(centros(1), QStringLiteral("A 50 500 / B 50 500"));

    // A voucher link is recognised and does nothing more; other addresses
    // are left to the browser.
    dialogos->clear();
    // No AbreComprobante hook is set in this test, and the voucher link still returns true and
    // shows nothing.
    EXPECT_TRUE(edicion.AtiendeEnlace(QStringLiteral("file:///tmp/rc/_TCorigen_FC_CpteOrigen_000100000010A_Cuenta_5")));
    // A link that is neither an edit nor a voucher returns false.
    EXPECT_FALSE(edicion.AtiendeEnlace(QStringLiteral("file:///tmp/rc/RezuZEZA.htm")));
    EXPECT_EQ(dialogos->count(), 0);
    EXPECT_EQ(editores, 0);
}

// The commit's own failure (a constraint checked at commit) is a failure:
// rolled back, reported, nothing written.
TEST_F(EdicionReparteCentrosTest, GrabaLineaRollsBackOnAnErrorOfTheBatchOrOfTheCommit)
{
    // HIJO's reference to PADRE is deferred, so inserting HIJO 9 with no parent passes at the
    // statement and fails at commit. That happens through the trigger on centre Z. Centre Y is
    // refused at the statement itself.
    ASSERT_TRUE(db.exec(QStringLiteral(R"(
CREATE TABLE PADRE (ID INTEGER PRIMARY KEY);
CREATE TABLE HIJO (ID INTEGER REFERENCES PADRE (ID) DEFERRABLE INITIALLY DEFERRED);
CREATE TRIGGER AL_CERRAR AFTER INSERT ON MV_ASIENTOSCCOSTO WHEN NEW.CCOSTO = 'Z' BEGIN INSERT INTO HIJO VALUES (9); END;
CREATE TRIGGER AL_INSERTAR BEFORE INSERT ON MV_ASIENTOSCCOSTO WHEN NEW.CCOSTO = 'Y' BEGIN SELECT RAISE(ABORT, 'no'); END;
)")));
    // LineaBorrado builds the delete for one line from its key values. It returns no value for a
    // sequence that is not a plain number, as the last check shows.
    const QString borrado = *EdicionReparteCentros::LineaBorrado(QStringLiteral("2025"), QStringLiteral("10"),
                                                                  QStringLiteral("1"), QStringLiteral("   2"),
                                                                  QStringLiteral("5.1.01"), QStringLiteral("1"));
    // The expected text ends in CRLF, as every statement of a batch does. The sequence is compared
    // unquoted.
    EXPECT_EQ(borrado, QStringLiteral("DELETE MV_ASIENTOSCCOSTO WHERE PERIODO='2025' AND [NUMERO ASIENTO]='10' AND "
                                      "MES_OPERATIVO='1' AND TIPO_REG='   2' AND CUENTA='5.1.01' and secuencia=1\r\n"));
    const auto insercion = [](const char *centro) {
        return QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO (PERIODO,[NUMERO ASIENTO],[DEBE-HABER],Tipo_Reg,Moneda,"
                              "Fecha,MES_OPERATIVO,CUENTA,SECUENCIA,CCosto,Porcentaje,Importe) VALUES ('2025',10,'D',"
                              "'   2','   1','15/01/2025',1,'5.1.01',1,'%1',100,1000)\r\n")
            .arg(QLatin1String(centro));
    };
    const struct
    {
        const char *caso;
        const char *centro;
        bool grabada;
        const char *filas;
    } casos[] = {
        {"statement rejected", "Y", false, "A 50 500 / B 50 500"},
        {"commit rejected", "Z", false, "A 50 500 / B 50 500"},
        {"written", "X", true, "X 100 1000"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        dialogos->clear();
        // GrabaLinea returns true only when the batch and its commit both succeed. Each failure
        // shows one message and leaves the old rows. The written case runs last, so it is the only
        // one that replaces them.
        EXPECT_EQ(EdicionReparteCentros::GrabaLinea(borrado + insercion(c.centro)), c.grabada);
        EXPECT_EQ(dialogos->count(), c.grabada ? 0 : 1);
        EXPECT_EQ(centros(1), QString::fromUtf8(c.filas));
    }
    EXPECT_FALSE(EdicionReparteCentros::LineaBorrado(QStringLiteral("2025"), QStringLiteral("10"), QStringLiteral("1"),
                                                     QStringLiteral("   2"), QStringLiteral("5.1.01"),
                                                     QStringLiteral("1 OR 1=1"))
                     .has_value());
}

// The engine itself ends the line's transaction part-way through its script
// (a statement stopped at the command time-out, an I/O error on a network
// drive, a full disk at the commit): nothing after it runs, the line keeps
// exactly its old rows, and the operator is told why.
TEST_F(EdicionReparteCentrosTest, ALineWhoseTransactionTheEngineEndsKeepsItsOldRows)
{
    // The test disk provides the failing write used by the I/O and full-disk cases.
    DiscoDePrueba disco;
    ASSERT_TRUE(disco.ok());
    const QString borrado = *EdicionReparteCentros::LineaBorrado(QStringLiteral("2025"), QStringLiteral("10"),
                                                                  QStringLiteral("1"), QStringLiteral("   2"),
                                                                  QStringLiteral("5.1.01"), QStringLiteral("1"));
    const QString insercion =
        QStringLiteral("INSERT INTO MV_ASIENTOSCCOSTO (PERIODO,[NUMERO ASIENTO],[DEBE-HABER],Tipo_Reg,Moneda,Fecha,"
                       "MES_OPERATIVO,CUENTA,SECUENCIA,CCosto,Porcentaje,Importe) VALUES ('2025',10,'D','   2','   1',"
                       "'15/01/2025',1,'5.1.01',1,'X',100,1000)\r\n");
    const struct
    {
        const char *caso;
        // When true, the probe reports a network file system while the connection is opened. That
        // is the case where the rollback journal matters.
        bool red; // on a network drive: the rollback journal
        const char *medio;
        const char *mensaje;
    } casos[] = {
        {"time-out", false,
         "UPDATE MA_CUENTAS SET Descripcion = Descripcion WHERE (SELECT COUNT(*) FROM (WITH RECURSIVE N(I) AS "
         "(SELECT 1 UNION ALL SELECT I + 1 FROM N) SELECT I FROM N)) > 0",
         "Query timeout expired"},
        {"I/O error", true, "UPDATE MA_CUENTAS SET Descripcion = 'x' WHERE rc_prueba_falla_escritura(10) IS NOT NULL",
         "Se cortó la comunicación con la unidad de red donde está la base de datos %1 (error de lectura o "
         "escritura del disco): lo que se estaba grabando no se grabó. Verifique la conexión de red, cierre el "
         "programa y vuelva a abrirlo."},
        {"full disk at the commit", false, "SELECT rc_prueba_falla_escritura(13)", "database or disk is full"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The probe is consulted only while the connection opens, so it is swapped in just for
        // OpenServerADODB. The previous probe is put back straight after.
        const auto anterior = ado::sqlite::setFileSystemProbe([red = c.red](const QString &) {
            return red ? ado::sqlite::FileSystemType{0x6969, QByteArrayLiteral("nfs4")}
                       : ado::sqlite::FileSystemType{0xEF53, QByteArrayLiteral("ext4")};
        });
        gDB->OpenServerADODB(false, 1, db.connectionString(), false, false);
        ado::sqlite::setFileSystemProbe(anterior);
        ASSERT_EQ(gDB->gCnn.State(), 1);
        gDB->gCnn.setCommandTimeout(1);
        dialogos->clear();
        // Each script is the delete, the failing statement, then an insert that must never run.
        EXPECT_FALSE(EdicionReparteCentros::GrabaLinea(borrado + QLatin1String(c.medio) + QStringLiteral("\r\n")
                                                       + insercion));
        disco.sana();
        // Neither the delete nor the insert remained after the engine ended the transaction.
        EXPECT_EQ(centros(1), QStringLiteral("A 50 500 / B 50 500"));
        ASSERT_EQ(dialogos->count(), 1);
        // Only the first dialog is compared. In the network-drive message, "%1" is replaced by the
        // database path.
        EXPECT_EQ(dialogos->shown().front().prompt,
                  QString::fromUtf8(c.mensaje).replace(QStringLiteral("%1"), db.path()));
        // The edit's own rollback found the transaction ended: no error.
        EXPECT_EQ(gDB->gCnn.errors().Count(), 0);
        // A plain delete now succeeds, so the connection is usable again. The old rows are put
        // back at once for the next case.
        EXPECT_TRUE(EdicionReparteCentros::GrabaLinea(borrado));
        EXPECT_EQ(centros(1), QString());
        ASSERT_TRUE(db.exec(QStringLiteral(
            "INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, "
            "[DEBE-HABER], MONEDA, FECHA, CCOSTO, PORCENTAJE, IMPORTE) VALUES "
            "(2025, 1, 10, '   2', '5.1.01', 1, 'D', '   1', '2025-01-15 00:00:00', 'A', 50, 500), "
            "(2025, 1, 10, '   2', '5.1.01', 1, 'D', '   1', '2025-01-15 00:00:00', 'B', 50, 500)")));
    }
}

// --- apply to group ---------------------------------------------------------------

namespace {

// Wraps the unseen editor to watch each accept step.
class EditorObservado : public EditorLinea
{
public:
    EditorObservado(std::unique_ptr<EditorLinea> editor, std::function<void()> alAceptar)
        : m_editor(std::move(editor)), m_alAceptar(std::move(alAceptar))
    {
    }
    void setLblTitulo(const QString &t) override { m_editor->setLblTitulo(t); }
    void setLblCuenta(const QString &t) override { m_editor->setLblCuenta(t); }
    void setLblImporte(const QString &t) override { m_editor->setLblImporte(t); }
    void setCuentaCC(const QString &c) override { m_editor->setCuentaCC(c); }
    bool CargarCcostos(const QString &c, Currency i, const QString &d, const QString &a) override
    {
        return m_editor->CargarCcostos(c, i, d, a);
    }
    void CargarCcostosEdit(ado::Recordset &rs) override { m_editor->CargarCcostosEdit(rs); }
    void Mostrar() override { m_editor->Mostrar(); }
    // The hook runs before the wrapped accept. Whatever it does, such as pressing Cancelar on the
    // notice, is in place before that line is handled.
    void CmdAceptar_Click() override
    {
        m_alAceptar();
        m_editor->CmdAceptar_Click();
    }
    bool gCancelar() const override { return m_editor->gCancelar(); }
    QString SCriptCCosto(const QString &a, const QString &b, const QString &c, const QString &d, const QString &e,
                         const QString &f, const QString &g) override
    {
        return m_editor->SCriptCCosto(a, b, c, d, e, f, g);
    }

private:
    std::unique_ptr<EditorLinea> m_editor;
    std::function<void()> m_alAceptar;
};

} // namespace

TEST_F(EdicionReparteCentrosTest, ApplyToGroupWritesEveryListedLineWithTheNoticeCountingThem)
{
    // Lines 3 and 4 have no rows; with line 1's rows gone, three lines.
    ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM MV_ASIENTOSCCOSTO WHERE SECUENCIA = 1")));
    // The code is given without padding and without per-line confirmation. Every listed line gets
    // a windowless editor.
    eleccion = DistribucionElegida{QStringLiteral("77"), false};
    QStringList avisos;
    edicion.NuevoEditor = [&](bool visible) -> std::unique_ptr<EditorLinea> {
        // Without confirmation the run never asks for a visible editor.
        EXPECT_FALSE(visible);
        return std::make_unique<EditorObservado>(EdicionReparteCentros::EditorSinVentana(), [&] {
            Lbf_CtrlDisplay *v = gDisplay->ventana();
            ASSERT_NE(v, nullptr);
            EXPECT_TRUE(v->isVisible());
            EXPECT_TRUE(v->CmdDisplayCancelar->isVisible());
            // Records the notice's three labels at each line's accept: the task, the "n de total"
            // counter and the voucher.
            avisos << v->LblCtrol[0]->text() + QLatin1Char('|') + v->LblCtrol[1]->text() + QLatin1Char('|')
                          + v->LblCtrol[2]->text();
        });
    };
    dialogos->answer(ui::vbYes);
    // Line 4 (amount 0) takes no amounts and passes; the code has its rows.
    edicion.AplicaAlGrupo(listaSin());

    EXPECT_EQ(avisos, (QStringList{QStringLiteral("Asignando Centro de Costos|1 de 3|FC 000100000010A"),
                                   QStringLiteral("Asignando Centro de Costos|2 de 3|FC 000100000010A"),
                                   QStringLiteral("Asignando Centro de Costos|3 de 3|FC 000100000010A")}));
    EXPECT_EQ(centros(1), QStringLiteral("X 20 200 / Y 30 300 / Z 50 500"));
    EXPECT_EQ(centros(3), QStringLiteral("X 20 40 / Y 30 60 / Z 50 100"));
    EXPECT_EQ(centros(4), QStringLiteral("X 20 0 / Y 30 0 / Z 50 0"));
    EXPECT_EQ(centros(2), QStringLiteral("A 100 500"));
    // The run asks once at the start and reports once at the end. No per-line confirmation is
    // shown.
    ASSERT_EQ(dialogos->count(), 2) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogos->shown().at(0).prompt,
              QStringLiteral("ATENCIÓN\r\nEste proceso Aplicará los Centros de Costos a configurar en el paso "
                             "siguiente a todas las cuentas de la lista que se encuentra en la parte inferior de la "
                             "pantalla.\r\n¿Confirma?"));
    EXPECT_EQ(dialogos->shown().at(0).style, ui::vbYesNo + ui::vbInformation);
    EXPECT_EQ(dialogos->last().prompt, QStringLiteral("Proceso Finalizado"));
    EXPECT_EQ(dialogos->last().title, QStringLiteral("Aviso al Usuario"));
    // The whole run reloads once. The notice is closed when the run ends.
    EXPECT_EQ(recargas, 1);
    EXPECT_EQ(gDisplay->ventana(), nullptr);
}

TEST_F(EdicionReparteCentrosTest, ApplyToGroupWithConfirmationSkipsTheCancelledLine)
{
    ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM MV_ASIENTOSCCOSTO WHERE SECUENCIA = 1")));
    eleccion = DistribucionElegida{QStringLiteral("  77"), true};
    respuestas.editor([](FrmConfirmaCCosto &f) {
        EXPECT_EQ(f.lblImporte->text(), QStringLiteral("1000"));
        RespuestasEdicion::acepta(f);
    });
    respuestas.editor([](FrmConfirmaCCosto &f) {
        EXPECT_EQ(f.lblCuenta->text(), QStringLiteral("5.1.02 Sueldos"));
        // The editor comes preloaded with the chosen code's centres rather than the account's
        // proposal.
        EXPECT_EQ(f.FgCCosto->TextMatrix(1, 1), QStringLiteral("X"));
        RespuestasEdicion::cancela(f);
    });
    respuestas.editor(RespuestasEdicion::acepta);
    dialogos->answer(ui::vbYes);
    edicion.AplicaAlGrupo(listaSin());

    EXPECT_EQ(respuestas.pendientes(), 0);
    EXPECT_EQ(centros(1), QStringLiteral("X 20 200 / Y 30 300 / Z 50 500"));
    EXPECT_EQ(centros(3), QString());
    EXPECT_EQ(centros(4), QStringLiteral("X 20 0 / Y 30 0 / Z 50 0"));
    // Again only the start question and the final message: accepting an editor in this mode asks
    // nothing more.
    EXPECT_EQ(dialogos->count(), 2);
    EXPECT_EQ(dialogos->last().prompt, QStringLiteral("Proceso Finalizado"));
    // No notice in this mode.
    EXPECT_EQ(gDisplay->ventana(), nullptr);
}

TEST_F(EdicionReparteCentrosTest, ApplyToGroupGoesOnAfterALineThatFails)
{
    // With "  77" line 3's batch is rejected and line 4 is written; with
    // "  88" (a title centre) every line fails the editor's own check.
    ASSERT_TRUE(db.exec(QStringLiteral("CREATE TRIGGER RECHAZA BEFORE INSERT ON MV_ASIENTOSCCOSTO WHEN NEW.SECUENCIA = 3 "
                                       "BEGIN SELECT RAISE(ABORT, 'Línea 3 rechazada'); END")));
    eleccion = DistribucionElegida{QStringLiteral("77"), false};
    dialogos->answer(ui::vbYes);
    edicion.AplicaAlGrupo(listaSin());
    EXPECT_EQ(centros(3), QString());
    EXPECT_EQ(centros(4), QStringLiteral("X 20 0 / Y 30 0 / Z 50 0"));
    QStringList esperados = {QStringLiteral("ATENCIÓN: Línea 3 rechazada"),
                             QStringLiteral("Aviso al Usuario: Proceso Finalizado")};
    // mid(1) drops the start question.
    QStringList vistos = mensajes().mid(1);
    ASSERT_EQ(vistos.size(), 2) << vistos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(vistos.at(0).startsWith(QStringLiteral("ATENCIÓN: ")));
    EXPECT_TRUE(vistos.at(0).contains(QStringLiteral("Línea 3 rechazada")));
    EXPECT_EQ(vistos.at(1), esperados.at(1));

    dialogos->clear();
    eleccion = DistribucionElegida{QStringLiteral("88"), false};
    dialogos->answer(ui::vbYes);
    edicion.AplicaAlGrupo(clsReparteCentros::ArmaSelect(true, FiltrosListado{}));
    // Lines 1, 2, 4 and 5 are listed with rows; each refuses the title centre.
    vistos = mensajes().mid(1);
    // Four refusals, one for each listed line, then the final message.
    ASSERT_EQ(vistos.size(), 5) << vistos.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(vistos.at(i), QStringLiteral("Aviso al operador...: El centro de Costos es Titulo, seleccione otro!"));
    EXPECT_EQ(centros(2), QStringLiteral("A 100 500"));
    EXPECT_EQ(centros(4), QStringLiteral("X 20 0 / Y 30 0 / Z 50 0"));
}

TEST_F(EdicionReparteCentrosTest, CancelOnTheNoticeEndsTheRunAfterTheLineThatSeesIt)
{
    // Adds entry 20 in February with ten lines, sequences 1 to 10 and amounts 100 × sequence. The
    // date filter below lists only these lines.
    ASSERT_TRUE(db.exec(QStringLiteral(R"(
INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA, [DEBE-HABER],
                         IMPORTE, MONEDA, TC, SUCURSAL, NUMERO, LETRA)
WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 10)
SELECT 2025, 2, 20, '   2', '5.1.02', I, '2025-02-01 00:00:00', 'D', 100 * I, '   1', 'FC', '0002', '000000' || (10 + I), 'A' FROM N;
)")));
    FiltrosListado filtros;
    filtros.Fecha_Desde = QStringLiteral("01/02/2025");
    eleccion = DistribucionElegida{QStringLiteral("77"), false};
    int aceptadas = 0;
    edicion.NuevoEditor = [&](bool) -> std::unique_ptr<EditorLinea> {
        return std::make_unique<EditorObservado>(EdicionReparteCentros::EditorSinVentana(), [&] {
            // Pressing Cancelar during the fourth accept still lets a fifth line be accepted.
            // Nothing after the fifth runs.
            if (++aceptadas == 4)
                gDisplay->ventana()->CmdDisplayCancelar->click();
        });
    };
    dialogos->answer(ui::vbYes);
    edicion.AplicaAlGrupo(clsReparteCentros::ArmaSelect(false, filtros));

    EXPECT_EQ(aceptadas, 5);
    const qint32 escritas = gDB->gCnn.Execute(QStringLiteral("SELECT COUNT(DISTINCT SECUENCIA) AS N FROM "
                                                             "MV_ASIENTOSCCOSTO WHERE [NUMERO ASIENTO] = 20"))
                                .value(QStringLiteral("N"))
                                .toLong();
    // Five lines were written, and the highest sequence being 5 shows they are the first five of
    // the list.
    EXPECT_EQ(escritas, 5);
    EXPECT_EQ(gDB->gCnn.Execute(QStringLiteral("SELECT MAX(SECUENCIA) AS N FROM MV_ASIENTOSCCOSTO WHERE "
                                               "[NUMERO ASIENTO] = 20"))
                  .value(QStringLiteral("N"))
                  .toLong(),
              5);
    EXPECT_EQ(dialogos->last().prompt, QStringLiteral("Proceso Finalizado"));
    // A run ended by Cancelar still shows the final message and reloads once.
    EXPECT_EQ(recargas, 1);
    EXPECT_EQ(gDisplay->ventana(), nullptr);
}

TEST_F(EdicionReparteCentrosTest, ApplyToGroupErrorDialogIgnoresTheLineOrEndsTheRun)
{
    // The second row's amount cannot be read.
    const QString sql = QStringLiteral(
        "SELECT PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, CASE WHEN SECUENCIA = 3 THEN NULL ELSE "
        "IMPORTE END AS IMPORTE, TC, SUCURSAL + NUMERO + LETRA AS IDCOMPROBANTE, FECHA, MONEDA, [DEBE-HABER], "
        "SECUENCIA FROM VT_CCOSTO_ASIENTOS_SIN ORDER BY SECUENCIA");
    const struct
    {
        int respuesta;
        const char *linea4;
        int recargas;
    } casos[] = {{ui::vbIgnore, "X 20 0 / Y 30 0 / Z 50 0", 1}, {ui::vbAbort, "", 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.respuesta);
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM MV_ASIENTOSCCOSTO WHERE SECUENCIA = 4")));
        dialogos->clear();
        recargas = 0;
        eleccion = DistribucionElegida{QStringLiteral("77"), false};
        dialogos->answer(ui::vbYes);
        // The second answer goes to the error box shown for the unreadable amount.
        dialogos->answer(c.respuesta);
        edicion.AplicaAlGrupo(sql);
        ASSERT_GE(dialogos->count(), 2);
        EXPECT_TRUE(dialogos->shown().at(1).prompt.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (94)")))
            << dialogos->shown().at(1).prompt.toStdString();
        EXPECT_EQ(centros(3), QString());
        EXPECT_EQ(centros(4), QString::fromUtf8(c.linea4));
        EXPECT_EQ(recargas, c.recargas);
        EXPECT_EQ(dialogos->last().prompt == QStringLiteral("Proceso Finalizado"), c.recargas == 1);
        EXPECT_EQ(gDisplay->ventana(), nullptr);
    }
}

// No at the question, Cancelar in the code dialog, an empty list and no
// list at all.
TEST_F(EdicionReparteCentrosTest, ApplyToGroupThatStopsEarlyWritesNothing)
{
    // No at the start question shows nothing more.
    dialogos->answer(ui::vbNo);
    edicion.AplicaAlGrupo(listaSin());
    EXPECT_EQ(dialogos->count(), 1);

    dialogos->clear();
    // The code dialog is cancelled after a Yes. Only the start question is shown and nothing is
    // reloaded.
    eleccion.reset();
    dialogos->answer(ui::vbYes);
    edicion.AplicaAlGrupo(listaSin());
    EXPECT_EQ(dialogos->count(), 1);
    EXPECT_EQ(recargas, 0);

    dialogos->clear();
    eleccion = DistribucionElegida{QStringLiteral("77"), false};
    dialogos->answer(ui::vbYes);
    // A user filter no line has gives an empty list. The run still finishes, shows the final
    // message and reloads.
    FiltrosListado nadie;
    nadie.Usuario = QStringLiteral("nadie");
    edicion.AplicaAlGrupo(clsReparteCentros::ArmaSelect(false, nadie));
    EXPECT_EQ(mensajes().last(), QStringLiteral("Aviso al Usuario: Proceso Finalizado"));
    EXPECT_EQ(recargas, 1);
    EXPECT_EQ(gDisplay->ventana(), nullptr);

    dialogos->clear();
    // With no statement at all, the only dialog is MensajeSinLista and the start question is never
    // asked.
    edicion.AplicaAlGrupo(QString());
    ASSERT_EQ(dialogos->count(), 1);
    EXPECT_EQ(dialogos->last().prompt, EdicionReparteCentros::MensajeSinLista());
    EXPECT_EQ(dialogos->last().title, QStringLiteral("Aviso al Usuario"));

    EXPECT_EQ(editores, 0);
    EXPECT_EQ(centros(3), QString());
    EXPECT_EQ(recargas, 1);
}

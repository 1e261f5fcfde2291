/*
 * Tests the filter side of the cost-distribution listing: reading and normalising filter texts,
 * checking them against the demo database, and the lookups that fill them. The fixture points the
 * global gDB connection at a SQLite copy of the demo company and scripts dialogs, and most tests
 * end by checking that no dialog was shown. The date tests tie ValidaCampo to the database's own
 * reading of a date literal and run clsReparteCentros::ArmaSelect to confirm which entry lines a
 * filter selects. The lookup tests drive real lookup windows through VentanaConsulta callbacks and
 * measure that no list cell is drawn cut.
 */
#include "costcentres/filtrosrepartecentros.h"

#include "data/db_dll.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lib_frmcons3.h"
#include "lookup/lib_frmcons3tree.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/lib/funcionesgenerales.h"
#include "platform/ui/scripteddialogs.h"
#include "platform/listview/listview.h"
#include "startup/mascarasconsultas.h"
#include "tests/common/testdb.h"
#include "tests/common/ventanaconsulta.h"
#include "tests/platform/db/qtprinters.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

class FiltrosReparteCentrosTest : public ::testing::Test
{
protected:
    FiltrosReparteCentrosTest() : m_db(true) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        // The global connection settings must name the test database before OpenServerADODB opens
        // it; gOpenFlag confirms that it opened.
        gDB->gServidor = QStringLiteral("sqlite");
        gDB->gDBName = m_db.path();
        gDB->gUsuario = QStringLiteral("admin");
        gDB->OpenServerADODB(false, 3, QString(), false, false);
        ASSERT_TRUE(gDB->gOpenFlag);
    }

    void TearDown() override { gDB.release(); }

    TestDb m_db;
    // Tests read its count at the end to prove that no message box or prompt appeared.
    ui::ScopedScriptedDialogs m_dialogs;
};

} // namespace

// Values are split at commas and trimmed. Each one is left-padded with spaces to four characters
// and quoted, and single quotes are doubled. A blank field gives "''", and a value longer than
// four characters is kept whole.
TEST(FiltrosReparteCentros, BusinessUnitsBecomeFittedLiterals)
{
    const struct
    {
        const char *campo;
        const char *lista;
    } casos[] = {
        {"", "''"},
        {"   ", "''"},
        {"1", "'   1'"},
        {"1,3", "'   1','   3'"},
        {"1, 2", "'   1','   2'"},
        {"a'b", "'a''b'"},
        {"12345", "'12345'"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo);
        EXPECT_EQ(FiltrosReparteCentros::ListaUNegocio(QString::fromUtf8(c.campo)), QString::fromUtf8(c.lista));
    }
}

// LeeFiltros asks the callback for each filter by its data field and trims what it gets back. The
// business-unit filter is passed through ListaUNegocio, and NombreLike is empty because no text is
// supplied for it.
TEST(FiltrosReparteCentros, FiltersAreReadByDataFieldAndTrimmed)
{
    const QHash<QString, QString> textos = {
        {"fecha_desde", " 01/02/2025 "}, {"fecha_hasta", "28/02/2025"}, {"cuenta_desde", " 5 "},
        {"cuenta_hasta", "6"}, {"tc_origen", " FCC"}, {"suc_origen", "1 "}, {"numero_origen", "77"},
        {"letra_origen", " A "}, {"usuario", " ana* "}, {"uneg", " 2"}, {"ccosto", "101"},
    };
    const FiltrosListado f = FiltrosReparteCentros::LeeFiltros(
        [&](const QString &dataField) { return textos.value(dataField.toLower()); });
    EXPECT_EQ(f.Fecha_Desde, "01/02/2025");
    EXPECT_EQ(f.Fecha_Hasta, "28/02/2025");
    EXPECT_EQ(f.Cuenta_Desde, "5");
    EXPECT_EQ(f.Cuenta_Hasta, "6");
    EXPECT_EQ(f.NombreLike, "");
    EXPECT_EQ(f.Tc_Origen, "FCC");
    EXPECT_EQ(f.Suc_Origen, "1");
    EXPECT_EQ(f.Numero_Origen, "77");
    EXPECT_EQ(f.Letra_Origen, "A");
    EXPECT_EQ(f.Usuario, "ana*");
    EXPECT_EQ(f.Uneg, "'   2'");
}

// Account fields are looked up in the database in any case: an optional code such as "matpri"
// returns the account's number, and an unknown account is invalid. A blank account is not checked.
// The branch is zero-padded to four digits, with extra leading zeros dropped. The number is padded
// to eight digits only when it is all digits and eight or fewer. Usuario comes back unchanged and
// untrimmed.
TEST_F(FiltrosReparteCentrosTest, FieldChecks)
{
    const struct
    {
        const char *dataField;
        const char *texto;
        bool invalido;
        const char *despues;
    } casos[] = {
        {"CUENTA_Desde", "51010101", false, "51010101"},
        {"CUENTA_hasta", " matpri ", false, "51010101"}, // optional code, any case
        {"cuenta_desde", "99999999", true, "99999999"},
        {"CUENTA_Desde", "  ", false, "  "},
        {"suc_origen", "12", false, "0012"},
        {"suc_origen", " 00012 ", false, "0012"},
        {"suc_origen", "", false, ""},
        {"numero_origen", "123", false, "00000123"},
        {"numero_origen", "123456789", false, "123456789"},
        {"numero_origen", "12-3", false, "12-3"},
        {"Usuario", " ana ", false, " ana "},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.dataField) + " '" + c.texto + "'");
        const auto v = FiltrosReparteCentros::ValidaCampo(QString::fromUtf8(c.dataField), QString::fromUtf8(c.texto));
        EXPECT_EQ(v.invalido, c.invalido);
        EXPECT_EQ(v.texto, QString::fromUtf8(c.despues));
        EXPECT_EQ(v.mensaje, c.invalido ? QStringLiteral("La cuenta ingresada es inexistente.") : QString());
    }
    // A NUL pasted into the field never reaches the statement: the account
    // is looked up without it.
    const auto conNul = FiltrosReparteCentros::ValidaCampo(QStringLiteral("CUENTA_Desde"),
                                                           QStringLiteral("5101") + QChar(0) + QStringLiteral("0101"));
    EXPECT_FALSE(conNul.invalido);
    EXPECT_EQ(conNul.texto, QStringLiteral("51010101"));
    EXPECT_EQ(m_dialogs->count(), 0);
}

// A date typed into a filter reaches the list as "FECHA<='…'"; the database
// reads it as SQL Server does under SET DATEFORMAT dmy. Each text with the
// demo's entry lines it selects, or the error SQL Server gives for it; the
// date fields accept exactly the texts the database reads.
TEST_F(FiltrosReparteCentrosTest, DatesAreReadAsTheServerReadsThem)
{
    const struct
    {
        const char *texto;
        qint32 lineas;
        qint32 error; // SQL Server's native error; 0: none
    } casos[] = {
        {"20/04/2025", 143, 0},
        {"20-04-2025", 143, 0},
        {"20.04.2025", 143, 0},
        {"20/4/25", 143, 0},
        {"19/04/2025", 138, 0},
        {"31/12/2025", 215, 0},
        {"20250420", 143, 0},
        {"2025-04-20T12:00:00", 143, 0},
        {"2025-20-04", 143, 0}, // year, day, month, as datetime reads it
        {"2025-04-03", 76, 0},  // the 4th of March
        {"2025-04-20", 0, 242}, // month 20
        {"32/13/2025", 0, 242},
        {"31/02/2025", 0, 242},
        {"20042025", 0, 242},
        {"abc", 0, 241},
        {"20/04", 0, 241},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        const QString texto = QString::fromUtf8(c.texto);
        // -1 marks that no count was read, which is what an error case expects.
        qint32 lineas = -1;
        qint32 error = 0;
        try {
            ado::Recordset rs =
                gDB->gCnn.Execute(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE FECHA<='") + texto + '\'');
            lineas = rs.field(0).Value().toLong();
            rs.Close();
        } catch (const ado::DbError &e) {
            error = e.nativeError();
            // A failing statement leaves exactly one error on the connection. Its native number
            // and its text match what SQL Server gives for an unreadable date (241) or an
            // out-of-range one (242).
            ASSERT_EQ(gDB->gCnn.errors().Count(), 1);
            EXPECT_EQ(gDB->gCnn.errors()[0].nativeError, c.error);
            EXPECT_EQ(gDB->gCnn.errors()[0].description,
                      c.error == 241
                          ? QStringLiteral("Conversion failed when converting date and/or time from character string.")
                          : QStringLiteral("The conversion of a varchar data type to a datetime data type resulted "
                                           "in an out-of-range value."));
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(lineas, c.error ? -1 : c.lineas);

        // Both date fields, named in mixed case, accept exactly the texts the query accepted. They
        // never rewrite the text.
        for (const char *campo : {"Fecha_DESDE", "Fecha_HASTA"}) {
            const auto v = FiltrosReparteCentros::ValidaCampo(QLatin1String(campo), texto);
            EXPECT_EQ(v.invalido, c.error != 0) << campo;
            EXPECT_EQ(v.texto, texto);
            EXPECT_EQ(v.mensaje, c.error ? QStringLiteral("La fecha ingresada no es válida.") : QString());
        }
    }
    // A blank date field is no date condition: every line is listed.
    const auto blanco = FiltrosReparteCentros::ValidaCampo(QStringLiteral("fecha_hasta"), QStringLiteral("   "));
    EXPECT_FALSE(blanco.invalido);
    EXPECT_EQ(blanco.mensaje, QString());
    // Every filter comes back as a single space, which trims to blank, so neither date bound may
    // add a FECHA condition.
    const FiltrosListado sinFechas = FiltrosReparteCentros::LeeFiltros([](const QString &) { return QStringLiteral(" "); });
    EXPECT_FALSE(clsReparteCentros::ArmaSelect(false, sinFechas).contains(QLatin1String("FECHA<")));
    EXPECT_FALSE(clsReparteCentros::ArmaSelect(false, sinFechas).contains(QLatin1String("FECHA>")));
    EXPECT_EQ(m_dialogs->count(), 0);
}

// The lists read FECHA of their own views: a copy of the entry lines made
// with SELECT ... INTO (a date column of its own) or a table that declares
// FECHA as a number changes nothing in what a date filter lists, in any form
// of the day.
TEST_F(FiltrosReparteCentrosTest, DateFiltersListTheSameBesideOtherTablesWithAFecha)
{
    // Counts the lines ArmaSelect lists with both date bounds set to one day, with and without the
    // cost-centre breakdown.
    const auto lineas = [](const QString &fecha, bool conCCostos) {
        FiltrosListado f;
        f.Fecha_Desde = fecha;
        f.Fecha_Hasta = fecha;
        ado::Recordset rs = gDB->gCnn.Execute(clsReparteCentros::ArmaSelect(conCCostos, f));
        return rs.RecordCount();
    };
    const qint32 sin = lineas(QStringLiteral("22/02/2025"), false);
    const qint32 con = lineas(QStringLiteral("22/02/2025"), true);
    ASSERT_EQ(sin, 1);
    ASSERT_EQ(con, 3);
    gDB->gCnn.Execute(QStringLiteral("SELECT FECHA, CUENTA, IMPORTE INTO COPIA_ASIENTOS FROM MV_ASIENTOS\r\n"
                                     "CREATE TABLE OTRA_FECHA (ID INT, FECHA NUMERIC(18,4))"));
    const char *const formas[] = {"22/02/2025", "22-02-2025", "22.02.2025", "22/2/25",
                                  "20250222", "2025-02-22T00:00:00", "2025-22-02", "22/02/2025 00:00"};
    for (const char *forma : formas) {
        SCOPED_TRACE(forma);
        EXPECT_EQ(lineas(QString::fromUtf8(forma), false), sin);
        EXPECT_EQ(lineas(QString::fromUtf8(forma), true), con);
    }
    // The copy holds dates too.
    ado::Recordset copia = gDB->gCnn.Execute(QStringLiteral("SELECT COUNT(*) FROM COPIA_ASIENTOS WHERE FECHA = '20250222'"));
    EXPECT_GT(copia.field(0).Value().toLong(), 0);
    EXPECT_EQ(m_dialogs->count(), 0);
}

// The date picker is swapped for a handler that records the date it opens on and returns elegida.
// The previous handler is kept so it can be restored.
TEST(FiltrosReparteCentros, DateLookupUsesThePickerAndKeepsTheDateOnCancel)
{
    std::optional<QDate> elegida = QDate(2025, 2, 14);
    QDate inicial;
    auto anterior = FuncionesGenerales::setPideFechaHandler([&](const QDate &d) {
        inicial = d;
        return elegida;
    });
    EXPECT_EQ(FiltrosReparteCentros::ConsultaCampo(QStringLiteral("fecha"), QStringLiteral("01/02/2025")),
              QStringLiteral("14/02/2025"));
    // The picker opens on the date already typed, read as day/month/year.
    EXPECT_EQ(inicial, QDate(2025, 2, 1));
    elegida.reset();
    // The tag matches in any case. A cancelled pick returns the typed text unchanged.
    EXPECT_EQ(FiltrosReparteCentros::ConsultaCampo(QStringLiteral("FECHA"), QStringLiteral("01/02/2025")),
              QStringLiteral("01/02/2025"));
    // A field without a lookup tag does nothing.
    EXPECT_EQ(FiltrosReparteCentros::ConsultaCampo(QStringLiteral("  "), QStringLiteral("0001")), std::nullopt);
    // Restores the previous picker handler so later tests do not see this one.
    FuncionesGenerales::setPideFechaHandler(anterior);
}

// The filter lookups open real windows over the demo company, with the
// definition file that start-up writes, and bring the choice back.
TEST_F(FiltrosReparteCentrosTest, LookupsOpenTheirWindowsAndBringTheChoiceBack)
{
    gConsulta->gUsarMascarasConsultas = true;
    gConsulta->gRutaMascaraConsultas = m_db.folder() + QStringLiteral("consultas.qvn");
    // Start-up's generator writes the lookup definition file to the test folder, and the lookups
    // read it from there.
    ASSERT_TRUE(GeneraMascarasConsultas(gConsulta->gRutaMascaraConsultas));
    // The scripted window types the text into the first search box and presses Return, or presses
    // Escape when the text is empty, which cancels.
    const auto lista = [](const QString &texto) {
        return VentanaConsulta<Lib_FrmCons3>([texto](Lib_FrmCons3 &f) {
            QTest::keyClicks(f.CmbSearch.first(), texto);
            QTest::keyClick(f.CmbSearch.first(), texto.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
        });
    };
    {
        auto v = lista(QStringLiteral("gas"));
        // The chosen account's code comes back as stored, space-padded to "  52", not as typed.
        EXPECT_EQ(FiltrosReparteCentros::ConsultaCampo(QStringLiteral("ma_cuentas"), QStringLiteral("9")),
                  QStringLiteral("  52"));
    }
    {
        auto v = lista(QStringLiteral("gas"));
        EXPECT_EQ(FiltrosReparteCentros::ConsultaCampo(QStringLiteral("ma_cuentasNom"), QString()),
                  QStringLiteral("GASTOS DE ADMINISTRACIÓN"));
    }
    {
        // A cancelled account lookup keeps what was typed.
        auto v = lista(QString());
        EXPECT_EQ(FiltrosReparteCentros::ConsultaCampo(QStringLiteral("ma_cuentas"), QStringLiteral("9")),
                  QStringLiteral("9"));
    }
    {
        auto v = lista(QString());
        // A cancelled voucher-type lookup returns an empty text rather than the typed "FC" or no
        // value.
        EXPECT_EQ(FiltrosReparteCentros::ConsultaCampo(QStringLiteral("vt_ta_cpte"), QStringLiteral("FC")), QString());
    }
    {
        // Ticks: every business unit, joined.
        VentanaConsulta<Lib_FrmCons3> v([](Lib_FrmCons3 &f) {
            EXPECT_TRUE(f.CheckBoxes);
            QTest::mouseClick(f.CmdTodos, Qt::LeftButton);
            QTest::mouseClick(f.CmdAceptar, Qt::LeftButton);
        });
        const QString unidades =
            FiltrosReparteCentros::ConsultaCampo(QStringLiteral("V_TA_UNIDADNEGOCIO"), QString()).value_or(QString());
        EXPECT_TRUE(v.vista());
        // At least one comma means at least two units were ticked and joined.
        EXPECT_GE(unidades.count(QLatin1Char(',')), 1) << unidades.toStdString();
    }
    {
        VentanaConsulta<Lib_FrmCons3Tree> v([](Lib_FrmCons3Tree &f) {
            QTest::keyClicks(f.CmbSearch, QStringLiteral("303"));
            QTest::keyClick(f.CmbSearch, Qt::Key_Return);
        });
        EXPECT_EQ(FiltrosReparteCentros::ConsultaCampo(QStringLiteral("TA_CCOSTO"), QString()), QStringLiteral("303"));
    }
    {
        VentanaConsulta<Lib_FrmCons3Tree> v([](Lib_FrmCons3Tree &f) { f.close(); });
        // A cost-centre tree closed without a choice returns an empty text and drops the "1" that
        // was typed.
        EXPECT_EQ(FiltrosReparteCentros::ConsultaCampo(QStringLiteral("TA_CCOSTO"), QStringLiteral("1")), QString());
    }
    EXPECT_EQ(m_dialogs->count(), 0);
    gConsulta.release();
}

namespace {

// The cells of a lookup window whose text its list would cut: what the
// list's own delegate needs to draw a cell against the cell's width.
QStringList celdasCortadas(QAbstractItemView &vista, const QString &que)
{
    QStringList cortadas;
    QAbstractItemModel *modelo = vista.model();
    QStyleOptionViewItem opcion;
    opcion.initFrom(&vista);
    opcion.font = vista.font();
    opcion.widget = &vista;
    std::function<void(const QModelIndex &)> recorre = [&](const QModelIndex &padre) {
        for (int r = 0; r < modelo->rowCount(padre); ++r) {
            for (int c = 0; c < modelo->columnCount(padre); ++c) {
                const QModelIndex i = modelo->index(r, c, padre);
                // A cell is cut when the delegate's preferred width, measured with the view's
                // font, exceeds its visual rect. For example, a hint of 180 against a 150-pixel
                // column lists the cell.
                const int necesita = vista.itemDelegate()->sizeHint(opcion, i).width();
                if (necesita > vista.visualRect(i).width())
                    cortadas << que + QStringLiteral(": \"") + i.data().toString() + QStringLiteral("\"");
            }
            // Recurses into the children of each row's first column, so tree lookups are checked
            // at every level.
            recorre(modelo->index(r, 0, padre));
        }
    };
    recorre(QModelIndex());
    return cortadas;
}

} // namespace

// Every lookup that the main window's fields, the distribution-code dialog
// and the editor's cost-centre cell open over the demo company: no value in
// them is cut, whatever its column's defined size says (a Boolean, a code
// padded to four) and however long a cost centre's name is.
TEST_F(FiltrosReparteCentrosTest, NoValueOfTheLookupsIsCut)
{
    // A cost centre with a long name checks that the tree widens to fit long names.
    ASSERT_TRUE(m_db.exec(QStringLiteral("INSERT INTO TA_CCOSTO (CODIGO, DESCRIPCION, Titulo) VALUES "
                                         "('1011', 'Gerencia general de la administración central y sucursales', 0)")));
    gConsulta->gUsarMascarasConsultas = true;
    gConsulta->gRutaMascaraConsultas = m_db.folder() + QStringLiteral("consultas.qvn");
    ASSERT_TRUE(GeneraMascarasConsultas(gConsulta->gRutaMascaraConsultas));
    QStringList cortadas;
    const auto revisa = [&cortadas](QAbstractItemView &vista, const QString &que) {
        // Collapsed child rows have an empty visual rect and would all count as cut, so trees are
        // expanded first.
        if (auto *arbol = qobject_cast<QTreeView *>(&vista))
            arbol->expandAll();
        // Lets pending layout finish so column widths and item rects are final before they are
        // measured.
        QApplication::processEvents();
        // An empty list would pass the cut-cell check with nothing to measure.
        EXPECT_GT(vista.model()->rowCount(), 0) << que.toStdString();
        cortadas << celdasCortadas(vista, que);
    };
    for (const char *tag : {"ma_cuentas", "ta_usuarios", "vt_ta_cpte", "V_TA_UNIDADNEGOCIO"}) {
        VentanaConsulta<Lib_FrmCons3> v([&](Lib_FrmCons3 &f) {
            revisa(*f.ListView1, QLatin1String(tag));
            f.cmdCancelar_Click();
        });
        // The result is ignored. The window's callback measures the list and then cancels it.
        FiltrosReparteCentros::ConsultaCampo(QLatin1String(tag), QString());
        EXPECT_TRUE(v.vista()) << tag;
    }
    {
        // The distribution-code dialog's lookup.
        VentanaConsulta<Lib_FrmCons3> v([&](Lib_FrmCons3 &f) {
            revisa(*f.ListView1, QStringLiteral("MA_CUENTAS_CCDIST"));
            f.cmdCancelar_Click();
        });
        // CampoDevuelto names the column the lookup returns and is set before ConsultaSearch opens
        // the window.
        gConsulta->CampoDevuelto = QStringLiteral("CODIGO");
        gConsulta->ConsultaSearch(QStringLiteral("MA_CUENTAS_CCDIST"));
        EXPECT_TRUE(v.vista());
    }
    // The cost-centre trees of the filter and of the editor's cell.
    for (const char *sql : {"TA_CCOSTO", "SELECT Codigo, DESCRIPCION FROM Ta_Ccosto ORDER BY Codigo"}) {
        VentanaConsulta<Lib_FrmCons3Tree> v([&](Lib_FrmCons3Tree &f) {
            revisa(*f.TreeV, QLatin1String(sql));
            f.close();
        });
        // The filter's tree opens through ConsultaCampo and the editor cell's tree through
        // ConsultaSearch with a statement.
        if (QLatin1String(sql) == QLatin1String("TA_CCOSTO")) {
            FiltrosReparteCentros::ConsultaCampo(QLatin1String(sql), QString());
        } else {
            gConsulta->CampoDevuelto = QStringLiteral("Codigo");
            gConsulta->ConsultaSearch(QLatin1String(sql), {}, QString(), {}, {}, QString(), true);
        }
        EXPECT_TRUE(v.vista()) << sql;
    }
    // Comparing with an empty list makes a failure print every cut cell with its lookup and text.
    EXPECT_EQ(cortadas, QStringList());
    EXPECT_EQ(m_dialogs->count(), 0);
    gConsulta.release();
}

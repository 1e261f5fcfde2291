// The list of unreconciled entries (clsRezuZeza_HTM::writeHTML): the rows
// each set of filters lists on a real database, the page's lines, hostile
// values and state codes, and the account-level functions.
#include "pages/clsrezuzeza_htm.h"

#include "pages/consultapagina.h"
#include "pages/listapendientes.h"
#include "platform/lib/apppaths.h"
#include "platform/text/regional.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/conexionprincipal.h"
#include "tests/common/testdb.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the written page; an unreadable file yields a marker text instead of nothing, so a
// comparison with an expected page fails rather than passing on two empty values.
QByteArray leeArchivo(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no se pudo leer>");
}

// Entries of type NCPE (their first and second lines), one reconciled, one
// of another type.
const char kAsientos[] =
    "INSERT INTO MV_ASIENTOS (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], TIPO_REG, CUENTA, SECUENCIA, FECHA,"
    " [DEBE-HABER], IMPORTE, TC, SUCURSAL, NUMERO, LETRA, CABCUENTA, cabnombre, tc_origen, Cpte_Origen, Estado,"
    " conciliado) VALUES"
    " (2025, 3, 1, '   1', '11010101', 1, '2025-03-01 00:00:00', 'D', 100.5, 'NCPE', '0001', '00000001', 'X',"
    " '41010101', 'Martín Oliveira', 'FC', '000100000001A', 0, 0),"
    " (2025, 3, 1, '   1', '41010101', 2, '2025-03-01 00:00:00', 'H', 100.5, 'NCPE', '0001', '00000001', 'X',"
    " '41010101', 'Martín Oliveira', 'FC', '000100000001A', 0, 0),"
    " (2025, 3, 2, '   1', '52010104', 1, '2025-03-05 10:30:00', 'D', 7, 'NCPE', '0001', '00000002', 'X',"
    " 'P0013', 'O''Brien & Cía <SA>', 'FCC', '000200000007 ', 2, 0),"
    " (2025, 2, 3, '   1', '3100', 1, '2025-02-10 00:00:00', 'D', 3, 'NCPE', '0001', '00000003', 'X',"
    " '3100', NULL, 'NC', '000100000002B', NULL, 0),"
    " (2025, 2, 4, '   1', '3100', 1, '2025-02-11 00:00:00', 'D', 4, 'NCPE', '0001', '00000004', 'X',"
    " '3100', 'Conciliado', 'NC', '000100000009B', 0, 1),"
    " (2025, 2, 5, '   1', '3100', 1, '2025-02-12 00:00:00', 'D', 5, 'FCC', '0001', '00000005', 'X',"
    " '3100', 'Otro tipo', 'NC', '000100000010B', 0, 0);";

// Every test gets a fresh database holding kAsientos. Of its six entries only 1, 2 and 3 are NCPE
// first lines not reconciled; entry 1 also has a second line, 4 is reconciled and 5 is of type
// FCC, so those rows are never listed. Entry 3 has a Null name and a Null state.
class ListaPendientesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Resets the regional settings first, so every test starts from the same ones.
        Regional::reset();
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_dir.isValid());
        AppPaths::setProgramFolder(m_dir.path());
        ASSERT_TRUE(m_db.exec(QString::fromUtf8(kAsientos))) << m_db.error().toStdString();
        // Makes the test database the main connection the page queries; TearDown releases gDB so
        // no later test keeps it.
        ASSERT_TRUE(abreConexionPrincipal(m_db));
        // escucha returns the listener it replaces, which is kept so TearDown can put it back; the
        // new one records the text of each statement the page runs.
        m_oyenteAnterior = ConsultaPagina::escucha([this](const QString &s) { m_consultas << s; });
    }
    void TearDown() override
    {
        ConsultaPagina::escucha(m_oyenteAnterior);
        gDB.release();
        AppPaths::setProgramFolder(QString());
    }

    QString ruta() const { return m_dir.filePath(QStringLiteral("pendientes.htm")); }

    // Clears the recorded statements, so afterwards m_consultas holds only this page's ones,
    // writes the page with every filter field in order, and returns the file, which each call
    // overwrites.
    QByteArray lista(const ListaPendientes::Filtros &f)
    {
        m_consultas.clear();
        clsRezuZeza_HTM().writeHTML(ruta(), QStringLiteral("Asientos & pendientes"), QStringLiteral("no se usa"),
                                    f.Fecha_Desde, f.Fecha_Hasta, f.Cuenta_Desde, f.Cuenta_Hasta, f.NombreLike,
                                    f.Tc_Origen, f.Suc_Origen, f.Numero_Origen, f.Letra_Origen, f.Estados,
                                    f.EstadosDesde);
        return leeArchivo(ruta());
    }

    // The entries listed, by their own number, in the page's order.
    static QStringList numeros(const QByteArray &pagina)
    {
        // Matches each entry-number cell, such as >0001-00000002 X</TD>, and keeps the number's
        // last digit, here 2; the fixture's numbers 1 to 5 differ in that digit.
        QStringList n;
        static const QRegularExpression celda(QStringLiteral(">0001-(\\d{8}) X</TD>"));
        for (auto it = celda.globalMatch(QString::fromLatin1(pagina)); it.hasNext();)
            n << it.next().captured(1).right(1);
        return n;
    }

    TestDb m_db;
    QTemporaryDir m_dir;
    ui::ScopedScriptedDialogs m_dialogs;
    QStringList m_consultas;
    ConsultaPagina::Oyente m_oyenteAnterior;
};

} // namespace

TEST_F(ListaPendientesTest, FiltersListTheExpectedEntriesNewestFirst)
{
    struct Caso
    {
        const char *nombre;
        ListaPendientes::Filtros filtros;
        QStringList esperados;
    };
    // Starts from default filters and lets the lambda set only the fields a case is about.
    const auto f = [](auto &&ajusta) {
        ListaPendientes::Filtros filtros;
        ajusta(filtros);
        return filtros;
    };
    using F = ListaPendientes::Filtros;
    // Without filters the order is by FECHA descending: 2 (05/03 10:30), 1 (01/03), 3 (10/02).
    // Account bounds compare texts against cabcuenta or cuenta, so entry 2 passes from 4 by its
    // cuenta 52010104. A name without * or % must match whole, while mart* finds Martín Oliveira
    // and fcc finds FCC regardless of case. Origin branch, number and letter are characters 1 to
    // 4, 5 to 12 and 13 of Cpte_Origen: entry 2's ends in a blank, entry 3's in B.
    const Caso casos[] = {
        {"sin filtros", F{}, {"2", "1", "3"}},
        {"desde", f([](F &x) { x.Fecha_Desde = QStringLiteral("01/03/2025"); }), {"2", "1"}},
        {"hasta", f([](F &x) { x.Fecha_Hasta = QStringLiteral("28/02/2025"); }), {"3"}},
        {"cuenta desde 4", f([](F &x) { x.Cuenta_Desde = QStringLiteral("4"); }), {"2", "1"}},
        {"cuenta 4 a 5", f([](F &x) {
             // Between 4 and 5 only entry 1's 41010101 lies; 52010104 sorts after 5, and entry 2's
             // cabcuenta P0013 sorts after both bounds.
             x.Cuenta_Desde = QStringLiteral("4");
             x.Cuenta_Hasta = QStringLiteral("5");
         }),
         {"1"}},
        {"solo cuenta hasta", f([](F &x) { x.Cuenta_Hasta = QStringLiteral("1"); }), {"2", "1", "3"}},
        {"nombre con *", f([](F &x) { x.NombreLike = QStringLiteral("mart*"); }), {"1"}},
        {"nombre con %", f([](F &x) { x.NombreLike = QStringLiteral("%Brien%"); }), {"2"}},
        {"nombre exacto", f([](F &x) { x.NombreLike = QStringLiteral("O'Brien & Cía <SA>"); }), {"2"}},
        {"nombre no exacto", f([](F &x) { x.NombreLike = QStringLiteral("O'Brien"); }), {}},
        {"tipo de origen", f([](F &x) { x.Tc_Origen = QStringLiteral("fcc"); }), {"2"}},
        {"sucursal de origen", f([](F &x) { x.Suc_Origen = QStringLiteral("0001"); }), {"1", "3"}},
        {"numero de origen", f([](F &x) { x.Numero_Origen = QStringLiteral("00000002"); }), {"3"}},
        {"letra en blanco", f([](F &x) { x.Letra_Origen = QStringLiteral(" "); }), {"2"}},
        {"letra", f([](F &x) { x.Letra_Origen = QStringLiteral("b"); }), {"3"}},
        {"estado 2", f([](F &x) { x.Estados = {QStringLiteral("2")}; }), {"2"}},
        {"estados con blancos", f([](F &x) { x.Estados = {QStringLiteral(" 2 "), QStringLiteral("0")}; }), {"2", "1"}},
        {"estados desde 1", f([](F &x) {
             // With EstadosDesde 1 the only code, 7, is passed over, no state condition remains
             // and all three entries are listed. In the cases above, codes are trimmed before use,
             // and entry 3's Null state matches no code, not even 0.
             x.Estados = {QStringLiteral("7")};
             x.EstadosDesde = 1;
         }),
         {"2", "1", "3"}},
    };
    // Every case must run exactly one statement and raise no dialog.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(numeros(lista(c.filtros)), c.esperados);
        EXPECT_EQ(m_dialogs->count(), 0);
        ASSERT_EQ(m_consultas.size(), 1);
    }
    // The statement: values as literals, the states as numbers, the table
    // mentioned as the synonym rewrite finds it.
    ListaPendientes::Filtros todos;
    // Apostrophes come out doubled, the date as typed, * as %, " +2" and "-1" as the numbers 2 and
    // -1, and a from-account with no end gets 999999999999999 as its upper bound.
    todos.Fecha_Desde = QStringLiteral("01/03/2025");
    todos.Cuenta_Desde = QStringLiteral("4'");
    todos.NombreLike = QStringLiteral("O'B*");
    todos.Letra_Origen = QStringLiteral("'");
    todos.Estados = {QStringLiteral(" +2"), QStringLiteral("-1")};
    EXPECT_EQ(ListaPendientes::Sentencia(todos).value_or(QString()),
              QStringLiteral("SELECT fecha, tc_origen, Cpte_Origen, cabcuenta, cabnombre, importe, tc, sucursal, "
                             "numero, letra, isnull( mv_asientos.Estado,0) AS ESTADO FROM mv_Asientos with(nolock) "
                             "WHERE ( mv_asientos.tc = 'NCPE' AND mv_asientos.SECUENCIA = 1 AND mv_asientos.conciliado "
                             "= 0) AND FECHA >= '01/03/2025' AND (cabCUENTA BETWEEN '4''' AND '999999999999999' OR "
                             "CUENTA BETWEEN '4''' AND '999999999999999') AND cabnombre LIKE 'O''B%' AND "
                             "substring(cpte_origen,13,1) = '''' AND ( mv_asientos.estado=2 OR  mv_asientos.estado=-1) "
                             "ORDER BY FECHA DESC"));
}

// The page line by line: head, title, captions, a row with hostile values
// and one with a Null name, and no table end before the last line.
TEST_F(ListaPendientesTest, PageLinesAndRows)
{
    ListaPendientes::Filtros f;
    // A bound with a time, so entry 2, at 10:30 on 05/03, is still listed and all three rows
    // appear.
    f.Fecha_Hasta = QStringLiteral("05/03/2025 23:59:59");
    const QList<QByteArray> l = lista(f).split('\n');
    // Lines end in \r\n, so splitting on \n leaves \r on each piece and an empty last one. The
    // pieces are the head, the title, the table start, the caption row (3 to 15), two lines each
    // for entries 2, 1 and 3 (16 to 21), the closing line and the empty piece.
    ASSERT_EQ(l.size(), 24);
    EXPECT_TRUE(l.at(0).startsWith("<HTML><HEAD>"));
    EXPECT_TRUE(l.at(0).endsWith("<TITLE> RezuZeza</TITLE><LINK REL =\"stylesheet\" TYPE=\"text/css\" "
                                 "HREF=\"Style_RezuZEZA.css\" TITLE=\"Style\"></HEAD><BODY>\r"));
    EXPECT_EQ(l.at(1), "<TABLE Border=0 CellPadding=3 CellSpacing=0 WIDTH=100%><TR CLASS=TableTitulo><td ALIGN=center "
                       ">Asientos &amp; pendientes</td><TD ALIGN=right ></td></TR></TABLE>&nbsp\r");
    EXPECT_EQ(l.at(2), "<TABLE CLASS=TableDetalles WIDTH=100%>\r");
    EXPECT_EQ(l.at(3), "<TR> \r");
    EXPECT_EQ(l.at(4), "<TD CLASS=TableCaption> Fecha </TD>\r");
    EXPECT_EQ(l.at(9), "<TD CLASS=TableCaption align=right> Importe </TD>\r");
    EXPECT_EQ(l.at(13), "<TD CLASS=TableCaption>  </TD>\r");
    EXPECT_EQ(l.at(14), "<TD CLASS=TableCaption>  </TD>\r");
    EXPECT_EQ(l.at(15), "</TR>\r");
    EXPECT_EQ(l.at(16), "<TR>\r");
    // Text cells escape &, < and > and write í as the single byte 0xED. Link parts encode UTF-8
    // bytes, í as %C3%AD and the apostrophe as %27, and keep Cpte_Origen's closing blank as %20.
    // The amount carries a leading blank.
    EXPECT_EQ(l.at(17),
              "<TD CLASS=TableRow>05/03/2025 10:30:00</TD><TD CLASS=TableRow>FCC</TD>"
              "<TD CLASS=TableRow><A HREF=\"_TCorigen_FCC_CpteOrigen_000200000007%20_Cuenta_P0013\">000200000007 </TD>"
              "<TD CLASS=TableRow>P0013</TD><TD CLASS=TableRow>O'Brien &amp; C\xED" "a &lt;SA&gt;</TD>"
              "<TD CLASS=TableRow align=right> 7</TD><TD CLASS=TableRow>NCPE</TD>"
              "<TD CLASS=TableRow><A HREF=\"_VER_ASIENTOTC_NCPE_SUCURSAL_0001_NUMERO_00000002_LETRA_X_Cuenta_P0013\">"
              "0001-00000002 X</TD><TD CLASS=TableRow> 2</TD>"
              "<TD CLASS=TableRow><A HREF=\"_CambioEstado_2_TC_NCPE_SUCURSAL_0001_NUMERO_00000002_LETRA_X_TIPOORIGEN_FCC"
              "_CPTE-ORIGEN_000200000007%20_Cabcuenta_P0013_CabNombre_O%27Brien%20%26%20C%C3%ADa%20%3CSA%3E\">"
              "<font color=white><U><B>Cambiar Estado</B></U></font></TD>"
              "<TD CLASS=TableRow><A HREF=\"_Modificar_2_TC_NCPE_SUCURSAL_0001_NUMERO_00000002_LETRA_X_TIPOORIGEN_FCC"
              "_CPTE-ORIGEN_000200000007%20_Cabcuenta_P0013_CabNombre_O%27Brien%20%26%20C%C3%ADa%20%3CSA%3E\">"
              "<font color=white><U><B>Modificar</B></U></font></TD></TR>\r");
    EXPECT_TRUE(l.at(19).startsWith("<TD CLASS=TableRow>01/03/2025</TD>"));
    // Amounts use a decimal comma: 100.5 appears as 100,5.
    EXPECT_TRUE(l.at(19).contains("<TD CLASS=TableRow align=right> 100,5</TD>"));
    // The Null name: an empty cell, the links ending with its marker; a
    // Null state read as 0.
    EXPECT_TRUE(l.at(21).contains("<TD CLASS=TableRow>3100</TD><TD CLASS=TableRow></TD>"));
    EXPECT_TRUE(l.at(21).contains("<TD CLASS=TableRow> 0</TD>"));
    EXPECT_TRUE(l.at(21).contains("_Cabcuenta_3100_CabNombre_\"><font color=white><U><B>Cambiar Estado"));
    EXPECT_TRUE(l.at(21).contains("_Cabcuenta_3100_CabNombre_\"><font color=white><U><B>Modificar"));
    EXPECT_EQ(l.at(22), "</body></html>\r");
    EXPECT_EQ(l.at(23), "");
}

// A state code that is not a whole number refuses the list before its
// statement is built: error 13 in the page writers' dialog, and nothing of
// the codes reaches the database.
TEST_F(ListaPendientesTest, StateThatIsNoNumberIsRefused)
{
    // Each bad code follows a valid 0, so one bad code among good ones is enough to refuse the
    // list. The bad codes are text, an empty value, a decimal and a hexadecimal.
    for (const char *estado : {"1 OR 1=1", "", "2.5", "0x1"}) {
        SCOPED_TRACE(estado);
        m_dialogs->clear();
        // With the scripted answer 3 the page ends right after the caption row, as checked below.
        m_dialogs->answer(3);
        ListaPendientes::Filtros f;
        f.Estados = {QStringLiteral("0"), QString::fromLatin1(estado)};
        // Sentencia refuses without a dialog of its own: the single dialog counted below comes
        // from lista.
        EXPECT_FALSE(ListaPendientes::Sentencia(f).has_value());
        const QByteArray pagina = lista(f);
        EXPECT_TRUE(m_consultas.isEmpty());
        ASSERT_EQ(m_dialogs->count(), 1);
        EXPECT_TRUE(m_dialogs->last().title.contains(QStringLiteral("Generar")));
        EXPECT_TRUE(m_dialogs->last().prompt.contains(QStringLiteral("13")));
        EXPECT_TRUE(pagina.endsWith("<TD CLASS=TableCaption>  </TD>\r\n</TR>\r\n"));
    }
    // Going on: the list without rows, and its last line.
    m_dialogs->clear();
    // Two answers 5 are queued; with them the page carries on past the refusal and closes, still
    // without rows or statements.
    m_dialogs->answer(5);
    m_dialogs->answer(5);
    ListaPendientes::Filtros f;
    f.Estados = {QStringLiteral("1 OR 1=1")};
    EXPECT_TRUE(lista(f).endsWith("</TR>\r\n</body></html>\r\n"));
    EXPECT_TRUE(m_consultas.isEmpty());
}

TEST_F(ListaPendientesTest, AccountLevelFunctionsReadTheLevelsEachCall)
{
    // Rewrites the six Digitos_ settings from a comma list of widths, deleting the old ones first
    // so each key appears once.
    const auto niveles = [this](const char *anchos) {
        const QStringList a = QString::fromLatin1(anchos).split(QLatin1Char(','));
        const char *claves[] = {"Digitos_Capitulo", "Digitos_SubCapitulo", "Digitos_Rubro",
                                "Digitos_SubRubro", "Digitos_Cuenta",      "Digitos_SubCuenta"};
        QString sql = QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave LIKE 'Digitos_%';");
        for (int i = 0; i < 6; ++i)
            sql += QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux, PoliticaNegocio) "
                                  "VALUES ('DATOS', '%1', '%2', '', 0);")
                       .arg(QLatin1String(claves[i]), a.at(i));
        ASSERT_TRUE(m_db.exec(sql)) << m_db.error().toStdString();
    };
    struct Caso
    {
        int largo;
        const char *color;
        qint16 proxima;
        qint16 anterior;
    };
    // One object serves both settings, so the last checks show the levels are read on each call,
    // not once.
    const clsRezuZeza_HTM w;
    // Levels of 1, 1, 1, 2, 2 and 3 digits end at 1, 2, 3, 5, 7 and 10.
    niveles("1,1,1,2,2,3");
    // For four characters the next end is 7 and the previous 3; for 8 or 10 characters they are 10
    // and 7; for 11, past the last end, both are 10.
    const Caso casos[] = {{0, "#f9aba9", 1, 0},  {1, "#f9aba9", 2, 0},  {4, "#f0cac6", 7, 3},
                          {8, "#ffcac3", 10, 7}, {10, "#ffcac3", 10, 7}, {11, "#f0cac0", 10, 10}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.largo);
        const QString cuenta(c.largo, QLatin1Char('4'));
        EXPECT_EQ(w.ObtenerColorNivel(cuenta), QLatin1String(c.color));
        EXPECT_EQ(w.ObtenerProximaCuenta(cuenta), c.proxima);
        EXPECT_EQ(w.ObtenerAnteriorCuenta(cuenta), c.anterior);
    }
    // Read again on the next call: with F1 = 2 a one-character code is
    // within the second level.
    niveles("2,1,1,2,2,3");
    // The new ends are 2, 3, 4, 6, 8 and 11, so the one-character code's 4 and 2 are the ends of
    // the third and first levels.
    EXPECT_EQ(w.ObtenerColorNivel(QStringLiteral("4")), QStringLiteral("#f0aaa8"));
    EXPECT_EQ(w.ObtenerProximaCuenta(QStringLiteral("4")), 4);
    EXPECT_EQ(w.ObtenerAnteriorCuenta(QStringLiteral("4")), 2);
}

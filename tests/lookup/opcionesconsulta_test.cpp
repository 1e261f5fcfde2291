/*
 * Tests OpcionesConsulta's pure helpers, and the option-list and file lookups of Lib_ClsCons3 run
 * against real Lib_FrmCons3 windows. The pure tests build rows with DeMarcas, DeMenu or DeArchivo.
 * Through FilaVista they compare those rows with the expected text and tick state, and they also
 * check the longest length and the window width. The window tests reach the engine through motor()
 * and give VentanaConsulta a callback that reads the form's rows and then clicks or keys it. They
 * then check what the engine call returned and what it left in Valores, CampoDevuelto and Checks.
 * Message dialogs raised on the way are recorded in m_dialogos.
 */
#include "lookup/opcionesconsulta.h"

#include "lookup/lib_clscons3.h"
#include "lookup/lib_frmcons3.h"
#include "platform/listview/listview.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/ventanaconsulta.h"
#include "tests/platform/db/qtprinters.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A row as the tests compare it: its shown text and its tick. The defaulted == lets EXPECT_EQ
// compare whole lists.
struct FilaVista
{
    QString texto;
    bool marcada;
    bool operator==(const FilaVista &) const = default;
};

// Lets gtest print a failing row as its quoted text, followed by [x] when it is ticked.
void PrintTo(const FilaVista &f, std::ostream *os)
{
    *os << '"' << f.texto.toStdString() << '"' << (f.marcada ? " [x]" : "");
}

// The rows as OpcionesConsulta builds them, before any window exists.
QList<FilaVista> filasDe(const OpcionesConsulta::Filas &f)
{
    QList<FilaVista> out;
    for (const OpcionesConsulta::Fila &fila : f.filas)
        out.append({fila.texto, fila.marcada});
    return out;
}

// The rows as the window shows them: the column 0 text and the tick of each ListView1 row, read
// inside the VentanaConsulta callback while the form is open.
QList<FilaVista> filasDe(const Lib_FrmCons3 &f)
{
    QList<FilaVista> out;
    for (int i = 0; i < f.ListView1->rowCount(); ++i)
        out.append({f.ListView1->text(i, 0), f.ListView1->isChecked(i)});
    return out;
}

TEST(OpcionesConsulta, MarksTickOnlyOnOne)
{
    // The first character of each entry is a mark and is removed from the text. Only 1 ticks the
    // row; 0 or any other character leaves it unticked. So "1" gives an empty ticked row and "" an
    // empty unticked one. The number 15 becomes "15", whose mark 1 ticks the row "5".
    const auto f = OpcionesConsulta::DeMarcas(QStringLiteral("Ti"),
                                              {Variant("1Uno"), Variant("0Dos"), Variant("xTres"), Variant("1"),
                                               Variant(""), Variant(qint32(15))});
    EXPECT_EQ(filasDe(f), (QList<FilaVista>{{QStringLiteral("Uno"), true},
                                            {QStringLiteral("Dos"), false},
                                            {QStringLiteral("Tres"), false},
                                            {QString(), true},
                                            {QString(), false},
                                            {QStringLiteral("5"), true}}));
    // The mark counts in the longest length.
    EXPECT_EQ(f.largo, 5);
    // DeMenu keeps each entry whole, including the mark character.
    EXPECT_EQ(OpcionesConsulta::DeMenu(QStringLiteral("Titulo"), {Variant("1Uno")}).filas[0].texto,
              QStringLiteral("1Uno"));
    // A largo of 6 is more than the 4 of "1Uno" and equals the length of the title "Titulo", so
    // the menu counts the title too.
    EXPECT_EQ(OpcionesConsulta::DeMenu(QStringLiteral("Titulo"), {Variant("1Uno")}).largo, 6);
}

TEST(OpcionesConsulta, FileLinesEndAtCrCrLfOrLf)
{
    struct Caso
    {
        const char *nombre;
        QByteArray contenido;
        QStringList lineas;
    };
    // CR, LF and CRLF each end a line, and the last line needs no terminator. An LF followed by a
    // CR counts as two terminators, hence the empty line in "lf y cr". Separator characters are
    // never split on. The windows-1252 case checks that bytes above ASCII come out as the expected
    // characters.
    const Caso casos[] = {
        {"vacio", "", {}},
        {"crlf", "uno\r\ndos\r\n", {"uno", "dos"}},
        {"sin cierre", "uno\r\ndos", {"uno", "dos"}},
        {"cr", "uno\rdos\r", {"uno", "dos"}},
        {"lf", "uno\ndos\n", {"uno", "dos"}},
        {"linea vacia", "uno\r\n\r\ndos", {"uno", "", "dos"}},
        {"solo cierre", "\r\n", {""}},
        {"lf y cr", "uno\n\rdos", {"uno", "", "dos"}},
        {"separadores", "a;b,c|d\t e", {"a;b,c|d\t e"}},
        {"windows-1252", "\xD1" "and" "\xFA" " \x80", {QStringLiteral("Ñandú €")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const auto f = OpcionesConsulta::DeArchivo(QStringLiteral("T"), c.contenido);
        QStringList lineas;
        for (const auto &fila : f.filas) {
            lineas.append(fila.texto);
            // No file line is ticked, whatever its first character is.
            EXPECT_FALSE(fila.marcada);
        }
        EXPECT_EQ(lineas, c.lineas);
    }
    // largo is the length of the longest line: 7, for "abcdefg".
    EXPECT_EQ(OpcionesConsulta::DeArchivo(QStringLiteral("T"), "abc\r\nabcdefg\r\n").largo, 7);
}

TEST(OpcionesConsulta, WidthIsLongestTimes120UpToTheScreen)
{
    // 30 characters at 120 each give 3600.
    EXPECT_EQ(OpcionesConsulta::AnchoVentana(30, 19200), 3600);
    EXPECT_EQ(OpcionesConsulta::AnchoVentana(0, 19200), 0);
    // 160 × 120 is exactly 19200, the screen width, so the width reaches the limit without passing
    // it.
    EXPECT_EQ(OpcionesConsulta::AnchoVentana(160, 19200), 19200); // not less: the screen
    EXPECT_EQ(OpcionesConsulta::AnchoVentana(1000, 19200), 19200);
}

// The engine's option lists and file lookup with real windows.
class OpcionesVentana : public ::testing::Test
{
protected:
    // Releases gConsulta after each test, because the tests change its Checks, CampoDevuelto and
    // Valores.
    void TearDown() override { gConsulta.release(); }
    Lib_ClsCons3 &motor() { return gConsulta.get(); }
    // Records the message dialogs raised during a test; the file tests read its count() and
    // last().
    ui::ScopedScriptedDialogs m_dialogos;
};

TEST_F(OpcionesVentana, CheckOptionsLeaveTheTickedRowsInValores)
{
    // Checks is set false beforehand and expected false afterwards. The window still shows check
    // boxes, and the field is left as it was.
    motor().Checks = false;
    // A marker value: CheckOpciones is expected to leave CampoDevuelto untouched.
    motor().CampoDevuelto = QStringLiteral("SIN TOCAR");
    QList<FilaVista> vistas;
    {
        VentanaConsulta<Lib_FrmCons3> v([&](Lib_FrmCons3 &f) {
            vistas = filasDe(f);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Elija"));
            EXPECT_TRUE(f.CmdNueva->isHidden());
            EXPECT_TRUE(f.CheckBoxes);
            ASSERT_EQ(f.ListView1->columnCount(), 1);
            EXPECT_EQ(f.ListView1->columnHeading(0), QStringLiteral("Elija"));
            // Ticks row 2, "Tres", which its x mark left unticked, before accepting.
            f.ListView1->setChecked(2, true);
            QTest::mouseClick(f.CmdAceptar, Qt::LeftButton);
        });
        // CheckOpciones returns an empty string; its result is the ticked rows left in Valores.
        EXPECT_EQ(motor().CheckOpciones(QStringLiteral("Elija"), {}, "1Uno", "0Dos", "xTres", "1Cuatro"), QString());
        EXPECT_TRUE(v.vista());
    }
    EXPECT_EQ(vistas, (QList<FilaVista>{{QStringLiteral("Uno"), true},
                                        {QStringLiteral("Dos"), false},
                                        {QStringLiteral("Tres"), false},
                                        {QStringLiteral("Cuatro"), true}}));
    ASSERT_TRUE(motor().Valores.has_value());
    QStringList valores;
    for (const Variant &x : *motor().Valores)
        valores << x.toString();
    // The marked Uno and Cuatro plus the hand-ticked Tres, in row order and with their marks
    // removed.
    EXPECT_EQ(valores, (QStringList{"Uno", "Tres", "Cuatro"}));
    EXPECT_EQ(motor().CampoDevuelto, QStringLiteral("SIN TOCAR"));
    EXPECT_FALSE(motor().Checks);
}

TEST_F(OpcionesVentana, OneListGivesTheSameRowsAsOptionsOneByOne)
{
    // Runs one engine call with a window that is read and closed at once, and returns that
    // window's rows.
    const auto filasDeLlamada = [](const std::function<void()> &llamada) {
        QList<FilaVista> vistas;
        VentanaConsulta<Lib_FrmCons3> v([&](Lib_FrmCons3 &f) {
            vistas = filasDe(f);
            f.close();
        });
        llamada();
        EXPECT_TRUE(v.vista());
        return vistas;
    };
    const QList<Variant> lista{Variant("1a"), Variant("0b"), Variant(qint32(12))};
    // The same three options, passed once as a list and once as separate arguments; a qint32 is
    // accepted among the strings.
    const auto check1 = filasDeLlamada([&] { motor().CheckOpciones(QStringLiteral("T"), {}, lista); });
    const auto check2 =
        filasDeLlamada([&] { motor().CheckOpciones(QStringLiteral("T"), {}, "1a", QStringLiteral("0b"), qint32(12)); });
    EXPECT_EQ(check1.size(), 3);
    EXPECT_EQ(check1, check2);
    // MenuOpciones keeps the marks as text, so its rows differ from CheckOpciones's rows but match
    // between the two call forms.
    const auto menu1 = filasDeLlamada([&] { motor().MenuOpciones(QStringLiteral("T"), lista); });
    const auto menu2 = filasDeLlamada([&] { motor().MenuOpciones(QStringLiteral("T"), "1a", "0b", qint32(12)); });
    EXPECT_EQ(menu1.size(), 3);
    EXPECT_EQ(menu1, menu2);
    // One option and none.
    EXPECT_EQ(filasDeLlamada([&] { motor().MenuOpciones(QStringLiteral("T"), "solo"); }),
              (QList<FilaVista>{{QStringLiteral("solo"), false}}));
    // With no options the window still opens, with no rows.
    EXPECT_TRUE(filasDeLlamada([&] { motor().CheckOpciones(QStringLiteral("T"), {}); }).isEmpty());
}

TEST_F(OpcionesVentana, CancelDropsValoresAndTheCloseBoxLeavesThemEmpty)
{
    {
        // Cancel leaves Valores without any value.
        VentanaConsulta<Lib_FrmCons3> v(
            [](Lib_FrmCons3 &f) { QTest::mouseClick(f.cmdCancelar, Qt::LeftButton); });
        EXPECT_EQ(motor().CheckOpciones(QStringLiteral("T"), {}, "1a"), QString());
    }
    EXPECT_FALSE(motor().Valores.has_value());
    {
        // The close box instead leaves Valores present but empty; has_value is what tells the two
        // cases apart.
        VentanaConsulta<Lib_FrmCons3> v([](Lib_FrmCons3 &f) { f.close(); });
        motor().CheckOpciones(QStringLiteral("T"), {}, "1a");
    }
    ASSERT_TRUE(motor().Valores.has_value());
    EXPECT_TRUE(motor().Valores->isEmpty());
    // The single choice: "" either way.
    for (const bool cerrar : {false, true}) {
        SCOPED_TRACE(cerrar ? "close box" : "cancel");
        // Even with row 0 selected, closing the window or pressing Escape makes no choice.
        VentanaConsulta<Lib_FrmCons3> v([cerrar](Lib_FrmCons3 &f) {
            f.ListView1->setSelectedRow(0);
            if (cerrar)
                f.close();
            else
                QTest::keyClick(f.ListView1, Qt::Key_Escape);
        });
        EXPECT_EQ(motor().MenuOpciones(QStringLiteral("T"), "a", "b"), QString());
        EXPECT_TRUE(v.vista());
    }
}

TEST_F(OpcionesVentana, MenuReturnsTheChosenRowUnlessTheTitleIsBlank)
{
    // Builds a window that selects row fila and accepts it; -1 selects nothing.
    const auto elige = [](int fila) {
        return VentanaConsulta<Lib_FrmCons3>([fila](Lib_FrmCons3 &f) {
            EXPECT_FALSE(f.CheckBoxes);
            f.ListView1->setSelectedRow(fila);
            QTest::mouseClick(f.CmdAceptar, Qt::LeftButton);
        });
    };
    {
        auto v = elige(1);
        // The chosen row comes back whole, with its mark.
        EXPECT_EQ(motor().MenuOpciones(QStringLiteral("Menu"), "Alta", "1Baja"), QStringLiteral("1Baja"));
    }
    {
        auto v = elige(1);
        // A title made only of blanks returns an empty string, although row 1 was accepted.
        EXPECT_EQ(motor().MenuOpciones(QStringLiteral("  "), "Alta", "1Baja"), QString());
    }
    {
        // No rows: [Aceptar] chooses nothing.
        auto v = elige(-1);
        EXPECT_EQ(motor().MenuOpciones(QStringLiteral("Menu")), QString());
    }
}

TEST_F(OpcionesVentana, WindowWidthFollowsTheLongestText)
{
    int ancho = 0;
    int pantalla = 0;
    {
        VentanaConsulta<Lib_FrmCons3> v([&](Lib_FrmCons3 &f) {
            ancho = f.anchoExterior();
            // The screen width in pixels times 15, the unit in which anchoExterior is compared.
            pantalla = f.screen()->geometry().width() * 15;
            f.close();
        });
        // The longest text is the 30 x's rather than the 10-character title: 30 × 120 = 3600.
        motor().MenuOpciones(QStringLiteral("0123456789"), "corta", QString(30, QLatin1Char('x')));
    }
    // The screen has to be wider than 3600, or the first width would be clamped.
    ASSERT_GT(pantalla, 3600);
    EXPECT_EQ(ancho, 3600);
    {
        VentanaConsulta<Lib_FrmCons3> v([&](Lib_FrmCons3 &f) {
            ancho = f.anchoExterior();
            f.close();
        });
        // pantalla / 120 + 5 characters need 600 more than the screen, so the width stops at the
        // screen.
        motor().CheckOpciones(QStringLiteral("T"), {}, QString(pantalla / 120 + 5, QLatin1Char('y')));
    }
    EXPECT_EQ(ancho, pantalla);
    // Short options: still room for the buttons.
    {
        VentanaConsulta<Lib_FrmCons3> v([&](Lib_FrmCons3 &f) {
            ancho = f.anchoExterior();
            f.close();
        });
        // One letter would give 1 × 120 = 120, but the width is expected to be 2040, leaving room
        // for the buttons.
        motor().MenuOpciones(QString(), "a");
    }
    EXPECT_EQ(ancho, 2040);
}

TEST_F(OpcionesVentana, FileLookup)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.filePath(QStringLiteral("lista.txt"));
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One file holding CRLF, LF and CR endings, a blank line and bytes above ASCII.
        f.write("Uno;1\r\n\r\n\xD1" "and" "\xFA" ";2\nfin\r");
    }
    QList<FilaVista> vistas;
    {
        VentanaConsulta<Lib_FrmCons3> v([&](Lib_FrmCons3 &f) {
            vistas = filasDe(f);
            EXPECT_FALSE(f.CheckBoxes);
            f.ListView1->setSelectedRow(2);
            // Return on row 2 accepts it. The whole line comes back, including the ";" separator
            // and what follows it.
            QTest::keyClick(f.ListView1, Qt::Key_Return);
        });
        EXPECT_EQ(motor().ConsultaDesdeArchivo(QStringLiteral("Archivo"), ruta, QStringLiteral(";")),
                  QStringLiteral("Ñandú;2"));
    }
    EXPECT_EQ(vistas, (QList<FilaVista>{{QStringLiteral("Uno;1"), false},
                                        {QString(), false},
                                        {QStringLiteral("Ñandú;2"), false},
                                        {QStringLiteral("fin"), false}}));
    // Reading a file that exists raises no message.
    EXPECT_EQ(m_dialogos->count(), 0);

    // An empty file: an empty list.
    const QString vacio = dir.filePath(QStringLiteral("vacio.txt"));
    {
        QFile f(vacio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        VentanaConsulta<Lib_FrmCons3> v([&](Lib_FrmCons3 &f) {
            EXPECT_EQ(f.ListView1->rowCount(), 0);
            // With no rows, Aceptar returns an empty string.
            QTest::mouseClick(f.CmdAceptar, Qt::LeftButton);
        });
        EXPECT_EQ(motor().ConsultaDesdeArchivo(QStringLiteral("Archivo"), vacio), QString());
        EXPECT_TRUE(v.vista());
    }
}

TEST_F(OpcionesVentana, MissingFileIsToldAndOpensNoWindow)
{
    QTemporaryDir dir;
    // A path inside the temporary directory that is never created.
    const QString ruta = dir.filePath(QStringLiteral("no esta.txt"));
    VentanaConsulta<Lib_FrmCons3> v([](Lib_FrmCons3 &f) { f.close(); });
    EXPECT_EQ(motor().ConsultaDesdeArchivo(QStringLiteral("Archivo"), ruta), QString());
    ASSERT_EQ(m_dialogos->count(), 1);
    EXPECT_EQ(m_dialogos->last().prompt,
              QStringLiteral("No existe el archivo ") + ruta + QStringLiteral(" que desea consultar consulta "));
    EXPECT_EQ(m_dialogos->last().style, ui::vbOKOnly);
    EXPECT_EQ(m_dialogos->last().title, QCoreApplication::applicationName());
    // Lets pending events run before checking that no window was shown.
    QCoreApplication::processEvents();
    EXPECT_FALSE(v.vista());
}

} // namespace

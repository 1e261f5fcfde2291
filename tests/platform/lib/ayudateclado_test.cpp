#include "platform/lib/ayudateclado.h"

#include "platform/text/regional.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class AyudaTeclado : public ::testing::Test
{
protected:
    void SetUp() override { Regional::reset(); }
    void TearDown() override { Regional::reset(); }
    ::AyudaTeclado teclado;
};


TEST_F(AyudaTeclado, EsTeclaMovimientoAcceptsFieldLeavingKeys)
{
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Up, Qt::Key_Down, Qt::Key_Tab,
                          Qt::Key_Backtab}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(teclado.EsTeclaMovimiento(key));
    }
    for (const int key : {int(Qt::Key_A), int(Qt::Key_Escape), int(Qt::Key_F5), int(Qt::Key_Left),
                          int(Qt::Key_Right), int(Qt::Key_Space), 0}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(teclado.EsTeclaMovimiento(key));
    }
}

TEST_F(AyudaTeclado, FiltraTeclaByFieldKind)
{
    struct Case { const char *kind; QString text; int typed; int expected; };
    const Case cases[] = {
        // No kind: everything passes.
        {"", "", 'a', 'a'},
        {"", "", 0xF1, 0xF1},
        // Control characters always pass.
        {"entero", "12", 8, 8},
        {"entero", "12", 13, 13},
        {"entero", "12", 27, 27},
        {"entero", "", '7', '7'},
        {"entero", "", 'x', 0},
        {"entero", "", '-', 0},
        {"entero", "", ',', 0},
        {"numero", "", '5', '5'},
        {"numero", "", '-', '-'},
        {"numero", "12", '.', ','},
        {"numero", "12", ',', ','},
        {"numero", "12,5", '.', 0},
        {"numero", "12,5", ',', 0},
        {"numero", "", 'e', 0},
        {"fecha", "01", '/', '/'},
        {"fecha", "01", '-', '/'},
        {"fecha", "01", '.', '/'},
        {"fecha", "01", 'x', 0},
        {"MAYUSCULAS", "", 'a', 'A'},
        {"mayusculas", "", 0xF1, 0xD1},
        {"mayusculas", "", '1', '1'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " [" + c.text.toStdString() + "] " + std::to_string(c.typed));
        QLineEdit edit(c.text);
        if (*c.kind)
            edit.setProperty(::AyudaTeclado::kTipoCampo, QString::fromLatin1(c.kind));
        int code = c.typed;
        EXPECT_EQ(teclado.FiltraTecla(&edit, code), c.expected != 0);
        EXPECT_EQ(code, c.expected);
    }
}

TEST_F(AyudaTeclado, FiltraTeclaNumberUsesTheRegionalSeparator)
{
    Regional point;
    point.decimalSeparator = QLatin1Char('.');
    point.groupSeparator = QLatin1Char(',');
    Regional::setCurrent(point);
    QLineEdit edit("3");
    edit.setProperty(::AyudaTeclado::kTipoCampo, "numero");
    int code = ',';
    EXPECT_TRUE(teclado.FiltraTecla(&edit, code));
    EXPECT_EQ(code, '.');
    EXPECT_EQ(teclado.CaracterDecimal(), ".");

    // A selected separator is replaced by the typed one.
    edit.setText("3.5");
    edit.setSelection(1, 1);
    code = ',';
    EXPECT_TRUE(teclado.FiltraTecla(&edit, code));
    EXPECT_EQ(code, '.');
}

TEST_F(AyudaTeclado, CaracterDecimalStartsWithTheRegionalSeparator)
{
    ASSERT_FALSE(teclado.CaracterDecimal().isEmpty());
    EXPECT_EQ(teclado.CaracterDecimal().at(0), QLatin1Char(','));
}

TEST_F(AyudaTeclado, IndiceControlFindsTheDataFieldWithoutRegardToCase)
{
    QWidget window;
    QList<QLineEdit *> fields;
    for (const char *name : {"Fecha_Desde", "fecha_hasta", "", "CUENTA_desde"}) {
        auto *edit = new QLineEdit(&window);
        if (*name)
            edit->setProperty(::AyudaTeclado::kDataField, QString::fromLatin1(name));
        fields << edit;
    }
    struct Case { QString field; int index; };
    const Case cases[] = {
        {"Fecha_desde", 0}, {"FECHA_HASTA", 1}, {"cuenta_DESDE", 3}, {"Cuenta_hasta", -1}, {"", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        EXPECT_EQ(teclado.IndiceControl(c.field, fields), c.index);
    }
    EXPECT_EQ(teclado.IndiceControl("x", QList<QWidget *>{}), -1);
}

TEST_F(AyudaTeclado, MueveFocoSkipsControlsThatCannotTakeTheFocus)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *disabled = new QLineEdit(&window);
    auto *hidden = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    auto *label = new QWidget(&window); // no focus policy
    auto *third = new QPushButton("ok", &window);
    for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(disabled),
                       static_cast<QWidget *>(hidden), static_cast<QWidget *>(second), label,
                       static_cast<QWidget *>(third)})
        layout->addWidget(w);
    disabled->setEnabled(false);
    hidden->setVisible(false);
    window.show();

    EXPECT_TRUE(teclado.MueveFoco(Qt::Key_Return, first));
    EXPECT_EQ(window.focusWidget(), second);
    EXPECT_TRUE(teclado.MueveFoco(Qt::Key_Down, second));
    EXPECT_EQ(window.focusWidget(), third);
    EXPECT_TRUE(teclado.MueveFoco(Qt::Key_Up, third));
    EXPECT_EQ(window.focusWidget(), second);
    EXPECT_TRUE(teclado.MueveFoco(Qt::Key_Up, second));
    EXPECT_EQ(window.focusWidget(), first);
    // Not a navigation key: nothing moves.
    EXPECT_FALSE(teclado.MueveFoco(Qt::Key_A, first));
    EXPECT_EQ(window.focusWidget(), first);
}

} // namespace

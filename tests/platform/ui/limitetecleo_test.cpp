#include "platform/ui/limitetecleo.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString letras(int n)
{
    QString t;
    for (int i = 0; i < n; ++i)
        t += QChar(u'a' + i % 26);
    return t;
}

// A person's edits stop at the limit; the program's text is never cut.
TEST(LimiteTecleo, LimitaLoQueSeTecleaNoLoQuePoneElPrograma)
{
    QLineEdit caja;
    ui::LimiteTecleo::aplica(&caja, 10);
    caja.show();
    EXPECT_EQ(ui::LimiteTecleo::de(&caja), 10);

    struct Caso
    {
        const char *nombre;
        QString inicial;
        int desde, hasta; // the selection (or the cursor, when equal) before the edit
        QString tecleo;   // typed, or pasted when it starts with "pega:"
        QString queda;
        int cursor;
    };
    const QString largo = letras(14);
    const Caso casos[] = {
        {"tecleo hasta el limite", QString(), 0, 0, QStringLiteral("0123456789XYZ"), QStringLiteral("0123456789"), 10},
        {"pegado en medio: entra lo que cabe", QStringLiteral("abcdefgh"), 4, 4, QStringLiteral("pega:123"),
         QStringLiteral("abcd12efgh"), 6},
        {"pegado sobre una seleccion", letras(10), 2, 5, QStringLiteral("pega:123456"), QStringLiteral("ab123fghij"), 5},
        {"texto largo del programa: nada se agrega", largo, 3, 3, QStringLiteral("xy"), largo, 3},
        {"texto largo: una seleccion tecleada encima se quita", largo, 0, 2, QStringLiteral("x"), largo.mid(2), 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        caja.setText(c.inicial);
        EXPECT_EQ(caja.text(), c.inicial);
        if (c.hasta > c.desde)
            caja.setSelection(c.desde, c.hasta - c.desde);
        else
            caja.setCursorPosition(c.desde);
        if (c.tecleo.startsWith(QStringLiteral("pega:"))) {
            QApplication::clipboard()->setText(c.tecleo.mid(5));
            caja.paste();
        } else {
            QTest::keyClicks(&caja, c.tecleo);
        }
        EXPECT_EQ(caja.text(), c.queda);
        EXPECT_EQ(caja.cursorPosition(), c.cursor);
    }

    // Deleting from a long text always works, and the shorter text does not
    // let typing grow it again while it is past the limit.
    caja.setText(largo);
    caja.setCursorPosition(largo.size());
    QTest::keyClick(&caja, Qt::Key_Backspace);
    QTest::keyClicks(&caja, QStringLiteral("z"));
    EXPECT_EQ(caja.text(), largo.chopped(1));
    // A long text is acceptable input: Return is reported.
    QSignalSpy enter(&caja, &QLineEdit::returnPressed);
    QTest::keyClick(&caja, Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);

    ui::LimiteTecleo::aplica(&caja, 0);
    EXPECT_EQ(ui::LimiteTecleo::de(&caja), 0);
    QTest::keyClicks(&caja, QStringLiteral("zz"));
    EXPECT_EQ(caja.text(), largo.chopped(1) + QStringLiteral("zz"));
}

} // namespace

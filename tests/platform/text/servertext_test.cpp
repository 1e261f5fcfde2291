/*
 * Tests that ServerText::clean turns each control character into a single blank, leaving ordinary
 * and non-ASCII text untouched. It covers CR, LF, tab, escape, NUL, BEL, DEL and C1 controls, and
 * the length stays the same.
 */
#include "platform/text/servertext.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerText, CadaCaracterDeControlEsUnBlanco)
{
    struct Caso
    {
        const char *nombre;
        QString entra;
        QString sale;
    };
    // Three adjacent controls become three blanks, not one.
    const Caso casos[] = {
        {"texto comun", QStringLiteral("550 5.1.1 Señor € rechazado"), QStringLiteral("550 5.1.1 Señor € rechazado")},
        {"cortes y tabulador", QStringLiteral("a\rb\nc\td"), QStringLiteral("a b c d")},
        {"secuencia de escape", QStringLiteral("\x1b[31mrojo\x1b[0m"), QStringLiteral(" [31mrojo [0m")},
        {"NUL, BEL y DEL", QStringLiteral("a") + QChar(0) + QStringLiteral("\x07\x7f" "b"), QStringLiteral("a   b")},
        {"control C1", QStringLiteral("\u009b" "2J\u0085fin"), QStringLiteral(" 2J fin")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(ServerText::clean(c.entra), c.sale);
    }
}

} // namespace

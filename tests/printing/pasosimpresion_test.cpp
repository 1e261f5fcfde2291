#include "printing/pasosimpresion.h"

#include "platform/db/adoconst.h"
#include "platform/db/errors.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace PasosImpresion;

[[noreturn]] void falla(qint32 numero)
{
    throw ado::DbError(numero, QStringLiteral("fallo"), QStringLiteral("prueba"));
}

// Each step writes what it reaches; an unspecified failure leaves the
// routine it happens in, and only that one, any other failure only its
// statement.
TEST(PasosImpresion, FallaSinEspecificarDejaLaRutinaYOtraSoloLaSentencia)
{
    QStringList hecho;
    EjecutaPasos({
        [&] {
            Sentencia([&] { falla(3265); }); // a missing column
            hecho << QStringLiteral("1a");
            Sentencia([] { throw std::runtime_error("propio"); });
            hecho << QStringLiteral("1b");
        },
        [&] {
            hecho << QStringLiteral("2a");
            Sentencia([&] { falla(ado::kErrUnspecified); });
            hecho << QStringLiteral("2b");
        },
        [&] {
            // A routine called by a step: its abandonment ends it alone.
            const bool entera = Rutina([&] {
                Sentencia([&] { Verifica(ErrInfo{ado::kErrUnspecified, QStringLiteral("x"), QString()}); });
                hecho << QStringLiteral("titulo");
            });
            hecho << (entera ? QStringLiteral("3 entera") : QStringLiteral("3 abandonada"));
            Sentencia([&] { Verifica(ErrInfo{75, QStringLiteral("archivo"), QString()}); });
            Sentencia([&] { Verifica(ErrInfo{}); });
            hecho << QStringLiteral("3b");
        },
        [&] {
            // A failure outside any statement leaves the step too.
            hecho << QStringLiteral("4a");
            falla(5);
        },
        [&] { hecho << QStringLiteral("5"); },
    });
    EXPECT_EQ(hecho, (QStringList{QStringLiteral("1a"), QStringLiteral("1b"), QStringLiteral("2a"),
                                  QStringLiteral("3 abandonada"), QStringLiteral("3b"), QStringLiteral("4a"),
                                  QStringLiteral("5")}));
}

TEST(PasosImpresion, SentenciaDiceSiTermino)
{
    EXPECT_TRUE(Sentencia([] {}));
    EXPECT_FALSE(Sentencia([] { falla(3021); }));
    EXPECT_THROW(Sentencia([] { falla(ado::kErrUnspecified); }), RutinaAbandonada);
}

} // namespace

/*
 * Tests Pasos, which runs a list of steps and, when one throws, turns the exception into an
 * ErrInfo and lets a handler choose what happens next. Operacion supplies three steps whose middle
 * one throws a database error a set number of times, and it traces every run so repeats, skips and
 * restarts can be compared as text. Other tests cover a step that returns false, the jump variant
 * that picks the next index, the result of the single-step runner, the ErrInfo built from a
 * non-database exception, and an exception thrown by the handler itself.
 */
#include "platform/lib/pasos.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Three steps; the middle one fails the first `fallos` times. The trace
// lists every step run, failed ones marked with "!".
struct Operacion
{
    int fallos = 1;
    QStringList traza;

    std::vector<Pasos::Paso> pasos()
    {
        auto paso = [this](int n) -> Pasos::Paso {
            return [this, n] {
                // The comparison happens before the decrement, so with fallos = 1 step 1 throws
                // once and then succeeds.
                if (n == 1 && fallos-- > 0) {
                    traza << QStringLiteral("1!");
                    throw ado::DbError(3021, QStringLiteral("sin registro"), QStringLiteral("prueba"));
                }
                traza << QString::number(n);
                return true;
            };
        };
        return {paso(0), paso(1), paso(2)};
    }
};

TEST(Pasos, LaRespuestaDelManejadorDiceComoSigue)
{
    const struct
    {
        Pasos::Accion accion;
        const char *traza;
    } casos[] = {
        {Pasos::Accion::Repetir, "0 1! 1 2"},
        {Pasos::Accion::Seguir, "0 1! 2"},
        {Pasos::Accion::Reiniciar, "0 1! 0 1 2"},
        {Pasos::Accion::Salir, "0 1!"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.traza);
        Operacion op;
        QList<qint32> errores;
        Pasos::ejecuta(op.pasos(), Pasos::traduccion(5, QString()), [&](const ErrInfo &e) {
            errores << e.Number;
            return c.accion;
        });
        EXPECT_EQ(op.traza.join(QLatin1Char(' ')), QString::fromLatin1(c.traza));
        // The handler is called once, with the number carried by the database error.
        EXPECT_EQ(errores, QList<qint32>{3021});
    }
}

TEST(Pasos, UnPasoQueDevuelveFalsoTerminaSinError)
{
    QStringList traza;
    // A step returning false ends the run at once without calling the handler, so "b" never runs.
    Pasos::ejecuta({[&] { traza << "a"; return false; }, [&] { traza << "b"; return true; }},
                   Pasos::traduccion(5, QString()), [](const ErrInfo &) {
                       ADD_FAILURE() << "no step failed";
                       return Pasos::Accion::Salir;
                   });
    EXPECT_EQ(traza, QStringList{"a"});
}

TEST(Pasos, ElSaltoSabeQuePasoFalloYEligeElSiguiente)
{
    Operacion op;
    op.fallos = 2;
    std::vector<size_t> fallidos;
    // The handler is told which index failed and returns the index to continue from. With two
    // failures it is called twice, both times for step 1.
    Pasos::ejecutaConSaltos(op.pasos(), Pasos::traduccion(5, QString()), [&](const ErrInfo &, size_t i) {
        fallidos.push_back(i);
        return size_t(0); // back to the start
    });
    EXPECT_EQ(op.traza.join(QLatin1Char(' ')), QStringLiteral("0 1! 0 1! 0 1 2"));
    EXPECT_EQ(fallidos, (std::vector<size_t>{1, 1}));
}

TEST(Pasos, UnPasoSoloDiceComoTermino)
{
    const struct
    {
        Pasos::Accion accion;
        Pasos::Resultado resultado;
        int intentos;
    } casos[] = {
        {Pasos::Accion::Repetir, Pasos::Resultado::Hecho, 2},
        {Pasos::Accion::Reiniciar, Pasos::Resultado::Hecho, 2},
        {Pasos::Accion::Seguir, Pasos::Resultado::Ignorado, 1},
        {Pasos::Accion::Salir, Pasos::Resultado::Abandonado, 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(static_cast<int>(c.accion));
        int intentos = 0;
        // Repetir and Reiniciar both retry the lone step, which succeeds on its second attempt.
        // Seguir and Salir stop after the single failed attempt but return different results.
        const Pasos::Resultado r = Pasos::ejecutaPaso(
            [&] {
                if (++intentos == 1)
                    throw std::runtime_error("falla");
            },
            Pasos::traduccion(5, QString()), [&](const ErrInfo &) { return c.accion; });
        EXPECT_EQ(r, c.resultado);
        EXPECT_EQ(intentos, c.intentos);
    }
}

TEST(Pasos, ElErrorActualDeUnaFallaQueNoEsDeLaBase)
{
    ErrInfo visto;
    // For an exception that is not a database error, the number and source come from the
    // traduccion values and the description from what().
    Pasos::ejecutaPaso([] { throw std::invalid_argument("argumento malo"); },
                       Pasos::traduccion(5, QStringLiteral("Origen")), [&](const ErrInfo &e) {
                           visto = e;
                           return Pasos::Accion::Salir;
                       });
    EXPECT_EQ(visto.Number, 5);
    EXPECT_EQ(visto.Description, QStringLiteral("argumento malo"));
    EXPECT_EQ(visto.Source, QStringLiteral("Origen"));
}

TEST(Pasos, LoQueLanzaElManejadorDejaLaOperacion)
{
    struct FinDelPrograma
    {
    };
    Operacion op;
    // An exception thrown by the handler is not caught; it leaves ejecuta, and no further step
    // runs.
    EXPECT_THROW(Pasos::ejecuta(op.pasos(), Pasos::traduccion(5, QString()),
                                [](const ErrInfo &) -> Pasos::Accion { throw FinDelPrograma{}; }),
                 FinDelPrograma);
    EXPECT_EQ(op.traza.join(QLatin1Char(' ')), QStringLiteral("0 1!"));
}

} // namespace

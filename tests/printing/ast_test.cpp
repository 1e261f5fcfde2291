#include "printing/ast.h"

#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/modglobal.h"
#include "tests/common/conexionprincipal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// The main connection on a database whose settings table holds the level
// widths of each test.
class Ast : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_carpeta.isValid());
        AppPaths::setProgramFolder(m_carpeta.path());
        ASSERT_TRUE(abreConexionPrincipal(m_db));
    }

    void TearDown() override
    {
        gDB.release();
        AppPaths::setProgramFolder(QString());
    }

    // Stores the six widths (nullptr: no row), keys in mixed case as the
    // suite writes them.
    void anchos(const std::vector<const char *> &valores)
    {
        static const char *const claves[] = {"Digitos_Capitulo", "Digitos_SubCapitulo", "Digitos_Rubro",
                                             "Digitos_SubRubro", "Digitos_Cuenta", "Digitos_SubCuenta"};
        ASSERT_TRUE(m_db.exec("DELETE FROM TA_CONFIGURACION"));
        int i = 0;
        for (const char *valor : valores) {
            if (valor) {
                ASSERT_TRUE(m_db.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) "
                                                     "VALUES ('DATOS', '%1', '%2')")
                                          .arg(QString::fromLatin1(claves[i]), QString::fromLatin1(valor))));
            }
            ++i;
        }
    }

    static std::vector<qint16> digitos() { return {std::begin(ast::DigitosNivel) + 1, std::end(ast::DigitosNivel)}; }
    static std::vector<qint16> fines() { return {std::begin(ast::FinNivel) + 1, std::end(ast::FinNivel)}; }

    TestDb m_db;
    QTemporaryDir m_carpeta;
    ui::ScopedScriptedDialogs m_dialogos;
};

} // namespace

TEST_F(Ast, CargaAnchosYPosicionesDeLosNiveles)
{
    struct Caso
    {
        const char *nombre;
        std::vector<const char *> anchos;
        std::vector<qint16> digitos;
        std::vector<qint16> fines;
    };
    const Caso casos[] = {
        {"enteros", {"1", "1", "2", "2", "3", "3"}, {1, 1, 2, 2, 3, 3, 12}, {1, 2, 4, 6, 9, 12, 12}},
        // Each position rounds the level's number plus the previous position:
        // 3 + 2.5 = 5.5 gives 6, while the width alone rounds to 2.
        {"fracciones y textos", {"3", "2.5", "3.5", "abc", "12x", nullptr}, {3, 2, 4, 0, 12, 0, 21},
         {3, 6, 10, 10, 22, 22, 22}},
        {"sin filas", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, {0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        anchos(c.anchos);
        ast::CargaDigitosCuenta();
        ast::CargaPosicionesCuenta();
        EXPECT_EQ(digitos(), c.digitos);
        EXPECT_EQ(fines(), c.fines);
    }
    EXPECT_EQ(&ast::P6, &ast::FinNivel[6]);
    EXPECT_EQ(&ast::DigitosTotal, &ast::DigitosNivel[7]);
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(Ast, AnchosFueraDeRangoDesbordan)
{
    anchos({"1", "1", "1", "1", "1", "1"});
    ast::CargaDigitosCuenta();
    ast::CargaPosicionesCuenta();

    // Each width fits; their sum does not.
    anchos({"20000", "20000", "1", "1", "1", "1"});
    EXPECT_THROW(ast::CargaDigitosCuenta(), std::overflow_error);
    EXPECT_EQ(digitos(), (std::vector<qint16>{20000, 20000, 1, 1, 1, 1, 6}));
    EXPECT_THROW(ast::CargaPosicionesCuenta(), std::overflow_error);
    EXPECT_EQ(ast::FinNivel[1], 20000);

    anchos({"40000", "1", "1", "1", "1", "1"});
    EXPECT_THROW(ast::CargaDigitosCuenta(), std::overflow_error);
}

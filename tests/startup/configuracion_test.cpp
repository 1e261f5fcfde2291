#include "startup/configuracion.h"

#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/modglobal.h"
#include "tests/common/testdb.h"
#include "tests/data/conexionprueba.h"
#include "tests/startup/variableentorno.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

// A main and a statistics database on the embedded engine, opened through
// the run-wide instances; TEMP and the program folder point at a private
// folder, so the error logs stay there.
class Configuracion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_principal.ok()) << m_principal.error().toStdString();
        ASSERT_TRUE(m_estadisticas.ok()) << m_estadisticas.error().toStdString();
        ASSERT_TRUE(m_carpeta.isValid());
        m_variableTemp.pon(m_carpeta.path());
        AppPaths::setProgramFolder(m_carpeta.path());
        gDB.release();
        gDBEstadisticas.release();
        gTablaConfiguracion.clear();
        gSSConfidencialidad = false;
        gUsuarioLogeado = QStringLiteral("ana");
        gUNegocio.clear();
    }

    void TearDown() override
    {
        gDB.release();
        gDBEstadisticas.release();
        gTablaConfiguracion.clear();
        gSSConfidencialidad = false;
        AppPaths::setProgramFolder(QString());
    }

    void conectaAmbas()
    {
        conectaPrueba(*gDB, m_principal.path());
        conectaPrueba(*gDBEstadisticas, m_estadisticas.path());
    }

    // Adds settings rows to the main database: pairs of key and value.
    void filas(std::initializer_list<std::pair<const char *, const char *>> claves)
    {
        for (const auto &[clave, valor] : claves) {
            ASSERT_TRUE(m_principal.exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) "
                                                        "VALUES ('DATOS', '%1', '%2')")
                                             .arg(QString::fromUtf8(clave), QString::fromUtf8(valor))))
                << m_principal.error().toStdString();
        }
    }

    // One stored row of the main database's settings table, every column as
    // text ("<none>" when the key has no row).
    QStringList fila(const QString &clave)
    {
        QString sql = QStringLiteral("SELECT Grupo, Clave, Valor, ValorAux, PoliticaNegocio FROM TA_CONFIGURACION "
                                     "WHERE Clave = '%1'")
                          .arg(QString(clave).replace(QLatin1Char('\''), QLatin1String("''")));
        ado::Recordset rs;
        gDB->AbrirRecordset(sql, rs);
        if (rs.BOF())
            return {QStringLiteral("<none>")};
        QStringList valores;
        for (int i = 0; i < rs.fieldCount(); ++i)
            valores << rs.field(i).Value().toString();
        return valores;
    }

    TestDb m_principal;
    TestDb m_estadisticas;
    QTemporaryDir m_carpeta;
    VariableEntorno m_variableTemp{"TEMP"};
    ui::ScopedScriptedDialogs m_dialogos;
};

} // namespace

TEST_F(Configuracion, CfgLeeValorYValorAuxPorClave)
{
    conectaAmbas();
    ASSERT_TRUE(m_principal.exec(
        "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux) VALUES "
        "('DATOS', 'Digitos_Capitulo', '2', 'aux'), ('DATOS', 'O''HARA', 'apóstrofo', NULL), "
        "('DATOS', 'NULO', NULL, NULL), ('DATOS', 'THEME_VACIO', ' ', '')"));

    struct Caso
    {
        const char *clave;
        const char *valor;
        const char *aux;
    };
    const Caso casos[] = {
        {"Digitos_Capitulo", "2", "aux"},
        {"DIGITOS_CAPITULO", "2", "aux"}, // stored mixed case, asked upper case
        {"  digitos_capitulo ", "2", "aux"},
        {"NO_EXISTE", " ", ""},
        {"O'HARA", "apóstrofo", ""},
        {"NULO", "", ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.clave);
        QString aux = QStringLiteral("antes");
        EXPECT_EQ(Cfg(QString::fromUtf8(c.clave), aux), QString::fromUtf8(c.valor));
        EXPECT_EQ(aux, QString::fromUtf8(c.aux));
    }
    EXPECT_EQ(gTablaConfiguracion, QStringLiteral("TA_CONFIGURACION"));
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(Configuracion, ThemeSinValorLeeUno)
{
    conectaAmbas();
    EXPECT_EQ(Cfg(QStringLiteral("THEME")), QStringLiteral("1"));
    filas({{"THEME", "  "}});
    EXPECT_EQ(Cfg(QStringLiteral("theme")), QStringLiteral("1"));
    ASSERT_TRUE(m_principal.exec("UPDATE TA_CONFIGURACION SET Valor = '2' WHERE Clave = 'THEME'"));
    EXPECT_EQ(Cfg(QStringLiteral("THEME")), QStringLiteral("2"));
}

TEST_F(Configuracion, CfgSinConexionDevuelveVacioSinTocarAux)
{
    QString aux = QStringLiteral("antes");
    EXPECT_EQ(Cfg(QStringLiteral("PERIODO"), aux), QString());
    EXPECT_EQ(aux, QStringLiteral("antes"));
    EXPECT_EQ(m_dialogos->count(), 0);
    EXPECT_FALSE(QFile::exists(m_carpeta.filePath(QStringLiteral("QVERR.LOG"))));
}

// A table that cannot be read: after the data class's own dialog, the failed
// read goes to the error reporter under "Cfg"; Ignore goes on with the next
// step (no row read: one blank), any other answer gives "".
TEST_F(Configuracion, CfgFallidoPreguntaYSigueSoloConIgnorar)
{
    conectaAmbas();
    struct Caso
    {
        int respuesta;
        const char *resultado;
    };
    for (const Caso c : {Caso{5, " "}, Caso{4, ""}, Caso{3, ""}}) {
        SCOPED_TRACE(c.respuesta);
        gTablaConfiguracion = QStringLiteral("NO_EXISTE");
        m_dialogos->clear();
        m_dialogos->answer(3); // the data class's dialog: leave the open
        m_dialogos->answer(c.respuesta);
        QString aux = QStringLiteral("antes");
        EXPECT_EQ(Cfg(QStringLiteral("PERIODO"), aux), QString::fromUtf8(c.resultado));
        ASSERT_EQ(m_dialogos->count(), 2);
        EXPECT_TRUE(m_dialogos->last().title.endsWith(QStringLiteral(" - Cfg Aviso al operador!!! - 2 ")))
            << m_dialogos->last().title.toStdString();
        EXPECT_EQ(m_dialogos->last().style, 18);
    }
}

TEST_F(Configuracion, CfgQVLeeYGrabaEnLaBaseDeEstadisticas)
{
    conectaAmbas();
    ASSERT_TRUE(m_estadisticas.exec(
        "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('BaseDeDatos', 'TimeOut', '120')"));
    filas({{"TimeOut", "30"}});
    QString aux = QStringLiteral("antes");
    EXPECT_EQ(CfgQV(QStringLiteral("TIMEOUT"), aux), QStringLiteral("120"));
    EXPECT_EQ(aux, QString());
    EXPECT_EQ(CfgQV(QStringLiteral("FTP_CODIGOCTA")), QStringLiteral(" "));

    GrabaCfgQV(QStringLiteral("FTP_CodigoCta"), Variant(QStringLiteral("cta1")), QString(), false,
               QStringLiteral("BaseDeDatos"), true);
    EXPECT_EQ(CfgQV(QStringLiteral("FTP_CODIGOCTA")), QStringLiteral("cta1"));
    EXPECT_EQ(Cfg(QStringLiteral("FTP_CODIGOCTA")), QStringLiteral(" "));
    EXPECT_EQ(Cfg(QStringLiteral("TimeOut")), QStringLiteral("30"));
}

TEST_F(Configuracion, GrabaDfgAgregaYLuegoActualiza)
{
    conectaAmbas();
    // A write before any read still finds the settings table.
    GrabaDfg(QStringLiteral("  Ultimo'Mensaje "), Variant(QStringLiteral("  hola  ")), QStringLiteral(" extra "), true,
             QStringLiteral("CORREO"), true);
    EXPECT_EQ(fila(QStringLiteral("ULTIMO'MENSAJE")),
              (QStringList{"CORREO", "ULTIMO'MENSAJE", "hola", "extra", "Verdadero"}));

    // The key as passed (untrimmed) finds the row; an empty auxiliary value
    // keeps the stored one; group and flag are overwritten.
    GrabaDfg(QStringLiteral("  Ultimo'Mensaje "), Variant(qint32(7)));
    EXPECT_EQ(fila(QStringLiteral("ULTIMO'MENSAJE")),
              (QStringList{"DATOS", "ULTIMO'MENSAJE", "7", "extra", "Falso"}));

    // A blank auxiliary value stores ""; without trimming the value keeps its
    // blanks.
    GrabaDfg(QStringLiteral("  Ultimo'Mensaje "), Variant(QStringLiteral(" a b ")), QStringLiteral("   "), false,
             QStringLiteral("DATOS"), false);
    EXPECT_EQ(fila(QStringLiteral("ULTIMO'MENSAJE")), (QStringList{"DATOS", "ULTIMO'MENSAJE", " a b ", "", "Falso"}));
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(Configuracion, GrabaDfgActualizaLaClaveGuardadaEnOtraCaja)
{
    conectaAmbas();
    filas({{"Digitos_Rubro", "2"}});
    GrabaDfg(QStringLiteral("Digitos_Rubro"), Variant(QStringLiteral("3")));
    EXPECT_EQ(fila(QStringLiteral("digitos_rubro")), (QStringList{"DATOS", "DIGITOS_RUBRO", "3", "", "Falso"}));
    EXPECT_EQ(Cfg(QStringLiteral("Digitos_Rubro")), QStringLiteral("3"));
}

// --------------------------------------------------------- settings load

TEST_F(Configuracion, CargaConfiguracionConCadaClave)
{
    conectaAmbas();
    filas({{"MostrarStockenConsultas", "si"},
           {"TituloClientes", "  Clientes "},
           {"TituloProveedores", " Proveedores"},
           {"EXIGECLAVECONSULTALIKEARTICULOS", "SI"},
           {"UsaConsultaLike", "Si"},
           {"CantidadDecimales", "3"},
           {"SS_CONFIDENCIALIDAD", "SI"},
           {"CantidadDecimalesVentas", "4"},
           {"UsaMultilesMonedas", "SI"},
           {"UsaFacturaProforma", "SI"},
           {"USACCOSTO", "SI"},
           {"USA_STK_STOCK_UDKG", "SI"},
           {"UNIDADDEMEDIDA_M3", " M3 "},
           {"UNIDADDEMEDIDA_BL", " BL "},
           {"UNIDADDEMEDIDA_KG", " KG "},
           {"PERIODO", "2024"},
           {"RazonSocialPorUneg", " SI "},
           {"VALIDACODIGOBARRA", "SI "},
           {"CFondo", "255"},
           {"CLetra", "65280"},
           {"ModuloOrdenDeTrabajo", "SI"},
           {"V_ModificaCPrecio", "S"},
           {"C_ModificaCPrecio", "x"},
           {"MADERERA", "S"},
           {"MAD_TIRAS", " T "},
           {"MAD_P2", " P2 "},
           {"MAD_ML", " ML "},
           {"MAD_M2", " M2 "},
           {"MAD_HOJAS", " H "},
           {"MAD_ML_P2", " MLP2 "},
           {"MAD_M2_P2", " M2P2 "},
           {"MAD_ML_M2", " MLM2 "},
           {"CuentaCtroDist", " 5101 "},
           {"MaxDto", " 12,5 "},
           {"MaxDtoProforma", "7.25"},
           {"PideClave_StockNeg", "SI"},
           {"PideClave_MarkUpBase", "1"},
           {"PideClave_LimiteCredito", "si"},
           {"SS_BloqueoActivo", "SI"},
           {"UTILIZARFECHADIA", "SI"},
           {"AsignacionAutomaticaDeLoteING", "SI"},
           {"AsignacionAutomaticaDeLoteINGOP", "SI"},
           {"CONDIVAEMPRESA", "2"},
           {"CONDIVA", "3"},
           {"Top_Default", "500"}});
    ASSERT_TRUE(m_principal.exec("INSERT INTO TA_USUARIOS (Nombre, UNegocio, verproforma) VALUES ('ana', '   2', 0)"));

    CargaConfiguracion(QStringLiteral("/programa/"));

    EXPECT_EQ(gTablaConfiguracion, QStringLiteral("ta_configuracion"));
    EXPECT_TRUE(gMostrarStockenConsultas);
    EXPECT_EQ(gTituloClientes, QStringLiteral("Clientes"));
    EXPECT_EQ(gTituloProveedores, QStringLiteral("Proveedores"));
    EXPECT_EQ(gRutaDocTareas, QStringLiteral("/programa/QVDOCTareas.qvn"));
    EXPECT_TRUE(gExigeClaveConsultaLikeArticulos);
    EXPECT_TRUE(gUsaConsultaLike);
    EXPECT_EQ(gCantidadDecimales, QStringLiteral("3")); // not a sales program
    EXPECT_TRUE(gSSConfidencialidad);
    EXPECT_TRUE(gUsaMultilesMonedas);
    EXPECT_FALSE(gUsaFacturaProforma); // the user's verproforma
    EXPECT_TRUE(gUsaCCosto);
    EXPECT_TRUE(gUsaStkStockUdKg);
    EXPECT_EQ(gUNegocio, QStringLiteral("   2"));
    EXPECT_EQ(gUnidadMedidaM3, QStringLiteral("M3"));
    EXPECT_EQ(gUnidadMedidaBL, QStringLiteral("BL"));
    EXPECT_EQ(gUnidadMedidaKG, QStringLiteral("KG"));
    EXPECT_EQ(gPeriodo, 2024);
    EXPECT_TRUE(gRazonSocialPorUneg);
    EXPECT_TRUE(gValidaCodigoBarra);
    EXPECT_EQ(gCFondo, 255); // red in blue-green-red order
    EXPECT_EQ(gCLetra, 65280);
    EXPECT_TRUE(gModuloOrdenDeTrabajo);
    EXPECT_TRUE(gVModificaCPrecio);
    EXPECT_TRUE(gCModificaCPrecio);
    EXPECT_TRUE(gMaderera);
    EXPECT_EQ(gMadTiras, QStringLiteral("T"));
    EXPECT_EQ(gMadP2, QStringLiteral("P2"));
    EXPECT_EQ(gMadML, QStringLiteral("ML"));
    EXPECT_EQ(gMadM2, QStringLiteral("M2"));
    EXPECT_EQ(gMadHojas, QStringLiteral("H"));
    EXPECT_EQ(gMadMLP2, QStringLiteral("MLP2"));
    EXPECT_EQ(gMadM2P2, QStringLiteral("M2P2"));
    EXPECT_EQ(gMadMLM2, QStringLiteral("MLM2"));
    EXPECT_EQ(gCuentaCtroDist, QStringLiteral("5101"));
    EXPECT_EQ(gMaxDto, Currency::fromRaw(125000));
    EXPECT_EQ(gMaxDtoProforma, Currency::fromRaw(72500));
    EXPECT_TRUE(gPideClaveStockNeg);
    EXPECT_TRUE(gPideClaveMarkUpBase);
    EXPECT_TRUE(gPideClaveLimiteCredito);
    EXPECT_TRUE(gSSBloqueoActivo);
    EXPECT_TRUE(gUtilizarFechaDia);
    EXPECT_TRUE(gAsignacionAutomaticaDeLoteING);
    EXPECT_TRUE(gAsignacionAutomaticaDeLoteINGOP);
    EXPECT_EQ(gCondIvaEmpresa, 2);
    EXPECT_EQ(gTopDefault, QStringLiteral("500"));
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(Configuracion, CargaConfiguracionSobreTablaVacia)
{
    conectaAmbas();
    gPeriodo = 1999;
    gCFondo = 0xFFFFFF;
    gCLetra = 0;
    CargaConfiguracion(QStringLiteral("/programa/"));

    EXPECT_FALSE(gMostrarStockenConsultas);
    EXPECT_EQ(gTituloClientes, QString());
    EXPECT_EQ(gCantidadDecimales, QStringLiteral(" "));
    EXPECT_FALSE(gSSConfidencialidad);
    EXPECT_FALSE(gUsaFacturaProforma);
    EXPECT_EQ(gUNegocio, QStringLiteral("   1")); // no user row
    EXPECT_EQ(gPeriodo, 0);
    EXPECT_EQ(gCFondo, 0xFFFF00); // cyan
    EXPECT_EQ(gCLetra, 0);
    EXPECT_TRUE(gModuloOrdenDeTrabajo);
    EXPECT_FALSE(gVModificaCPrecio);
    EXPECT_FALSE(gMaderera);
    EXPECT_EQ(gMaxDto, Currency());
    EXPECT_FALSE(gUtilizarFechaDia);
    EXPECT_EQ(gCondIvaEmpresa, 1);
    EXPECT_EQ(gTopDefault, QStringLiteral("1000"));
    EXPECT_EQ(m_dialogos->count(), 0);
}

TEST_F(Configuracion, CargaConfiguracionConvierteCadaValor)
{
    conectaAmbas();
    struct Caso
    {
        const char *clave;
        const char *valor;
        std::function<bool()> cumple;
    };
    const Caso casos[] = {
        {"MADERERA", "NO", [] { return !gMaderera; }},
        {"MADERERA", "no", [] { return !gMaderera; }},
        {"MADERERA", " NO", [] { return gMaderera; }}, // only the untrimmed value is compared
        {"MADERERA", "   ", [] { return !gMaderera; }},
        {"ModuloOrdenDeTrabajo", " no ", [] { return !gModuloOrdenDeTrabajo; }},
        {"ModuloOrdenDeTrabajo", "", [] { return gModuloOrdenDeTrabajo; }},
        {"USACCOSTO", " SI", [] { return !gUsaCCosto; }}, // SI untrimmed
        {"VALIDACODIGOBARRA", " si ", [] { return gValidaCodigoBarra; }}, // SI trimmed
        {"PERIODO", "abc", [] { return gPeriodo == 0; }},
        {"PERIODO", "2024.5", [] { return gPeriodo == 2024; }},
        {"PERIODO", "70000", [] { return gPeriodo == 1234; }}, // out of range: kept
        {"CFondo", "0", [] { return gCFondo == 0xFFFF00; }},
        {"CLetra", "0", [] { return gCLetra == 0; }},
        {"CONDIVAEMPRESA", "0", [] { return gCondIvaEmpresa == 1; }},
        {"CONDIVA", "3", [] { return gCondIvaEmpresa == 3; }},
        {"Top_Default", "   ", [] { return gTopDefault == QStringLiteral("1000"); }},
        {"Top_Default", " 500", [] { return gTopDefault == QStringLiteral(" 500"); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.clave) + "=" + c.valor);
        ASSERT_TRUE(m_principal.exec("DELETE FROM TA_CONFIGURACION"));
        filas({{c.clave, c.valor}});
        gPeriodo = 1234;
        CargaConfiguracion(QStringLiteral("/programa/"));
        EXPECT_TRUE(c.cumple());
    }
}

TEST_F(Configuracion, CargaConfiguracionLeeUsuarioYProforma)
{
    conectaAmbas();
    filas({{"UsaFacturaProforma", "SI"}});
    ASSERT_TRUE(m_principal.exec("INSERT INTO TA_USUARIOS (Nombre, UNegocio, verproforma) VALUES "
                                 "('O''Neil', '', 1), ('ana', NULL, NULL)"));
    gUsuarioLogeado = QStringLiteral("O'Neil");
    CargaConfiguracion(QString());
    EXPECT_EQ(gUNegocio, QStringLiteral("   1")); // empty business unit
    EXPECT_TRUE(gUsaFacturaProforma);

    // A null verproforma leaves the setting's value.
    gUsuarioLogeado = QStringLiteral("ana");
    CargaConfiguracion(QString());
    EXPECT_EQ(gUNegocio, QStringLiteral("   1"));
    EXPECT_TRUE(gUsaFacturaProforma);
}

TEST_F(Configuracion, DecimalesDeVentasSoloEnLosProgramasDeVentas)
{
    conectaAmbas();
    filas({{"CantidadDecimales", "2"}, {"CantidadDecimalesVentas", "0.5"}});
    CargaConfiguracion(QString());
    EXPECT_EQ(gCantidadDecimales, QStringLiteral("2"));

    QFile ini(m_carpeta.filePath(QStringLiteral("KRELMAT.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Instalacion]\r\nProgramasVentas=ventas.exe, %1.EXE ,caja\r\n")
                  .arg(AppPaths::executableName())
                  .toLatin1());
    ini.close();
    EXPECT_EQ(ProgramasVentas(),
              (QStringList{QStringLiteral("ventas"), AppPaths::executableName(), QStringLiteral("caja")}));
    CargaConfiguracion(QString());
    EXPECT_EQ(gCantidadDecimales, QStringLiteral("0.5")); // fractions count

    ASSERT_TRUE(m_principal.exec("UPDATE TA_CONFIGURACION SET Valor = '0' WHERE Clave = 'CantidadDecimalesVentas'"));
    CargaConfiguracion(QString());
    EXPECT_EQ(gCantidadDecimales, QStringLiteral("2"));
}

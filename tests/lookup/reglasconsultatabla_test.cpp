/*
 * Checks ReglasConsultaTabla::Aplica, which maps a table name to the table to query and to its
 * display, key and extra columns. Each case starts from kPropias with only the table name changed.
 * A column that still reads MIS_COLS, MI_CLAVE or MI_EXTRA was therefore kept from the caller, and
 * any other value came from a rule. The first test lists every covered name with its outcome, and
 * the second checks that nearby or unknown names come back unchanged.
 */
#include "lookup/reglasconsultatabla.h"

#include "tests/platform/db/qtprinters.h"

#include <gtest/gtest.h>

namespace {

using ReglasConsultaTabla::Columnas;

// The caller's own columns, which only a name that no rule covers keeps.
const Columnas kPropias{QString(), QStringLiteral("MIS_COLS"), QStringLiteral("MI_CLAVE"), QStringLiteral("MI_EXTRA")};

// An extra column of "" means the rule clears the caller's extra column instead of keeping
// MI_EXTRA.
TEST(ReglasConsultaTabla, EachNameGetsItsColumns)
{
    struct Caso
    {
        const char *tabla;
        const char *tablaDespues;
        const char *mostrar;
        const char *clave;
        const char *extra;
    };
    // TA_COMPROBANTES and v_ta_cpte are the only names whose table changes: both become
    // VT_TA_Cpte. For derived keys, v_ta_bancos takes "bancos" after its prefix, drops the s and
    // puts ID in front in the caller's letters, giving IDbanco. V_TA_DESTINO has no trailing s and
    // gives IDDESTINO.
    const Caso casos[] = {
        // The two voucher-type names run over one view.
        {"TA_COMPROBANTES", "VT_TA_Cpte", "Descripcion", "Codigo", ""},
        {"v_ta_cpte", "VT_TA_Cpte", "Descripcion", "Codigo", ""},
        {"TA_Cpte", "TA_Cpte", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
        {"V_TA_RETENCIONES", "V_TA_RETENCIONES", "DESCRIPCION", "IDRETENCION", ""},
        {"V_TA_VENDEDORES", "V_TA_VENDEDORES", "NOMBRE", "idvendedor", "NOMBRE"},
        // Derived keys keep the caller's letters; a trailing "s" goes.
        {"v_ta_bancos", "v_ta_bancos", "DESCRIPCION", "IDbanco", ""},
        {"V_TA_BANCOS", "V_TA_BANCOS", "DESCRIPCION", "IDBANCO", ""},
        {"V_TA_DESTINO", "V_TA_DESTINO", "DESCRIPCION", "IDDESTINO", ""},
        {"V_TA_Tecnicos", "V_TA_Tecnicos", "NOMBRE", "IDTecnico", ""},
        {"V_MA_ARTICULOS", "V_MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
        {"ma_articulos", "ma_articulos", "DESCRIPCION", "IDarticulo", "DESCRIPCION"},
        // Fixed keys that replace the derived one.
        {"V_TA_Cajas", "V_TA_Cajas", "DESCRIPCION", "IDCajas", ""},
        {"v_ta_cajas", "v_ta_cajas", "DESCRIPCION", "IDCajas", ""},
        {"V_TA_TipoArticulo", "V_TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
        {"TA_TipoArticulo", "TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
        {"V_TA_CPRA_VTA", "V_TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA", ""},
        {"TA_CPRA_VTA", "TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA", ""},
        {"TA_Rubros", "TA_Rubros", "DESCRIPCION", "IDRubro", ""},
        {"TA_Categoria", "TA_Categoria", "DESCRIPCION", "IDCategoria", ""},
        // Personnel: from the sixth character on; "Areas" and "Funciones"
        // keep their "s".
        {"P_TA_Areas", "P_TA_Areas", "Descripcion", "IDAreas", ""},
        {"P_TA_Funciones", "P_TA_Funciones", "DESCRIPCION", "IDFunciones", ""},
        {"P_TA_TITULOs", "P_TA_TITULOs", "Descripcion", "IDTITULO", ""},
        {"P_TA_Grupos", "P_TA_Grupos", "Descripcion", "IDGrupo", ""},
        {"P_MA_Empresas", "P_MA_Empresas", "NombreEmpresa", "IDEmpresa", ""},
        // Whole names before prefixes.
        {"TA_USUARIOS", "TA_USUARIOS", "NOMBRE", "NOMBRE", ""},
        {"TA_CCOSTO", "TA_CCOSTO", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
        {"MA_CUENTAS", "MA_CUENTAS", "Descripcion", "Codigo", "Descripcion"},
        {"MA_MODELOS", "MA_MODELOS", "NOMBRE", "NOMBRE", "NOMBRE"},
        {"MA_PROVEEDORES", "MA_PROVEEDORES", "Razon_Social", "Codigo", "Razon_Social"},
        {"ma_proveedores", "ma_proveedores", "Razon_Social", "Codigo", "Razon_Social"},
        {"Ma_Agentes", "Ma_Agentes", "Razon_Social", "Codigo", "Razon_Social"},
        {"MA_CLIENTES", "MA_CLIENTES", "Razon_Social", "Codigo", "Codigo_sucursal"},
        {"ma_cli", "ma_cli", "Razon_Social", "Codigo", "Codigo_sucursal"},
        {"MA_PR", "MA_PR", "Descripcion", "Codigo", "Descripcion"},
        {"[MA_CAMIONES]", "[MA_CAMIONES]", "nombre", "Codigo", "nombre"},
        {"MV_PROYECTOS", "MV_PROYECTOS", "ASUNTO", "ID", "ASUNTO"},
        {"MV_EJERCICIOS", "MV_EJERCICIOS", "DESCRIPCION", "PERIODO", "DESCRIPCION"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tabla);
        // Starting from the caller's columns makes any column the rule left alone show up as
        // unchanged.
        Columnas entrada = kPropias;
        entrada.tabla = QString::fromLatin1(c.tabla);
        const Columnas r = ReglasConsultaTabla::Aplica(entrada);
        EXPECT_EQ(r.tabla, QString::fromLatin1(c.tablaDespues));
        EXPECT_EQ(r.mostrar, QString::fromLatin1(c.mostrar));
        EXPECT_EQ(r.clave, QString::fromLatin1(c.clave));
        EXPECT_EQ(r.extra, QString::fromLatin1(c.extra));
    }
}

TEST(ReglasConsultaTabla, UncoveredNamesKeepTheCallersColumns)
{
    // Among bracketed names only [MA_CAMIONES] is covered, and MV_ASIENTOS is not one of the
    // handled MV_ names. VT_CLIENTES, CLIENTES, an empty name and a one-letter name likewise keep
    // every caller column.
    for (const char *tabla : {"MV_ASIENTOS", "[MA_OTRA]", "[MAX", "VT_CLIENTES", "CLIENTES", "", "T"}) {
        SCOPED_TRACE(tabla);
        Columnas entrada = kPropias;
        entrada.tabla = QString::fromLatin1(tabla);
        const Columnas r = ReglasConsultaTabla::Aplica(entrada);
        EXPECT_EQ(r.tabla, entrada.tabla);
        EXPECT_EQ(r.mostrar, kPropias.mostrar);
        EXPECT_EQ(r.clave, kPropias.clave);
        EXPECT_EQ(r.extra, kPropias.extra);
    }
}

} // namespace

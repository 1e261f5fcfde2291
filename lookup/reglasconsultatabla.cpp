#include "lookup/reglasconsultatabla.h"

#include <span>

namespace ReglasConsultaTabla {

namespace {

// A key column: a fixed name, or derived from the table name from character
// `desde` on (see ClaveDerivada).
struct Clave
{
    const char *fija = nullptr;
    int desde = 0;
    bool conservaS = false;
};

constexpr Clave derivada(int desde, bool conservaS = false)
{
    return Clave{nullptr, desde, conservaS};
}

// Rules for single names.
struct Nombre
{
    const char *tabla;
    const char *mostrar;
    Clave clave;
    const char *extra;
    bool aCpte = false; // the lookup runs over "VT_TA_Cpte"
};

const Nombre kNombres[] = {
    {"TA_COMPROBANTES", "Descripcion", {"Codigo"}, "", true},
    {"V_TA_Cpte", "Descripcion", {"Codigo"}, "", true},
    {"V_TA_PERCEPCION", "DESCRIPCION", {"IDPERCEPCION"}, ""},
    {"V_TA_RETENCIONES", "DESCRIPCION", {"IDRETENCION"}, ""},
    {"V_TA_UNIDADNEGOCIO", "DESCRIPCION", {"CODIGO"}, ""},
    {"V_ta_PoliticaPrecios", "Descripcion", {"codigo"}, ""},
    {"V_TA_CATEGORIAARTICULO", "DESCRIPCION", {"idcategoria"}, ""},
    {"P_SINDICATOS", "Descripcion", {"IdSindicato"}, ""},
    {"P_TA_Funciones", "DESCRIPCION", derivada(5, true), ""},
    {"P_MA_Clientes", "RAZON_SOCIAL", {"IDCLIENTE"}, ""},
    {"TA_Cpte", "DESCRIPCION", {"CODIGO"}, "DESCRIPCION"},
    {"V_TA_VENDEDORES", "NOMBRE", {"idvendedor"}, "NOMBRE"},
    {"V_MA_ARTICULOS", "DESCRIPCION", derivada(5), "DESCRIPCION"},
    {"V_MV_COTIZAR", "COT_OBSERVACIONES", {"IDARTICULO"}, "COT_OBSERVACIONES"},
    {"MA_ARTICULOS", "DESCRIPCION", derivada(3), "DESCRIPCION"},
    {"MA_MODELOS", "NOMBRE", {"NOMBRE"}, "NOMBRE"},
    {"MA_CHOFERES", "APELLIDO", {"CODIGO"}, "NOMBRES"},
    {"MA_DESTINATARIOS", "NOMBRE", {"CODIGO"}, "NOMBRE"},
    {"MA_VEHICULOS", "PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO", {"PATENTE"}, "MODELO"},
    {"MV_EJERCICIOS", "DESCRIPCION", {"PERIODO"}, "DESCRIPCION"},
    {"TA_USUARIOS", "NOMBRE", {"NOMBRE"}, ""},
};

// A member of a group: the group's derived key and display unless it names
// its own.
struct Miembro
{
    const char *tabla;
    const char *clave = nullptr;   // replaces the derived key
    const char *mostrar = nullptr; // replaces the group's display
    bool conservaS = false;        // the derived key keeps a trailing "s"
};

// Names that share one rule: the key derived from character `desde` on,
// the extra column empty.
struct Grupo
{
    int desde;
    const char *mostrar;
    std::span<const Miembro> miembros;
};

// Views of general tables.
const Miembro kVistasGenerales[] = {
    {"V_TA_Cajas", "IDCajas"},
    {"V_TA_Bancos"},
    {"V_TA_MotivoVta"},
    {"V_TA_MotivoCpra"},
    {"V_TA_Deposito"},
    {"V_TA_Tecnicos", nullptr, "NOMBRE"},
    {"V_TA_Tareas"},
    {"V_TA_Unidad"},
    {"V_TA_TipoArticulo", "IDTIPO"},
    {"V_TA_Rubros"},
    {"V_TA_MotivoStock"},
    {"V_TA_CPRA_VTA", "IDCOND_CPRA_VTA"},
    {"V_TA_CATEGORIA"},
    {"V_TA_DESTINO"},
    {"V_TA_ORIGEN"},
};

// Personnel tables.
const Miembro kPersonal[] = {
    {"P_TA_NIVELESTUDIO"},
    {"P_TA_CONOCIMIENTOS"},
    {"P_TA_Categorizacion"},
    {"P_TA_CentroMedico"},
    {"P_TA_FormasDePago"},
    {"P_MA_Empresas", nullptr, "NombreEmpresa"},
    {"P_TA_ZONARESIDENCIA"},
    {"P_TA_ObraSocial"},
    {"P_TA_MotivoEgreso"},
    {"P_TA_Grupos"},
    {"P_TA_EstadoBusqueda"},
    {"P_TA_Areas", nullptr, nullptr, true},
    {"P_TA_IDIOMAS"},
    {"P_TA_TITULOs"},
    {"P_TA_ESTADOPOSTULANTE"},
    {"P_TA_Parentesco"},
    {"P_TA_EstadoCivil"},
};

// General tables.
const Miembro kGenerales[] = {
    {"TA_Categoria"},
    {"TA_Deposito"},
    {"TA_MotivoStock"},
    {"TA_TipoArticulo", "IDTIPO"},
    {"TA_Rubros"},
    {"TA_CPRA_VTA", "IDCOND_CPRA_VTA"},
};

const Grupo kGrupos[] = {
    {5, "DESCRIPCION", kVistasGenerales},
    {5, "Descripcion", kPersonal},
    {3, "DESCRIPCION", kGenerales},
};

// Prefix rules, tried in order on a name that no whole-name rule covers:
// the first entry whose prefix (compared on as many characters as it has)
// begins the name decides; a null display means that the caller's columns
// stand. The more specific six-character prefixes stand before the
// three-character ones they belong to.
struct Prefijo
{
    const char *inicio;
    const char *mostrar;
    const char *clave;
    const char *extra;
};

const Prefijo kPrefijos[] = {
    {"TA_", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
    {"MA_PRO", "Razon_Social", "Codigo", "Razon_Social"},
    {"MA_VEN", "Razon_Social", "Codigo", "Razon_Social"},
    {"MA_TRA", "Razon_Social", "Codigo", "Razon_Social"},
    {"MA_CON", "Razon_Social", "Codigo", "Razon_Social"},
    {"MA_AGE", "Razon_Social", "Codigo", "Razon_Social"},
    {"MA_CLI", "Razon_Social", "Codigo", "Codigo_sucursal"},
    {"MA_", "Descripcion", "Codigo", "Descripcion"},
    {"[MA_CA", "nombre", "Codigo", "nombre"},
    {"[MA", nullptr, nullptr, nullptr},
    {"MV_PRO", "ASUNTO", "ID", "ASUNTO"},
    {"MV_", nullptr, nullptr, nullptr},
};

bool igual(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString texto(const char *t)
{
    return QString::fromLatin1(t);
}

QString claveDe(const QString &tabla, const Clave &clave)
{
    return clave.fija ? texto(clave.fija) : ClaveDerivada(tabla, clave.desde, clave.conservaS);
}

} // namespace

QString ClaveDerivada(const QString &tabla, int desde, bool conservaS)
{
    QString resto = tabla.mid(desde);
    if (!conservaS && (resto.endsWith(QLatin1Char('S')) || resto.endsWith(QLatin1Char('s'))))
        resto.chop(1);
    return QStringLiteral("ID") + resto;
}

Columnas Aplica(Columnas c)
{
    const QString &tabla = c.tabla;
    for (const Nombre &n : kNombres) {
        if (!igual(tabla, n.tabla))
            continue;
        c.mostrar = texto(n.mostrar);
        c.clave = claveDe(tabla, n.clave);
        c.extra = texto(n.extra);
        if (n.aCpte)
            c.tabla = QStringLiteral("VT_TA_Cpte");
        return c;
    }
    for (const Grupo &g : kGrupos) {
        for (const Miembro &m : g.miembros) {
            if (!igual(tabla, m.tabla))
                continue;
            c.mostrar = texto(m.mostrar ? m.mostrar : g.mostrar);
            c.clave = m.clave ? texto(m.clave) : ClaveDerivada(tabla, g.desde, m.conservaS);
            c.extra.clear();
            return c;
        }
    }
    for (const Prefijo &p : kPrefijos) {
        const QLatin1String inicio(p.inicio);
        if (!tabla.startsWith(inicio, Qt::CaseInsensitive))
            continue;
        if (p.mostrar) {
            c.mostrar = texto(p.mostrar);
            c.clave = texto(p.clave);
            c.extra = texto(p.extra);
        }
        return c;
    }
    return c;
}

} // namespace ReglasConsultaTabla

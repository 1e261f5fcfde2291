/*
 * The lookup engine reads its stock and search settings once, when it is made. For each lookup it
 * builds the statement through SentenciaConsulta and packs the statement and its own state into a
 * Pedido. It then hands the Pedido to the test handler, the tree window or the list window, and
 * copies the Eleccion it gets back into ValorDevuelto, Valores and Cantidades. Option lists and
 * file lookups go straight to ListaOpciones. Each set-up step runs under paso, so one failing step
 * leaves only the fields it would have set as they were.
 */
#include "lookup/lib_clscons3.h"

#include "data/db_dll.h"
#include "lookup/lib_frmcons3.h"
#include "lookup/lib_frmcons3tree.h"
#include "lookup/listaopciones.h"
#include "lookup/opcionesconsulta.h"
#include "lookup/sentenciaconsulta.h"
#include "startup/configuracion.h"

#include <exception>
#include <functional>
#include <memory>

AutoInstance<Lib_ClsCons3> gConsulta;

namespace {

// Runs one step of the engine's set-up; a failure leaves what the step
// would have set as it was.
void paso(const std::function<void()> &accion)
{
    // Only std::exception is absorbed; anything else thrown by a step still leaves the caller.
    try {
        accion();
    } catch (const std::exception &) {
    }
}

// A stock threshold: the setting's text, 0 for an empty read.
Variant umbralStock(const QString &clave)
{
    const QString texto = Cfg(clave);
    // An unset threshold becomes the number 0, not an empty text, so the window always gets a
    // value it can compare.
    if (texto.isEmpty())
        return Variant(qint32(0));
    return Variant(texto);
}

} // namespace

Lib_ClsCons3::Lib_ClsCons3()
{
    CmpsDevueltos = QList<Variant>();
    Valores = QList<Variant>();
    // Each setting is read in its own step, so a failing read of one key does not stop the others
    // from being read.
    paso([this] { MuestraStock = Cfg(QStringLiteral("MostrarStockenConsultas")); });
    paso([this] { StkNivel1 = umbralStock(QStringLiteral("Stk_Nivel1")); });
    paso([this] { StkNivel2 = umbralStock(QStringLiteral("Stk_Nivel2")); });
    paso([this] { StkNivel3 = umbralStock(QStringLiteral("Stk_Nivel3")); });
    paso([this] { StkNivel4 = umbralStock(QStringLiteral("Stk_Nivel4")); });
    // Any case of "SI" turns the like-search on; any other text, empty included, leaves it off.
    paso([this] {
        const QString like = Cfg(QStringLiteral("UsaConsultaLike"));
        m_usaConsultaLike = like.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    });
}

// The value is kept for valor() and, when the argument was built from a caller's variable, written
// through so the caller sees it.
void TextoConsulta::asigna(const QString &valor)
{
    m_valor = valor;
    if (m_variable)
        *m_variable = valor;
}

QString Lib_ClsCons3::CheckOpciones(const QString &Titulo, const QStringList &CmpsDevueltos,
                                   const QList<Variant> &Opc)
{
    Q_UNUSED(CmpsDevueltos)
    Valores = ListaOpciones::Muestra(Titulo, OpcionesConsulta::DeMarcas(Titulo, Opc), true).Valores;
    return QString();
}

QString Lib_ClsCons3::MenuOpciones(const QString &Titulo, const QList<Variant> &Opc)
{
    // The chosen option comes back as the ValorDevuelto of the option window, turned into text.
    return ListaOpciones::Muestra(Titulo, OpcionesConsulta::DeMenu(Titulo, Opc), false).ValorDevuelto.toString();
}

QString Lib_ClsCons3::ConsultaDesdeArchivo(const QString &Titulo, const QString &QueArchivo, const QString &Separador)
{
    Q_UNUSED(Separador)
    return ListaOpciones::DesdeArchivo(Titulo, QueArchivo);
}

void Lib_ClsCons3::ConsultaSearch(const QString &sql, std::optional<QStringList> *cmpsDevueltos,
                                  const QString &Clave, TextoConsulta CampoBusqueda, TextoConsulta Where,
                                  const QString &SentenciaOpcional, bool TreeView, const QString &ValoresDefault)
{
    // The search column and the condition go in with the request and are read back from it
    // afterwards, so a caller's variables receive what the statement used.
    SentenciaConsulta::Pedido armado{sql, CampoBusqueda.valor(), Where.valor(), SentenciaOpcional,
                                     gUsarMascarasConsultas, gRutaMascaraConsultas};
    // The statement starts as empty text, not absent: if building it throws, the lookup goes on
    // with an empty statement. Only an absent result from Arma ends the lookup early.
    std::optional<QString> sentencia = QString();
    paso([&] { sentencia = SentenciaConsulta::Arma(armado); });
    CampoBusqueda.asigna(armado.CampoBusqueda);
    Where.asigna(armado.Where);
    if (!sentencia) {
        // The definition record names no search column: no window.
        ValorDevuelto = Variant(QString());
        Valores.reset();
        Checks = false;
        CampoDevuelto.clear();
        return;
    }

    Pedido pedido;
    pedido.arbol = TreeView;
    pedido.sql = *sentencia;
    pedido.CampoDevuelto = CampoDevuelto;
    pedido.CheckBoxes = Checks;
    // Only the list window takes these fields; the tree window receives just the statement, the
    // returned column and the check-box flag.
    if (!TreeView) {
        pedido.OrdenarPorLwv = SentenciaConsulta::OrdenarPorLwv(*sentencia);
        pedido.FiltroInicial = Clave;
        pedido.CampoBusqueda = armado.CampoBusqueda;
        paso([&] {
            // The main connection's string is copied only while the engine has none, and a failing
            // read leaves it empty.
            if (gConnString.isEmpty())
                gConnString = gDB->gConnString;
        });
        pedido.UsaCantidades = UsaCantidades;
        pedido.ValoresDefault = ValoresDefault;
        if (cmpsDevueltos)
            pedido.CmpsDevueltos = *cmpsDevueltos;
        // Cantidades and Valores are cleared before the window opens, so a lookup whose window
        // fails leaves them absent instead of keeping the last lookup's.
        Cantidades.reset();
    }
    Valores.reset();

    paso([&] {
        // A set test handler takes precedence over both windows; without one, TreeView picks the
        // tree window over the list.
        const Eleccion eleccion = m_contestador ? m_contestador(pedido)
            : TreeView                          ? muestraArbol(pedido)
                                                : muestraLista(pedido);
        ValorDevuelto = eleccion.ValorDevuelto;
        Valores = eleccion.Valores;
        if (!TreeView)
            Cantidades = eleccion.Cantidades;
    });
    Checks = false;
    CampoDevuelto.clear();
    // The caller's list is emptied and then made absent, and only when it was present.
    if (cmpsDevueltos && *cmpsDevueltos) {
        (*cmpsDevueltos)->clear();
        cmpsDevueltos->reset();
    }
}

// Every setting the list window needs is copied into a fresh window, which exec() shows modally
// until it hides itself. The chosen value and lists are then copied out, and the window's copies
// are cleared before the window is released.
Lib_ClsCons3::Eleccion Lib_ClsCons3::muestraLista(const Pedido &pedido)
{
    // A new window for every lookup, released when it returns.
    auto frm = std::make_unique<Lib_FrmCons3>();
    frm->StkNivel1 = StkNivel1;
    frm->StkNivel2 = StkNivel2;
    frm->StkNivel3 = StkNivel3;
    frm->StkNivel4 = StkNivel4;
    frm->MuestraStock = MuestraStock;
    frm->CfgUsaConsultaLIKE = m_usaConsultaLike;
    frm->OrdenarPorLwv = pedido.OrdenarPorLwv;
    frm->FiltroInicial = pedido.FiltroInicial;
    frm->CampoBusqueda = pedido.CampoBusqueda;
    frm->sql = pedido.sql;
    frm->gConnString = gConnString;
    frm->CampoDevuelto = pedido.CampoDevuelto;
    frm->CheckBoxes = pedido.CheckBoxes;
    frm->UsaCantidades = pedido.UsaCantidades;
    frm->ValoresDefault = pedido.ValoresDefault;
    frm->CmpsDevueltos = pedido.CmpsDevueltos;
    frm->Valores.reset();
    frm->Cantidades.reset();
    // The window's load runs at its first show, inside exec, so every field must already be set
    // here.
    frm->exec();
    Checks = false;
    Eleccion eleccion{frm->ValorDevuelto, frm->Valores, frm->Cantidades};
    frm->CampoDevuelto.clear();
    frm->Valores.reset();
    frm->Cantidades.reset();
    return eleccion;
}

// The tree window gets only the statement, the returned column and the check-box flag, and it
// never hands back quantities.
Lib_ClsCons3::Eleccion Lib_ClsCons3::muestraArbol(const Pedido &pedido)
{
    auto frm = std::make_unique<Lib_FrmCons3Tree>();
    frm->sql = pedido.sql;
    frm->CampoDevuelto = pedido.CampoDevuelto;
    frm->CheckBoxes = pedido.CheckBoxes;
    frm->exec();
    Checks = false;
    return Eleccion{frm->ValorDevuelto, frm->Valores, std::nullopt};
}

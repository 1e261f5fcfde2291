#pragma once

#include "platform/lib/autoinstance.h"
#include "platform/text/variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// An in/out text argument: a caller's variable (passed by its address)
// receives what the lookup leaves in it; a plain value only goes in.
class TextoConsulta
{
public:
    TextoConsulta() = default;
    TextoConsulta(const QString &valor) : m_valor(valor) {}
    TextoConsulta(QString *variable) : m_variable(variable), m_valor(variable ? *variable : QString()) {}
    const QString &valor() const { return m_valor; }
    void asigna(const QString &valor);

private:
    QString *m_variable = nullptr;
    QString m_valor;
};

// The lookup engine behind every [F5]: builds the lookup query, shows the
// list or tree lookup window modally and hands back the chosen value(s).
class Lib_ClsCons3 {
public:
    // Makes CmpsDevueltos and Valores empty lists and reads the settings
    // MostrarStockenConsultas, Stk_Nivel1 to Stk_Nivel4 and UsaConsultaLike
    // (each read on its own; a failed read changes nothing).
    Lib_ClsCons3();

    // --- public variables, in interface order ---------------------------------
    // Colours of the article rows by stock level: the setting's text, or the
    // whole number 0 where the read gave an empty text.
    Variant StkNivel1;
    Variant StkNivel2;
    Variant StkNivel3;
    Variant StkNivel4;
    // The setting MostrarStockenConsultas as read ("SI" colours article rows).
    QString MuestraStock;
    // Made empty on creation; nothing reads it.
    std::optional<QList<Variant>> CmpsDevueltos;
    // Results of the last lookup; absent after a cancelled one.
    std::optional<QList<Variant>> Valores;
    std::optional<QList<Variant>> Cantidades;
    // Multiple choice with check boxes; back to false after every lookup.
    bool Checks = false;
    // The chosen row's value of CampoDevuelto; "" when cancelled.
    Variant ValorDevuelto;
    // The main connection's string (start-up sets it).
    QString gConnString;
    // Full path of the lookup-definition file (start-up sets it).
    QString gRutaMascaraConsultas;
    // Table-name lookups use the lookup-definition file (start-up sets it).
    bool gUsarMascarasConsultas = false;
    // The list window lets the operator enter quantities.
    bool UsaCantidades = false;
    // The column whose value the next lookup returns; "" after every lookup.
    QString CampoDevuelto;

    // The like-search flag: the setting UsaConsultaLike read "SI" (any case)
    // when the engine was made.
    bool usaConsultaLike() const { return m_usaConsultaLike; }

    // The lookup: builds the statement, shows the tree window (TreeView) or
    // the list window modally and takes ValorDevuelto, Valores (and, from a
    // list, Cantidades) from it. Afterwards Checks is false and CampoDevuelto
    // empty; CampoBusqueda and Where hold what the statement used; a
    // caller's CmpsDevueltos has been emptied and made absent once a window
    // was shown. Errors inside it are passed over.
    void ConsultaSearch(const QString &sql, std::optional<QStringList> *CmpsDevueltos = nullptr,
                        const QString &Clave = QString(), TextoConsulta CampoBusqueda = {}, TextoConsulta Where = {},
                        const QString &SentenciaOpcional = QString(), bool TreeView = false,
                        const QString &ValoresDefault = QString());

    // What the engine hands a lookup window, and what it takes back.
    struct Pedido
    {
        bool arbol = false; // the tree window (it receives only sql, CampoDevuelto, CheckBoxes)
        QString sql;
        QString CampoDevuelto;
        bool CheckBoxes = false;
        QString FiltroInicial;
        QString CampoBusqueda;
        bool OrdenarPorLwv = false;
        bool UsaCantidades = false;
        QString ValoresDefault;
        std::optional<QStringList> CmpsDevueltos;
    };
    struct Eleccion
    {
        Variant ValorDevuelto;
        std::optional<QList<Variant>> Valores;
        std::optional<QList<Variant>> Cantidades;
    };
    // Answers the lookups in place of the windows while set (tests of
    // callers that need no window); an empty handler restores the windows.
    using Contestador = std::function<Eleccion(const Pedido &)>;
    void setContestador(Contestador contestador) { m_contestador = std::move(contestador); }

private:
    Eleccion muestraLista(const Pedido &pedido);
    Eleccion muestraArbol(const Pedido &pedido);

    bool m_usaConsultaLike = false;
    Contestador m_contestador;
};

extern AutoInstance<Lib_ClsCons3> gConsulta;

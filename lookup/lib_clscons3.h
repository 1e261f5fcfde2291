#pragma once

#include "platform/lib/autoinstance.h"
#include "platform/text/variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <type_traits>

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

    // --- option lists ------------------------------------------------------------
    // Both take their options as one list or one by one (the same rows); each
    // option is read as text. The list window shows one column headed
    // Titulo, is as wide as the longest of Titulo and the options (120 twips
    // per character, at most the screen, at least 2040 twips) and is
    // released when it returns.

    // Options with check boxes: an option's first character is its mark ("1"
    // ticks the row), the rest its text. Leaves in Valores the ticked rows'
    // texts in list order after [Aceptar], no list after [Cancelar], an
    // empty one after the close box; returns "". CmpsDevueltos is not used.
    QString CheckOpciones(const QString &Titulo, const QStringList &CmpsDevueltos, const QList<Variant> &Opc);
    template <class... T>
        requires(std::is_convertible_v<const T &, Variant> && ...)
    QString CheckOpciones(const QString &Titulo, const QStringList &CmpsDevueltos, const T &...Opc)
    {
        return CheckOpciones(Titulo, CmpsDevueltos, QList<Variant>{Variant(Opc)...});
    }
    // Options to pick one from: the chosen option, or "" (cancelled, closed,
    // or a blank Titulo).
    QString MenuOpciones(const QString &Titulo, const QList<Variant> &Opc);
    template <class... T>
        requires(std::is_convertible_v<const T &, Variant> && ...)
    QString MenuOpciones(const QString &Titulo, const T &...Opc)
    {
        return MenuOpciones(Titulo, QList<Variant>{Variant(Opc)...});
    }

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

    // The lines of a Windows-1252 text file (ending at CR LF, CR or LF) to
    // pick one from: the chosen line, or "". A file that cannot be opened
    // shows "No existe el archivo " + QueArchivo + " que desea consultar
    // consulta " and no window. Separador is not used.
    QString ConsultaDesdeArchivo(const QString &Titulo, const QString &QueArchivo,
                                 const QString &Separador = QString());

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

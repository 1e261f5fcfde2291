#pragma once

#include "platform/lib/pasos.h"
#include "platform/text/variant.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The nodes of the tree lookup window and what the window does with them:
// the two builders, the incremental search, the [F5] statement, the tick
// propagation and the value handed back. No widgets: the window mirrors the
// nodes into its tree control.
//
// Every node has a key unique in the tree: the root "A", every other node
// "A" followed by its row's code as the query returned it. A node's position
// is its index in nodos(), the order in which nodes were added.
class ArbolConsulta
{
public:
    struct Nodo
    {
        QString clave;
        QString texto;
        int padre = -1; // index of the parent node, -1 for the root
        bool marcado = false;
    };

    // The tree control's errors, as its users see them.
    static constexpr qint32 kErrorClaveRepetida = 35602;
    static constexpr qint32 kErrorNoEncontrado = 35601;

    const std::vector<Nodo> &nodos() const { return m_nodos; }
    void limpia();
    // Adds a node under `padre` (-1: the top level); throws kErrorClaveRepetida
    // for a key already in the tree.
    int agrega(int padre, const QString &clave, const QString &texto);
    // Index of the node with this key, -1 when none.
    int indiceDe(const QString &clave) const;
    // The code a node stands for: its key without the first character.
    QString codigo(int indice) const { return m_nodos.at(indice).clave.mid(1); }

    // The builders. Each removes all nodes, adds the root and reads its query
    // through the main connection (the data layer writes its rewrite back
    // into `sql`); a failed step goes to the error dialog under the builder's
    // name: Retry repeats it, Ignore goes on, any other answer ends the build.
    void ArmarAutomatico(QString &sql);
    void ArmarFamilias(QString &sql);
    // The families builder serves a statement on "v_ta_familias" (any case).
    static bool EsFamilias(const QString &sql);
    // The node under which a new key goes: the longest key (any case) that
    // the new key begins with, the first of equally long ones.
    int padrePorPrefijo(const QString &clave) const;

    // The first node whose code part or description part (its text cut at
    // the first "-", trimmed) begins with the text, in any case; -1 when none.
    int Busca(const QString &texto) const;
    // The statement narrowed to the rows whose Descripcion contains the text:
    // the condition goes before the statement's ORDER BY, after WHERE or AND.
    static QString SentenciaF5(const QString &sql, const QString &texto);
    // Ticks or clears the node's descendants down to six generations below
    // it; returns the nodes whose state was set.
    std::vector<int> Propaga(int indice, bool marcado);
    void setMarcado(int indice, bool marcado) { m_nodos.at(indice).marcado = marcado; }

    // The value handed back for the chosen code by the column asked for:
    // "IDFAMILIA", "IDPOSICION" or "CODIGO" read from their tables ("" when
    // not found); none for any other column (the value stays as it was).
    static std::optional<QString> ValorElegido(const QString &codigo, const QString &campoDevuelto);
    // The values of the ticked nodes, in position order.
    QList<Variant> ValoresMarcados(const QString &campoDevuelto) const;

    static const QString kSentenciaFamilias;

    // The error dialog of the window's routines (InformaError under the
    // routine's name): Retry repeats the step, Ignore goes on, anything else
    // leaves the routine.
    static Pasos::AlFallar DialogoError(const QString &rutina);

private:
    // Removes all nodes, adds the root, reads the query and adds its rows one
    // by one under the error dialog of `rutina`.
    void arma(QString &sql, const QString &rutina, const std::function<void(const std::vector<Variant> &)> &agregaFila);

    std::vector<Nodo> m_nodos;
    QHash<QString, int> m_indices;
};

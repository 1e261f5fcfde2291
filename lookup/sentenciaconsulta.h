#pragma once

#include <QString>

#include <optional>

// The statement of a lookup, built from a table name or taken from the
// caller's statement: from the table's record of the lookup-definition file,
// from the table's own columns, or the statement itself with the caller's
// condition. No widgets; the lookup engine hands the result to its window.
class SentenciaConsulta
{
public:
    // What a lookup asks for. CampoBusqueda and Where are rewritten in place
    // and reach the engine's caller.
    struct Pedido
    {
        QString sql;               // a table or view name, or a whole statement
        QString CampoBusqueda;     // in/out: the column the statement is ordered by
        QString Where;             // in/out: the caller's condition, wrapped
        QString SentenciaOpcional; // the statement for a table without a definition record
        bool usarMascaras = false; // gUsarMascarasConsultas
        QString rutaMascaras;      // gRutaMascaraConsultas
    };

    // The statement to show; none when the definition record yields no
    // search column (the operator has then been told).
    static std::optional<QString> Arma(Pedido &pedido);

    // --- the steps, each on its own ---------------------------------------------
    // A condition longer than one character that does not start with "(" is
    // wrapped as " (" + condition + ") ".
    static QString EnvuelveCondicion(const QString &where);
    // The row limit from the text of the setting TopConsArt: its leading
    // number, halves to the even neighbour; 0 (or no number) gives 1000.
    static qint64 LimiteFilas(const QString &topConsArt);
    // A whole statement: it holds "SELECT" anywhere, in any case.
    static bool EsSentencia(const QString &sql);
    // The list window sorts its rows itself unless the statement orders them.
    static bool OrdenarPorLwv(const QString &sentencia);
    // The caller's statement with the caller's condition (the statement path).
    static QString DeSentencia(const QString &sql, QString &where);
    // A table name of no definition record: its own columns, last one first,
    // without the columns whose names mark a password.
    static QString Automatica(const QString &tabla, QString &campoBusqueda, const QString &where,
                              const QString &sentenciaOpcional, qint64 limite);

    // The message shown for a definition record without a search column.
    static const QString kMensajeSinBusqueda;
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The column and value lists of one INSERT statement, read as the database
// reads them: a text literal may hold commas, parentheses and doubled
// apostrophes, a function call may hold commas, and a bracketed or quoted
// name may hold anything.
class SentenciaInsert
{
public:
    // Reads the lists of the first INSERT-like text into `tabla`: the
    // parenthesised column list right after the first occurrence of the name
    // `tabla` (found without regard to case, never as part of a longer name),
    // then VALUES and the parenthesised value list. Nothing when either list
    // is missing or unclosed, or when they differ in length.
    static std::optional<SentenciaInsert> Lee(const QString &sentencia, const QString &tabla);

    // The column names, without their brackets or quotes.
    const QStringList &Columnas() const { return m_columnas; }
    // Whether the column list names `columna` (letter case, brackets and
    // quotes aside).
    bool TieneColumna(const QString &columna) const;
    // The value written for `columna`: a text literal gives its content as
    // written (a doubled apostrophe as one, blanks kept); anything else its
    // text, trimmed and without apostrophes. "" for a column not in the list.
    QString Valor(const QString &columna) const;

private:
    qsizetype indice(const QString &columna) const;

    QStringList m_columnas;
    QStringList m_valores;
};

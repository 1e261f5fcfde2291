#pragma once

#include "platform/text/variant.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace report {

// Where and why a formula could not be read: `position` is the 1-based
// character of the formula text at fault (0 when the whole text is).
struct FormulaError
{
    int position = 0;
    QString message;

    bool failed() const { return !message.isEmpty(); }
    // "posición 12: ..." (or the message alone without a position).
    QString text() const;
};

// What a formula asks of the report while it is read and run.
class FormulaContext
{
public:
    virtual ~FormulaContext() = default;
    // The report's number for the field {table.field}; nothing (with the
    // reason in `error`) when the report reads no such view or field.
    virtual std::optional<int> resolveField(const QString &table, const QString &field, QString *error) = 0;
    // True when the report knows the named formula {@name}.
    virtual bool knowsFormula(const QString &name) = 0;
};

// The values a formula reads while it is evaluated.
class FormulaValues
{
public:
    virtual ~FormulaValues() = default;
    virtual Variant field(int id) const = 0;
    virtual Variant formula(const QString &name) const = 0;
};

// A formula of the reports' language:
//   {TABLE.FIELD}   a field (the field name may hold blanks or dashes)
//   {@NAME}         a named formula of the report
//   'text'          a text, '' inside it standing for one apostrophe
//   12, -3.5        numbers;  NULL  the missing value
//   = <> < > <= >=  comparisons;  AND, OR, NOT in any case;  ( )
//   a & b           texts joined (values only, not in a selection)
//   + - * /  -a     arithmetic on numbers (a number written as text counts
//                   as that number; a missing value or a text that is no
//                   number gives the missing value, and so does a division
//                   by zero); values only, not in a selection
//   Mid(t, n, m)    the m characters of t from its n-th (1 the first; without
//                   m, to its end); values only, not in a selection
//   Round(x, n)     x rounded to n decimals (0 to 4; without n, none), a half
//                   away from zero; values only, not in a selection
// A selection formula becomes a SQL condition whose values are bound apart
// ("?" placeholders), so no value can change what the condition does. The
// same formula is evaluated against a row for the conditions of bands and
// elements.
class Formula
{
public:
    // How deep parentheses and NOT may nest; a deeper formula is refused
    // with a message (chains of AND, OR and & may be of any length).
    static constexpr int kMaxNesting = 100;

    Formula() = default;

    // Reads `text`; a blank text is the empty formula (true, no condition).
    static Formula parse(const QString &text, FormulaContext &context, FormulaError *error);

    bool isEmpty() const { return m_root < 0; }
    const QString &text() const { return m_text; }

    // The SQL condition, with one "?" per value appended to `values` in
    // order. `column` gives the SQL text of a field; `formulaValue` the value
    // of a named formula. Fails (empty text, `error` set) on a piece that has
    // no SQL form. An empty formula gives an empty text.
    QString toSql(const std::function<QString(int)> &column,
                  const std::function<Variant(const QString &)> &formulaValue, std::vector<Variant> &values,
                  FormulaError *error) const;

    // The formula as a condition: true for the empty formula.
    bool test(const FormulaValues &values) const;
    // The formula's value (a comparison gives a Boolean).
    Variant evaluate(const FormulaValues &values) const;

    // The fields the formula reads.
    std::vector<int> fields() const;

    // Comparison of two values as the conditions compare them: numbers by
    // value, dates by date, texts without regard to case or trailing blanks;
    // a missing value equals only a missing value. Returns <0, 0, >0, or
    // nothing when the two cannot be ordered (a missing value).
    static std::optional<int> compare(const Variant &a, const Variant &b);

private:
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge };
    struct Node
    {
        enum class Kind { Or, And, Not, Compare, Concat, Arithmetic, Negate, Mid, Round, Field, FormulaRef, Literal };
        Kind kind = Kind::Literal;
        Op op = Op::Eq;
        int left = -1;           // Not, Compare: the operands
        int right = -1;
        std::vector<int> items;  // Or, And, Concat, Arithmetic: the terms, left to right; Mid, Round: its arguments
        int field = -1;
        QString name;            // Field, FormulaRef: the name; Arithmetic: one operator (+ - * /) per further term
        Variant value;
        int position = 0;
    };
    class Parser;

    bool testNode(int node, const FormulaValues &values) const;
    Variant valueOf(int node, const FormulaValues &values) const;
    bool sqlCondition(int node, QString &out, const std::function<QString(int)> &column,
                      const std::function<Variant(const QString &)> &formulaValue, std::vector<Variant> &values,
                      FormulaError *error) const;
    bool sqlValue(int node, QString &out, const std::function<QString(int)> &column,
                  const std::function<Variant(const QString &)> &formulaValue, std::vector<Variant> &values,
                  FormulaError *error) const;

    QString m_text;
    std::vector<Node> m_nodes;
    int m_root = -1;
};

} // namespace report

/*
 * Turns report formula text into a flat array of nodes, evaluates it against a row's values, and
 * can translate it into a SQL condition with bound parameters. The Parser lexes the whole text
 * into tokens with 1-based positions. It then descends by precedence, lowest first: OR, AND, NOT,
 * one comparison, &, + and -, * and /, unary minus, and primaries. Nodes refer to their children
 * by index into m_nodes, and m_root names the top node. A failed or blank formula has no root:
 * test then yields true, evaluate an empty Variant and toSql an empty string. Values are compared
 * through compare, and arithmetic goes through number and arithmetic to stay exact in Currency
 * where it can.
 */
#include "platform/report/formula.h"

#include "platform/text/currency.h"
#include "platform/text/regional.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace report {

QString FormulaError::text() const
{
    // A position of zero or less means the error has no place in the text, so only the message is
    // shown.
    if (position <= 0)
        return message;
    return QStringLiteral("posición %1: %2").arg(position).arg(message);
}

namespace {

struct Token
{
    enum class Kind {
        End, Field, FormulaRef, Text, Number, LParen, RParen, Comma, Compare, Amp, Minus, Plus, Times, Divide, And,
        Or, Not, Null, Function
    };
    Kind kind = Kind::End;
    int position = 0; // 1-based
    QString a;        // table, formula name, text, number, operator
    QString b;        // field
};

// Text without its trailing blanks (SQL Server's comparison ignores them).
QStringView withoutTrailingBlanks(const QString &text)
{
    // Only spaces are dropped, not tabs: "AB  " gives a view of "AB" without copying the text.
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return QStringView(text).left(n);
}

bool isDigit(QChar c)
{
    // Only ASCII digits start or continue a number, unlike QChar::isDigit, which accepts digits of
    // other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isWordChar(QChar c)
{
    // Words may mix letters and digits of any script with underscores.
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isFloating(const Variant &v)
{
    return v.type() == Variant::Type::Double || v.type() == Variant::Type::Single;
}

// A value as arithmetic takes it: a number as it is, a text that holds a
// number (with the regional decimal separator or a point, as the print rows
// write amounts) as that number; nothing for a missing value or any other
// text.
std::optional<Variant> number(const Variant &v)
{
    // A missing operand yields nothing, which makes the whole arithmetic chain null.
    if (v.isMissing())
        return std::nullopt;
    if (v.type() == Variant::Type::String) {
        const QString text = v.toString().trimmed();
        // The regional format is tried first, and the invariant form with a point only when that
        // fails.
        std::optional<Currency> c = Currency::parse(text, Regional::current());
        if (!c)
            c = Currency::parseInvariant(text);
        // Text that holds no number in either form yields nothing, so 'abc' + 1 evaluates to null.
        return c ? std::optional<Variant>(Variant(*c)) : std::nullopt;
    }
    // Floating values stay floating, which sends the arithmetic down the double path.
    if (isFloating(v))
        return v;
    if (v.isNumeric() || v.type() == Variant::Type::Boolean)
        return Variant(v.toCurrency());
    return std::nullopt;
}

// a op b on numbers: exact to four decimals, unless either is floating or
// a product needs more; nothing when b is missing or zero under a division.
std::optional<Variant> arithmetic(const Variant &a, QChar op, const std::optional<Variant> &b)
{
    if (!b)
        return std::nullopt;
    // If either side is floating, the whole step is done in double. Dividing by 0.0 yields nothing
    // instead of an infinity.
    if (isFloating(a) || isFloating(*b)) {
        const double x = a.toDouble();
        const double y = b->toDouble();
        if (op == QLatin1Char('/') && y == 0)
            return std::nullopt;
        return Variant(op == QLatin1Char('+')   ? x + y
                       : op == QLatin1Char('-') ? x - y
                       : op == QLatin1Char('*') ? x * y
                                                : x / y);
    }
    const Currency x = a.toCurrency();
    const Currency y = b->toCurrency();
    if (op == QLatin1Char('/') && y == Currency())
        return std::nullopt;
    if (op == QLatin1Char('*')) {
        // A product of more than four decimals (a quantity of three by a
        // price of four) is not rounded to four, which a rounding to cents
        // after it would round again: it is the floating number nearest to
        // it, never near a half cent.
        const __int128 exacto = __int128(x.raw()) * y.raw(); // ten-thousandths squared
        // For example, 1.234 * 0.5678 gives raw 12340 * 5678 = 70066520, whose remainder modulo
        // kScale is 6520, so the result is the double 70066520 / 10^8 = 0.7006652. In contrast,
        // 1.5 * 2.25 gives 337500000 with no remainder and falls through to the exact Currency
        // product 3.375. The 128-bit product keeps the 64-bit raws from overflowing. When the
        // quotient would not fit in qint64, the Currency product is used.
        const __int128 enDiezMilesimos = exacto / Currency::kScale;
        const bool cabe = enDiezMilesimos >= std::numeric_limits<qint64>::min()
            && enDiezMilesimos <= std::numeric_limits<qint64>::max();
        if (cabe && exacto % Currency::kScale != 0)
            return Variant(static_cast<double>(exacto) / (double(Currency::kScale) * Currency::kScale));
    }
    // Sums, differences, quotients and exact products all use the Currency operators.
    return Variant(op == QLatin1Char('+')   ? x + y
                   : op == QLatin1Char('-') ? x - y
                   : op == QLatin1Char('*') ? x * y
                                            : x / y);
}

} // namespace

// Fills m_out from the text: lex tokenizes everything first, then run parses from parseOr. Each
// parse step returns a node index, or -1 after recording a failure.
class Formula::Parser
{
public:
    Parser(const QString &text, Formula &out, FormulaContext &context, FormulaError *error)
        : m_text(text), m_out(out), m_context(context), m_error(error)
    {
    }

    bool run()
    {
        // Tokenizing first lets the parser look one token past the next (see parseSigned).
        if (!lex())
            return false;
        m_out.m_root = parseOr();
        if (m_out.m_root < 0)
            return false;
        // A full expression followed by more tokens is an error. A stray ")" gets its own message.
        if (peek().kind != Token::Kind::End)
            return fail(peek().position, peek().kind == Token::Kind::RParen
                                             ? QStringLiteral("sobra un paréntesis de cierre")
                                             : QStringLiteral("se esperaba AND, OR o el final"));
        return true;
    }

private:
    bool fail(int position, const QString &message)
    {
        // Only the first failure is kept, so a message from an outer caller never replaces the one
        // that stopped parsing.
        if (m_error && !m_error->failed()) {
            m_error->position = position;
            m_error->message = message;
        }
        return false;
    }

    bool lex()
    {
        const qsizetype n = m_text.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = m_text.at(i);
            // Positions count QChar units from 1.
            const int pos = int(i) + 1;
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.position = pos;
            if (c == QLatin1Char('{')) {
                // Braces do not nest: the token runs to the first "}". "{@Name}" refers to a
                // formula by its trimmed name.
                const qsizetype close = m_text.indexOf(QLatin1Char('}'), i + 1);
                if (close < 0)
                    return fail(pos, QStringLiteral("falta la llave de cierre"));
                const QString inside = m_text.mid(i + 1, close - i - 1);
                if (inside.startsWith(QLatin1Char('@'))) {
                    t.kind = Token::Kind::FormulaRef;
                    t.a = inside.mid(1).trimmed();
                } else {
                    const qsizetype dot = inside.indexOf(QLatin1Char('.'));
                    // The split is at the first dot, which must be neither first nor last. "{T.F}"
                    // gives T and F, "{A.B.C}" gives table A and field "B.C", and "{.F}", "{T.}"
                    // or a text with no dot fail.
                    if (dot <= 0 || dot == inside.size() - 1)
                        return fail(pos, QStringLiteral("se esperaba {VISTA.CAMPO}"));
                    t.kind = Token::Kind::Field;
                    t.a = inside.left(dot).trimmed();
                    t.b = inside.mid(dot + 1).trimmed();
                }
                i = close + 1;
            } else if (c == QLatin1Char('\'')) {
                // Two apostrophes inside a text stand for one: 'it''s' reads as it's.
                QString value;
                qsizetype j = i + 1;
                bool closed = false;
                while (j < n) {
                    if (m_text.at(j) == QLatin1Char('\'')) {
                        if (j + 1 < n && m_text.at(j + 1) == QLatin1Char('\'')) {
                            value += QLatin1Char('\'');
                            j += 2;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    value += m_text.at(j++);
                }
                if (!closed)
                    return fail(pos, QStringLiteral("falta el apóstrofo que cierra el texto"));
                t.kind = Token::Kind::Text;
                t.a = value;
                i = j + 1;
            } else if (isDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isDigit(m_text.at(i + 1)))) {
                qsizetype j = i;
                bool point = false;
                while (j < n && (isDigit(m_text.at(j)) || (!point && m_text.at(j) == QLatin1Char('.')))) {
                    point = point || m_text.at(j) == QLatin1Char('.');
                    ++j;
                }
                t.kind = Token::Kind::Number;
                t.a = m_text.mid(i, j - i);
                i = j;
            } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
                t.kind = c == QLatin1Char('(') ? Token::Kind::LParen : Token::Kind::RParen;
                ++i;
            } else if (c == QLatin1Char(',')) {
                t.kind = Token::Kind::Comma;
                ++i;
            } else if (c == QLatin1Char('&')) {
                t.kind = Token::Kind::Amp;
                ++i;
            } else if (c == QLatin1Char('-')) {
                t.kind = Token::Kind::Minus;
                ++i;
            } else if (c == QLatin1Char('+')) {
                t.kind = Token::Kind::Plus;
                ++i;
            } else if (c == QLatin1Char('*')) {
                t.kind = Token::Kind::Times;
                ++i;
            } else if (c == QLatin1Char('/')) {
                t.kind = Token::Kind::Divide;
                ++i;
            } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
                t.kind = Token::Kind::Compare;
                t.a = c;
                // Only <=, >= and <> join two characters. "==" or "=>" become two Compare tokens
                // and fail in the parser.
                if (c != QLatin1Char('=') && i + 1 < n
                    && (m_text.at(i + 1) == QLatin1Char('=') || (c == QLatin1Char('<') && m_text.at(i + 1) == QLatin1Char('>')))) {
                    t.a += m_text.at(i + 1);
                    ++i;
                }
                ++i;
            } else if (isWordChar(c)) {
                qsizetype j = i;
                while (j < n && isWordChar(m_text.at(j)))
                    ++j;
                const QString word = m_text.mid(i, j - i).toUpper();
                // Keywords are matched case-insensitively. Any other word must be followed by "("
                // to be read as a function name, whose original spelling stays in t.a.
                if (word == QLatin1String("AND"))
                    t.kind = Token::Kind::And;
                else if (word == QLatin1String("OR"))
                    t.kind = Token::Kind::Or;
                else if (word == QLatin1String("NOT"))
                    t.kind = Token::Kind::Not;
                else if (word == QLatin1String("NULL"))
                    t.kind = Token::Kind::Null;
                else if (opensParenthesis(j))
                    t.kind = Token::Kind::Function;
                else
                    return fail(pos, QStringLiteral("palabra desconocida \"%1\"").arg(m_text.mid(i, j - i)));
                t.a = m_text.mid(i, j - i);
                i = j;
            } else {
                return fail(pos, QStringLiteral("carácter inesperado \"%1\"").arg(c));
            }
            m_tokens.push_back(t);
        }
        Token end;
        // The End token sits just past the text, so "ends early" messages point after its last
        // character.
        end.position = int(n) + 1;
        m_tokens.push_back(end);
        return true;
    }

    // True when the next character after blanks from `i` on is "(".
    bool opensParenthesis(qsizetype i) const
    {
        while (i < m_text.size() && m_text.at(i).isSpace())
            ++i;
        return i < m_text.size() && m_text.at(i) == QLatin1Char('(');
    }

    const Token &peek() const { return m_tokens[m_next]; }
    const Token &take() { return m_tokens[m_next++]; }

    // Children are always added before their parent, so every child index is below its parent's.
    int add(Node node)
    {
        m_out.m_nodes.push_back(std::move(node));
        return int(m_out.m_nodes.size()) - 1;
    }

    int binary(Node::Kind kind, int left, int right, int position)
    {
        Node node;
        node.kind = kind;
        node.left = left;
        node.right = right;
        node.position = position;
        return add(node);
    }

    // A chain of operands joined by one word (OR, AND, &), left to right,
    // kept as one node so that a long chain costs no depth.
    int parseChain(Token::Kind word, Node::Kind kind, int (Parser::*operand)())
    {
        const int first = (this->*operand)();
        // A lone operand is returned unwrapped. For example, "a OR b OR c" becomes one Or node
        // with items [a, b, c], positioned at the first OR.
        if (first < 0 || peek().kind != word)
            return first;
        Node chain;
        chain.kind = kind;
        chain.position = peek().position;
        chain.items.push_back(first);
        while (peek().kind == word) {
            take();
            const int next = (this->*operand)();
            if (next < 0)
                return -1;
            chain.items.push_back(next);
        }
        return add(std::move(chain));
    }

    // Entering a parenthesis or a NOT; false (with the message) past the
    // nesting limit.
    bool enter(int position)
    {
        // Depth counts open parentheses, NOT, unary minus and function calls. Each caller
        // decrements it once its inner part has been parsed.
        if (++m_depth <= Formula::kMaxNesting)
            return true;
        return fail(position, QStringLiteral("la fórmula anida más de %1 niveles de paréntesis o NOT")
                                  .arg(Formula::kMaxNesting));
    }

    // Lowest precedence first: OR binds looser than AND.
    int parseOr() { return parseChain(Token::Kind::Or, Node::Kind::Or, &Parser::parseAnd); }
    int parseAnd() { return parseChain(Token::Kind::And, Node::Kind::And, &Parser::parseNot); }

    int parseNot()
    {
        // NOT binds looser than a comparison: "NOT a = b" is NOT (a = b), and NOT NOT recurses.
        if (peek().kind == Token::Kind::Not) {
            const int pos = take().position;
            if (!enter(pos))
                return -1;
            const int inner = parseNot();
            --m_depth;
            if (inner < 0)
                return -1;
            return binary(Node::Kind::Not, inner, -1, pos);
        }
        return parseCompare();
    }

    int parseCompare()
    {
        const int left = parseConcat();
        // At most one comparison: in "a < b < c" the second "<" is left over, and run reports it.
        if (left < 0 || peek().kind != Token::Kind::Compare)
            return left;
        const Token op = take();
        const int right = parseConcat();
        if (right < 0)
            return -1;
        const int node = binary(Node::Kind::Compare, left, right, op.position);
        const QString &o = op.a;
        // sqlCondition indexes its operator texts by this Op value, so both must list the
        // operators in the same order.
        m_out.m_nodes[size_t(node)].op = o == QLatin1String("=")    ? Op::Eq
                                         : o == QLatin1String("<>") ? Op::Ne
                                         : o == QLatin1String("<")  ? Op::Lt
                                         : o == QLatin1String(">")  ? Op::Gt
                                         : o == QLatin1String("<=") ? Op::Le
                                                                    : Op::Ge;
        return node;
    }

    // & binds looser than arithmetic: "a & b + c" is a & (b + c).
    int parseConcat() { return parseChain(Token::Kind::Amp, Node::Kind::Concat, &Parser::parseSum); }

    // Sums and products: a chain of operands joined by + and - (or * and /),
    // kept as one node with its operators in order, left to right.
    int parseArithmetic(Token::Kind first, Token::Kind second, int (Parser::*operand)())
    {
        const int left = (this->*operand)();
        if (left < 0 || (peek().kind != first && peek().kind != second))
            return left;
        Node chain;
        chain.kind = Node::Kind::Arithmetic;
        chain.position = peek().position;
        chain.items.push_back(left);
        while (peek().kind == first || peek().kind == second) {
            const Token op = take();
            const int next = (this->*operand)();
            if (next < 0)
                return -1;
            // The operators go into chain.name in order, one between each pair of items. "a - b +
            // c" gives items [a, b, c] and name "-+", evaluated as (a - b) + c.
            chain.name += op.kind == Token::Kind::Plus     ? QLatin1Char('+')
                          : op.kind == Token::Kind::Minus  ? QLatin1Char('-')
                          : op.kind == Token::Kind::Times  ? QLatin1Char('*')
                                                           : QLatin1Char('/');
            chain.items.push_back(next);
        }
        return add(std::move(chain));
    }

    int parseSum() { return parseArithmetic(Token::Kind::Plus, Token::Kind::Minus, &Parser::parseProduct); }
    int parseProduct() { return parseArithmetic(Token::Kind::Times, Token::Kind::Divide, &Parser::parseSigned); }

    // A minus sign before a number is part of the number; before anything
    // else it changes the sign of the value.
    int parseSigned()
    {
        // A Minus is never the last token, because End follows it, so looking at m_next + 1 stays
        // in range. Between two operands, the minus has already been taken by parseArithmetic as
        // subtraction. So "a -5" subtracts, while "2 * -5" reads the literal -5.
        if (peek().kind != Token::Kind::Minus || m_tokens[m_next + 1].kind == Token::Kind::Number)
            return parsePrimary();
        const int pos = take().position;
        if (!enter(pos))
            return -1;
        const int inner = parseSigned();
        --m_depth;
        if (inner < 0)
            return -1;
        return binary(Node::Kind::Negate, inner, -1, pos);
    }

    int parsePrimary()
    {
        const Token t = take();
        Node node;
        node.position = t.position;
        switch (t.kind) {
        case Token::Kind::LParen: {
            // A parenthesis adds no node of its own: the inner expression's index is returned.
            if (!enter(t.position))
                return -1;
            const int inner = parseOr();
            --m_depth;
            if (inner < 0)
                return -1;
            if (peek().kind != Token::Kind::RParen) {
                fail(t.position, QStringLiteral("falta el paréntesis que cierra este"));
                return -1;
            }
            take();
            return inner;
        }
        case Token::Kind::Field: {
            QString why;
            // Fields are resolved through the context while parsing, and an unknown one fails with
            // the context's own explanation.
            const std::optional<int> id = m_context.resolveField(t.a, t.b, &why);
            if (!id) {
                fail(t.position, why);
                return -1;
            }
            node.kind = Node::Kind::Field;
            node.field = *id;
            node.name = t.a + QLatin1Char('.') + t.b;
            return add(node);
        }
        case Token::Kind::Function:
            return parseFunction(t);
        case Token::Kind::FormulaRef:
            // Only the formula's existence is checked here. Its value is looked up by name at each
            // evaluation.
            if (!m_context.knowsFormula(t.a)) {
                fail(t.position, QStringLiteral("el reporte no tiene la fórmula %1").arg(t.a));
                return -1;
            }
            node.kind = Node::Kind::FormulaRef;
            node.name = t.a;
            return add(node);
        case Token::Kind::Text:
            node.kind = Node::Kind::Literal;
            node.value = Variant(t.a);
            return add(node);
        case Token::Kind::Null:
            node.kind = Node::Kind::Literal;
            node.value = Variant::null();
            return add(node);
        case Token::Kind::Minus:
        case Token::Kind::Number: {
            QString digits = t.a;
            if (t.kind == Token::Kind::Minus) {
                if (peek().kind != Token::Kind::Number) {
                    fail(peek().position, QStringLiteral("se esperaba un número"));
                    return -1;
                }
                digits = QLatin1Char('-') + take().a;
            }
            node.kind = Node::Kind::Literal;
            // Whole numbers become qint64 literals. One too large for qint64, or one with a point,
            // is tried as an invariant Currency and then as a double.
            if (!digits.contains(QLatin1Char('.'))) {
                bool ok = false;
                const qint64 whole = digits.toLongLong(&ok);
                if (ok) {
                    node.value = Variant(whole);
                    return add(node);
                }
            }
            if (const std::optional<Currency> c = Currency::parseInvariant(digits))
                node.value = Variant(*c);
            else
                node.value = Variant(digits.toDouble());
            return add(node);
        }
        case Token::Kind::End:
            fail(t.position, QStringLiteral("la fórmula termina antes de tiempo"));
            return -1;
        case Token::Kind::RParen:
            fail(t.position, QStringLiteral("sobra un paréntesis de cierre"));
            return -1;
        default:
            fail(t.position, QStringLiteral("se esperaba un campo, un texto o un número"));
            return -1;
        }
    }

    // Mid(text, start[, length]) and Round(number[, decimals]), the
    // functions of the language.
    int parseFunction(const Token &name)
    {
        // Function names match case-insensitively, so "mid" and "ROUND" are accepted.
        const bool mid = name.a.compare(QLatin1String("Mid"), Qt::CaseInsensitive) == 0;
        if (!mid && name.a.compare(QLatin1String("Round"), Qt::CaseInsensitive) != 0) {
            fail(name.position, QStringLiteral("función desconocida \"%1\"").arg(name.a));
            return -1;
        }
        // The lexer made this word a Function only because a "(" follows it, so this take consumes
        // that parenthesis.
        const int open = take().position; // the "(" the lexer saw
        if (!enter(open))
            return -1;
        Node call;
        call.kind = mid ? Node::Kind::Mid : Node::Kind::Round;
        call.position = name.position;
        do {
            if (!call.items.empty())
                take();
            // Arguments are parsed at the & level, so a comparison or AND needs its own
            // parentheses. "Mid(a = b, 1)" fails for want of a closing parenthesis, and "Mid()"
            // fails on the stray ")".
            const int argument = parseConcat();
            if (argument < 0)
                return -1;
            call.items.push_back(argument);
        } while (peek().kind == Token::Kind::Comma);
        --m_depth;
        if (peek().kind != Token::Kind::RParen) {
            fail(open, QStringLiteral("falta el paréntesis que cierra este"));
            return -1;
        }
        take();
        // Argument counts are checked only after the closing parenthesis: Mid takes 2 or 3, Round
        // 1 or 2.
        if (mid && (call.items.size() < 2 || call.items.size() > 3)) {
            fail(name.position, QStringLiteral("Mid lleva un texto, el comienzo y, si se quiere, el largo"));
            return -1;
        }
        if (!mid && call.items.size() > 2) {
            fail(name.position, QStringLiteral("Round lleva un número y, si se quiere, los decimales"));
            return -1;
        }
        return add(std::move(call));
    }

    const QString &m_text;
    Formula &m_out;
    FormulaContext &m_context;
    FormulaError *m_error;
    std::vector<Token> m_tokens;
    size_t m_next = 0;
    int m_depth = 0;
};

Formula Formula::parse(const QString &text, FormulaContext &context, FormulaError *error)
{
    Formula f;
    f.m_text = text;
    // The text is kept even when blank, and blank text is not parsed, so it raises no error.
    if (text.trimmed().isEmpty())
        return f;
    FormulaError local;
    // A local error stands in when the caller passes none, so the Parser always has somewhere to
    // record a failure.
    Parser parser(text, f, context, error ? error : &local);
    if (!parser.run()) {
        // On failure the formula is left with no root, so it tests true like a blank one. Callers
        // must look at the error to tell the two apart.
        f.m_nodes.clear();
        f.m_root = -1;
    }
    return f;
}

std::optional<int> Formula::compare(const Variant &a, const Variant &b)
{
    // A missing value on either side gives no order at all.
    if (a.isMissing() || b.isMissing())
        return std::nullopt;
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    auto number = [](const Variant &v) -> std::optional<Currency> {
        // Text counts as a number here only in the invariant form, unlike arithmetic's number(),
        // which also tries the regional one.
        if (v.type() == Variant::Type::String)
            return Currency::parseInvariant(v.toString().trimmed());
        return std::nullopt;
    };
    // At least one side must be a real number. Two numeric texts are compared as text, so "10"
    // sorts before "9". A number against non-numeric text also falls through to text.
    if (a.isNumeric() || b.isNumeric()) {
        const bool aText = a.type() == Variant::Type::String;
        const bool bText = b.type() == Variant::Type::String;
        if ((a.isNumeric() || (aText && number(a))) && (b.isNumeric() || (bText && number(b)))) {
            const Variant x = aText ? Variant(*number(a)) : a;
            const Variant y = bText ? Variant(*number(b)) : b;
            auto floating = [](const Variant &v) {
                return v.type() == Variant::Type::Double || v.type() == Variant::Type::Single;
            };
            // Either side floating means a double comparison. Otherwise the exact Currency raws
            // are compared.
            if (floating(x) || floating(y))
                return sign(x.toDouble(), y.toDouble());
            return sign(x.toCurrency().raw(), y.toCurrency().raw());
        }
    }
    if (a.type() == Variant::Type::Date || b.type() == Variant::Type::Date) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        // If either side does not convert to a valid date and time, the comparison falls through
        // to text.
        if (x.isValid() && y.isValid())
            return sign(x, y);
    }
    if (a.type() == Variant::Type::Boolean && b.type() == Variant::Type::Boolean)
        return sign(int(a.toBool()), int(b.toBool()));
    const QString x = a.toString();
    const QString y = b.toString();
    // Text compares case-insensitively and ignores trailing spaces: "abc " equals "ABC".
    const int c = withoutTrailingBlanks(x).compare(withoutTrailingBlanks(y), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool Formula::test(const FormulaValues &values) const
{
    // An empty formula passes every row.
    return m_root < 0 || testNode(m_root, values);
}

Variant Formula::evaluate(const FormulaValues &values) const
{
    return m_root < 0 ? Variant() : valueOf(m_root, values);
}

bool Formula::testNode(int index, const FormulaValues &values) const
{
    const Node &n = m_nodes[size_t(index)];
    switch (n.kind) {
    case Node::Kind::Or:
        for (const int item : n.items) {
            if (testNode(item, values))
                return true;
        }
        return false;
    case Node::Kind::And:
        for (const int item : n.items) {
            if (!testNode(item, values))
                return false;
        }
        return true;
    case Node::Kind::Not:
        return !testNode(n.left, values);
    case Node::Kind::Compare: {
        const Variant a = valueOf(n.left, values);
        const Variant b = valueOf(n.right, values);
        // Missing values never reach compare: = holds only when both are missing, <> only when
        // exactly one is, and every ordering is false.
        if (a.isMissing() || b.isMissing()) {
            if (n.op == Op::Eq)
                return a.isMissing() && b.isMissing();
            if (n.op == Op::Ne)
                return a.isMissing() != b.isMissing();
            return false;
        }
        const int c = *compare(a, b);
        switch (n.op) {
        case Op::Eq: return c == 0;
        case Op::Ne: return c != 0;
        case Op::Lt: return c < 0;
        case Op::Gt: return c > 0;
        case Op::Le: return c <= 0;
        case Op::Ge: return c >= 0;
        }
        return false;
    }
    default:
        // Values used as conditions are taken by their toBool.
        return valueOf(index, values).toBool();
    }
}

Variant Formula::valueOf(int index, const FormulaValues &values) const
{
    const Node &n = m_nodes[size_t(index)];
    switch (n.kind) {
    case Node::Kind::Field:
        return values.field(n.field);
    case Node::Kind::FormulaRef:
        return values.formula(n.name);
    case Node::Kind::Literal:
        return n.value;
    case Node::Kind::Concat: {
        QString text;
        for (const int item : n.items)
            text += valueOf(item, values).toString();
        return Variant(text);
    }
    case Node::Kind::Arithmetic: {
        std::optional<Variant> total = number(valueOf(n.items[0], values));
        // The loop stops at the first step that yields nothing, and the result is then null: 2 +
        // 'x' - 1 is null. The operator between items i - 1 and i is n.name[i - 1].
        for (size_t i = 1; i < n.items.size() && total; ++i)
            total = arithmetic(*total, n.name.at(qsizetype(i) - 1), number(valueOf(n.items[i], values)));
        return total ? *total : Variant::null();
    }
    case Node::Kind::Negate: {
        const std::optional<Variant> v = number(valueOf(n.left, values));
        if (!v)
            return Variant::null();
        // Negation keeps the operand's kind, floating or Currency.
        return isFloating(*v) ? Variant(-v->toDouble()) : Variant(-v->toCurrency());
    }
    case Node::Kind::Round: {
        // Half away from zero, to 0 to 4 decimals.
        const std::optional<Variant> v = number(valueOf(n.items[0], values));
        if (!v)
            return Variant::null();
        // The decimals are clamped to 0..4, with 0 when absent. unidad is the raw step that is
        // kept: 2 decimals give 10^(4-2) = 100.
        const int decimales =
            int(std::clamp<qint64>(n.items.size() > 1 ? valueOf(n.items[1], values).toLongLong() : 0, 0, 4));
        qint64 unidad = 1;
        for (int i = decimales; i < 4; ++i)
            unidad *= 10;
        if (isFloating(*v)) {
            // escala is 10^decimals, and std::round rounds halves away from zero.
            const double escala = double(Currency::kScale) / double(unidad);
            return Variant(Currency::fromDouble(std::round(v->toDouble() * escala) / escala));
        }
        const qint64 raw = v->toCurrency().raw();
        qint64 cociente = raw / unidad;
        const qint64 resto = raw % unidad;
        // For example, at 2 decimals raw 12345 gives 123 rest 45, and 90 < 100 keeps 1.23. Raw
        // 12350 gives rest 50, and 100 >= 100 makes it 1.24. For raw -12350, truncating division
        // gives -123 rest -50, and the rest's absolute value rounds it to -1.24.
        if (2 * (resto < 0 ? -resto : resto) >= unidad)
            cociente += raw < 0 ? -1 : 1;
        return Variant(Currency::fromRaw(cociente * unidad));
    }
    case Node::Kind::Mid: {
        const Variant text = valueOf(n.items[0], values);
        if (text.isMissing())
            return Variant::null();
        // Start is 1-based and clamped to at least 1. A negative length becomes 0, and no length
        // (-1) takes the rest: Mid('abcdef', 2, 3) is "bcd".
        const qint64 start = std::max<qint64>(valueOf(n.items[1], values).toLongLong(), 1);
        const qint64 length = n.items.size() > 2 ? std::max<qint64>(valueOf(n.items[2], values).toLongLong(), 0) : -1;
        return Variant(text.toString().mid(start - 1, length));
    }
    default:
        // A condition used as a value yields a Boolean.
        return Variant(testNode(index, values));
    }
}

QString Formula::toSql(const std::function<QString(int)> &column,
                       const std::function<Variant(const QString &)> &formulaValue, std::vector<Variant> &values,
                       FormulaError *error) const
{
    if (m_root < 0)
        return QString();
    QString out;
    FormulaError local;
    const size_t before = values.size();
    if (!sqlCondition(m_root, out, column, formulaValue, values, error ? error : &local)) {
        // On failure the values this call added are dropped, so values the caller bound earlier
        // still line up with their placeholders.
        values.resize(before);
        return QString();
    }
    return out;
}

bool Formula::sqlCondition(int index, QString &out, const std::function<QString(int)> &column,
                           const std::function<Variant(const QString &)> &formulaValue, std::vector<Variant> &values,
                           FormulaError *error) const
{
    const Node &n = m_nodes[size_t(index)];
    switch (n.kind) {
    case Node::Kind::Or:
    case Node::Kind::And:
        // Each OR or AND chain is wrapped in parentheses, so the grouping survives inside a larger
        // WHERE clause.
        out += QLatin1Char('(');
        for (size_t i = 0; i < n.items.size(); ++i) {
            if (i > 0)
                out += n.kind == Node::Kind::Or ? QLatin1String(" OR ") : QLatin1String(" AND ");
            if (!sqlCondition(n.items[i], out, column, formulaValue, values, error))
                return false;
        }
        out += QLatin1Char(')');
        return true;
    case Node::Kind::Not:
        out += QLatin1String("NOT (");
        if (!sqlCondition(n.left, out, column, formulaValue, values, error))
            return false;
        out += QLatin1Char(')');
        return true;
    case Node::Kind::Compare: {
        const Node &l = m_nodes[size_t(n.left)];
        const Node &r = m_nodes[size_t(n.right)];
        const bool leftNull = l.kind == Node::Kind::Literal && l.value.isNull();
        const bool rightNull = r.kind == Node::Kind::Literal && r.value.isNull();
        // A comparison with a NULL literal becomes IS NULL or IS NOT NULL, because SQL's "= NULL"
        // is never true. Two NULL literals reduce to a constant condition. An ordering against
        // NULL takes the ordinary path and binds a null.
        if ((n.op == Op::Eq || n.op == Op::Ne) && (leftNull || rightNull)) {
            if (leftNull && rightNull) {
                out += n.op == Op::Eq ? QLatin1String("1 = 1") : QLatin1String("1 = 0");
                return true;
            }
            if (!sqlValue(leftNull ? n.right : n.left, out, column, formulaValue, values, error))
                return false;
            out += n.op == Op::Eq ? QLatin1String(" IS NULL") : QLatin1String(" IS NOT NULL");
            return true;
        }
        if (!sqlValue(n.left, out, column, formulaValue, values, error))
            return false;
        static const char *const ops[] = {" = ", " <> ", " < ", " > ", " <= ", " >= "};
        // Indexed by the Op value, in the order parseCompare maps it.
        out += QLatin1String(ops[int(n.op)]);
        return sqlValue(n.right, out, column, formulaValue, values, error);
    }
    default:
        // A bare value used as a condition, such as a field alone, is written as "(value <> 0)".
        out += QLatin1Char('(');
        if (!sqlValue(index, out, column, formulaValue, values, error))
            return false;
        out += QLatin1String(" <> 0)");
        return true;
    }
}

bool Formula::sqlValue(int index, QString &out, const std::function<QString(int)> &column,
                       const std::function<Variant(const QString &)> &formulaValue, std::vector<Variant> &values,
                       FormulaError *error) const
{
    const Node &n = m_nodes[size_t(index)];
    switch (n.kind) {
    case Node::Kind::Field:
        out += column(n.field);
        return true;
    case Node::Kind::Literal:
        // Each literal is bound as a "?" with its value appended in placeholder order, the order
        // DataSource::query binds them in.
        out += QLatin1Char('?');
        values.push_back(n.value);
        return true;
    case Node::Kind::FormulaRef:
        out += QLatin1Char('?');
        // The formula's value is fixed at the moment the query text is built.
        values.push_back(formulaValue(n.name));
        return true;
    case Node::Kind::Concat:
        // error is never null here, because toSql substitutes a local one.
        error->position = n.position;
        error->message = QStringLiteral("una selección no puede unir textos con &");
        return false;
    case Node::Kind::Mid:
        error->position = n.position;
        error->message = QStringLiteral("una selección no puede cortar textos con Mid");
        return false;
    case Node::Kind::Arithmetic:
    case Node::Kind::Negate:
    case Node::Kind::Round:
        error->position = n.position;
        error->message = QStringLiteral("una selección no puede hacer cuentas");
        return false;
    default:
        // The remaining kinds are conditions used as values, as in "(a = b) = c".
        error->position = n.position;
        error->message = QStringLiteral("se esperaba un valor y no una condición");
        return false;
    }
}

std::vector<int> Formula::fields() const
{
    std::vector<int> out;
    // Fields are listed in node order with duplicates kept: "{T.A} = {T.A}" gives the same id
    // twice.
    for (const Node &n : m_nodes) {
        if (n.kind == Node::Kind::Field)
            out.push_back(n.field);
    }
    return out;
}

} // namespace report

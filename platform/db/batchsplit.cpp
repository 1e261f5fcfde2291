#include "platform/db/batchsplit.h"

#include "platform/db/tsqllexer.h"

namespace ado {

namespace {

using tsql::Token;
using tsql::TokenType;

// Words that open a statement of their own when they stand first on a line.
// WITH is left out: at a line start it is far more often a table hint than
// a common table expression.
const char *const kStatementWords[] = {
    "SELECT", "INSERT", "UPDATE", "DELETE", "BEGIN",    "COMMIT",  "ROLLBACK", "SET",
    "IF",     "CREATE", "DROP",   "ALTER",  "TRUNCATE", "EXEC",    "EXECUTE",  "DECLARE",
    "PRINT",  "SAVE",   "GRANT",  "REVOKE", "USE",      "MERGE",   "WHILE",    "RETURN",
};

// Words after which the statement cannot be over, so a line end that
// follows them never ends it. (ON is not one: SET NOCOUNT ON ends a line.)
const char *const kContinuationWords[] = {
    "AS",   "UNION", "ALL",  "EXCEPT", "INTERSECT", "AND",  "OR",   "NOT",   "WHERE", "FROM", "JOIN",
    "BY",   "SET",   "INTO", "SELECT", "VALUES",    "THEN", "ELSE", "WHEN",  "IN",    "LIKE", "IS",   "BETWEEN",
    "TOP",  "DISTINCT", "EXISTS", "HAVING", "INSERT", "UPDATE", "DELETE", "TABLE", "ADD",
};

bool isAnyOf(QStringView text, const Token &t, const char *const *words, size_t count)
{
    if (t.type != TokenType::Word)
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (tsql::equalsKeyword(text, t, words[i]))
            return true;
    }
    return false;
}

// What the splitter knows of the statement it is reading.
struct Statement
{
    int firstToken = -1;   // first token that is not blank (a comment counts)
    int lastToken = -1;    // last significant token
    int significant = 0;   // tokens other than blanks and comments
    Token firstWord;       // the first significant token
    Token lastWord;        // the last significant token
    bool insertHasSource = false; // INSERT: VALUES or SELECT seen
    bool updateHasSet = false;    // UPDATE: SET seen
    bool ifHasBody = false;       // IF: the statement under the condition started

    void reset() { *this = Statement(); }
};

bool lineEndStartsNew(QStringView text, const Statement &st, const Token &t)
{
    if (!isAnyOf(text, t, kStatementWords, std::size(kStatementWords)))
        return false;
    const Token &last = st.lastWord;
    if (last.type == TokenType::Symbol) {
        const char16_t c = text[last.pos].unicode();
        if (c != ')')
            return false; // an operator or a comma waits for its operand
    }
    if (isAnyOf(text, last, kContinuationWords, std::size(kContinuationWords)))
        return false;
    const Token &first = st.firstWord;
    if (tsql::equalsKeyword(text, first, "INSERT") && !st.insertHasSource && tsql::equalsKeyword(text, t, "SELECT"))
        return false;
    if (tsql::equalsKeyword(text, first, "UPDATE") && !st.updateHasSet && tsql::equalsKeyword(text, t, "SET"))
        return false;
    if (tsql::equalsKeyword(text, first, "IF") && !st.ifHasBody)
        return false;
    return true;
}

} // namespace

QStringList splitBatch(const QString &batch)
{
    thread_local std::vector<Token> tokens;
    const QStringView text(batch);
    tsql::tokenize(text, tokens);

    QStringList out;
    Statement st;
    int depth = 0;
    int caseDepth = 0;
    bool lineEnd = false;

    auto flush = [&]() {
        if (st.significant > 0) {
            const int from = tokens[size_t(st.firstToken)].pos;
            const int to = tokens[size_t(st.lastToken)].end();
            if (from == 0 && to == batch.size())
                out << batch;
            else
                out << batch.mid(from, to - from);
        }
        st.reset();
        lineEnd = false;
    };

    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.type == TokenType::Space) {
            if (st.firstToken >= 0 && depth == 0 && caseDepth == 0) {
                for (int k = t.pos; k < t.end(); ++k) {
                    if (text[k] == u'\r' || text[k] == u'\n') {
                        lineEnd = true;
                        break;
                    }
                }
            }
            continue;
        }
        if (t.type == TokenType::Comment) {
            // A comment stays inside the statement it stands in; one after
            // the last token of a statement is dropped.
            if (st.firstToken < 0)
                st.firstToken = int(i);
            continue;
        }
        if (t.type == TokenType::Symbol && text[t.pos] == u';' && depth == 0 && caseDepth == 0) {
            flush();
            continue;
        }
        if (lineEnd && st.significant > 0 && lineEndStartsNew(text, st, t))
            flush();
        lineEnd = false;

        if (st.firstToken < 0)
            st.firstToken = int(i);
        st.lastToken = int(i);
        if (st.significant == 0)
            st.firstWord = t;
        ++st.significant;

        if (t.type == TokenType::Symbol) {
            const char16_t c = text[t.pos].unicode();
            if (c == '(')
                ++depth;
            else if (c == ')' && depth > 0)
                --depth;
        } else if (t.type == TokenType::Word) {
            if (tsql::equalsKeyword(text, t, "CASE")) {
                ++caseDepth;
            } else if (tsql::equalsKeyword(text, t, "END") && caseDepth > 0) {
                --caseDepth;
            } else if (depth == 0 && st.significant > 1) {
                if (tsql::equalsKeyword(text, t, "VALUES") || tsql::equalsKeyword(text, t, "SELECT"))
                    st.insertHasSource = true;
                else if (tsql::equalsKeyword(text, t, "SET"))
                    st.updateHasSet = true;
                if (!st.ifHasBody && isAnyOf(text, t, kStatementWords, std::size(kStatementWords)))
                    st.ifHasBody = true;
            }
        }
        st.lastWord = t;
    }
    flush();
    return out;
}

} // namespace ado

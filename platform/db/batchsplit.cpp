#include "platform/db/batchsplit.h"

#include "platform/db/tsqllexer.h"

namespace ado {

namespace {

using tsql::Keyword;
using tsql::Token;
using tsql::TokenType;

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

// A line end before t ends the statement unless the statement goes on:
// the statement so far cannot end (its last token is an operator, a comma,
// an opening parenthesis or a word that wants more: WHERE, AND, UNION, AS,
// ...; not ON, as SET NOCOUNT ON ends a line), or t carries it on (an
// operator, a parenthesis, a literal, a clause word such as FROM, WHERE,
// ORDER, JOIN or VALUES), or t is the SELECT of an INSERT, the SET of an
// UPDATE or the statement an IF guards. Any other word (a statement word,
// a name, an unknown word) starts a new statement.
bool lineEndStartsNew(QStringView text, const Statement &st, const Token &t)
{
    const Token &last = st.lastWord;
    if (last.type == TokenType::Symbol && text[last.pos] != u')')
        return false;
    if (last.has(tsql::Continuation))
        return false;
    switch (t.type) {
    case TokenType::Symbol:
    case TokenType::String:
    case TokenType::NString:
    case TokenType::Number:
        return false;
    default:
        break;
    }
    if (t.has(tsql::Reserved) && !t.has(tsql::StatementStart))
        return false;
    const Token &first = st.firstWord;
    if (first.is(Keyword::Insert) && !st.insertHasSource && t.is(Keyword::Select))
        return false;
    if (first.is(Keyword::Update) && !st.updateHasSet && t.is(Keyword::Set))
        return false;
    if (first.is(Keyword::If) && !st.ifHasBody)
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
            if (t.is(Keyword::Case)) {
                ++caseDepth;
            } else if (t.is(Keyword::End) && caseDepth > 0) {
                --caseDepth;
            } else if (depth == 0 && st.significant > 1) {
                if (t.is(Keyword::Values) || t.is(Keyword::Select))
                    st.insertHasSource = true;
                else if (t.is(Keyword::Set))
                    st.updateHasSet = true;
                if (t.has(tsql::StatementStart))
                    st.ifHasBody = true;
            }
        }
        st.lastWord = t;
    }
    flush();
    return out;
}

} // namespace ado

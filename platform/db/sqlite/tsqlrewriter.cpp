#include "platform/db/sqlite/tsqlrewriter.h"

#include "platform/db/tsqldates.h"
#include "platform/db/tsqllexer.h"

#include <QVarLengthArray>

#include <algorithm>
#include <vector>

namespace ado::sqlite {

namespace {

using tsql::Keyword;
using tsql::Token;
using tsql::TokenType;
using dates::Kind;

enum class Func { Other, IsNull, Left, Right, Convert, Cast, DatePartFirst };

struct Edit
{
    int pos;
    int del;
    unsigned char prio; // order of edits at one position: closers, openers, replacements
    QString text;
};

// kCollate stays right after its literal, before what closes there; kWrap
// opens around what kOpen opens at the same place (a value stored into a
// date column around its tsql_add).
enum : unsigned char { kCollate = 0, kClose = 1, kWrap = 2, kOpen = 3, kReplace = 4 };

// Brackets and CASEs inside each other: the rewrite follows them one call
// deeper each, so a text nested further is refused before it is followed.
// The engine's own parser gives up far sooner.
constexpr size_t kMaxNesting = 256;

QString join(QStringView a, QStringView b, QStringView c)
{
    QString out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a);
    out.append(b);
    out.append(c);
    return out;
}

bool isSpaceChar(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

// Characters that would merge into one token if a deletion joined them.
bool gluesTo(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'@' || c == u'$' || c == u'[' || c == u']'
        || c == u'"' || c == u'\'';
}

// Two names alike but for letter case; ASCII names (nearly all) compared
// in place.
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if ((x | y) >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        const char16_t lx = (x >= u'A' && x <= u'Z') ? char16_t(x | 0x20) : x;
        const char16_t ly = (y >= u'A' && y <= u'Z') ? char16_t(y | 0x20) : y;
        if (lx != ly)
            return false;
    }
    return true;
}

// What the rewrite asks of a significant token most often, in one place:
// its type, keyword and flags, and the character of a one-character symbol
// (kPair for <>, <=, >=, !=, !<, !>).
struct Code
{
    TokenType type;
    Keyword keyword;
    unsigned char flags;
    char16_t sym;
};
constexpr char16_t kPair = 1;
// The code of a place outside the statement.
constexpr Code kNoCode{TokenType::Space, Keyword::None, 0, 0};

// An operand of an expression, with what the rewrite needs to know of it.
struct Operand
{
    const CatalogColumn *declared = nullptr;
    int first = -1; // its tokens
    int last = -1;
    int literal = -1; // the text literal it is, alone (in brackets too)
    int param = -1;   // the "?" it is
    // A column: its name token, the qualifier's (-1: none) and the scope it
    // was named in; its type is looked up when first asked for.
    int column = -1;
    int qualifier = -1;
    int scope = -1;
    Kind kind = Kind::None;
    bool numeric = false; // numbers only
    bool null = false;
    bool resolved = true;
};

// A table, view or derived table a statement reads or writes.
struct Source
{
    int name = -1;    // the last name token of a table or view
    int alias = -1;
    int derived = -1; // the SELECT of a derived table
    const CatalogTable *table = nullptr;
    bool looked = false;
};

// The sources one SELECT (or UPDATE, DELETE) names, inside its parent's.
struct Scope
{
    int from;
    int to;
    int parent;
};

// One item of a SELECT's list.
struct Item
{
    int select;
    Operand value;
    int name = -1; // its alias
    int star = -1; // "*" (for a.*, a stands at star - 2)
    int next = -1; // the SELECT's next item
};

class Rewriter
{
public:
    Rewriter(const QString &sql, const InsertColumns &insertColumns, const Catalog &catalog,
             const std::vector<Token> *given = nullptr)
        : m_src(sql)
        , m_text(sql)
        , m_insertColumns(insertColumns)
        , m_catalog(catalog)
    {
        static thread_local std::vector<Token> tokens;
        static thread_local std::vector<int> sig;
        static thread_local std::vector<int> close;
        static thread_local std::vector<char> dropped;
        static thread_local std::vector<Kind> dateTarget;
        static thread_local std::vector<Edit> edits;
        static thread_local std::vector<Source> sources;
        static thread_local std::vector<Scope> scopes;
        static thread_local std::vector<Item> items;
        m_tok = &tokens;
        m_sig = &sig;
        m_close = &close;
        m_dropped = &dropped;
        m_dateTarget = &dateTarget;
        m_edits = &edits;
        m_sources = &sources;
        m_scopes = &scopes;
        m_items = &items;
        static thread_local std::vector<int> firstItem;
        static thread_local std::vector<int> lastItem;
        m_firstItem = &firstItem;
        m_lastItem = &lastItem;
        edits.clear();
        sources.clear();
        scopes.clear();
        items.clear();
        if (given)
            tokens = *given;
        else
            tsql::tokenize(m_text, tokens);
        sig.clear();
        for (int i = 0; i < int(tokens.size()); ++i) {
            if (tsql::isSignificant(tokens[size_t(i)].type))
                sig.push_back(i);
        }
        m_n = int(sig.size());
        static thread_local std::vector<Code> codes;
        m_codes = &codes;
        codes.resize(size_t(m_n));
        for (int k = 0; k < m_n; ++k) {
            const Token &t = tokens[size_t(sig[size_t(k)])];
            char16_t sym = 0;
            if (t.type == TokenType::Symbol)
                sym = t.len == 1 ? m_text[t.pos].unicode() : kPair;
            codes[size_t(k)] = Code{t.type, t.keyword, t.flags, sym};
        }
        close.assign(size_t(m_n), -1);
        firstItem.assign(size_t(m_n), -1);
        lastItem.assign(size_t(m_n), -1);
        dropped.assign(size_t(m_n), 0);
        dateTarget.assign(size_t(m_n), Kind::None);
        // Each "(" its ")" and each CASE its END, in one pass: a CASE left
        // open inside a group runs to the group's end.
        static thread_local std::vector<int> caseEnd;
        m_caseEnd = &caseEnd;
        caseEnd.assign(size_t(m_n), -1);
        thread_local std::vector<int> stack;
        thread_local std::vector<size_t> groups; // where in stack each open "(" stands
        stack.clear();
        groups.clear();
        size_t deepest = 0;
        for (int k = 0; k < m_n; ++k) {
            if (isSym(k, u'(') || kw(k, Keyword::Case)) {
                if (isSym(k, u'('))
                    groups.push_back(stack.size());
                stack.push_back(k);
                deepest = std::max(deepest, stack.size());
            } else if (isSym(k, u')')) {
                if (groups.empty())
                    continue;
                const size_t open = groups.back();
                groups.pop_back();
                for (size_t i = open + 1; i < stack.size(); ++i)
                    caseEnd[size_t(stack[i])] = k;
                close[size_t(stack[open])] = k;
                stack.resize(open);
            } else if (kw(k, Keyword::End) && !stack.empty() && kw(stack.back(), Keyword::Case)) {
                caseEnd[size_t(stack.back())] = k;
                stack.pop_back();
            } else if (isSym(k, u'?')) {
                m_params.push_back(k);
            }
        }
        for (int k : stack)
            (isSym(k, u'(') ? close : caseEnd)[size_t(k)] = m_n; // left open: runs to the end
        m_tooDeep = deepest > kMaxNesting;
        m_paramKinds.assign(m_params.size(), Kind::None);
    }

    Rewrite run()
    {
        Rewrite r;
        if (m_n == 0) {
            r.kind = Rewrite::Kind::NoOp;
            return r;
        }
        if (m_tooDeep) {
            r.kind = Rewrite::Kind::Refused;
            r.sql = QString::fromLatin1(kNestedTooDeeply);
            return r;
        }
        blankNestedComments();
        if (kw(0, Keyword::Begin)) {
            if (m_n == 1) {
                r.kind = Rewrite::Kind::NoOp; // a block start: nothing by itself
                return r;
            }
            const int t = kw(1, Keyword::Distributed) ? 2 : 1;
            if (kw(t, Keyword::Tran) || kw(t, Keyword::Transaction)) {
                r.kind = Rewrite::Kind::BeginTransaction;
                return r;
            }
        } else if (kw(0, Keyword::Commit)) {
            r.kind = Rewrite::Kind::CommitTransaction;
            return r;
        } else if (kw(0, Keyword::Rollback)) {
            r.kind = Rewrite::Kind::RollbackTransaction;
            return r;
        } else if (kw(0, Keyword::End) && m_n == 1) {
            r.kind = Rewrite::Kind::NoOp; // a block end
            return r;
        } else if (kw(0, Keyword::Set) && m_n > 1 && isSessionOption(1)) {
            r.kind = Rewrite::Kind::NoOp;
            return r;
        } else if (kw(0, Keyword::If)) {
            int k = 1;
            const bool negated = k < m_n && kw(k, Keyword::Not);
            if (negated)
                ++k;
            if (k + 1 < m_n && kw(k, Keyword::Exists) && isSym(k + 1, u'(')) {
                const int g = k + 1;
                const int c = close(g);
                range(g + 1, c);
                const int body = c + 1;
                if (body < m_n)
                    statement(body, m_n, false);
                finishLiterals();
                sortEdits();
                r.kind = negated ? Rewrite::Kind::IfNotExists : Rewrite::Kind::IfExists;
                r.condition = apply(endOf(g), c < m_n ? posOf(c) : int(m_src.size()));
                if (body < m_n)
                    r.sql = apply(posOf(body), int(m_src.size()));
                finish(r);
                return r;
            }
        }
        statement(0, m_n, true);
        finishLiterals();
        if (edits().empty()) {
            r.sql = m_src;
        } else {
            sortEdits();
            r.sql = apply(0, int(m_src.size()));
        }
        finish(r);
        return r;
    }

private:
    void finish(Rewrite &r)
    {
        r.columnsAdded = m_columnsAdded;
        r.valueKinds = std::move(m_valueKinds);
        r.prelude = std::move(m_prelude);
        if (std::any_of(m_paramKinds.begin(), m_paramKinds.end(), [](Kind k) { return k != Kind::None; }))
            r.parameterKinds = std::move(m_paramKinds);
    }

    // SQLite ends a block comment at its first "*/", where SQL Server nests
    // them: a nested one would leave its tail as text to run.
    void blankNestedComments()
    {
        for (const Token &t : *m_tok) {
            if (t.type != TokenType::Comment || m_text[t.pos + 1] != u'*')
                continue;
            if (QStringView(m_text).mid(t.pos + 2, t.len - 2).contains(u"/*"))
                edits().push_back({t.pos, t.len, kReplace, QStringLiteral(" ")});
        }
    }

    // --- tokens -----------------------------------------------------------

    const Token &tk(int k) const { return (*m_tok)[size_t((*m_sig)[size_t(k)])]; }
    int posOf(int k) const { return tk(k).pos; }
    int endOf(int k) const { return tk(k).end(); }
    int close(int k) const { return (*m_close)[size_t(k)]; }
    bool dropped(int k) const { return (*m_dropped)[size_t(k)] != 0; }
    Kind &dateTarget(int k) { return (*m_dateTarget)[size_t(k)]; }
    std::vector<Edit> &edits() { return *m_edits; }
    QStringView textOf(int k) const { return m_text.mid(tk(k).pos, tk(k).len); }

    // The token's code; a blank one outside the statement.
    const Code &code(int k) const { return unsigned(k) < unsigned(m_n) ? (*m_codes)[size_t(k)] : kNoCode; }
    bool kw(int k, Keyword word) const { return code(k).keyword == word && word != Keyword::None; }
    bool isSym(int k, char16_t c) const { return code(k).sym == c && c != 0; }

    bool isComparison(int k) const
    {
        const char16_t c = code(k).sym;
        return c == kPair || c == u'=' || c == u'<' || c == u'>';
    }

    bool isText(int k) const
    {
        const TokenType t = code(k).type;
        return t == TokenType::String || t == TokenType::NString;
    }

    bool isSessionOption(int k) const { return tk(k).has(tsql::SessionOption); }

    Func funcOf(int k) const
    {
        switch (tk(k).keyword) {
        case Keyword::Isnull:
            return Func::IsNull;
        case Keyword::Left:
            return Func::Left;
        case Keyword::Right:
            return Func::Right;
        case Keyword::Convert:
            return Func::Convert;
        case Keyword::Cast:
            return Func::Cast;
        case Keyword::Dateadd:
        case Keyword::Datediff:
            return Func::DatePartFirst;
        default:
            return Func::Other;
        }
    }

    bool isNamePart(int k) const
    {
        const TokenType t = code(k).type;
        return t == TokenType::Word || t == TokenType::Bracketed || t == TokenType::Quoted;
    }

    // A name that may be an alias: no reserved word.
    bool isAlias(int k) const { return isNamePart(k) && !(code(k).flags & tsql::Reserved); }

    bool startsOperand(int k) const
    {
        if (k >= m_n || dropped(k))
            return false;
        const Code &t = code(k);
        switch (t.type) {
        case TokenType::String:
        case TokenType::NString:
        case TokenType::Number:
        case TokenType::Bracketed:
        case TokenType::Quoted:
        case TokenType::Variable:
            return true;
        case TokenType::Symbol: {
            const char16_t c = t.sym;
            return c == u'(' || c == u'-' || c == u'+' || c == u'~' || c == u'?';
        }
        case TokenType::Word:
            if (!(t.flags & tsql::Reserved))
                return true;
            // LEFT( and RIGHT( are the string functions, not joins.
            return (kw(k, Keyword::Left) || kw(k, Keyword::Right)) && k + 1 < m_n && isSym(k + 1, u'(');
        default:
            return false;
        }
    }

    bool isHintGroup(int open) const
    {
        const int c = close(open);
        bool any = false;
        for (int k = open + 1; k < c; ++k) {
            if (isSym(k, u','))
                continue;
            if (!tk(k).has(tsql::TableHint))
                return false;
            any = true;
        }
        return any;
    }

    // The next token from..e at this level (groups skipped) that `stop`
    // accepts, or e.
    template<typename Stop>
    int scan(int from, int e, Stop stop) const
    {
        for (int k = from; k < e; ++k) {
            if (isSym(k, u'('))
                k = std::min(close(k), e - 1);
            else if (stop(k))
                return k;
        }
        return e;
    }

    // The name at k without its brackets or quotes.
    QStringView unquoted(int k) const
    {
        const Token &t = tk(k);
        const QStringView name = textOf(k);
        if (t.type == TokenType::Bracketed || t.type == TokenType::Quoted)
            return name.mid(1, name.size() - 2);
        return name;
    }

    // --- edits ------------------------------------------------------------

    void insert(int pos, QString text, unsigned char prio)
    {
        edits().push_back(Edit{pos, 0, prio, std::move(text)});
    }

    void replace(int pos, int len, QString text)
    {
        edits().push_back(Edit{pos, len, kReplace, std::move(text)});
    }

    // Removes tokens from..to with the blanks that follow them; keeps a blank
    // where the neighbours would otherwise run together.
    void drop(int from, int to)
    {
        for (int k = from; k <= to && k < m_n; ++k)
            (*m_dropped)[size_t(k)] = 1;
        to = std::min(to, m_n - 1);
        const int start = posOf(from);
        int stop = endOf(to);
        const size_t next = size_t((*m_sig)[size_t(to)]) + 1;
        if (next < m_tok->size() && (*m_tok)[next].type == TokenType::Space)
            stop = (*m_tok)[next].end();
        const bool glue = start > 0 && stop < m_src.size() && gluesTo(m_text[start - 1]) && gluesTo(m_text[stop])
            && !isSpaceChar(m_text[start - 1]);
        replace(start, stop - start, glue ? QStringLiteral(" ") : QString());
    }

    void sortEdits()
    {
        std::stable_sort(edits().begin(), edits().end(), [](const Edit &a, const Edit &b) {
            return a.pos != b.pos ? a.pos < b.pos : a.prio < b.prio;
        });
    }

    // The source text from..to with the edits that fall inside it.
    QString apply(int from, int to) const
    {
        QString out;
        out.reserve(to - from + 64);
        int cur = from;
        for (const Edit &e : *m_edits) {
            if (e.pos < from || e.pos > to || e.pos + e.del > to)
                continue;
            int pos = e.pos;
            int del = e.del;
            if (pos < cur) { // inside a removed stretch: keep what remains of it
                del = std::max(0, pos + del - cur);
                pos = cur;
            }
            out.append(m_text.mid(cur, pos - cur));
            out.append(e.text);
            cur = pos + del;
        }
        out.append(m_text.mid(cur, to - cur));
        return out;
    }

    // --- statements -------------------------------------------------------

    // `whole`: the statement is the text's own (not the body of an IF), so
    // it may have a prelude.
    void statement(int b, int e, bool whole)
    {
        if (kw(b, Keyword::Delete) && b + 1 < e) {
            const int k = b + 1;
            if (isNamePart(k) && !kw(k, Keyword::From) && !kw(k, Keyword::Top))
                insert(posOf(k), QStringLiteral("FROM "), kOpen);
            const int outer = m_scope;
            writeScope(kw(k, Keyword::From) ? k + 1 : k, e);
            range(b, e);
            m_scope = outer;
        } else if (kw(b, Keyword::Update)) {
            update(b, e);
        } else if (kw(b, Keyword::Select)) {
            selectInto(b, e, whole);
        } else if (kw(b, Keyword::Alter) && kw(b + 1, Keyword::Table)) {
            alterAdd(b, e);
            range(b, e);
        } else if (kw(b, Keyword::Insert)) {
            insertStatement(b, e);
        } else {
            range(b, e);
        }
    }

    // The name parts of a table at k (owner.table, [x].y): the last one,
    // or -1.
    int tableName(int k, int e) const
    {
        if (kw(k, Keyword::Dbo) && k + 2 < e && isSym(k + 1, u'.'))
            k += 2;
        if (k >= e || !isNamePart(k))
            return -1;
        while (k + 2 < e && isSym(k + 1, u'.') && isNamePart(k + 2))
            k += 2;
        return k;
    }

    // UPDATE t SET col = value, ... [FROM ...] [WHERE ...]: each value is
    // stored into its column's type.
    void update(int b, int e)
    {
        const int outer = m_scope;
        const int set = scan(b + 1, e, [this](int k) { return kw(k, Keyword::Set); });
        int target = b + 1;
        if (kw(target, Keyword::Top) && isSym(target + 1, u'('))
            target = close(target + 1) + 1;
        writeScope(target, e);
        range(b, set);
        if (set < e) {
            const int end = scan(set + 1, e, [this](int k) {
                return kw(k, Keyword::From) || kw(k, Keyword::Where) || kw(k, Keyword::Option);
            });
            for (int item = set + 1; item < end;) {
                const int next = scan(item, end, [this](int k) { return isSym(k, u','); });
                assignment(item, next);
                item = next + 1;
            }
            range(end, e);
        }
        m_scope = outer;
    }

    // col = value (from..to) of a SET.
    void assignment(int from, int to)
    {
        if (!isNamePart(from)) {
            range(from, to);
            return;
        }
        Operand column;
        int k = name(from, to, column);
        if (column.column < 0 || !isSym(k, u'=')) {
            range(k, to);
            return;
        }
        Operand value;
        const int end = operandOf(k + 1, to, value);
        if (end == to && value.first >= 0)
            assign(kindOf(column), value);
    }

    // INSERT [INTO] t [(columns)] VALUES (...), ... | SELECT ...: each value
    // is stored into its column's type.
    void insertStatement(int b, int e)
    {
        QString added;
        if (m_insertColumns)
            added = insertColumnList(b, e);
        int k = b + 1;
        if (kw(k, Keyword::Into))
            ++k;
        const int table = tableName(k, e);
        if (table < 0) {
            range(b, e);
            return;
        }
        int source = table + 1;
        if (kw(source, Keyword::With) && isSym(source + 1, u'(') && isHintGroup(source + 1))
            source = close(source + 1) + 1;
        thread_local std::vector<Kind> kinds;
        kinds.clear();
        const CatalogTable *columns = m_catalog ? m_catalog(unquoted(table)) : nullptr;
        const auto kindOfColumn = [columns](QStringView name) {
            const CatalogColumn *c = columns ? columns->find(name) : nullptr;
            return c ? c->kind : Kind::None;
        };
        if (isSym(source, u'(') && !kw(source + 1, Keyword::Select)) {
            const int c = std::min(close(source), e);
            for (int j = source + 1; j < c; j += 2)
                kinds.push_back(isNamePart(j) ? kindOfColumn(unquoted(j)) : Kind::None);
            source = c + 1;
        } else if (!added.isEmpty()) {
            // ("A", "B"): each name between its quotes.
            const QStringView list = QStringView(added).mid(1, added.size() - 2);
            for (qsizetype from = 0; from < list.size();) {
                qsizetype comma = list.indexOf(u',', from);
                if (comma < 0)
                    comma = list.size();
                const QStringView name = list.mid(from, comma - from).trimmed();
                kinds.push_back(name.size() >= 2 ? kindOfColumn(name.mid(1, name.size() - 2)) : Kind::None);
                from = comma + 1;
            }
        } else if (columns) {
            for (const CatalogColumn &c : columns->columns)
                kinds.push_back(c.kind);
        }
        range(b, std::min(source, e));
        if (source >= e)
            return;
        const bool anyDate = std::any_of(kinds.begin(), kinds.end(), [](Kind d) { return d != Kind::None; });
        const std::vector<Kind> *fill = anyDate ? &kinds : nullptr;
        if (kw(source, Keyword::Values)) {
            bool first = true;
            int rest = source + 1;
            for (int row = source + 1; row < e && isSym(row, u'('); row = rest + 1) {
                const int c = std::min(close(row), e);
                rest = c + 1;
                size_t index = 0;
                for (int item = row + 1; item < c; ++index) {
                    const int next = scan(item, c, [this](int j) { return isSym(j, u','); });
                    Operand value;
                    if (operandOf(item, next, value) == next && fill && index < kinds.size())
                        assign(kinds[index], value);
                    item = next + 1;
                }
                if (first && fill)
                    m_valueKinds.assign(kinds.begin(), kinds.end());
                first = false;
                if (rest >= e || !isSym(rest, u','))
                    break;
            }
            range(std::min(rest, e), e);
        } else if (isSym(source, u'(') && kw(source + 1, Keyword::Select)) {
            const int c = std::min(close(source), e);
            range(source + 1, c, nullptr, fill);
            range(c, e);
        } else {
            range(source, e, nullptr, fill);
        }
    }

    // INSERT [INTO] t [WITH (hints)] VALUES|SELECT|(SELECT: the list of the
    // columns the values fill, when the table's identity must be left out.
    // Returns the list it added.
    QString insertColumnList(int b, int e)
    {
        int k = b + 1;
        if (kw(k, Keyword::Into))
            ++k;
        if (kw(k, Keyword::Dbo) && k + 2 < e && isSym(k + 1, u'.'))
            k += 2;
        if (k >= e || !isNamePart(k))
            return {};
        int last = k;
        while (last + 2 < e && isSym(last + 1, u'.') && isNamePart(last + 2))
            last += 2;
        int next = last + 1;
        if (kw(next, Keyword::With) && next + 1 < e && isSym(next + 1, u'(') && isHintGroup(next + 1))
            next = close(next + 1) + 1;
        const bool rows = kw(next, Keyword::Values) || kw(next, Keyword::Select)
            || (next + 1 < e && isSym(next, u'(') && kw(next + 1, Keyword::Select));
        if (!rows)
            return {};
        const Token &t = tk(last);
        QString table = textOf(last).toString();
        if (t.type == TokenType::Bracketed || t.type == TokenType::Quoted)
            table = table.mid(1, table.size() - 2);
        else if (table.startsWith(u'#'))
            return {}; // a temporary table made by SELECT ... INTO has no identity
        const QString columns = m_insertColumns(table);
        if (columns.isEmpty())
            return {};
        insert(endOf(last), QLatin1Char(' ') + columns, kClose);
        m_columnsAdded = true;
        return columns;
    }

    // SELECT ... INTO t FROM ...: the table t made with the declared types
    // of what it copies (the prelude), and the rows inserted; CREATE TABLE
    // t AS SELECT where a column's name or type is not known, or the text is
    // not a statement of its own.
    void selectInto(int b, int e, bool whole)
    {
        int into = -1;
        for (int k = b + 1; k < e; ++k) {
            if (isSym(k, u'(')) {
                k = close(k);
                continue;
            }
            if (kw(k, Keyword::From) || isSetOperator(k))
                break;
            if (kw(k, Keyword::Into)) {
                into = k;
                break;
            }
        }
        const int last = into < 0 ? -1 : tableName(into + 1, e);
        if (last < 0) {
            range(b, e);
            return;
        }
        const int first = kw(into + 1, Keyword::Dbo) ? into + 3 : into + 1;
        const QString target = m_text.mid(posOf(first), endOf(last) - posOf(first)).toString();
        const bool temp = target.startsWith(u'#');
        const QString quoted = temp ? join(u"\"", target, u"\"") : target;
        drop(into, last);
        range(b, e);
        QString columns;
        if (whole && copiedColumns(b, columns)) {
            m_prelude = (temp ? QStringLiteral("CREATE TEMP TABLE ") : QStringLiteral("CREATE TABLE ")) + quoted
                + QStringLiteral(" (") + columns + QLatin1Char(')');
            insert(posOf(b), QStringLiteral("INSERT INTO ") + quoted + QLatin1Char(' '), kWrap);
        } else {
            insert(posOf(b), (temp ? QStringLiteral("CREATE TEMP TABLE ") : QStringLiteral("CREATE TABLE ")) + quoted
                                 + QStringLiteral(" AS "),
                   kWrap);
        }
    }

    // The columns SELECT `select` gives, each with its declared type, as a
    // table's definition; false when a name or a star's table is not known.
    bool copiedColumns(int select, QString &out)
    {
        const auto add = [&out](QStringView name, QStringView type) {
            if (!out.isEmpty())
                out.append(QStringLiteral(", "));
            out.append(u'"').append(name.toString().replace(u'"', QStringLiteral("\"\""))).append(u'"');
            if (!type.isEmpty()) {
                out.append(u' ').append(type);
                if (type.contains(QLatin1String("CHAR"), Qt::CaseInsensitive)
                    || type.contains(QLatin1String("TEXT"), Qt::CaseInsensitive))
                    out.append(QStringLiteral(" COLLATE CI_AS"));
            }
        };
        bool any = false;
        for (int i = firstItem(select); i >= 0; i = (*m_items)[size_t(i)].next) {
            Item &item = (*m_items)[size_t(i)];
            any = true;
            if (item.star >= 0) {
                const int qualifier = isSym(item.star - 1, u'.') ? item.star - 2 : -1;
                if (item.value.scope < 0)
                    return false;
                const Scope &scope = (*m_scopes)[size_t(item.value.scope)];
                bool named = false;
                for (int s = scope.from; s < scope.to; ++s) {
                    Source &source = (*m_sources)[size_t(s)];
                    if (qualifier >= 0 && !sourceNamed(source, qualifier))
                        continue;
                    const CatalogTable *table = tableOf(source);
                    if (!table)
                        return false;
                    for (const CatalogColumn &c : table->columns)
                        add(c.name, c.declared);
                    named = true;
                }
                if (!named)
                    return false;
                continue;
            }
            const int name = item.name >= 0 ? item.name : item.value.column;
            if (name < 0)
                return false;
            const Kind kind = kindOf(item.value);
            if (item.value.column >= 0 && !item.value.declared)
                return false; // a column whose type is not known
            const QString type = item.value.declared ? item.value.declared->declared
                                                     : QString::fromLatin1(dates::typeName(kind)).toUpper();
            add(unquoted(name), type);
        }
        return any;
    }

    // ALTER TABLE t ADD col type ...: a text column takes the collation.
    void alterAdd(int b, int e)
    {
        int k = b + 2;
        while (k < e && !kw(k, Keyword::Add)) {
            if (isSym(k, u'('))
                k = close(k);
            ++k;
        }
        const int type = k + 2;
        if (type >= e || !isNamePart(k + 1) || tk(type).type != TokenType::Word)
            return;
        int typeEnd = type;
        if (type + 1 < e && isSym(type + 1, u'('))
            typeEnd = std::min(close(type + 1), e - 1);
        if (typeEnd + 2 < e && kw(typeEnd + 1, Keyword::Collate)) {
            replace(posOf(typeEnd + 2), tk(typeEnd + 2).len, QStringLiteral("CI_AS"));
            (*m_dropped)[size_t(typeEnd + 2)] = 1;
        } else if (tk(type).has(tsql::TextType)) {
            insert(endOf(typeEnd), QStringLiteral(" COLLATE CI_AS"), kClose);
        }
    }

    // --- sources and scopes -----------------------------------------------

    // The clause after a FROM ends at one of these (or its level's end).
    bool endsFrom(int k) const
    {
        return kw(k, Keyword::Where) || kw(k, Keyword::Group) || kw(k, Keyword::Having) || kw(k, Keyword::Order)
            || kw(k, Keyword::Option) || kw(k, Keyword::For) || isSetOperator(k) || isSym(k, u';');
    }

    // The table sources of a FROM clause from..to: names with their
    // aliases, derived tables, joins.
    void parseSources(int k, int to)
    {
        while (k < to) {
            Source source;
            if (isSym(k, u'(')) {
                const int c = std::min(close(k), to);
                if (kw(k + 1, Keyword::Select))
                    source.derived = k + 1;
                else
                    parseSources(k + 1, c); // joins in brackets
                k = c + 1;
            } else if (isNamePart(k) && !tk(k).has(tsql::Reserved)) {
                const int last = tableName(k, to);
                if (last < 0) {
                    ++k;
                    continue;
                }
                k = last + 1;
                if (isSym(k, u'(') && !isHintGroup(k))
                    k = std::min(close(k), to) + 1; // a function's rows
                else
                    source.name = last;
            } else {
                ++k;
                continue;
            }
            if (kw(k, Keyword::As))
                ++k;
            if (k < to && isAlias(k))
                source.alias = k++;
            if (source.name >= 0 || source.derived >= 0)
                m_sources->push_back(source);
            // hints, ON conditions and join words up to the next source
            for (; k < to; ++k) {
                if (isSym(k, u'(')) {
                    k = close(k);
                } else if (isSym(k, u',') || kw(k, Keyword::Join) || kw(k, Keyword::Apply)) {
                    ++k;
                    break;
                }
            }
        }
    }

    void pushScope(int firstSource)
    {
        m_scopes->push_back(Scope{firstSource, int(m_sources->size()), m_scope});
        m_scope = int(m_scopes->size()) - 1;
    }

    // The sources of the SELECT at `select` (its query up to `end`).
    void selectScope(int select, int end)
    {
        const int from = int(m_sources->size());
        const int clause = scan(select + 1, end, [this](int k) { return kw(k, Keyword::From); });
        if (clause < end)
            parseSources(clause + 1, scan(clause + 1, end, [this](int k) { return endsFrom(k); }));
        pushScope(from);
    }

    // The sources of an UPDATE or DELETE: the table written (at k) and
    // those of its FROM clause.
    void writeScope(int k, int e)
    {
        const int from = int(m_sources->size());
        const int last = tableName(k, e);
        if (last >= 0) {
            Source source;
            source.name = last;
            m_sources->push_back(source);
            k = last + 1;
        }
        const int clause = scan(k, e, [this](int j) { return kw(j, Keyword::From); });
        if (clause < e)
            parseSources(clause + 1, scan(clause + 1, e, [this](int j) { return endsFrom(j); }));
        pushScope(from);
    }

    bool sourceNamed(const Source &source, int name) const
    {
        const int own = source.alias >= 0 ? source.alias : source.name;
        return own >= 0 && (sameName(unquoted(own), unquoted(name))
                            || (source.name >= 0 && sameName(unquoted(source.name), unquoted(name))));
    }

    const CatalogTable *tableOf(Source &source)
    {
        if (!source.looked) {
            source.looked = true;
            if (source.name >= 0 && m_catalog)
                source.table = m_catalog(unquoted(source.name));
        }
        return source.table;
    }

    // The column `name` of a source: false when the source does not say.
    bool columnOf(Source &source, int name, Kind &kind, const CatalogColumn *&declared)
    {
        if (source.derived >= 0) {
            for (int i = firstItem(source.derived); i >= 0; i = (*m_items)[size_t(i)].next) {
                Item &item = (*m_items)[size_t(i)];
                if (item.star >= 0)
                    continue;
                const int own = item.name >= 0 ? item.name : item.value.column;
                if (own >= 0 && sameName(unquoted(own), unquoted(name))) {
                    kind = kindOf(item.value);
                    declared = item.value.declared;
                    return true;
                }
            }
            return false;
        }
        const CatalogTable *table = tableOf(source);
        const CatalogColumn *column = table ? table->find(unquoted(name)) : nullptr;
        if (!column)
            return false;
        kind = column->kind;
        declared = column;
        return true;
    }

    // The type of an operand; a column's is looked up in the sources of the
    // scope it was named in, then of the scopes around it.
    Kind kindOf(Operand &o)
    {
        if (o.resolved)
            return o.kind;
        o.resolved = true;
        for (int s = o.scope; s >= 0; s = (*m_scopes)[size_t(s)].parent) {
            const Scope &scope = (*m_scopes)[size_t(s)];
            for (int i = scope.from; i < scope.to; ++i) {
                Source &source = (*m_sources)[size_t(i)];
                if (o.qualifier >= 0 && !sourceNamed(source, o.qualifier))
                    continue;
                if (columnOf(source, o.column, o.kind, o.declared))
                    return o.kind;
            }
        }
        return o.kind;
    }

    // --- dates --------------------------------------------------------------

    // The literal or "?" that o is reads as a date of the kind.
    void pin(const Operand &o, Kind kind)
    {
        if (kind == Kind::None)
            return;
        if (o.literal >= 0 && dateTarget(o.literal) == Kind::None)
            dateTarget(o.literal) = kind;
        if (o.param >= 0) {
            Kind &p = m_paramKinds[size_t(std::lower_bound(m_params.begin(), m_params.end(), o.param) - m_params.begin())];
            if (p == Kind::None)
                p = kind;
        }
    }

    // Two operands compared: a text meeting a date reads as that date.
    void meet(Operand &a, Operand &b)
    {
        const Kind ka = kindOf(a);
        const Kind kb = kindOf(b);
        pin(b, ka);
        pin(a, kb);
    }

    // A value stored into a column of the kind: a literal is read as the
    // kind, anything but a date of that kind goes through tsql_asdate.
    void assign(Kind target, Operand &value)
    {
        if (target == Kind::None || value.null || value.first < 0)
            return;
        if (value.literal >= 0 || value.param >= 0) {
            if (value.literal >= 0)
                dateTarget(value.literal) = target;
            if (value.param >= 0)
                m_paramKinds[size_t(std::lower_bound(m_params.begin(), m_params.end(), value.param) - m_params.begin())] =
                    target;
            return;
        }
        if (kindOf(value) == target)
            return;
        insert(posOf(value.first), QStringLiteral("tsql_asdate("), kWrap);
        insert(endOf(value.last), QStringLiteral(", '") + QLatin1String(dates::typeName(target)) + QStringLiteral("')"),
               kClose);
    }

    // --- one level of a statement or group --------------------------------

    // A TOP of one SELECT of a compound (UNION, EXCEPT, INTERSECT): that
    // SELECT alone is limited, as a sub-query of its own.
    struct BranchLimit
    {
        int select;
        int last; // the branch's last token
        QString count;
    };

    // The tokens b..e of one level. `single`, when given, receives the
    // operand the level is when it is one (a group's inside), or the first
    // item of the SELECT it is; `fill`, the date types the items of its
    // SELECTs are stored into (INSERT ... SELECT).
    void range(int b, int e, Operand *single = nullptr, const std::vector<Kind> *fill = nullptr)
    {
        QString limit;
        bool hadTop = false;
        thread_local std::vector<BranchLimit> branchesAll;
        const size_t branchesFrom = branchesAll.size();
        const int outer = m_scope;
        int specEnd = -1; // the end of the current SELECT's scope
        int list = -1;    // the SELECT whose list is being read
        size_t item = 0;
        bool itemStart = false;
        // The operand just read and the one before it take turns in two
        // places: prev is the one that ends at prevEnd.
        Operand read[2];
        int turn = 0;
        Operand *prev = nullptr;
        int prevEnd = -1;
        Operand left;     // the left side of a comparison waiting for its right
        bool comparing = false;
        int operands = 0;
        int k = b;
        while (k < e) {
            if (specEnd >= 0 && k >= specEnd) {
                m_scope = outer;
                specEnd = -1;
                list = -1;
            }
            if (dropped(k)) {
                ++k;
                continue;
            }
            if (startsOperand(k)) {
                Operand &x = read[turn];
                k = expression(k, e, x);
                if (++operands == 1 && single)
                    *single = x;
                if (comparing)
                    meet(left, x);
                comparing = false;
                if (list >= 0 && itemStart) {
                    selectItem(list, x, k, e, fill && item < fill->size() ? (*fill)[item] : Kind::None);
                    itemStart = false;
                }
                prev = &x;
                turn ^= 1;
                prevEnd = k;
                continue;
            }
            if (prevEnd == k && isComparison(k)) {
                left = *prev;
                comparing = true;
                prevEnd = -1;
                ++k;
                continue;
            }
            if (prevEnd == k && kw(k, Keyword::Not)) {
                prevEnd = ++k; // X NOT BETWEEN, X NOT IN
                continue;
            }
            if (kw(k, Keyword::Between)) {
                k = betweenOf(k, e, prevEnd == k ? prev : nullptr);
                prevEnd = -1;
                comparing = false;
                continue;
            }
            if (kw(k, Keyword::In) && k + 1 < e && isSym(k + 1, u'(')) {
                k = inList(k, e, prevEnd == k ? prev : nullptr);
                prevEnd = -1;
                comparing = false;
                continue;
            }
            prevEnd = -1;
            comparing = false;
            if (kw(k, Keyword::Select)) {
                m_scope = outer;
                specEnd = scan(k + 1, e, [this](int j) { return isSetOperator(j); });
                selectScope(k, specEnd);
                list = k;
                item = 0;
                itemStart = true;
                k = selectHead(k, e, limit, hadTop, branchesAll);
                continue;
            }
            if (list >= 0) {
                if (itemStart && isSym(k, u'*')) {
                    Item star;
                    star.select = list;
                    star.star = k;
                    star.value.scope = m_scope;
                    addItem(star);
                    itemStart = false;
                } else if (isSym(k, u',')) {
                    ++item;
                    itemStart = true;
                } else if (kw(k, Keyword::From) || kw(k, Keyword::Into) || endsFrom(k)) {
                    list = -1;
                }
            }
            if (kw(k, Keyword::With) && k + 1 < e && isSym(k + 1, u'(') && isHintGroup(k + 1)) {
                const int c = std::min(close(k + 1), e - 1);
                drop(k, c);
                k = c + 1;
                continue;
            }
            ++k;
        }
        m_scope = outer;
        // Closed after what the level's own tokens closed at the same place.
        for (size_t i = branchesFrom; i < branchesAll.size(); ++i) {
            const BranchLimit &w = branchesAll[i];
            insert(posOf(w.select), QStringLiteral("SELECT * FROM ("), kOpen);
            insert(endOf(lastKept(w.select, w.last)), QStringLiteral(" LIMIT ") + w.count + QLatin1Char(')'), kClose);
        }
        branchesAll.resize(branchesFrom);
        if (!limit.isEmpty()) {
            const int last = lastKept(b, e - 1);
            if (last >= b)
                insert(endOf(last), QStringLiteral(" LIMIT ") + limit, kClose);
        }
        if (single) {
            if (operands != 1 || single->first != b || single->last != lastKept(b, e - 1))
                *single = Operand();
            if (kw(b, Keyword::Select) && firstItem(b) >= 0) {
                Item &first = (*m_items)[size_t(firstItem(b))];
                single->kind = first.star >= 0 ? Kind::None : kindOf(first.value);
            }
        }
    }

    // The first operand of one item of a SELECT's list, with the alias
    // after it (at k); stored into `target` when the SELECT fills a table.
    void selectItem(int select, Operand &value, int k, int e, Kind target)
    {
        Item item;
        item.select = select;
        item.value = value;
        if (isSym(value.last, u'*')) {
            item.star = value.last;
            item.value.scope = m_scope;
        } else if (kw(k, Keyword::As) && k + 1 < e && isNamePart(k + 1)) {
            item.name = k + 1;
        } else if (k < e && isAlias(k)) {
            item.name = k;
        }
        if (item.star < 0)
            assign(target, value);
        addItem(item);
    }

    int firstItem(int select) const { return (*m_firstItem)[size_t(select)]; }

    void addItem(const Item &item)
    {
        const int index = int(m_items->size());
        m_items->push_back(item);
        int &last = (*m_lastItem)[size_t(item.select)];
        if (last >= 0)
            (*m_items)[size_t(last)].next = index;
        else
            (*m_firstItem)[size_t(item.select)] = index;
        last = index;
    }

    // X [NOT] BETWEEN a AND b at k: the three compare as the highest type
    // among them.
    int betweenOf(int k, int e, Operand *x)
    {
        if (k + 1 >= e || !startsOperand(k + 1))
            return k + 1;
        Operand low;
        int j = expression(k + 1, e, low);
        if (j + 1 >= e || !kw(j, Keyword::And) || !startsOperand(j + 1))
            return j;
        Operand high;
        j = expression(j + 1, e, high);
        Kind kind = dates::dominant(kindOf(low), kindOf(high));
        if (x)
            kind = dates::dominant(kind, kindOf(*x));
        pin(low, kind);
        pin(high, kind);
        if (x)
            pin(*x, kind);
        return j;
    }

    // X [NOT] IN (items) at k; X IN (SELECT ...) compares with what the
    // SELECT gives.
    int inList(int k, int e, Operand *x)
    {
        const int open = k + 1;
        const int c = std::min(close(open), e);
        if (kw(open + 1, Keyword::Select)) {
            Operand sub;
            const int after = expression(open, e, sub);
            if (x)
                meet(*x, sub);
            return after;
        }
        QVarLengthArray<Operand, 8> items;
        Kind kind = x ? kindOf(*x) : Kind::None;
        for (int item = open + 1; item < c;) {
            const int next = scan(item, c, [this](int j) { return isSym(j, u','); });
            Operand value;
            operandOf(item, next, value);
            kind = dates::dominant(kind, kindOf(value));
            items.append(value);
            item = next + 1;
        }
        for (const Operand &value : items)
            pin(value, kind);
        if (x)
            pin(*x, kind);
        return std::min(c + 1, e);
    }

    // The tokens from..to as one operand (in `out` when they are one);
    // returns where the operand ended, `to` when it is all of them.
    int operandOf(int from, int to, Operand &out)
    {
        out = Operand();
        if (from >= to)
            return to;
        range(from, to, &out);
        return out.first >= 0 ? to : from;
    }

    // The last token from..to that stays (no ";"), or from - 1.
    int lastKept(int from, int to) const
    {
        while (to >= from && (dropped(to) || isSym(to, u';')))
            --to;
        return to;
    }

    bool isSetOperator(int k) const
    {
        return kw(k, Keyword::Union) || kw(k, Keyword::Except) || kw(k, Keyword::Intersect);
    }

    // SELECT [ALL|DISTINCT] TOP n [PERCENT]: the TOP clause goes; its count
    // becomes the LIMIT of this level, or of this SELECT alone when it is
    // one of a compound. WITH TIES and a percentage under 100 are left for
    // the engine to refuse.
    int selectHead(int k, int e, QString &limit, bool &hadTop, std::vector<BranchLimit> &branches)
    {
        int j = k + 1;
        if (j < e && (kw(j, Keyword::All) || kw(j, Keyword::Distinct)))
            ++j;
        if (j >= e || !kw(j, Keyword::Top) || hadTop)
            return k + 1;
        const int c = j + 1;
        if (c >= e)
            return k + 1;
        QString count;
        int after;
        if (tk(c).type == TokenType::Number) {
            count = textOf(c).toString();
            after = c + 1;
        } else if (isSym(c, u'(') && close(c) < e && close(c) > c + 1) {
            const int g = close(c);
            count = m_text.mid(posOf(c + 1), endOf(g - 1) - posOf(c + 1)).toString();
            after = g + 1;
        } else {
            return k + 1;
        }
        bool percent = false;
        if (after < e && kw(after, Keyword::Percent)) {
            percent = true;
            ++after;
        }
        if (after + 1 < e && kw(after, Keyword::With) && kw(after + 1, Keyword::Ties))
            return k + 1;
        if (percent) {
            bool ok = false;
            const double value = count.toDouble(&ok);
            if (!ok || value < 100)
                return k + 1;
        }
        // The branch this SELECT heads, when the level is a compound: up to
        // the next set operator, or (the last branch) up to the ORDER BY
        // that sorts the whole.
        const bool afterOperator = isSetOperator(k - 1) || (kw(k - 1, Keyword::All) && isSetOperator(k - 2));
        int branchEnd = -1;
        int orderBy = -1;
        for (int u = after; u < e && branchEnd < 0; ++u) {
            if (isSym(u, u'('))
                u = close(u);
            else if (isSetOperator(u))
                branchEnd = u;
            else if (orderBy < 0 && kw(u, Keyword::Order) && kw(u + 1, Keyword::By))
                orderBy = u;
        }
        drop(j, after - 1);
        if (branchEnd >= 0 || afterOperator) {
            if (!percent)
                branches.push_back({k, (branchEnd >= 0 ? branchEnd : (orderBy >= 0 ? orderBy : e)) - 1, count});
            return after;
        }
        if (!percent)
            limit = count;
        hadTop = true;
        return after;
    }

    // --- expressions ------------------------------------------------------

    bool isAdditive(int k) const
    {
        const char16_t c = code(k).sym;
        return c == u'+' || c == u'-' || c == u'&' || c == u'|' || c == u'^';
    }

    bool isMultiplicative(int k) const
    {
        const char16_t c = code(k).sym;
        return c == u'*' || c == u'/' || c == u'%';
    }

    // additive := term (op term)*, left-associative. Each binary + becomes
    // tsql_add(left, right) unless both sides are numeric literals. A date
    // plus or minus a number stays a date.
    int expression(int k, int e, Operand &out)
    {
        const int start = k;
        k = term(k, e, out);
        while (k + 1 < e && !dropped(k) && isAdditive(k) && startsOperand(k + 1)) {
            const int op = k;
            const QChar sign = m_text[posOf(op)];
            Operand right;
            k = term(k + 1, e, right);
            if (sign == u'+' && !(out.numeric && right.numeric)) {
                insert(posOf(start), QStringLiteral("tsql_add("), kOpen);
                replace(posOf(op), 1, QStringLiteral(","));
                insert(endOf(k - 1), QStringLiteral(")"), kClose);
            }
            Operand sum;
            sum.numeric = out.numeric && right.numeric;
            if (sign == u'+' || sign == u'-')
                sum.kind = dates::dominant(kindOf(out), kindOf(right));
            out = sum;
        }
        out.first = start;
        out.last = k - 1;
        return k;
    }

    int term(int k, int e, Operand &out)
    {
        const int start = k;
        k = factor(k, e, out);
        while (k + 1 < e && !dropped(k) && isMultiplicative(k) && startsOperand(k + 1)) {
            Operand more;
            k = factor(k + 1, e, more);
            Operand product;
            product.numeric = out.numeric && more.numeric;
            out = product;
        }
        out.first = start;
        out.last = k - 1;
        return k;
    }

    int factor(int k, int e, Operand &out)
    {
        const int start = k;
        while (tk(k).type == TokenType::Symbol && !isSym(k, u'(') && !isSym(k, u'?') && k + 1 < e
               && startsOperand(k + 1))
            ++k; // unary - + ~
        const bool hasSign = k > start;
        k = primary(k, e, out);
        if (hasSign) { // a signed operand is no literal of its own
            Operand signed_;
            signed_.numeric = out.numeric;
            out = signed_;
        }
        out.first = start;
        out.last = k - 1;
        return k;
    }

    int primary(int k, int e, Operand &out)
    {
        out = Operand();
        out.first = k;
        out.last = k;
        const Token &t = tk(k);
        switch (t.type) {
        case TokenType::Number:
            out.numeric = true;
            return k + 1;
        case TokenType::String:
        case TokenType::NString:
            out.literal = k;
            return k + 1;
        case TokenType::Variable:
            if (t.len == 10 && m_text.mid(t.pos + 2, 8).compare(u"IDENTITY", Qt::CaseInsensitive) == 0
                && m_text[t.pos + 1] == u'@')
                replace(t.pos, t.len, QStringLiteral("last_insert_rowid()"));
            return k + 1;
        case TokenType::Symbol:
            if (isSym(k, u'(')) {
                const int c = std::min(close(k), e);
                range(k + 1, c, &out);
                out.first = k;
                out.last = std::min(c, m_n - 1);
                return std::min(c + 1, e);
            }
            if (isSym(k, u'?'))
                out.param = k;
            return k + 1;
        default:
            break;
        }
        if (kw(k, Keyword::Case)) {
            const int end = caseEnd(k, e);
            caseOf(k, end, out);
            out.first = k;
            out.last = std::min(end, m_n - 1);
            return std::min(end + 1, e);
        }
        if (kw(k, Keyword::Null)) {
            out.null = true;
            return k + 1;
        }
        return name(k, e, out);
    }

    // A name with its qualifiers (a.b.c, [x].y): a column, or a function
    // call when "(" follows.
    int name(int k, int e, Operand &out)
    {
        out = Operand();
        if (kw(k, Keyword::Dbo) && k + 2 < e && isSym(k + 1, u'.') && isNamePart(k + 2)) {
            (*m_dropped)[size_t(k)] = 1;
            (*m_dropped)[size_t(k + 1)] = 1;
            replace(posOf(k), endOf(k + 1) - posOf(k), QString());
            k += 2;
        }
        const int first = k;
        int last = k;
        quoteTemp(k);
        ++k;
        while (k + 1 < e && isSym(k, u'.') && (isNamePart(k + 1) || isSym(k + 1, u'*'))) {
            last = k + 1;
            quoteTemp(last);
            k += 2;
        }
        if (k < e && isSym(k, u'(') && tk(last).type == TokenType::Word)
            return call(first, last, k, e, out);
        out.first = first;
        out.last = last;
        if (!isSym(last, u'*') && !kw(first - 1, Keyword::As)) {
            out.column = last;
            out.qualifier = last > first ? last - 2 : -1;
            out.scope = m_scope;
            out.resolved = false;
        }
        return k;
    }

    void quoteTemp(int k)
    {
        const Token &t = tk(k);
        if (t.type == TokenType::Word && m_text[t.pos] == u'#')
            replace(t.pos, t.len, join(u"\"", textOf(k), u"\""));
    }

    bool named(int k, const char *name) const { return textOf(k).compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

    // The arguments of a call from..c, each as an operand.
    using Arguments = QVarLengthArray<Operand, 4>;
    void argumentsOf(int from, int c, Arguments &out)
    {
        for (int a = from; a < c;) {
            const int next = scan(a, c, [this](int j) { return isSym(j, u','); });
            Operand value;
            operandOf(a, next, value);
            out.append(value);
            a = next + 1;
        }
    }

    int call(int first, int nameTok, int open, int e, Operand &out)
    {
        const int c = std::min(close(open), e);
        const int after = std::min(c + 1, e);
        out = Operand();
        out.first = first;
        out.last = std::min(c, m_n - 1);
        if (c < m_n && isHintGroup(open)) { // old-style table hint: t (NOLOCK)
            drop(open, c);
            out.last = nameTok;
            return after;
        }
        const Token &n = tk(nameTok);
        switch (funcOf(nameTok)) {
        case Func::IsNull: {
            replace(n.pos, n.len, QStringLiteral("tsql_isnull"));
            // the replacement takes the checked value's type
            Arguments args;
            argumentsOf(open + 1, c, args);
            if (!args.isEmpty()) {
                out.kind = kindOf(args[0]);
                for (qsizetype i = 1; i < args.size(); ++i)
                    pin(args[i], out.kind);
            }
            return after;
        }
        case Func::Left:
            replace(n.pos, n.len, QStringLiteral("tsql_left"));
            break;
        case Func::Right:
            replace(n.pos, n.len, QStringLiteral("tsql_right"));
            break;
        case Func::Convert: {
            const int comma = topLevel(open + 1, c, u',');
            if (comma > open + 1) {
                const QString type = typeText(open + 1, comma - 1);
                out.kind = dates::kindOfType(type);
                quoteRange(open + 1, comma - 1, type);
                // Without a style the value is read as the date format says.
                if (topLevel(comma + 1, c, u',') < 0) {
                    Operand value;
                    operandOf(comma + 1, c, value);
                    pin(value, out.kind);
                } else {
                    range(comma + 1, c);
                }
                return after;
            }
            break;
        }
        case Func::Cast: {
            const int as = topLevelKeyword(open + 1, c, Keyword::As);
            if (as > open + 1 && as + 1 < c) {
                replace(n.pos, n.len, QStringLiteral("convert"));
                const QString type = typeText(as + 1, c - 1);
                out.kind = dates::kindOfType(type);
                insert(endOf(open), literalOf(type) + QStringLiteral(", "), kOpen);
                Operand value;
                operandOf(open + 1, as, value);
                pin(value, out.kind);
                replace(endOf(as - 1), endOf(c - 1) - endOf(as - 1), QString());
                return after;
            }
            break;
        }
        case Func::DatePartFirst:
            if (open + 2 < c && tk(open + 1).type == TokenType::Word && isSym(open + 2, u',')) {
                quoteRange(open + 1, open + 1, textOf(open + 1).toString());
                if (kw(nameTok, Keyword::Dateadd)) {
                    // the date of DATEADD: a text reads as datetime; the
                    // result has the date's type
                    Arguments args;
                    argumentsOf(open + 3, c, args);
                    out.kind = Kind::DateTime;
                    if (args.size() == 2) {
                        pin(args[1], Kind::DateTime);
                        if (kindOf(args[1]) != Kind::None)
                            out.kind = args[1].kind;
                    }
                } else {
                    range(open + 3, c);
                }
                return after;
            }
            break;
        case Func::Other:
            if (named(nameTok, "COALESCE") || named(nameTok, "NULLIF") || named(nameTok, "MAX")
                || named(nameTok, "MIN") || named(nameTok, "FN_SOLO_FECHA")) {
                Arguments args;
                argumentsOf(open + 1, c, args);
                if (args.isEmpty())
                    return after;
                if (named(nameTok, "COALESCE")) { // the highest type of all
                    for (Operand &a : args)
                        out.kind = dates::dominant(out.kind, kindOf(a));
                } else if (named(nameTok, "FN_SOLO_FECHA")) {
                    out.kind = Kind::DateTime;
                } else {
                    out.kind = kindOf(args[0]);
                }
                for (const Operand &a : args)
                    pin(a, out.kind);
                return after;
            }
            if (named(nameTok, "GETDATE"))
                out.kind = Kind::DateTime;
            break;
        }
        range(open + 1, c);
        return after;
    }

    // Tokens from..to become one literal of `text` (a type or a date part).
    void quoteRange(int from, int to, const QString &text)
    {
        replace(posOf(from), endOf(to) - posOf(from), literalOf(text));
        for (int k = from; k <= to; ++k)
            (*m_dropped)[size_t(k)] = 1;
    }

    // A type or a date part as its tokens from..to name it: comments left
    // out, brackets taken off, a blank only between two names.
    QString typeText(int from, int to) const
    {
        QString out;
        bool lastName = false;
        for (int k = from; k <= to; ++k) {
            const bool name = isNamePart(k);
            if (name && lastName)
                out.append(u' ');
            out.append(name ? unquoted(k) : textOf(k));
            lastName = name;
        }
        return out;
    }

    static QString literalOf(QString text)
    {
        text.replace(u'\'', QStringLiteral("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }

    int topLevel(int b, int e, char16_t sym) const
    {
        const int at = scan(b, e, [this, sym](int k) { return isSym(k, sym); });
        return at < e ? at : -1;
    }

    int topLevelKeyword(int b, int e, Keyword word) const
    {
        const int at = scan(b, e, [this, word](int k) { return kw(k, word); });
        return at < e ? at : -1;
    }

    // The END that closes the CASE at k (e when there is none).
    int caseEnd(int k, int e) const { return std::min((*m_caseEnd)[size_t(k)], e); }

    // CASE [x] WHEN a THEN r ... [ELSE r] END from k to its END: the result
    // has the highest type of the results, and a text result reads as it;
    // a simple CASE compares x with each WHEN.
    void caseOf(int k, int end, Operand &out)
    {
        QVarLengthArray<int, 16> marks; // this CASE's own WHEN, THEN, ELSE
        for (int j = k + 1; j < end; ++j) {
            if (isSym(j, u'('))
                j = std::min(close(j), end);
            else if (kw(j, Keyword::Case))
                j = caseEnd(j, end);
            else if (kw(j, Keyword::When) || kw(j, Keyword::Then) || kw(j, Keyword::Else))
                marks.append(j);
        }
        marks.append(end);
        Operand input;
        const bool simple = marks.front() > k + 1;
        if (simple)
            operandOf(k + 1, marks.front(), input);
        QVarLengthArray<Operand, 8> results;
        for (qsizetype m = 0; m + 1 < marks.size(); ++m) {
            const int from = marks[m] + 1;
            const int to = marks[m + 1];
            Operand part;
            if (kw(marks[m], Keyword::When) && !simple) {
                range(from, to); // a condition
            } else {
                operandOf(from, to, part);
                if (kw(marks[m], Keyword::When))
                    meet(input, part);
                else
                    results.append(part);
            }
        }
        for (Operand &r : results)
            out.kind = dates::dominant(out.kind, kindOf(r));
        for (const Operand &r : results)
            pin(r, out.kind);
    }

    // --- literals ---------------------------------------------------------

    // Each text literal as what it meets: a date, or the text it is.
    void finishLiterals()
    {
        for (int k = 0; k < m_n; ++k) {
            if (isText(k) && !dropped(k))
                literal(k);
        }
    }

    // A literal meeting a date type: its stored text, or a call that raises
    // SQL Server's error for it.
    void dateLiteral(int k, Kind kind, QStringView inside)
    {
        const Token &t = tk(k);
        dates::DateTime dt;
        if (dates::readAs(kind, inside, dt) == dates::Reading::Date) {
            char iso[dates::kIsoMax + 2];
            iso[0] = '\'';
            const int n = dates::formatIso(dt, iso + 1);
            iso[n + 1] = '\'';
            replace(t.pos, t.len, QString::fromLatin1(iso, n + 2));
            return;
        }
        const bool national = t.type == TokenType::NString;
        QString call = QStringLiteral("tsql_date(");
        call.append(m_text.mid(national ? t.pos + 1 : t.pos, national ? t.len - 1 : t.len));
        call.append(QStringLiteral(", '")).append(QLatin1String(dates::typeName(kind))).append(u'\'');
        if (national)
            call.append(QStringLiteral(", 'nvarchar'"));
        call.append(u')');
        replace(t.pos, t.len, call);
    }

    void literal(int k)
    {
        const Token &t = tk(k);
        const int prefix = t.type == TokenType::NString ? 2 : 1;
        const bool closed = t.len > prefix && m_text[t.end() - 1] == u'\'';
        const int from = t.pos + prefix;
        const int to = closed ? t.end() - 1 : t.end();

        if (closed && dateTarget(k) != Kind::None) {
            dateLiteral(k, dateTarget(k), m_text.mid(from, to - from));
            return;
        }
        // N'b' right after 'a' stays a literal of its own.
        if (prefix == 2)
            replace(t.pos, 1, t.pos > 0 && m_text[t.pos - 1] == u'\'' ? QStringLiteral(" ") : QString());

        if (!isComparison(k - 1) && !isComparison(k + 1))
            return;
        const int length = to - from;
        bool letters = length > 0 && m_text[to - 1] == u' ';
        for (int i = from; i < to && !letters; ++i)
            letters = m_text[i].isLetter();
        if (!letters)
            return;
        // A word glued to the literal ('FC'AND) stays a word of its own.
        const bool pegado = t.end() < m_text.size()
            && (m_text[t.end()].isLetterOrNumber() || m_text[t.end()] == u'_');
        insert(t.end(), pegado ? QStringLiteral(" COLLATE CI_AS ") : QStringLiteral(" COLLATE CI_AS"), kCollate);
    }

    const QString &m_src;
    QStringView m_text;
    std::vector<Token> *m_tok = nullptr;
    std::vector<int> *m_sig = nullptr;
    std::vector<int> *m_close = nullptr;
    std::vector<Code> *m_codes = nullptr;
    std::vector<int> *m_caseEnd = nullptr;
    // Groups and CASEs nest deeper than the rewrite follows.
    bool m_tooDeep = false;
    std::vector<char> *m_dropped = nullptr;
    std::vector<Edit> *m_edits = nullptr;
    int m_n = 0;
    std::vector<Kind> *m_dateTarget = nullptr;
    std::vector<Source> *m_sources = nullptr;
    std::vector<Scope> *m_scopes = nullptr;
    std::vector<Item> *m_items = nullptr;
    std::vector<int> *m_firstItem = nullptr; // by SELECT token: its first item, or -1
    std::vector<int> *m_lastItem = nullptr;
    int m_scope = -1;
    const InsertColumns &m_insertColumns;
    const Catalog &m_catalog;
    bool m_columnsAdded = false;
    std::vector<Kind> m_valueKinds;
    std::vector<int> m_params; // the "?" tokens, in order
    std::vector<Kind> m_paramKinds;
    QString m_prelude;
};

} // namespace

const CatalogColumn *CatalogTable::find(QStringView name) const
{
    for (const CatalogColumn &c : columns) {
        if (sameName(c.name, name))
            return &c;
    }
    return nullptr;
}

Rewrite rewriteStatement(const QString &tsql, const InsertColumns &insertColumns, const Catalog &catalog)
{
    return Rewriter(tsql, insertColumns, catalog).run();
}

Rewrite rewriteStatement(const QString &tsql, const InsertColumns &insertColumns, const std::vector<tsql::Token> &tokens,
                         const Catalog &catalog)
{
    return Rewriter(tsql, insertColumns, catalog, &tokens).run();
}

} // namespace ado::sqlite

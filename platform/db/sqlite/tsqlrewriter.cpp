#include "platform/db/sqlite/tsqlrewriter.h"

#include "platform/db/tsqldates.h"
#include "platform/db/tsqllexer.h"

#include <algorithm>
#include <vector>

namespace ado::sqlite {

namespace {

using tsql::Keyword;
using tsql::Token;
using tsql::TokenType;

enum class Func { Other, IsNull, Left, Right, Convert, Cast, DatePartFirst };

struct Edit
{
    int pos;
    int del;
    unsigned char prio; // order of edits at one position: closers, openers, replacements
    QString text;
};

enum : unsigned char { kClose = 0, kOpen = 1, kReplace = 2 };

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

class Rewriter
{
public:
    Rewriter(const QString &sql, const InsertColumns &insertColumns, const DateColumns &dateColumns,
             const std::vector<Token> *given = nullptr)
        : m_src(sql)
        , m_text(sql)
        , m_insertColumns(insertColumns)
        , m_dateColumns(dateColumns)
    {
        static thread_local std::vector<Token> tokens;
        static thread_local std::vector<int> sig;
        static thread_local std::vector<int> close;
        static thread_local std::vector<char> dropped;
        static thread_local std::vector<dates::Kind> dateTarget;
        static thread_local std::vector<Edit> edits;
        m_tok = &tokens;
        m_sig = &sig;
        m_close = &close;
        m_dropped = &dropped;
        m_dateTarget = &dateTarget;
        m_edits = &edits;
        edits.clear();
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
        close.assign(size_t(m_n), -1);
        dropped.assign(size_t(m_n), 0);
        dateTarget.assign(size_t(m_n), dates::Kind::None);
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
            }
        }
        for (int k : stack)
            (isSym(k, u'(') ? close : caseEnd)[size_t(k)] = m_n; // left open: runs to the end
        m_tooDeep = deepest > kMaxNesting;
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
                    statement(body, m_n);
                sortEdits();
                r.kind = negated ? Rewrite::Kind::IfNotExists : Rewrite::Kind::IfExists;
                r.condition = apply(endOf(g), c < m_n ? posOf(c) : int(m_src.size()));
                if (body < m_n)
                    r.sql = apply(posOf(body), int(m_src.size()));
                r.columnsAdded = m_columnsAdded;
                r.valueKinds = std::move(m_valueKinds);
                return r;
            }
        }
        statement(0, m_n);
        if (edits().empty()) {
            r.sql = m_src;
        } else {
            sortEdits();
            r.sql = apply(0, int(m_src.size()));
        }
        r.columnsAdded = m_columnsAdded;
        r.valueKinds = std::move(m_valueKinds);
        return r;
    }

private:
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
    dates::Kind &dateTarget(int k) { return (*m_dateTarget)[size_t(k)]; }
    std::vector<Edit> &edits() { return *m_edits; }
    QStringView textOf(int k) const { return m_text.mid(tk(k).pos, tk(k).len); }

    bool kw(int k, Keyword word) const { return k >= 0 && k < m_n && tk(k).is(word); }

    bool isSym(int k, char16_t c) const
    {
        const Token &t = tk(k);
        return t.type == TokenType::Symbol && t.len == 1 && m_text[t.pos] == c;
    }

    bool isComparison(int k) const
    {
        if (k < 0 || k >= m_n)
            return false;
        const Token &t = tk(k);
        if (t.type != TokenType::Symbol)
            return false;
        const QChar c = m_text[t.pos];
        if (t.len == 2)
            return true; // <> != <= >= !< !>
        return c == u'=' || c == u'<' || c == u'>';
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
        if (k >= m_n)
            return false;
        const TokenType t = tk(k).type;
        return t == TokenType::Word || t == TokenType::Bracketed || t == TokenType::Quoted;
    }

    bool startsOperand(int k) const
    {
        if (k >= m_n || dropped(k))
            return false;
        const Token &t = tk(k);
        switch (t.type) {
        case TokenType::String:
        case TokenType::NString:
        case TokenType::Number:
        case TokenType::Bracketed:
        case TokenType::Quoted:
        case TokenType::Variable:
            return true;
        case TokenType::Symbol: {
            if (t.len != 1)
                return false;
            const QChar c = m_text[t.pos];
            return c == u'(' || c == u'-' || c == u'+' || c == u'~';
        }
        case TokenType::Word:
            if (!t.has(tsql::Reserved))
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

    void statement(int b, int e)
    {
        if (kw(b, Keyword::Delete) && b + 1 < e) {
            const int k = b + 1;
            if (isNamePart(k) && !kw(k, Keyword::From) && !kw(k, Keyword::Top))
                insert(posOf(k), QStringLiteral("FROM "), kOpen);
        } else if (kw(b, Keyword::Select)) {
            selectInto(b, e);
        } else if (kw(b, Keyword::Alter) && kw(b + 1, Keyword::Table)) {
            alterAdd(b, e);
        } else if (kw(b, Keyword::Insert)) {
            QString added;
            if (m_insertColumns)
                added = insertColumnList(b, e);
            if (m_dateColumns)
                insertedDates(b, e, added);
        }
        range(b, e);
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

    // INSERT [INTO] t (columns) VALUES (...)[, (...)]: each value that is a
    // text literal takes the date type of its column; `added` is the column
    // list the rewrite gave a statement without one.
    void insertedDates(int b, int e, const QString &added)
    {
        thread_local std::vector<dates::Kind> kinds;
        kinds.clear();
        int k = b + 1;
        while (k < e && !kw(k, Keyword::Values) && !isSym(k, u'('))
            ++k;
        if (k < e && isSym(k, u'(')) {
            if (kw(k + 1, Keyword::Select))
                return;
            const int c = std::min(close(k), e);
            for (int j = k + 1; j < c; j += 2) {
                if (!isNamePart(j) || (j + 1 < c && !isSym(j + 1, u',')))
                    return; // not a plain list of names
                kinds.push_back(m_dateColumns(unquoted(j)));
            }
            k = c + 1;
        } else {
            // ("A", "B"): each name between its quotes.
            const QStringView list = QStringView(added).mid(1, added.size() - 2);
            for (qsizetype from = 0; from < list.size();) {
                qsizetype comma = list.indexOf(u',', from);
                if (comma < 0)
                    comma = list.size();
                const QStringView name = list.mid(from, comma - from).trimmed();
                kinds.push_back(name.size() >= 2 ? m_dateColumns(name.mid(1, name.size() - 2)) : dates::Kind::None);
                from = comma + 1;
            }
        }
        if (!kw(k, Keyword::Values)
            || std::all_of(kinds.begin(), kinds.end(), [](dates::Kind d) { return d == dates::Kind::None; }))
            return;
        bool first = true;
        for (int row = k + 1; row < e && isSym(row, u'('); row = close(row) + 2) {
            const int c = std::min(close(row), e);
            size_t index = 0;
            int item = row + 1;
            while (item < c && index < kinds.size()) {
                const int next = topLevelOr(item, c, u',');
                const TokenType type = tk(item).type;
                if (next == item + 1 && (type == TokenType::String || type == TokenType::NString))
                    dateTarget(item) = kinds[index];
                ++index;
                item = next + 1;
            }
            if (first)
                m_valueKinds.assign(kinds.begin(), kinds.end());
            first = false;
            if (c + 1 >= e || !isSym(c + 1, u','))
                break;
        }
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

    // SELECT ... INTO t FROM ... -> CREATE TABLE t AS SELECT ... FROM ...
    void selectInto(int b, int e)
    {
        for (int k = b + 1; k < e; ++k) {
            if (isSym(k, u'(')) {
                k = close(k);
                continue;
            }
            if (kw(k, Keyword::From) || kw(k, Keyword::Union))
                return;
            if (!kw(k, Keyword::Into))
                continue;
            int first = k + 1;
            if (kw(first, Keyword::Dbo) && first + 2 < e && isSym(first + 1, u'.'))
                first += 2;
            if (first >= e || !isNamePart(first))
                return;
            int last = first;
            while (last + 2 < e && isSym(last + 1, u'.') && isNamePart(last + 2))
                last += 2;
            const QStringView target = m_text.mid(posOf(first), endOf(last) - posOf(first));
            const QString head = target.startsWith(u'#')
                ? join(u"CREATE TEMP TABLE \"", target, u"\" AS ")
                : join(u"CREATE TABLE ", target, u" AS ");
            insert(posOf(b), head, kOpen);
            drop(k, last);
            return;
        }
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

    // --- one level of a statement or group --------------------------------

    // A TOP of one SELECT of a compound (UNION, EXCEPT, INTERSECT): that
    // SELECT alone is limited, as a sub-query of its own.
    struct BranchLimit
    {
        int select;
        int last; // the branch's last token
        QString count;
    };

    void range(int b, int e)
    {
        QString limit;
        bool hadTop = false;
        thread_local std::vector<BranchLimit> branchesAll;
        const size_t branchesFrom = branchesAll.size();
        int k = b;
        while (k < e) {
            if (dropped(k)) {
                ++k;
                continue;
            }
            if (startsOperand(k)) {
                k = expression(k, e);
                continue;
            }
            if (kw(k, Keyword::Select)) {
                k = selectHead(k, e, limit, hadTop, branchesAll);
                continue;
            }
            if (kw(k, Keyword::With) && k + 1 < e && isSym(k + 1, u'(') && isHintGroup(k + 1)) {
                const int c = std::min(close(k + 1), e - 1);
                drop(k, c);
                k = c + 1;
                continue;
            }
            ++k;
        }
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
        const Token &t = tk(k);
        if (t.type != TokenType::Symbol || t.len != 1)
            return false;
        const QChar c = m_text[t.pos];
        return c == u'+' || c == u'-' || c == u'&' || c == u'|' || c == u'^';
    }

    bool isMultiplicative(int k) const
    {
        const Token &t = tk(k);
        if (t.type != TokenType::Symbol || t.len != 1)
            return false;
        const QChar c = m_text[t.pos];
        return c == u'*' || c == u'/' || c == u'%';
    }

    // additive := term (op term)*, left-associative. Each binary + becomes
    // tsql_add(left, right) unless both sides are numeric literals.
    int expression(int k, int e)
    {
        const int start = k;
        bool leftNumeric = false;
        k = term(k, e, leftNumeric);
        while (k + 1 < e && !dropped(k) && isAdditive(k) && startsOperand(k + 1)) {
            const int op = k;
            bool rightNumeric = false;
            k = term(k + 1, e, rightNumeric);
            if (m_text[posOf(op)] == u'+' && !(leftNumeric && rightNumeric)) {
                insert(posOf(start), QStringLiteral("tsql_add("), kOpen);
                replace(posOf(op), 1, QStringLiteral(","));
                insert(endOf(k - 1), QStringLiteral(")"), kClose);
            }
            leftNumeric = leftNumeric && rightNumeric;
        }
        return k;
    }

    int term(int k, int e, bool &numeric)
    {
        k = factor(k, e, numeric);
        while (k + 1 < e && !dropped(k) && isMultiplicative(k) && startsOperand(k + 1)) {
            bool more = false;
            k = factor(k + 1, e, more);
            numeric = numeric && more;
        }
        return k;
    }

    int factor(int k, int e, bool &numeric)
    {
        while (tk(k).type == TokenType::Symbol && !isSym(k, u'(') && k + 1 < e && startsOperand(k + 1))
            ++k; // unary - + ~
        return primary(k, e, numeric);
    }

    int primary(int k, int e, bool &numeric)
    {
        numeric = false;
        const Token &t = tk(k);
        switch (t.type) {
        case TokenType::Number:
            numeric = true;
            return k + 1;
        case TokenType::String:
        case TokenType::NString:
            literal(k);
            return k + 1;
        case TokenType::Variable:
            if (t.len == 10 && m_text.mid(t.pos + 2, 8).compare(u"IDENTITY", Qt::CaseInsensitive) == 0
                && m_text[t.pos + 1] == u'@')
                replace(t.pos, t.len, QStringLiteral("last_insert_rowid()"));
            return k + 1;
        case TokenType::Symbol:
            if (isSym(k, u'(')) {
                const int c = std::min(close(k), e);
                range(k + 1, c);
                return std::min(c + 1, e);
            }
            return k + 1;
        default:
            break;
        }
        if (kw(k, Keyword::Case)) {
            const int end = caseEnd(k, e);
            range(k + 1, end);
            return std::min(end + 1, e);
        }
        if (kw(k, Keyword::Null))
            return k + 1;
        return name(k, e);
    }

    // A name with its qualifiers (a.b.c, [x].y); a function call when "("
    // follows.
    int name(int k, int e)
    {
        if (kw(k, Keyword::Dbo) && k + 2 < e && isSym(k + 1, u'.') && isNamePart(k + 2)) {
            (*m_dropped)[size_t(k)] = 1;
            (*m_dropped)[size_t(k + 1)] = 1;
            replace(posOf(k), endOf(k + 1) - posOf(k), QString());
            k += 2;
        }
        int last = k;
        quoteTemp(k);
        ++k;
        while (k + 1 < e && isSym(k, u'.') && (isNamePart(k + 1) || isSym(k + 1, u'*'))) {
            last = k + 1;
            quoteTemp(last);
            k += 2;
        }
        if (k < e && isSym(k, u'(') && tk(last).type == TokenType::Word)
            return call(last, k, e);
        return k;
    }

    void quoteTemp(int k)
    {
        const Token &t = tk(k);
        if (t.type == TokenType::Word && m_text[t.pos] == u'#')
            replace(t.pos, t.len, join(u"\"", textOf(k), u"\""));
    }

    int call(int nameTok, int open, int e)
    {
        const int c = std::min(close(open), e);
        const int after = std::min(c + 1, e);
        if (c < m_n && isHintGroup(open)) { // old-style table hint: t (NOLOCK)
            drop(open, c);
            return after;
        }
        const Token &n = tk(nameTok);
        switch (funcOf(nameTok)) {
        case Func::IsNull:
            replace(n.pos, n.len, QStringLiteral("tsql_isnull"));
            break;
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
                // Without a style the value is read as the date format says.
                if (comma + 2 == c)
                    convertedLiteral(comma + 1, type);
                quoteRange(open + 1, comma - 1, type);
                range(comma + 1, c);
                return after;
            }
            break;
        }
        case Func::Cast: {
            const int as = topLevelKeyword(open + 1, c, Keyword::As);
            if (as > open + 1 && as + 1 < c) {
                replace(n.pos, n.len, QStringLiteral("convert"));
                const QString type = typeText(as + 1, c - 1);
                insert(endOf(open), literalOf(type) + QStringLiteral(", "), kOpen);
                if (as == open + 2)
                    convertedLiteral(open + 1, type);
                range(open + 1, as);
                replace(endOf(as - 1), endOf(c - 1) - endOf(as - 1), QString());
                return after;
            }
            break;
        }
        case Func::DatePartFirst:
            if (open + 2 < c && tk(open + 1).type == TokenType::Word && isSym(open + 2, u',')) {
                quoteRange(open + 1, open + 1, textOf(open + 1).toString());
                range(open + 3, c);
                return after;
            }
            break;
        case Func::Other:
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
        for (int k = b; k < e; ++k) {
            if (isSym(k, u'('))
                k = close(k);
            else if (isSym(k, sym))
                return k;
        }
        return -1;
    }

    // The same, e when the symbol is not there.
    int topLevelOr(int b, int e, char16_t sym) const
    {
        const int at = topLevel(b, e, sym);
        return at < 0 ? e : at;
    }

    int topLevelKeyword(int b, int e, Keyword word) const
    {
        for (int k = b; k < e; ++k) {
            if (isSym(k, u'('))
                k = close(k);
            else if (kw(k, word))
                return k;
        }
        return -1;
    }

    // The END that closes the CASE at k (e when there is none).
    int caseEnd(int k, int e) const { return std::min((*m_caseEnd)[size_t(k)], e); }

    // --- literals ---------------------------------------------------------

    // A text literal at k that CONVERT or CAST turn into `type`.
    void convertedLiteral(int k, QStringView type)
    {
        const TokenType t = tk(k).type;
        if (t == TokenType::String || t == TokenType::NString)
            dateTarget(k) = dates::kindOfType(type);
    }

    // The last part of the column name that ends at k, or -1 when the tokens
    // there are no column name.
    int columnAt(int k) const
    {
        if (k < 0 || !isNamePart(k))
            return -1;
        const Token &t = tk(k);
        if (t.type == TokenType::Word && (t.has(tsql::Reserved) || m_text[t.pos] == u'#'))
            return -1;
        return k;
    }

    // The column name that starts at k (a.b.c: the c), or -1.
    int columnFrom(int k) const
    {
        if (columnAt(k) < 0)
            return -1;
        while (k + 2 < m_n && isSym(k + 1, u'.') && isNamePart(k + 2))
            k += 2;
        if (k + 1 < m_n && isSym(k + 1, u'('))
            return -1; // a function
        return columnAt(k);
    }

    // The column before a NOT that may stand at k.
    int columnBeforeNot(int k) const { return kw(k, Keyword::Not) ? columnAt(k - 1) : columnAt(k); }

    dates::Kind dateColumn(int k) const { return k < 0 ? dates::Kind::None : m_dateColumns(unquoted(k)); }

    // The date type a text literal at k meets: a date column it is compared
    // with, set to, or matched against by BETWEEN or IN, or what it is
    // converted or inserted into.
    dates::Kind dateTargetOf(int k)
    {
        if (dateTarget(k) != dates::Kind::None || !m_dateColumns)
            return dateTarget(k);
        if (isComparison(k - 1))
            return dateColumn(columnAt(k - 2));
        if (isComparison(k + 1))
            return dateColumn(columnFrom(k + 2));
        if (kw(k - 1, Keyword::Between))
            return dateColumn(columnBeforeNot(k - 2));
        if (kw(k - 1, Keyword::And) && k >= 3
            && (tk(k - 2).type == TokenType::String || tk(k - 2).type == TokenType::NString)
            && kw(k - 3, Keyword::Between))
            return dateColumn(columnBeforeNot(k - 4));
        if (k >= 2 && isSym(k - 1, u'(') && kw(k - 2, Keyword::In)) {
            // The first item of an IN list: every literal item takes the type.
            const dates::Kind kind = dateColumn(columnBeforeNot(k - 3));
            if (kind == dates::Kind::None)
                return kind;
            const int c = std::min(close(k - 1), m_n);
            for (int item = k; item < c;) {
                const int next = topLevelOr(item, c, u',');
                const TokenType type = tk(item).type;
                if (next == item + 1 && (type == TokenType::String || type == TokenType::NString))
                    dateTarget(item) = kind;
                item = next + 1;
            }
            return kind;
        }
        return dates::Kind::None;
    }

    // A literal meeting a date type: its ISO text, or a call that raises
    // SQL Server's error for it.
    void dateLiteral(int k, dates::Kind kind, QStringView inside)
    {
        const Token &t = tk(k);
        dates::DateTime dt;
        if (dates::readAs(kind, inside, dt) == dates::Reading::Date) {
            char iso[21];
            iso[0] = '\'';
            dates::formatIso(dt, iso + 1);
            iso[20] = '\'';
            replace(t.pos, t.len, QString::fromLatin1(iso, 21));
            return;
        }
        static const char *const kTypes[] = {"", "datetime", "smalldatetime", "date", "datetime2"};
        const bool national = t.type == TokenType::NString;
        QString call = QStringLiteral("tsql_date(");
        call.append(m_text.mid(national ? t.pos + 1 : t.pos, national ? t.len - 1 : t.len));
        call.append(QStringLiteral(", '")).append(QLatin1String(kTypes[int(kind)])).append(u'\'');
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

        if (closed) {
            const dates::Kind kind = dateTargetOf(k);
            if (kind != dates::Kind::None) {
                dateLiteral(k, kind, m_text.mid(from, to - from));
                return;
            }
        }

        // Regional short date -> ISO text with the time (not a LIKE pattern).
        const int length = to - from;
        char iso[21];
        if (closed && !kw(k - 1, Keyword::Like) && regionalDateAsIso(m_text.mid(from, length), iso + 1)) {
            iso[0] = '\'';
            iso[20] = '\'';
            replace(t.pos, t.len, QString::fromLatin1(iso, 21));
            return;
        }
        // N'b' right after 'a' stays a literal of its own.
        if (prefix == 2)
            replace(t.pos, 1, t.pos > 0 && m_text[t.pos - 1] == u'\'' ? QStringLiteral(" ") : QString());

        if (!isComparison(k - 1) && !isComparison(k + 1))
            return;
        bool letters = length > 0 && m_text[to - 1] == u' ';
        for (int i = from; i < to && !letters; ++i)
            letters = m_text[i].isLetter();
        if (!letters)
            return;
        // A word glued to the literal ('FC'AND) stays a word of its own.
        const bool pegado = t.end() < m_text.size()
            && (m_text[t.end()].isLetterOrNumber() || m_text[t.end()] == u'_');
        insert(t.end(), pegado ? QStringLiteral(" COLLATE CI_AS ") : QStringLiteral(" COLLATE CI_AS"), kClose);
    }

    const QString &m_src;
    QStringView m_text;
    std::vector<Token> *m_tok = nullptr;
    std::vector<int> *m_sig = nullptr;
    std::vector<int> *m_close = nullptr;
    std::vector<int> *m_caseEnd = nullptr;
    // Groups and CASEs nest deeper than the rewrite follows.
    bool m_tooDeep = false;
    std::vector<char> *m_dropped = nullptr;
    std::vector<Edit> *m_edits = nullptr;
    int m_n = 0;
    std::vector<dates::Kind> *m_dateTarget = nullptr;
    const InsertColumns &m_insertColumns;
    const DateColumns &m_dateColumns;
    bool m_columnsAdded = false;
    std::vector<dates::Kind> m_valueKinds;
};

} // namespace

bool regionalDateAsIso(QStringView text, char *iso)
{
    const qsizetype length = text.size();
    if (length < 6 || length > 19 || !text.front().isDigit())
        return false;
    char buf[19];
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            return false;
        buf[i] = char(c);
    }
    dates::DateTime dt;
    if (!dates::parseRegional(std::string_view(buf, size_t(length)), dt))
        return false;
    dates::formatIso(dt, iso);
    return true;
}

Rewrite rewriteStatement(const QString &tsql, const InsertColumns &insertColumns, const DateColumns &dateColumns)
{
    return Rewriter(tsql, insertColumns, dateColumns).run();
}

Rewrite rewriteStatement(const QString &tsql, const InsertColumns &insertColumns, const std::vector<tsql::Token> &tokens,
                         const DateColumns &dateColumns)
{
    return Rewriter(tsql, insertColumns, dateColumns, &tokens).run();
}

} // namespace ado::sqlite

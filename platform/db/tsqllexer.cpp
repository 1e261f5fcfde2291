#include "platform/db/tsqllexer.h"

#include <QtGlobal>

#include <array>
#include <cstring>

namespace ado::tsql {

namespace {

struct KeywordEntry
{
    const char *name;
    Keyword keyword;
    unsigned char flags;
};

constexpr unsigned char R = Reserved;
constexpr unsigned char S = StatementStart;
constexpr unsigned char C = Continuation;

constexpr KeywordEntry kKeywords[] = {
    {"ADD", Keyword::Add, R | C},
    {"ALL", Keyword::All, R | C},
    {"ALTER", Keyword::Alter, R | S},
    {"AND", Keyword::And, R | C},
    {"APPLY", Keyword::Apply, R},
    {"AS", Keyword::As, R | C},
    {"ASC", Keyword::Asc, R},
    {"BEGIN", Keyword::Begin, R | S},
    {"BETWEEN", Keyword::Between, R | C},
    {"BREAK", Keyword::Break, S},
    {"BY", Keyword::By, R | C},
    {"CASE", Keyword::Case, 0},
    {"CATCH", Keyword::Catch, R},
    {"COLLATE", Keyword::Collate, R},
    {"COMMIT", Keyword::Commit, R | S},
    {"CONSTRAINT", Keyword::Constraint, R},
    {"CONTINUE", Keyword::Continue, S},
    {"CREATE", Keyword::Create, R | S},
    {"CROSS", Keyword::Cross, R},
    {"DECLARE", Keyword::Declare, S},
    {"DEFAULT", Keyword::Default, R},
    {"DELETE", Keyword::Delete, R | S | C},
    {"DENY", Keyword::Deny, R | S},
    {"DESC", Keyword::Desc, R},
    {"DISTINCT", Keyword::Distinct, R | C},
    {"DISTRIBUTED", Keyword::Distributed, 0},
    {"DROP", Keyword::Drop, R | S},
    {"ELSE", Keyword::Else, R | C},
    {"END", Keyword::End, R},
    {"ESCAPE", Keyword::Escape, R},
    {"EXCEPT", Keyword::Except, R | C},
    {"EXEC", Keyword::Exec, S},
    {"EXECUTE", Keyword::Execute, S},
    {"EXISTS", Keyword::Exists, R | C},
    {"FOR", Keyword::For, R | C},
    {"FROM", Keyword::From, R | C},
    {"FULL", Keyword::Full, R},
    {"GOTO", Keyword::Goto, S},
    {"GRANT", Keyword::Grant, S},
    {"GROUP", Keyword::Group, R},
    {"HAVING", Keyword::Having, R | C},
    {"IF", Keyword::If, R | S},
    {"IN", Keyword::In, R | C},
    {"INNER", Keyword::Inner, R},
    {"INSERT", Keyword::Insert, R | S | C},
    {"INTERSECT", Keyword::Intersect, R | C},
    {"INTO", Keyword::Into, R | C},
    {"IS", Keyword::Is, R | C},
    {"JOIN", Keyword::Join, R | C},
    {"KEY", Keyword::Key, R},
    {"LEFT", Keyword::Left, R},
    {"LIKE", Keyword::Like, R | C},
    {"MERGE", Keyword::Merge, S},
    {"NOT", Keyword::Not, R | C},
    {"NULL", Keyword::Null, 0},
    {"OFFSET", Keyword::Offset, R},
    {"ON", Keyword::On, R},
    {"OPTION", Keyword::Option, R},
    {"OR", Keyword::Or, R | C},
    {"ORDER", Keyword::Order, R},
    {"OUTER", Keyword::Outer, R},
    {"OVER", Keyword::Over, R},
    {"PERCENT", Keyword::Percent, R},
    {"PIVOT", Keyword::Pivot, R},
    {"PRIMARY", Keyword::Primary, R},
    {"PRINT", Keyword::Print, S},
    {"RAISERROR", Keyword::Raiserror, S},
    {"RETURN", Keyword::Return, S},
    {"REVOKE", Keyword::Revoke, S},
    {"RIGHT", Keyword::Right, R},
    {"ROLLBACK", Keyword::Rollback, R | S},
    {"SAVE", Keyword::Save, S},
    {"SELECT", Keyword::Select, R | S | C},
    {"SET", Keyword::Set, R | S | C},
    {"TABLE", Keyword::Table, R | C},
    {"THEN", Keyword::Then, R | C},
    {"THROW", Keyword::Throw, S},
    {"TIES", Keyword::Ties, R},
    {"TOP", Keyword::Top, R | C},
    {"TRAN", Keyword::Tran, R},
    {"TRANSACTION", Keyword::Transaction, R | SessionOption},
    {"TRUNCATE", Keyword::Truncate, S},
    {"TRY", Keyword::Try, R},
    {"UNION", Keyword::Union, R | C},
    {"UNPIVOT", Keyword::Unpivot, R},
    {"UPDATE", Keyword::Update, R | S | C},
    {"USE", Keyword::Use, S},
    {"VALUES", Keyword::Values, R | C},
    {"VIEW", Keyword::View, R},
    {"WAITFOR", Keyword::Waitfor, S},
    {"WHEN", Keyword::When, R | C},
    {"WHERE", Keyword::Where, R | C},
    {"WHILE", Keyword::While, S},
    {"WITH", Keyword::With, R | C},

    {"CAST", Keyword::Cast, 0},
    {"CONVERT", Keyword::Convert, 0},
    {"DATEADD", Keyword::Dateadd, 0},
    {"DATEDIFF", Keyword::Datediff, 0},
    {"DATENAME", Keyword::Datename, 0},
    {"DATEPART", Keyword::Datepart, 0},
    {"DBO", Keyword::Dbo, 0},
    {"ISNULL", Keyword::Isnull, 0},
    {"SCOPE_IDENTITY", Keyword::ScopeIdentity, 0},

    {"HOLDLOCK", Keyword::Holdlock, TableHint},
    {"NOLOCK", Keyword::Nolock, TableHint},
    {"NOWAIT", Keyword::Nowait, TableHint},
    {"PAGLOCK", Keyword::Paglock, TableHint},
    {"READCOMMITTED", Keyword::Readcommitted, TableHint},
    {"READPAST", Keyword::Readpast, TableHint},
    {"READUNCOMMITTED", Keyword::Readuncommitted, TableHint},
    {"REPEATABLEREAD", Keyword::Repeatableread, TableHint},
    {"ROWLOCK", Keyword::Rowlock, TableHint},
    {"SERIALIZABLE", Keyword::Serializable, TableHint},
    {"TABLOCK", Keyword::Tablock, TableHint},
    {"TABLOCKX", Keyword::Tablockx, TableHint},
    {"UPDLOCK", Keyword::Updlock, TableHint},
    {"XLOCK", Keyword::Xlock, TableHint},

    {"ARITHABORT", Keyword::Arithabort, SessionOption},
    {"CONCAT_NULL_YIELDS_NULL", Keyword::ConcatNullYieldsNull, SessionOption},
    {"DATEFIRST", Keyword::Datefirst, SessionOption},
    {"DATEFORMAT", Keyword::Dateformat, SessionOption},
    {"DEADLOCK_PRIORITY", Keyword::DeadlockPriority, SessionOption},
    {"LANGUAGE", Keyword::Language, SessionOption},
    {"LOCK_TIMEOUT", Keyword::LockTimeout, SessionOption},
    {"NOCOUNT", Keyword::Nocount, SessionOption},
    {"NUMERIC_ROUNDABORT", Keyword::NumericRoundabort, SessionOption},
    {"QUOTED_IDENTIFIER", Keyword::QuotedIdentifier, SessionOption},
    {"XACT_ABORT", Keyword::XactAbort, SessionOption},

    {"CHAR", Keyword::Char, TextType},
    {"NCHAR", Keyword::Nchar, TextType},
    {"NTEXT", Keyword::Ntext, TextType},
    {"NVARCHAR", Keyword::Nvarchar, TextType},
    {"SYSNAME", Keyword::Sysname, TextType},
    {"TEXT", Keyword::Text, TextType},
    {"VARCHAR", Keyword::Varchar, TextType},
};

constexpr int kLongestKeyword = 23;

// Keywords grouped by length and first letter, so a word is compared with
// one or two candidates at most.
class KeywordIndex
{
public:
    KeywordIndex()
    {
        for (const KeywordEntry &e : kKeywords) {
            const size_t len = std::strlen(e.name);
            Bucket &b = m_buckets[len][bucketOf(e.name[0])];
            Q_ASSERT(b.count < int(std::size(b.entries)));
            b.entries[b.count++] = &e;
        }
    }

    // Whether a keyword of this length starts with this (upper-case) letter.
    bool hasCandidates(char first, int len) const { return m_buckets[size_t(len)][bucketOf(first)].count > 0; }

    const KeywordEntry *find(const char *upper, int len) const
    {
        const Bucket &b = m_buckets[size_t(len)][bucketOf(upper[0])];
        for (int i = 0; i < b.count; ++i) {
            const char *name = b.entries[i]->name;
            int k = 0;
            while (k < len && name[k] == upper[k])
                ++k;
            if (k == len)
                return b.entries[i];
        }
        return nullptr;
    }

private:
    static size_t bucketOf(char c) { return c >= 'A' && c <= 'Z' ? size_t(c - 'A') : 26; }

    struct Bucket
    {
        const KeywordEntry *entries[6] = {};
        int count = 0;
    };
    std::array<std::array<Bucket, 27>, kLongestKeyword + 1> m_buckets;
};

// Keyword and flags of the word text[pos, pos + len).
void classify(const char16_t *text, Token &token)
{
    if (token.len > kLongestKeyword)
        return;
    if (token.len == 0)
        return;
    static const KeywordIndex index;
    // Most words are names: no keyword has their length and first letter.
    char16_t first = text[token.pos];
    if (first >= 'a' && first <= 'z')
        first = char16_t(first - 32);
    if (first >= 0x80)
        return;
    if (!index.hasCandidates(char(first), token.len) && !(first == 'A' && token.len > 5))
        return;
    char upper[kLongestKeyword];
    for (int i = 0; i < token.len; ++i) {
        char16_t c = text[token.pos + i];
        if (c >= 0x80)
            return;
        if (c >= 'a' && c <= 'z')
            c = char16_t(c - 32);
        upper[i] = char(c);
    }
    if (const KeywordEntry *e = index.find(upper, token.len)) {
        token.keyword = e->keyword;
        token.flags = e->flags;
    } else if (token.len > 5 && std::memcmp(upper, "ANSI_", 5) == 0) {
        token.flags = SessionOption;
    }
}

// Character classes of ASCII, one table lookup per character.
enum : unsigned char { kSpace = 1, kWordStart = 2, kWordChar = 4, kDigit = 8 };

constexpr std::array<unsigned char, 128> makeClasses()
{
    std::array<unsigned char, 128> t{};
    for (char c : {' ', '\t', '\r', '\n', '\f', '\v'})
        t[size_t(c)] = kSpace;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[size_t(c)] = t[size_t(c + 32)] = kWordStart | kWordChar;
    for (int c = '0'; c <= '9'; ++c)
        t[size_t(c)] = kWordChar | kDigit;
    t['_'] = t['#'] = kWordStart | kWordChar;
    t['@'] = t['$'] = kWordChar;
    return t;
}

constexpr std::array<unsigned char, 128> kClasses = makeClasses();

inline bool isWordStart(char16_t c)
{
    return c < 0x80 ? (kClasses[c] & kWordStart) != 0 : QChar(c).isLetter();
}

inline bool isWordChar(char16_t c)
{
    return c < 0x80 ? (kClasses[c] & kWordChar) != 0 : QChar(c).isLetterOrNumber();
}

inline bool isDigit(char16_t c)
{
    return c < 0x80 && (kClasses[c] & kDigit) != 0;
}

inline bool isSpace(char16_t c)
{
    return c < 0x80 && (kClasses[c] & kSpace) != 0;
}

// End of a literal or name closed by `close`, where a doubled close stands
// for the character itself. `from` is just after the opening character.
int quotedEnd(const char16_t *s, int n, int from, char16_t close)
{
    int i = from;
    while (i < n) {
        if (s[i] == close) {
            if (i + 1 < n && s[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

} // namespace

void tokenize(QStringView text, std::vector<Token> &out)
{
    out.clear();
    const char16_t *s = text.utf16();
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const char16_t c = s[i];
        const int start = i;
        TokenType type;
        if (isSpace(c)) {
            while (i < n && isSpace(s[i]))
                ++i;
            type = TokenType::Space;
        } else if (c == '\'') {
            i = quotedEnd(s, n, i + 1, '\'');
            type = TokenType::String;
        } else if ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'') {
            i = quotedEnd(s, n, i + 2, '\'');
            type = TokenType::NString;
        } else if (c == '[') {
            i = quotedEnd(s, n, i + 1, ']');
            type = TokenType::Bracketed;
        } else if (c == '"') {
            i = quotedEnd(s, n, i + 1, '"');
            type = TokenType::Quoted;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\r' && s[i] != '\n')
                ++i;
            type = TokenType::Comment;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            // Block comments nest, as SQL Server reads them.
            i += 2;
            int depth = 1;
            while (i < n && depth > 0) {
                if (s[i] == '*' && i + 1 < n && s[i + 1] == '/') {
                    --depth;
                    i += 2;
                } else if (s[i] == '/' && i + 1 < n && s[i + 1] == '*') {
                    ++depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            type = TokenType::Comment;
        } else if (c == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            // a binary constant: 0x and its hex digits (none: an empty one)
            i += 2;
            while (i < n
                   && ((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'a' && s[i] <= 'f') || (s[i] >= 'A' && s[i] <= 'F')))
                ++i;
            type = TokenType::Number;
        } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(s[i + 1]))) {
            while (i < n && isDigit(s[i]))
                ++i;
            if (i < n && s[i] == '.') {
                ++i;
                while (i < n && isDigit(s[i]))
                    ++i;
            }
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                int j = i + 1;
                if (j < n && (s[j] == '+' || s[j] == '-'))
                    ++j;
                if (j < n && isDigit(s[j])) {
                    i = j;
                    while (i < n && isDigit(s[i]))
                        ++i;
                }
            }
            type = TokenType::Number;
        } else if (c == '@') {
            ++i;
            while (i < n && isWordChar(s[i]))
                ++i;
            type = TokenType::Variable;
        } else if (isWordStart(c)) {
            ++i;
            while (i < n && isWordChar(s[i]))
                ++i;
            type = TokenType::Word;
        } else {
            ++i;
            if (i < n) {
                const char16_t d = s[i];
                if ((c == '<' && (d == '>' || d == '=')) || (c == '>' && d == '=')
                    || (c == '!' && (d == '=' || d == '<' || d == '>')))
                    ++i;
            }
            type = TokenType::Symbol;
        }
        Token &token = out.emplace_back();
        token.pos = start;
        token.len = i - start;
        token.type = type;
        if (type == TokenType::Word)
            classify(s, token);
    }
}

} // namespace ado::tsql

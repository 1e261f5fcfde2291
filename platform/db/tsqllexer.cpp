#include "platform/db/tsqllexer.h"

namespace ado::tsql {

namespace {

bool isWordStart(char16_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '#';
    return QChar(c).isLetter();
}

bool isWordChar(char16_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '#' || c == '@' || c == '$';
    return QChar(c).isLetterOrNumber();
}

bool isDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

bool isSpace(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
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
            i += 2;
            while (i < n && !(s[i] == '*' && i + 1 < n && s[i + 1] == '/'))
                ++i;
            i = i < n ? i + 2 : n;
            type = TokenType::Comment;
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
        out.push_back(Token{start, i - start, type});
    }
}

bool equalsKeyword(QStringView text, const Token &token, const char *keyword)
{
    const char16_t *s = text.utf16() + token.pos;
    int i = 0;
    for (; keyword[i] != '\0'; ++i) {
        if (i >= token.len)
            return false;
        char16_t c = s[i];
        if (c >= 'a' && c <= 'z')
            c = char16_t(c - 32);
        if (c != char16_t(keyword[i]))
            return false;
    }
    return i == token.len;
}

} // namespace ado::tsql

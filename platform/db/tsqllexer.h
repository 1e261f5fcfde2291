#pragma once

#include <QStringView>

#include <vector>

// A lexer for SQL Server text, shared by the batch splitter and the rewrite
// for the embedded engine. It only cuts the text into tokens (one pass, no
// copies): string literals, bracketed names, comments and numbers come out
// whole, so nothing that looks like SQL inside them is ever taken for SQL.
namespace ado::tsql {

enum class TokenType : unsigned char {
    Space,     // blanks, tabs and line ends
    Comment,   // "-- ..." up to the line end, or "/* ... */"
    String,    // '...' with '' inside
    NString,   // N'...'
    Bracketed, // [name] with ]] inside
    Quoted,    // "name"
    Word,      // keyword or name; may start with # (temporary table)
    Variable,  // @name, @@IDENTITY
    Number,    // 12, 12.5, .5, 1e3
    Symbol,    // ( ) , . ; + - * / % = < > and the two-character comparisons
};

struct Token
{
    int pos = 0;
    int len = 0;
    TokenType type = TokenType::Space;

    int end() const { return pos + len; }
};

// Appends the tokens of text to out (cleared first). Literals, names and
// comments left open run to the end of the text.
void tokenize(QStringView text, std::vector<Token> &out);

inline bool isSignificant(TokenType t)
{
    return t != TokenType::Space && t != TokenType::Comment;
}

// True when the token's text equals keyword (upper-case ASCII) without
// regard to case.
bool equalsKeyword(QStringView text, const Token &token, const char *keyword);

} // namespace ado::tsql

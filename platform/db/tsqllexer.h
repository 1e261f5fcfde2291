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
    Comment,   // "-- ..." up to the line end, or "/* ... */" (nested ones inside)
    String,    // '...' with '' inside
    NString,   // N'...'
    Bracketed, // [name] with ]] inside
    Quoted,    // "name"
    Word,      // keyword or name; may start with # (temporary table)
    Variable,  // @name, @@IDENTITY
    Number,    // 12, 12.5, .5, 1e3; 0x1F (a binary constant)
    Symbol,    // ( ) , . ; + - * / % = < > and the two-character comparisons
};

// The words the splitter and the rewrite look at, recognised once by the
// lexer without regard to case.
enum class Keyword : unsigned char {
    None,
    // statements and clauses
    Add, All, Alter, And, Apply, As, Asc, Begin, Between, Break, By, Case, Catch, Collate, Commit, Constraint,
    Continue, Create, Cross, Declare, Default, Delete, Deny, Desc, Distinct, Distributed, Drop, Else, End, Escape,
    Except, Exec, Execute, Exists, For, From, Full, Goto, Grant, Group, Having, If, In, Inner, Insert, Intersect,
    Into, Is, Join, Key, Left, Like, Merge, Not, Null, Offset, On, Option, Or, Order, Outer, Over, Percent, Pivot,
    Primary, Print, Raiserror, Return, Revoke, Right, Rollback, Save, Select, Set, Table, Then, Throw, Ties, Top,
    Tran, Transaction, Truncate, Try, Union, Unpivot, Update, Use, Values, View, Waitfor, When, Where, While, With,
    // names with a meaning of their own
    Cast, Convert, Dateadd, Datediff, Datename, Datepart, Dbo, Isnull, ScopeIdentity,
    // table hints
    Holdlock, Nolock, Nowait, Paglock, Readcommitted, Readpast, Readuncommitted, Repeatableread, Rowlock,
    Serializable, Tablock, Tablockx, Updlock, Xlock,
    // session options of SET
    Arithabort, ConcatNullYieldsNull, Datefirst, Dateformat, DeadlockPriority, Language, LockTimeout, Nocount,
    NumericRoundabort, QuotedIdentifier, XactAbort,
    // text column types
    Char, Nchar, Ntext, Nvarchar, Sysname, Text, Varchar,
};

// What a keyword is to the splitter and the rewrite.
enum KeywordFlag : unsigned char {
    Reserved = 1,       // never an operand: an expression stops at it
    StatementStart = 2, // a line that begins with it starts a new statement
    Continuation = 4,   // a statement cannot end with it
    TableHint = 8,
    SessionOption = 16, // SET <it> ... means nothing to the embedded engine
    TextType = 32,
};

struct Token
{
    int pos = 0;
    int len = 0;
    TokenType type = TokenType::Space;
    Keyword keyword = Keyword::None; // Word tokens only
    unsigned char flags = 0;         // KeywordFlag bits of the keyword

    int end() const { return pos + len; }
    bool is(Keyword k) const { return keyword == k; }
    bool has(KeywordFlag f) const { return (flags & f) != 0; }
};

// Appends the tokens of text to out (cleared first). Literals, names and
// comments left open run to the end of the text. Word tokens carry their
// keyword and its flags.
void tokenize(QStringView text, std::vector<Token> &out);

inline bool isSignificant(TokenType t)
{
    return t != TokenType::Space && t != TokenType::Comment;
}

} // namespace ado::tsql

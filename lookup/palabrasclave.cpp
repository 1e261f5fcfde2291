/*
 * Lexes the statement and records the WHERE keyword and where the first ORDER BY and GROUP BY
 * begin, looking at word tokens only.
 */
#include "lookup/palabrasclave.h"

#include "platform/db/tsqllexer.h"

#include <vector>

namespace PalabrasClave {

Marcas Busca(const QString &sql)
{
    using ado::tsql::Keyword;
    using ado::tsql::Token;
    std::vector<Token> tokens;
    ado::tsql::tokenize(sql, tokens);
    Marcas m;
    // Skips tokens that are not significant, so ORDER and BY separated by a comment still count as
    // one clause.
    const auto siguienteEsBy = [&](size_t i) {
        for (size_t j = i + 1; j < tokens.size(); ++j) {
            if (ado::tsql::isSignificant(tokens[j].type))
                return tokens[j].is(Keyword::By);
        }
        return false;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.type != ado::tsql::TokenType::Word)
            continue;
        if (t.is(Keyword::Where))
            m.where = true;
        else if (t.is(Keyword::Order) && m.orderBy < 0 && siguienteEsBy(i))
            m.orderBy = t.pos;
        else if (t.is(Keyword::Group) && m.groupBy < 0 && siguienteEsBy(i))
            m.groupBy = t.pos;
    }
    return m;
}

} // namespace PalabrasClave

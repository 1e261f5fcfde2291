#include "platform/db/sqlite/tsqlrewriter_p.h"

// Where values come from and what they meet: the sources of each SELECT,
// the type of a column, and a text read as the date it meets.
namespace ado::sqlite::detail {

void Rewriter::parseSources(int k, int to)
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

void Rewriter::pushScope(int firstSource)
{
    m_scopes->push_back(Scope{firstSource, int(m_sources->size()), m_scope});
    m_scope = int(m_scopes->size()) - 1;
}

void Rewriter::selectScope(int select, int end)
{
    const int from = int(m_sources->size());
    const int clause = scan(select + 1, end, [this](int k) { return kw(k, Keyword::From); });
    if (clause < end)
        parseSources(clause + 1, scan(clause + 1, end, [this](int k) { return endsFrom(k); }));
    pushScope(from);
}

void Rewriter::writeScope(int k, int e)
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

bool Rewriter::sourceNamed(const Source &source, int name) const
{
    const int own = source.alias >= 0 ? source.alias : source.name;
    return own >= 0 && (sameName(unquoted(own), unquoted(name))
                        || (source.name >= 0 && sameName(unquoted(source.name), unquoted(name))));
}

const CatalogTable *Rewriter::tableOf(Source &source)
{
    if (!source.looked) {
        source.looked = true;
        if (source.name >= 0 && m_catalog)
            source.table = m_catalog(unquoted(source.name));
    }
    return source.table;
}

bool Rewriter::columnOf(Source &source, int name, Kind &kind, const CatalogColumn *&declared)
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

Kind Rewriter::kindOf(Operand &o)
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

void Rewriter::pin(const Operand &o, Kind kind)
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

void Rewriter::meet(Operand &a, Operand &b)
{
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    pin(b, ka);
    pin(a, kb);
}

void Rewriter::assign(Kind target, Operand &value)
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

void Rewriter::selectItem(int select, Operand &value, int k, int e, Kind target)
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

void Rewriter::addItem(const Item &item)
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

} // namespace ado::sqlite::detail

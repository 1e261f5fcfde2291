#include "pages/lineahtml.h"

#include "platform/text/currency.h"
#include "platform/text/regional.h"
#include "platform/text/win1252.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// ASCII characters that a value does not take as they are (those written
// as character references, and the control characters but tab, which are
// left out), and those a link value keeps as they are ("-._~", letters and
// digits).
constexpr auto kEspecialHtml = [] {
    std::array<bool, 128> t{};
    t['&'] = t['<'] = t['>'] = t['"'] = true;
    for (int c = 0; c < 0x20; ++c)
        t[c] = c != '\t';
    t[0x7F] = true;
    return t;
}();
// The characters up to U+00FF that a value writes as one byte as they
// stand: tab, the ASCII ones without a meaning in markup and the Latin-1
// letters and signs (Windows-1252 keeps them in place).
constexpr auto kComun = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = (c < 0x80 && !kEspecialHtml[c]) || c >= 0xA0;
    return t;
}();
constexpr auto kLibreEnlace = [] {
    std::array<bool, 128> t{};
    for (int c = 0; c < 128; ++c)
        t[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
               || c == '_' || c == '~';
    return t;
}();

char *copia(char *p, const char *texto)
{
    while (*texto)
        *p++ = *texto++;
    return p;
}

// The characters from `c` that make one: a pair outside the basic plane is
// one character.
qsizetype largoCaracter(const char16_t *c, const char16_t *fin)
{
    return QChar::isHighSurrogate(*c) && c + 1 != fin && QChar::isLowSurrogate(c[1]) ? 2 : 1;
}

#if defined(__SSE2__)
// Eight characters from `c` copied as bytes to `p` (room for eight); how
// many of them, from the first, are those `bien` marks. Values are mostly
// plain ASCII: eight are looked at in one go instead of one by one.
template <typename Bien>
int ocho(const char16_t *c, char *p, Bien bien)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_packus_epi16(v, v));
    const unsigned malos = ~unsigned(_mm_movemask_epi8(bien(v))) & 0xFFFFu;
    return malos ? __builtin_ctz(malos) / 2 : 8;
}

__m128i iguales(__m128i v, char16_t u)
{
    return _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(u)));
}

// Lanes with a value from `desde` to `desde + largo - 1`.
__m128i entre(__m128i v, char16_t desde, char16_t largo)
{
    const __m128i d = _mm_sub_epi16(v, _mm_set1_epi16(static_cast<short>(desde)));
    return _mm_cmpeq_epi16(_mm_subs_epu16(d, _mm_set1_epi16(static_cast<short>(largo - 1))), _mm_setzero_si128());
}

// Printable ASCII without a meaning in markup: written as it stands.
int comunes8(const char16_t *c, char *p)
{
    return ocho(c, p, [](__m128i v) {
        const __m128i especial = _mm_or_si128(_mm_or_si128(iguales(v, u'&'), iguales(v, u'<')),
                                              _mm_or_si128(iguales(v, u'>'), iguales(v, u'"')));
        return _mm_andnot_si128(especial, entre(v, 0x20, 0x7F - 0x20));
    });
}

// Letters, digits and "-._~": kept as they are in a link.
int libres8(const char16_t *c, char *p)
{
    return ocho(c, p, [](__m128i v) {
        const __m128i letra = entre(_mm_or_si128(v, _mm_set1_epi16(0x20)), u'a', 26);
        const __m128i signo = _mm_or_si128(_mm_or_si128(iguales(v, u'-'), iguales(v, u'.')),
                                           _mm_or_si128(iguales(v, u'_'), iguales(v, u'~')));
        return _mm_or_si128(_mm_or_si128(letra, entre(v, u'0', 10)), signo);
    });
}

// With eight characters or more left from `c`: those `ocho` takes, written,
// `c` on the last of them when it takes all eight (true), else on the first
// it does not take (false), which goes the slow way.
template <typename Ocho>
bool deOcho(const char16_t *&c, const char16_t *fin, char *&p, Ocho ocho)
{
    if (fin - c < 8)
        return false;
    const int n = ocho(c, p);
    p += n;
    if (n == 8) {
        c += 7;
        return true;
    }
    c += n;
    return false;
}
#endif

} // namespace

void LineaHTML::crece(qsizetype mas)
{
    m_b.resize(std::max(m_b.size() * 2, m_usado + mas));
    m_datos = m_b.data();
    m_tope = m_b.size();
}

LineaHTML &LineaHTML::literalUtf8(const char *utf8, qsizetype largo)
{
    char *const destino = asegura(largo);
    std::memcpy(destino, utf8, static_cast<size_t>(largo));
    // The literals are nearly all ASCII; one beyond ASCII goes through the
    // codec.
    if (Win1252::isAscii(utf8, largo)) {
        m_usado += largo;
        return *this;
    }
    return marcado(QString::fromUtf8(utf8, largo));
}

LineaHTML &LineaHTML::pieza(const char *utf8)
{
    return literalUtf8(utf8, static_cast<qsizetype>(std::strlen(utf8)));
}

LineaHTML &LineaHTML::marcado(const QString &texto)
{
    const QByteArray b = Win1252::encodeHtml(texto);
    std::memcpy(asegura(b.size()), b.constData(), static_cast<size_t>(b.size()));
    m_usado += b.size();
    return *this;
}

LineaHTML &LineaHTML::texto(QStringView valor)
{
    toma(escribeTexto(asegura(valor.size() * kMaxTexto), valor));
    return *this;
}

char *LineaHTML::escribeTexto(char *p, QStringView valor)
{
    const char16_t *c = valor.utf16();
    const char16_t *const fin = c + valor.size();
    for (; c != fin; ++c) {
#if defined(__SSE2__)
        if (deOcho(c, fin, p, comunes8))
            continue;
#endif
        const char16_t u = *c;
        if (u < 0x100 && kComun[u]) {
            *p++ = static_cast<char>(u);
            continue;
        }
        switch (u) {
        case '&': p = copia(p, "&amp;"); break;
        case '<': p = copia(p, "&lt;"); break;
        case '>': p = copia(p, "&gt;"); break;
        case '"': p = copia(p, "&quot;"); break;
        default:
            if (u >= 0x80) {
                // Through a copy, so that the loop keeps its own in a
                // register.
                char *q = p;
                c += Win1252::appendHtmlChar(q, u, c + 1 != fin ? c[1] : char16_t(0)) - 1;
                p = q;
            }
            // else a control character: left out (a line is one line of the
            // page).
        }
    }
    return p;
}

LineaHTML &LineaHTML::enlace(QStringView valor)
{
    toma(escribeEnlace(asegura(valor.size() * kMaxEnlace), valor));
    return *this;
}

char *LineaHTML::escribeEnlace(char *p, QStringView valor)
{
    static const char kHex[] = "0123456789ABCDEF";
    const auto porciento = [&p](uchar b) {
        *p++ = '%';
        *p++ = kHex[b >> 4];
        *p++ = kHex[b & 15];
    };
    const char16_t *c = valor.utf16();
    const char16_t *const fin = c + valor.size();
    for (; c != fin; ++c) {
#if defined(__SSE2__)
        if (deOcho(c, fin, p, libres8))
            continue;
#endif
        const char16_t u = *c;
        if (u < 0x80) {
            if (kLibreEnlace[u])
                *p++ = static_cast<char>(u);
            else
                porciento(static_cast<uchar>(u));
            continue;
        }
        const qsizetype n = largoCaracter(c, fin);
        for (const char b : QStringView(c, n).toUtf8())
            porciento(static_cast<uchar>(b));
        c += n - 1;
    }
    return p;
}

LineaHTML &LineaHTML::entero(qint64 n)
{
    toma(escribeEntero(asegura(kMaxEntero), n));
    return *this;
}

char *LineaHTML::escribeEntero(char *p, qint64 n)
{
    return std::to_chars(p, p + kMaxEntero, n).ptr;
}

void LineaHTML::moneda(qint64 diezmilesimos, char separador)
{
    const quint64 magnitud = diezmilesimos < 0 ? 0 - quint64(diezmilesimos) : quint64(diezmilesimos);
    char *const inicio = asegura(32);
    char *p = inicio;
    if (diezmilesimos < 0)
        *p++ = '-';
    p = std::to_chars(p, inicio + 32, magnitud / quint64(Currency::kScale)).ptr;
    unsigned fraccion = unsigned(magnitud % quint64(Currency::kScale));
    if (fraccion != 0) {
        char cifras[4];
        for (int k = 3; k >= 0; --k, fraccion /= 10)
            cifras[k] = char('0' + fraccion % 10);
        int mostradas = 4;
        while (cifras[mostradas - 1] == '0')
            --mostradas;
        *p++ = separador;
        // All four go (there is room), the shown ones count.
        std::memcpy(p, cifras, sizeof cifras);
        p += mostradas;
    }
    m_usado += p - inicio;
}

LineaHTML &LineaHTML::valor(const Variant &v)
{
    // The kinds of value a page shows most are written without a text of
    // their own; the rest as their default text.
    switch (v.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        return *this;
    case Variant::Type::Integer:
    case Variant::Type::Long:
    case Variant::Type::LongLong:
        return entero(v.toLongLong());
    case Variant::Type::String:
        return texto(*v.stringIf());
    case Variant::Type::Currency: {
        const QChar separador = Regional::current().decimalSeparator;
        if (separador.unicode() < 0x80 && !kEspecialHtml[separador.unicode()]) {
            moneda(v.currencyIf()->raw(), static_cast<char>(separador.unicode()));
            return *this;
        }
        break;
    }
    default:
        break;
    }
    return texto(v.toString());
}

LineaHTML &LineaHTML::operator<<(const Enlace &e)
{
    if (!e.valor)
        return enlace(e.propio);
    if (const QString *t = e.valor->stringIf())
        return enlace(*t);
    return enlace(e.valor->toString());
}

LineaHTML &LineaHTML::operator<<(const SinBlancos &v)
{
    const QString *cadena = v.valor.stringIf();
    const QString otra = cadena ? QString() : v.valor.toString();
    QStringView t(cadena ? *cadena : otra);
    while (!t.isEmpty() && t.front() == QLatin1Char(' '))
        t = t.mid(1);
    while (!t.isEmpty() && t.back() == QLatin1Char(' '))
        t.chop(1);
    return texto(t);
}

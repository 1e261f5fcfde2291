#include "pages/lineahtml.h"

#include "platform/text/win1252.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace {

// ASCII characters written as character references in a value, and those a
// link value keeps as they are ("-._~", letters and digits).
constexpr auto kEspecialHtml = [] {
    std::array<bool, 128> t{};
    t['&'] = t['<'] = t['>'] = t['"'] = true;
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

} // namespace

char *LineaHTML::asegura(qsizetype mas)
{
    if (m_usado + mas > m_b.size())
        m_b.resize(std::max(m_b.size() * 2, m_usado + mas));
    return m_b.data() + m_usado;
}

LineaHTML &LineaHTML::literalUtf8(const char *utf8, qsizetype largo)
{
    const auto *u = reinterpret_cast<const unsigned char *>(utf8);
    if (std::none_of(u, u + largo, [](unsigned char b) { return b >= 0x80; })) {
        std::memcpy(asegura(largo), utf8, static_cast<size_t>(largo));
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
    const QByteArray b = Win1252::encode(texto);
    std::memcpy(asegura(b.size()), b.constData(), static_cast<size_t>(b.size()));
    m_usado += b.size();
    return *this;
}

LineaHTML &LineaHTML::texto(QStringView valor)
{
    char *const inicio = asegura(valor.size() * 6);
    char *p = inicio;
    const char16_t *c = valor.utf16();
    const char16_t *const fin = c + valor.size();
    for (; c != fin; ++c) {
        const char16_t u = *c;
        if (u < 0x80 && !kEspecialHtml[u]) {
            *p++ = static_cast<char>(u);
            continue;
        }
        switch (u) {
        case '&': p = copia(p, "&amp;"); break;
        case '<': p = copia(p, "&lt;"); break;
        case '>': p = copia(p, "&gt;"); break;
        case '"': p = copia(p, "&quot;"); break;
        default:
            if (u >= 0xA0 && u <= 0xFF) {
                *p++ = static_cast<char>(u);
            } else {
                const qsizetype n = largoCaracter(c, fin);
                const QByteArray b = Win1252::encode(QString(reinterpret_cast<const QChar *>(c), n));
                p = copia(p, b.constData());
                c += n - 1;
            }
        }
    }
    m_usado += p - inicio;
    return *this;
}

LineaHTML &LineaHTML::enlace(QStringView valor)
{
    static const char kHex[] = "0123456789ABCDEF";
    char *const inicio = asegura(valor.size() * 9);
    char *p = inicio;
    const auto porciento = [&p](uchar b) {
        *p++ = '%';
        *p++ = kHex[b >> 4];
        *p++ = kHex[b & 15];
    };
    const char16_t *c = valor.utf16();
    const char16_t *const fin = c + valor.size();
    for (; c != fin; ++c) {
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
    m_usado += p - inicio;
    return *this;
}

LineaHTML &LineaHTML::entero(qint64 n)
{
    char digitos[24];
    const auto r = std::to_chars(digitos, digitos + sizeof digitos, n);
    const auto largo = static_cast<qsizetype>(r.ptr - digitos);
    std::memcpy(asegura(largo), digitos, static_cast<size_t>(largo));
    m_usado += largo;
    return *this;
}

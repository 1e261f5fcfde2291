#pragma once

#include "platform/text/variant.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstring>
#include <utility>

// One line of a generated page, built in place at the end of a byte buffer
// in Windows-1252: literal pieces as they stand, values as their default
// text with "&", "<", ">" and the quotation mark as character references,
// link values percent-encoded. What the line wrote stays in the buffer; the
// buffer's spare room is cut off when the line goes out of scope (or, with
// a count of the bytes in use, the count takes the line in).
//
//   LineaHTML l(bytes);
//   l << "<TD>" << rs.value("NOMBRE") << "</TD><A HREF=\"_TC_" << Enlace(tc) << "\">";
//
// A piece written as a C string literal is a literal of the page (UTF-8 in
// the source); a QString or a Variant is a value.
class LineaHTML
{
public:
    // A value inside a link address. A Variant is read where it stands: it
    // must outlive the line's statement.
    struct Enlace
    {
        explicit Enlace(QString v) : propio(std::move(v)) {}
        explicit Enlace(const Variant &v) : valor(&v) {}
        const Variant *valor = nullptr;
        QString propio;
    };

    // A value's text without its leading and trailing blanks; the Variant
    // must outlive the line's statement.
    struct SinBlancos
    {
        explicit SinBlancos(const Variant &v) : valor(v) {}
        const Variant &valor;
    };

    // A line at the end of `salida`, which the line's end cuts when the line
    // goes out of scope.
    explicit LineaHTML(QByteArray &salida)
        : m_b(salida), m_fin(nullptr), m_usado(salida.size()), m_datos(salida.data()), m_tope(salida.size())
    {
    }
    // A line after the first `usado` bytes of `salida`, whose further bytes
    // are room it writes into (the buffer grows when the line needs more);
    // `usado` takes the line's end when the line goes out of scope. For a
    // writer of many lines: the buffer is not cut at every line.
    LineaHTML(QByteArray &salida, qsizetype &usado)
        : m_b(salida), m_fin(&usado), m_usado(usado), m_datos(salida.data()), m_tope(salida.size())
    {
    }
    LineaHTML(const LineaHTML &) = delete;
    LineaHTML &operator=(const LineaHTML &) = delete;
    ~LineaHTML()
    {
        if (m_fin)
            *m_fin = m_usado;
        else
            m_b.truncate(m_usado);
    }

    // A literal piece of the page.
    template <std::size_t N>
    LineaHTML &literal(const char (&texto)[N])
    {
        constexpr qsizetype largo = N - 1;
        if constexpr (largo > kLiteralCorto) {
            return literalUtf8(texto, largo);
        } else {
            // The bytes are copied, then their high bits gathered a word at
            // a time without a loop; one beyond ASCII sends the literal
            // through the codec.
            std::memcpy(asegura(largo), texto, static_cast<size_t>(largo));
            if (altos<largo>(texto, std::make_index_sequence<largo >= 8 ? largo / 8 : largo>{}))
                return literalUtf8(texto, largo);
            m_usado += largo;
            return *this;
        }
    }
    // A literal piece chosen at run time (NUL-ended UTF-8).
    LineaHTML &pieza(const char *utf8);
    // Page text made elsewhere (the page head), written as it stands but for
    // characters without a Windows-1252 form (numeric character references)
    // and control characters other than tab and line ends (left out).
    LineaHTML &marcado(const QString &texto);
    // A value's text: "&", "<", ">", the quotation mark and the characters
    // without a Windows-1252 form as character references, control
    // characters but tab left out, every other character in Windows-1252.
    LineaHTML &texto(QStringView valor);
    // A value inside a link address: letters, digits and "-._~" as they are,
    // every other character as the percent-encoded bytes of its UTF-8 form,
    // so that blanks, slashes, "#", "?" and "|" reach the link handler
    // unchanged (it reads the address back with WebBrowser::addressText).
    LineaHTML &enlace(QStringView valor);
    // A whole number inside a link address: its digits.
    LineaHTML &entero(qint64 n);
    // A value's default text (Variant::toString: Null "", the regional
    // short date, with the time when it has one, the general number form),
    // escaped as texto() escapes.
    LineaHTML &valor(const Variant &v);

    // For a writer that knows a bound for several pieces: room for `mas`
    // more bytes, which the pieces below write into without a check each;
    // `toma` then takes in what was written, up to the end they returned.
    char *reserva(qsizetype mas) { return asegura(mas); }
    void toma(const char *fin) { m_usado = fin - m_datos; }

    // The pieces of a line written at `p`, into room the caller made sure
    // of; each returns the end of what it wrote. A value takes at most
    // kMaxTexto bytes a UTF-16 unit as text and kMaxEnlace in a link; a
    // whole number at most kMaxEntero. They write what texto(), enlace()
    // and entero() write.
    static constexpr qsizetype kMaxTexto = 8;
    static constexpr qsizetype kMaxEnlace = 9;
    static constexpr qsizetype kMaxEntero = 20;
    // A literal piece in plain ASCII, its length in bytes.
    template <std::size_t N>
    static char *escribeLiteral(char *p, const char (&ascii)[N])
    {
        constexpr qsizetype largo = N - 1;
        Q_ASSERT(!altos<largo>(ascii, std::make_index_sequence<largo >= 8 ? largo / 8 : largo>{}));
        std::memcpy(p, ascii, static_cast<size_t>(largo));
        return p + largo;
    }
    static char *escribeTexto(char *p, QStringView valor);
    static char *escribeEnlace(char *p, QStringView valor);
    static char *escribeEntero(char *p, qint64 n);

    template <std::size_t N>
    LineaHTML &operator<<(const char (&texto)[N])
    {
        return literal(texto);
    }
    LineaHTML &operator<<(const QString &valor) { return texto(valor); }
    LineaHTML &operator<<(const Variant &v) { return valor(v); }
    LineaHTML &operator<<(const Enlace &e);
    LineaHTML &operator<<(const SinBlancos &v);

private:
    // Literals up to this length are copied inline.
    static constexpr qsizetype kLiteralCorto = 64;
    // The high bits of `largo` bytes: the words at the indexes, then the
    // last word (overlapping); or, for a piece shorter than a word, the
    // bytes at the indexes.
    template <qsizetype largo, std::size_t... I>
    static bool altos(const char *t, std::index_sequence<I...>)
    {
        constexpr quint64 kAltos = 0x8080808080808080ULL;
        const auto palabra = [t](qsizetype desde) {
            quint64 w;
            std::memcpy(&w, t + desde, sizeof w);
            return w;
        };
        if constexpr (largo >= 8) {
            return ((palabra(qsizetype(I) * 8) | ...) | palabra(largo - 8)) & kAltos;
        } else {
            return (0u | ... | static_cast<unsigned char>(t[I])) & 0x80;
        }
    }
    LineaHTML &literalUtf8(const char *utf8, qsizetype largo);
    // A money amount in ten-thousandths in the general number form.
    void moneda(qint64 diezmilesimos, char separador);
    // Room for `mas` more bytes after what is written; the buffer only grows.
    char *asegura(qsizetype mas)
    {
        if (m_usado + mas > m_tope)
            crece(mas);
        return m_datos + m_usado;
    }
    void crece(qsizetype mas);

    QByteArray &m_b;
    qsizetype *m_fin;
    qsizetype m_usado;
    // The buffer's bytes and size, kept while the line writes alone into it.
    char *m_datos;
    qsizetype m_tope;
};

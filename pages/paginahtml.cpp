#include "pages/paginahtml.h"

#include "costcentres/clsrepartecentros.h"
#include "pages/consultapagina.h"
#include "platform/lib/componentes.h"
#include "platform/lib/safefile.h"

namespace {

const QString kRutina = QStringLiteral("Generar");

// Error numbers of the file statements, as the error dialog shows them.
constexpr qint32 kErrAccesoArchivo = 75;
constexpr qint32 kErrEntradaSalida = 57;
// Any other failure of a step.
constexpr qint32 kErrProcedimiento = 5;

} // namespace

// The operator ended the page from the error dialog.
struct PaginaHTML::Abandono
{
};

ErrInfo PaginaHTML::errorDe(const std::exception &e)
{
    if (const auto *f = dynamic_cast<const FalloPagina *>(&e))
        return f->error;
    return Pasos::errorDe(e, kErrProcedimiento, clsReparteCentros::nombreProducto());
}

namespace {

// The operator's answer to a failed step of a page.
Pasos::Accion respuesta(const ErrInfo &error)
{
    switch (gFunciones->DialogoError(error, 18, kRutina)) {
    case 4:
        return Pasos::Accion::Repetir;
    case 5:
        return Pasos::Accion::Seguir;
    default:
        return Pasos::Accion::Salir;
    }
}

} // namespace

Pasos::Resultado PaginaHTML::Paso(const std::function<void()> &accion)
{
    // Made once: a page runs a few steps for every row it writes.
    static const Pasos::Traduccion traduce = errorDe;
    static const Pasos::AlFallar alFallar = respuesta;
    return Pasos::ejecutaPaso(accion, traduce, alFallar);
}

bool PaginaHTML::fallo(const ErrInfo &error)
{
    switch (respuesta(error)) {
    case Pasos::Accion::Repetir:
    case Pasos::Accion::Reiniciar:
        return true;
    case Pasos::Accion::Seguir:
        return false;
    case Pasos::Accion::Salir:
        break;
    }
    throw Abandono{};
}

PaginaHTML::PaginaHTML(const QString &ruta, const QDate &hoy) : m_ruta(ruta), m_hoy(hoy), m_archivo(ruta)
{
    m_texto.resize(kTramo + 4 * 1024);
}

PaginaHTML::~PaginaHTML()
{
    // An ended page keeps what was written.
    if (m_archivo.isOpen()) {
        try {
            vuelca();
        } catch (const FalloPagina &) {
        }
        m_archivo.close();
    }
}

void PaginaHTML::Escribe(const QString &ruta, const QDate &hoy, const std::function<void(PaginaHTML &)> &pasos)
{
    PaginaHTML pagina(ruta, hoy);
    try {
        pasos(pagina);
    } catch (const Abandono &) {
    }
}

void PaginaHTML::abre()
{
    paso([this] {
        if (m_archivo.isOpen())
            m_archivo.close();
        // The page is written over the old file, whose rest is cut off when
        // the page closes: cheaper than emptying it first.
        // Never through a link planted at the page's name.
        QString motivo;
        if (!SafeFile::open(m_archivo, m_ruta, QIODevice::ReadWrite, &motivo))
            throw FalloPagina(ErrInfo{kErrAccesoArchivo,
                                      QStringLiteral("No se puede escribir el archivo ") + m_ruta
                                          + QStringLiteral(": ") + motivo,
                                      clsReparteCentros::nombreProducto()});
    });
}

void PaginaHTML::vuelca()
{
    if (!m_archivo.isOpen())
        return;
    const qint64 fin = m_escritos + m_lleno;
    // An old page's rest is cut off only when there is one.
    const bool ok = enSuLugar() && m_archivo.write(m_texto.constData(), m_lleno) == m_lleno
                    && (m_archivo.size() == fin || m_archivo.resize(fin)) && m_archivo.flush();
    if (!ok)
        throw FalloPagina(ErrInfo{kErrEntradaSalida, QStringLiteral("Error de entrada/salida en el archivo ") + m_ruta,
                                  clsReparteCentros::nombreProducto()});
    m_escritos = fin;
    m_lleno = 0;
}

bool PaginaHTML::enSuLugar()
{
    // The file stands there after every piece written whole.
    return m_archivo.pos() == m_escritos || m_archivo.seek(m_escritos);
}

void PaginaHTML::adelanta()
{
    if (m_sinTramos || !m_archivo.isOpen())
        return;
    // Written where it belongs, so that the close can write it again.
    if (enSuLugar() && m_archivo.write(m_texto.constData(), m_lleno) == m_lleno) {
        m_escritos += m_lleno;
        m_lleno = 0;
    } else {
        m_sinTramos = true;
    }
}

void PaginaHTML::cierra()
{
    paso([this] {
        vuelca();
        m_archivo.close();
    });
}

void PaginaHTML::consulta(ConsultaPagina &q, const QString &sentencia)
{
    paso([&] { q.abre(sentencia); });
}

bool PaginaHTML::conFilas(ConsultaPagina &q)
{
    return prueba([&] { return q.hayFilas(); }, [&] { q.apartar(); });
}


#pragma once

#include "pages/consultapagina.h"
#include "pages/lineahtml.h"
#include "platform/lib/errinfo.h"
#include "platform/lib/pasos.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QString>

#include <functional>
#include <stdexcept>

// A failure of a page step, with the error the operator is shown.
class FalloPagina : public std::runtime_error
{
public:
    explicit FalloPagina(const ErrInfo &e) : std::runtime_error(e.Description.toStdString()), error(e) {}
    ErrInfo error;
};

// The page file a page writer (a window's Generar) writes, and the writers'
// error model, step by step: every step runs under one handler that shows
// the common error dialog with the routine "Generar"; the answer 4 runs the
// failed step again, 5 goes on with the next step (after a failed test of a
// section or of a loop: the first step inside it), any other answer ends
// the page, which then keeps what was written.
//
// The file stays open after 4 and 5, so one failure asks once rather than
// once per later line. Lines gather in memory and reach the file a piece at
// a time and when the page is closed or ended; a piece that cannot be
// written stays in memory, and the close reports it. A file that could not
// be opened, once the operator chose to go on, gets nothing.
//
// Lines are Windows-1252, each ended by CR LF.
class PaginaHTML
{
public:
    // Writes the page at `ruta` with `pasos`; returns when they are done or
    // the operator ended the page from the dialog. `hoy` is the date the
    // page shows as today's.
    static void Escribe(const QString &ruta, const QDate &hoy, const std::function<void(PaginaHTML &)> &pasos);

    // One step under the writers' error dialog, for a writer that runs its
    // own steps: Hecho, Ignorado (answered 5) or Abandonado (ended).
    static Pasos::Resultado Paso(const std::function<void()> &accion);

    const QDate &hoy() const { return m_hoy; }
    const QString &ruta() const { return m_ruta; }

    // The steps a writer is made of.
    // Opens the page file for output; what it held before is replaced.
    void abre();
    // Writes what is left and closes the file.
    void cierra();
    // Any step.
    template <class Accion>
    void paso(Accion &&accion)
    {
        for (;;) {
            ErrInfo error;
            try {
                accion();
                return;
            } catch (const std::exception &e) {
                error = errorDe(e);
            }
            // The dialog is shown outside the handler of the failure.
            if (!fallo(error))
                return;
        }
    }
    // A step that writes one line: the line is built whole, then written.
    template <class Arma>
    void linea(Arma &&arma)
    {
        paso([&] {
            const qsizetype antes = m_lleno;
            try {
                LineaHTML l(m_texto, m_lleno);
                arma(l);
                l.literal("\r\n");
            } catch (...) {
                m_lleno = antes;
                throw;
            }
        });
        if (m_lleno >= kTramo)
            adelanta();
    }
    template <std::size_t N>
    void linea(const char (&literal)[N])
    {
        linea([&literal](LineaHTML &l) { l.literal(literal); });
    }
    // The test of a section or loop: its result, or true when it failed and
    // the operator went on (the section is entered); `alSeguir` runs then.
    template <class Condicion, class AlSeguir>
    bool prueba(Condicion &&condicion, AlSeguir &&alSeguir)
    {
        for (;;) {
            ErrInfo error;
            try {
                return condicion();
            } catch (const std::exception &e) {
                error = errorDe(e);
            }
            if (!fallo(error)) {
                alSeguir();
                return true;
            }
        }
    }
    template <class Condicion>
    bool prueba(Condicion &&condicion)
    {
        return prueba(std::forward<Condicion>(condicion), [] {});
    }
    // Opens a query (a step).
    void consulta(ConsultaPagina &q, const QString &sentencia);
    // The test of a section over a query: true when it has rows. A query
    // that could not be opened fails the test; when the operator goes on,
    // the section is entered with no rows and Null values, so the one
    // failure asks once.
    bool conFilas(ConsultaPagina &q);
    // The rows of a query from the first to the last: `fila` for each, the
    // move to the first and to the next row and the loop's test as steps.
    template <class Fila>
    void recorre(ConsultaPagina &q, Fila &&fila);

    ~PaginaHTML();
    PaginaHTML(const PaginaHTML &) = delete;
    PaginaHTML &operator=(const PaginaHTML &) = delete;

private:
    struct Abandono;

    PaginaHTML(const QString &ruta, const QDate &hoy);
    // The error a failed step's exception stands for.
    static ErrInfo errorDe(const std::exception &e);
    // Asks the operator about a failed step: true repeats it, false goes on
    // with the next step; ending the page leaves the writer (Abandono).
    bool fallo(const ErrInfo &error);
    // Writes what gathered to the file; throws FalloPagina on failure.
    void vuelca();
    // Writes what gathered as a piece of the page, quietly: after a failure
    // the rest waits for the close, which asks about it.
    void adelanta();
    // The file placed where what gathered belongs (after the bytes already
    // written).
    bool enSuLugar();

    // What gathers before it is written as a piece: few writes for a long
    // page, each call to the system being dear.
    static constexpr qsizetype kTramo = 64 * 1024;

    QString m_ruta;
    QDate m_hoy;
    QFile m_archivo;
    // What gathered: the first m_lleno bytes of m_texto; the rest is room.
    QByteArray m_texto;
    qsizetype m_lleno = 0;
    // Bytes of the page already in the file, before m_texto.
    qint64 m_escritos = 0;
    bool m_sinTramos = false;
};

template <class Fila>
void PaginaHTML::recorre(ConsultaPagina &q, Fila &&fila)
{
    paso([&] { q.primera(); });
    while (prueba([&] { return !q.fin(); }, [&] { q.apartar(); })) {
        fila();
        paso([&] { q.siguiente(); });
    }
}

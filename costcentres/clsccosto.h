#pragma once

#include "platform/text/currency.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class FrmConfirmaCCosto;
class QObject;

// One accounting-entry line whose account carries cost centres, as a
// voucher-entry program hands it over; after LeeCCosto, one stored
// cost-centre row of a line.
struct LineaCCosto
{
    QString Cuenta;
    // Exactly four characters: a shorter code padded with blanks on the
    // right, a longer one cut.
    QString CCosto;
    float Porcentaje = 0;
    Currency Importe;
    QString Periodo;
    // A whole number or the entry-number placeholder "@@@@9999".
    QString NumeroAsiento;
    QString DebeHaber;
    QString TipoReg;
    QString Moneda;
    // The line's date as text (the short date form).
    QString Fecha;
    QString TC;
    QString Sucursal;
    QString Numero;
    QString Letra;
    // A whole number, the sequence placeholder "@@@@8888", or empty.
    QString Secuencia;
};

// The class through which a voucher-entry program has the distribution
// editor run over the lines of the entry it is writing: it collects the
// lines whose account carries cost centres (from the entry's INSERT texts or
// one "|" line at a time) and turns them into the INSERT statements of their
// MV_ASIENTOSCCOSTO rows, which the entry program runs on its own
// connection once ActualizaHayCuentasCC2 has put the entry number and the
// sequence in place of their placeholders.
//
// Errors go to the caller: every operation throws ErrorEditorCCosto
// (costcentres/confirmaccosto.h), after the data layer has shown its own
// error dialog where it has one. Values that stand bare in the statements
// (entry numbers, months, sequences) must be whole numbers or the exact
// placeholders; anything else is refused with that error.
class ClsCCosto
{
public:
    // Shows a loaded editor modally; returns when the operator has accepted
    // or cancelled it. The program's own shows the window with exec().
    using MostrarEditor = std::function<void(FrmConfirmaCCosto &)>;
    // Replaces how the editor is shown (an empty function restores the
    // window's modal show); returns the previous one.
    static MostrarEditor setMostrarEditor(MostrarEditor mostrar);

    // Free for the entry program; the class never reads or writes it.
    bool cancelar = false;

    // Rebuilds the list from the entry program's statements: each INSERT
    // into MV_ASIENTOS whose account has cost centres of its own or a
    // default distribution code gives one line. True when there is any.
    bool HayCuentasCC(const QStringList &ListaDeSentencias);

    // Runs the editor for each collected line that has a distribution
    // (shown, or taken unseen when the account asks for no confirmation and
    // the proposal passes the editor's checks) and joins the editor's
    // scripts, each preceded by CR LF. "CANCELADO" alone when the operator
    // cancelled any line. gSecuenciaCCosto counts from 0 (from -1, unchanged,
    // when not numbering) during the run and is 0 afterwards.
    QString SCriptCCosto(bool NumerarSecuencia = true, QString CCostoActual = QString());

    // The INSERT lines of the collected records that hold a cost centre and
    // a share above 0, with their positions (from 1) as SECUENCIA, the last
    // record's first, each followed by CR LF.
    QString SCriptCCosto2();

    // Puts `Asiento` in place of every "@@@@9999" and the text of
    // gSecuenciaCCosto (a blank before a number of 0 or more) in place of
    // every "@@@@8888"; the result is also left in `sTmp`.
    QString ActualizaHayCuentasCC2(QString &sTmp, const QString &Asiento);

    // Rebuilds the list with the line given as "|"-separated fields:
    // account, amount, debit/credit mark, currency, date, voucher type,
    // branch, number, letter. True when the account carries cost centres;
    // `LineaVariables` then keeps the text after the ninth "|" (after the
    // first "|" when the account has none). With an earlier script of the
    // line, its entry number is kept; without one, the line takes the
    // placeholders. `Frm` is not used.
    bool HayCuentasCC2(QString &LineaVariables, QObject *Frm, QString CCostoActual = QString());

    // The stored cost-centre rows of one entry line written again as INSERT
    // lines (each preceded and followed by one CR) for a new entry: the new
    // entry number and period when given, "@@@@8888" as the sequence. With no
    // rows under the line's sequence and `BuscaSinSecuencia`, the rows of
    // every line of that account and entry type in the entry are copied.
    // Rebuilds the list with one record per copied row.
    QString LeeCCosto(const QString &Periodo, const QString &Mes, const QString &Asiento, const QString &Cuenta,
                      const QString &Secuencia, const QString &TipoReg, const QString &TC, const QString &Suc,
                      const QString &Nro, const QString &letra, const QString &NewNroAsiento = QString(),
                      const QString &NewPeriodo = QString(), bool BuscaSinSecuencia = true);

    // The collected records, the first at index 0; empty before any
    // collection.
    const QList<LineaCCosto> &Lineas() const { return LineasCC; }

private:
    // The list, checked to have been built.
    const QList<LineaCCosto> &lineasCreadas() const;
    void nuevaLista();
    // The editor run over the lines: their joined scripts, or "CANCELADO".
    static QString scriptsDelEditor(const QList<LineaCCosto> &lineas, const QString &CCostoActual);

    QList<LineaCCosto> LineasCC;
    bool m_hayLista = false;
};

#pragma once

#include "platform/db/recordset.h"
#include "platform/text/variant.h"

#include <QString>
#include <QtGlobal>

// Which vouchers a run of the print-row builder reads: a range of branch,
// number, letter and complement, a list of row IDs of V_MV_CPTE or a list of
// IdComprobante values (each between apostrophes, separated by ",").
struct SeleccionComprobantes
{
    QString SucDesde{};
    QString NumDesde{};
    QString LetraDesde{};
    QString ComplDesde{};
    QString SucHasta{};
    QString NumHasta{};
    QString LetraHasta{};
    QString ComplHasta{};
    QString ListaIDs{};
    QString ListaIdComprobantes{};
};

// The print-row builder: for each voucher of a selection it writes, for this
// workstation (ClaveEquipoUsuario), the rows its report file prints into
// AUX_MV_CPTE and its QR and logo row into AUX_MV_CPTEQR. One object serves
// one run. Errors follow PasosImpresion: no dialog of its own (the data
// class may show its own), an unspecified failure abandons the step in
// progress, any other skips the failing statement.
class AuxiliarComprobantes
{
public:
    // `filasSeccion`: rows of a section heading; `idTarea`: only that task's
    // rows when not exactly ""; `agregar`: keep this workstation's earlier
    // rows instead of clearing them.
    AuxiliarComprobantes(qint16 filasSeccion, const QString &idTarea, bool agregar);

    // The whole run. `TC` comes back fitted to four characters, or, for
    // "Todo" with a list of IDs, as the type of the one voucher listed ("" for
    // more than one).
    void Genera(QString &TC, const SeleccionComprobantes &seleccion);

    // The entry values: the hide-hours flag, the logo position (by `TC` as
    // passed) and the fitted `TC`, also left in the argument.
    void PreparaEntrada(QString &TC);
    // The condition (" WHERE ...") that selects the vouchers from V_MV_CPTE;
    // with "Todo" and a list of IDs it replaces the held type and `TC`.
    QString CondicionSeleccion(QString &TC, const SeleccionComprobantes &seleccion);

    // True when the setting NoMostrarImportesEnOT reads "SI" and eight blanks
    // (letter case aside).
    bool OcultaHoras() const { return m_ocultaHoras; }
    // "NO", "IZ" (left) or "CE" (centre).
    const QString &PosicionLogo() const { return m_posicionLogo; }
    // The type code written into every row.
    const QString &TC() const { return m_tc; }
    qint16 FilasSeccion() const { return m_filasSeccion; }
    const QString &IdTarea() const { return m_idTarea; }

    // The values of the voucher being built.
    struct Comprobante
    {
        QString Cae;              // "" when it has none
        bool FacturaCredito = false;
        QString Moneda;           // the code as read, "1" when blank
        QString ImporteEnLetras;  // the amount phrase
        QString Sucursal;         // characters 1 to 4 of IdComprobante, trimmed
        QString Numero;           // characters 5 to 12, trimmed
        QString Letra;            // character 13, trimmed
        QString Complemento;      // IdComplemento as text, not trimmed
        QString Condicion;        // " WHERE TC = ... AND IDCOMPLEMENTO = n"

        QString IdComprobante() const { return Sucursal + Numero + Letra; }
    };
    Comprobante &Actual() { return m_actual; }
    const Comprobante &Actual() const { return m_actual; }
    // A column of the voucher's row of V_MV_CPTE (throws as Recordset does).
    const Variant &Campo(const QString &columna);
    // " WHERE USUARIO = ..." that limits AUX_MV_CPTE to this workstation's
    // rows of the current voucher (the key trimmed, the type fitted again).
    QString CondicionFilas() const;

    // The heading rows of a section for the current voucher: FilasSeccion
    // rows (at least one), the title row (TIPO "M") at half of them and
    // spacers (TIPO "3") around it.
    void TituloSeccion(const QString &titulo);

    // The whole number a text starts with (0 when it starts with none): how
    // complements and IDs are written into SQL.
    static qint64 NumeroDe(const QString &texto);
    // A text literal for SQL: between apostrophes, each one inside doubled.
    static QString Literal(const QString &texto);

private:
    // What a step needs in order to run for the current voucher.
    enum class Corre { Siempre, SinTarea, RemitoRetail };
    struct Paso
    {
        Corre cuando;
        void (AuxiliarComprobantes::*rutina)();
    };
    static const Paso kPasos[9];

    // The voucher's values, read before its steps.
    void CargaComprobante();
    bool DebeCorrer(Corre cuando) const;

    // The steps, in the order they run for each voucher.
    void PasoObservacionesEncabezado(); // 1
    void PasoQrLogo();                  // 2
    void PasoTareas();                  // 3
    void PasoItems();                   // 4
    void PasoItemsOrigen();             // 5
    void PasoOtrosConceptos();          // 6
    void PasoObservacionesPie();        // 7
    void PasoImporteEnLetras();         // 8
    void PasoActualizaEncabezado();     // 9

    qint16 m_filasSeccion;
    QString m_idTarea;
    bool m_agregar;
    bool m_ocultaHoras = false;
    bool m_retail = false;
    QString m_posicionLogo = QStringLiteral("NO");
    QString m_tc;
    ado::Recordset m_comprobantes;
    Comprobante m_actual;
};

// The public entry of the print-row builder (fourteen arguments): the rows
// of the vouchers of type `TC` in the range from SucDesde, NumDesde,
// LetraDesde and ComplDesde to SucHasta ... ComplHasta (empty: that one
// voucher), or of the IDs in ListaIDs, or of the IdComprobante values in
// ListaIdComprobantes, with `FilasSeccion` rows per section heading, only
// the task `IdTarea` when it is not "", and this workstation's earlier rows
// kept when `Agregar`. `TC` comes back fitted.
void GeneraAuxiliarComprobantes(QString &TC, const QString &SucDesde, const QString &NumDesde,
                                const QString &LetraDesde, const QString &ComplDesde, const qint16 &FilasSeccion,
                                const QString &SucHasta, const QString &NumHasta, const QString &LetraHasta,
                                const QString &ComplHasta, const QString &ListaIDs,
                                const QString &ListaIdComprobantes, const QString &IdTarea, bool Agregar);

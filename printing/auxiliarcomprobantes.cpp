/*
 * Drives one run of the print-row builder. Genera fits the type and builds the selection, opens
 * the vouchers of V_MV_CPTE, and clears this workstation's earlier rows unless the caller asked to
 * add to them. For each voucher it then loads m_actual and runs the steps of kPasos whose
 * condition holds. PreparaEntrada must run before CondicionSeleccion, because the condition uses
 * the fitted type held in m_tc. The database calls go through Rutina or Sentencia, so a failure
 * drops that call or step and the run goes on. A voucher whose cursor cannot move ends the run.
 */
#include "printing/auxiliarcomprobantes.h"

#include "data/db_dll.h"
#include "data/sqlbuilders.h"
#include "platform/db/adoconst.h"
#include "platform/lib/componentes.h"
#include "printing/claveequipousuario.h"
#include "printing/importeenletras.h"
#include "printing/pasosimpresion.h"
#include "startup/configuracion.h"
#include "startup/utilidades.h"

#include <QStringList>

#include <cmath>
#include <limits>

using PasosImpresion::Rutina;
using PasosImpresion::Sentencia;

namespace {

// Case-insensitive equality for type codes and setting values, so "fc" matches "FC".
bool igual(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The tax agency's codes of credit invoices.
bool esFacturaCredito(qint64 codigo)
{
    // A linear search over the listed codes. Any other code, including 0 from an unreadable field,
    // is not a credit invoice.
    for (const qint64 c : {201, 202, 203, 206, 207, 208, 211, 212, 213}) {
        if (codigo == c)
            return true;
    }
    return false;
}

} // namespace

// The table's order is the order the steps run for each voucher. When a task is chosen, every
// SinTarea step is skipped, so a task print gets only the QR and logo, the tasks and the amount
// phrase. PasoItemsOrigen also needs a retail RM voucher.
const AuxiliarComprobantes::Paso AuxiliarComprobantes::kPasos[9] = {
    {Corre::SinTarea, &AuxiliarComprobantes::PasoObservacionesEncabezado},
    {Corre::Siempre, &AuxiliarComprobantes::PasoQrLogo},
    {Corre::Siempre, &AuxiliarComprobantes::PasoTareas},
    {Corre::SinTarea, &AuxiliarComprobantes::PasoItems},
    {Corre::RemitoRetail, &AuxiliarComprobantes::PasoItemsOrigen},
    {Corre::SinTarea, &AuxiliarComprobantes::PasoOtrosConceptos},
    {Corre::SinTarea, &AuxiliarComprobantes::PasoObservacionesPie},
    {Corre::Siempre, &AuxiliarComprobantes::PasoImporteEnLetras},
    {Corre::SinTarea, &AuxiliarComprobantes::PasoActualizaEncabezado},
};

AuxiliarComprobantes::AuxiliarComprobantes(qint16 filasSeccion, const QString &idTarea, bool agregar)
    : m_filasSeccion(filasSeccion)
    , m_idTarea(idTarea)
    , m_agregar(agregar)
{
}

qint64 AuxiliarComprobantes::NumeroDe(const QString &texto)
{
    // Truncation toward zero drops any fraction that NumeroInicial read, so -3.7 becomes -3.
    const double numero = std::trunc(NumeroInicial(texto));
    // Values at or beyond either qint64 limit return 0, so the cast below only ever receives a
    // value in range.
    if (numero >= double(std::numeric_limits<qint64>::max()) || numero <= double(std::numeric_limits<qint64>::min()))
        return 0;
    return static_cast<qint64>(numero);
}

QString AuxiliarComprobantes::Literal(const QString &texto)
{
    // Uses SQLValue's default delimiter, unlike the apostrophe passed explicitly in the entry
    // printer.
    return gDB->SQLValue(Variant(texto)).toString();
}

const Variant &AuxiliarComprobantes::Campo(const QString &columna)
{
    return m_comprobantes.value(columna);
}

void AuxiliarComprobantes::PreparaEntrada(QString &TC)
{
    // This setting is compared without trimming, unlike the logo settings below, so its padding
    // must match exactly.
    m_ocultaHoras = igual(Cfg(QStringLiteral("NoMostrarImportesEnOT")), QStringLiteral("SI        "));

    m_posicionLogo = QStringLiteral("NO");
    const QString tipo = TC.trimmed();
    // The logo setting is chosen from the type as passed, before fitting. For example, " fc "
    // trims to "fc", matches "FC" and selects PrintLogo_FC_NC_ND.
    QString clave = QStringLiteral("PrintLogo_Otros");
    if (igual(tipo, QStringLiteral("FC")) || igual(tipo, QStringLiteral("NC")) || igual(tipo, QStringLiteral("ND"))
        || igual(tipo, QStringLiteral("FCE")))
        clave = QStringLiteral("PrintLogo_FC_NC_ND");
    else if (igual(tipo, QStringLiteral("FP")) || igual(tipo, QStringLiteral("NCFP")))
        clave = QStringLiteral("PrintLogo_Proforma");
    // The left-or-centre setting is read only when the logo is enabled for this type; otherwise
    // the position stays "NO".
    if (igual(Cfg(clave).trimmed(), QStringLiteral("SI"))) {
        m_posicionLogo = igual(Cfg(QStringLiteral("FORMULARIOS_LOGO_IZQUIERDA")).trimmed(), QStringLiteral("SI"))
            ? QStringLiteral("IZ")
            : QStringLiteral("CE");
    }

    // Fitting comes after the logo choice. m_tc then holds the fitted code that every condition
    // and every row uses.
    TC = gFunciones->FormateaCodigo(TC, 4);
    m_tc = TC;
}

QString AuxiliarComprobantes::CondicionSeleccion(QString &TC, const SeleccionComprobantes &s)
{
    // Each comma-separated piece is replaced by its leading whole number, so a list such as
    // "12,abc" becomes "12,0" and only numbers reach the IN list.
    const auto numeros = [](const QString &lista) {
        QStringList salida;
        for (const QString &item : lista.split(QLatin1Char(',')))
            salida << QString::number(NumeroDe(item));
        return salida.join(QLatin1Char(','));
    };

    // A list of IdComprobante values takes precedence over the list of IDs and over the range.
    if (!s.ListaIdComprobantes.isEmpty()) {
        QStringList items;
        for (QString item : s.ListaIdComprobantes.split(QLatin1Char(','))) {
            item = item.trimmed();
            // The caller writes each value as a literal; it is read back and
            // written again, so that no value can end the literal early.
            if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\'')))
                item = item.mid(1, item.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            // An item given without apostrophes is quoted as it stands. "'A''B'" is read back as
            // A'B, and Literal then writes it as 'A''B' again.
            items << Literal(item);
        }
        // The fitted type in m_tc restricts the list to vouchers of that type.
        return QStringLiteral(" WHERE TC = ") + Literal(m_tc) + QStringLiteral(" AND IdComprobante IN ( ")
            + items.join(QLatin1Char(',')) + QLatin1Char(')');
    }

    const QString ids = s.ListaIDs.trimmed();
    if (!ids.isEmpty() && igual(m_tc, QStringLiteral("Todo"))) {
        // One ID names its voucher's type; a list of several matches no row.
        m_tc = gDB->DatosTabla(QStringLiteral("v_mv_cpte"), ids, QStringLiteral("tc"), QStringLiteral("id")).toString();
        // The caller's TC receives the looked-up type as well, so Genera's caller sees it.
        TC = m_tc;
        return QStringLiteral(" WHERE ID IN(") + numeros(ids) + QLatin1Char(')');
    }
    if (!ids.isEmpty())
        return QStringLiteral(" WHERE TC = ") + Literal(m_tc) + QStringLiteral(" AND ID IN(") + numeros(ids)
            + QLatin1Char(')');

    // Each end of the range is branch, number and letter joined and then trimmed as a whole. For
    // example, "0001" + "00001234" + "A" gives "000100001234A".
    const QString desde = (s.SucDesde + s.NumDesde + s.LetraDesde).trimmed();
    const QString hasta = (s.SucHasta + s.NumHasta + s.LetraHasta).trimmed();
    // The lower bounds always apply. With both ends empty, this compares IDCOMPROBANTE >= '' and
    // the complement against ComplDesde's number.
    QString condicion = QStringLiteral(" WHERE TC = ") + Literal(m_tc) + QStringLiteral(" AND IDCOMPROBANTE >= ")
        + Literal(desde) + QStringLiteral(" AND IDCOMPLEMENTO >= ") + QString::number(NumeroDe(s.ComplDesde));
    if (desde.isEmpty() && hasta.isEmpty())
        return condicion;
    // With only the upper end empty, both bounds use desde and ComplDesde. So "000100001234A" with
    // complement 0 matches only that key.
    if (hasta.isEmpty())
        return condicion + QStringLiteral(" AND IDCOMPROBANTE <= ") + Literal(desde)
            + QStringLiteral(" AND IDCOMPLEMENTO <= ") + QString::number(NumeroDe(s.ComplDesde));
    // This branch also covers an empty lower end with a set upper end: the range then runs from ''
    // up to hasta.
    return condicion + QStringLiteral(" AND IDCOMPROBANTE <= ") + Literal(hasta)
        + QStringLiteral(" AND IDCOMPLEMENTO <= ") + QString::number(NumeroDe(s.ComplHasta));
}

void AuxiliarComprobantes::Genera(QString &TC, const SeleccionComprobantes &seleccion)
{
    // Rutina wraps the whole run. After it, whether it failed or not, the shared field list is
    // cleared and the recordset closed.
    Rutina([&] {
        // Must precede CondicionSeleccion, which reads the fitted m_tc.
        PreparaEntrada(TC);
        QString sql = QStringLiteral("SELECT * FROM V_MV_CPTE ") + CondicionSeleccion(TC, seleccion);
        // Forward-only and read-only: each voucher is read once, in the view's order.
        Sentencia([&] { gDB->AbrirRecordset(sql, m_comprobantes, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly); });

        if (!m_agregar) {
            // Only this workstation's rows go, of whatever voucher; its QR
            // rows with them, so that neither table keeps more than its last
            // run.
            const QString clave = Literal(ClaveEquipoUsuario().trimmed());
            // Each DELETE is a statement of its own, so a failure in one still lets the other run.
            Sentencia([&] {
                QString borra = QStringLiteral("DELETE Aux_MV_Cpte where USUARIO = ") + clave + QLatin1Char(' ');
                gDB->EjecutaConsultaSQL(borra);
            });
            Sentencia([&] {
                QString borra = QStringLiteral("DELETE AUX_MV_CPTEQR where USUARIO = ") + clave + QLatin1Char(' ');
                gDB->EjecutaConsultaSQL(borra);
            });
        }

        // A selection that could not be opened ends the run here.
        while (m_comprobantes.State() != ado::adStateClosed && !m_comprobantes.Eof()) {
            // If a voucher's values fail to load, it gets no steps, but the loop still moves past
            // it.
            if (Rutina([&] { CargaComprobante(); })) {
                // The list is rebuilt for each voucher because the RemitoRetail condition reads
                // m_retail, which CargaComprobante sets anew.
                std::vector<std::function<void()>> pasos;
                for (const Paso &paso : kPasos) {
                    if (DebeCorrer(paso.cuando))
                        pasos.emplace_back([this, rutina = paso.rutina] { (this->*rutina)(); });
                }
                PasosImpresion::EjecutaPasos(pasos);
            }
            // A voucher that cannot be left behind ends the run.
            if (!Sentencia([&] { m_comprobantes.MoveNext(); }))
                break;
        }
    });
    // Empties the row being gathered so no fields are left over after the run.
    gListaCampos.clear();
    // Runs even when the run was abandoned, so the selection is always closed.
    PasosImpresion::Sentencia([&] { gDB->CierraRecordset(m_comprobantes); });
}

void AuxiliarComprobantes::CargaComprobante()
{
    // A fresh Comprobante, so no value of the previous voucher survives a failed read below.
    m_actual = Comprobante();
    m_retail = false;
    QString id;
    // The raw IdComprobante is kept in id; later statements look it up and slice it.
    Sentencia([&] { id = gFunciones->CampoTexto(Campo(QStringLiteral("IdComprobante"))); });
    Sentencia([&] {
        m_actual.Cae = gDB->DatosTabla(QStringLiteral("V_MV_CPTE_ELECTRONICOS"), id.trimmed(), QStringLiteral("CAE"),
                                       QStringLiteral("IDCOMPROBANTE"), Variant(qint32(8)),
                                       QStringLiteral(" TC=") + Literal(m_tc) + QStringLiteral(" AND IDCOMPROBANTE=")
                                           + Literal(id))
                           .toString();
    });
    Sentencia([&] {
        // An unreadable code gives 0 through NumeroDe and so marks the voucher as not a credit
        // invoice.
        m_actual.FacturaCredito =
            esFacturaCredito(NumeroDe(gFunciones->CampoTexto(Campo(QStringLiteral("CodCpteAfip")))));
    });
    Sentencia([&] {
        m_actual.Moneda = gFunciones->CampoTexto(Campo(QStringLiteral("Moneda")));
        if (m_actual.Moneda.trimmed().isEmpty())
            m_actual.Moneda = QStringLiteral("1");
    });
    // Read for each voucher, just before the steps that depend on it.
    Sentencia([&] { m_retail = igual(Cfg(QStringLiteral("RETAIL")), QStringLiteral("SI")); });
    Sentencia([&] {
        const QString codigo = gFunciones->CampoTexto(Campo(QStringLiteral("Moneda")));
        QString nombre = QStringLiteral("Pesos");
        QString importe;
        // A code above 1 takes its description from ta_monedas and reads Importe as the variant's
        // text. Code 1, or any code that reads no higher, is named Pesos and reads Importe through
        // CampoTexto.
        if (gFunciones->TextoANumero(codigo) > Currency::fromInt(1)) {
            nombre = gDB->DatosTabla(QStringLiteral("ta_monedas"), gFunciones->FormateaCodigo(codigo, 4),
                                     QStringLiteral("Descripcion"))
                         .toString();
            importe = Campo(QStringLiteral("Importe")).toString();
        } else {
            importe = gFunciones->CampoTexto(Campo(QStringLiteral("Importe")));
        }
        m_actual.ImporteEnLetras = ImporteEnLetras(importe, std::nullopt, nombre);
    });
    Sentencia([&] {
        // Fixed positions: "000100001234A" splits into "0001", "00001234" and "A". IdComprobante()
        // rebuilds the key from these trimmed pieces.
        m_actual.Sucursal = id.mid(0, 4).trimmed();
        m_actual.Numero = id.mid(4, 8).trimmed();
        m_actual.Letra = id.mid(12, 1).trimmed();
        m_actual.Complemento = gFunciones->CampoTexto(Campo(QStringLiteral("IdComplemento")));
    });
    // The condition that every step's query appends. It writes the complement as a number, while
    // valoresClave writes it as text.
    m_actual.Condicion = QStringLiteral(" WHERE TC = ") + Literal(gFunciones->FormateaCodigo(m_tc, 4))
        + QStringLiteral(" AND IDCOMPROBANTE = ") + Literal(m_actual.IdComprobante().trimmed())
        + QStringLiteral(" AND IDCOMPLEMENTO = ") + QString::number(NumeroDe(m_actual.Complemento));
}

bool AuxiliarComprobantes::DebeCorrer(Corre cuando) const
{
    switch (cuando) {
    case Corre::Siempre:
        return true;
    case Corre::SinTarea:
        // One blank is a task identifier too.
        return m_idTarea.isEmpty();
    case Corre::RemitoRetail:
        return igual(m_tc, QStringLiteral("RM")) && m_retail;
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

void AuxiliarComprobantes::TituloSeccion(const QString &titulo)
{
    Rutina([&] {
        // The workstation key goes in untrimmed here, whereas CondicionFilas trims it.
        const QString clave = Literal(ClaveEquipoUsuario());
        const QString valores = clave + QLatin1Char(',') + Literal(m_tc) + QLatin1Char(',')
            + Literal(m_actual.IdComprobante()) + QLatin1Char(',') + Literal(m_actual.Complemento);
        // The title sits at index m_filasSeccion / 2. With 5 rows, the title is at index 2 with
        // two spacers on each side; with 4, it has two spacers above and one below. The do-while
        // always writes at least one row, and with 0 rows that single row is the title.
        const int mitad = m_filasSeccion / 2;
        int i = 0;
        do {
            QString sql = i == mitad
                ? QStringLiteral("INSERT INTO Aux_MV_Cpte (Usuario, TC , IdComprobante , IdComplemento , Tipo , Seccion) "
                                 "VALUES (")
                    + valores + QStringLiteral(",'M',") + Literal(titulo) + QLatin1Char(')')
                : QStringLiteral("INSERT INTO Aux_MV_Cpte(Usuario,TC,IdComprobante,IdComplemento,Tipo) VALUES (")
                    + valores + QStringLiteral(",'3')");
            // Each heading row is its own statement, so a refused row is skipped and the rest
            // still go in.
            Sentencia([&] { gDB->EjecutaConsultaSQL(sql); });
            ++i;
        } while (i < m_filasSeccion);
    });
}

QString AuxiliarComprobantes::CondicionFilas() const
{
    return QStringLiteral(" WHERE USUARIO = ") + Literal(ClaveEquipoUsuario().trimmed()) + QStringLiteral(" AND TC = ")
        + Literal(gFunciones->FormateaCodigo(m_tc, 4)) + QStringLiteral(" AND IDCOMPROBANTE = ")
        + Literal(m_actual.IdComprobante()) + QStringLiteral(" AND IDCOMPLEMENTO = ")
        + QString::number(NumeroDe(m_actual.Complemento));
}

void AuxiliarComprobantes::PasoImporteEnLetras()
{
    // A leading blank is prepended to the phrase. The UPDATE touches every row of this voucher and
    // workstation, so it only reaches rows the earlier steps have already written.
    QString sql = QStringLiteral("UPDATE AUX_MV_CPTE SET IMPORTEENLETRAS = ")
        + Literal(QLatin1Char(' ') + m_actual.ImporteEnLetras) + CondicionFilas();
    Sentencia([&] { gDB->EjecutaConsultaSQL(sql); });
}

void GeneraAuxiliarComprobantes(QString &TC, const QString &SucDesde, const QString &NumDesde,
                                const QString &LetraDesde, const QString &ComplDesde, const qint16 &FilasSeccion,
                                const QString &SucHasta, const QString &NumHasta, const QString &LetraHasta,
                                const QString &ComplHasta, const QString &ListaIDs,
                                const QString &ListaIdComprobantes, const QString &IdTarea, bool Agregar)
{
    // Positional initialisation: the argument order must match the field order of
    // SeleccionComprobantes.
    const SeleccionComprobantes seleccion{SucDesde, NumDesde,   LetraDesde, ComplDesde, SucHasta,
                                          NumHasta, LetraHasta, ComplHasta, ListaIDs,   ListaIdComprobantes};
    // A fresh builder serves each call; TC is written back through the reference.
    AuxiliarComprobantes(FilasSeccion, IdTarea, Agregar).Genera(TC, seleccion);
}

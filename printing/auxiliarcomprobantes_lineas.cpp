// The line steps of the print-row builder: observations, tasks, items,
// origin items and other concepts.
#include "printing/auxiliarcomprobantes.h"

#include "data/db_dll.h"
#include "data/sqlbuilders.h"
#include "platform/db/adoconst.h"
#include "platform/lib/componentes.h"
#include "platform/ui/dialogs.h"
#include "printing/claveequipousuario.h"
#include "printing/pasosimpresion.h"
#include "printing/rutinaslineas.h"
#include "startup/configuracion.h"
#include "startup/utilidades.h"

#include <QCoreApplication>

#include <functional>
#include <optional>
#include <stdexcept>

using PasosImpresion::Sentencia;

namespace {

// Appended to the voucher condition to pick header observations; the header step and the final
// header update both use it.
const QString kObservacionEncabezado = QStringLiteral(" AND Tipo_Obs = 'EN' ");

// Case-insensitive equality, as in the run code.
bool igual(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A column of the current row as text (Null reads "").
QString texto(ado::Recordset &rs, const QString &columna)
{
    return gFunciones->CampoTexto(rs.value(columna));
}

QString literal(const QString &texto)
{
    // The same quoting the builder uses, so rows written here and there compare alike.
    return AuxiliarComprobantes::Literal(texto);
}

QString importe(const QString &valor)
{
    return FmtMoneda(valor, -1, false).toString();
}

bool abierto(const ado::Recordset &rs)
{
    // A closed recordset means the open failed. Every loop checks this before Eof.
    return rs.State() != ado::adStateClosed;
}

// Adds a column to the row being gathered in gListaCampos. A value that
// cannot be worked out leaves the column out, as a skipped statement does.
void agrega(const QString &campo, const std::function<QString()> &valor)
{
    // The value lambda runs at once inside this call and is not stored, so the lambdas' captures
    // by reference need only live until agrega returns.
    Sentencia([&] { gListaCampos.append(CampoValor{campo, valor()}); });
}

// Starts the row of a voucher line: the workstation key, the voucher's key
// (the complement as a number) and the row type.
void empiezaFila(const AuxiliarComprobantes &b, const QString &tipo)
{
    // Clearing first discards any fields left by a row that failed part-way.
    gListaCampos.clear();
    agrega(QStringLiteral("Usuario"), [] { return literal(ClaveEquipoUsuario()); });
    agrega(QStringLiteral("TC"), [&] { return literal(b.TC()); });
    agrega(QStringLiteral("IdComprobante"), [&] { return literal(b.Actual().IdComprobante()); });
    // The complement goes in as its leading whole number, for example "3" as 3.
    agrega(QStringLiteral("IdComplemento"),
           [&] { return QString::number(AuxiliarComprobantes::NumeroDe(b.Actual().Complemento)); });
    // tipo is read immediately, so a temporary argument is fine here.
    agrega(QStringLiteral("Tipo"), [&] { return literal(tipo); });
}

// Runs the INSERT of the gathered row; the list is emptied. True when the
// database took it.
bool insertaFila()
{
    QString sql = QStringLiteral("INSERT INTO AUX_MV_CPTE ");
    // ArmaValores turns the gathered column list into the column and value parts of the INSERT.
    ArmaValores(sql, gListaCampos, true);
    Sentencia([&] { gDB->EjecutaConsultaSQL(sql); });
    // Success is judged by the connection's error collection after the statement, not by
    // Sentencia's result.
    return gDB->gCnn.errors().Count() == 0;
}

// The key values of a row written by its own statement: workstation key,
// type, voucher and the complement as a text literal.
QString valoresClave(const AuxiliarComprobantes &b)
{
    // Used by rows written with their own INSERT; the complement is quoted text here, unlike
    // empiezaFila's number.
    return literal(ClaveEquipoUsuario()) + QLatin1Char(',') + literal(b.TC()) + QLatin1Char(',')
        + literal(b.Actual().IdComprobante()) + QLatin1Char(',') + literal(b.Actual().Complemento);
}

// The article columns shared by item and origin-item rows.
void agregaArticulo(ado::Recordset &rs)
{
    // The article id is trimmed. The description has its apostrophes removed before quoting.
    agrega(QStringLiteral("COLUMNA1"), [&] { return literal(texto(rs, QStringLiteral("IdArticulo")).trimmed()); });
    agrega(QStringLiteral("COLUMNA2"), [&] {
        return literal(gFunciones->QuitaCaracteres(texto(rs, QStringLiteral("Descripcion")).trimmed(),
                                                   QStringLiteral("'")));
    });
    agrega(QStringLiteral("COLUMNA3"), [&] { return literal(texto(rs, QStringLiteral("IdUnidad"))); });
}

// COLUMNA9 to COLUMNA15 of item and origin-item rows.
void agregaDetalleArticulo(ado::Recordset &rs)
{
    agrega(QStringLiteral("COLUMNA9"), [&] {
        // Pipe characters are removed from the serial numbers before the text is cleaned.
        return literal(gFunciones->LimpiaTexto(
            gFunciones->QuitaCaracteres(texto(rs, QStringLiteral("Nro_Serie")), QStringLiteral("|"))));
    });
    agrega(QStringLiteral("COLUMNA10"), [&] { return literal(texto(rs, QStringLiteral("PorcDto"))); });
    agrega(QStringLiteral("COLUMNA11"), [&] { return literal(texto(rs, QStringLiteral("Impuestos"))); });
    agrega(QStringLiteral("COLUMNA12"), [&] {
        // ControladoPor is parsed as a number and written back as that number's text.
        return literal(Variant(gFunciones->TextoANumero(texto(rs, QStringLiteral("ControladoPor")))).toString());
    });
    agrega(QStringLiteral("COLUMNA13"), [&] { return literal(texto(rs, QStringLiteral("CantidadUd"))); });
    agrega(QStringLiteral("COLUMNA14"), [&] { return literal(texto(rs, QStringLiteral("IdUnidadBase"))); });
    agrega(QStringLiteral("COLUMNA15"), [&] { return literal(texto(rs, QStringLiteral("Equiv_UDBase"))); });
}

// "Detalles de Tareas a Realizar" and "Insumos - Materiales a Utilizar":
// what a quote or a work order is still to do.
bool esPorRealizar(const QString &tc)
{
    // Trimming lets a type padded by fitting, such as "PR  ", still match.
    const QString tipo = tc.trimmed();
    return igual(tipo, QStringLiteral("PR")) || igual(tipo, QStringLiteral("OT"));
}

// ------------------------------------------------------------ observations

// The first observation of a kind of the current voucher; nothing when it
// has none (or the query cannot be read).
std::optional<QString> primeraObservacion(const AuxiliarComprobantes &b, const QString &filtro)
{
    // An empty optional means no observation row. A row with a blank Observacion gives an empty
    // string instead.
    std::optional<QString> observacion;
    ado::Recordset rs;
    QString sql = QStringLiteral("SELECT * FROM V_MV_CPTE_Observ ") + b.Actual().Condicion + filtro;
    // A failed open leaves rs closed, so the next statement finds nothing to read.
    Sentencia([&] { gDB->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly); });
    Sentencia([&] {
        if (abierto(rs) && !rs.Eof())
            observacion = texto(rs, QStringLiteral("Observacion"));
    });
    Sentencia([&] { gDB->CierraRecordset(rs); });
    return observacion;
}

// The header or footer row of an observation. A text holding an apostrophe
// goes in through the row inserted without it, found again by its identity:
// only when the INSERT was taken, and only under this workstation's key, so
// that no earlier row is overwritten.
void escribeObservacion(const AuxiliarComprobantes &b, const QString &insert, const QString &columna,
                        const QString &observacion)
{
    // The key fills four columns, Tipo goes in as '', and the observation fills the sixth column.
    const QString valores = insert + valoresClave(b) + QStringLiteral(",'',");
    if (!TieneApostrofe(observacion)) {
        QString sql = valores + literal(observacion) + QLatin1Char(')');
        Sentencia([&] { gDB->EjecutaConsultaSQL(sql); });
        return;
    }
    // The placeholder row carries an empty observation until the recordset below fills it.
    QString sql = valores + QStringLiteral("'')");
    Sentencia([&] { gDB->EjecutaConsultaSQL(sql); });
    // An INSERT the database refused leaves no row to complete, so the identity lookup is skipped.
    if (gDB->gCnn.errors().Count() > 0)
        return;

    std::optional<qint64> id;
    ado::Recordset rs;
    // @@IDENTITY gives the last identity value generated on this connection; only the first row
    // read is used.
    QString identidad = QStringLiteral("SELECT @@IDENTITY AS ID FROM AUX_MV_CPTE");
    Sentencia([&] { gDB->AbrirRecordset(identidad, rs); });
    Sentencia([&] {
        if (abierto(rs) && !rs.Eof())
            id = rs.value(QStringLiteral("ID")).toLongLong();
    });
    Sentencia([&] { gDB->CierraRecordset(rs); });
    if (!id)
        return;

    QString fila = QStringLiteral("SELECT * FROM AUX_MV_CPTE WHERE ID=") + QString::number(*id)
        + QStringLiteral(" AND USUARIO = ") + literal(ClaveEquipoUsuario().trimmed());
    // A dynamic, optimistic recordset allows assigning the field, so Update writes the text,
    // apostrophes included, with no SQL quoting.
    Sentencia([&] { gDB->AbrirRecordset(fila, rs, nullptr, ado::adOpenDynamic, ado::adLockOptimistic); });
    Sentencia([&] {
        if (abierto(rs) && !rs.Eof()) {
            rs[columna] = Variant(observacion);
            rs.Update();
        }
    });
    Sentencia([&] { gDB->CierraRecordset(rs); });
}

// ------------------------------------------------------------------- tasks

// One task or diary entry. A rich-text addition holding an apostrophe is
// inserted without it and completed in the newest row of the task, so that
// each of several entries of one task keeps its own text.
void escribeTarea(const AuxiliarComprobantes &b, ado::Recordset &rs, bool diario)
{
    // These three are set by the lambdas while the row is gathered and are read only after
    // insertaFila.
    QString idTarea;
    QString completo;
    bool completar = false;

    empiezaFila(b, QStringLiteral("TA"));
    // The trimmed task id is kept for finding the row again after the insert.
    agrega(QStringLiteral("Columna1"), [&] {
        idTarea = texto(rs, QStringLiteral("IdTarea")).trimmed();
        return literal(idTarea);
    });
    agrega(QStringLiteral("Columna2"), [&] {
        const QString descripcion = texto(rs, QStringLiteral("Descripcion")).trimmed();
        // Diary entries take their addition from Observaciones, and tasks from
        // descripcionadicional.
        const QString adicional =
            texto(rs, diario ? QStringLiteral("Observaciones") : QStringLiteral("descripcionadicional"));
        // An addition that is blank after cleaning leaves the plain description.
        if (gFunciones->LimpiaTexto(adicional.trimmed()).isEmpty())
            return literal(descripcion);
        // The report reads the text as rich text; it carries no closing brace.
        const QString cabeza = QStringLiteral("{\\rtf1\\ansi\\deff0 ") + descripcion + QStringLiteral("\r\n ");
        // For example, the description "Cambio" with the addition "ok" gives "{\rtf1\ansi\deff0
        // Cambio\r\n ok".
        completo = cabeza + adicional;
        if (!TieneApostrofe(adicional))
            return literal(completo);
        // Only the head goes into the INSERT; the full text is written later through the
        // recordset.
        completar = true;
        return literal(cabeza);
    });
    agrega(QStringLiteral("Columna3"), [] { return literal(QStringLiteral(" ")); });
    agrega(QStringLiteral("Columna4"), [&] {
        // For a work order with the hide-hours setting, six blanks replace the hours.
        if (b.OcultaHoras() && igual(b.TC(), QStringLiteral("OT")))
            return literal(QString(6, QLatin1Char(' ')));
        // Minutes that show no number leave the hours empty; the row is
        // written all the same.
        QString horas;
        Sentencia([&] {
            qint32 enteras = 0;
            qint32 resto = 0;
            horas = FormatoHoras(texto(rs, diario ? QStringLiteral("Minutos") : QStringLiteral("Horas")), enteras,
                                 resto, false);
        });
        return literal(horas);
    });
    // Diary entries carry no amounts, so each of these columns gets '0'.
    const char *importes[][2] = {{"Columna5", "ValorHora"}, {"Columna6", "Total"}, {"Columna7", "valorHora_S_Iva"}};
    for (const auto &[columna, campo] : importes) {
        agrega(QLatin1String(columna), [&, campo = campo] {
            return diario ? literal(QStringLiteral("0")) : literal(importe(texto(rs, QLatin1String(campo))));
        });
    }
    // The completion runs only when the row was taken and its addition held an apostrophe.
    if (!insertaFila() || !completar)
        return;

    ado::Recordset fila;
    // Among this workstation's TA rows of the voucher with this task in COLUMNA1, the highest ID
    // is the row just inserted.
    QString sql = QStringLiteral("SELECT TOP 1 * FROM AUX_MV_CPTE WHERE TC = ") + literal(b.TC())
        + QStringLiteral(" AND IDCOMPROBANTE = ") + literal(b.Actual().IdComprobante())
        + QStringLiteral(" AND USUARIO = ") + literal(ClaveEquipoUsuario().trimmed())
        + QStringLiteral(" AND TIPO = 'TA' AND COLUMNA1 = ") + literal(idTarea) + QStringLiteral(" ORDER BY ID DESC");
    Sentencia([&] { gDB->AbrirRecordset(sql, fila, nullptr, ado::adOpenDynamic, ado::adLockOptimistic); });
    Sentencia([&] {
        if (abierto(fila) && !fila.Eof()) {
            fila[QStringLiteral("COLUMNA2")] = Variant(completo);
            fila.Update();
        }
    });
    Sentencia([&] { gDB->CierraRecordset(fila); });
}

// Writes the rows of a task or diary query under the section title.
void escribeTareas(AuxiliarComprobantes &b, ado::Recordset &rs, bool diario)
{
    // The title is written before the loop, so a diary query with no rows still leaves a heading.
    b.TituloSeccion(esPorRealizar(b.TC()) ? QStringLiteral("Detalles de Tareas a Realizar")
                                          : QStringLiteral("Detalles de Tareas Realizadas"));
    while (abierto(rs) && !rs.Eof()) {
        escribeTarea(b, rs, diario);
        // A cursor that cannot advance ends the loop instead of writing the same row again.
        if (!Sentencia([&] { rs.MoveNext(); }))
            break;
    }
}

// -------------------------------------------------------------------- items

// Opens the dispatch row of a batch; true when there is one.
bool abreDespacho(ado::Recordset &rs, const QString &lote)
{
    QString sql = QStringLiteral(" select * from stk_despachos where ltrim(rtrim(NroLote)) = ")
        + literal(lote.trimmed() + QLatin1Char(' '));
    // Not wrapped here; callers wrap it in Sentencia, so a failure reads as no dispatch.
    gDB->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
    return abierto(rs) && !rs.Eof();
}

// The batch label with the dispatch data of its batch: who controls it and
// where it comes from.
void decoraEtiqueta(QString &etiqueta)
{
    ado::Recordset rs;
    bool hay = false;
    // The label is looked up as a batch number before any decoration is added.
    Sentencia([&] { hay = abreDespacho(rs, etiqueta); });
    if (hay) {
        Sentencia([&] { etiqueta = etiqueta.trimmed(); });
        Sentencia([&] {
            const QString controlado = texto(rs, QStringLiteral("ControladoPor")).trimmed();
            if (!controlado.isEmpty())
                etiqueta += QStringLiteral(" /") + controlado;
        });
        Sentencia([&] {
            if (!texto(rs, QStringLiteral("Descripcion")).trimmed().isEmpty())
                etiqueta += QStringLiteral("/Orig.")
                    + gFunciones->ConvierteTexto(rs.value(QStringLiteral("Descripcion"))).trimmed();
        });
        Sentencia([&] { etiqueta = gFunciones->LimpiaTexto(etiqueta); });
    }
    // The recordset is closed whether or not a dispatch was found.
    Sentencia([&] { gDB->CierraRecordset(rs); });
}

// The batch line of an item: its label with the dispatch data, written once
// per voucher.
void escribeLineaLote(const AuxiliarComprobantes &b, QString etiqueta)
{
    ado::Recordset rs;
    bool hay = false;
    Sentencia([&] { hay = abreDespacho(rs, etiqueta); });
    if (hay) {
        Sentencia([&] {
            const Variant &controlado = rs.value(QStringLiteral("ControladoPor"));
            // A Null controller throws, so this statement is dropped and the label keeps no
            // dispatch text.
            if (controlado.isNull())
                throw std::invalid_argument("Uso no válido de Null");
            // For example, "L1" becomes "L1 - C7 Orig.Norte".
            etiqueta += QStringLiteral(" - ") + gFunciones->ConvierteTexto(controlado).trimmed()
                + QStringLiteral(" Orig.") + texto(rs, QStringLiteral("Descripcion")).trimmed();
        });
        Sentencia([&] { etiqueta = gFunciones->LimpiaTexto(etiqueta); });
        // The "if not exists" guard writes the batch line once per voucher and label, even when
        // several items share a batch. It compares the complement as quoted text.
        QString sql = QStringLiteral("if not exists(select Usuario,TC,IdComprobante,IdComplemento,Tipo,SECCION from "
                                     "Aux_MV_Cpte where Usuario = ")
            + literal(ClaveEquipoUsuario()) + QStringLiteral(" and TC = ") + literal(b.TC())
            + QStringLiteral(" and IdComprobante = ") + literal(b.Actual().IdComprobante())
            + QStringLiteral(" and IdComplemento = ") + literal(b.Actual().Complemento)
            + QStringLiteral(" and Tipo = 'XX' and SECCION = ") + literal(etiqueta) + QStringLiteral(") ")
            + QStringLiteral(" INSERT INTO Aux_MV_Cpte(Usuario,TC,IdComprobante,IdComplemento,Tipo,SECCION) VALUES (")
            + valoresClave(b) + QStringLiteral(",'XX',") + literal(etiqueta) + QLatin1Char(')');
        // A line the database refuses is left out without a word.
        Sentencia([&] { gDB->EjecutaConsultaSQL(sql); });
    }
    Sentencia([&] { gDB->CierraRecordset(rs); });
}

// The unit amount and line total shown: with the VAT added for a pro-forma
// item priced without it, when the setting asks for it and the customer is
// a registered taxpayer.
std::pair<QString, QString> importesMostrados(AuxiliarComprobantes &b, ado::Recordset &rs)
{
    const QString unitario = texto(rs, QStringLiteral("Importe"));
    const QString total = texto(rs, QStringLiteral("Total"));
    const auto num = [](const QString &t) { return gFunciones->TextoANumero(t); };
    const QString tipo = texto(rs, QStringLiteral("TC"));
    // Every condition must hold: the setting is on, the item is pro-forma, the customer's
    // CondicionIva is "1", the unit price equals the net price, and the rate is above zero.
    const bool sumaIva = igual(Cfg(QStringLiteral("RobaIvaProforma")), QStringLiteral("SI"))
        && (igual(tipo, QStringLiteral("FP")) || igual(tipo, QStringLiteral("NCFP")))
        && gFunciones->CampoTexto(b.Campo(QStringLiteral("CondicionIva"))).trimmed() == QLatin1String("1")
        && num(unitario) == num(texto(rs, QStringLiteral("Importe_S_IVA")))
        && num(texto(rs, QStringLiteral("AlicIVA"))) > Currency();
    if (!sumaIva)
        return {importe(unitario), importe(total)};
    // Computed in double. A unit price of 100 at 21 gives 100 + 100 × 21 / 100 = 121.
    const double alicuota = rs.value(QStringLiteral("AlicIVA")).toDouble();
    const auto conIva = [&](const QString &campo) {
        const double valor = rs.value(campo).toDouble();
        return importe(Currency::fromDouble(valor + valor * alicuota / 100.0).toString());
    };
    return {conIva(QStringLiteral("Importe")), conIva(QStringLiteral("Total"))};
}

// One item row with its batch line; its batch text joins the summary.
void escribeItem(AuxiliarComprobantes &b, ado::Recordset &rs, QString &resumen)
{
    QString lote;
    // Read separately so the batch text survives even if counting the series fails.
    Sentencia([&] { lote = texto(rs, QStringLiteral("Nro_Lote")); });
    QString textoLote;
    QString etiqueta;
    Sentencia([&] {
        // A copy is passed, so lote keeps the field as it was read.
        QString lotes = lote;
        textoLote = Cuenta_Series_Lotes(lotes, texto(rs, QStringLiteral("Nro_Serie")));
        etiqueta = textoLote;
    });
    // For type nc, the summary text is rebuilt from the raw batch field instead of the count.
    if (igual(b.TC(), QStringLiteral("nc")))
        textoLote = gFunciones->QuitaCaracteres(lote, QString(QChar(0xFF)), QStringLiteral("|"));
    // A text longer than 50 characters after trimming is fitted to 50.
    if (textoLote.trimmed().size() > 50)
        textoLote = gFunciones->AlineaIzquierda(textoLote.trimmed(), 50);
    // Without a count text, the label is the raw batch field and is not decorated.
    if (etiqueta.trimmed().isEmpty())
        etiqueta = lote;
    else
        decoraEtiqueta(etiqueta);
    // Each item adds its text after a blank; PasoItems trims the whole summary at the end.
    resumen += QLatin1Char(' ') + textoLote.trimmed();

    std::optional<std::pair<QString, QString>> mostrados;
    // If working out the amounts fails, COLUMNA5 and COLUMNA6 are left out of the row.
    Sentencia([&] { mostrados = importesMostrados(b, rs); });

    empiezaFila(b, QStringLiteral("IN"));
    agregaArticulo(rs);
    agrega(QStringLiteral("COLUMNA4"), [&] { return literal(texto(rs, QStringLiteral("Cantidad"))); });
    if (mostrados) {
        agrega(QStringLiteral("COLUMNA5"), [&] { return literal(mostrados->first); });
        agrega(QStringLiteral("COLUMNA6"), [&] { return literal(mostrados->second); });
    }
    agrega(QStringLiteral("COLUMNA7"), [&] { return literal(importe(texto(rs, QStringLiteral("Importe_S_IVA")))); });
    agrega(QStringLiteral("COLUMNA8"), [&] { return literal(gFunciones->AlineaIzquierda(etiqueta.trimmed(), 50)); });
    agregaDetalleArticulo(rs);
    agrega(QStringLiteral("CANTIDAD_ORIGEN"), [&] {
        return gDB->SQLValue(Variant(texto(rs, QStringLiteral("CANTIDAD_ORIGEN"))), QStringLiteral("@")).toString();
    });
    // gMaderera switches what COLUMNA16 and COLUMNA17 carry, and whether PieDePagina is written.
    if (gMaderera) {
        agrega(QStringLiteral("COLUMNA16"), [&] { return gDB->SQLValue(rs.value(QStringLiteral("Ud_Pr"))).toString(); });
        agrega(QStringLiteral("COLUMNA17"), [&] {
            return gDB->SQLValue(Variant(texto(rs, QStringLiteral("Importe_Ud"))), QStringLiteral("@")).toString();
        });
    } else {
        agrega(QStringLiteral("COLUMNA16"), [&] {
            return literal(gFunciones->AlineaIzquierda(
                gFunciones->QuitaCaracteres(texto(rs, QStringLiteral("Descripcion")).trimmed(), QStringLiteral("'")),
                50));
        });
        agrega(QStringLiteral("COLUMNA17"), [&] {
            return gDB->SQLValue(Variant(texto(rs, QStringLiteral("AlicIVA"))), QStringLiteral("@")).toString();
        });
        agrega(QStringLiteral("PieDePagina"), [&] {
            return literal(gDB->DatosTabla(QStringLiteral("V_MA_ARTICULOS"), texto(rs, QStringLiteral("IdArticulo")),
                                           QStringLiteral("CodigoArtProveedor"), QStringLiteral("idarticulo"))
                               .toString()
                               .trimmed());
        });
    }
    // The only step that shows a message: the first error's description, for a refused item row.
    if (!insertaFila()) {
        ui::MsgBox(gDB->gCnn.errors().Item(0).description, ui::vbOKOnly, QCoreApplication::applicationName());
    }

    // A label that is only "|" counts as empty and writes no batch line.
    if (etiqueta.trimmed() == QLatin1String("|"))
        etiqueta.clear();
    // The batch line goes after its item row.
    if (!etiqueta.trimmed().isEmpty())
        escribeLineaLote(b, etiqueta);
}

} // namespace

void AuxiliarComprobantes::PasoObservacionesEncabezado()
{
    const QString insert = QStringLiteral(
        "INSERT INTO Aux_MV_Cpte (Usuario,TC,IdComprobante,IdComplemento,Tipo,Encabezado ) VALUES (");
    const std::optional<QString> observacion = primeraObservacion(*this, kObservacionEncabezado);
    // "." stands in for a missing observation, so the header row is always written.
    escribeObservacion(*this, insert, QStringLiteral("Encabezado"), observacion.value_or(QStringLiteral(".")));
}

void AuxiliarComprobantes::PasoTareas()
{
    // Only when a task is chosen is the query restricted to it.
    const QString conTarea =
        m_idTarea.isEmpty() ? QString() : QStringLiteral(" AND idtarea = ") + Literal(m_idTarea);
    ado::Recordset rs;
    QString sql = QStringLiteral("SELECT * FROM V_MV_CPTETAREAS ") + m_actual.Condicion + conTarea
        + QStringLiteral(" ORDER BY ID");
    Sentencia([&] { gDB->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly); });
    // The diary query is tried only for a chosen task that the voucher's tasks do not list.
    if (abierto(rs) && !rs.Eof()) {
        escribeTareas(*this, rs, false);
    } else if (!m_idTarea.isEmpty()) {
        // A task the voucher does not list prints its diary entries.
        QString diarios = QStringLiteral("SELECT * FROM V_MV_DIARIOS ") + m_actual.Condicion + conTarea
            + QStringLiteral(" ORDER BY ID");
        // rs is closed before it is reopened on the diary query.
        Sentencia([&] { gDB->CierraRecordset(rs); });
        Sentencia([&] { gDB->AbrirRecordset(diarios, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly); });
        escribeTareas(*this, rs, true);
    }
    Sentencia([&] { gDB->CierraRecordset(rs); });
}

void AuxiliarComprobantes::PasoItems()
{
    QString resumen;
    ado::Recordset rs;
    QString sql = QStringLiteral("SELECT * FROM V_MV_CPTEINSUMOS ") + m_actual.Condicion + QStringLiteral(" ORDER BY ID");
    Sentencia([&] { gDB->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly); });
    // The heading is written only when the voucher has items.
    if (abierto(rs) && !rs.Eof()) {
        TituloSeccion(esPorRealizar(m_tc) ? QStringLiteral("Insumos - Materiales a Utilizar - Productos")
                                          : QStringLiteral("Insumos - Materiales Utilizados - Productos"));
        while (!rs.Eof()) {
            escribeItem(*this, rs, resumen);
            if (!Sentencia([&] { rs.MoveNext(); }))
                break;
        }
    }
    Sentencia([&] { gDB->CierraRecordset(rs); });

    // For example, items with texts "L1" and "" give " L1 ", which trims to "L1". An empty summary
    // writes no ZZ row.
    resumen = resumen.trimmed();
    if (resumen.isEmpty())
        return;
    QString zz = QStringLiteral("INSERT INTO Aux_MV_Cpte(Usuario,TC,IdComprobante,IdComplemento,Tipo,SECCION) VALUES (")
        + valoresClave(*this) + QStringLiteral(",'ZZ',") + Literal(resumen) + QLatin1Char(')');
    Sentencia([&] { gDB->EjecutaConsultaSQL(zz); });
}

void AuxiliarComprobantes::PasoItemsOrigen()
{
    QString origen;
    bool deUnPedido = false;
    Sentencia([&] {
        // Origin items apply only when ComprobanteOrigen is not Null and TcOrigen is "NP".
        const Variant &comprobante = Campo(QStringLiteral("ComprobanteOrigen"));
        origen = gFunciones->CampoTexto(comprobante);
        deUnPedido = !comprobante.isNull()
            && igual(gFunciones->CampoTexto(Campo(QStringLiteral("TcOrigen"))), QStringLiteral("NP"));
    });
    if (!deUnPedido)
        return;

    ado::Recordset rs;
    QString sql = QStringLiteral("SELECT * FROM V_MV_CPTEINSUMOS WHERE TC = 'NP' AND IDCOMPROBANTE =") + Literal(origen)
        + QStringLiteral("  ORDER BY ID");
    Sentencia([&] { gDB->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly); });
    if (abierto(rs) && !rs.Eof()) {
        TituloSeccion(QStringLiteral("Insumos - Materiales Utilizados - Productos (Sin Preparación)"));
        while (!rs.Eof()) {
            bool pendiente = false;
            Sentencia([&] {
                // If the pending check fails, the item counts as not pending and is skipped.
                pendiente = gDB->ExisteEnTabla(
                    QStringLiteral("VT_V_MV_Insumos_NPPendiente"), QString(), QStringLiteral("Codigo"), nullptr,
                    Variant(qint32(8)),
                    QStringLiteral(" TC = 'NP' AND IDCOMPROBANTE = ") + Literal(texto(rs, QStringLiteral("IdComprobante")))
                        + QStringLiteral(" AND IDARTICULO = ") + Literal(texto(rs, QStringLiteral("IdArticulo"))));
            });
            if (pendiente) {
                empiezaFila(*this, QStringLiteral("IN"));
                agregaArticulo(rs);
                // The shown quantity is always 0; CANTIDAD_ORIGEN carries the order's quantity.
                agrega(QStringLiteral("COLUMNA4"), [] { return QStringLiteral("'0'"); });
                const char *importes[][2] = {
                    {"COLUMNA5", "Importe"}, {"COLUMNA6", "Total"}, {"COLUMNA7", "Importe_S_IVA"}};
                for (const auto &[columna, campo] : importes) {
                    agrega(QLatin1String(columna),
                           [&, campo = campo] { return Literal(importe(texto(rs, QLatin1String(campo)))); });
                }
                // The batch text has its pipes removed and gets no dispatch decoration, unlike
                // escribeItem's label.
                agrega(QStringLiteral("COLUMNA8"), [&] {
                    return Literal(gFunciones
                                       ->LimpiaTexto(gFunciones->QuitaCaracteres(texto(rs, QStringLiteral("Nro_Lote")),
                                                                                 QStringLiteral("|")))
                                       .trimmed());
                });
                agregaDetalleArticulo(rs);
                agrega(QStringLiteral("CANTIDAD_ORIGEN"), [&] {
                    return gDB->SQLValue(Variant(texto(rs, QStringLiteral("Cantidad"))), QStringLiteral("@")).toString();
                });
                // The result is not checked: a refused row shows no message here.
                insertaFila();
            }
            if (!Sentencia([&] { rs.MoveNext(); }))
                break;
        }
    }
    Sentencia([&] { gDB->CierraRecordset(rs); });
}

void AuxiliarComprobantes::PasoOtrosConceptos()
{
    bool ignoraCeros = false;
    // The setting is read once per voucher, before the rows.
    Sentencia([&] { ignoraCeros = igual(Cfg(QStringLiteral("IgnoraImportesCeroEnOC")), QStringLiteral("SI")); });
    ado::Recordset rs;
    QString sql = QStringLiteral("SELECT * FROM V_MV_CPTE_Observ ") + m_actual.Condicion
        + QStringLiteral(" AND Tipo_Obs = 'OC' ") + QStringLiteral(" ORDER BY ID");
    Sentencia([&] { gDB->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly); });
    if (abierto(rs) && !rs.Eof()) {
        TituloSeccion(QStringLiteral("Otros Conceptos - Observaciones - Comentarios"));
        // Computed once and reused for each column that carries no amount.
        const QString cero = gDB->SQLValue(Variant(QString()), QStringLiteral("@")).toString();
        const auto monto = [&](const QString &campo) {
            const QString valor = texto(rs, campo);
            // With the setting on, a zero amount goes in as '' instead of a formatted zero.
            if (ignoraCeros && gFunciones->TextoANumero(valor) == Currency())
                return QStringLiteral("''");
            return Literal(importe(valor));
        };
        while (!rs.Eof()) {
            empiezaFila(*this, QStringLiteral("OC"));
            agrega(QStringLiteral("Columna1"), [] { return QStringLiteral("''"); });
            agrega(QStringLiteral("Columna2"), [&] {
                return Literal(gFunciones->QuitaCaracteres(texto(rs, QStringLiteral("Observacion")).trimmed(),
                                                           QStringLiteral("'")));
            });
            for (const char *columna : {"Columna3", "Columna4", "Columna5"})
                agrega(QLatin1String(columna), [&] { return cero; });
            // A voucher of letter A shows its concepts without VAT.
            agrega(QStringLiteral("Columna6"), [&] {
                // The letter is the last character of the row's IdComprobante.
                const bool letraA = igual(texto(rs, QStringLiteral("IdComprobante")).right(1), QStringLiteral("A"));
                return monto(letraA ? QStringLiteral("Importe_S_IVA") : QStringLiteral("Importe"));
            });
            agrega(QStringLiteral("Columna7"), [&] { return monto(QStringLiteral("Importe_S_IVA")); });
            agrega(QStringLiteral("Columna8"), [&] { return cero; });
            // The trip date and number go in through SQLValue as their raw variants.
            agrega(QStringLiteral("Columna12"), [&] { return gDB->SQLValue(rs.value(QStringLiteral("fechavj"))).toString(); });
            agrega(QStringLiteral("Columna13"), [&] { return gDB->SQLValue(rs.value(QStringLiteral("NroViaje"))).toString(); });
            insertaFila();
            if (!Sentencia([&] { rs.MoveNext(); }))
                break;
        }
    }
    Sentencia([&] { gDB->CierraRecordset(rs); });
}

void AuxiliarComprobantes::PasoObservacionesPie()
{
    const std::optional<QString> observacion = primeraObservacion(*this, QStringLiteral(" AND (Tipo_Obs = 'PP')"));
    // A footer row is written only when a footer observation exists, unlike the header row.
    if (observacion) {
        escribeObservacion(*this,
                           QStringLiteral("INSERT INTO Aux_MV_Cpte (Usuario,TC,IdComprobante,IdComplemento,Tipo,"
                                          "PieDePagina) VALUES ("),
                           QStringLiteral("PieDePagina"), *observacion);
    }
}

void AuxiliarComprobantes::PasoActualizaEncabezado()
{
    // The same observation as the first step, and "." when there is none.
    const QString observacion = primeraObservacion(*this, kObservacionEncabezado).value_or(QStringLiteral("."));
    // As the last step, this reaches every row written for the voucher. Text without an apostrophe
    // takes a single UPDATE; otherwise each row is set through the recordset.
    if (!TieneApostrofe(observacion)) {
        QString sql = QStringLiteral("UPDATE Aux_MV_Cpte SET Encabezado=") + Literal(observacion) + CondicionFilas();
        Sentencia([&] { gDB->EjecutaConsultaSQL(sql); });
        return;
    }
    ado::Recordset rs;
    QString sql = QStringLiteral("SELECT * FROM AUX_MV_CPTE") + CondicionFilas();
    Sentencia([&] { gDB->AbrirRecordset(sql, rs, nullptr, ado::adOpenDynamic, ado::adLockOptimistic); });
    while (abierto(rs) && !rs.Eof()) {
        Sentencia([&] {
            rs[QStringLiteral("Encabezado")] = Variant(observacion);
            rs.Update();
        });
        // A cursor that cannot advance ends the loop, leaving any remaining rows without the
        // header.
        if (!Sentencia([&] { rs.MoveNext(); }))
            break;
    }
    Sentencia([&] { gDB->CierraRecordset(rs); });
}

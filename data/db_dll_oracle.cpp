// The SQL Server to Oracle rewrite of the data class: the query rewrite
// ORACLE_Dicc, the script runner EjecutaScriptOracle with its statement
// filter, and the shared module's AdaptaSQL.
//
// Everything here is text replacement, but it never reaches inside a string
// literal: an operator's text such as 'commit transaction', '[x]' or
// '31/12/2024 top ' is data and goes to the database as it was written.
#include "data/db_dll.h"
#include "data/sqlbuilders.h"
#include "data/textosconsulta.h"

#include "platform/db/adoconst.h"
#include "platform/lib/componentes.h"
#include "platform/lib/funcionesgenerales.h"
#include "platform/text/regional.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A stretch of SQL text: code, or one string literal with its apostrophes.
struct Tramo
{
    QString texto;
    bool literal = false;
};

// Cuts a text into code and string literals. A literal runs from an
// apostrophe to the next apostrophe that is not doubled (an unclosed one to
// the end of the text). Apostrophes inside bracketed or double-quoted names
// and inside comments do not open literals.
QList<Tramo> divideLiterales(const QString &sql)
{
    QList<Tramo> tramos;
    const qsizetype n = sql.size();
    qsizetype inicioCodigo = 0;
    qsizetype i = 0;
    auto cierraCodigo = [&](qsizetype hasta) {
        if (hasta > inicioCodigo)
            tramos.append(Tramo{sql.mid(inicioCodigo, hasta - inicioCodigo), false});
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && sql.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype fin = j < n ? j + 1 : n;
            cierraCodigo(i);
            tramos.append(Tramo{sql.mid(i, fin - i), true});
            i = fin;
            inicioCodigo = i;
            continue;
        }
        qsizetype salto = -1;
        if (c == QLatin1Char('[')) {
            salto = sql.indexOf(QLatin1Char(']'), i + 1);
        } else if (c == QLatin1Char('"')) {
            salto = sql.indexOf(QLatin1Char('"'), i + 1);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            salto = sql.indexOf(QLatin1Char('\n'), i + 2);
            if (salto < 0)
                salto = n - 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            salto = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (salto >= 0)
                ++salto;
            else
                salto = n - 1;
        }
        i = salto >= 0 ? salto + 1 : i + 1;
    }
    cierraCodigo(n);
    return tramos;
}

QString une(const QList<Tramo> &tramos)
{
    QString texto;
    for (const Tramo &t : tramos)
        texto += t.texto;
    return texto;
}

// For each character of the text, whether it belongs to a string literal.
std::vector<bool> mascaraLiterales(const QString &sql)
{
    std::vector<bool> mascara;
    mascara.reserve(static_cast<size_t>(sql.size()));
    for (const Tramo &t : divideLiterales(sql))
        mascara.insert(mascara.end(), static_cast<size_t>(t.texto.size()), t.literal);
    return mascara;
}

// Every occurrence of `de` outside string literals becomes `a`, without
// regard to letter case.
QString reemplazaEnCodigo(const QString &sql, const QString &de, const QString &a)
{
    QList<Tramo> tramos = divideLiterales(sql);
    for (Tramo &t : tramos) {
        if (!t.literal)
            t.texto.replace(de, a, Qt::CaseInsensitive);
    }
    return une(tramos);
}

bool contieneEnCodigo(const QString &sql, const QString &buscado)
{
    for (const Tramo &t : divideLiterales(sql)) {
        if (!t.literal && t.texto.contains(buscado, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// First occurrence of `buscado` at or after `desde` that starts outside a
// string literal (a text without apostrophes can then not reach into one).
qsizetype buscaEnCodigo(const QString &sql, const std::vector<bool> &mascara, const QString &buscado,
                        qsizetype desde = 0)
{
    qsizetype p = sql.indexOf(buscado, desde, Qt::CaseInsensitive);
    while (p >= 0 && mascara[static_cast<size_t>(p)])
        p = sql.indexOf(buscado, p + 1, Qt::CaseInsensitive);
    return p;
}

bool esLetraDeNombre(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#')
        || c == QLatin1Char('$');
}

// The row-limit word: "top" followed by a blank, outside literals, and not
// the end of a longer name (a column "laptop" is no row limit).
qsizetype buscaTop(const QString &sql, const std::vector<bool> &mascara)
{
    qsizetype p = buscaEnCodigo(sql, mascara, QStringLiteral("top "));
    while (p > 0 && esLetraDeNombre(sql.at(p - 1)))
        p = buscaEnCodigo(sql, mascara, QStringLiteral("top "), p + 1);
    return p;
}

QChar separadorFecha()
{
    for (QChar c : Regional::current().shortDateFormat) {
        if (!c.isLetter())
            return c;
    }
    return QLatin1Char('/');
}

// Whether a literal's text reads as a date: the regional short date (day,
// month and year in the order of the regional form, "/", "-" or "." between
// them) or a year-first date, each optionally followed by a time.
std::optional<QDate> leeFecha(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral(
        "^\\s*(\\d{1,4})([/.-])(\\d{1,2})\\2(\\d{1,4})(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,3})?)?)?\\s*$"));
    const QRegularExpressionMatch m = forma.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    const QString a = m.captured(1);
    const QString b = m.captured(3);
    const QString c = m.captured(4);
    int dia = 0;
    int mes = 0;
    QString anio;
    if (a.size() == 4) {
        if (c.size() > 2)
            return std::nullopt;
        anio = a;
        mes = b.toInt();
        dia = c.toInt();
    } else {
        if (a.size() > 2 || (c.size() != 2 && c.size() != 4))
            return std::nullopt;
        const QString formato = Regional::current().shortDateFormat.toLower();
        const bool mesPrimero = formato.indexOf(QLatin1Char('m')) < formato.indexOf(QLatin1Char('d'));
        dia = (mesPrimero ? b : a).toInt();
        mes = (mesPrimero ? a : b).toInt();
        anio = c;
    }
    int numeroAnio = anio.toInt();
    if (anio.size() == 2)
        numeroAnio += numeroAnio < 30 ? 2000 : 1900;
    const QDate fecha(numeroAnio, mes, dia);
    if (!fecha.isValid())
        return std::nullopt;
    return fecha;
}

// Rule 1: "TOP n" becomes a ROWNUM limit after the body, before a GROUP BY
// or ORDER BY tail.
QString reglaLimiteFilas(const QString &valor)
{
    const std::vector<bool> mascara = mascaraLiterales(valor);
    const qsizetype p = buscaTop(valor, mascara);
    if (p < 0)
        return valor;

    const QString cabeza = valor.left(p);
    const QString resto = TextosConsulta::RecortaBlancos(valor.mid(p + 3));
    const qsizetype blanco = resto.indexOf(QLatin1Char(' '));
    const QString cuenta = blanco < 0 ? resto : resto.left(blanco);
    QString cuerpo = blanco < 0 ? QString() : resto.mid(blanco + 1);

    QString colaGrupo;
    QString colaOrden;
    const qsizetype grupo = buscaEnCodigo(valor, mascara, QStringLiteral(" GROUP BY "));
    if (grupo >= 0) {
        colaGrupo = valor.mid(grupo);
    } else {
        const qsizetype orden = buscaEnCodigo(valor, mascara, QStringLiteral("ORDER BY "));
        if (orden >= 0)
            colaOrden = valor.mid(orden);
    }
    const QString limite = buscaEnCodigo(valor, mascara, QStringLiteral(" WHERE ")) < 0
        ? QStringLiteral(" WHERE ROWNUM <= ") + cuenta
        : QStringLiteral(" AND ROWNUM <= ") + cuenta;

    const QString grupoRecortado = TextosConsulta::RecortaBlancos(colaGrupo);
    if (!grupoRecortado.isEmpty())
        cuerpo.replace(grupoRecortado, QStringLiteral(" "), Qt::CaseInsensitive);
    const QString ordenRecortado = TextosConsulta::RecortaBlancos(colaOrden);
    if (!ordenRecortado.isEmpty())
        cuerpo.replace(ordenRecortado, QStringLiteral(" "), Qt::CaseInsensitive);

    return cabeza + QStringLiteral(" ") + cuerpo + QStringLiteral(" ") + limite + QStringLiteral(" ") + colaGrupo
        + QStringLiteral(" ") + colaOrden;
}

// Rule 2: LEN( with up to four blanks before the parenthesis.
QString reglaLongitud(QString texto)
{
    static const std::array<QString, 5> formas = {
        QStringLiteral(" LEN("), QStringLiteral(" LEN ("), QStringLiteral(" LEN  ("),
        QStringLiteral(" LEN   ("), QStringLiteral(" LEN    ("),
    };
    for (const QString &forma : formas)
        texto = reemplazaEnCodigo(texto, forma, QStringLiteral(" LENGTH("));
    return texto;
}

// Rule 3: bracketed names become double-quoted names.
QString reglaCorchetes(QString texto)
{
    texto = reemplazaEnCodigo(texto, QStringLiteral("["), QStringLiteral("\""));
    return reemplazaEnCodigo(texto, QStringLiteral("]"), QStringLiteral("\""));
}

// Rule 4: a literal that reads as a date becomes a TO_DATE call.
QString reglaFechas(const QString &texto)
{
    const QChar sep = separadorFecha();
    const QString patron = QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yyyy");
    QList<Tramo> tramos = divideLiterales(texto);
    for (Tramo &t : tramos) {
        if (!t.literal || t.texto.size() < 2 || !t.texto.endsWith(QLatin1Char('\'')))
            continue;
        const QString contenido = t.texto.mid(1, t.texto.size() - 2);
        if (const std::optional<QDate> fecha = leeFecha(contenido)) {
            t.texto = QStringLiteral("TO_DATE('") + fecha->toString(patron) + QStringLiteral("','DD/MM/YYYY')");
        }
    }
    return une(tramos);
}

// Rule 7: after the first WHERE, a comparison with the empty text becomes a
// null test ("= ''" and then "=''").
QString reglaVacios(const QString &texto)
{
    const std::vector<bool> mascara = mascaraLiterales(texto);
    const qsizetype where = buscaEnCodigo(texto, mascara, QStringLiteral("WHERE "));
    if (where < 0)
        return texto;

    QList<Tramo> tramos = divideLiterales(texto);
    const std::array<QString, 2> formas = {QStringLiteral("= "), QStringLiteral("=")};
    for (const QString &forma : formas) {
        qsizetype posicion = 0;
        for (qsizetype i = 0; i < tramos.size(); ++i) {
            Tramo &t = tramos[i];
            if (t.literal && t.texto == QLatin1String("''") && i > 0 && !tramos[i - 1].literal) {
                Tramo &antes = tramos[i - 1];
                if (antes.texto.endsWith(forma) && posicion - forma.size() >= where) {
                    antes.texto.chop(forma.size());
                    t.texto = QStringLiteral(" IS NULL ");
                    t.literal = false;
                    posicion -= forma.size();
                }
            }
            posicion += t.texto.size();
        }
        tramos = divideLiterales(une(tramos));
    }
    return une(tramos);
}

// Rule 8: the style 103 of a TO_CHAR call becomes the 'DD/MM/YYYY' mask.
QString reglaEstilo103(QString texto)
{
    const QString mascaraFecha = QStringLiteral("'DD/MM/YYYY'");
    qsizetype k = 0;
    for (;;) {
        const std::vector<bool> mascara = mascaraLiterales(texto);
        const qsizetype p = buscaEnCodigo(texto, mascara, QStringLiteral("103"), k);
        if (p < 0)
            break;
        qsizetype parentesis = texto.lastIndexOf(QLatin1Char('('), p);
        while (parentesis >= 0 && mascara[static_cast<size_t>(parentesis)])
            parentesis = parentesis > 0 ? texto.lastIndexOf(QLatin1Char('('), parentesis - 1) : -1;
        if (parentesis >= 7
            && texto.mid(parentesis - 7, 8).compare(QLatin1String("TO_CHAR("), Qt::CaseInsensitive) == 0) {
            texto.replace(p, 3, mascaraFecha);
            k = p + mascaraFecha.size();
        } else {
            k = p + 3;
        }
    }
    return texto;
}

// The statement keywords at which a script is cut.
const std::array<QString, 12> &palabrasClave()
{
    static const std::array<QString, 12> palabras = {
        QStringLiteral("INSERT "), QStringLiteral("DELETE "), QStringLiteral("UPDATE "),
        QStringLiteral("CREATE "), QStringLiteral("DROP "), QStringLiteral("ALTER "),
        QStringLiteral("SET TRANSACTION"), QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"),
        QStringLiteral("IF NOT EXIST"), QStringLiteral("IF EXIST"), QStringLiteral("GRANT "),
    };
    return palabras;
}

// Finds the statement keywords of a normalised script in order. A keyword
// counts only outside literals and at the start of a word; COMMIT and
// ROLLBACK also only as whole words (not inside COMMITTED).
class BuscadorPalabras
{
public:
    explicit BuscadorPalabras(const QString &script)
        : m_script(script), m_mascara(mascaraLiterales(script))
    {
        m_siguiente.fill(-2);
    }

    // The smallest position at or after `desde` where a keyword starts; -1
    // when none does.
    qsizetype busca(qsizetype desde)
    {
        qsizetype menor = -1;
        for (size_t k = 0; k < palabrasClave().size(); ++k) {
            if (m_siguiente[k] == -2 || (m_siguiente[k] >= 0 && m_siguiente[k] < desde))
                m_siguiente[k] = buscaPalabra(k, desde);
            const qsizetype p = m_siguiente[k];
            if (p >= 0 && (menor < 0 || p < menor))
                menor = p;
        }
        return menor;
    }

private:
    qsizetype buscaPalabra(size_t k, qsizetype desde) const
    {
        const QString &palabra = palabrasClave()[k];
        const bool palabraEntera = palabra == QLatin1String("COMMIT") || palabra == QLatin1String("ROLLBACK");
        qsizetype p = buscaEnCodigo(m_script, m_mascara, palabra, desde);
        while (p >= 0) {
            const bool inicioBien = p == 0 || !esLetraDeNombre(m_script.at(p - 1));
            const qsizetype fin = p + palabra.size();
            const bool finBien =
                !palabraEntera || fin >= m_script.size() || !esLetraDeNombre(m_script.at(fin));
            if (inicioBien && finBien)
                return p;
            p = buscaEnCodigo(m_script, m_mascara, palabra, p + 1);
        }
        return -1;
    }

    const QString &m_script;
    std::vector<bool> m_mascara;
    std::array<qsizetype, 12> m_siguiente{};
};

// Step 1 of the script runner: SQL Server-only commands out, carriage
// returns to blanks, transaction commands in their Oracle words.
QString normalizaScript(QString script)
{
    static const std::array<std::pair<QString, QString>, 12> cambios = {{
        {QStringLiteral("SET NOCOUNT ON"), QString()},
        {QStringLiteral("SET NOCOUNT OFF"), QString()},
        {QStringLiteral(" GO "), QStringLiteral(" ")},
        {QStringLiteral("\r\nGO "), QStringLiteral(" ")},
        {QStringLiteral("\r\nGO\r\n"), QStringLiteral(" ")},
        {QStringLiteral("\r"), QStringLiteral(" ")},
        {QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("SET TRANSACTION")},
        {QStringLiteral("BEGIN TRANS"), QStringLiteral("SET TRANSACTION")},
        {QStringLiteral("COMMIT TRANSACTION"), QStringLiteral("COMMIT")},
        {QStringLiteral("COMMIT TRANS"), QStringLiteral("COMMIT")},
        {QStringLiteral("ROLLBACK TRANSACTION"), QStringLiteral("ROLLBACK")},
        {QStringLiteral("ROLLBACK TRANS"), QStringLiteral("ROLLBACK")},
    }};
    for (const auto &[de, a] : cambios)
        script = reemplazaEnCodigo(script, de, a);
    return script;
}

// The sub-query of a guard "IF NOT EXISTS (sub-query)": the text between
// the first parenthesis and its partner, outside literals; nothing when the
// guard has no such parenthesis.
std::optional<QString> subconsultaDeGuarda(const QString &guarda)
{
    const std::vector<bool> mascara = mascaraLiterales(guarda);
    const qsizetype abre = buscaEnCodigo(guarda, mascara, QStringLiteral("("));
    if (abre < 0)
        return std::nullopt;
    int nivel = 0;
    for (qsizetype i = abre; i < guarda.size(); ++i) {
        if (mascara[static_cast<size_t>(i)])
            continue;
        if (guarda.at(i) == QLatin1Char('('))
            ++nivel;
        else if (guarda.at(i) == QLatin1Char(')') && --nivel == 0)
            return guarda.mid(abre + 1, i - abre - 1);
    }
    return std::nullopt;
}

// The provider's success code that may be left alone in the error list.
constexpr qint32 kExitoConInformacion = 265929;

} // namespace

QString DB_Dll::ORACLE_Dicc(const QString &Valor) const
{
    if (!gConnString.contains(QStringLiteral("ORACLE"), Qt::CaseInsensitive))
        return Valor;

    if (funciones().CuentaPalabras(Valor) < 2) {
        if (Valor.toUpper() == QLatin1String("LEN"))
            return QStringLiteral("LENGTH");
        return Valor;
    }

    QString texto = reglaLimiteFilas(Valor);
    texto = reglaLongitud(texto);
    texto = reglaCorchetes(texto);
    texto = reglaFechas(texto);
    texto = reemplazaEnCodigo(texto, QStringLiteral("Charindex"), QStringLiteral("InStr"));
    texto = reemplazaEnCodigo(texto, QStringLiteral("CONVERT(NVARCHAR,"), QStringLiteral("TO_CHAR("));
    texto = reemplazaEnCodigo(texto, QStringLiteral("CONVERT(INT,"), QStringLiteral("TO_NUMBER("));
    texto = reglaVacios(texto);
    texto = reglaEstilo103(texto);
    texto = reemplazaEnCodigo(texto, QStringLiteral("SUBSTRING("), QStringLiteral("SUBSTR("));
    texto = reemplazaEnCodigo(texto, QStringLiteral("ISNULL("), QStringLiteral("NVL("));
    return texto;
}

QString DB_Dll::FiltraSentenciaOracle(QString &texto)
{
    if (contieneEnCodigo(texto, QStringLiteral("SET NOCOUNT")) || contieneEnCodigo(texto, QStringLiteral("IF NOT EXIST")))
        texto.clear();
    return texto;
}

void DB_Dll::EjecutaScriptOracle(QString &script, qint32 &recordsAffected)
{
    const QString normalizado = normalizaScript(script);
    script = normalizado;

    BuscadorPalabras buscador(normalizado);
    qsizetype inicio = buscador.busca(0);
    const bool hayPiezas = inicio >= 0;
    // Set by a guard "IF NOT EXISTS (...)" whose sub-query found rows: the
    // statement it guards is not run.
    bool saltaSiguiente = false;
    while (inicio >= 0) {
        const qsizetype siguiente = buscador.busca(inicio + 1);
        // From here on the caller's text holds the piece being run and the
        // rest, so that a failure leaves exactly what was not done.
        script = normalizado.mid(inicio);
        const QString pieza =
            (siguiente < 0 ? normalizado.mid(inicio) : normalizado.mid(inicio, siguiente - inicio)).trimmed();

        if (saltaSiguiente) {
            saltaSiguiente = false;
        } else if (pieza.compare(QLatin1String("SET TRANSACTION"), Qt::CaseInsensitive) == 0) {
            gCnn.BeginTrans();
        } else if (pieza.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0) {
            gCnn.CommitTrans();
        } else if (pieza.compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0) {
            gCnn.RollbackTrans();
        } else {
            // Oracle has no IF: the guard itself is filtered out below, and
            // its sub-query decides here whether the next statement runs.
            if (pieza.startsWith(QLatin1String("IF NOT EXIST"), Qt::CaseInsensitive)) {
                if (const std::optional<QString> sub = subconsultaDeGuarda(pieza)) {
                    const ado::Recordset filas = gCnn.Execute(ORACLE_Dicc(sub->trimmed()), nullptr, -1);
                    saltaSiguiente = filas.State() != ado::adStateClosed && !filas.BOF();
                }
            }
            QString sentencia = ORACLE_Dicc(pieza);
            FiltraSentenciaOracle(sentencia);
            if (!sentencia.trimmed().isEmpty()) {
                qint32 afectados = 0;
                gCnn.Execute(sentencia, &afectados, -1);
                recordsAffected += afectados;
            }
        }
        inicio = siguiente;
    }
    if (hayPiezas)
        script.clear();

    ado::Errors &errores = gCnn.errors();
    if (errores.Count() == 1 && errores.Item(0).number == kExitoConInformacion)
        errores.Clear();
}

QString AdaptaSQL(const QString &texto)
{
    if (!gDB->gConnString.contains(QStringLiteral("oracle"), Qt::CaseInsensitive))
        return texto;
    if (gFunciones->CuentaPalabras(texto) < 2) {
        if (texto.toUpper() == QLatin1String("LEN"))
            return QStringLiteral("LENGTH");
        return texto;
    }

    const std::vector<bool> mascara = mascaraLiterales(texto);
    const qsizetype p = buscaTop(texto, mascara);
    if (p < 0)
        return texto;
    const qsizetype asterisco = buscaEnCodigo(texto, mascara, QStringLiteral("*"), p + 3);
    // A row limit without "*" has no Oracle form here; the text goes on
    // unchanged and the database reports it.
    if (asterisco < 0)
        return texto;
    const QString cabeza = texto.left(p);
    const QString cuenta = texto.mid(p + 3, asterisco - p - 3);
    const QString cola = texto.mid(asterisco + 1);
    return cabeza + QStringLiteral(" * ") + cola + QStringLiteral(" WHERE ROWNUM <= ") + cuenta;
}

/*
 * Pairs flow from AgregaCampo into the shared gListaCampos, which callers then pass as Lista to
 * ArmaSentencia or ArmaValores. These turn the pairs into statement text. ArmaCondicion and
 * TieneApostrofe work on plain texts and do not touch the list.
 */
#include "data/sqlbuilders.h"

#include "data/db_dll.h"
#include "data/textosconsulta.h"

QList<CampoValor> gListaCampos;

void AgregaCampo(const QString &Campo, QString &Valor, const QString &Comilla, bool Inicializa)
{
    if (Inicializa)
        gListaCampos.clear();
    // Apostrophes are dropped before SQLValue sees the text, so "O'Hara" is stored as OHara.
    Valor.remove(QLatin1Char('\''));

    CampoValor par;
    par.Campo = Campo;
    // "null", "Null" or "NULL" all become the bare word Null, never a quoted text.
    if (Valor.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0)
        par.Valor = QStringLiteral("Null");
    else
        par.Valor = gDB->SQLValue(Variant(Valor), Comilla).toString();
    gListaCampos.append(par);
}

namespace {

// "(<columns>) VALUES (<values>)" of the pairs, each list joined with ",".
QString columnasYValores(const QList<CampoValor> &Lista)
{
    QStringList columnas;
    QStringList valores;
    columnas.reserve(Lista.size());
    valores.reserve(Lista.size());
    for (const CampoValor &par : Lista) {
        columnas.append(par.Campo);
        valores.append(par.Valor);
    }
    // Pairs (A,1) and (B,'x') give "(A,B) VALUES (1,'x')"; an empty list gives "() VALUES ()".
    return QStringLiteral("(") + columnas.join(QLatin1Char(',')) + QStringLiteral(")") + QStringLiteral(" VALUES (")
        + valores.join(QLatin1Char(',')) + QStringLiteral(")");
}

} // namespace

void ArmaSentencia(QList<CampoValor> &Lista, QStringList &Sentencias, const QString &Tabla, bool EsUpdate,
                   QString &Condicion, bool MantenerLista)
{
    QString sentencia;
    if (EsUpdate) {
        QStringList asignaciones;
        asignaciones.reserve(Lista.size());
        for (const CampoValor &par : Lista)
            asignaciones.append(par.Campo + QStringLiteral(" = ") + par.Valor);
        // WHERE in any case and anywhere in the text counts as present; an empty condition yields
        // a statement ending in " WHERE ".
        if (!Condicion.contains(QStringLiteral("WHERE"), Qt::CaseInsensitive))
            Condicion = QStringLiteral(" WHERE ") + Condicion;
        sentencia = QStringLiteral("UPDATE ") + Tabla + QStringLiteral(" SET ") + asignaciones.join(QLatin1Char(','))
            + QStringLiteral(" ") + Condicion;
    } else {
        sentencia = QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" ") + columnasYValores(Lista);
    }
    Sentencias.append(sentencia);
    // The empty slot is harmless to GActualizarDatoScript, which skips blank statements.
    Sentencias.append(QString());
    if (!MantenerLista)
        Lista = QList<CampoValor>{CampoValor{}};
}

void ArmaValores(QString &Texto, QList<CampoValor> &Lista, bool Vaciar)
{
    Texto += columnasYValores(Lista);
    if (Vaciar)
        Lista.clear();
}

QString ArmaCondicion(const QString &Campo, const QString &Operador, const QStringList &Valores,
                      const QString &Conector, const QString &Comilla, const Variant &ConNulos, bool OmiteVacios)
{
    if (Valores.isEmpty())
        return QStringLiteral("1=1");

    // Only a Comilla of exactly "'" doubles apostrophes; with any other Comilla the values go in
    // verbatim.
    const bool doblaApostrofes = Comilla == QLatin1String("'");
    auto termino = [&](QString valor) {
        if (doblaApostrofes)
            valor.replace(QLatin1Char('\''), QStringLiteral("''"));
        return Campo + Operador + Comilla + valor + Comilla;
    };

    // The first value is never skipped by OmiteVacios. With Campo "X", Operador "=", Valores
    // {"a","","b"}, Conector " OR ", Comilla "'", and OmiteVacios set, the result is "X='a' OR
    // X='b'".
    QString condicion = termino(Valores.at(0));
    for (qsizetype i = 1; i < Valores.size(); ++i) {
        if (OmiteVacios && TextosConsulta::RecortaBlancos(Valores.at(i)).isEmpty())
            continue;
        condicion += Conector + termino(Valores.at(i));
    }
    if (ConNulos.toBool())
        condicion += Conector + Campo + QStringLiteral(" is null ");
    return condicion;
}

bool TieneApostrofe(const QString &Texto)
{
    return Texto.contains(QLatin1Char('\''));
}

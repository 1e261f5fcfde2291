#pragma once

#include "platform/text/variant.h"

#include <QList>
#include <QString>
#include <QStringList>

// SQL text builders of the shared module: lists of column/value pairs turned
// into INSERT and UPDATE statements, a condition over several values, and
// the Oracle form of the access registration's own query.

// One column with its value already written as SQL (a literal made by
// DB_Dll::SQLValue, or the word "Null").
struct CampoValor
{
    QString Campo;
    QString Valor;
};

// The shared pair list that AgregaCampo fills; empty until a list is started.
extern QList<CampoValor> gListaCampos;

// Adds a pair to gListaCampos (Inicializa starts a new list). Every
// apostrophe is removed from Valor, also in the caller's variable; a Valor
// reading NULL in any case is stored as "Null", anything else as the literal
// gDB->SQLValue makes of it with Comilla ("'" text, "@" number, other text:
// unquoted).
void AgregaCampo(const QString &Campo, QString &Valor, const QString &Comilla, bool Inicializa);

// Appends the INSERT (or, with EsUpdate, the UPDATE) of the list's pairs to
// Sentencias, followed by one empty slot. An UPDATE condition without the
// word WHERE gets " WHERE " in front of it, also in the caller's variable.
// Unless MantenerLista, the list is reset to one empty pair afterwards.
void ArmaSentencia(QList<CampoValor> &Lista, QStringList &Sentencias, const QString &Tabla, bool EsUpdate,
                   QString &Condicion, bool MantenerLista);

// Appends "(<columns>) VALUES (<values>)" of the list to Texto; Vaciar
// empties the list afterwards.
void ArmaValores(QString &Texto, QList<CampoValor> &Lista, bool Vaciar);

// Campo + Operador + value for each value (the first always, the others
// joined by Conector and skipped when blank with OmiteVacios), plus
// Conector + Campo + " is null " when ConNulos. With an apostrophe as Comilla
// the values are text literals with their apostrophes doubled; with another
// Comilla they are written between it as given. "1=1" when there is no value.
QString ArmaCondicion(const QString &Campo, const QString &Operador, const QStringList &Valores,
                      const QString &Conector, const QString &Comilla, const Variant &ConNulos, bool OmiteVacios);

bool TieneApostrofe(const QString &Texto);

// The text in the Oracle form of its row limit when gDB's connection string
// names Oracle ("... TOP n * rest" becomes "... * rest WHERE ROWNUM <= n");
// unchanged otherwise.
QString AdaptaSQL(const QString &texto);

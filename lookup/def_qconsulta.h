#pragma once

#include <QString>

// The lookup over a table or view that the caller knows only by its name.
//
// The name rules (ReglasConsultaTabla) give the display, key and extra
// columns. The lookup then runs through the shared engine gConsulta, on the
// bare table name with the built statement as its optional statement when
// the program folder holds "consultas.qvn" and this program is not listed
// under ProgramasSinDefinicionConsultas of [Instalacion] in KRELMAT.INI;
// otherwise on the built statement itself:
//     "select " + display + "," + key + " from " + Tabla + " " + Where
// (" * " for a blank display list). The direct path honours `Consultar`
// (False: only the columns are resolved, no window); the definition-file
// path always looks up.
//
// `Where` is empty, a bare condition or one that begins with the keyword
// WHERE: the statement gets " WHERE " before a bare one, and the engine
// receives the condition without its keyword. It is never changed.
//
// Afterwards `Tabla` holds "VT_TA_Cpte" for the two voucher-type names,
// `CamposMostrar` and `CampoExtra` the rule's columns, and `CampoClave` the
// chosen row's key value ("" when nothing was chosen), or the key column's
// name when no lookup ran.
void QConsultaTabla(QString &Tabla, QString &CamposMostrar, QString &CampoClave, QString &CampoExtra,
                    bool &Consultar, QString &Where);

// The same for callers that pass values (the main window's tag lookup):
// returns what CampoClave holds afterwards.
QString QConsultaTabla(const QString &Tabla, const QString &CamposMostrar, const QString &CampoClave,
                       const QString &CampoExtra, bool Consultar, const QString &Where);

namespace DefQConsulta {

// The name of the lookup-definition file in the program folder.
inline constexpr const char *kArchivoDefiniciones = "consultas.qvn";

// The definition-file path applies: the program folder holds the file as an
// ordinary file and this executable is not on the excluded list.
bool UsaArchivoDefiniciones();

// `Where` for the end of the built statement: " WHERE " before a bare
// condition; blank, or one with its own keyword, as it stands.
QString WhereSentencia(const QString &where);
// `Where` for the engine: the condition without a leading keyword WHERE.
QString WhereMotor(const QString &where);

} // namespace DefQConsulta

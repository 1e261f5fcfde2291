// Schema checks of the data class: tables and columns read from the
// connection's catalogue, and a column added when it is missing.
#include "data/db_dll.h"
#include "data/textosconsulta.h"

#include "platform/db/adoconst.h"
#include "platform/lib/pasos.h"

#include <functional>

namespace {

using Pasos::Resultado;

// Runs one step of a schema check; a failure goes to the main instance's
// error dialog under `rutina`: 4 runs the step again, 5 goes on after it,
// any other answer leaves the check.
Resultado ejecutaPaso(const QString &rutina, const std::function<void()> &paso)
{
    return Pasos::ejecutaPaso(paso, Pasos::traduccion(ado::kErrUnspecified, QString()), [&](const ErrInfo &error) {
        const qint16 respuesta = gDB->TratamientoErrores(error, std::nullopt, rutina);
        if (respuesta == 4)
            return Pasos::Accion::Repetir;
        return respuesta == 5 ? Pasos::Accion::Seguir : Pasos::Accion::Salir;
    });
}

// Walks a catalogue rowset: true when the text of `columna`, trimmed,
// equals `nombre`, trimmed, without regard to letter case.
bool buscaEnCatalogo(ado::Connection &conexion, int esquema, const QStringList &restricciones,
                     const QString &columna, const QString &nombre)
{
    const QString rutina = QStringLiteral("VerificaCampos");
    const QString buscado = nombre.trimmed();
    ado::Recordset rs;
    if (ejecutaPaso(rutina, [&] { rs = conexion.OpenSchema(esquema, restricciones); }) != Resultado::Hecho)
        return false;

    bool hallado = false;
    bool fin = false;
    if (ejecutaPaso(rutina, [&] {
            fin = rs.BOF() && rs.Eof();
            if (!fin)
                rs.MoveFirst();
        }) != Resultado::Hecho) {
        return false;
    }
    while (!fin && !hallado) {
        const Resultado lectura = ejecutaPaso(rutina, [&] {
            hallado = rs.value(columna).toString().trimmed().compare(buscado, Qt::CaseInsensitive) == 0;
        });
        if (lectura == Resultado::Abandonado || hallado)
            break;
        // A row that cannot be moved past ends the walk.
        if (ejecutaPaso(rutina, [&] {
                rs.MoveNext();
                fin = rs.Eof();
            }) != Resultado::Hecho) {
            break;
        }
    }
    return hallado;
}

} // namespace

bool DB_Dll::ExisteTablaDB(const QString &Tabla)
{
    return buscaEnCatalogo(gCnn, ado::adSchemaTables, QStringList(), QStringLiteral("TABLE_NAME"), Tabla);
}

bool DB_Dll::ExisteCampoDB(const QString &Tabla, const QString &Campo)
{
    // On Oracle the column catalogue is not read: every column counts as
    // present.
    if (gDB->gProveedor.contains(QStringLiteral("ORACLE"), Qt::CaseInsensitive))
        return true;
    const QStringList restricciones{gDBName, QString(), Tabla, QString()};
    return buscaEnCatalogo(gCnn, ado::adSchemaColumns, restricciones, QStringLiteral("COLUMN_NAME"), Campo);
}

void DB_Dll::AddField(const QString &Tabla, const QString &Campo, const QString &Tipo, bool PermiteNulos,
                      const Variant &ValorDefault)
{
    // The statement runner reports nothing itself: a refused ALTER TABLE
    // stays in gCnn's error list.
    ejecutaPaso(QStringLiteral("errAddField"), [&] {
        QString texto = TextosConsulta::AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
        qint32 afectados = 0;
        EjecutaConsultaSQL(texto, &afectados, nullptr);
    });
}

bool DB_Dll::VerCampoDB(const QString &Tabla, const QString &Campo, bool Agregar, const QString &Tipo,
                        bool PermiteNulos, const Variant &ValorDefault)
{
    if (!ExisteTablaDB(Tabla))
        return true;
    if (!ExisteCampoDB(Tabla, Campo) && Agregar) {
        gCnn.errors().Clear();
        AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
        // A column the database refused to add is not there: say so. An
        // entry that was only a notice leaves the column in the catalogue.
        if (gCnn.errors().Count() > 0) {
            if (gDB->gProveedor.contains(QStringLiteral("ORACLE"), Qt::CaseInsensitive))
                return false;
            return ExisteCampoDB(Tabla, Campo);
        }
    }
    return true;
}

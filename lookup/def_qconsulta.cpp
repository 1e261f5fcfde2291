/*
 * Resolves a lookup's columns through the name rules, chooses between the definition-file path and
 * a direct statement, and runs the shared engine gConsulta, handing the chosen key back through
 * CampoClave. The Where helpers keep the keyword WHERE straight on both paths: the statement needs
 * the keyword, while the engine's condition goes without it. The value overload copies its
 * arguments and runs the reference one.
 */
#include "lookup/def_qconsulta.h"

#include "lookup/lib_clscons3.h"
#include "lookup/reglasconsultatabla.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/componentes.h"
#include "startup/instalacion.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace DefQConsulta {

namespace {

// A leading keyword WHERE (a whole word, any case) with the blanks around it.
const QRegularExpression &palabraWhere()
{
    // The \b keeps a column named "WHEREAS" from losing its first letters, and the ^ anchor means
    // only a leading keyword is matched or removed.
    static const QRegularExpression re(QStringLiteral("^\\s*WHERE\\b\\s*"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

bool UsaArchivoDefiniciones()
{
    const QString ruta = gFunciones->AgregaBarra(AppPaths::programFolder()) + QLatin1String(kArchivoDefiniciones);
    if (!QFileInfo(ruta).isFile())
        return false;
    const QString programa = AppPaths::executableName();
    const QStringList excluidos = Instalacion::lista(QStringLiteral("ProgramasSinDefinicionConsultas"));
    for (const QString &excluido : excluidos) {
        if (excluido.compare(programa, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

QString WhereSentencia(const QString &where)
{
    // "a=1" gives " WHERE a=1"; "where a=1" and a blank text come back unchanged.
    if (where.trimmed().isEmpty() || palabraWhere().match(where).hasMatch())
        return where;
    return QStringLiteral(" WHERE ") + where;
}

QString WhereMotor(const QString &where)
{
    QString condicion = where;
    condicion.remove(palabraWhere());
    return condicion;
}

} // namespace DefQConsulta

void QConsultaTabla(QString &Tabla, QString &CamposMostrar, QString &CampoClave, QString &CampoExtra,
                    bool &Consultar, QString &Where)
{
    const ReglasConsultaTabla::Columnas columnas =
        ReglasConsultaTabla::Aplica({Tabla, CamposMostrar, CampoClave, CampoExtra});
    Tabla = columnas.tabla;
    CamposMostrar = columnas.mostrar;
    CampoClave = columnas.clave;
    CampoExtra = columnas.extra;

    const bool conDefiniciones = DefQConsulta::UsaArchivoDefiniciones();
    // Without the file and without Consultar, the caller gets only the resolved columns, and
    // CampoClave keeps the key column's name.
    if (!conDefiniciones && !Consultar)
        return;
    if (conDefiniciones
        && (Tabla.compare(QLatin1String("VT_CLIENTES"), Qt::CaseInsensitive) == 0
            || Tabla.compare(QLatin1String("VT_PROVEEDORES"), Qt::CaseInsensitive) == 0))
        CampoClave = QStringLiteral("CODIGO");
    if (CamposMostrar.trimmed().isEmpty())
        CamposMostrar = QStringLiteral(" * ");
    // With display "NOMBRE", key "CODIGO", table "VT_CLIENTES" and Where "ACTIVO=1", this gives
    // "select NOMBRE,CODIGO from VT_CLIENTES  WHERE ACTIVO=1".
    const QString sentencia = QStringLiteral("select ") + CamposMostrar + QLatin1Char(',') + CampoClave
        + QStringLiteral(" from ") + Tabla + QLatin1Char(' ') + DefQConsulta::WhereSentencia(Where);

    Lib_ClsCons3 &motor = gConsulta.get();
    // A lookup that shows no window leaves the engine's value as it was: a
    // value chosen for an earlier lookup must not come back from this one.
    motor.ValorDevuelto = Variant(QString());
    motor.CampoDevuelto = CampoClave;
    if (conDefiniciones) {
        // The engine may rewrite its condition; the caller's stays as given.
        QString condicion = DefQConsulta::WhereMotor(Where);
        motor.ConsultaSearch(Tabla, nullptr, QString(), QString(), &condicion, sentencia, false, QString());
    } else {
        motor.ConsultaSearch(sentencia, nullptr, QString(), QString(), QString(), QString(), false, QString());
    }
    // Because of the reset above, an empty text here means nothing was chosen in this lookup.
    CampoClave = motor.ValorDevuelto.toString();
}

QString QConsultaTabla(const QString &Tabla, const QString &CamposMostrar, const QString &CampoClave,
                       const QString &CampoExtra, bool Consultar, const QString &Where)
{
    QString tabla = Tabla;
    QString mostrar = CamposMostrar;
    QString clave = CampoClave;
    QString extra = CampoExtra;
    QString where = Where;
    // Works on copies, so the caller's values stay as they were passed.
    QConsultaTabla(tabla, mostrar, clave, extra, Consultar, where);
    return clave;
}

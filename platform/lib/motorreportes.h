#pragma once

#include "platform/lib/errinfo.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The report engine's interface as the printing code drives it: the current
// destination, the printer, formulas and options for the next prints, one
// call per report and the end of the job. The engine that renders report
// files is not part of this build yet: ImprimeReporte reports that through
// the error path.
class MotorReportes
{
public:
    // Error number and text of a print asked of an engine that is not there.
    static constexpr qint32 kErrNoDisponible = 30001;

    // The program folder, with its trailing "/" (start-up sets it).
    QString RutaAplicacion;
    // The destination of the next prints (one of the codes below).
    qint16 Destino = 0;
    bool OpcionImpresion = false;
    QString ControladorImpresora;
    QString NombreImpresora;
    QString PuertoImpresora;

    // Destination codes.
    qint16 DestinoPantalla() const { return 0; }
    qint16 DestinoImpresora() const { return 1; }
    qint16 DestinoArchivo() const { return 2; }
    qint16 DestinoMail() const { return 3; }

    // The formula assignments (name='value') of the next prints; the list
    // may end with an empty entry. `indice` is accepted and not read.
    void Formulas(const QStringList &formulas, int indice = 0);
    const QStringList &formulas() const { return m_formulas; }
    // A named option of the next disk-file print ("PrintFileName",
    // "PrintFileType").
    void Opcion(const QString &nombre, const QString &valor);
    QString opcion(const QString &nombre) const;

    // Prints one report to the current destination. `orden` holds the sort
    // fields; f1 to f5 extra formula assignments; s1 to s3 subreport names.
    // Number 0 when printed; otherwise the failure for the caller's error
    // dialog.
    ErrInfo ImprimeReporte(const QString &reporte, const QStringList &orden, const QString &formulaSeleccion,
                           const QString &conexion, const QString &f1 = QString(),
                           const QString &f2 = QString(), const QString &f3 = QString(),
                           const QString &f4 = QString(), const QString &f5 = QString(),
                           const QString &s1 = QString(), const QString &s2 = QString(),
                           const QString &s3 = QString());
    // Writes the report file `archivo` (a saved report prints its own rows;
    // a definition reads the database) to `destino` in file type `formato`.
    ErrInfo ExportaArchivo(const QString &archivo, const QString &destino, int formato);
    // Ends the print job (`codigo` as the caller passes it) and forgets the
    // formulas and options of the job.
    void FinImpresion(int codigo);

private:
    QStringList m_formulas;
    QStringList m_opciones; // name, value, name, value...
};

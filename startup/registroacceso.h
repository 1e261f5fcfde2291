#pragma once

#include <QString>
#include <QtGlobal>

// The access log of the suite: one row of Control_Acceso per entry into a
// program, with its exit time written at shutdown.

// Writes the entry row (machine, user, program, task, entry time) and keeps
// its ID in gIdAcceso. `formulario` names the program; "" takes the
// executable's name. Every failing step is skipped; a failed insert is
// reported by the script runner and leaves gIdAcceso as it was.
void RegistraIngreso(const QString &formulario);

// Writes the exit time into the row of the latest entry, while that row has
// none yet.
void RegistraEgreso();

// The ID of the row the latest successful entry inserted; 0 until then.
extern qint32 gIdAcceso;

// The present date and time as the access rows store it: "dd/mm/yy hh:mm"
// with the regional date and time separators.
QString FechaHoraAcceso();

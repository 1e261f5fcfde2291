#pragma once

#include "data/literalsql.h"
#include "platform/lib/errinfo.h"

#include <QCoreApplication>
#include <QStringView>
#include <QString>

// The pieces of SQL text that the distribution editor, the line edit, its
// link decoder and the entry-program interface all write, so that a line's
// cost-centre rows read the same whichever of them wrote it.
namespace SqlCCosto {

// Head of every insert line of a line's distribution.
inline const QString kCabeceraInsert = QStringLiteral(
    "INSERT INTO MV_ASIENTOSCCOSTO (PERIODO,[NUMERO ASIENTO],[DEBE-HABER],Tipo_Reg,Moneda,Fecha,"
    "MES_OPERATIVO,CUENTA,SECUENCIA,CCosto,Porcentaje,Importe) VALUES (");
// Placeholders of an entry number and a sequence not known yet, replaced
// by the entry program before it runs the script.
inline const QString kMarcaAsiento = QStringLiteral("@@@@9999");
inline const QString kMarcaSecuencia = QStringLiteral("@@@@8888");
// A distribution or script that was not accepted.
inline const QString kCancelado = QStringLiteral("CANCELADO");

// A value for the inside of an SQL text literal: NULs removed, every
// apostrophe doubled.
inline QString comillas(const QString &texto)
{
    return LiteralSQL::Interior(texto);
}

// A whole number, the only thing written bare into SQL besides the
// placeholders: digits with an optional minus, nothing around them (not
// even a line end: "$" alone would also match before a final one).
inline bool esEntero(QStringView texto)
{
    if (texto.startsWith(u'-'))
        texto = texto.sliced(1);
    if (texto.isEmpty())
        return false;
    for (const QChar c : texto) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The same with blanks (spaces, nothing else) allowed around the digits.
inline bool esEnteroEntreBlancos(QStringView texto)
{
    while (texto.startsWith(u' '))
        texto = texto.sliced(1);
    while (texto.endsWith(u' '))
        texto.chop(1);
    return esEntero(texto);
}

// An error of these steps for the error dialogs.
inline ErrInfo errorDe(qint32 numero, const QString &descripcion)
{
    return ErrInfo{numero, descripcion, QCoreApplication::applicationName()};
}

} // namespace SqlCCosto

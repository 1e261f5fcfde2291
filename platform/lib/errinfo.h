#pragma once

#include "platform/db/errors.h"

#include <QString>
#include <QtGlobal>

// The current error as the error dialogs receive it: its number, its
// description and its source (the component or provider that raised it).
// Number 0 means "no error".
struct ErrInfo
{
    qint32 Number = 0;
    QString Description;
    QString Source;

    static ErrInfo fromDbError(const ado::DbError &e)
    {
        return ErrInfo{e.number(), e.description(), e.source()};
    }
};

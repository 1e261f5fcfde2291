#pragma once

#include "data/db_dll.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripteddialogs.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// Opens `sql` with AbrirRecordset on `db` after its link was lost for good,
// with the lost-connection question answered Yes and then No, which ends the
// program. Checks that the program ended, once, from inside the open, and
// returns the texts of the questions shown.
inline QStringList preguntasHastaElFin(DB_Dll &db, const QString &sql, ui::ScriptedDialogs &dialogos)
{
    // Thrown by the end-of-program handler, so that "the program ends"
    // leaves the operation under test.
    struct FinDelPrograma
    {
    };
    int fin = 0;
    auto anterior = ui::setEndProgramHandler([&](int) {
        ++fin;
        throw FinDelPrograma{};
    });
    dialogos.answer(ui::vbYes);
    dialogos.answer(ui::vbNo);
    QString sentencia = sql;
    ado::Recordset rs;
    EXPECT_THROW(db.AbrirRecordset(sentencia, rs), FinDelPrograma);
    ui::setEndProgramHandler(anterior);
    EXPECT_EQ(fin, 1);

    QStringList preguntas;
    for (const auto &d : dialogos.shown()) {
        if (d.title == QLatin1String("AVISO AL OPERADOR"))
            preguntas << d.prompt;
    }
    return preguntas;
}

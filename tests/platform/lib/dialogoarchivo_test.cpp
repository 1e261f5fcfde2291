#include "platform/lib/dialogoarchivo.h"

#include <gtest/gtest.h>

TEST(DialogoArchivo, FiltroBecomesQtFilters)
{
    struct Case { QString classic; QStringList qt; };
    const Case cases[] = {
        {"Base de Datos de Microsoft Access |*.MDB", {"Base de Datos de Microsoft Access (*.MDB *.mdb)"}},
        {"Archivos de Imagenes|*.Bmp;*.jpg", {"Archivos de Imagenes (*.Bmp *.bmp *.BMP *.jpg *.JPG)"}},
        {"Texto|*.txt|Todos|*.*", {"Texto (*.txt *.TXT)", "Todos (*)"}},
        {"", {}},
        {"Sin patrones|", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.classic.toStdString());
        DialogoArchivo dialog;
        dialog.Filtro = c.classic;
        EXPECT_EQ(dialog.filtrosQt(), c.qt);
    }
}

TEST(DialogoArchivo, MuestraAbrirReportsTheChoiceOrTheCancel)
{
    QString seenTitle;
    QStringList answers{"/datos/empresa.mdb", ""};
    auto previous = DialogoArchivo::setHandler([&](const DialogoArchivo &d) -> std::optional<QString> {
        seenTitle = d.Titulo;
        const QString next = answers.takeFirst();
        if (next.isEmpty())
            return std::nullopt;
        return next;
    });

    DialogoArchivo dialog;
    dialog.Titulo = "Buscar Base de Datos";
    dialog.Filtro = "Base de Datos de Microsoft Access |*.MDB";
    EXPECT_TRUE(dialog.MuestraAbrir());
    EXPECT_EQ(seenTitle, "Buscar Base de Datos");
    EXPECT_EQ(dialog.NombreArchivo, "/datos/empresa.mdb");
    EXPECT_FALSE(dialog.Cancelado);

    // A cancel clears the previous choice.
    EXPECT_FALSE(dialog.MuestraAbrir());
    EXPECT_TRUE(dialog.Cancelado);
    EXPECT_EQ(dialog.NombreArchivo, "");
    DialogoArchivo::setHandler(std::move(previous));
}

TEST(DialogoArchivo, MuestraGuardarOffersTheNameAndTellsItsKind)
{
    DialogoArchivo::Tipo seenKind = DialogoArchivo::Tipo::Abrir;
    QString offered;
    auto previous = DialogoArchivo::setHandler([&](const DialogoArchivo &d) -> std::optional<QString> {
        seenKind = d.tipo();
        offered = d.NombreArchivo;
        return QStringLiteral("/tmp/copia.txt");
    });

    DialogoArchivo dialog;
    dialog.NombreArchivo = "informe.txt";
    EXPECT_TRUE(dialog.MuestraGuardar());
    EXPECT_EQ(seenKind, DialogoArchivo::Tipo::Guardar);
    EXPECT_EQ(offered, "informe.txt");
    EXPECT_EQ(dialog.NombreArchivo, "/tmp/copia.txt");

    // The open dialog offers nothing.
    EXPECT_TRUE(dialog.MuestraAbrir());
    EXPECT_EQ(seenKind, DialogoArchivo::Tipo::Abrir);
    EXPECT_EQ(offered, "");
    DialogoArchivo::setHandler(std::move(previous));
}

#include "costcentres/frmrepartecentros.h"

#include "data/db_dll.h"
#include "platform/browser/webbrowser.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/lib/apppaths.h"
#include "platform/lib/funcionesgenerales.h"
#include "platform/ui/classicframe.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/inicio.h"
#include "platform/text/win1252.h"
#include "tests/common/testdb.h"
#include "tests/startup/variableentorno.h"
#include "tests/costcentres/ventanademo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FrmReparteCentrosTest : public VentanaDemo
{
protected:
    void enfoca(int i)
    {
        campo(i)->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), campo(i));
    }

    // F9 on the focused field, then waits for the browser to show the page
    // (the blank start page may still be finishing).
    void refresca()
    {
        QSignalSpy cargada(m_ventana->wbExplorer(), &WebBrowser::loadFinished);
        const int antes = m_cargasDeLaLista;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        const QUrl lista = QUrl::fromLocalFile(m_ventana->ArchivoListado());
        while (cargada.wait(20000)) {
            if (m_ventana->wbExplorer()->url() == lista && cargada.last().first().toBool()) {
                ++m_cargasDeLaLista;
                break;
            }
        }
        ASSERT_EQ(m_cargasDeLaLista, antes + 1) << m_ventana->wbExplorer()->url().toString().toStdString();
    }

    qint32 cuenta(const QString &sql) { return m_db.cuenta(sql); }

    int m_cargasDeLaLista = 0;
};

// Links planted at the names of the list page and its style sheet, pointing
// at files of another folder.
class FrmReparteCentrosEnlaces : public FrmReparteCentrosTest
{
protected:
    void antesDeCargar() override
    {
        ASSERT_TRUE(m_fuera.isValid());
        for (const char *nombre : {"RezuZEZA.htm", "Style_RezuZEZA.css"}) {
            const QString ajeno = m_fuera.path() + QLatin1Char('/') + QLatin1String(nombre);
            ASSERT_TRUE(Win1252::writeFile(ajeno, QStringLiteral("ajeno")));
            ASSERT_TRUE(QFile::link(ajeno, m_temp.path() + QLatin1Char('/') + QLatin1String(nombre)));
        }
    }

    QTemporaryDir m_fuera;
};

// No private temporary folder can be had (TEMP blank, and TMPDIR names a
// file): the window says so and writes no page, not even in the working
// folder.
class FrmReparteCentrosSinCarpeta : public FrmReparteCentrosTest
{
protected:
    void antesDeCargar() override
    {
        ASSERT_TRUE(m_trabajo.isValid());
        QFile archivo(m_trabajo.path() + QStringLiteral("/no-es-carpeta"));
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        qputenv("TEMP", "");
        m_tmpdir.pon(archivo.fileName());
        m_carpetaAnterior = QDir::currentPath();
        QDir::setCurrent(m_trabajo.path());
    }
    void TearDown() override
    {
        FrmReparteCentrosTest::TearDown();
        QDir::setCurrent(m_carpetaAnterior);
    }

    QTemporaryDir m_trabajo;
    VariableEntorno m_tmpdir{"TMPDIR"};
    QString m_carpetaAnterior;
};

} // namespace

TEST_F(FrmReparteCentrosEnlaces, PageAndSheetAreNeverWrittenThroughALink)
{
    const QString hoja = m_temp.path() + QStringLiteral("/Style_RezuZEZA.css");
    // The sheet was written as a file of its own in the link's place.
    EXPECT_FALSE(QFileInfo(hoja).isSymLink());
    EXPECT_TRUE(Win1252::readFile(hoja).value_or(QString()).contains(QStringLiteral("TableRow2")));
    EXPECT_EQ(m_dialogs->count(), 0);

    // The page is refused through the writer's error dialog.
    m_dialogs->answer(ui::vbAbort);
    QTest::keyClick(campo(0), Qt::Key_F9);
    ASSERT_GE(m_dialogs->count(), 1);
    EXPECT_TRUE(m_dialogs->last().prompt.contains(QStringLiteral("enlace"))) << m_dialogs->last().prompt.toStdString();
    EXPECT_TRUE(QFileInfo(m_ventana->ArchivoListado()).isSymLink());
    for (const char *nombre : {"RezuZEZA.htm", "Style_RezuZEZA.css"}) {
        SCOPED_TRACE(nombre);
        EXPECT_EQ(Win1252::readFile(m_fuera.path() + QLatin1Char('/') + QLatin1String(nombre)), QStringLiteral("ajeno"));
    }
}

TEST_F(FrmReparteCentrosSinCarpeta, WithoutAPrivateFolderNoPageIsWritten)
{
    ASSERT_EQ(m_dialogs->count(), 1);
    EXPECT_EQ(m_dialogs->last().prompt, FrmReparteCentros::MensajeSinCarpetaTemporal());
    EXPECT_TRUE(m_ventana->ArchivoListado().isEmpty());

    QTest::keyClick(campo(0), Qt::Key_F9);
    ASSERT_EQ(m_dialogs->count(), 2);
    EXPECT_EQ(m_dialogs->last().prompt, FrmReparteCentros::MensajeSinCarpetaTemporal());
    EXPECT_EQ(QDir(m_trabajo.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("no-es-carpeta")});
    EXPECT_EQ(m_ventana->wbExplorer()->url(), QUrl(QStringLiteral("about:blank")));
}

TEST_F(FrmReparteCentrosTest, LoadFillsThePeriodDatesAndShowsABlankPage)
{
    EXPECT_EQ(m_ventana->windowTitle(), QStringLiteral("Modificación de Centros de Costos"));
    EXPECT_EQ(campo(0)->text(), QStringLiteral("01/01/2025"));
    EXPECT_EQ(campo(1)->text(), QStringLiteral("31/12/2025"));
    EXPECT_TRUE(m_ventana->optSinCC()->isChecked());
    EXPECT_EQ(m_ventana->CarpetaListado(), m_temp.path() + QLatin1Char('/'));
    EXPECT_EQ(m_ventana->ArchivoListado(), m_temp.path() + QStringLiteral("/RezuZEZA.htm"));
    EXPECT_TRUE(QFile::exists(m_temp.path() + QStringLiteral("/Style_RezuZEZA.css")));
    EXPECT_FALSE(QFile::exists(m_ventana->ArchivoListado()));
    EXPECT_EQ(m_ventana->wbExplorer()->url(), QUrl(QStringLiteral("about:blank")));
    EXPECT_EQ(m_dialogs->count(), 0) << (m_dialogs->count() ? m_dialogs->last().prompt.toStdString() : "");

    // The four buttons: caption, tool tip, picture.
    const struct
    {
        const char *nombre;
        const char *texto;
        const char *ayuda;
    } botones[] = {
        {"cmdCCGlobal", "[F2] Aplicar al Grupo", ""},
        {"cmdOjito", "[F5] Consultar", ""},
        {"CmdActualizar", "[F9] Cargar", "[F9] Cargar"},
        {"cmdClose", "[Esc] Salir", "[Esc] Cerrar"},
    };
    for (const auto &b : botones) {
        SCOPED_TRACE(b.nombre);
        const auto *boton = m_ventana->findChild<QPushButton *>(QLatin1String(b.nombre));
        ASSERT_NE(boton, nullptr);
        EXPECT_EQ(boton->text(), QLatin1String(b.texto));
        EXPECT_EQ(boton->toolTip(), QLatin1String(b.ayuda));
        EXPECT_FALSE(boton->icon().isNull());
    }
    const auto *opcion = m_ventana->findChild<QRadioButton *>(QStringLiteral("optConCC"));
    ASSERT_NE(opcion, nullptr);
    EXPECT_EQ(opcion->text(), QStringLiteral("Ver con C. Costos"));
    EXPECT_EQ(m_ventana->optSinCC()->text(), QStringLiteral("Ver sin C. Costos"));
}

TEST_F(FrmReparteCentrosTest, F9ListsThePeriodsLinesAndTheOptionSwitchesTheView)
{
    enfoca(0);
    refresca();
    EXPECT_TRUE(m_ventana->ListadoHTML().pSelect.contains(QStringLiteral("from VT_CCOSTO_ASIENTOS_SIN  WHERE ")));
    const qint32 sin = cuenta(QStringLiteral("SELECT COUNT(*) FROM VT_CCOSTO_ASIENTOS_SIN"));
    ASSERT_GT(sin, 0);
    EXPECT_EQ(filasPagina(), std::min(sin, 1000));

    QTest::mouseClick(m_ventana->optConCC(), Qt::LeftButton);
    ASSERT_TRUE(m_ventana->optConCC()->isChecked());
    enfoca(8);
    QTest::keyClicks(campo(8), QStringLiteral("mg*"));
    refresca();
    EXPECT_TRUE(m_ventana->ListadoHTML().pSelect.contains(
        QStringLiteral("from VT_CCOSTO_ASIENTOS_CON  WHERE    FECHA>='01/01/2025' AND   FECHA<='31/12/2025' AND  "
                       "USUARIO LIKE 'mg%'  order by")));
    const qint32 con = cuenta(QStringLiteral("SELECT COUNT(*) FROM VT_CCOSTO_ASIENTOS_CON WHERE USUARIO LIKE 'mg%'"));
    ASSERT_GT(con, 0);
    EXPECT_EQ(filasPagina(), con);
    EXPECT_EQ(m_dialogs->count(), 0);
}

TEST_F(FrmReparteCentrosTest, F9DuringAListIsDoneOnceThatListEnds)
{
    enfoca(8);
    bool durante = false;
    // Runs among the pending events let through while the first list is
    // written.
    QTimer::singleShot(0, [&] {
        durante = m_ventana->ListadoHTML().escribiendo();
        campo(8)->setText(QStringLiteral("nadie"));
        QTest::keyClick(campo(8), Qt::Key_F9);
    });
    refresca();
    EXPECT_TRUE(durante);
    EXPECT_TRUE(m_ventana->ListadoHTML().pSelect.contains(QStringLiteral("Usuario = 'nadie'")));
    EXPECT_EQ(filasPagina(), 0);
}

TEST_F(FrmReparteCentrosTest, LeavingAFieldChecksItsValue)
{
    // An account that does not exist keeps the focus, with the message.
    enfoca(2);
    QTest::keyClicks(campo(2), QStringLiteral("99999999"));
    QTest::keyClick(campo(2), Qt::Key_Tab);
    ASSERT_EQ(m_dialogs->count(), 1);
    EXPECT_EQ(m_dialogs->last().prompt, QStringLiteral("La cuenta ingresada es inexistente."));
    EXPECT_EQ(m_dialogs->last().title, QStringLiteral("Aviso al operador..."));
    EXPECT_EQ(m_dialogs->last().style, ui::vbOKOnly + ui::vbInformation);
    EXPECT_TRUE(m_ventana->CampoInvalido());
    EXPECT_EQ(QApplication::focusWidget(), campo(2));
    EXPECT_EQ(campo(2)->text(), QStringLiteral("99999999"));

    // An optional code becomes the account's code and the focus moves on.
    campo(2)->clear();
    QTest::keyClicks(campo(2), QStringLiteral("MATPRI"));
    QTest::keyClick(campo(2), Qt::Key_Return);
    EXPECT_EQ(campo(2)->text(), QStringLiteral("51010101"));
    EXPECT_EQ(QApplication::focusWidget(), campo(3));

    // Branch and number are zero-filled; the branch field takes digits only.
    enfoca(5);
    QTest::keyClicks(campo(5), QStringLiteral("1x2"));
    QTest::keyClick(campo(5), Qt::Key_Down);
    EXPECT_EQ(campo(5)->text(), QStringLiteral("0012"));
    EXPECT_EQ(QApplication::focusWidget(), campo(6));
    QTest::keyClicks(campo(6), QStringLiteral("123"));
    QTest::keyClick(campo(6), Qt::Key_Tab);
    EXPECT_EQ(campo(6)->text(), QStringLiteral("00000123"));
    EXPECT_EQ(m_dialogs->count(), 1);
}

// A date filter holding a text the database does not read as a date says so
// when it is left and when [F9] is pressed, and the focus stays in (or goes
// to) it: no list is written with it.
TEST_F(FrmReparteCentrosTest, ADateTheDatabaseCannotReadKeepsTheFocus)
{
    const QString mensaje = QStringLiteral("La fecha ingresada no es válida.");
    enfoca(0);
    campo(0)->selectAll();
    QTest::keyClicks(campo(0), QStringLiteral("31/02/2025"));
    QTest::keyClick(campo(0), Qt::Key_Tab);
    ASSERT_EQ(m_dialogs->count(), 1);
    EXPECT_EQ(m_dialogs->last().prompt, mensaje);
    EXPECT_EQ(m_dialogs->last().title, QStringLiteral("Aviso al operador..."));
    EXPECT_EQ(m_dialogs->last().style, ui::vbOKOnly + ui::vbInformation);
    EXPECT_TRUE(m_ventana->CampoInvalido());
    EXPECT_EQ(QApplication::focusWidget(), campo(0));
    EXPECT_EQ(campo(0)->text(), QStringLiteral("31/02/2025"));

    // A date the database reads, in any of its forms, moves on as typed.
    campo(0)->selectAll();
    QTest::keyClicks(campo(0), QStringLiteral("20250101"));
    QTest::keyClick(campo(0), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), campo(1));
    EXPECT_EQ(campo(0)->text(), QStringLiteral("20250101"));
    EXPECT_EQ(m_dialogs->count(), 1);

    // [F9] from another field: the message, the focus on the date, no page.
    campo(1)->setText(QStringLiteral("abc"));
    enfoca(8);
    QTest::keyClick(campo(8), Qt::Key_F9);
    ASSERT_EQ(m_dialogs->count(), 2);
    EXPECT_EQ(m_dialogs->last().prompt, mensaje);
    EXPECT_EQ(QApplication::focusWidget(), campo(1));
    EXPECT_FALSE(QFile::exists(m_ventana->ArchivoListado()));

    // Mended, [F9] lists the lines up to the date.
    campo(1)->setText(QStringLiteral("20/4/25"));
    refresca();
    EXPECT_EQ(filasPagina(),
              cuenta(QStringLiteral("SELECT COUNT(*) FROM VT_CCOSTO_ASIENTOS_SIN WHERE FECHA BETWEEN '20250101' AND "
                                    "'20250420'")));
    EXPECT_EQ(m_dialogs->count(), 2);
}

TEST_F(FrmReparteCentrosTest, F5LooksUpByTheFocusedFieldsTag)
{
    // No lookup on the branch field: the button is off and F5 does nothing.
    enfoca(5);
    EXPECT_FALSE(m_ventana->cmdOjito()->isEnabled());
    QTest::keyClick(campo(5), Qt::Key_F5);
    EXPECT_EQ(campo(5)->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), campo(5));

    // The date fields open the date picker; the picked date moves on.
    auto anterior = FuncionesGenerales::setPideFechaHandler(
        [](const QDate &) -> std::optional<QDate> { return QDate(2025, 6, 30); });
    enfoca(1);
    EXPECT_TRUE(m_ventana->cmdOjito()->isEnabled());
    QTest::keyClick(campo(1), Qt::Key_F5);
    FuncionesGenerales::setPideFechaHandler(anterior);
    EXPECT_EQ(campo(1)->text(), QStringLiteral("30/06/2025"));
    EXPECT_EQ(QApplication::focusWidget(), campo(2));
}

TEST_F(FrmReparteCentrosTest, EscClosesTheWindowAndRecordsTheExit)
{
    enfoca(4);
    ASSERT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE Egreso IS NULL")), 1);
    QTest::keyClick(campo(4), Qt::Key_Escape);
    EXPECT_FALSE(m_ventana->isVisible());
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso WHERE Egreso IS NULL")), 0);
    EXPECT_EQ(cuenta(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")), 1);
}

TEST_F(FrmReparteCentrosTest, FilterRowsLieInsideTheirFramesBelowTheCaption)
{
    const auto *filtros = m_ventana->findChild<ClassicFrame *>(QStringLiteral("frmEncabezado"));
    const auto *frame1 = m_ventana->findChild<ClassicFrame *>(QStringLiteral("Frame1"));
    ASSERT_NE(filtros, nullptr);
    ASSERT_NE(frame1, nullptr);
    EXPECT_EQ(filtros->title(), QStringLiteral("Filtros"));
    // The caption sits on the border line, at the frame's top.
    EXPECT_EQ(filtros->captionRect().top(), 0);

    const QString etiquetas[] = {QStringLiteral("Label2"), QStringLiteral("Label1"), QStringLiteral("Label3"),
                                 QStringLiteral("Label4"), QStringLiteral("Label6"), QStringLiteral("Label7"),
                                 QStringLiteral("Label8"), QStringLiteral("Label5")};
    QList<QWidget *> filas;
    for (const QString &nombre : etiquetas)
        filas << m_ventana->findChild<QLabel *>(nombre);
    for (QLineEdit *t : m_ventana->txtFields()) {
        if (t->parentWidget() == filtros)
            filas << t;
    }
    ASSERT_EQ(filas.size(), 18);

    for (const ClassicFrame *marco : {filtros, frame1}) {
        for (const QWidget *hijo : marco->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            SCOPED_TRACE(hijo->objectName().toStdString());
            EXPECT_TRUE(marco->contentsRect().contains(hijo->geometry()))
                << hijo->geometry().y() << " " << hijo->geometry().bottom();
            EXPECT_GE(hijo->y(), marco->contentsTop());
        }
    }
    // Every child keeps its designed place relative to the others: one
    // offset for the whole frame.
    EXPECT_EQ(m_ventana->txtFields().at(0)->y() - filtros->offset(), 10);
    EXPECT_GE(filtros->height(), 104 + filtros->offset());
    EXPECT_EQ(m_ventana->wbExplorer()->y(), filtros->geometry().bottom() + 1);

    for (qsizetype i = 0; i < filas.size(); ++i) {
        for (qsizetype j = i + 1; j < filas.size(); ++j) {
            SCOPED_TRACE(filas[i]->objectName().toStdString() + " / " + filas[j]->objectName().toStdString());
            EXPECT_FALSE(filas[i]->geometry().intersects(filas[j]->geometry()));
        }
    }

    // Tab goes through the fields in their order, then the options and the
    // buttons.
    QStringList orden;
    QWidget *w = campo(0);
    do {
        if (w->isVisibleTo(m_ventana.get()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            orden << w->objectName();
        w = w->nextInFocusChain();
    } while (w != campo(0) && orden.size() < 16);
    EXPECT_EQ(orden.join(QLatin1Char(' ')),
              QStringLiteral("txtFields_0 txtFields_1 txtFields_2 txtFields_3 txtFields_4 txtFields_5 txtFields_6 "
                             "txtFields_7 txtFields_8 txtFields_10 optSinCC optConCC cmdCCGlobal cmdOjito "
                             "CmdActualizar cmdClose"));
}

#pragma once

#include "costcentres/frmrepartecentros.h"
#include "data/db_dll.h"
#include "platform/lib/apppaths.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/inicio.h"
#include "tests/common/testdb.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The main window, run as the program runs it, on a demo database; the
// program folder and TEMP are private folders and every dialog is answered
// by the test.
class VentanaDemo : public ::testing::Test
{
protected:
    VentanaDemo() : m_db(true) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_programa.isValid() && m_temp.isValid());
        AppPaths::setProgramFolder(m_programa.path());
        m_tempAnterior = qgetenv("TEMP");
        qputenv("TEMP", m_temp.path().toUtf8());
        antesDeCargar();
        setLineaComandos({QStringLiteral("reparte-centros"),
                          QStringLiteral("@server=sqlite;@dbname=%1;@usuario=admin;@Password=;"
                                         "@UsuarioLogeado=admin;@Caja=1;")
                              .arg(m_db.path())});
        m_ventana = std::make_unique<FrmReparteCentros>();
        muestra();
    }

    // How the test shows the window: shown and active.
    virtual void muestra()
    {
        m_ventana->show();
        QApplication::setActiveWindow(m_ventana.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_ventana.get()));
    }

    void TearDown() override
    {
        if (m_ventana && m_ventana->isVisible())
            m_ventana->close();
        m_ventana.reset();
        gDB.release();
        qputenv("TEMP", m_tempAnterior);
        AppPaths::setProgramFolder(QString());
    }

    // What a test prepares before the window loads (TEMP is set by then).
    virtual void antesDeCargar() {}

    QLineEdit *campo(int i) const { return m_ventana->txtFields().at(i); }

    // Rows of the list page last written.
    qint32 filasPagina() const
    {
        QFile f(m_ventana->ArchivoListado());
        return f.open(QIODevice::ReadOnly) ? static_cast<qint32>(f.readAll().count("<TR>\r\n")) : -1;
    }

    TestDb m_db;
    QTemporaryDir m_programa;
    QTemporaryDir m_temp;
    QByteArray m_tempAnterior;
    ui::ScopedScriptedDialogs m_dialogs;
    std::unique_ptr<FrmReparteCentros> m_ventana;
};

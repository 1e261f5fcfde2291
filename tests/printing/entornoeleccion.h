#pragma once

#include "platform/lib/apppaths.h"
#include "platform/lib/infosistema.h"
#include "platform/ui/scripteddialogs.h"
#include "startup/modglobal.h"
#include "tests/common/conexionprincipal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

// A fresh database (the demo company when asked), the main connection open
// on it, an empty program folder of the test's own, this process acting as
// workstation PC-Caja1 of user ana, and every dialog answered from a
// script.
class EntornoEleccion : public ::testing::Test
{
protected:
    explicit EntornoEleccion(bool demo = false) : m_db(demo) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_programa.isValid());
        AppPaths::setProgramFolder(m_programa.path());
        puesto(QStringLiteral("PC-Caja1"), QStringLiteral("ana"));
        gPuesto = QStringLiteral("PC-CAJA1|ANA");
        ASSERT_TRUE(abreConexionPrincipal(m_db));
    }

    void TearDown() override
    {
        gDB.release();
        gPuesto.clear();
        InfoSistema::setIdentidad(std::nullopt);
        AppPaths::setProgramFolder(QString());
    }

    static void puesto(const QString &equipo, const QString &usuario)
    {
        InfoSistema::setIdentidad(InfoSistema::Identidad{equipo, usuario});
    }

    void ejecuta(const QString &sql) { ASSERT_TRUE(m_db.exec(sql)) << m_db.error().toStdString(); }

    void setting(const QString &clave, const QString &valor)
    {
        ejecuta(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = '%1';"
                               "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', '%1', '%2')")
                    .arg(clave, valor));
    }

    // The program folder with its trailing "/".
    QString P() const { return m_programa.path() + QLatin1Char('/'); }

    // A file under the program folder (folders made as needed).
    void archivo(const QString &relativo, const QByteArray &contenido = "x")
    {
        const QString ruta = P() + relativo;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ruta).path()));
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(contenido), contenido.size());
    }

    // Empties the program folder.
    void vaciaPrograma()
    {
        QDir carpeta(m_programa.path());
        for (const QFileInfo &i : carpeta.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (i.isDir())
                QDir(i.filePath()).removeRecursively();
            else
                QFile::remove(i.filePath());
        }
    }

    TestDb m_db;
    QTemporaryDir m_programa;
    ui::ScopedScriptedDialogs m_dialogs;
};

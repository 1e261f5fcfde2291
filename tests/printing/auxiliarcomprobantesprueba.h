/*
 * A gtest fixture for the voucher auxiliary-print routine. SetUp checks the test database, copies
 * the two report pictures into a temporary program folder, points AppPaths there, sets the
 * workstation identity and opens the main connection. TearDown clears the connection, identity and
 * folder again. ejecuta, filaAnterior and setting write through m_db, while columna, bytes and
 * qrLeido read through the global connection gDB, so they only work after SetUp has opened it.
 * genera runs GeneraAuxiliarComprobantes for one voucher, and qrLeido turns the stored QR picture
 * back into its JSON payload with zbarimg.
 */
#pragma once

#include "printing/auxiliarcomprobantes.h"

#include "platform/lib/apppaths.h"
#include "platform/lib/infosistema.h"
#include "platform/ui/scripteddialogs.h"
#include "printing/claveequipousuario.h"
#include "tests/common/conexionprincipal.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The demo company on a fresh database, the main connection open on it, a
// program folder holding the pictures of reports/, and this process acting
// as workstation PC-Caja1 of user ana.
class AuxiliarComprobantesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT here ends the test before any later step runs against a database that failed
        // to open.
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_carpeta.isValid());
        for (const char *nombre : {"AFIP.PNG", "logo.jpg"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(RC_REPORTS_DIR "/") + QLatin1String(nombre),
                                    m_carpeta.filePath(QLatin1String(nombre))));
        }
        AppPaths::setProgramFolder(m_carpeta.path());
        puesto(QStringLiteral("PC-Caja1"), QStringLiteral("ana"));
        ASSERT_TRUE(abreConexionPrincipal(m_db));
    }

    void TearDown() override
    {
        // Undoes the global state SetUp set, so the next test does not inherit this test's
        // connection, workstation or program folder.
        gDB.release();
        InfoSistema::setIdentidad(std::nullopt);
        AppPaths::setProgramFolder(QString());
    }

    // Changing the identity mid-test changes the key that ClaveEquipoUsuario gives, so later
    // queries filtered by it see a different workstation's rows.
    static void puesto(const QString &equipo, const QString &usuario)
    {
        InfoSistema::setIdentidad(InfoSistema::Identidad{equipo, usuario});
    }

    // The voucher-mailing operation's call for one voucher.
    static QString genera(const QString &tc, const QString &idComprobante, bool agregar = false)
    {
        // The copy exists because the first argument is passed as a modifiable QString, and the
        // value the call leaves in it is returned. The id is cut into 4, 8 and 1 characters:
        // "000100000123A" gives "0001", "00000123" and "A"; shorter ids give short or empty
        // pieces.
        QString tipo = tc;
        GeneraAuxiliarComprobantes(tipo, idComprobante.mid(0, 4), idComprobante.mid(4, 8), idComprobante.mid(12, 1),
                                   QStringLiteral("0"), 3, QString(), QString(), QString(), QString(), QString(),
                                   QString(), QString(), agregar);
        return tipo;
    }

    void ejecuta(const QString &sql) { ASSERT_TRUE(m_db.exec(sql)) << m_db.error().toStdString(); }

    // A print row of a workstation, as an earlier run left it.
    void filaAnterior(const QString &usuario, const QString &tc, const QString &id, const QString &tipo)
    {
        // replace works in place, hence the copy; apostrophes are doubled, so "o'k" is stored as
        // o'k. tc, id and tipo are inserted without escaping and must contain no apostrophe.
        QString clave = usuario;
        ejecuta(QStringLiteral("INSERT INTO AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO) "
                               "VALUES ('%1', '%2', '%3', 0, '%4')")
                    .arg(clave.replace(QLatin1Char('\''), QStringLiteral("''")), tc, id, tipo));
    }

    void setting(const QString &clave, const char *valor)
    {
        // Deleting first makes setting replace any earlier value; a null valor leaves the key
        // absent.
        ejecuta(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = '%1'").arg(clave));
        if (valor) {
            ejecuta(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', '%1', '%2')")
                        .arg(clave, QString::fromUtf8(valor)));
        }
    }

    // The values of the first column of a query, as text.
    static QStringList columna(const QString &sql)
    {
        // An empty list means the query returned no rows.
        QStringList valores;
        ado::Recordset rs = gDB->gCnn.Execute(sql);
        while (!rs.Eof()) {
            valores << rs.field(0).Value().toString();
            rs.MoveNext();
        }
        rs.Close();
        return valores;
    }

    static QByteArray bytes(const QString &sql)
    {
        ado::Recordset rs = gDB->gCnn.Execute(sql);
        // No row gives an empty QByteArray rather than a failure.
        const QByteArray valor = rs.Eof() ? QByteArray() : rs.field(0).Value().toBytes();
        rs.Close();
        return valor;
    }

    // The JSON object of the QR code stored for a voucher, read back from its
    // picture by zbarimg.
    QJsonObject qrLeido(const QString &tc, const QString &id)
    {
        // Filtering by ClaveEquipoUsuario returns only the current workstation's QR, as set by
        // puesto.
        const QByteArray png = bytes(QStringLiteral("SELECT QR_AFIP FROM AUX_MV_CPTEQR WHERE TC = '%1' AND "
                                                    "IdComprobante = '%2' AND Usuario = '%3'")
                                         .arg(tc, id, ClaveEquipoUsuario()));
        const QString archivo = m_carpeta.filePath(QStringLiteral("leido.png"));
        QFile file(archivo);
        // A failed write returns an empty object without recording a failure, so the caller's own
        // checks report it.
        if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
            return {};
        file.close();
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), archivo});
        // A timeout after 30 seconds or a nonzero exit is recorded as a failure, and an empty
        // object is returned.
        if (!zbar.waitForFinished(30000) || zbar.exitCode() != 0) {
            ADD_FAILURE() << "zbarimg: " << zbar.readAllStandardError().toStdString();
            return {};
        }
        const QString direccion = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
        const QString prefijo = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");
        EXPECT_TRUE(direccion.startsWith(prefijo)) << direccion.toStdString();
        // The text after the prefix is base64 of the JSON. It is kept in m_json so failure
        // messages can show it.
        m_json = QByteArray::fromBase64(direccion.mid(prefijo.size()).toLatin1());
        return QJsonDocument::fromJson(m_json).object();
    }

    TestDb m_db{true};
    QTemporaryDir m_carpeta;
    ui::ScopedScriptedDialogs m_dialogos;
    QByteArray m_json; // the last QR text read, for the messages of failures
};

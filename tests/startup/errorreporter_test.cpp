/*
 * Tests for the error reporter. InformaError shows an error through the scripted dialogs, returns
 * the answer and appends a timestamped line to QVERR.LOG in the TEMP folder. RutaLogInformaError
 * chooses that log's folder, and GrabaAuxErr stores one row in AUX_ERR. SetUp releases gDB so each
 * test starts with no connection, and only the tests that call conecta() open one. Answers are
 * queued on m_dialogs before each call, and what was shown is read back from its record
 * afterwards.
 */
#include "startup/errorreporter.h"

#include "data/db_dll.h"
#include "platform/db/adoconst.h"
#include "platform/lib/apppaths.h"
#include "platform/text/win1252.h"
#include "platform/ui/scripteddialogs.h"
#include "tests/common/testdb.h"
#include "tests/data/conexionprueba.h"
#include "tests/startup/variableentorno.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdlib>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// TEMP pointed at a folder of the test (restored afterwards) and a test
// database for the failure record.
class ErrorReporter : public ::testing::Test
{
protected:
    // Fails the whole test if the test database could not be built. It then drops any connection
    // left in gDB and points TEMP at this test's folder, so the log lands where log() looks.
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        gDB.release();
        m_variableTemp.pon(m_temp.path());
    }
    // Releases gDB so a connection opened by conecta() does not outlive the test.
    void TearDown() override { gDB.release(); }

    // Opens gDB on the test database with the user name that the AUX_ERR test later expects in the
    // Usuario column.
    void conecta() { conectaPrueba(*gDB, m_db.path(), QStringLiteral("operador")); }
    // The path InformaError writes to, built from the same folder TEMP was set to.
    QString log() const { return m_temp.path() + QStringLiteral("/QVERR.LOG"); }

    TestDb m_db;
    QTemporaryDir m_temp;
    // Declared after m_temp, so it is destroyed first and TEMP is put back while the folder still
    // exists.
    VariableEntorno m_variableTemp{"TEMP"};
    ui::ScopedScriptedDialogs m_dialogs;
};

// Matches the 19 characters that open each log line: two digits, two digits and four digits
// separated by '-', then a space and a time with seconds.
const QRegularExpression kFechaHora(QStringLiteral("^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d$"));

} // namespace

// An error number of 0 returns 0 and shows no dialog, yet the log file is still created, empty.
TEST_F(ErrorReporter, InformaErrorSinErrorCreaElLogVacio)
{
    EXPECT_EQ(InformaError(ErrInfo{0, QStringLiteral("nada"), QStringLiteral("x")}, std::nullopt, QStringLiteral("Cfg")), 0);
    EXPECT_EQ(m_dialogs->count(), 0);
    ASSERT_TRUE(QFile::exists(log()));
    EXPECT_EQ(QFile(log()).size(), 0);
}

TEST_F(ErrorReporter, InformaErrorMuestraYAnotaLaRespuesta)
{
    // One call: its inputs, the scripted answer, what the dialog must show, and the tail of its
    // log line.
    struct Caso
    {
        ErrInfo error;
        std::optional<QString> rutina;
        std::optional<qint32> botones;
        int respuesta;
        const char *prompt;
        const char *titulo;
        const char *resto; // the log line after its date and time
    };
    // The title is the source, then " - " and the routine when one is given, then the fixed
    // warning text. With an empty source the title starts with the separator, or with a space when
    // there is no routine either. The prompt drops the description's trailing blank ("Type
    // mismatch "). In the last case the answer has no name, so the log line ends right after
    // "Respondió : ".
    const Caso casos[] = {
        {ErrInfo{13, QStringLiteral("Type mismatch "), QStringLiteral("reparte")}, QStringLiteral("Cfg"), std::nullopt,
         ui::vbIgnore, "Ha ocurrido el Siguiente Error (13) Type mismatch", "reparte - Cfg Aviso al operador!!! - 2 ",
         " Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error (13) Type mismatch Respondió : Ignorar"},
        {ErrInfo{-2147217900, QStringLiteral("sintaxis"), QStringLiteral("SQLite")}, std::nullopt, std::nullopt,
         ui::vbRetry, "Ha ocurrido el Siguiente Error (-2147217900) sintaxis", "SQLite Aviso al operador!!! - 2 ",
         " Rutina:  Mensaje Ha ocurrido el Siguiente Error (-2147217900) sintaxis Respondió : Reintentar"},
        {ErrInfo{5, QStringLiteral("x"), QString()}, QStringLiteral("MenuExes"), std::nullopt, ui::vbAbort,
         "Ha ocurrido el Siguiente Error (5) x", " - MenuExes Aviso al operador!!! - 2 ",
         " Rutina: - MenuExes Mensaje Ha ocurrido el Siguiente Error (5) x Respondió : Abortar"},
        {ErrInfo{5, QStringLiteral("x"), QString()}, std::nullopt, ui::vbOKOnly, ui::vbOK,
         "Ha ocurrido el Siguiente Error (5) x", " Aviso al operador!!! - 2 ",
         " Rutina:  Mensaje Ha ocurrido el Siguiente Error (5) x Respondió : "},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.prompt);
        m_dialogs->answer(c.respuesta);
        EXPECT_EQ(InformaError(c.error, c.botones, c.rutina), c.respuesta);
        EXPECT_EQ(m_dialogs->last().prompt, QString::fromUtf8(c.prompt));
        EXPECT_EQ(m_dialogs->last().title, QString::fromUtf8(c.titulo));
        // With no buttons given the dialog gets style 18; otherwise the given value is passed
        // straight to it.
        EXPECT_EQ(m_dialogs->last().style, c.botones.value_or(18));
    }

    QFile archivo(log());
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = archivo.readAll();
    // Windows-1252: "ó" is one byte.
    EXPECT_TRUE(bytes.contains("Respondi\xF3 : "));
    // Each line ends in CRLF, including the last one, so four calls split into four lines plus an
    // empty fifth.
    const QStringList lineas = Win1252::decode(bytes).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lineas.size(), 5);
    for (int i = 0; i < 4; ++i) {
        // The date and time come first, and the rest must equal that case's tail exactly. This
        // proves one line was appended per call, in call order.
        EXPECT_TRUE(kFechaHora.match(lineas[i].left(19)).hasMatch()) << lineas[i].toStdString();
        EXPECT_EQ(lineas[i].mid(19), QString::fromUtf8(casos[i].resto));
    }
}

TEST_F(ErrorReporter, CarpetaDelLogSegunTEMP)
{
    // A TEMP that already ends in a separator gets no second one.
    qputenv("TEMP", (m_temp.path() + QStringLiteral("/")).toUtf8());
    EXPECT_EQ(RutaLogInformaError(), m_temp.path() + QStringLiteral("/QVERR.LOG"));
    // Blank TEMP: the program's private temporary folder.
    qputenv("TEMP", "  ");
    // The name is appended with no separator, so privateTempFolder is expected to end in one
    // already.
    EXPECT_EQ(RutaLogInformaError(), AppPaths::privateTempFolder() + QStringLiteral("QVERR.LOG"));
}

// A link planted at the log's name: the error is still shown and answered,
// and the file it points at is not written.
TEST_F(ErrorReporter, InformaErrorNoEscribeATravesDeUnEnlace)
{
    // The link's target lives outside TEMP, so only the link itself sits at the log's path.
    QTemporaryDir otra;
    const QString ajeno = otra.path() + QStringLiteral("/ajeno.txt");
    ASSERT_TRUE(Win1252::writeFile(ajeno, QStringLiteral("intacto")));
    ASSERT_TRUE(QFile::link(ajeno, log()));
    m_dialogs->answer(ui::vbIgnore);
    EXPECT_EQ(InformaError(ErrInfo{13, QStringLiteral("x"), QStringLiteral("y")}, std::nullopt, QStringLiteral("Cfg")),
              ui::vbIgnore);
    EXPECT_EQ(m_dialogs->count(), 1);
    // The target keeps its text and the link is still a link: the report neither wrote through it
    // nor replaced it.
    EXPECT_EQ(Win1252::readFile(ajeno), QStringLiteral("intacto"));
    EXPECT_TRUE(QFileInfo(log()).isSymLink());
}

// A connection string inside the description must reach neither the prompt nor the log; only the
// Pwd value is checked.
TEST_F(ErrorReporter, InformaErrorNoMuestraPasswords)
{
    const ErrInfo error{-2147467259, QStringLiteral("no abre PROVIDER=SQLOLEDB;Server=s;UId=sa;Pwd=s3cr3tPW;"),
                        QStringLiteral("SQLOLEDB")};
    InformaError(error);
    EXPECT_FALSE(m_dialogs->last().prompt.contains(QStringLiteral("s3cr3tPW")));
    // A log that was never written reads as an empty string here, which also passes.
    EXPECT_FALSE(Win1252::readFile(log()).value_or(QString()).contains(QStringLiteral("s3cr3tPW")));
}

TEST_F(ErrorReporter, GrabaAuxErrGuardaLaFila)
{
    ASSERT_NO_FATAL_FAILURE(conecta());
    QString proceso;
    // 300 characters; the Descripcion column is expected to keep only the first 250.
    const QString largo = QString(300, QLatin1Char('m'));
    GrabaAuxErr(QStringLiteral("INSERT INTO X VALUES ('a')"), proceso, 2627, largo);
    // An empty process name is filled with the executable's name and written back through the
    // reference.
    EXPECT_EQ(proceso, AppPaths::executableName());

    QString sql = QStringLiteral("SELECT * FROM AUX_ERR");
    ado::Recordset rs;
    gDB->AbrirRecordset(sql, rs);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("Proceso")).toString(), AppPaths::executableName());
    EXPECT_EQ(rs.value(QStringLiteral("Error")).toLong(), 2627);
    EXPECT_EQ(rs.value(QStringLiteral("Descripcion")).toString(), QString(250, QLatin1Char('m')));
    EXPECT_EQ(rs.value(QStringLiteral("sql")).toString(), QStringLiteral("INSERT INTO X VALUES ('a')"));
    EXPECT_EQ(rs.value(QStringLiteral("Usuario")).toString(), QStringLiteral("operador"));
    EXPECT_FALSE(rs.value(QStringLiteral("PC")).toString().isEmpty());
    // The moment to the minute.
    const QDateTime fecha = rs.value(QStringLiteral("Fecha")).toDateTime();
    // Fecha is stored with its seconds cut. The two-minute margin allows for that cut and for a
    // slow run.
    EXPECT_EQ(fecha.time().second(), 0);
    EXPECT_LE(std::abs(fecha.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_F(ErrorReporter, GrabaAuxErrSinTablaNoMuestraNada)
{
    ASSERT_NO_FATAL_FAILURE(conecta());
    ASSERT_TRUE(m_db.exec(QStringLiteral("DROP TABLE AUX_ERR;")));
    QString proceso = QStringLiteral("propio");
    GrabaAuxErr(QStringLiteral("x"), proceso, 1, QStringLiteral("m"));
    // With the insert failing there is no dialog, and a non-empty process name is left as it was.
    EXPECT_EQ(proceso, QStringLiteral("propio"));
    EXPECT_EQ(m_dialogs->count(), 0);
}

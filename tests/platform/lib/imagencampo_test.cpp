/*
 * Checks that ImagenCampo copies a file's bytes into the binary column of a row being added. It
 * stores null when the file is unnamed or absent, and reports an error when the recordset cannot
 * be updated. The fixture creates a one-table test database, writes a file of non-text bytes into
 * its folder and opens a connection. Each row is added through an empty recordset opened for
 * update and then read back with a separate query.
 */
#include "platform/lib/imagencampo.h"

#include "platform/db/adoconst.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "tests/common/testdb.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A database with one table holding a binary column, and a file of bytes
// that are not text.
class ImagenCampo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_TRUE(m_db.exec("CREATE TABLE IMG_T (id INTEGER PRIMARY KEY, img BLOB)"))
            << m_db.error().toStdString();
        // The explicit length of 10 is needed because the literal contains a zero byte, at which a
        // plain C-string constructor would stop.
        m_bytes = QByteArray("\x89PNG\r\n\x1A\n\0\xFF", 10);
        m_file = m_db.folder() + "logo.png";
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(m_bytes);
        file.close();
        m_cn.Open(m_db.connectionString());
    }

    // Adds row `id` with the file stored by `store` into its image column.
    ErrInfo addRow(int id, const QString &fileName, bool asImage)
    {
        ado::Recordset rs;
        // "WHERE 1 = 0" opens an empty but updatable recordset, so AddNew starts a fresh row
        // without loading existing ones.
        rs.Open("SELECT * FROM IMG_T WHERE 1 = 0", m_cn, ado::adOpenDynamic, ado::adLockOptimistic);
        rs.AddNew();
        rs["id"] = Variant(qint32(id));
        // The field is filled before Update, so the row is saved even when the writer returns an
        // error.
        const ErrInfo err = asImage ? m_writer.GuardaImagen(rs["img"], fileName)
                                    : m_writer.GuardaArchivo(rs["img"], fileName);
        rs.Update();
        rs.Close();
        return err;
    }

    Variant stored(int id)
    {
        ado::Recordset rs = m_cn.Execute(QStringLiteral("SELECT img FROM IMG_T WHERE id = %1").arg(id));
        // EXPECT is used instead of ASSERT because this helper returns a value. A missing row
        // still fails the test.
        EXPECT_FALSE(rs.Eof());
        return rs["img"].Value();
    }

    TestDb m_db;
    ado::Connection m_cn;
    QByteArray m_bytes;
    QString m_file;
    ::ImagenCampo m_writer;
};

TEST_F(ImagenCampo, StoresTheFileBytesIntoTheNewRow)
{
    for (const bool asImage : {true, false}) {
        SCOPED_TRACE(asImage);
        // Each method writes its own id, so the two passes share the table without clashing on the
        // primary key.
        const int id = asImage ? 1 : 2;
        EXPECT_EQ(addRow(id, m_file, asImage).Number, 0);
        EXPECT_EQ(stored(id).toBytes(), m_bytes);
    }
}

TEST_F(ImagenCampo, MissingOrUnnamedFileStoresNull)
{
    // An empty name or a missing file is not an error: the number stays 0 and the column is left
    // null.
    EXPECT_EQ(addRow(1, "", true).Number, 0);
    EXPECT_TRUE(stored(1).isNull());
    EXPECT_EQ(addRow(2, m_db.folder() + "no.png", false).Number, 0);
    EXPECT_TRUE(stored(2).isNull());
}

TEST_F(ImagenCampo, ReadOnlyRecordsetIsReported)
{
    ASSERT_TRUE(m_db.exec("INSERT INTO IMG_T (id) VALUES (1)"));
    ado::Recordset rs;
    // A forward-only, read-only recordset cannot take the bytes, and the failure must come back
    // with both a number and a description.
    rs.Open("SELECT * FROM IMG_T", m_cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    const ErrInfo err = m_writer.GuardaImagen(rs["img"], m_file);
    EXPECT_NE(err.Number, 0);
    EXPECT_FALSE(err.Description.isEmpty());
}

} // namespace

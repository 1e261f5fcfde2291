/*
 * Tests UserDataProtection with its key folder pointed at a fresh temporary directory for each
 * test. Sealed values must round-trip, change on every sealing and hide the plain text. The key
 * file must be 32 bytes and readable only by its owner. Plain values read back unchanged, while
 * altered or malformed sealed values, a key from another folder, or a key file others can read
 * make the calls return nothing.
 */
#include "platform/secret/userdataprotection.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class UserDataProtectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        UserDataProtection::setKeyFolder(m_dir.path());
    }
    // Resetting to an empty folder stops later tests from using a directory deleted along with
    // m_dir.
    void TearDown() override { UserDataProtection::setKeyFolder(QString()); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(UserDataProtectionTest, SealsAndOpensWithAPrivateKey)
{
    for (const QString &plain : {QStringLiteral("cl@ve#Secreta1"), QStringLiteral(""), QStringLiteral("ñandú €")}) {
        SCOPED_TRACE(plain.toStdString());
        const std::optional<QString> sealed = UserDataProtection::protect(plain);
        ASSERT_TRUE(sealed);
        EXPECT_TRUE(UserDataProtection::isProtected(*sealed));
        if (!plain.isEmpty()) {
            // The empty case is skipped because every string contains the empty string.
            EXPECT_FALSE(sealed->contains(plain));
        }
        EXPECT_EQ(UserDataProtection::unprotect(*sealed), plain);
    }
    // Each sealing is new.
    EXPECT_NE(UserDataProtection::protect("x"), UserDataProtection::protect("x"));

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(UserDataProtection::keyFile()).constData(), &st), 0);
    // The mask keeps only the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST_F(UserDataProtectionTest, PlainValuesReadAsTheyStandAndBrokenOnesReadNothing)
{
    EXPECT_EQ(UserDataProtection::unprotect("viejaClave"), "viejaClave");
    EXPECT_EQ(UserDataProtection::unprotect(""), "");

    const QString sealed = *UserDataProtection::protect("secreto");
    // A changed character.
    QString changed = sealed;
    // The third character from the end becomes A, or B if it already is A, so the value always
    // changes.
    changed[changed.size() - 3] = changed[changed.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_FALSE(UserDataProtection::unprotect(changed));
    EXPECT_FALSE(UserDataProtection::unprotect("aesgcm1:no-base64!"));
    EXPECT_FALSE(UserDataProtection::unprotect("aesgcm1:AAAA"));

    // Another key (another user, a lost key file).
    QTemporaryDir other;
    UserDataProtection::setKeyFolder(other.path());
    EXPECT_FALSE(UserDataProtection::unprotect(sealed));
    // A key file others can read is not used.
    UserDataProtection::setKeyFolder(m_dir.path());
    // Adding read for others is enough for both unprotect and protect to refuse the key.
    ASSERT_TRUE(QFile::setPermissions(UserDataProtection::keyFile(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    EXPECT_FALSE(UserDataProtection::unprotect(sealed));
    EXPECT_FALSE(UserDataProtection::protect("nuevo"));
}

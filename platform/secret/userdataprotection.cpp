/*
 * Seals and opens per-user secrets with AES-256-GCM under a 32-byte key kept in a file of the
 * user's own. protect() gets or makes the key, then seals the UTF-8 text with a fresh 12-byte
 * nonce and kContext as associated data. It stores marker + base64(nonce | ciphertext | 16-byte
 * tag). unprotect() reads that layout back with a key it never creates. Both find the key file
 * through keyFolder(), which setKeyFolder() redirects, so a redirect must come before the calls
 * that should use it.
 */
#include "platform/secret/userdataprotection.h"

#include "platform/lib/apppaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace UserDataProtection {

namespace {

const QString kMarker = QStringLiteral("aesgcm1:");
const QString kKeyName = QStringLiteral("user-key");
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
// Binds a sealed value to its use here.
constexpr char kContext[] = "reparte-centros user data v1";

QString &keyFolderOverride()
{
    static QString folder;
    return folder;
}

QString keyFolder()
{
    // An override is used as given, with a trailing slash. An empty result from either branch
    // makes every key lookup fail, and so every protect and every unprotect of a sealed value.
    if (!keyFolderOverride().isEmpty())
        return AppPaths::withSlash(keyFolderOverride());
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty() || !QDir().mkpath(config))
        return QString();
    return AppPaths::privateSubfolder(config, QStringLiteral("reparte-centros"));
}

struct CipherContext
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// The key of the file: a regular file of this user, readable by no one
// else, of exactly the key's length; never through a link.
std::optional<QByteArray> readKey(const QByteArray &path)
{
    // O_NOFOLLOW refuses a link as the last path part. fstat on the open descriptor checks the
    // very file that is then read, so the checks and the read concern one file.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray key(kKeyBytes, '\0');
    struct stat st {};
    // Another owner, any group or other permission bit, or a size other than 32 bytes refuses the
    // file.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0
        && st.st_size == kKeyBytes && ::read(fd, key.data(), kKeyBytes) == kKeyBytes;
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return key;
}

std::optional<QByteArray> key(bool create)
{
    const QString folder = keyFolder();
    if (folder.isEmpty())
        return std::nullopt;
    const QByteArray path = QFile::encodeName(folder + kKeyName);
    if (std::optional<QByteArray> existing = readKey(path))
        return existing;
    // Without create, a missing or refused key file gives nothing, so reading never makes a key.
    if (!create)
        return std::nullopt;
    QByteArray fresh(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), kKeyBytes) != 1)
        return std::nullopt;
    // O_EXCL lets only one of two racing programs create the file; the other reads the winner's
    // key instead of sealing with its own.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Another program made it meanwhile: that key counts.
        return errno == EEXIST ? readKey(path) : std::nullopt;
    }
    // fsync puts the key on disk before any value sealed with it can be stored.
    const bool written = ::write(fd, fresh.constData(), kKeyBytes) == kKeyBytes && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(path.constData());
        return std::nullopt;
    }
    return fresh;
}

const unsigned char *bytes(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

unsigned char *bytes(QByteArray &b)
{
    return reinterpret_cast<unsigned char *>(b.data());
}

} // namespace

bool isProtected(const QString &stored)
{
    return stored.startsWith(kMarker);
}

std::optional<QString> protect(const QString &plain)
{
    const std::optional<QByteArray> k = key(true);
    if (!k)
        return std::nullopt;
    QByteArray nonce(kNonceBytes, '\0');
    if (RAND_bytes(bytes(nonce), kNonceBytes) != 1)
        return std::nullopt;
    const QByteArray text = plain.toUtf8();
    // GCM adds no padding, so the ciphertext has the text's length and Final writes no further
    // bytes. For "abc" the stored part is 12 + 3 + 16 = 31 bytes, 44 base64 characters.
    QByteArray sealed(text.size(), '\0');
    QByteArray tag(kTagBytes, '\0');
    CipherContext c;
    int n = 0;
    int last = 0;
    // The update with a null output feeds kContext as associated data; the tag can only be read
    // after Final.
    const bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, bytes(*k), bytes(nonce)) == 1
        && EVP_EncryptUpdate(c.ctx, nullptr, &n, reinterpret_cast<const unsigned char *>(kContext),
                             int(sizeof(kContext) - 1))
            == 1
        && EVP_EncryptUpdate(c.ctx, bytes(sealed), &n, bytes(text), int(text.size())) == 1
        && EVP_EncryptFinal_ex(c.ctx, bytes(sealed) + n, &last) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) == 1;
    if (!ok)
        return std::nullopt;
    return kMarker + QString::fromLatin1((nonce + sealed + tag).toBase64());
}

std::optional<QString> unprotect(const QString &stored)
{
    if (!isProtected(stored))
        return stored;
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(stored.mid(kMarker.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Strict base64 refuses stray characters. At least 28 bytes are needed for nonce and tag,
    // while an empty ciphertext is accepted for an empty text.
    if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const std::optional<QByteArray> k = key(false);
    if (!k)
        return std::nullopt;
    const QByteArray &all = decoded.decoded;
    const QByteArray nonce = all.left(kNonceBytes);
    const QByteArray sealed = all.mid(kNonceBytes, all.size() - kNonceBytes - kTagBytes);
    QByteArray tag = all.right(kTagBytes);
    QByteArray text(sealed.size(), '\0');
    CipherContext c;
    int n = 0;
    int last = 0;
    // The expected tag must be set before Final, which fails when the key, nonce, ciphertext, tag
    // or associated data differ from those sealed.
    const bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, bytes(*k), bytes(nonce)) == 1
        && EVP_DecryptUpdate(c.ctx, nullptr, &n, reinterpret_cast<const unsigned char *>(kContext),
                             int(sizeof(kContext) - 1))
            == 1
        && EVP_DecryptUpdate(c.ctx, bytes(text), &n, bytes(sealed), int(sealed.size())) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1
        && EVP_DecryptFinal_ex(c.ctx, bytes(text) + n, &last) == 1;
    if (!ok)
        return std::nullopt;
    return QString::fromUtf8(text);
}

void setKeyFolder(const QString &folder)
{
    keyFolderOverride() = folder;
}

QString keyFile()
{
    const QString folder = keyFolder();
    return folder.isEmpty() ? QString() : folder + kKeyName;
}

} // namespace UserDataProtection

/*
 * Keeps the station's Ed25519 key as a 32-byte seed in hex, after a header line, in a file only
 * its owner may read, and signs and verifies with libsodium. LoadOrCreate makes the file when it
 * is absent, refuses anything but a small regular file, narrows a wider mode, reads the seed and
 * derives the key pair that PublicKeyHex and SignHex use. Verify is static and needs only the hex
 * public key. Every copy of the seed and of the file's text is zeroed once used.
 */
#include "TStationKey.h"

#include "ERecordStoreError.h"
#include "Locations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sodium.h>

namespace {

// The key file's text: this line, then the 32-byte seed in hex.
const QByteArray Header = QByteArrayLiteral("quorvane-scales station key ed25519 1\n");
// A real key file is the header, 64 hex digits and a newline; the read is also capped at this
// size.
constexpr qint64 MaxKeyFileBytes = 4096;

void InitSodium()
{
    // The static runs sodium_init once per process and keeps its result, so a failure is thrown
    // again at each later call.
    static const int ready = sodium_init();
    if (ready < 0)
        throw ERecordStoreError(QCoreApplication::translate("Records", "libsodium 无法初始化"));
}

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

[[noreturn]] void FailKey(const QString& path, const QString& why)
{
    throw ERecordStoreError(QCoreApplication::translate("Records", "工位密钥文件 %1 无法使用：%2").arg(Shown(path), why));
}

// Only lower-case hex of exactly twice `bytes` digits is accepted, anything else giving an empty
// array; QByteArray::fromHex alone would skip bad characters silently.
QByteArray FromHex(const QString& hex, int bytes)
{
    if (hex.size() != 2 * bytes)
        return {};
    for (const QChar c : hex)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return {};
    return QByteArray::fromHex(hex.toLatin1());
}

// Writes a new key to a file of its own, then gives it the name unless one
// is there already (another console starting at the same moment): the
// rename never replaces a file, so every console ends with the same key.
void CreateKeyFile(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        FailKey(path, QCoreApplication::translate("Records", "无法创建文件夹"));
    QByteArray seed(crypto_sign_SEEDBYTES, Qt::Uninitialized);
    randombytes_buf(seed.data(), std::size_t(seed.size()));
    QTemporaryFile file(folder + QStringLiteral("/.station-key-XXXXXX"));
    if (!file.open())
        FailKey(path, file.errorString());
    // The owner-only mode is set before the secret is written to the file.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray text = Header + seed.toHex() + '\n';
    sodium_memzero(seed.data(), std::size_t(seed.size()));
    // The flush is checked too, so a write that fails surfaces before the rename.
    const bool written = file.write(text) == text.size() && file.flush();
    sodium_memzero(text.data(), std::size_t(text.size()));
    if (!written)
        FailKey(path, file.errorString());
    file.close();
    if (file.rename(path)) {
        file.setAutoRemove(false);
        return;
    }
    // A failed rename with the name now taken means another console won; this temporary file is
    // removed on destruction and the winner's key is loaded.
    if (!QFileInfo::exists(path))
        FailKey(path, file.errorString());
}

}  // namespace

TStationKey TStationKey::LoadOrCreate(const QString& path)
{
    InitSodium();
    if (path.isEmpty())
        throw ERecordStoreError(QCoreApplication::translate("Records", "找不到用户的数据文件夹，无法保存工位密钥"));
    // A dangling link is not written through; it fails the regular-file check below.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        CreateKeyFile(path);
    const QFileInfo info(path);
    if (!info.isFile())
        FailKey(path, QCoreApplication::translate("Records", "不是普通文件"));
    if (info.size() > MaxKeyFileBytes)
        FailKey(path, QCoreApplication::translate("Records", "文件过大"));
    // The secret key is the owner's alone: a wider mode (a copy, a restore)
    // is narrowed again.
    if (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                              QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FailKey(path, file.errorString());
    QByteArray text = file.read(MaxKeyFileBytes);
    // The text must begin with the exact header; trimming drops the newline after the seed, which
    // must decode to 32 bytes.
    const bool headed = text.startsWith(Header);
    QByteArray seed = headed ? FromHex(QString::fromLatin1(text.mid(Header.size()).trimmed()), crypto_sign_SEEDBYTES)
                             : QByteArray();
    sodium_memzero(text.data(), std::size_t(text.size()));
    if (seed.size() != crypto_sign_SEEDBYTES)
        FailKey(path, QCoreApplication::translate("Records", "不是工位密钥"));
    TStationKey key;
    key.FSecret.resize(crypto_sign_SECRETKEYBYTES);
    key.FPublic.resize(crypto_sign_PUBLICKEYBYTES);
    // The 32-byte public key and 64-byte secret key both derive from the seed, so the same file
    // always gives the same key.
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(key.FPublic.data()),
                             reinterpret_cast<unsigned char*>(key.FSecret.data()),
                             reinterpret_cast<const unsigned char*>(seed.constData()));
    sodium_memzero(seed.data(), std::size_t(seed.size()));
    return key;
}

QString TStationKey::PublicKeyHex() const
{
    return QString::fromLatin1(FPublic.toHex());
}

QString TStationKey::SignHex(const QByteArray& message) const
{
    // The detached signature is 64 bytes, 128 hex digits; FSecret must come from LoadOrCreate.
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()),
                         reinterpret_cast<const unsigned char*>(FSecret.constData()));
    return QString::fromLatin1(signature.toHex());
}

bool TStationKey::Verify(const QString& publicKeyHex, const QByteArray& message, const QString& signatureHex)
{
    InitSodium();
    const QByteArray key = FromHex(publicKeyHex, crypto_sign_PUBLICKEYBYTES);
    const QByteArray signature = FromHex(signatureHex, crypto_sign_BYTES);
    // Malformed hex fails here without reaching libsodium.
    if (key.isEmpty() || signature.isEmpty())
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       quint64(message.size()),
                                       reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

QString StationKeyPathFor(const QString& recordsPath)
{
    if (recordsPath.isEmpty())
        return {};
    // The key sits beside the records file: "/data/records.db" gives "/data/station.key".
    return QFileInfo(recordsPath).absolutePath() + QStringLiteral("/station.key");
}

QString StationPublicKeyText()
{
    // The key file is loaded, or made, at each call; errors come as ERecordStoreError.
    return TStationKey::LoadOrCreate(StationKeyPath()).PublicKeyHex();
}

// The station's Ed25519 key pair (libsodium crypto_sign): made at the first
// use, the secret key a 0600 file beside the records, so that every record
// the station keeps is signed and any console can verify it with the public
// key the administrator registered for the station.
#pragma once

#include <QByteArray>
#include <QString>

class TStationKey {
public:
    static constexpr int PublicKeyBytes = 32;
    static constexpr int SignatureBytes = 64;

    // The key of the file at `path`, made there (with its folder) when there
    // is none. Throws ERecordStoreError with what the operator reads: a file
    // that is not a key, a folder that takes no file.
    static TStationKey LoadOrCreate(const QString& path);

    // The public key, 64 lower-case hex digits: what the administrator
    // registers and `scales-cli station-key` prints.
    QString PublicKeyHex() const;
    // The detached signature of `message`, 128 lower-case hex digits.
    QString SignHex(const QByteArray& message) const;

    // Whether `signatureHex` is a signature of `message` by `publicKeyHex`.
    static bool Verify(const QString& publicKeyHex, const QByteArray& message, const QString& signatureHex);

private:
    TStationKey() = default;

    QByteArray FSecret;  // libsodium's 64 bytes: seed, then public key
    QByteArray FPublic;
};

// The key file beside the records file `recordsPath`: "station.key" in its
// folder, where Locations' StationKeyPath() puts the console's own.
QString StationKeyPathFor(const QString& recordsPath);

// The public key of this user's station, made when there is none yet, for
// `scales-cli station-key`. Throws ERecordStoreError.
QString StationPublicKeyText();

/*
 * Checks a typed calibration password against the stored setting. An Argon2id string is verified
 * by libsodium; any other setting is compared as plain text through fixed-size digests of both
 * texts. Libsodium is set up once on first use, and every check fails if that setup fails.
 */
#include "CalPassword.h"

#include <sodium.h>

#include <QByteArray>

namespace {

bool SodiumReady()
{
    // A function-local static is initialised only once, so sodium_init runs on the first call and
    // its result is reused after that.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Plain settings are compared through their digests, so the time taken
// depends neither on where the texts differ nor on their lengths.
void Digest(const QString& text, unsigned char (&out)[crypto_generichash_BYTES])
{
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.utf16()),
                       static_cast<unsigned long long>(text.size()) * sizeof(char16_t), nullptr, 0);
}

}  // namespace

bool IsPasswordDigest(const QString& setting)
{
    return setting.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool CalPasswordMatches(const QString& setting, const QString& typed)
{
    if (setting.isEmpty() || !SodiumReady())
        return false;

    if (IsPasswordDigest(setting)) {
        const QByteArray digest = setting.toUtf8();
        QByteArray password = typed.toUtf8();
        const bool ok = crypto_pwhash_str_verify(digest.constData(), password.constData(),
                                                 static_cast<unsigned long long>(password.size())) == 0;
        // The UTF-8 copy of the typed text is wiped before returning, whether it matched or not.
        sodium_memzero(password.data(), static_cast<size_t>(password.size()));
        return ok;
    }

    unsigned char a[crypto_generichash_BYTES];
    unsigned char b[crypto_generichash_BYTES];
    Digest(setting, a);
    Digest(typed, b);
    // The two texts are treated as equal when their digests are equal byte for byte.
    return sodium_memcmp(a, b, sizeof a) == 0;
}

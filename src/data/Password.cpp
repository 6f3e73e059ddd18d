/*
 * Hashes and checks passwords with libsodium. Hashing, and verifying against a hash, go through
 * initSodium first; isPasswordHash decides which of the two comparisons a stored value gets.
 */
#include "Password.h"

#include <sodium.h>

#include <stdexcept>

namespace {
void initSodium()
{
    // Runs once, on the first call; sodium_init returns 1 if the library was already initialised,
    // which counts as ready too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString hashPassword(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The string is zero-terminated ASCII and carries its own salt and limits, so verifying needs
    // nothing else.
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool verifyPassword(const QString &stored, const QString &typed)
{
    if (!isPasswordHash(stored))
        return stored == typed;
    initSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

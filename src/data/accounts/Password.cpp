#include "data/accounts/Password.h"

#include <sodium.h>

#include <stdexcept>

namespace {
void initSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
// The hash of a random password nobody knows, made with the limits hashPassword uses, so
// that checking against it costs what checking against a user's hash does.
constexpr char dummyHash[] = "$argon2id$v=19$m=65536,t=2,p=1$lMjLGdIfEsZ0ExIH5VzovA$"
                             "FCl3GiONvvzvWIX2F0lvieLjnGMYal5jR4lBux9r/D4";

bool verifyHash(const char *hash, const QString &typed)
{
    initSodium();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash, utf8.constData(), quint64(utf8.size())) == 0;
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
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool verifyPassword(const QString &stored, const QString &typed)
{
    if (!isPasswordHash(stored)) {
        // A password an older file kept in the clear: compared exactly, in the same time.
        verifyHash(dummyHash, typed);
        return stored == typed;
    }
    return verifyHash(stored.toLatin1().constData(), typed);
}

void verifyForUnknownUser(const QString &typed)
{
    verifyHash(dummyHash, typed);
}

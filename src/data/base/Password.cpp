#include "data/base/Password.h"

#include <QStringList>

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

QString hashLimits()
{
    // The dummy is made with hashPassword's limits.
    return QString::fromLatin1(dummyHash).section(QLatin1Char('$'), 0, 3) + QLatin1Char('$');
}

QString hashWithSaltOf(const QString &saltAndLimits, const QString &typed)
{
    initSodium();
    // $argon2id$v=19$m=M,t=T,p=1$SALT$
    const QStringList parts = saltAndLimits.split(QLatin1Char('$'));
    bool memoryOk = false, passesOk = false;
    QByteArray salt(crypto_pwhash_SALTBYTES, '\0');
    size_t saltSize = 0;
    quint64 memory = 0, passes = 0;
    if (parts.size() == 6 && parts[0].isEmpty() && parts[1] == QLatin1String("argon2id") &&
        parts[2] == QLatin1String("v=19") && parts[5].isEmpty()) {
        const QStringList limits = parts[3].split(QLatin1Char(','));
        if (limits.size() == 3 && limits[2] == QLatin1String("p=1")) {
            memory = limits[0].mid(2).toULongLong(&memoryOk) * 1024;
            passes = limits[1].mid(2).toULongLong(&passesOk);
            memoryOk = memoryOk && limits[0].startsWith(QLatin1String("m="));
            passesOk = passesOk && limits[1].startsWith(QLatin1String("t="));
        }
        const QByteArray encoded = parts[4].toLatin1();
        if (sodium_base642bin(reinterpret_cast<unsigned char *>(salt.data()), size_t(salt.size()),
                              encoded.constData(), size_t(encoded.size()), nullptr, &saltSize,
                              nullptr, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0)
            saltSize = 0;
    }
    // Limits that are none of libsodium's, or a salt of another length, can be no hash of
    // ours: the time of a check is taken all the same.
    if (!memoryOk || !passesOk || saltSize != crypto_pwhash_SALTBYTES ||
        memory < crypto_pwhash_MEMLIMIT_MIN || memory > crypto_pwhash_MEMLIMIT_MAX ||
        passes < crypto_pwhash_OPSLIMIT_MIN || passes > crypto_pwhash_OPSLIMIT_MAX) {
        verifyForUnknownUser(typed);
        return QString();
    }
    const QByteArray utf8 = typed.toUtf8();
    unsigned char hash[32];
    if (crypto_pwhash(hash, sizeof hash, utf8.constData(), quint64(utf8.size()),
                      reinterpret_cast<const unsigned char *>(salt.constData()), passes,
                      size_t(memory), crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    char encoded[sodium_base64_ENCODED_LEN(sizeof hash, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
    sodium_bin2base64(encoded, sizeof encoded, hash, sizeof hash,
                      sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    return saltAndLimits + QLatin1String(encoded);
}

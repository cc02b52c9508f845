/*
 * Wraps libsodium, with Qt for SHA-256, to make random tokens, ids and passwords and to turn
 * secrets into the form in which they are stored. The random makers and the hashes rely on
 * initialise() having succeeded first. A token's digest is the same each time it is computed,
 * whereas a password hash carries its own random salt and can only be checked through
 * verifyPassword().
 */
#include "store/secrets.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <sodium.h>

#include <stdexcept>

namespace DevServer::Secrets {

void initialise()
{
    // sodium_init() returns 1 when the library is already running, so only a negative result is a
    // failure and repeated calls pass.
    if (sodium_init() < 0) throw std::runtime_error("The cryptography library cannot start");
}

std::string newToken()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // The macro counts the closing zero: 43 characters for 32 bytes, so 44 in all.
    char text[sodium_base64_ENCODED_LEN(sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // Wipes the raw secret from the stack; a plain memset before the return could be optimised
    // away.
    sodium_memzero(bytes, sizeof bytes);
    return text;
}

std::string readablePassword(int length)
{
    static constexpr std::string_view alphabet = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string out;
    // randombytes_uniform() has no modulo bias, which a remainder by 55 would bring. A length of
    // zero or less gives an empty string.
    for (int i = 0; i < length; ++i) out += alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))];
    return out;
}

std::string newId()
{
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char text[sizeof bytes * 2 + 1];
    sodium_bin2hex(text, sizeof text, bytes, sizeof bytes);
    return text;
}

std::string tokenDigest(std::string_view token)
{
    std::string digest(crypto_generichash_BYTES, '\0');
    // No key is passed, so equal tokens give equal digests.
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
    return digest;
}

bool sameBytes(std::string_view a, std::string_view b)
{
    // sodium_memcmp() takes a single length, so unequal sizes must be ruled out first.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

PasswordCost PasswordCost::interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

std::string hashPassword(std::string_view password, PasswordCost cost)
{
    char hash[crypto_pwhash_STRBYTES];
    // The resulting string holds algorithm, salt and cost, so hashes made at different costs can
    // all still be verified.
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), cost.opsLimit, cost.memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("Out of memory while hashing a password");
    return hash;
}

bool verifyPassword(std::string_view password, const std::string& storedHash)
{
    // An empty stored hash matches no password, not even an empty one.
    if (storedHash.empty()) return false;
    return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

std::string sha256Hex(std::string_view bytes)
{
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

} // namespace DevServer::Secrets

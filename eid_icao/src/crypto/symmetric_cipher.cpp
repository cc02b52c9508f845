/*
 * Runs the block ciphers, MACs, digests and key derivation through OpenSSL and Qt, and adds or
 * strips block padding. Encryption and decryption meet in one CBC routine that checks key, data
 * and IV before symRun makes a single pass; encryptBlock and the triple DES MAC reach the same
 * symRun in ECB mode, while AES MACs go through OpenSSL's CMAC. Objects hold just a suite or
 * digest kind, so keys are passed in on each call and no state survives between calls. Bad caller
 * input raises EidArgumentError, a failing library call std::runtime_error or std::bad_alloc.
 */
#include "symmetric_cipher.h"

#include "eid_bytes.h"
#include "eid_errors.h"

#include <QCryptographicHash>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>
#include <new>

namespace {

// Lets unique_ptr release the context on each way out of symRun, including its throws.
struct SymCipherCtxFree
{
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// A 24-byte triple DES key selects three-key EDE3 and any other length two-key EDE, so checkKey
// must have run first. `chained` picks CBC over ECB. AES-256 is what remains after the switch, so
// a new suite without its own case would run as AES-256.
const EVP_CIPHER* symCipherOf(SymmetricCipher::Suite suite, qsizetype keyLength, bool chained)
{
    switch (suite) {
    case SymmetricCipher::tripleDes:
        if (keyLength == 24) return chained ? EVP_des_ede3_cbc() : EVP_des_ede3_ecb();
        return chained ? EVP_des_ede_cbc() : EVP_des_ede_ecb();
    case SymmetricCipher::aes128: return chained ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case SymmetricCipher::aes192: return chained ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case SymmetricCipher::aes256: break;
    }
    return chained ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
}

// One pass of the platform cipher without padding; the data are whole blocks.
QByteArray symRun(const EVP_CIPHER* cipher, const QByteArray& key, const QByteArray& iv, const QByteArray& data, bool encrypting)
{
    std::unique_ptr<EVP_CIPHER_CTX, SymCipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::bad_alloc();
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    // ECB takes no IV, and encryptBlock and mac pass an empty one; it reaches OpenSSL as a null
    // pointer.
    const auto* v = iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypting ? 1 : 0) != 1)
        throw std::runtime_error("cipher initialisation failed");
    // OpenSSL pads by default: encryption would append a whole extra block to data that already
    // fill their blocks, and decryption would check and strip PKCS padding that is not there. The
    // call follows initialisation because it acts on the cipher just set up.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // EVP_CipherUpdate may write up to one block more than its input, so 32 spare bytes cover both
    // 8-byte and 16-byte blocks; truncate later cuts the buffer to what was written.
    QByteArray out(data.size() + 32, '\0');
    int written = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) != 1
        || EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &tail) != 1)
        throw std::runtime_error("cipher failed");
    out.truncate(written + tail);
    return out;
}

// Empty data pass, as zero is a multiple of the block size.
void symCheckPadded(const QByteArray& data, int blockSize)
{
    if (data.size() % blockSize != 0)
        throw EidArgumentError(QStringLiteral("data.length"), QStringLiteral("Not padded"), QString::number(data.size()));
}

} // namespace

QString SymmetricCipher::toString() const
{
    switch (_suite) {
    case tripleDes: return QStringLiteral("SymmetricCipher.tripleDes");
    case aes128: return QStringLiteral("SymmetricCipher.aes128");
    case aes192: return QStringLiteral("SymmetricCipher.aes192");
    case aes256: break;
    }
    return QStringLiteral("SymmetricCipher.aes256");
}

// Triple DES accepts 24 bytes besides its nominal 16; the AES suites take exactly keyLength(). The
// error carries the length and not the key, which keeps key bytes out of messages.
void SymmetricCipher::checkKey(const QByteArray& key) const
{
    if (key.size() == keyLength() || (_suite == tripleDes && key.size() == 24)) return;
    throw EidArgumentError(QStringLiteral("key.length"), QStringLiteral("Invalid key length"), QString::number(key.size()));
}

QByteArray SymmetricCipher::cbc(const QByteArray& key, const QByteArray& data, const QByteArray& iv, bool encrypting) const
{
    checkKey(key);
    symCheckPadded(data, blockSize());
    // With no blocks there is nothing to run, but the key has been checked by now, so a wrong key
    // length still raises an error for empty data.
    if (data.isEmpty()) return {};
    // An empty IV stands for the zero block, so an IV that is given must be exactly one block: 8
    // bytes for triple DES, 16 for AES.
    const QByteArray chaining = iv.isEmpty() ? QByteArray(blockSize(), '\0') : iv;
    if (chaining.size() != blockSize())
        throw EidArgumentError(QStringLiteral("iv.length"), QStringLiteral("Not one block"), QString::number(iv.size()));
    return symRun(symCipherOf(_suite, key.size(), true), key, chaining, data, encrypting);
}

QByteArray SymmetricCipher::encrypt(const QByteArray& key, const QByteArray& data, const QByteArray& iv) const
{
    return cbc(key, data, iv, true);
}

QByteArray SymmetricCipher::decrypt(const QByteArray& key, const QByteArray& data, const QByteArray& iv) const
{
    return cbc(key, data, iv, false);
}

// ECB on a single block, without chaining or IV. Longer input is refused rather than encrypted
// block by block.
QByteArray SymmetricCipher::encryptBlock(const QByteArray& key, const QByteArray& block) const
{
    checkKey(key);
    if (block.size() != blockSize())
        throw EidArgumentError(QStringLiteral("block.length"), QStringLiteral("Not one block"), QString::number(block.size()));
    return symRun(symCipherOf(_suite, key.size(), false), key, {}, block, true);
}

QByteArray SymmetricCipher::cmac(const QByteArray& key, const QByteArray& data) const
{
    checkKey(key);
    if (_suite == tripleDes) throw EidArgumentError(QStringLiteral("cipher"), QStringLiteral("CMAC needs AES"));
    EVP_MAC* algorithm = EVP_MAC_fetch(nullptr, "CMAC", nullptr);
    if (!algorithm) throw std::runtime_error("CMAC unavailable");
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(algorithm);
    // The context holds its own reference to the algorithm, so this one can go at once, ahead of
    // the null check, and no path leaks it.
    EVP_MAC_free(algorithm);
    if (!ctx) throw std::bad_alloc();
    // CMAC is built on a named CBC cipher whose key size must equal the key's; checkKey has
    // already tied the key length to the suite.
    const char* name = _suite == aes128 ? "AES-128-CBC" : _suite == aes192 ? "AES-192-CBC" : "AES-256-CBC";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, const_cast<char*>(name), 0), OSSL_PARAM_construct_end()};
    QByteArray out(16, '\0');
    size_t written = 0;
    // The chain stops at the first failing step and keeps the result in a flag, so the context is
    // freed before anything is thrown.
    const bool ok = EVP_MAC_init(ctx, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()), params) == 1
                    && EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) == 1
                    && EVP_MAC_final(ctx, reinterpret_cast<unsigned char*>(out.data()), &written, size_t(out.size())) == 1;
    EVP_MAC_CTX_free(ctx);
    if (!ok || written != 16) throw std::runtime_error("CMAC failed");
    return out;
}

// AES input may have any length, since CMAC completes the last block itself, and the result is cut
// to its first 8 bytes. Triple DES input must already be whole 8-byte blocks; empty input skips
// the loop and gives eight zero bytes.
QByteArray SymmetricCipher::mac(const QByteArray& key, const QByteArray& data) const
{
    checkKey(key);
    if (_suite != tripleDes) return cmac(key, data).left(8);
    symCheckPadded(data, 8);
    // ISO/IEC 9797-1 MAC algorithm 3: single DES under Ka over every block, Ka-Kb-Ka on the last.
    const QByteArray ka = key.left(8);
    // Using Ka for both halves turns EDE into single DES: the middle decryption undoes the first
    // encryption, and one encryption under Ka is left.
    const QByteArray single = ka + ka;
    QByteArray chain(8, '\0');
    for (qsizetype at = 0; at < data.size(); at += 8) {
        chain = EidBytes::xorBytes(chain, data.mid(at, 8));
        // For 16 bytes, the block at 0 runs under Ka alone (0 + 8 < 16) and the block at 8 is the
        // last (8 + 8 >= 16), so it gets the full Ka-Kb-Ka.
        const bool last = at + 8 >= data.size();
        chain = symRun(EVP_des_ede_ecb(), last ? key.left(16) : single, {}, chain, true);
    }
    return chain;
}

// Under AES the padding is part of the message CMAC sees: 16 bytes of data become 32 before the
// MAC, so the result differs from mac over the bare data.
QByteArray SymmetricCipher::macPadded(const QByteArray& key, const QByteArray& data) const { return mac(key, pad(data, blockSize())); }

QByteArray SymmetricCipher::authenticationToken(const QByteArray& key, const QByteArray& data) const
{
    return _suite == tripleDes ? macPadded(key, data) : mac(key, data);
}

// The counter is appended as four big-endian bytes, so counter 2 adds 00 00 00 02. SHA-1 yields 20
// bytes, enough for the 16-byte keys of triple DES and AES-128; the 24 and 32 bytes of the larger
// suites need SHA-256. The digest is then cut to the key length.
QByteArray SymmetricCipher::deriveKey(const QByteArray& seed, quint32 counter) const
{
    QByteArray input = seed;
    input.append(char(counter >> 24)).append(char(counter >> 16)).append(char(counter >> 8)).append(char(counter));
    const auto algorithm = keyLength() > 16 ? QCryptographicHash::Sha256 : QCryptographicHash::Sha1;
    return QCryptographicHash::hash(input, algorithm).left(keyLength());
}

QByteArray pad(const QByteArray& data, int blockSize)
{
    QByteArray out = data;
    // The marker goes in before the length is tested, so full blocks grow by one more: 8 bytes
    // with block size 8 become 16. Without it unpad could not tell data from padding.
    out.append(char(0x80));
    while (out.size() % blockSize != 0) out.append('\0');
    return out;
}

// Scans back over zeros to the marker, so 11 22 80 00 gives 11 22. Data that themselves end in 80
// or 00 survive, because the last 80 is the one pad added. Empty or all-zero input runs off the
// front and fails.
QByteArray unpad(const QByteArray& data)
{
    qsizetype at = data.size() - 1;
    while (at >= 0 && data[at] == '\0') --at;
    // The cast matters where char is signed: 0x80 would read as -128 and would not equal 128.
    if (at < 0 || static_cast<unsigned char>(data[at]) != 0x80) throw FormatError(QStringLiteral("Bad padding"));
    return data.left(at);
}

QString HashAlgorithm::objectIdentifier() const
{
    switch (_kind) {
    case sha1: return QStringLiteral("1.3.14.3.2.26");
    case sha224: return QStringLiteral("2.16.840.1.101.3.4.2.4");
    case sha256: return QStringLiteral("2.16.840.1.101.3.4.2.1");
    case sha384: return QStringLiteral("2.16.840.1.101.3.4.2.2");
    case sha512: break;
    }
    return QStringLiteral("2.16.840.1.101.3.4.2.3");
}

QString HashAlgorithm::toString() const
{
    switch (_kind) {
    case sha1: return QStringLiteral("HashAlgorithm.sha1");
    case sha224: return QStringLiteral("HashAlgorithm.sha224");
    case sha256: return QStringLiteral("HashAlgorithm.sha256");
    case sha384: return QStringLiteral("HashAlgorithm.sha384");
    case sha512: break;
    }
    return QStringLiteral("HashAlgorithm.sha512");
}

std::optional<HashAlgorithm> HashAlgorithm::fromObjectIdentifier(const QString& dotted)
{
    // Searches by comparing against objectIdentifier(), so the identifiers are kept in one place;
    // a new kind must also join this list to be found.
    for (Kind k : {sha1, sha224, sha256, sha384, sha512})
        if (HashAlgorithm(k).objectIdentifier() == dotted) return HashAlgorithm(k);
    return std::nullopt;
}

QByteArray HashAlgorithm::digest(const QByteArray& data) const
{
    switch (_kind) {
    case sha1: return QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    case sha224: return QCryptographicHash::hash(data, QCryptographicHash::Sha224);
    case sha256: return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    case sha384: return QCryptographicHash::hash(data, QCryptographicHash::Sha384);
    case sha512: break;
    }
    return QCryptographicHash::hash(data, QCryptographicHash::Sha512);
}

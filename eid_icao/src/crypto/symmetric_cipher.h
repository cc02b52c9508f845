#pragma once

// The symmetric primitives of the chip protocols: CBC with two-key triple DES or AES, the retail
// MAC and CMAC, the padding of ISO/IEC 9797-1 method 2, the key derivation of the access
// protocols, the PACE token, and the digests that signed data name by object identifier.

#include <QByteArray>
#include <QString>

#include <optional>

class SymmetricCipher
{
public:
    enum Suite { tripleDes, aes128, aes192, aes256 };

    constexpr SymmetricCipher(Suite suite) : _suite(suite) {}
    constexpr Suite suite() const { return _suite; }
    constexpr int keyLength() const { return _suite == aes192 ? 24 : _suite == aes256 ? 32 : 16; }
    constexpr int blockSize() const { return _suite == tripleDes ? 8 : 16; }
    QString toString() const;

    // CBC over data that is a whole number of blocks; the IV defaults to a zero block.
    QByteArray encrypt(const QByteArray& key, const QByteArray& data, const QByteArray& iv = {}) const;
    QByteArray decrypt(const QByteArray& key, const QByteArray& data, const QByteArray& iv = {}) const;
    QByteArray encryptBlock(const QByteArray& key, const QByteArray& block) const;
    // The suite's MAC over pad(data): retail MAC (8 bytes) or CMAC cut to 8 bytes.
    QByteArray macPadded(const QByteArray& key, const QByteArray& data) const;
    // The MAC over data that is already padded.
    QByteArray mac(const QByteArray& key, const QByteArray& data) const;
    // The PACE token: macPadded under triple DES, the CMAC of the bare data under AES.
    QByteArray authenticationToken(const QByteArray& key, const QByteArray& data) const;
    // 1 encryption key, 2 MAC key, 3 PACE password key.
    QByteArray deriveKey(const QByteArray& seed, quint32 counter) const;
    // The full 16-byte CMAC (AES suites only).
    QByteArray cmac(const QByteArray& key, const QByteArray& data) const;

    friend constexpr bool operator==(SymmetricCipher a, SymmetricCipher b) { return a._suite == b._suite; }

private:
    QByteArray cbc(const QByteArray& key, const QByteArray& data, const QByteArray& iv, bool encrypting) const;
    void checkKey(const QByteArray& key) const;

    Suite _suite;
};

// ISO/IEC 9797-1 padding method 2: 80 then zeros up to the next whole block, always at least one byte.
QByteArray pad(const QByteArray& data, int blockSize);
// FormatError "Bad padding" unless the data end in 80 followed by zeros.
QByteArray unpad(const QByteArray& data);

class HashAlgorithm
{
public:
    enum Kind { sha1, sha224, sha256, sha384, sha512 };

    constexpr HashAlgorithm(Kind kind) : _kind(kind) {}
    constexpr Kind kind() const { return _kind; }
    QString objectIdentifier() const;
    QString toString() const;
    // The value whose identifier equals the dotted text exactly; none otherwise.
    static std::optional<HashAlgorithm> fromObjectIdentifier(const QString& dotted);
    QByteArray digest(const QByteArray& data) const;

    friend constexpr bool operator==(HashAlgorithm a, HashAlgorithm b) { return a._kind == b._kind; }

private:
    Kind _kind;
};

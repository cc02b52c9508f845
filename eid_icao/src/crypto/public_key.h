#pragma once

// Public keys of certificates and chip security information (X.509 SubjectPublicKeyInfo):
// RSA, elliptic-curve and finite-field Diffie-Hellman keys, checked before use.

#include "domain_parameters.h"

#include <variant>

struct RsaPublicKey
{
    BigInt n, e;
};

struct EcPublicKey
{
    std::shared_ptr<const EcCurve> curve;
    EcPoint point;
};

// Only its existence matters once the key was checked against its group.
struct DhPublicKey
{
};

class PublicKey
{
public:
    // FormatError "Not a SubjectPublicKeyInfo", "No key algorithm", "Not an RSA key",
    // "RSA key too weak", "RSA key out of range", "EC key without parameters",
    // "DH key without parameters", "Invalid DH key", "Unsupported key algorithm <id>", or those
    // of the parameters; nothing else.
    static PublicKey fromTlv(const Tlv& node);

    const std::variant<RsaPublicKey, EcPublicKey, DhPublicKey>& key() const { return _key; }
    const RsaPublicKey* rsa() const { return std::get_if<RsaPublicKey>(&_key); }
    const EcPublicKey* ec() const { return std::get_if<EcPublicKey>(&_key); }
    bool isDh() const { return std::holds_alternative<DhPublicKey>(_key); }

private:
    explicit PublicKey(std::variant<RsaPublicKey, EcPublicKey, DhPublicKey> key) : _key(std::move(key)) {}
    static PublicKey fromTlvUnchecked(const Tlv& node);

    std::variant<RsaPublicKey, EcPublicKey, DhPublicKey> _key;
};

#pragma once

// The domain parameters of PACE: finite-field groups and curves, the standardized sets chips name
// by id, the parsers of explicit parameters with the checks that decide what is accepted, and
// the key agreement that PACE drives over either kind.

#include "ec_curve.h"
#include "tlv.h"

#include <QMap>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class DhGroup
{
public:
    DhGroup(BigInt p, BigInt g, std::optional<BigInt> q, std::optional<QString> name = {});

    const BigInt& p() const { return _p; }
    const BigInt& g() const { return _g; }
    const std::optional<BigInt>& q() const { return _q; }
    const std::optional<QString>& name() const { return _name; }
    int byteLength() const { return _p.byteLength(); }
    QString toString() const;

    // 1 < y < p − 1 and, with q, y^q = 1 mod p.
    bool accepts(const BigInt& y) const;
    QByteArray encode(const BigInt& value) const { return value.toBytes(byteLength()); }
    std::pair<BigInt, BigInt> generateKeyPair(const std::function<QByteArray(int)>& random = {}) const;

private:
    BigInt _p, _g;
    std::optional<BigInt> _q;
    std::optional<QString> _name;
};

using DomainParameters = std::variant<std::shared_ptr<const DhGroup>, std::shared_ptr<const EcCurve>>;

// Ids 0-2 (RFC 5114 groups) and 8-18 (NIST and Brainpool curves); none for any other id.
std::optional<DomainParameters> standardizedDomainParameters(qint64 id);
// The eleven standard curves by the dotted text of their identifier.
std::shared_ptr<const EcCurve> namedCurve(const QString& objectIdentifier);
std::shared_ptr<const EcCurve> brainpoolP256r1();
std::shared_ptr<const DhGroup> modp1024();

// ECParameters (explicit) or a named-curve identifier; a curve equal to a standard one is that one.
std::shared_ptr<const EcCurve> ecParameters(const Tlv& parameters);
// DomainParameters (p, g, q) or DHParameter (p, g).
std::shared_ptr<const DhGroup> dhParameters(const Tlv& parameters);

// 7F49 { 06 protocol, 86 point or 84 group element }.
QByteArray publicKeyDataObject(const QString& protocol, const QByteArray& publicKey, bool elliptic);

// One side of a Diffie-Hellman exchange over a curve or a group.
class Agreement
{
public:
    static Agreement over(const DomainParameters& parameters) { return Agreement(parameters); }

    bool isElliptic() const { return std::holds_alternative<std::shared_ptr<const EcCurve>>(_parameters); }
    const DomainParameters& parameters() const { return _parameters; }
    // The private scalar and the encoded public key.
    std::pair<BigInt, QByteArray> generateKeyPair(const std::function<QByteArray(int)>& random = {}) const;
    // FormatError "Degenerate key", "Invalid DH key" or the decoder's.
    QByteArray sharedSecret(const BigInt& own, const QByteArray& peer) const;
    // The generic mapping: G′ = s·G + H; FormatError "Degenerate mapping" when nothing is left.
    Agreement mapGeneric(const BigInt& nonce, const BigInt& own, const QByteArray& peer) const;

private:
    explicit Agreement(DomainParameters parameters) : _parameters(std::move(parameters)) {}
    // A curve point or a group element.
    std::variant<EcPoint, BigInt> shared(const BigInt& own, const QByteArray& peer) const;

    DomainParameters _parameters;
};

#pragma once

// Points and prime-field curves in short Weierstrass form, over OpenSSL's curve arithmetic:
// scalar multiplication, addition, the SEC 1 point encodings and key pairs.

#include "eid_bignum.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct EcPoint
{
    BigInt x, y;
    QString toString() const { return QStringLiteral("EcPoint(%1, %2)").arg(x.toHex(), y.toHex()); }
    friend bool operator==(const EcPoint& a, const EcPoint& b) { return a.x == b.x && a.y == b.y; }
};

class EcCurve
{
public:
    // FormatError "Unsupported EC parameters" when OpenSSL refuses them as a curve.
    EcCurve(BigInt a, BigInt b, EcPoint generator, BigInt cofactor, BigInt order, BigInt p, std::optional<QString> name = {},
            std::optional<QString> objectIdentifier = {});
    // One of the curves OpenSSL knows by its numeric id.
    static std::shared_ptr<const EcCurve> named(int nid, QString name, QString objectIdentifier);

    const BigInt& p() const { return _p; }
    const BigInt& a() const { return _a; }
    const BigInt& b() const { return _b; }
    const EcPoint& generator() const { return _generator; }
    const BigInt& order() const { return _order; }
    const BigInt& cofactor() const { return _cofactor; }
    const std::optional<QString>& name() const { return _name; }
    const std::optional<QString>& objectIdentifier() const { return _objectIdentifier; }
    int byteLength() const { return _byteLength; }
    QString toString() const;

    // None for the point at infinity; EidArgumentError "k" "Negative scalar" for k < 0. A point
    // other than the generator whose order is 15 or less fails with "Point of small order".
    std::optional<EcPoint> multiply(const BigInt& k, const EcPoint& point) const;
    std::optional<EcPoint> multiplyGenerator(const BigInt& k) const;
    std::optional<EcPoint> add(const EcPoint& p, const EcPoint& q) const;
    // FormatError "Empty point", "Malformed point" or "Not a point of the curve".
    EcPoint decode(const QByteArray& bytes) const;
    // The same on the curve of these coefficients before it has a generator.
    static EcPoint decodeOn(const BigInt& a, const BigInt& b, const BigInt& p, const QByteArray& bytes);
    // 04 ‖ X ‖ Y, each on byteLength bytes.
    QByteArray encode(const EcPoint& point) const;
    bool contains(const EcPoint& point) const;
    // (d, d·G) with 1 ≤ d < n.
    std::pair<BigInt, EcPoint> generateKeyPair(const std::function<QByteArray(int)>& random = {}) const;
    bool sameAs(const EcCurve& other) const;
    // The same field, coefficients, order and cofactor around another generator, unnamed.
    std::shared_ptr<const EcCurve> withGenerator(const EcPoint& generator) const;

private:
    EidEcPointHandle toOpenSsl(const EcPoint& point) const;
    std::optional<EcPoint> fromOpenSsl(const EC_POINT* point) const;

    BigInt _a, _b, _p, _order, _cofactor;
    EcPoint _generator;
    std::optional<QString> _name, _objectIdentifier;
    int _byteLength = 0;
    EidEcGroupHandle _group;
};

// Miller-Rabin with the twelve primes up to 37 as bases.
bool isProbablePrime(const BigInt& n);

/*
 * Turns a SubjectPublicKeyInfo into an RSA, elliptic-curve or Diffie-Hellman key. The algorithm
 * identifier picks the branch, and each branch checks its numbers before a PublicKey is built.
 */
#include "public_key.h"

namespace {

[[noreturn]] void publicKeyFail(const QString& message) { throw FormatError(message); }

} // namespace

PublicKey PublicKey::fromTlv(const Tlv& node)
{
    return parseUntrusted([&] { return fromTlvUnchecked(node); });
}

PublicKey PublicKey::fromTlvUnchecked(const Tlv& node)
{
    const QList<Tlv> parts = node.tag() == 0x30 ? node.children() : QList<Tlv>();
    if (parts.size() != 2) publicKeyFail(QStringLiteral("Not a SubjectPublicKeyInfo"));
    const QList<Tlv> algorithm = parts[0].isConstructed() ? parts[0].children() : QList<Tlv>();
    if (algorithm.isEmpty()) publicKeyFail(QStringLiteral("No key algorithm"));
    const QString oid = algorithm[0].objectIdentifier();
    // RSA keys ignore the parameters; the other two branches refuse a key without them.
    const std::optional<Tlv> parameters = algorithm.size() >= 2 ? std::optional<Tlv>(algorithm[1]) : std::nullopt;
    const QByteArray keyBytes = parts[1].bitString();

    if (oid == u"1.2.840.113549.1.1.1" || oid == u"1.2.840.113549.1.1.10") {
        const Tlv key = Tlv::parse(keyBytes);
        const QList<Tlv> numbers = key.isConstructed() ? key.children() : QList<Tlv>();
        if (numbers.size() < 2) publicKeyFail(QStringLiteral("Not an RSA key"));
        BigInt n = numbers[0].integer(), e = numbers[1].integer();
        // With an exponent of 1, raising to the power e would change nothing, so any value would
        // be its own signature.
        if (n.bitLength() < 1024 || e <= BigInt(1)) publicKeyFail(QStringLiteral("RSA key too weak"));
        // The upper limit bounds the cost of later arithmetic with a key read from a file.
        if (n.bitLength() > 8192 || !(e < n)) publicKeyFail(QStringLiteral("RSA key out of range"));
        return PublicKey(RsaPublicKey{std::move(n), std::move(e)});
    }
    if (oid == u"1.2.840.10045.2.1") {
        if (!parameters) publicKeyFail(QStringLiteral("EC key without parameters"));
        std::shared_ptr<const EcCurve> curve = ecParameters(*parameters);
        // The point must be decoded before the next line moves the curve away.
        EcPoint point = curve->decode(keyBytes);
        return PublicKey(EcPublicKey{std::move(curve), std::move(point)});
    }
    if (oid == u"1.2.840.10046.2.1" || oid == u"1.2.840.113549.1.3.1") {
        if (!parameters) publicKeyFail(QStringLiteral("DH key without parameters"));
        const std::shared_ptr<const DhGroup> group = dhParameters(*parameters);
        // The public value is tested against its group and then dropped, as DhPublicKey stores
        // nothing.
        if (!group->accepts(Tlv::parse(keyBytes).integer())) publicKeyFail(QStringLiteral("Invalid DH key"));
        return PublicKey(DhPublicKey{});
    }
    // Needs no return after it, because publicKeyFail is declared noreturn.
    publicKeyFail(QStringLiteral("Unsupported key algorithm ") + oid);
}

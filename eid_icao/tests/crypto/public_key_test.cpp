/*
 * Builds DER-encoded public keys by hand and checks that RSA, EC and DH keys are read into the
 * right kind, and that malformed or weak ones are refused with a given message. The helpers nest:
 * an integer encoder, a wrapper that joins an algorithm identifier to the key bits, and an RSA key
 * made from both. Another helper turns a refusal into text, so a table of bad keys can be checked
 * in one loop.
 */
#include "public_key.h"

#include <gtest/gtest.h>

namespace {

QByteArray publicKeyInteger(const BigInt& n)
{
    QByteArray bytes = n.toBytes();
    // DER integers are signed, so a set top bit needs a leading 00: 127 is written 7F, but 128 is
    // written 00 80. An integer may not have empty content either, so zero gets the byte 00.
    if (bytes.isEmpty() || (static_cast<unsigned char>(bytes[0]) & 0x80)) bytes.prepend('\0');
    return tlv(0x02, bytes);
}

QByteArray publicKeyInfo(const char* oid, const QByteArray& parameters, const QByteArray& key)
{
    // The 00 before the key counts the unused bits of the BIT STRING. Empty parameters leave that
    // field out altogether.
    return tlv(0x30, tlv(0x30, derObjectIdentifier(QString::fromLatin1(oid)) + parameters) + tlv(0x03, QByteArray(1, '\0') + key));
}

QByteArray publicKeyRsa(const BigInt& n, const BigInt& e)
{
    return publicKeyInfo("1.2.840.113549.1.1.1", tlv(0x05, {}), tlv(0x30, publicKeyInteger(n) + publicKeyInteger(e)));
}

// A number of exactly `bits` bits, odd.
BigInt publicKeyNumber(int bits)
{
    QByteArray bytes((bits + 7) / 8, '\x5A');
    // For 1023 bits there are 128 bytes and the top one is 1 << 6, or 40 hex; for 8193 bits there
    // are 1025 bytes and the top one is 1.
    bytes[0] = char(1 << ((bits - 1) % 8));
    bytes[bytes.size() - 1] = char(bytes.back() | 1);
    return BigInt::fromBytes(bytes);
}

std::string publicKeyFailure(const QByteArray& der)
{
    try {
        (void)PublicKey::fromTlv(Tlv::parse(der));
    } catch (const FormatError& e) {
        return e.message().toStdString();
    }
    return "(read)";
}

} // namespace

TEST(PublicKey, ReadsRsaEcAndDhKeys)
{
    const BigInt n = publicKeyNumber(1024);
    const PublicKey rsa = PublicKey::fromTlv(Tlv::parse(publicKeyRsa(n, BigInt(65537))));
    ASSERT_TRUE(rsa.rsa());
    EXPECT_EQ(rsa.rsa()->n, n);
    EXPECT_EQ(rsa.rsa()->e, BigInt(65537));

    const auto curve = brainpoolP256r1();
    const PublicKey ec = PublicKey::fromTlv(
        Tlv::parse(publicKeyInfo("1.2.840.10045.2.1", derObjectIdentifier(QStringLiteral("1.3.36.3.3.2.8.1.1.7")), curve->encode(curve->generator()))));
    ASSERT_TRUE(ec.ec());
    EXPECT_EQ(ec.ec()->curve, curve);
    EXPECT_EQ(ec.ec()->point, curve->generator());

    const auto group = modp1024();
    const QByteArray groupDer = tlv(0x30, publicKeyInteger(group->p()) + publicKeyInteger(group->g()) + publicKeyInteger(*group->q()));
    // A power of g stays in the subgroup that g generates, so the group accepts it as a key.
    const BigInt y = group->g().modExp(BigInt(12345), group->p());
    EXPECT_TRUE(PublicKey::fromTlv(Tlv::parse(publicKeyInfo("1.2.840.10046.2.1", groupDer, publicKeyInteger(y)))).isDh());
    // The refusal of y = 1 names the key and not the algorithm, which shows that this second
    // identifier also leads to the DH branch.
    EXPECT_EQ(publicKeyFailure(publicKeyInfo("1.2.840.113549.1.3.1", groupDer, publicKeyInteger(BigInt(1)))), "Invalid DH key");
}

TEST(PublicKey, RefusesMalformedAndWeakKeys)
{
    const BigInt n = publicKeyNumber(1024);
    const auto curve = brainpoolP256r1();
    QByteArray offCurve = curve->encode(curve->generator());
    offCurve[offCurve.size() - 1] = char(offCurve.back() ^ 1);
    struct Case { const char* name; QByteArray der; const char* message; };
    // The 1023-bit modulus sits one bit below the size accepted in the test above. Some rows hold
    // two defects, such as a point off the curve without parameters, and the expected message then
    // fixes which check speaks first.
    const std::vector<Case> cases = {
        {"three children", tlv(0x30, tlv(0x30, derObjectIdentifier(QStringLiteral("1.2.840.113549.1.1.1"))) + tlv(0x03, QByteArray(1, '\0')) + tlv(0x05, {})),
         "Not a SubjectPublicKeyInfo"},
        {"no algorithm", tlv(0x30, tlv(0x30, {}) + tlv(0x03, QByteArray(1, '\0'))), "No key algorithm"},
        {"another algorithm", publicKeyInfo("1.2.3.4", {}, "x"), "Unsupported key algorithm 1.2.3.4"},
        {"an RSA key of one number", publicKeyInfo("1.2.840.113549.1.1.1", {}, tlv(0x30, publicKeyInteger(n))), "Not an RSA key"},
        {"a 1023-bit modulus", publicKeyRsa(publicKeyNumber(1023), BigInt(65537)), "RSA key too weak"},
        {"exponent 1", publicKeyRsa(n, BigInt(1)), "RSA key too weak"},
        {"exponent equal to the modulus", publicKeyRsa(n, n), "RSA key out of range"},
        {"an 8193-bit modulus", publicKeyRsa(publicKeyNumber(8193), BigInt(65537)), "RSA key out of range"},
        {"an EC key without curve", publicKeyInfo("1.2.840.10045.2.1", {}, offCurve), "EC key without parameters"},
        {"a point off the curve", publicKeyInfo("1.2.840.10045.2.1", derObjectIdentifier(QStringLiteral("1.3.36.3.3.2.8.1.1.7")), offCurve),
         "Not a point of the curve"},
        {"an unknown curve", publicKeyInfo("1.2.840.10045.2.1", derObjectIdentifier(QStringLiteral("1.3.132.0.10")), offCurve),
         "Unsupported named curve 1.3.132.0.10"},
        {"a DH key without group", publicKeyInfo("1.2.840.10046.2.1", {}, publicKeyInteger(BigInt(5))), "DH key without parameters"},
    };
    for (const Case& c : cases) EXPECT_EQ(publicKeyFailure(c.der), c.message) << c.name;
}

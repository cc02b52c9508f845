/*
 * Checks elliptic-curve arithmetic, point decoding and primality testing, then the reading of
 * curve and DH group parameters, against standardized parameter sets. Curves are fetched by
 * numeric id through one helper, and a second helper turns a decoding failure into text. The
 * parameter tests build DER by hand from a known curve or group, change parts of it, and look at
 * what the parser returns or how it refuses. Curves and groups come as shared pointers, so
 * comparing two of them tests for the same instance, not for equal numbers.
 */
#include "domain_parameters.h"
#include "ec_curve.h"

#include <gtest/gtest.h>

namespace {

// The id must name a curve: an unknown id gives an empty result, which may not be dereferenced,
// and the id of a DH group makes std::get throw.
std::shared_ptr<const EcCurve> ecTestCurve(qint64 id) { return std::get<std::shared_ptr<const EcCurve>>(*standardizedDomainParameters(id)); }

// Gives the message of the FormatError, or "decoded" when none is thrown, so a wrongly accepted
// point shows up as a text mismatch. Other exceptions pass through and fail the test.
QString ecDecodeFailure(const EcCurve& curve, const QByteArray& bytes)
{
    try {
        (void)curve.decode(bytes);
    } catch (const FormatError& e) {
        return e.message();
    }
    return QStringLiteral("decoded");
}

} // namespace

TEST(EcCurve, MultipliesAtTheEdgesOfTheOrder)
{
    const auto curve = ecTestCurve(13);
    const EcPoint g = curve->generator();
    // An EcPoint holds just x and y, so the point at infinity comes back as an empty optional.
    // Both 0·G and n·G are that point.
    EXPECT_FALSE(curve->multiply(BigInt(0), g));
    EXPECT_FALSE(curve->multiply(curve->order(), g));
    EXPECT_EQ(curve->multiply(BigInt(1), g), g);
    // (n − 1)·G equals −G, which shares x with G and has p − y in place of y.
    const std::optional<EcPoint> minus = curve->multiply(curve->order() - BigInt(1), g);
    ASSERT_TRUE(minus);
    EXPECT_EQ(minus->x, g.x);
    EXPECT_EQ(minus->y, curve->p() - g.y);
    EXPECT_FALSE(curve->add(g, *minus));
    EXPECT_EQ(curve->add(g, g), curve->multiply(BigInt(2), g));
    // A copy of the generator multiplies like the generator.
    const EcPoint copy{g.x, g.y};
    EXPECT_EQ(curve->multiply(BigInt(12345), copy), curve->multiplyGenerator(BigInt(12345)));
    try {
        (void)curve->multiply(BigInt(0) - BigInt(5), g);
        ADD_FAILURE() << "multiplied";
    } catch (const EidArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Negative scalar"));
    }
}

TEST(EcCurve, RefusesAReceivedPointOfSmallOrder)
{
    // y² = x³ + 9x − 10 over the field of P-192: (1, 0) has order 2, (2, 4) serves as generator.
    const BigInt p = ecTestCurve(8)->p();
    // Both points satisfy the equation: 1 + 9 − 10 = 0² and 8 + 18 − 10 = 4². The order is
    // borrowed from P-192 and is not the true order of this generator.
    const EcCurve curve(BigInt(9), p - BigInt(10), EcPoint{BigInt(2), BigInt(4)}, BigInt(1), ecTestCurve(8)->order(), p);
    // Doubling (1, 0) gives infinity at once. As 12345 is odd, the product would mathematically be
    // (1, 0) again, yet multiply has to throw instead of returning a point or an empty result.
    try {
        (void)curve.multiply(BigInt(12345), EcPoint{BigInt(1), BigInt(0)});
        ADD_FAILURE() << "multiplied";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Point of small order"));
    }
    EXPECT_TRUE(curve.multiply(BigInt(3), curve.generator()));
}

TEST(EcCurve, DecodesCompressedAndUncompressedPoints)
{
    // P-256 has p ≡ 3 mod 4, P-224 p ≡ 1 mod 4.
    for (qint64 id : {12, 10, 18}) {
        // For p ≡ 3 mod 4 a square root is a single power, with exponent (p + 1)/4, while p ≡ 1
        // mod 4 needs a longer algorithm, so decompression has to work in both situations. Id 18
        // is P-521, whose coordinates take 66 bytes with one bit used in the top byte.
        SCOPED_TRACE(id);
        const auto curve = ecTestCurve(id);
        const int length = curve->byteLength();
        for (unsigned long k : {2ul, 3ul, 77ul}) {
            const EcPoint q = *curve->multiplyGenerator(BigInt(k));
            const QByteArray full = curve->encode(q);
            ASSERT_EQ(full.size(), 2 * length + 1);
            // x alone leaves two candidates, y and p − y. As p is odd they differ in parity, so
            // the prefix 02 for even or 03 for odd picks one.
            const QByteArray compressed = QByteArray(1, char(q.y.isOdd() ? 0x03 : 0x02)) + q.x.toBytes(length);
            EXPECT_EQ(curve->decode(full), q);
            EXPECT_EQ(curve->decode(compressed), q);
        }
        const EcPoint g = curve->generator();
        EXPECT_EQ(ecDecodeFailure(*curve, {}), QStringLiteral("Empty point"));
        // A lone 00 is the standard encoding of infinity, which decode refuses because its result
        // must have coordinates.
        EXPECT_EQ(ecDecodeFailure(*curve, QByteArray(1, '\0')), QStringLiteral("Malformed point"));
        EXPECT_EQ(ecDecodeFailure(*curve, curve->encode(g).chopped(1)), QStringLiteral("Malformed point"));
        EXPECT_EQ(ecDecodeFailure(*curve, QByteArray(1, '\x05') + curve->encode(g).mid(1)), QStringLiteral("Malformed point"));
        // Prefix and length are right here, so the refusal has to come from the curve equation.
        EXPECT_EQ(ecDecodeFailure(*curve, QByteArray(1, '\x04') + g.x.toBytes(length) + (g.y + BigInt(1)).toBytes(length)),
                  QStringLiteral("Not a point of the curve"));
    }
    EXPECT_EQ(ecTestCurve(12)->toString(), QStringLiteral("EcCurve(NIST P-256)"));
    // Replacing the generator drops the name even though a, b and p stay the same, and the text
    // falls back to the bit size.
    EXPECT_EQ(ecTestCurve(13)->withGenerator(*ecTestCurve(13)->multiplyGenerator(BigInt(2)))->toString(), QStringLiteral("EcCurve(256 bits)"));
}

TEST(EcCurve, TellsPrimesFromComposites)
{
    // 561 = 3·11·17 is a Carmichael number, which passes Fermat's test for bases coprime to it.
    // 41² has no prime factor below 41, and 3215031751 is a strong pseudoprime to the bases 2, 3,
    // 5 and 7, so those four bases alone would not expose it.
    for (unsigned long n : {0ul, 1ul, 561ul, 41ul * 41ul, 3215031751ul}) EXPECT_FALSE(isProbablePrime(BigInt(n))) << n;
    for (unsigned long n : {2ul, 37ul, 41ul, 2147483647ul}) EXPECT_TRUE(isProbablePrime(BigInt(n))) << n;
    for (qint64 id : {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}) {
        EXPECT_TRUE(isProbablePrime(ecTestCurve(id)->order())) << id;
        EXPECT_TRUE(isProbablePrime(ecTestCurve(id)->p())) << id;
    }
}

TEST(DomainParameters, KnowsTheStandardIdsAndChecksGroupElements)
{
    // 3 and 7 lie between the DH group ids and the curve ids, which end at 18.
    for (qint64 missing : {3, 7, 19, -1}) EXPECT_FALSE(standardizedDomainParameters(missing)) << missing;
    const auto group = modp1024();
    EXPECT_EQ(group->p().bitLength(), 1024);
    ASSERT_TRUE(group->q());
    EXPECT_EQ(group->q()->bitLength(), 160);
    EXPECT_EQ(group->toString(), QStringLiteral("DhGroup(1024-bit MODP group with 160-bit prime order subgroup)"));
    // 1 and p − 1 have order 1 and 2, so a secret made with them could take at most two values; 0
    // and p are no group elements.
    for (const BigInt& y : {BigInt(0), BigInt(1), group->p() - BigInt(1), group->p()}) EXPECT_FALSE(group->accepts(y));
    EXPECT_TRUE(group->accepts(group->g()));
    // An element outside the prime-order subgroup: a generator of the whole group's order-2 part times g.
    EXPECT_FALSE(group->accepts(group->g().modMul(group->p() - BigInt(1), group->p())));
    EXPECT_EQ(namedCurve(QStringLiteral("1.3.36.3.3.2.8.1.1.7")), brainpoolP256r1());
    try {
        (void)ecParameters(Tlv::parse(derObjectIdentifier(QStringLiteral("1.3.132.0.10"))));
        ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unsupported named curve 1.3.132.0.10"));
    }
    // The outer length 4F is 79: 12 bytes of object identifier, 2 of header for tag 86 and 65 of
    // point.
    EXPECT_EQ(publicKeyDataObject(QStringLiteral("0.4.0.127.0.7.2.2.4.2.2"), QByteArray(65, '\4'), true).left(17),
              QByteArray::fromHex("7F494F060A04007F000702020402028641"));
}

TEST(DomainParameters, ExplicitBrainpoolParametersGiveTheSharedCurve)
{
    const auto bp = brainpoolP256r1();
    const int l = bp->byteLength();
    // DER integers are signed. The top bit of this p is set, so the leading 00 keeps it positive.
    const QByteArray field = tlv(0x30, derObjectIdentifier(QStringLiteral("1.2.840.10045.1.1")) + tlv(0x02, QByteArray(1, '\0') + bp->p().toBytes()));
    const QByteArray coefficients = tlv(0x30, tlv(0x04, bp->a().toBytes(l)) + tlv(0x04, bp->b().toBytes(l)));
    const QByteArray order = tlv(0x02, QByteArray(1, '\0') + bp->order().toBytes());
    const QByteArray compressed = QByteArray(1, char(bp->generator().y.isOdd() ? 3 : 2)) + bp->generator().x.toBytes(l);
    for (const QByteArray& base : {bp->encode(bp->generator()), compressed}) {
        for (bool withCofactor : {true, false}) {
            const QByteArray explicitParameters = tlv(0x30, tlv(0x02, "\x01") + field + coefficients + tlv(0x04, base) + order
                                                                + (withCofactor ? tlv(0x02, "\x01") : QByteArray()));
            EXPECT_EQ(ecParameters(Tlv::parse(explicitParameters)), bp);
        }
    }
    // Another generator of the same curve is a curve of its own, without a name.
    const EcPoint twice = *bp->multiplyGenerator(BigInt(2));
    const auto other = ecParameters(Tlv::parse(tlv(0x30, tlv(0x02, "\x01") + field + coefficients + tlv(0x04, bp->encode(twice)) + order)));
    EXPECT_NE(other, bp);
    EXPECT_FALSE(other->name());
    EXPECT_EQ(other->generator(), twice);

    const auto integer = [](const BigInt& n) { return tlv(0x02, QByteArray(1, '\0') + n.toBytes()); };
    const auto prime = [&](const BigInt& p) { return tlv(0x30, derObjectIdentifier(QStringLiteral("1.2.840.10045.1.1")) + integer(p)); };
    const QByteArray base = tlv(0x04, bp->encode(bp->generator()));
    const auto explicitOf = [&](const QByteArray& fieldId, const QByteArray& curve, const QByteArray& n, const QByteArray& h) {
        return tlv(0x30, tlv(0x02, "\x01") + fieldId + curve + base + n + h);
    };
    // Shifting 1 by 158 gives a 159-bit number and by 521 a 522-bit one. The 1 added later makes
    // them odd, so evenness is no reason to refuse them.
    BigInt p159(1), p522(1);
    BN_lshift(p159.get(), p159.get(), 158);
    BN_lshift(p522.get(), p522.get(), 521);
    struct Case { const char* name; QByteArray parameters; const char* message; };
    // Several checks share one message, so these rows show that the input is refused and not which
    // check did it. 65536 is 2^16 and thus takes 17 bits, and a = p is congruent to 0 but lies
    // outside the range 0 to p − 1.
    const std::vector<Case> cases = {
        {"an even order", explicitOf(field, coefficients, integer(bp->order() + BigInt(1)), {}), "Unsupported EC parameters"},
        {"a 159-bit field", explicitOf(prime(p159 + BigInt(1)), coefficients, order, {}), "Unsupported EC parameters"},
        {"a 522-bit field", explicitOf(prime(p522 + BigInt(1)), coefficients, order, {}), "Unsupported EC parameters"},
        {"a 17-bit cofactor", explicitOf(field, coefficients, order, integer(BigInt(65536))), "Unsupported EC parameters"},
        {"no cofactor at all", explicitOf(field, coefficients, order, integer(BigInt(0))), "Unsupported EC parameters"},
        {"a as large as p", explicitOf(field, tlv(0x30, tlv(0x04, bp->p().toBytes(l)) + tlv(0x04, bp->b().toBytes(l))), order, {}), "Unsupported EC parameters"},
        {"characteristic two", explicitOf(tlv(0x30, derObjectIdentifier(QStringLiteral("1.2.840.10045.1.2")) + integer(bp->p())), coefficients, order, {}),
         "Only prime field curves are supported"},
        {"four children", tlv(0x30, tlv(0x02, "\x01") + field + coefficients + base), "Malformed EC parameters"},
        {"one coefficient", explicitOf(field, tlv(0x30, tlv(0x04, bp->a().toBytes(l))), order, {}), "Malformed EC parameters"},
        {"a base point off the curve", tlv(0x30, tlv(0x02, "\x01") + field + coefficients + tlv(0x04, QByteArray(1, '\4') + bp->generator().x.toBytes(l) + (bp->generator().y + BigInt(1)).toBytes(l)) + order),
         "Not a point of the curve"},
    };
    for (const Case& c : cases) {
        try {
            (void)ecParameters(Tlv::parse(c.parameters));
            ADD_FAILURE() << c.name << " accepted";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message)) << c.name;
        }
    }
}

TEST(DomainParameters, GroupParametersAreStandardOrCheckedAndKeepOnlyAUsefulOrder)
{
    const auto standard = std::get<std::shared_ptr<const DhGroup>>(*standardizedDomainParameters(2));
    const auto integer = [](const BigInt& n) { return tlv(0x02, QByteArray(1, '\0') + n.toBytes()); };
    const auto group = [&](const BigInt& p, const BigInt& g, const std::optional<BigInt>& q) {
        return Tlv::parse(tlv(0x30, integer(p) + integer(g) + (q ? integer(*q) : QByteArray())));
    };
    // The standard group with a q of the chip's own still is the standard group.
    EXPECT_EQ(dhParameters(group(standard->p(), standard->g(), BigInt(12345))), standard);

    // A group of our own: modp1024's prime with another generator.
    const BigInt p = modp1024()->p();
    // 2^63 + 1 has 64 bits and 2^64 + 1 has 65. The first q is dropped without refusing the group,
    // the second is kept, which pins the limit between them.
    BigInt q64(1), q65(1);
    BN_lshift(q64.get(), q64.get(), 63);
    BN_lshift(q65.get(), q65.get(), 64);
    const auto own = dhParameters(group(p, BigInt(2), q64 + BigInt(1)));
    EXPECT_FALSE(own->q());
    EXPECT_FALSE(own->name());
    EXPECT_EQ(own->toString(), QStringLiteral("DhGroup(1024 bits)"));
    EXPECT_EQ(dhParameters(group(p, BigInt(2), q65 + BigInt(1)))->q(), q65 + BigInt(1));

    BigInt p4097(1);
    BN_lshift(p4097.get(), p4097.get(), 4096);
    struct Case { const char* name; Tlv parameters; const char* message; };
    // Dropping the first of the 128 modulus bytes leaves at most 1016 bits. A generator of 1 would
    // yield the public key 1 for every private key.
    const std::vector<Case> cases = {
        {"a modulus under 1024 bits", group(BigInt::fromBytes(p.toBytes().mid(1)), BigInt(2), {}), "Unsupported DH parameters"},
        {"a 4097-bit modulus", group(p4097 + BigInt(1), BigInt(2), {}), "Unsupported DH parameters"},
        {"a generator of 1", group(p, BigInt(1), {}), "Unsupported DH parameters"},
        {"p alone", Tlv::parse(tlv(0x30, integer(p))), "Malformed DH parameters"},
        {"no sequence", Tlv::parse(integer(p)), "Malformed DH parameters"},
    };
    for (const Case& c : cases) {
        try {
            (void)dhParameters(c.parameters);
            ADD_FAILURE() << c.name << " accepted";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message)) << c.name;
        }
    }
}

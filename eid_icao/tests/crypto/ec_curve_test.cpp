#include "domain_parameters.h"
#include "ec_curve.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<const EcCurve> ecTestCurve(qint64 id) { return std::get<std::shared_ptr<const EcCurve>>(*standardizedDomainParameters(id)); }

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
    EXPECT_FALSE(curve->multiply(BigInt(0), g));
    EXPECT_FALSE(curve->multiply(curve->order(), g));
    EXPECT_EQ(curve->multiply(BigInt(1), g), g);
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

TEST(EcCurve, DecodesCompressedAndUncompressedPoints)
{
    // P-256 has p ≡ 3 mod 4, P-224 p ≡ 1 mod 4.
    for (qint64 id : {12, 10, 18}) {
        SCOPED_TRACE(id);
        const auto curve = ecTestCurve(id);
        const int length = curve->byteLength();
        for (unsigned long k : {2ul, 3ul, 77ul}) {
            const EcPoint q = *curve->multiplyGenerator(BigInt(k));
            const QByteArray full = curve->encode(q);
            ASSERT_EQ(full.size(), 2 * length + 1);
            const QByteArray compressed = QByteArray(1, char(q.y.isOdd() ? 0x03 : 0x02)) + q.x.toBytes(length);
            EXPECT_EQ(curve->decode(full), q);
            EXPECT_EQ(curve->decode(compressed), q);
        }
        const EcPoint g = curve->generator();
        EXPECT_EQ(ecDecodeFailure(*curve, {}), QStringLiteral("Empty point"));
        EXPECT_EQ(ecDecodeFailure(*curve, QByteArray(1, '\0')), QStringLiteral("Malformed point"));
        EXPECT_EQ(ecDecodeFailure(*curve, curve->encode(g).chopped(1)), QStringLiteral("Malformed point"));
        EXPECT_EQ(ecDecodeFailure(*curve, QByteArray(1, '\x05') + curve->encode(g).mid(1)), QStringLiteral("Malformed point"));
        EXPECT_EQ(ecDecodeFailure(*curve, QByteArray(1, '\x04') + g.x.toBytes(length) + (g.y + BigInt(1)).toBytes(length)),
                  QStringLiteral("Not a point of the curve"));
    }
    EXPECT_EQ(ecTestCurve(12)->toString(), QStringLiteral("EcCurve(NIST P-256)"));
    EXPECT_EQ(ecTestCurve(13)->withGenerator(*ecTestCurve(13)->multiplyGenerator(BigInt(2)))->toString(), QStringLiteral("EcCurve(256 bits)"));
}

TEST(EcCurve, TellsPrimesFromComposites)
{
    for (unsigned long n : {0ul, 1ul, 561ul, 41ul * 41ul, 3215031751ul}) EXPECT_FALSE(isProbablePrime(BigInt(n))) << n;
    for (unsigned long n : {2ul, 37ul, 41ul, 2147483647ul}) EXPECT_TRUE(isProbablePrime(BigInt(n))) << n;
    for (qint64 id : {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}) {
        EXPECT_TRUE(isProbablePrime(ecTestCurve(id)->order())) << id;
        EXPECT_TRUE(isProbablePrime(ecTestCurve(id)->p())) << id;
    }
}

TEST(DomainParameters, KnowsTheStandardIdsAndChecksGroupElements)
{
    for (qint64 missing : {3, 7, 19, -1}) EXPECT_FALSE(standardizedDomainParameters(missing)) << missing;
    const auto group = modp1024();
    EXPECT_EQ(group->p().bitLength(), 1024);
    ASSERT_TRUE(group->q());
    EXPECT_EQ(group->q()->bitLength(), 160);
    EXPECT_EQ(group->toString(), QStringLiteral("DhGroup(1024-bit MODP group with 160-bit prime order subgroup)"));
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
    EXPECT_EQ(publicKeyDataObject(QStringLiteral("0.4.0.127.0.7.2.2.4.2.2"), QByteArray(65, '\4'), true).left(17),
              QByteArray::fromHex("7F494F060A04007F000702020402028641"));
}

TEST(DomainParameters, ExplicitBrainpoolParametersGiveTheSharedCurve)
{
    const auto bp = brainpoolP256r1();
    const int l = bp->byteLength();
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
    const QByteArray evenOrder = tlv(0x02, QByteArray(1, '\0') + (bp->order() + BigInt(1)).toBytes());
    try {
        (void)ecParameters(Tlv::parse(tlv(0x30, tlv(0x02, "\x01") + field + coefficients + tlv(0x04, bp->encode(bp->generator())) + evenOrder)));
        ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unsupported EC parameters"));
    }
}

/*
 * Builds small DER objects by hand and checks what LdsSecurityObject reads from them and what it
 * refuses. The helpers nest tlv calls, so a test can spoil one place and leave the rest well
 * formed. The last test starts from a whole EF.SOD of the simulated chip and follows it through
 * fromSod to check.
 */
#include "lds_security_object.h"
#include "simulated_chip.h"
#include "simulated_signed_sod.h"
#include "tlv.h"

#include <gtest/gtest.h>

namespace {

QByteArray ldsTestAlgorithm(const char* dotted) { return tlv(0x30, derObjectIdentifier(QString::fromLatin1(dotted))); }

// The number comes as raw content bytes, so a test can write an INTEGER wider than 64 bits; the
// int overload writes one byte, which DER reads as positive only up to 127.
QByteArray ldsTestEntry(const QByteArray& number, const QByteArray& hash) { return tlv(0x30, tlv(0x02, number) + tlv(0x04, hash)); }
QByteArray ldsTestEntry(int number, const QByteArray& hash) { return ldsTestEntry(QByteArray(1, char(number)), hash); }

QByteArray ldsTestObject(const QByteArray& algorithm, const QByteArray& entries, const QByteArray& rest = {})
{
    return tlv(0x30, tlv(0x02, QByteArray(1, '\0')) + algorithm + tlv(0x30, entries) + rest);
}

const QByteArray ldsTestSha1 = ldsTestAlgorithm("1.3.14.3.2.26");

// Only FormatError is caught, so an exception of another type fails the test instead of being
// returned as text.
std::string ldsTestFailure(const QByteArray& content)
{
    try {
        (void)LdsSecurityObject::parse(content);
    } catch (const FormatError& e) {
        return e.message().toStdString();
    }
    return "(read)";
}

} // namespace

TEST(LdsSecurityObject, ReadsAlgorithmHashesAndVersion)
{
    const QByteArray entries = ldsTestEntry(1, "one") + ldsTestEntry(2, "two") + ldsTestEntry(20, "twenty") + ldsTestEntry(14, "fourteen")
                             + ldsTestEntry(2, "two again");
    const QByteArray version = tlv(0x30, tlv(0x13, "0108") + tlv(0x13, "040000"));
    const LdsSecurityObject s = LdsSecurityObject::parse(ldsTestObject(ldsTestSha1, entries, version));
    EXPECT_EQ(s.hashAlgorithm(), HashAlgorithm(HashAlgorithm::sha1));
    // A number listed twice keeps its later hash; numbers that name no group stay listed.
    const QList<std::pair<qint64, QByteArray>> expected = {{1, "one"}, {2, "two again"}, {20, "twenty"}, {14, "fourteen"}};
    // 20 stays ahead of 14, so the hashes keep the order of the object; the second entry for 2
    // changes the hash but not the place.
    EXPECT_EQ(s.dataGroupHashes(), expected);
    EXPECT_EQ(s.dataGroups(), (QList<IcaoDataGroup>{IcaoDataGroup::dg1, IcaoDataGroup::dg2, IcaoDataGroup::dg14}));
    EXPECT_EQ(s.ldsVersion(), QStringLiteral("0108"));

    // Without version info, or with something else in its place, there is no version.
    EXPECT_FALSE(LdsSecurityObject::parse(ldsTestObject(ldsTestSha1, entries)).ldsVersion());
    EXPECT_FALSE(LdsSecurityObject::parse(ldsTestObject(ldsTestSha1, entries, tlv(0x30, {}))).ldsVersion());
    // The same version string under tag 0x31, a SET instead of a SEQUENCE, is ignored, not
    // refused.
    EXPECT_FALSE(LdsSecurityObject::parse(ldsTestObject(ldsTestSha1, entries, tlv(0x31, tlv(0x13, "0108")))).ldsVersion());
}

TEST(LdsSecurityObject, RefusesMalformedObjects)
{
    const QByteArray one = ldsTestEntry(1, "one");
    // The 2^64 number is a 1 followed by eight zero bytes, one more than an unsigned 64-bit
    // integer can hold. Cutting off three bytes leaves the outer length larger than what follows
    // it.
    const struct
    {
        const char* name;
        QByteArray content;
        std::string failure;
    } cases[] = {
        {"two fields", tlv(0x30, tlv(0x02, QByteArray(1, '\0')) + ldsTestSha1), "Malformed SOD"},
        {"unknown hash", ldsTestObject(ldsTestAlgorithm("1.2.3.4"), one), "Unsupported SOD hash 1.2.3.4"},
        {"number of 2^64", ldsTestObject(ldsTestSha1, ldsTestEntry(QByteArray::fromHex("010000000000000000"), "x")), "INTEGER too large"},
        {"entry without hash", ldsTestObject(ldsTestSha1, tlv(0x30, tlv(0x02, QByteArray(1, '\1')))), "Malformed data (RangeError)"},
        {"empty algorithm", ldsTestObject(tlv(0x30, {}), one), "Malformed data (RangeError)"},
        {"cut short", ldsTestObject(ldsTestSha1, one).chopped(3), "TLV element runs past the end"},
    };
    for (const auto& c : cases) EXPECT_EQ(ldsTestFailure(c.content), c.failure) << c.name;
}

TEST(LdsSecurityObject, ChecksGroupsAgainstEfSodSignedOrNot)
{
    const QByteArray one = SimulatedChipFiles::dg1(SimulatedChipFiles::specimenMrz());
    const QByteArray eleven = QByteArray::fromHex("6B03020100");
    for (const QByteArray& sod : {SimulatedChipFiles::signedSod({{IcaoDataGroup::dg11, eleven}, {IcaoDataGroup::dg1, one}}),
                                  SimulatedChipFiles::sod({{IcaoDataGroup::dg11, eleven}, {IcaoDataGroup::dg1, one}})}) {
        const LdsSecurityObject s = LdsSecurityObject::fromSod(sod);
        EXPECT_EQ(s.dataGroups(), (QList<IcaoDataGroup>{IcaoDataGroup::dg1, IcaoDataGroup::dg11}));
        EXPECT_NO_THROW(s.check(IcaoDataGroup::dg1, one));
        EXPECT_NO_THROW(s.check(IcaoDataGroup::dg11, eleven));
        QByteArray altered = one;
        // Flipping the lowest bit of the last byte keeps the size, tags and lengths intact, so the
        // hash has to give the change away.
        altered[altered.size() - 1] = char(altered.back() ^ 1);
        try {
            s.check(IcaoDataGroup::dg1, altered);
            ADD_FAILURE() << "an altered DG1 passed";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("DG1 does not match its hash in EF.SOD"));
        }
        EXPECT_THROW(s.check(IcaoDataGroup::dg2, QByteArray()), FormatError);
    }
    // The EF.SOD tag holds a content type ending in 7.1, plain data, where signed data would be
    // 7.2.
    EXPECT_THROW((void)LdsSecurityObject::fromSod(tlv(0x77, tlv(0x30, derObjectIdentifier(QStringLiteral("1.2.840.113549.1.7.1"))))), FormatError);
}

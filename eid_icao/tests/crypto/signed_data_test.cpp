/*
 * Checks how SignedData, IcaoCertificate and IcaoName read CMS and X.509 structures, first on a
 * security object signed by the test helper and then on encodings put together by hand.
 * signedDataOf wraps a given content and whatever should follow it, so a case changes just the
 * part it is about, while signedDataReal supplies a certificate that parses. Reading is separate
 * from verifying: the hand-built signers carry plain text as their signature and are still read.
 */
#include "public_key.h"
#include "signed_data.h"
#include "simulated_signed_sod.h"

#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A minimal SEQUENCE holding the INTEGER 0, five bytes in all: 30 03 02 01 00. The zero is built
// with QByteArray(1, '\0') because a literal "\0" would be empty.
const QByteArray signedDataLds = tlv(0x30, tlv(0x02, QByteArray(1, '\0')));

QByteArray signedDataOid(const char* dotted) { return derObjectIdentifier(QString::fromLatin1(dotted)); }

QByteArray signedDataSignerInfo(const char* digest = "2.16.840.1.101.3.4.2.1")
{
    // Version 3 goes with a signer named by subject key identifier, tag 80, in place of issuer and
    // serial number. After it come the digest algorithm, the signature algorithm and the
    // signature, in the order the parser expects.
    return tlv(0x30, tlv(0x02, QByteArray(1, '\3')) + tlv(0x80, QByteArray::fromHex("01020304")) + tlv(0x30, signedDataOid(digest))
                         + tlv(0x30, signedDataOid("1.2.840.10045.4.3.2")) + tlv(0x04, "signature"));
}

// A ContentInfo around SignedData with the given children after the encapsulated content.
QByteArray signedDataOf(const QByteArray& content, const QByteArray& afterContent)
{
    const QByteArray encapsulated = tlv(0x30, signedDataOid("2.23.136.1.1.1") + tlv(0xA0, content));
    // The set of digest algorithms is left empty. afterContent has to keep the CMS order:
    // certificates (A0), revocation lists (A1), then the signer set (31).
    const QByteArray signedData = tlv(0x30, tlv(0x02, QByteArray(1, '\3')) + tlv(0x31, {}) + encapsulated + afterContent);
    return tlv(0x30, signedDataOid("1.2.840.113549.1.7.2") + tlv(0xA0, signedData));
}

// Constructed OCTET STRINGs inside each other, `depth` deep, around a little content.
QByteArray signedDataNested(int depth)
{
    const QByteArray inner = tlv(0x04, signedDataLds);
    // Headers from the inside out, each around everything inside it.
    QList<QByteArray> headers;
    // Tracks the encoded size of everything built so far, which is the length the next header
    // outward must state. Building only headers and joining them at the end avoids copying the
    // whole content again for each of 100000 levels.
    qsizetype size = inner.size();
    for (int i = 0; i < depth; ++i) {
        QByteArray header(1, '\x24');
        // Sizes below 128 take one length byte, larger ones 83 and three bytes, enough for 16 MB.
        // The inner string has 7 bytes, so the first header is 24 07 and the size becomes 9.
        if (size < 128) header.append(char(size));
        else header.append(char(0x83)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
        // The header made last is the outermost, so it has to come first in the output.
        headers.prepend(header);
        size += header.size();
    }
    return headers.join() + inner;
}

// The signed security object of the simulated chip without its application tag.
QByteArray signedDataReal()
{
    const QByteArray sod = SimulatedChipFiles::signedSod({{IcaoDataGroup::dg1, "one"}});
    // value() drops the outer header, since SignedData::parse expects the ContentInfo itself.
    return Tlv::parse(sod).value();
}

// Returns the error message, or "(read)" when parsing succeeds, so both outcomes can be compared
// as text.
std::string signedDataFailure(const QByteArray& bytes)
{
    try {
        (void)SignedData::parse(bytes);
    } catch (const FormatError& e) {
        return e.message().toStdString();
    }
    return "(read)";
}

} // namespace

TEST(SignedData, ReadsTheSignedSecurityObjectAndItsCertificate)
{
    const SignedData d = SignedData::parse(signedDataReal());
    EXPECT_EQ(d.contentType(), QStringLiteral("2.23.136.1.1.1"));
    EXPECT_EQ(Tlv::parse(d.content()).tag(), 0x30);
    ASSERT_EQ(d.certificates().size(), 1);
    const IcaoCertificate& c = d.certificates()[0];
    EXPECT_EQ(c.toString(), QStringLiteral("IcaoCertificate(CN=Test Document Signer)"));
    // Issuer and subject are the same name here.
    EXPECT_EQ(c.issuer().toString(), QStringLiteral("CN=Test Document Signer"));
    EXPECT_EQ(c.serialNumber(), BigInt(71));
    // Five seconds of slack allow for a certificate created only just before this check.
    EXPECT_LE(c.notBefore(), QDateTime::currentDateTimeUtc().addSecs(5));
    EXPECT_EQ(c.notBefore().secsTo(c.notAfter()), 3600);
    EXPECT_EQ(c.signatureAlgorithm().children()[0].objectIdentifier(), QStringLiteral("1.2.840.10045.4.3.2"));
    EXPECT_FALSE(c.isCa());
    const PublicKey key = PublicKey::fromTlv(Tlv::parse(c.subjectPublicKeyInfo()));
    ASSERT_TRUE(key.ec());
    EXPECT_EQ(key.ec()->curve->name(), QStringLiteral("NIST P-256"));

    ASSERT_EQ(d.signerInfos().size(), 1);
    const SignerInfo& s = d.signerInfos()[0];
    // The signer points to the certificate by issuer and serial number, the same name and 71 as
    // above, so the key identifier stays unset.
    EXPECT_EQ(s.issuer->toString(), QStringLiteral("CN=Test Document Signer"));
    EXPECT_EQ(s.serialNumber, BigInt(71));
    EXPECT_FALSE(s.subjectKeyIdentifier);
    EXPECT_EQ(s.digestAlgorithm, HashAlgorithm(HashAlgorithm::sha256));
    EXPECT_FALSE(s.signature.isEmpty());

    // Equal encodings from different buffers are the same certificate.
    const IcaoCertificate again = IcaoCertificate::parse(QByteArray(c.encoded()).append("trailing"));
    EXPECT_EQ(again, c);
    EXPECT_EQ(qHash(again), qHash(c));
    // The set holds one element only if equality and qHash agree.
    EXPECT_EQ(QSet<IcaoCertificate>({c, again}).size(), 1);
}

TEST(SignedData, FindsContentCertificatesAndSignersWhereverTheyMayBe)
{
    const QByteArray certificate = SignedData::parse(signedDataReal()).certificates()[0].encoded();
    // Has the outer tag of a certificate but two empty children where three are needed.
    const QByteArray damaged = tlv(0x30, tlv(0x30, {}) + tlv(0x30, {}));
    const QByteArray signers = tlv(0x31, signedDataSignerInfo());

    const SignedData bare = SignedData::parse(signedDataOf(tlv(0x04, signedDataLds), signers));
    EXPECT_EQ(bare.content(), signedDataLds);
    EXPECT_TRUE(bare.certificates().isEmpty());
    ASSERT_EQ(bare.signerInfos().size(), 1);
    EXPECT_EQ(bare.signerInfos()[0].subjectKeyIdentifier, QByteArray::fromHex("01020304"));
    EXPECT_FALSE(bare.signerInfos()[0].issuer);

    // The content comes as a constructed OCTET STRING in pieces of 2 and 3 bytes that must be
    // joined in order. The certificate set mixes a damaged entry, an INTEGER and a good
    // certificate, and an A1 element stands before the signers.
    const SignedData split = SignedData::parse(
        signedDataOf(tlv(0x24, tlv(0x04, signedDataLds.left(2)) + tlv(0x04, signedDataLds.mid(2))),
                     tlv(0xA0, damaged + tlv(0x02, QByteArray(1, '\1')) + certificate) + tlv(0xA1, tlv(0x30, {})) + signers));
    EXPECT_EQ(split.content(), signedDataLds);
    // The damaged entry and the INTEGER are passed over without failing the file.
    ASSERT_EQ(split.certificates().size(), 1);
    EXPECT_EQ(split.certificates()[0].encoded(), certificate);
    EXPECT_EQ(split.signerInfos().size(), 1);
    // A signer set without signers (the simulated chip writes one) is read: the signature is not
    // what this reading decides, and the document says so of itself.
    EXPECT_TRUE(SignedData::parse(signedDataOf(tlv(0x04, signedDataLds), tlv(0x31, {}))).signerInfos().isEmpty());

    struct Case { const char* name; QByteArray bytes; const char* message; };
    // A missing signer set is an error, unlike the empty one accepted above. The last case nests
    // 100000 levels deep, so the parser has to stop at a depth limit before recursion uses up the
    // stack.
    const std::vector<Case> cases = {
        {"three children", tlv(0x30, signedDataOid("1.2.840.113549.1.7.2") + tlv(0xA0, {}) + tlv(0x05, {})), "Not a CMS SignedData"},
        {"plain data", tlv(0x30, signedDataOid("1.2.840.113549.1.7.1") + tlv(0xA0, {})), "Not a CMS SignedData"},
        {"no signer infos", signedDataOf(tlv(0x04, signedDataLds), tlv(0xA0, certificate)), "No signer"},
        {"content of another type", signedDataOf(tlv(0x0C, "text"), signers), "Content is no OCTET STRING"},
        {"a short signer", signedDataOf(tlv(0x04, signedDataLds), tlv(0x31, tlv(0x30, tlv(0x02, QByteArray(1, '\3'))))), "Truncated SignerInfo"},
        {"an unknown digest", signedDataOf(tlv(0x04, signedDataLds), tlv(0x31, signedDataSignerInfo("1.2.3"))), "Unsupported digest 1.2.3"},
        {"content nested past any real file", signedDataOf(signedDataNested(100000), signers), "Nesting too deep"},
    };
    for (const Case& c : cases) EXPECT_EQ(signedDataFailure(c.bytes), c.message) << c.name;
}

TEST(SignedData, CertificatesAndNamesOfEveryShape)
{
    const auto attribute = [](const char* oid, const QByteArray& value) { return tlv(0x31, tlv(0x30, signedDataOid(oid) + value)); };
    // The fourth attribute has an identifier but no value. It is left out, which is why three
    // attributes are counted below.
    const QByteArray name = tlv(0x30, attribute("2.5.4.3", tlv(0x0C, "Document Signer")) + attribute("2.5.4.6", tlv(0x13, "XX"))
                                          + attribute("2.5.4.97", tlv(0x13, "VATXX-1")) + tlv(0x31, tlv(0x30, signedDataOid("2.5.4.10"))));
    // Identifiers with a known short name print as CN or C, others in dotted form.
    EXPECT_EQ(IcaoName::fromTlv(Tlv::parse(name)).toString(), QStringLiteral("CN=Document Signer, C=XX, 2.5.4.97=VATXX-1"));

    const QByteArray validity = tlv(0x30, tlv(0x17, "240101000000Z") + tlv(0x17, "340101000000Z"));
    // The key bit string is empty apart from its count of unused bits: reading a certificate does
    // not decode the key.
    const QByteArray spki = tlv(0x30, tlv(0x30, signedDataOid("1.2.840.10045.2.1")) + tlv(0x03, QByteArray(1, '\0')));
    const auto extension = [](const char* oid, const QByteArray& value) { return tlv(0x30, signedDataOid(oid) + tlv(0x04, value)); };
    // The third extension has a critical flag between identifier and value, so the value can't be
    // taken by a fixed position. Each value is an OCTET STRING wrapped around the extension's own
    // encoding.
    const QByteArray extensions = tlv(0xA3, tlv(0x30, extension("2.5.29.14", tlv(0x04, QByteArray::fromHex("AABB")))
                                                         + extension("2.5.29.35", tlv(0x30, tlv(0x80, QByteArray::fromHex("CCDD"))))
                                                         + tlv(0x30, signedDataOid("2.5.29.19") + tlv(0x01, QByteArray::fromHex("FF"))
                                                                         + tlv(0x04, tlv(0x30, tlv(0x01, QByteArray::fromHex("FF")))))));
    const QByteArray algorithm = tlv(0x30, signedDataOid("1.2.840.10045.4.3.2"));
    // The first byte of a BIT STRING counts its unused bits, so signature() gives ABCD without the
    // leading 00.
    const auto certificate = [&](const QByteArray& tbs) { return tlv(0x30, tlv(0x30, tbs) + algorithm + tlv(0x03, QByteArray::fromHex("00ABCD"))); };
    const QByteArray serial = tlv(0x02, QByteArray::fromHex("0102"));

    // Version 1: no explicit version, no extensions.
    const IcaoCertificate v1 = IcaoCertificate::parse(certificate(serial + algorithm + name + validity + name + spki));
    EXPECT_EQ(v1.serialNumber(), BigInt(0x0102));
    EXPECT_EQ(v1.subject().attributes().size(), 3);
    EXPECT_EQ(v1.notAfter(), QDateTime(QDate(2034, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(v1.signature(), QByteArray::fromHex("ABCD"));
    EXPECT_FALSE(v1.subjectKeyIdentifier());

    // The explicit version, where 2 means version 3, moves the later fields along by one; the
    // serial number is checked again to show that this is allowed for.
    const IcaoCertificate v3 = IcaoCertificate::parse(certificate(tlv(0xA0, tlv(0x02, QByteArray(1, '\2'))) + serial + algorithm + name + validity + name + spki + extensions));
    EXPECT_EQ(v3.serialNumber(), BigInt(0x0102));
    // The key info is returned as a whole element with its header, ready for PublicKey::fromTlv.
    EXPECT_EQ(v3.subjectPublicKeyInfo(), spki);
    EXPECT_EQ(v3.subjectKeyIdentifier(), QByteArray::fromHex("AABB"));
    EXPECT_EQ(v3.authorityKeyIdentifier(), QByteArray::fromHex("CCDD"));
    EXPECT_TRUE(v3.isCa());

    const auto failure = [](const QByteArray& bytes) {
        try {
            (void)IcaoCertificate::parse(bytes);
        } catch (const FormatError& e) {
            return e.message().toStdString();
        }
        return std::string("(read)");
    };
    EXPECT_EQ(failure(tlv(0x30, tlv(0x30, {}) + algorithm)), "Not a certificate");
    // Only the subject's key info is missing.
    EXPECT_EQ(failure(certificate(serial + algorithm + name + validity + name)), "Truncated certificate");
    EXPECT_EQ(failure(certificate(serial + algorithm + name + tlv(0x30, tlv(0x17, "240101000000Z")) + name + spki)), "Bad validity");
    // The extensions wrapper is empty, so there is no list inside to read. rfind with start 0
    // returns 0 only if the message begins with this text; what follows is left open.
    EXPECT_EQ(failure(certificate(serial + algorithm + name + validity + name + spki + tlv(0xA3, {}))).rfind("Malformed data (", 0), 0u);
}

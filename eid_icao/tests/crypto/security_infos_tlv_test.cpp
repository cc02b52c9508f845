/*
 * Checks how SecurityInfos reads card access files and how the Tlv layer below it treats good and
 * malformed encodings. Most inputs are assembled with tlv and siPaceInfo or written out in hex;
 * SecurityInfos::parse reads them, and preferredPace and domainParametersOf then settle which
 * protocol and curve would be used. Bad input has to end in a FormatError with an exact message,
 * which siFormatMessage turns into a comparable value.
 */
#include "security_infos.h"
#include "tlv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Passing nullopt leaves out the third element altogether. Version and id take one byte each, so
// values must stay below 128 to read back as positive.
QByteArray siPaceInfo(const char* protocol, int version, std::optional<int> parameterId)
{
    QByteArray body = derObjectIdentifier(QString::fromLatin1(protocol)) + tlv(0x02, QByteArray(1, char(version)));
    if (parameterId) body += tlv(0x02, QByteArray(1, char(*parameterId)));
    return tlv(0x30, body);
}

QString siFormatMessage(const QByteArray& bytes)
{
    try {
        (void)SecurityInfos::parse(bytes);
    } catch (const FormatError& e) {
        return e.message();
    }
    // Stands for success, so input that is accepted by mistake shows up as a mismatch; exceptions
    // other than FormatError pass through.
    return QStringLiteral("parsed");
}

// The second to last arc gives key agreement and mapping, the last one the cipher: in 4.2.2 these
// are ECDH with generic mapping and AES-128.
const char* const siEcdhGm3Des = "0.4.0.127.0.7.2.2.4.2.1";
const char* const siEcdhGmAes128 = "0.4.0.127.0.7.2.2.4.2.2";
const char* const siEcdhGmAes256 = "0.4.0.127.0.7.2.2.4.2.4";
const char* const siDhGmAes128 = "0.4.0.127.0.7.2.2.4.1.2";
const char* const siCamAes128 = "0.4.0.127.0.7.2.2.4.6.2";
const char* const siCam3Des = "0.4.0.127.0.7.2.2.4.6.1";
const char* const siEcdhImAes128 = "0.4.0.127.0.7.2.2.4.4.2";

} // namespace

TEST(SecurityInfos, TheWorkedExampleCardAccessOffersBrainpool)
{
    // Reads as 31 14 (SET, 20 bytes), 30 12 (SEQUENCE, 18 bytes), 06 0A and the identifier, 02 01
    // 02 for version 2 and 02 01 0D for parameter id 13. fromHex skips the blank.
    const SecurityInfos infos = SecurityInfos::parse(QByteArray::fromHex("3114301206 0A04007F0007020204020202010202010D"));
    const std::optional<PaceInfo> chosen = infos.preferredPace();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->protocol, QStringLiteral("0.4.0.127.0.7.2.2.4.2.2"));
    EXPECT_EQ(chosen->version, 2);
    EXPECT_EQ(chosen->parameterId, 13);
    EXPECT_EQ(chosen->cipher(), SymmetricCipher(SymmetricCipher::aes128));
    // The file has no domain parameter entry of its own, so id 13 is resolved from the standard
    // parameters.
    const auto parameters = infos.domainParametersOf(*chosen);
    ASSERT_TRUE(parameters);
    EXPECT_EQ(std::get<std::shared_ptr<const EcCurve>>(*parameters)->name(), QStringLiteral("brainpoolP256r1"));
}

TEST(SecurityInfos, PrefersByMappingCurveAndCipherFirstInFileOnTies)
{
    const struct
    {
        const char* name;
        std::vector<QByteArray> entries;
        // Empty when no entry is usable. Mapping outranks cipher strength: chip authentication
        // with AES-128 beats generic mapping with AES-256. An entry that can't be used gives way
        // even to a low-ranked one, as triple DES with chip authentication does to DH.
        std::optional<QString> chosen;
    } cases[] = {
        {"elliptic AES-256 first of the highest",
         {siPaceInfo(siEcdhGm3Des, 2, 13), siPaceInfo(siDhGmAes128, 2, 0), siPaceInfo(siEcdhGmAes256, 2, 13), siPaceInfo(siEcdhGmAes128, 2, 13)},
         QString::fromLatin1(siEcdhGmAes256)},
        {"chip authentication over generic", {siPaceInfo(siEcdhGmAes256, 2, 13), siPaceInfo(siCamAes128, 2, 13)}, QString::fromLatin1(siCamAes128)},
        {"never CAM with triple DES", {siPaceInfo(siCam3Des, 2, 13), siPaceInfo(siDhGmAes128, 2, 0)}, QString::fromLatin1(siDhGmAes128)},
        {"version 1 and integrated never", {siPaceInfo(siEcdhGmAes128, 1, 13), siPaceInfo(siEcdhImAes128, 2, 13)}, std::nullopt},
        {"unknown parameter id", {siPaceInfo(siEcdhGmAes128, 2, 5)}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray body;
        // Entries are joined in list order and not sorted, so their place in the table is their
        // place in the file.
        for (const QByteArray& e : c.entries) body += e;
        const std::optional<PaceInfo> chosen = SecurityInfos::parse(tlv(0x31, body)).preferredPace();
        EXPECT_EQ(chosen ? std::optional<QString>(chosen->protocol) : std::nullopt, c.chosen);
    }
}

TEST(SecurityInfos, RefusesFilesThatDoNotParse)
{
    // The version has nine content bytes, 01 and eight zeros, which is 2^64 and one byte more than
    // a 64-bit integer holds.
    QByteArray huge = tlv(0x30, derObjectIdentifier(QString::fromLatin1(siEcdhGmAes128)) + tlv(0x02, QByteArray::fromHex("010000000000000000")));
    EXPECT_EQ(siFormatMessage(tlv(0x31, huge)), QStringLiteral("INTEGER too large"));
    // The entry itself is fine; only the outer tag is a SEQUENCE where a SET is required.
    EXPECT_EQ(siFormatMessage(tlv(0x30, siPaceInfo(siEcdhGmAes128, 2, 13))), QStringLiteral("Not a SecurityInfos"));
    EXPECT_EQ(siFormatMessage(QByteArray::fromHex("3116")), QStringLiteral("TLV element runs past the end"));
    // Entries that are not SecurityInfo sequences are skipped.
    EXPECT_FALSE(SecurityInfos::parse(tlv(0x31, tlv(0x02, "\x01") + tlv(0x30, {}))).preferredPace());
}

TEST(Tlv, RefusesHostileElementsWithClearMessages)
{
    const struct
    {
        const char* hex;
        // The expected text tells the causes apart. 0482FF announces two length bytes and has one,
        // so the header is truncated; 048200FF has a complete header for 255 bytes with no
        // content, so the element runs past the end.
        const char* message;
    } cases[] = {
        {"", "Truncated TLV element"},
        {"5F", "Truncated TLV element"},
        {"5F818181811F00", "Tag too long"},
        {"04", "Truncated TLV element"},
        {"0405AABB", "TLV element runs past the end"},
        {"0484FFFFFFFF00", "Length too long"},
        {"0482FF", "Truncated TLV element"},
        {"048200FF", "TLV element runs past the end"},
        {"0480AABB0000", "Indefinite primitive element"},
        {"30800401AA", "Unterminated element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        try {
            (void)Tlv::parse(QByteArray::fromHex(c.hex));
            // Records the failure without throwing, so the remaining cases still run.
            ADD_FAILURE() << "parsed";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
    // Deep nesting of indefinite lengths ends in an error, not in a stack overflow.
    QByteArray deep = QByteArray(20000, '\0');
    // Writes 10000 headers 30 80, each opening a SEQUENCE inside the one before, with no end
    // marker anywhere.
    for (int i = 0; i < 10000; ++i) {
        deep[2 * i] = '\x30';
        deep[2 * i + 1] = '\x80';
    }
    EXPECT_THROW((void)Tlv::parse(deep), FormatError);
}

TEST(Tlv, ReadsNestedValuesInPlaceAndTypedContents)
{
    // 61 0D covers 13 bytes: six for the 5F1F element and seven for the indefinite SEQUENCE
    // including its 0000 marker.
    const QByteArray bytes = QByteArray::fromHex("61 0D 5F1F 03 414243 30 80 0201FF 0000");
    const Tlv outer = Tlv::parse(bytes);
    EXPECT_EQ(outer.toString(), QStringLiteral("Tlv(61, 13 bytes)"));
    const QList<Tlv> children = outer.children();
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0].tag(), 0x5F1F);
    EXPECT_EQ(children[0].text(), QStringLiteral("ABC"));
    // Offsets count from the start of the whole buffer, and an indefinite element ends after its
    // marker.
    EXPECT_EQ(children[1].end(), bytes.size());
    // INTEGER contents are two's complement, so FF is -1.
    EXPECT_EQ(children[1].children().at(0).integer64(), -1);
    // The 00 and FF bytes between elements are filler and are skipped; 0401AA and the empty 0400
    // remain.
    EXPECT_EQ(Tlv::parseAll(QByteArray::fromHex("00FF0401AAFF0400")).size(), 2);
    EXPECT_EQ(decodeObjectIdentifier(QByteArray::fromHex("2A864886F70D010701")), QStringLiteral("1.2.840.113549.1.7.1"));
    // 88 37 decodes to 8 * 128 + 55 = 1079. The first arc can't exceed 2, so the second is 1079 -
    // 80 = 999.
    EXPECT_EQ(decodeObjectIdentifier(QByteArray::fromHex("8837")), QStringLiteral("2.999"));
    EXPECT_EQ(encodeObjectIdentifier(QStringLiteral("0.4.0.127.0.7.2.2.4.2.2")), QByteArray::fromHex("04007F00070202040202"));
    // 86 has its continuation bit set, so the last arc never ends.
    EXPECT_THROW(decodeObjectIdentifier(QByteArray::fromHex("2A86")), FormatError);
    EXPECT_EQ(tlv(0x7F49, QByteArray(300, 'x')).left(5), QByteArray::fromHex("7F4982012C"));
    // Two-digit years up to 49 belong to the 2000s and from 50 on to the 1900s, which this line
    // and the next pin from both sides.
    EXPECT_EQ(Tlv::parse(tlv(0x17, "491231235959Z")).time(), QDateTime(QDate(2049, 12, 31), QTime(23, 59, 59), Qt::UTC));
    EXPECT_EQ(Tlv::parse(tlv(0x17, "500101000000Z")).time().date().year(), 1950);
    EXPECT_THROW((void)Tlv::parse(tlv(0x18, "20260101120000+0100")).time(), FormatError);
    // 82 announces two length bytes that have not arrived: no value means that more input is
    // needed, not that the input is bad.
    EXPECT_EQ(Tlv::encodedSize(QByteArray::fromHex("7F6182")), std::nullopt);
    EXPECT_EQ(Tlv::encodedSize(QByteArray::fromHex("7F61820100")), 5 + 256);
    // An indefinite length can't give a size from the header alone, so this is an error and not a
    // request for more bytes.
    EXPECT_THROW((void)Tlv::encodedSize(QByteArray::fromHex("6180")), FormatError);
}

TEST(Tlv, UntrustedParsersFailOnlyWithFormatErrors)
{
    const auto message = [](auto parse) {
        try {
            parseUntrusted(parse);
        } catch (const FormatError& e) {
            return e.message();
        }
        return QStringLiteral("passed");
    };
    // at(0) on an empty vector throws std::out_of_range, which parseUntrusted must turn into a
    // FormatError. Only the fixed first 15 characters are compared.
    EXPECT_EQ(message([] { return std::vector<int>(Tlv::parse(QByteArray::fromHex("3000")).children().size()).at(0); }).left(15), QStringLiteral("Malformed data "));
    // A FormatError from inside keeps its own message and is not wrapped again.
    EXPECT_EQ(message([] { return Tlv::parse(QByteArray::fromHex("0401")).tag(); }), QStringLiteral("TLV element runs past the end"));
}

TEST(SecurityInfos, FindsDomainParametersByIdOrTheOnlyEntry)
{
    // PACEDomainParameterInfo: the ECDH identifier, an algorithm identifier naming the curve, an id.
    const auto entry = [](std::optional<int> id) {
        const QByteArray algorithm = tlv(0x30, derObjectIdentifier(QStringLiteral("1.2.840.10045.2.1")) + derObjectIdentifier(QStringLiteral("1.2.840.10045.3.1.7")));
        QByteArray body = derObjectIdentifier(QStringLiteral("0.4.0.127.0.7.2.2.4.2")) + algorithm;
        if (id) body += tlv(0x02, QByteArray(1, char(*id)));
        return tlv(0x30, body);
    };
    const QByteArray withoutId = siPaceInfo(siEcdhGmAes128, 2, std::nullopt);
    const auto curveName = [](const SecurityInfos& infos) -> std::optional<QString> {
        const auto chosen = infos.preferredPace();
        if (!chosen) return std::nullopt;
        // Dereferences the parameters unchecked, relying on preferredPace to return only an info
        // whose parameters can be resolved.
        return std::get<std::shared_ptr<const EcCurve>>(*infos.domainParametersOf(*chosen))->name();
    };
    // The info names no id, yet the single entry is taken although it has id 0; with two entries,
    // as in the next check, the choice is ambiguous and no PACE is offered.
    EXPECT_EQ(curveName(SecurityInfos::parse(tlv(0x31, withoutId + entry(0)))), QStringLiteral("NIST P-256"));
    EXPECT_EQ(curveName(SecurityInfos::parse(tlv(0x31, withoutId + entry(0) + entry(1)))), std::nullopt);
    // A stored entry under the info's id wins over the standard parameters of that id.
    EXPECT_EQ(curveName(SecurityInfos::parse(tlv(0x31, siPaceInfo(siEcdhGmAes128, 2, 13) + entry(13)))), QStringLiteral("NIST P-256"));
    // Entry 12 does not match id 13, so the standard curve of 13 applies.
    EXPECT_EQ(curveName(SecurityInfos::parse(tlv(0x31, siPaceInfo(siEcdhGmAes128, 2, 13) + entry(12)))), QStringLiteral("brainpoolP256r1"));
    // A named curve outside the table: the whole file fails.
    const QByteArray unknown = tlv(0x30, derObjectIdentifier(QStringLiteral("0.4.0.127.0.7.2.2.4.2"))
                                             + tlv(0x30, derObjectIdentifier(QStringLiteral("1.2.840.10045.2.1")) + derObjectIdentifier(QStringLiteral("1.3.132.0.10"))));
    EXPECT_EQ(siFormatMessage(tlv(0x31, withoutId + unknown)), QStringLiteral("Unsupported named curve 1.3.132.0.10"));
}

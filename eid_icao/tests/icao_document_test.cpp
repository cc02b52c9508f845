/*
 * Builds documents from simulated data groups and checks what IcaoDocument keeps, reports and
 * writes as JSON. The tests start from the same three good files and swap or add single groups, so
 * a difference in the result comes from that group. A DG1 that is absent or does not read makes
 * fromFiles throw, while another group that does not read ends up in problems() and leaves its
 * part of the document empty.
 */
#include "eid_printers.h"
#include "icao_document.h"
#include "tlv.h"
#include "simulated_chip.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

using namespace SimulatedChipFiles;

namespace {

// The order matters: tests overwrite files[0] as DG1 and files[1] as DG2 by position.
IcaoDocument::Files documentFiles()
{
    return {{IcaoDataGroup::dg1, dg1(specimenMrz())},
            {IcaoDataGroup::dg2, dg2(jpegLike(100))},
            {IcaoDataGroup::dg11, dg11(QStringLiteral("ERIKSSON<<ANNA"), QStringLiteral("19740812"), QStringLiteral("ROMA"))}};
}

} // namespace

TEST(IcaoDocument, DropsPrivateDataAndSaysSoInItsJson)
{
    IcaoDocument::Files files = documentFiles();
    // A TD3 zone with a personal number in its optional data.
    const QString td3 = QStringLiteral("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159ZE184226B<<<<<10");
    files[0].second = dg1(td3);
    const IcaoDocument full = IcaoDocument::fromFiles(IcaoAccessProtocol::pace, QByteArray("cs"), files, QByteArray("sod"));
    const boost::json::object before = full.toJson();
    // The zone text is absent here because the raw DG1, which already holds it, is among the data
    // groups.
    EXPECT_FALSE(before.contains("mrz"));
    EXPECT_TRUE(before.at("dataGroups").as_object().contains("1"));
    EXPECT_EQ(full.mrz().optionalData(), "ZE184226B");

    const IcaoDocument reduced = full.withoutPrivateData();
    const boost::json::object after = reduced.toJson();
    // With DG1 gone the zone is written as text. The personal number ZE184226B and its check digit
    // 1 have become fillers, while the last digit stays 0 as in the input.
    EXPECT_EQ(after.at("mrz").as_string(), "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159<<<<<<<<<<<<<<<0");
    const auto& groups = after.at("dataGroups").as_object();
    EXPECT_FALSE(groups.contains("1"));
    EXPECT_FALSE(groups.contains("11"));
    EXPECT_EQ(groups.at("2").as_string(), files[1].second.toBase64().toStdString());
    // The file contents are written as base64: "c29k" is "sod", and "Y3M=" below is "cs".
    EXPECT_EQ(after.at("sod").as_string(), "c29k");
    EXPECT_EQ(after.at("cardSecurity").as_string(), "Y3M=");
    EXPECT_EQ(after.at("accessProtocol").as_string(), "pace");
    EXPECT_EQ(after.at("signaturesVerified").as_bool(), false);
    std::vector<std::string> keys;
    for (const auto& kv : after) keys.emplace_back(kv.key());
    // Boost.JSON objects keep insertion order, so this pins the order in which toJson adds its
    // members.
    EXPECT_EQ(keys, (std::vector<std::string>{"sod", "mrz", "dataGroups", "cardSecurity", "accessProtocol", "signaturesVerified"}));
}

TEST(IcaoDocument, NeedsTheZoneButToleratesBadOptionalGroups)
{
    try {
        IcaoDocument::fromFiles({}, {}, {{IcaoDataGroup::dg2, dg2(jpegLike(10))}}, {});
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), "DG1 is missing");
    }
    IcaoDocument::Files files = documentFiles();
    // The DG2 tag is right, but the 7F61 inside has a length byte FF with nothing after it.
    files[1].second = ::tlv(0x75, QByteArray::fromHex("7F61FF"));
    const IcaoDocument d = IcaoDocument::fromFiles({}, {}, files, {});
    EXPECT_FALSE(d.face());
    ASSERT_EQ(d.problems().size(), 1);
    EXPECT_EQ(d.problems()[0].first, IcaoDataGroup::dg2);
    EXPECT_TRUE(d.personalDetails());
    const boost::json::object json = d.toJson();
    // Values that were not given are left out of the JSON, not written as empty ones.
    EXPECT_FALSE(json.contains("accessProtocol"));
    EXPECT_FALSE(json.contains("cardSecurity"));
}

TEST(IcaoDocument, AGroupThatDoesNotReadIsAProblemAndFillsNothing)
{
    // Being a local name, this lambda hides whatever tlv the using directive might bring in and
    // pins the calls below to the global one.
    const auto tlv = [](int tag, const QByteArray& value) { return ::tlv(tag, value); };
    // Each row breaks at a different depth: DG2 has 8 bytes of a 14-byte face header, DG7 carries
    // a foreign outer tag, DG11 and DG12 hold an element that announces 5 bytes but has 3 or none,
    // and DG16 ends after a tag without a length.
    const struct
    {
        IcaoDataGroup group;
        QByteArray bytes;
        QString problem;
    } cases[] = {
        {IcaoDataGroup::dg2, tlv(0x75, tlv(0x7F61, tlv(0x7F60, tlv(0x5F2E, QByteArray("FAC\0" "010\0", 8))))), QStringLiteral("Truncated face header")},
        {IcaoDataGroup::dg7, tlv(0x68, tlv(0x5F43, jpegLike(40))), QStringLiteral("Not DG7")},
        {IcaoDataGroup::dg11, tlv(0x6B, tlv(0x5F0E, "ROSSI<<LUCA") + tlv(0xA0, QByteArray::fromHex("5F0F05414243"))), QStringLiteral("TLV element runs past the end")},
        {IcaoDataGroup::dg12, tlv(0x6C, tlv(0x5F19, "UTO") + QByteArray::fromHex("A105")), QStringLiteral("TLV element runs past the end")},
        {IcaoDataGroup::dg16, tlv(0x70, tlv(0xA1, QByteArray::fromHex("5F51"))), QStringLiteral("Truncated TLV element")},
    };
    for (const auto& c : cases) {
        IcaoDocument::Files files = documentFiles();
        // Takes out the good DG2 or DG11 so that the broken bytes are the sole copy of that group;
        // for DG7, DG12 and DG16 nothing matches.
        files.removeIf([&](const auto& f) { return f.first == c.group; });
        files.append({c.group, c.bytes});
        const IcaoDocument d = IcaoDocument::fromFiles({}, {}, files, {});
        const QList<std::pair<IcaoDataGroup, QString>> problems = {{c.group, c.problem}};
        EXPECT_EQ(d.problems(), problems) << toString(c.group).toStdString();
        // Nothing of the bad group reaches the document; the groups that read are all there.
        EXPECT_EQ(d.faces().isEmpty(), c.group == IcaoDataGroup::dg2);
        EXPECT_TRUE(d.signatures().isEmpty());
        EXPECT_EQ(d.personalDetails().has_value(), c.group != IcaoDataGroup::dg11);
        EXPECT_FALSE(d.documentDetails());
        EXPECT_TRUE(d.personsToNotify().isEmpty());
        EXPECT_EQ(d.mrz().primaryIdentifier(), QStringLiteral("ERIKSSON"));
    }

    // Without a zone that reads there is no document at all.
    IcaoDocument::Files files = documentFiles();
    // Two ways to lose the zone: a byte 0xFF within a zone of only six bytes, then a DG1 whose
    // inner tag is 5F20 instead of 5F1F.
    files[0].second = tlv(0x61, tlv(0x5F1F, QByteArray("P<UTO\xFF", 6)));
    EXPECT_THROW(IcaoDocument::fromFiles({}, {}, files, {}), FormatError);
    files[0].second = tlv(0x61, tlv(0x5F20, "x"));
    EXPECT_THROW(IcaoDocument::fromFiles({}, {}, files, {}), FormatError);
}

#include "eid_errors.h"
#include "icao_document.h"
#include "icao_records.h"
#include "icao_tlv_lite.h"
#include "simulated_chip.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>


namespace {

std::string moreGroupsFailure(const std::function<void()>& parse)
{
    try {
        parse();
    } catch (const FormatError& e) {
        return e.message().toStdString();
    }
    return "(read)";
}

QString moreGroupsDate(const std::optional<PartialDate>& d) { return d ? d->toString() : QStringLiteral("none"); }

} // namespace

TEST(DataGroupDates, ReadPackedDigitsTextAndUnknownParts)
{
    struct Case { QByteArray value; const char* expected; };
    const std::vector<Case> cases = {
        {QByteArray::fromHex("19850714"), "1985-07-14"}, {"19850714", "1985-07-14"}, {"19850000", "1985"},
        {"19850231", "1985-02"}, {"00000101", "none"}, {"1985071", "none"}, {"ABCD0714", "none"}, {"20240229", "2024-02-29"},
    };
    for (const Case& c : cases) EXPECT_EQ(moreGroupsDate(icaoDateOf(c.value)), QString::fromLatin1(c.expected)) << c.value.toHex().toStdString();
}

TEST(DocumentDetails, ReadsTheIssuerRecordOfDG12)
{
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452") + QByteArray::fromHex("0000000A00000014");
    const QByteArray dg12 = IcaoTlvLite::tlv(0x6C, IcaoTlvLite::tlv(0x5C, QByteArray::fromHex("5F195F26")) + IcaoTlvLite::tlv(0x5F19, "  COMUNE DI BOLZANO ")
                                          + IcaoTlvLite::tlv(0x5F26, QByteArray::fromHex("20190312")) + IcaoTlvLite::tlv(0x5F1A, "ROSSI<<MARIO")
                                          + IcaoTlvLite::tlv(0xA0, IcaoTlvLite::tlv(0x02, QByteArray::fromHex("01")) + IcaoTlvLite::tlv(0x5F1A, "BIANCHI<LUCA")) + IcaoTlvLite::tlv(0x5F1B, "")
                                          + IcaoTlvLite::tlv(0x5F1D, png) + IcaoTlvLite::tlv(0x5F55, QByteArray::fromHex("20240230120000")) + IcaoTlvLite::tlv(0x5F56, "SN-42")
                                          + IcaoTlvLite::tlv(0x5F60, "skipped"));
    const IcaoDocumentDetails d = IcaoDocumentDetails::parse(dg12);
    EXPECT_EQ(d.issuingAuthority, QStringLiteral("COMUNE DI BOLZANO"));
    EXPECT_EQ(moreGroupsDate(d.dateOfIssue), QStringLiteral("2019-03-12"));
    EXPECT_EQ(d.otherPersons, QStringList({QStringLiteral("ROSSI MARIO"), QStringLiteral("BIANCHI LUCA")}));
    EXPECT_FALSE(d.endorsements);
    ASSERT_TRUE(d.frontImage);
    EXPECT_EQ(d.frontImage->toString(), QStringLiteral("IcaoImage(png, 10x20, 24 bytes)"));
    EXPECT_FALSE(d.rearImage);
    // 30 February carries into March.
    EXPECT_EQ(d.personalizationTime, QDateTime(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc()));
    EXPECT_EQ(d.personalizationSystemSerial, QStringLiteral("SN-42"));

    EXPECT_FALSE(IcaoDocumentDetails::parse(IcaoTlvLite::tlv(0x6C, IcaoTlvLite::tlv(0x5F55, "2024023012"))).personalizationTime);
    EXPECT_EQ(moreGroupsFailure([] { IcaoDocumentDetails::parse(IcaoTlvLite::tlv(0x6B, {})); }), "Not DG12");
}

TEST(PersonsToNotify, EachPersonOfDG16)
{
    const QByteArray dg16 = IcaoTlvLite::tlv(0x70, IcaoTlvLite::tlv(0x02, QByteArray::fromHex("02"))
                                          + IcaoTlvLite::tlv(0xA1, IcaoTlvLite::tlv(0x5F50, "20200101") + IcaoTlvLite::tlv(0x5F51, "ERIKSSON<<LARS") + IcaoTlvLite::tlv(0x5F52, " +39 0471 123 ")
                                                          + IcaoTlvLite::tlv(0x5F53, "VIA ROMA 1<39100 BOLZANO<"))
                                          + IcaoTlvLite::tlv(0xA0, IcaoTlvLite::tlv(0x5F51, "NOT A PERSON")) + IcaoTlvLite::tlv(0xA2, IcaoTlvLite::tlv(0x5F52, "")) + IcaoTlvLite::tlv(0xAA, IcaoTlvLite::tlv(0x5F51, "NOR THIS")));
    const QList<IcaoPersonToNotify> persons = parseDg16(dg16);
    ASSERT_EQ(persons.size(), 2);
    EXPECT_EQ(moreGroupsDate(persons[0].recordedOn), QStringLiteral("2020-01-01"));
    EXPECT_EQ(persons[0].name, QStringLiteral("ERIKSSON LARS"));
    EXPECT_EQ(persons[0].telephone, QStringLiteral("+39 0471 123"));
    EXPECT_EQ(persons[0].address, QStringList({QStringLiteral("VIA ROMA 1"), QStringLiteral("39100 BOLZANO")}));
    EXPECT_FALSE(persons[1].name);
    EXPECT_EQ(persons[1].telephone, QString());
    EXPECT_FALSE(persons[1].address);
    EXPECT_EQ(moreGroupsFailure([] { parseDg16(IcaoTlvLite::tlv(0x6C, {})); }), "Not DG16");
}

TEST(PersonsToNotify, ReachTheDocumentAndABadGroupIsOnlyAProblem)
{
    using namespace SimulatedChipFiles;
    const QByteArray dg16 = IcaoTlvLite::tlv(0x70, IcaoTlvLite::tlv(0xA1, IcaoTlvLite::tlv(0x5F51, "ERIKSSON<<LARS")));
    const IcaoDocument d = IcaoDocument::fromFiles({}, {},
                                                   {{IcaoDataGroup::dg1, dg1(specimenMrz())}, {IcaoDataGroup::dg12, IcaoTlvLite::tlv(0x6B, {})}, {IcaoDataGroup::dg16, dg16}}, {});
    ASSERT_EQ(d.personsToNotify().size(), 1);
    EXPECT_EQ(d.personsToNotify()[0].name, QStringLiteral("ERIKSSON LARS"));
    EXPECT_FALSE(d.documentDetails());
    ASSERT_EQ(d.problems().size(), 1);
    EXPECT_EQ(d.problems()[0].first, IcaoDataGroup::dg12);
    EXPECT_EQ(d.problems()[0].second, QStringLiteral("Not DG12"));
}

TEST(IcaoMrzChecks, WrongCheckDigitsAreListedInTheOrderChecked)
{
    const QString td1 = SimulatedChipFiles::specimenMrz();
    const QString td3 = QStringLiteral("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159ZE184226B<<<<<10");
    const auto changed = [](QString text, int line, int at, QChar c) {
        QStringList lines = text.split(QLatin1Char('\n'));
        lines[line][at] = c;
        return lines.join(QLatin1Char('\n'));
    };
    struct Case { const char* name; QString text; QList<IcaoMrzField> failed; };
    const std::vector<Case> cases = {
        {"TD1 specimen", td1, {}},
        {"TD3 specimen", td3, {}},
        {"TD1 birth digit", changed(td1, 1, 6, QLatin1Char('1')), {IcaoMrzField::birthDate, IcaoMrzField::composite}},
        {"TD1 number changed", changed(td1, 0, 6, QLatin1Char('9')), {IcaoMrzField::documentNumber, IcaoMrzField::composite}},
        {"TD3 expiry check a letter", changed(td3, 1, 27, QLatin1Char('A')), {IcaoMrzField::expiryDate, IcaoMrzField::composite}},
        {"TD3 personal number check 5", changed(td3, 1, 42, QLatin1Char('5')), {IcaoMrzField::personalNumber, IcaoMrzField::composite}},
    };
    for (const Case& c : cases) EXPECT_EQ(IcaoMrz::parse(c.text).failedChecks(), c.failed) << c.name;

    // An empty personal number with "<" as its check is not checked; a 12-character TD1 number
    // runs on into the optional field with its check digit last.
    const QString empty = QStringLiteral("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159<<<<<<<<<<<<<<<<");
    EXPECT_FALSE(IcaoMrz::parse(empty).failedChecks().contains(IcaoMrzField::personalNumber));
    const QString longNumber = QStringLiteral("I<UTOD23145890<AB0<<<<<<<<<<<<\n7408122F1204159UTO<<<<<<<<<<<0\nERIKSSON<<ANNA<MARIA<<<<<<<<<<");
    const IcaoMrz m = IcaoMrz::parse(longNumber);
    EXPECT_EQ(m.documentNumber(), QStringLiteral("D23145890AB"));
    EXPECT_FALSE(m.failedChecks().contains(IcaoMrzField::documentNumber)) << mrzCheckDigit(QStringLiteral("D23145890AB"));
    EXPECT_EQ(toString(IcaoMrzField::personalNumber), QStringLiteral("IcaoMrzField.personalNumber"));
}

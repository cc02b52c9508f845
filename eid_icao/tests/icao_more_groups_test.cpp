/*
 * Feeds hand-built DG11, DG12 and DG16 files to their parsers and compares the fields they yield,
 * then checks which check digits of a machine readable zone are reported as wrong. Optional dates,
 * lists and texts are turned into short strings in which a missing value reads "none", so it stays
 * distinct from an empty one. Malformed groups go through moreGroupsFailure, which returns the
 * parser's message. One test passes the groups through IcaoDocument to show that a bad one is
 * listed there as a problem and does not stop the others.
 */
#include "eid_errors.h"
#include "eid_printers.h"
#include "icao_document.h"
#include "icao_records.h"
#include "tlv.h"
#include "simulated_chip.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>


namespace {

// Returns "(read)" when nothing is thrown, so a parser that accepts a bad group fails the
// comparison. Exceptions other than FormatError pass through to GoogleTest.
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
    // Four bytes are read as packed digits, eight as text. Parts that make no sense fall away from
    // the right: month 00 leaves the year, 31 February leaves year and month. Without a year
    // nothing is left, even though "00000101" has a valid month and day.
    const std::vector<Case> cases = {
        {QByteArray::fromHex("19850714"), "1985-07-14"}, {"19850714", "1985-07-14"}, {"19850000", "1985"},
        {"19850231", "1985-02"}, {"00000101", "none"}, {"1985071", "none"}, {"ABCD0714", "none"}, {"20240229", "2024-02-29"},
    };
    for (const Case& c : cases) EXPECT_EQ(moreGroupsDate(icaoDateOf(c.value)), QString::fromLatin1(c.expected)) << c.value.toHex().toStdString();
}

namespace {

// Keeps three cases apart: no list is "none", an empty list is "[]", and an empty last entry shows
// as a trailing bar, as in "[A|]".
QString moreGroupsList(const std::optional<QStringList>& list) { return list ? QLatin1Char('[') + list->join(QLatin1Char('|')) + QLatin1Char(']') : QStringLiteral("none"); }
// The quotes tell an empty text, which prints as a pair of quotes, from an absent one.
QString moreGroupsOr(const std::optional<QString>& text) { return text ? QLatin1Char('"') + *text + QLatin1Char('"') : QStringLiteral("none"); }

// The names, dates and lists of a DG11 in one line.
QString personalDetailsLine(const IcaoPersonalDetails& d)
{
    // The expected lines in the tests below follow this order, so a field added or moved here
    // changes each of them.
    return QStringList{moreGroupsOr(d.primaryIdentifier), moreGroupsOr(d.secondaryIdentifier), moreGroupsList(d.otherNames),
                       moreGroupsDate(d.fullDateOfBirth), moreGroupsList(d.placeOfBirth), moreGroupsList(d.address),
                       moreGroupsList(d.otherTravelDocuments)}
        .join(QStringLiteral(" ; "));
}

// The tag list under 5C names 5F0E only, whatever the elements are. The fields still read, because
// the parser goes by the elements it finds and not by this list.
QByteArray personalDetailsOf(const QByteArray& elements) { return ::tlv(0x6B, ::tlv(0x5C, QByteArray::fromHex("5F0E")) + elements); }

} // namespace

TEST(PersonalDetails, ReadsEveryFieldOfDG11)
{
    // The last eight bytes are width 0x20 and height 0x30, hence the 32x48 expected below.
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452") + QByteArray::fromHex("0000002000000030");
    // Other names come both as a direct 5F0F and inside A0 after a count. The second one inside A0
    // is empty, 5F18 holds blanks only, and 5F60 is a tag the parser passes over.
    const QByteArray dg11 = personalDetailsOf(
        ::tlv(0x5F0E, "ERIKSSON<<ANNA<MARIA") + ::tlv(0x5F0F, "ERIKSSON<<ANNA")
        + ::tlv(0xA0, ::tlv(0x02, QByteArray::fromHex("02")) + ::tlv(0x5F0F, "SVENSSON<ANNA") + ::tlv(0x5F0F, "")) + ::tlv(0x5F10, " 123-456 ")
        + ::tlv(0x5F2B, QByteArray::fromHex("19740812")) + ::tlv(0x5F11, "BOLZANO/BOZEN (BZ)<ITALIA") + ::tlv(0x5F42, "VIA ROMA 1<39100 BOLZANO<")
        + ::tlv(0x5F12, " +39 0471 123 ") + ::tlv(0x5F13, "PILOT") + ::tlv(0x5F14, "DR") + ::tlv(0x5F15, "Mountain rescue") + ::tlv(0x5F16, png)
        + ::tlv(0x5F17, "X1234567<Y7654321") + ::tlv(0x5F18, "  ") + ::tlv(0x5F60, "skipped"));
    const IcaoPersonalDetails d = IcaoPersonalDetails::parse(dg11);
    // "<<" splits the holder's name into primary and secondary, but in other names it becomes a
    // single space. The empty 5F0F stays as an empty entry, hence the bar before the bracket. In
    // places and addresses "<" separates entries, while the slash and the brackets are ordinary
    // text.
    EXPECT_EQ(personalDetailsLine(d), QStringLiteral("\"ERIKSSON\" ; \"ANNA MARIA\" ; [ERIKSSON ANNA|SVENSSON ANNA|] ; 1974-08-12 ; "
                                                     "[BOLZANO/BOZEN (BZ)|ITALIA] ; [VIA ROMA 1|39100 BOLZANO] ; [X1234567|Y7654321]"));
    EXPECT_EQ(d.personalNumber, QStringLiteral("123-456"));
    EXPECT_EQ(d.telephone, QStringLiteral("+39 0471 123"));
    EXPECT_EQ(d.profession, QStringLiteral("PILOT"));
    EXPECT_EQ(d.title, QStringLiteral("DR"));
    EXPECT_EQ(d.personalSummary, QStringLiteral("Mountain rescue"));
    ASSERT_TRUE(d.proofOfCitizenship);
    EXPECT_EQ(d.proofOfCitizenship->toString(), QStringLiteral("IcaoImage(png, 32x48, 24 bytes)"));
    // The element is present but blank, and a blank text counts as absent.
    EXPECT_FALSE(d.custodyInformation);

    // Dropping the personal number keeps everything else.
    const IcaoPersonalDetails reduced = d.withoutPersonalNumber();
    EXPECT_FALSE(reduced.personalNumber);
    // The line does not contain the personal number, so it must match exactly; the telephone is
    // not in it either and is compared on its own.
    EXPECT_EQ(personalDetailsLine(reduced), personalDetailsLine(d));
    EXPECT_EQ(reduced.telephone, d.telephone);
}

TEST(PersonalDetails, NamesDatesAndListsFollowTheGroupRules)
{
    struct Case { const char* name; QByteArray elements; const char* line; };
    // Rows worth knowing: a run of fillers inside the secondary name becomes one space, and "<<CD"
    // gives an empty primary name, not a missing one. In "1985+714" the month "+7" is not taken as
    // 7, so the year alone is kept. Lists made of fillers alone are absent, yet other names are an
    // empty list when there are none. The byte CC is not valid UTF-8 on its own and is read as
    // Latin-1.
    const std::vector<Case> cases = {
        {"nothing but the tag list", {}, "none ; none ; [] ; none ; none ; none ; []"},
        {"secondary with fillers", ::tlv(0x5F0E, "AB<<CD<<<EF"), "\"AB\" ; \"CD EF\" ; [] ; none ; none ; none ; []"},
        {"primary alone", ::tlv(0x5F0E, "AB"), "\"AB\" ; none ; [] ; none ; none ; none ; []"},
        {"no primary", ::tlv(0x5F0E, "<<CD"), "\"\" ; \"CD\" ; [] ; none ; none ; none ; []"},
        {"nothing after <<", ::tlv(0x5F0E, "AB<CD<<"), "\"AB CD\" ; none ; [] ; none ; none ; none ; []"},
        {"blank name", ::tlv(0x5F0E, "   "), "none ; none ; [] ; none ; none ; none ; []"},
        {"other names in document order", ::tlv(0xA0, ::tlv(0x5F0F, "B")) + ::tlv(0x5F0F, "A<<") + ::tlv(0xA0, ::tlv(0x5F0F, "<C<D<")),
         "none ; none ; [B|A|C D] ; none ; none ; none ; []"},
        {"year only", ::tlv(0x5F2B, "19850000"), "none ; none ; [] ; 1985 ; none ; none ; []"},
        {"no such day", ::tlv(0x5F2B, "19850231"), "none ; none ; [] ; 1985-02 ; none ; none ; []"},
        {"no year", ::tlv(0x5F2B, "00000101"), "none ; none ; [] ; none ; none ; none ; []"},
        {"six digits", ::tlv(0x5F2B, "197408"), "none ; none ; [] ; none ; none ; none ; []"},
        {"packed date", ::tlv(0x5F2B, QByteArray::fromHex("19850714")), "none ; none ; [] ; 1985-07-14 ; none ; none ; []"},
        {"signed month", ::tlv(0x5F2B, "1985+714"), "none ; none ; [] ; 1985 ; none ; none ; []"},
        {"places trimmed", ::tlv(0x5F11, "CITY<REGION< COUNTRY"), "none ; none ; [] ; none ; [CITY|REGION|COUNTRY] ; none ; []"},
        {"only a filler", ::tlv(0x5F11, "<") + ::tlv(0x5F42, "<<") + ::tlv(0x5F17, "<"), "none ; none ; [] ; none ; none ; none ; []"},
        {"Latin-1 place", ::tlv(0x5F11, QByteArray("FORL\xCC", 5)), "none ; none ; [] ; none ; [FORL\u00CC] ; none ; []"},
        {"UTF-8 name", ::tlv(0x5F0E, "M\xC3\x9CLLER<<J\xC3\x96RG"), "\"M\u00DCLLER\" ; \"J\u00D6RG\" ; [] ; none ; none ; none ; []"},
    };
    // The expected lines are decoded as UTF-8, which the two rows with accented letters depend on.
    for (const Case& c : cases)
        EXPECT_EQ(personalDetailsLine(IcaoPersonalDetails::parse(personalDetailsOf(c.elements))), QString::fromUtf8(c.line)) << c.name;

    // Bytes after the group's element are not read.
    EXPECT_EQ(IcaoPersonalDetails::parse(personalDetailsOf(::tlv(0x5F0E, "AB")) + QByteArray::fromHex("FFFF01")).primaryIdentifier, QStringLiteral("AB"));

    struct Failure { const char* name; QByteArray bytes; const char* message; };
    // The third row announces 5 bytes for 5F10 and has 3. In the last row the lone 5F calls for a
    // second tag byte that is not there; a fault nested in A0 fails the whole group, although the
    // name before it was good.
    const std::vector<Failure> failures = {
        {"the tag of DG12", ::tlv(0x6C, ::tlv(0x5F0E, "AB")), "Not DG11"},
        {"empty file", {}, "Truncated TLV element"},
        {"element past the group", ::tlv(0x6B, ::tlv(0x5F0E, "AB") + QByteArray::fromHex("5F1005414243")), "TLV element runs past the end"},
        {"broken other name", ::tlv(0x6B, ::tlv(0x5F0E, "AB") + ::tlv(0xA0, QByteArray::fromHex("5F"))), "Truncated TLV element"},
    };
    for (const Failure& f : failures) EXPECT_EQ(moreGroupsFailure([&] { IcaoPersonalDetails::parse(f.bytes); }), f.message) << f.name;
}

TEST(DocumentDetails, ReadsTheIssuerRecordOfDG12)
{
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452") + QByteArray::fromHex("0000000A00000014");
    // The persons follow the pattern of DG11's other names: one direct 5F1A and one inside A0
    // after a count, both landing in the same list in document order. The empty 5F1B must leave
    // the endorsements absent. The time under 5F55 is seven bytes of packed digits.
    const QByteArray dg12 = ::tlv(0x6C, ::tlv(0x5C, QByteArray::fromHex("5F195F26")) + ::tlv(0x5F19, "  COMUNE DI BOLZANO ")
                                          + ::tlv(0x5F26, QByteArray::fromHex("20190312")) + ::tlv(0x5F1A, "ROSSI<<MARIO")
                                          + ::tlv(0xA0, ::tlv(0x02, QByteArray::fromHex("01")) + ::tlv(0x5F1A, "BIANCHI<LUCA")) + ::tlv(0x5F1B, "")
                                          + ::tlv(0x5F1D, png) + ::tlv(0x5F55, QByteArray::fromHex("20240230120000")) + ::tlv(0x5F56, "SN-42")
                                          + ::tlv(0x5F60, "skipped"));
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

    // Ten characters end after the hour; a time without minutes and seconds is not read at all,
    // and that is no error.
    EXPECT_FALSE(IcaoDocumentDetails::parse(::tlv(0x6C, ::tlv(0x5F55, "2024023012"))).personalizationTime);
    EXPECT_EQ(moreGroupsFailure([] { IcaoDocumentDetails::parse(::tlv(0x6B, {})); }), "Not DG12");
}

TEST(PersonsToNotify, EachPersonOfDG16)
{
    // Persons are told by their tag: A1 and A2 are read, while A0 and AA, just outside the range
    // of person tags, are passed over although they hold a name. The A2 person has nothing but an
    // empty telephone and still counts.
    const QByteArray dg16 = ::tlv(0x70, ::tlv(0x02, QByteArray::fromHex("02"))
                                          + ::tlv(0xA1, ::tlv(0x5F50, "20200101") + ::tlv(0x5F51, "ERIKSSON<<LARS") + ::tlv(0x5F52, " +39 0471 123 ")
                                                          + ::tlv(0x5F53, "VIA ROMA 1<39100 BOLZANO<"))
                                          + ::tlv(0xA0, ::tlv(0x5F51, "NOT A PERSON")) + ::tlv(0xA2, ::tlv(0x5F52, "")) + ::tlv(0xAA, ::tlv(0x5F51, "NOR THIS")));
    const QList<IcaoPersonToNotify> persons = parseDg16(dg16);
    ASSERT_EQ(persons.size(), 2);
    EXPECT_EQ(moreGroupsDate(persons[0].recordedOn), QStringLiteral("2020-01-01"));
    EXPECT_EQ(persons[0].name, QStringLiteral("ERIKSSON LARS"));
    EXPECT_EQ(persons[0].telephone, QStringLiteral("+39 0471 123"));
    EXPECT_EQ(persons[0].address, QStringList({QStringLiteral("VIA ROMA 1"), QStringLiteral("39100 BOLZANO")}));
    EXPECT_FALSE(persons[1].name);
    // Comparing an optional with QString() holds only if the optional has a value, so this asserts
    // a telephone that is present and empty. The name and the address, whose elements are missing,
    // have no value.
    EXPECT_EQ(persons[1].telephone, QString());
    EXPECT_FALSE(persons[1].address);
    EXPECT_EQ(moreGroupsFailure([] { parseDg16(::tlv(0x6C, {})); }), "Not DG16");
}

TEST(PersonsToNotify, ReachTheDocumentAndABadGroupIsOnlyAProblem)
{
    using namespace SimulatedChipFiles;
    const QByteArray dg16 = ::tlv(0x70, ::tlv(0xA1, ::tlv(0x5F51, "ERIKSSON<<LARS")));
    // The DG12 slot holds an element with DG11's tag 6B, so that parser refuses it, while DG16,
    // which comes later in the list, must still be read.
    const IcaoDocument d = IcaoDocument::fromFiles({}, {},
                                                   {{IcaoDataGroup::dg1, dg1(specimenMrz())}, {IcaoDataGroup::dg12, ::tlv(0x6B, {})}, {IcaoDataGroup::dg16, dg16}}, {});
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
    // Replaces one character, with line and position counted from 0, and leaves the check digits
    // as they were, so the change itself is what makes a check fail.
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
        // "<" as a check character stands for the digit 0 only.
        {"TD3 composite 0 written as <", changed(td3, 1, 43, QLatin1Char('<')), {}},
        {"TD3 expiry check 9 written as <", changed(td3, 1, 27, QLatin1Char('<')), {IcaoMrzField::expiryDate, IcaoMrzField::composite}},
    };
    for (const Case& c : cases) EXPECT_EQ(IcaoMrz::parse(c.text).failedChecks(), c.failed) << c.name;

    // An empty personal number with "<" as its check is not checked; a 12-character TD1 number
    // runs on into the optional field with its check digit last.
    const QString empty = QStringLiteral("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159<<<<<<<<<<<<<<<<");
    // Only the personal number is asserted, since the list need not be empty: the other fields
    // give a weighted sum of 478, so the composite would be 8, while the "<" in its place counts
    // as 0.
    EXPECT_FALSE(IcaoMrz::parse(empty).failedChecks().contains(IcaoMrzField::personalNumber));
    // The "<" after D23145890, where the check digit would stand, marks the overflow. "AB0" then
    // supplies the rest of the number, AB, and the check digit 0: the weighted sum of D23145890AB
    // is 310.
    const QString longNumber = QStringLiteral("I<UTOD23145890<AB0<<<<<<<<<<<<\n7408122F1204159UTO<<<<<<<<<<<0\nERIKSSON<<ANNA<MARIA<<<<<<<<<<");
    const IcaoMrz m = IcaoMrz::parse(longNumber);
    EXPECT_EQ(m.documentNumber(), QStringLiteral("D23145890AB"));
    EXPECT_FALSE(m.failedChecks().contains(IcaoMrzField::documentNumber)) << mrzCheckDigit(QStringLiteral("D23145890AB"));
    EXPECT_EQ(toString(IcaoMrzField::personalNumber), QStringLiteral("IcaoMrzField.personalNumber"));
}

/*
 * Checks reading an identity card from camera text in two ways. CheckedMrz accepts the
 * machine-readable lines when their check digits agree, while CardScan collects frames and
 * confirms a printed value once enough readings repeat it. The two meet in CardScan: checked lines
 * give the key in a single frame and replace a voted number. The day is fixed, so dates with
 * two-digit years read the same whenever the tests run.
 */
#include "personnel/card_scan.h"

#include <gtest/gtest.h>

namespace {

const QDate cardScanToday(2026, 6, 15);

// Three lines of 30 characters. The 8 after CA12345AB, the 4 after 800101 and the 2 after 310101
// are check digits, so changing a value here means working out its digit again.
const char* const cardScanMrz = "C<ITACA12345AB8<<<<<<<<<<<<<<<\n"
                                "8001014M3101012ITA<<<<<<<<<<<0\n"
                                "ROSSI<<MARIO<<<<<<<<<<<<<<<<<<\n";

} // namespace

TEST(CheckedMrz, CheckDigitsOfTheSpecimens)
{
    struct Case {
        const char* text;
        int digit;
    };
    // Weights 7, 3, 1 repeat over the characters, and the sum is taken modulo 10. For 740812: 49 +
    // 12 + 0 + 56 + 3 + 2 = 122, so 2. The filler counts 0, hence 0 for "<<<".
    const Case cases[] = {{"D23145890", 7}, {"740812", 2}, {"120415", 9}, {"L898902C3", 6},
                          {"ZE184226B<<<<<", 1}, {"", 0}, {"<<<", 0}};
    for (const auto& c : cases) EXPECT_EQ(CheckedMrz::checkDigit(QString::fromLatin1(c.text)), c.digit) << c.text;
}

TEST(CheckedMrz, FindsTheSpecimenCard)
{
    const auto mrz = CheckedMrz::find("I<UTOD231458907<<<<<<<<<<<<<<<\n"
                                      "7408122F1204159UTO<<<<<<<<<<<6\n"
                                      "ERIKSSON<<ANNA<MARIA<<<<<<<<<<",
                                      cardScanToday);
    ASSERT_TRUE(mrz);
    EXPECT_EQ(mrz->documentNumber, "D23145890");
    // The year 74 becomes 1974, since a birth cannot lie in the future, while the expiry year 12
    // becomes 2012.
    EXPECT_EQ(mrz->birthDate, "1974-08-12");
    EXPECT_EQ(mrz->expiryDate, "2012-04-15");
    EXPECT_EQ(mrz->sex.value_or(""), "F");
    EXPECT_EQ(mrz->surname, "Eriksson");
    EXPECT_EQ(mrz->givenNames, "Anna Maria");
}

TEST(CheckedMrz, RefusesWrongCheckDigitsAndRepairsNumbers)
{
    const auto none = [](const char* text) { return !CheckedMrz::find(QString::fromLatin1(text), cardScanToday); };
    EXPECT_TRUE(none("C<ITACA12345AB8<<<<<<<<<<<<<<<\n8001015M3101012ITA<<<<<<<<<<<0\n")); // birth check
    EXPECT_TRUE(none("C<ITACA12345AB8<<<<<<<<<<<<<<<\n8001014X3101012ITA<<<<<<<<<<<0\n")); // sex X
    EXPECT_TRUE(none("8001014M3101012ITA<<<<<<<<<<<0\nROSSI<<MARIO<<<<<<<<<<<<<<<<<<\n"));  // no first line

    // A 0 read for the O in the number's second place, and an O read for a 0 of the expiry.
    const auto mrz = CheckedMrz::find("C<ITAC012345AB0<<<<<<<<<<<<<<<\n"
                                      "8001014M31O1012ITA<<<<<<<<<<<0",
                                      cardScanToday);
    ASSERT_TRUE(mrz) << "C0 is repaired to CO";
    // With the 0 as read the weighted sum is 188, digit 8, but the line says 0. With an O it is
    // 260, digit 0, so the repair is accepted.
    EXPECT_EQ(mrz->documentNumber, "CO12345AB");
    EXPECT_EQ(mrz->expiryDate, "2031-01-01");
    // The name line is absent here, and that alone does not refuse the card.
    EXPECT_EQ(mrz->surname, "");
}

TEST(CardScan, VotesNeedThreeReadingsBeatingEveryRival)
{
    struct Case {
        std::vector<const char*> readings;
        int agreedAt; // 1-based frame, 0: never
        const char* value;
    };
    // In the second case the third 111111 arrives at frame 6 and beats the two 222222. In the
    // last, two readings are too few, and the empty frame adds no vote.
    const Case cases[] = {
        {{"111111", "111111", "111111"}, 3, "111111"},
        {{"111111", "222222", "222222", "111111", "333333", "111111"}, 6, "111111"},
        {{"111111", "222222", "333333", "444444", "111111", "222222", "111111"}, 7, "111111"},
        {{"111111", "111111", "", "222222"}, 0, ""},
    };
    for (const auto& c : cases) {
        CardScan scan(cardScanToday);
        int agreedAt = 0;
        for (size_t i = 0; i < c.readings.size(); ++i) {
            scan.add(QString::fromLatin1(c.readings[i]));
            if (!agreedAt && scan.confirmed().contains(CardField::can)) agreedAt = int(i) + 1;
        }
        EXPECT_EQ(agreedAt, c.agreedAt) << c.readings.size();
        EXPECT_EQ(scan.confirmed().value(CardField::can), QString::fromLatin1(c.value));
        EXPECT_EQ(scan.hasKey(), c.agreedAt > 0) << "a lone CAN ends the scan";
    }
}

TEST(CardScan, CheckedMrzSetsTheKeyAtOnce)
{
    CardScan scan(cardScanToday);
    // Three frames agree on number and surname, but without the dates there is still no key.
    for (int i = 0; i < 3; ++i) scan.add("N. DOCUMENTO XX99999XX\nCOGNOME VERDI");
    EXPECT_EQ(scan.confirmed().value(CardField::number), "XX99999XX");
    EXPECT_FALSE(scan.hasKey());
    scan.add(cardScanMrz);
    EXPECT_TRUE(scan.hasKey());
    const IdCardData d = scan.data();
    EXPECT_EQ(d.documentNumber.value_or(""), "CA12345AB"); // replaces the voted number
    EXPECT_EQ(d.birthDate.value_or(""), "1980-01-01");
    EXPECT_EQ(d.expiryDate.value_or(""), "2031-01-01");
    EXPECT_EQ(d.sex.value_or(""), "M");
    // The checked number replaced the voted one, yet ROSSI does not replace VERDI. The first name
    // had no votes, so it is taken from the checked lines.
    EXPECT_EQ(d.lastName, "Verdi") << "an agreed name stays";
    EXPECT_EQ(d.firstName, "Mario");
}

TEST(CardScan, EmptyScanAndUnnamedFrames)
{
    CardScan scan(cardScanToday);
    EXPECT_EQ(scan.data(), IdCardData{});
    // The date is confirmed through its printed label, while no frame names a first name, so that
    // field stays out.
    for (int i = 0; i < 5; ++i) scan.add("SCADENZA 01.01.2031");
    EXPECT_FALSE(scan.confirmed().contains(CardField::firstName));
    EXPECT_EQ(scan.confirmed().value(CardField::expiry), "2031-01-01");
    for (const CardField f : allCardFields) EXPECT_FALSE(label(f).isEmpty());
}

/*
 * Builds access keys from typed document numbers and CANs and compares the strings and bytes they
 * yield with exact values. Refused input goes through accessKeyRefusal, which hands back the
 * exception so that its field name, message and masked value can be checked.
 */
#include "eid_printers.h"
#include "icao_access_key.h"
#include "icao_mrz.h"

#include "apdu.h"
#include "eid_errors.h"

#include <gtest/gtest.h>

namespace {

// If make() does not throw, the runtime_error escapes into GoogleTest and fails the calling test,
// so accepted input cannot pass unnoticed.
EidArgumentError accessKeyRefusal(const std::function<void()>& make)
{
    try {
        make();
    } catch (const EidArgumentError& e) {
        return e;
    }
    throw std::runtime_error("accepted");
}

} // namespace

TEST(IcaoMrzKey, CleansTheNumberAndRefusesOtherCharactersWithoutShowingThem)
{
    const IcaoMrzKey key(QStringLiteral("ca 12345 ab"), PartialDate(1970, 1, 31), QDate(2031, 5, 2));
    EXPECT_EQ(key.documentNumber(), "CA12345AB");
    EXPECT_EQ(key.toString(), "IcaoAccessKey.mrz(hidden)");
    // Spaces are dropped before the check, so the blank entry is refused just like the empty one.
    for (const char* typed : {"CA-12345", "", "   ", "CA1234é"}) {
        const auto e = accessKeyRefusal([&] { IcaoMrzKey(QString::fromUtf8(typed), PartialDate(1970), QDate(2030, 1, 1)); });
        EXPECT_EQ(e.name(), "documentNumber");
        EXPECT_EQ(e.message(), "Letters, digits and < only");
        EXPECT_EQ(e.shownValue(), "…");
        EXPECT_EQ(QString::fromUtf8(e.what()).indexOf(QStringLiteral("12345")), -1);
    }
}

TEST(IcaoMrzKey, BuildsTheMrzInformationWithCheckDigits)
{
    // The worked example of ICAO Doc 9303 Part 11.
    const IcaoMrzKey icao(QStringLiteral("L898902C"), PartialDate(1969, 8, 6), QDate(1994, 6, 23));
    // Number padded to nine and its check digit 3, then 690806 with 1, then 940623 with 6.
    EXPECT_EQ(icao.information(), "L898902C<369080619406236");
    EXPECT_EQ(hexString(icao.bacSeed()), "239AB9CB282DAF66231DC5A4DF6BFBAE");
    // The secret is the whole 20-byte SHA-1 of the information; the BAC seed is its first 16
    // bytes.
    EXPECT_EQ(icao.paceSecret().size(), 20);
    EXPECT_EQ(icao.paceSecret().left(16), icao.bacSeed());

    const IcaoMrzKey shortNumber(QStringLiteral("AB1234"), PartialDate(1985), QDate(2030, 12, 1));
    EXPECT_EQ(shortNumber.information().left(10), QStringLiteral("AB1234<<<") + QString::number(mrzCheckDigit(QStringLiteral("AB1234<<<"))));
    EXPECT_EQ(shortNumber.information().mid(10, 6), "85<<<<");

    // Twelve characters get no padding, so the check digit moves to index 12 and the birth date to
    // 13.
    const IcaoMrzKey longNumber(QStringLiteral("ABC123456789"), PartialDate(1985, 3), QDate(2030, 12, 1));
    EXPECT_EQ(longNumber.information().left(13), QStringLiteral("ABC123456789") + QString::number(mrzCheckDigit(QStringLiteral("ABC123456789"))));
    EXPECT_EQ(longNumber.information().mid(13, 6), "8503<<");
}

TEST(IcaoCanKey, KeepsDigitsOnly)
{
    EXPECT_EQ(IcaoCanKey(QStringLiteral("123 456")).can(), "123456");
    EXPECT_EQ(IcaoCanKey(QStringLiteral("123456")).password(), QByteArray("123456"));
    EXPECT_EQ(IcaoCanKey(QStringLiteral("123456")).toString(), "IcaoAccessKey.can(hidden)");
    for (const char* typed : {"12345A", "", "12 3-4"}) {
        const auto e = accessKeyRefusal([&] { IcaoCanKey(QString::fromLatin1(typed)); });
        EXPECT_EQ(e.name(), "can");
        EXPECT_EQ(e.message(), "Digits only");
        EXPECT_EQ(e.shownValue(), "…");
    }
}

TEST(Mrz, ComputesCheckDigitsAndDateFields)
{
    // Weights 7, 3, 1 repeat: 35+6+0+49+6+7 = 103, and 103 mod 10 is 3.
    EXPECT_EQ(mrzCheckDigit(QStringLiteral("520727")), 3);
    EXPECT_EQ(mrzCheckDigit(QStringLiteral("L898902C<")), 3);
    EXPECT_EQ(mrzCheckDigit(QString()), 0);
    EXPECT_EQ(mrzDate(PartialDate(1985)), "85<<<<");
    EXPECT_EQ(mrzDate(PartialDate(2001, 2, 3)), "010203");
}

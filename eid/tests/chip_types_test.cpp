/*
 * Checks the value types and byte helpers on their own, without a channel or a chip. Dates are
 * tested for calendar rules, order and printing, the chip enums and exceptions for their numbers
 * and texts, and EidBytes for its treatment of unequal lengths.
 */
#include "eid_bytes.h"
#include "icao_types.h"
#include "partial_date.h"
#include "eid_printers.h"

#include <gtest/gtest.h>

#include <set>

TEST(PartialDate, ValidatesAgainstTheCalendar)
{
    // 2024 is a leap year as a multiple of 4 and 2000 as a multiple of 400, while 1900 below is a
    // multiple of 100 only and has no 29 February.
    EXPECT_NO_THROW(PartialDate(2024, 2, 29));
    EXPECT_NO_THROW(PartialDate(2000, 2, 29));
    EXPECT_NO_THROW(PartialDate(1970, 12, 31));
    struct Bad { int y; std::optional<int> m; std::optional<int> d; const char* name; };
    const std::vector<Bad> bad = {
        {2023, 2, 29, "day"}, {1900, 2, 29, "day"}, {2024, 4, 31, "day"}, {2024, 1, 0, "day"},
        {2024, 0, {}, "month"}, {2024, 13, {}, "month"},
    };
    for (const Bad& b : bad) {
        try {
            PartialDate(b.y, b.m, b.d);
            ADD_FAILURE() << b.y;
        } catch (const EidRangeError& e) {
            EXPECT_EQ(e.name(), b.name);
        }
    }
    try {
        // A day without a month is a wrong combination, not a value out of range, hence the
        // different exception type.
        PartialDate(2024, {}, 3);
        FAIL();
    } catch (const EidArgumentError& e) {
        EXPECT_EQ(e.name(), "day");
        EXPECT_EQ(e.message(), "A day needs a month");
    }
}

TEST(PartialDate, SortsPartialDatesFirstAndPrintsWhatIsKnown)
{
    // A missing month or day sorts before every given one, so 1970 comes before 1970-01-01 but
    // still after all of 1969.
    EXPECT_LT(PartialDate(1970).compareTo(PartialDate(1970, 1, 1)), 0);
    EXPECT_LT(PartialDate(1970, 5).compareTo(PartialDate(1970, 5, 1)), 0);
    EXPECT_GT(PartialDate(1971).compareTo(PartialDate(1970, 12, 31)), 0);
    EXPECT_EQ(PartialDate(1970, 5).compareTo(PartialDate(1970, 5)), 0);
    EXPECT_EQ(PartialDate(1970, 5), PartialDate(1970, 5));
    // Equality includes the precision: May 1970 is not the first of May 1970.
    EXPECT_NE(PartialDate(1970, 5), PartialDate(1970, 5, 1));
    EXPECT_EQ(PartialDate(1970).toString(), "1970");
    EXPECT_EQ(PartialDate(5).toString(), "0005");
    EXPECT_EQ(PartialDate(1969, 8).toString(), "1969-08");
    EXPECT_EQ(PartialDate(2001, 2, 3).toString(), "2001-02-03");
    EXPECT_EQ(toString(Sex::female), "Sex.female");
}

TEST(ChipTypes, NumberFilesAndPrintFailures)
{
    // The file identifier is 0x0100 plus the group number, so group 16 gives 0x0110.
    EXPECT_EQ(fileId(IcaoDataGroup::dg1), 0x0101);
    EXPECT_EQ(fileId(IcaoDataGroup::dg16), 0x0110);
    EXPECT_EQ(dataGroupOf(11), IcaoDataGroup::dg11);
    EXPECT_FALSE(dataGroupOf(0));
    EXPECT_FALSE(dataGroupOf(17));
    EXPECT_EQ(toString(IcaoDataGroup::dg2), "IcaoDataGroup.dg2");
    EXPECT_EQ(toString(IcaoAccessProtocol::pace), "IcaoAccessProtocol.pace");
    EXPECT_EQ(toString(IcaoAccessFailure::wrongKey), "IcaoAccessFailure.wrongKey");
    EXPECT_EQ(IcaoAccessException(IcaoAccessFailure::wrongKey, QStringLiteral("No"), 0x63c2).toString(),
              "IcaoAccessException: No (63C2)");
    EXPECT_EQ(IcaoAccessException(IcaoAccessFailure::unsupported, QStringLiteral("No")).toString(), "IcaoAccessException: No");
    EXPECT_EQ(IcaoSecureMessagingException(QStringLiteral("MAC")).toString(), "IcaoSecureMessagingException: MAC");
}

TEST(EidBytes, CombineAndCompareBytes)
{
    using namespace EidBytes;
    EXPECT_EQ(concat({QByteArray("ab"), QByteArray(), QByteArray("c")}), QByteArray("abc"));
    // The result has the length of the first operand: 0F^FF is F0, F0^0F is FF, and the third byte
    // is ignored. A second operand that is too short throws.
    EXPECT_EQ(xorBytes(QByteArray::fromHex("0FF0"), QByteArray::fromHex("FF0F00")), QByteArray::fromHex("F0FF"));
    EXPECT_THROW(xorBytes(QByteArray("abc"), QByteArray("ab")), EidArgumentError);
    EXPECT_TRUE(sameBytes(QByteArray("abc"), QByteArray("abc")));
    EXPECT_FALSE(sameBytes(QByteArray("xbc"), QByteArray("abc")));
    EXPECT_FALSE(sameBytes(QByteArray("abc"), QByteArray("abcd")));
    EXPECT_TRUE(sameBytes(QByteArray(), QByteArray()));
    EXPECT_EQ(randomBytes(32).size(), 32);
    std::set<QByteArray> seen;
    // Repeats among twenty 16-byte draws are practically impossible, so a smaller set means the
    // source repeats itself.
    for (int i = 0; i < 20; ++i) seen.insert(randomBytes(16));
    EXPECT_EQ(seen.size(), 20u);
}

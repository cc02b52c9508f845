#include "model/checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Store files keep these sums: they must come out the same in every version, on every
// machine, for texts shorter and longer than one round of the four lanes.
TEST(Checksum, GivesThePublishedSumsOfKnownTexts)
{
    EXPECT_EQ(Checksum::of(""), 0xEF46DB3751D8E999ull);
    EXPECT_EQ(Checksum::of("a"), 0xD24EC4F1A98C6E5Bull);
    EXPECT_EQ(Checksum::of("abc"), 0x44BC2CF5AD770999ull);
    EXPECT_EQ(Checksum::of("Nobody inspects the spammish repetition"), 0xFBCEA83C8A378BF1ull);
}

// A change of any one byte shows, wherever it lies (the lanes, the 8- and 4-byte tail, the
// last bytes), and so does a text cut short by one byte.
TEST(Checksum, TellsAChangeOfAnyByteAndALengthApart)
{
    std::string text;
    for (int i = 0; i < 71; ++i) text += static_cast<char>('a' + i % 26);
    const std::uint64_t sum = Checksum::of(text);
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::string changed = text;
        changed[at] ^= 0x01;
        EXPECT_NE(Checksum::of(changed), sum) << at;
    }
    EXPECT_NE(Checksum::of(std::string_view(text).substr(0, text.size() - 1)), sum);
}

} // namespace

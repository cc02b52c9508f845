/*
 * Runs CardChannel and the Iso7816Commands helpers against a ScriptedTransport, which plays back
 * prepared answers and records the bytes of each command in sent. A test fills answers or
 * responder first, then sends, then compares the recorded commands and the result with hex
 * strings. Awaited calls go through eidAwait when they should succeed and through eidFailure plus
 * channelFailure when the exception itself is to be inspected.
 */
#include "card_channel.h"
#include "eid_printers.h"
#include "eid_testing.h"

#include <gtest/gtest.h>

namespace {

QString channelSentHex(const ScriptedTransport& t, size_t i) { return hexString(t.sent.at(i)); }

// Rethrows the stored exception so that its type can be matched, and returns a copy of it. An
// exception of another type is not caught here and fails the calling test; a null pointer ends in
// the runtime_error.
template <typename E>
E channelFailure(std::exception_ptr error)
{
    try {
        if (error) std::rethrow_exception(error);
    } catch (const E& e) {
        return e;
    }
    throw std::runtime_error("not the expected failure");
}

} // namespace

TEST(CardChannel, ResendsOnceWithTheLengthTheCardAsksFor)
{
    // 6C00 asks for 256 bytes, written as 00.
    for (const auto& [first, resent] : {std::pair{"6C10", "00B0000010"}, {"6C00", "00B0000000"}}) {
        ScriptedTransport t;
        // The second 6C20 would invite another resend, so exactly two recorded commands show that
        // the channel corrects the length only once. The command first asks for 8 bytes, and after
        // 6C10 its last byte becomes 10.
        t.answers = {eidHex(first), eidHex("6C20")};
        CardChannel channel(&t);
        const ResponseApdu answer = eidAwait(channel.send(CommandApdu(0x00, 0xB0, 0, 0, {}, 8)));
        EXPECT_EQ(answer.sw(), 0x6C20) << "a second 6Cxx goes back to the caller";
        ASSERT_EQ(t.sent.size(), 2u) << first;
        EXPECT_EQ(channelSentHex(t, 1), resent) << first;
    }
}

TEST(CardChannel, JoinsChainedAnswers)
{
    ScriptedTransport t;
    // 61xx announces more data: AA comes with 61FF, so FF bytes are requested next, and BB comes
    // with 6100. CC ends the chain with 9000, the only status word the caller sees.
    t.answers = {eidHex("AA61FF"), eidHex("BB6100"), eidHex("CC9000")};
    CardChannel channel(&t);
    const ResponseApdu answer = eidAwait(channel.send(CommandApdu(0x00, 0xB0, 0, 0, {}, 8)));
    EXPECT_EQ(answer.data(), eidHex("AABBCC"));
    EXPECT_EQ(answer.sw(), 0x9000);
    ASSERT_EQ(t.sent.size(), 3u);
    EXPECT_EQ(channelSentHex(t, 1), "00C00000FF");
    EXPECT_EQ(channelSentHex(t, 2), "00C0000000"); // SW2 00 asks for 256
}

TEST(CardChannel, GivesUpAfterSixtyFourGetResponses)
{
    ScriptedTransport t;
    // Every command gets one data byte and another 6110, so the chain has no end of its own and
    // only the channel's limit stops it.
    t.responder = [](const QByteArray&) { return eidHex("016110"); };
    CardChannel channel(&t);
    const auto e = channelFailure<CardException>(eidFailure(channel.send(CommandApdu(0x00, 0x20, 0, 0x80, eidHex("31323334")))));
    EXPECT_EQ(t.sent.size(), 1u + 64u);
    // The header 00200080 and the length 04 stay readable, while the four data bytes 31323334 must
    // not show up in the error text.
    EXPECT_EQ(e.operation(), "GET RESPONSE after 0020008004 (redacted)");
    EXPECT_EQ(e.sw(), 0x6110);
}

TEST(CardChannel, ExpectTurnsRefusalsIntoCardExceptions)
{
    ScriptedTransport t;
    // The first answer splits into the data 0102, which is all that expect returns, and the status
    // 9000.
    t.answers = {eidHex("01029000"), eidHex("6A82")};
    CardChannel channel(&t);
    EXPECT_EQ(eidAwait(channel.expect(CommandApdu(0, 0xB0, 0, 0, {}, 2), QStringLiteral("READ"))), eidHex("0102"));
    const auto e = channelFailure<CardException>(
        eidFailure(channel.expect(CommandApdu(0, 0xA4, 2, 0x0C, eidHex("0101")), QStringLiteral("SELECT FILE 0101"))));
    EXPECT_EQ(e.toString(), "CardException: SELECT FILE 0101 returned 6A82, file or application not found");
    // A status word without a known explanation prints as bare hex, with no trailing comma.
    EXPECT_EQ(CardException(QStringLiteral("SELECT FILE 0101"), 0x6F00).toString(), "CardException: SELECT FILE 0101 returned 6F00");
}

TEST(CardChannel, ReportsEveryExchangeToItsObserverAndPassesTransportFailures)
{
    ScriptedTransport t;
    // Only one answer is scripted, so the second command fails inside the transport.
    t.answers = {eidHex("9000")};
    std::vector<QString> seen;
    // The observer holds a reference to seen, which is therefore declared before the channel and
    // outlives it.
    CardChannel channel(&t, [&](const ApduExchange& x) { seen.push_back(x.toString()); });
    eidAwait(channel.send(CommandApdu(0, 0xA4, 0, 0x0C)));
    const auto e = channelFailure<CardTransportException>(eidFailure(channel.send(CommandApdu(0, 0xB0, 0, 0, {}, 1))));
    EXPECT_EQ(e.message(), "No answer scripted");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], ">> 00A4000C  << 9000");
    EXPECT_EQ(seen[1], ">> 00B0000001  << failed: No answer scripted");
}

TEST(CardChannel, RefusesAnswersWithoutAStatusWord)
{
    ScriptedTransport t;
    t.answers = {eidHex("90")};
    CardChannel channel(&t);
    const auto e = channelFailure<FormatError>(eidFailure(channel.send(CommandApdu(0, 0xB0, 0, 0, {}, 1))));
    EXPECT_EQ(e.message(), "A response carries at least two status bytes");
}

TEST(CardTransportException, ShowsItsCause)
{
    EXPECT_EQ(CardTransportException(QStringLiteral("NFC failed")).toString(), "CardTransportException: NFC failed");
    const CardTransportException e(QStringLiteral("No document came"),
                                   std::make_exception_ptr(CardException(QStringLiteral("X"), 0x6700)));
    EXPECT_EQ(e.toString(), "CardTransportException: No document came (CardException: X returned 6700, wrong length)");
}

TEST(ReadBinary, PicksTheInstructionByOffset)
{
    struct Case { int offset; int length; const char* command; };
    // Up to 32767 the offset fits the 15 bits that B0 leaves in P1 and P2. From 32768 on, B1
    // carries it in object 54, and the requested length grows by the header of the answering tag
    // 53: 100 becomes 102 (66), 200 becomes 203 (CB) because its length needs the 81 form, and 256
    // becomes 260 (0104).
    const std::vector<Case> cases = {
        {0, 8, "00B0000008"},
        {32767, 223, "00B07FFFDF"},
        {32768, 100, "00B10000045402800066"},
        {32768, 200, "00B100000454028000CB"},
        {32768, 208, "00B100000454028000D3"},
        {65536, 208, "00B10000055403010000D3"},
        {70000, 256, "00B1000000000554030111700104"},
    };
    for (const Case& c : cases) {
        ScriptedTransport t;
        t.answers = {eidHex("9000")};
        CardChannel channel(&t);
        eidAwait(Iso7816Commands::readBinary(channel, c.offset, c.length));
        EXPECT_EQ(channelSentHex(t, 0), QString::fromLatin1(c.command)) << c.offset << " " << c.length;
    }
}

TEST(ReadBinary, UnwrapsTheAnswersOfTheOddInstruction)
{
    // left(8) cuts off the status word 9000 and leaves 53 81 05 with its five value bytes.
    EXPECT_EQ(Iso7816Commands::unwrapB1(eidHex("53810501020304059000").left(8)), eidHex("0102030405"));
    EXPECT_EQ(Iso7816Commands::unwrapB1(eidHex("5303AABBCC")), eidHex("AABBCC"));
    EXPECT_EQ(Iso7816Commands::unwrapB1(eidHex("53820003010203")), eidHex("010203"));
    EXPECT_EQ(Iso7816Commands::unwrapB1({}), QByteArray());
    struct Bad { const char* answer; const char* message; };
    // A length form 80 or 84 is refused, and 538201 lacks the second of its two length bytes. 83
    // is a readable form, but FFFFFF then claims far more than the one byte present.
    const std::vector<Bad> bad = {
        {"54020102", "READ BINARY B1 did not answer with tag 53"},
        {"53", "READ BINARY B1 did not answer with tag 53"},
        {"5380", "Unsupported length in tag 53"},
        {"538401000000AA", "Unsupported length in tag 53"},
        {"538201", "Unsupported length in tag 53"},
        {"5305AABB", "Tag 53 runs past the answer"},
        {"5383FFFFFFAA", "Tag 53 runs past the answer"},
    };
    for (const Bad& b : bad) {
        try {
            Iso7816Commands::unwrapB1(eidHex(b.answer));
            ADD_FAILURE() << b.answer;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), b.message) << b.answer;
            EXPECT_EQ(e.source(), eidHex(b.answer));
        }
    }
}

TEST(ReadBinary, FailsOnRefusalsAndOffsetsOutOfRange)
{
    ScriptedTransport t;
    t.answers = {eidHex("6B00")};
    CardChannel channel(&t);
    const auto e = channelFailure<CardException>(eidFailure(Iso7816Commands::readBinary(channel, 40000, 10)));
    EXPECT_EQ(e.operation(), "READ BINARY at 40000");
    // 16777216 needs a fourth offset byte. The only scripted answer is already used up, so a
    // command that reached the transport would fail with a missing answer instead of
    // EidRangeError.
    EXPECT_THROW(eidAwait(Iso7816Commands::readBinary(channel, 16777216, 1)), EidRangeError);
    EXPECT_THROW(eidAwait(Iso7816Commands::readBinary(channel, -1, 1)), EidRangeError);
}

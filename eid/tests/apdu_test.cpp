/*
 * Checks the command and response units and the exchange record against literal hexadecimal
 * strings. Range, encoding, round trip and refusal cases cover the commands; the remaining tests
 * cover the split of a response and the removal of PIN data from texts and records. Two helpers
 * turn an expected exception into a string, so that each case fits on one line.
 */
#include "apdu.h"
#include "card_channel.h"
#include "eid_printers.h"
#include "eid_testing.h"

#include <gtest/gtest.h>

namespace {

// Only EidRangeError is turned into a name; another exception escapes and fails the test.
QString apduRangeName(const std::function<void()>& make)
{
    try {
        make();
    } catch (const EidRangeError& e) {
        return e.name();
    }
    return QStringLiteral("(none)");
}

QString apduParseFailure(const char* hex)
{
    try {
        CommandApdu::parse(eidHex(hex));
    } catch (const FormatError& e) {
        // The error must also carry the complete input, not just the part where parsing stopped.
        EXPECT_EQ(e.source(), eidHex(hex));
        return e.message();
    }
    return QStringLiteral("(parsed)");
}

} // namespace

TEST(CommandApdu, RefusesFieldsOutOfRangeNamingTheArgument)
{
    EXPECT_EQ(apduRangeName([] { CommandApdu(256, 0, 0, 0); }), "cla");
    EXPECT_EQ(apduRangeName([] { CommandApdu(0, -1, 0, 0); }), "ins");
    EXPECT_EQ(apduRangeName([] { CommandApdu(0, 0, 300, 0); }), "p1");
    EXPECT_EQ(apduRangeName([] { CommandApdu(0, 0, 0, 256); }), "p2");
    EXPECT_EQ(apduRangeName([] { CommandApdu(0, 0, 0, 0, QByteArray(65536, 'x')); }), "data.length");
    EXPECT_EQ(apduRangeName([] { CommandApdu(0, 0, 0, 0, {}, 0); }), "le");
    EXPECT_EQ(apduRangeName([] { CommandApdu(0, 0, 0, 0, {}, 65537); }), "le");
    // The largest data length and the largest Le are accepted together.
    EXPECT_EQ(apduRangeName([] { CommandApdu(0, 0, 0, 0, QByteArray(65535, 'x'), 65536); }), "(none)");
}

TEST(CommandApdu, EncodesShortAndExtendedForms)
{
    struct Case { CommandApdu command; const char* hex; };
    const QByteArray ten(10, '\x11');
    const std::vector<Case> cases = {
        {CommandApdu(0x00, 0xA4, 0x02, 0x0C), "00A4020C"},
        {CommandApdu(0x00, 0xA4, 0x02, 0x0C, eidHex("0101")), "00A4020C020101"},
        {CommandApdu(0x00, 0xB0, 0x00, 0x00, {}, 8), "00B0000008"},
        // 256 is the short form's 00.
        {CommandApdu(0x00, 0xB0, 0x00, 0x00, ten, 256), "00B000000A1111111111111111111100"},
        {CommandApdu(0x00, 0xB0, 0x00, 0x00, ten, 257), "00B0000000000A111111111111111111110101"},
        {CommandApdu(0x00, 0xB0, 0x00, 0x00, {}, 65536), "00B00000000000"},
        {CommandApdu(0x00, 0xB0, 0x00, 0x00, {}, 300), "00B0000000012C"},
    };
    for (const Case& c : cases) EXPECT_EQ(hexString(c.command.toBytes()), QString::fromLatin1(c.hex));

    // 256 data bytes are one more than a single Lc byte can state, so the length becomes 00 01 00:
    // four header bytes and three length bytes precede the data.
    const QByteArray bytes = CommandApdu(0x00, 0xD6, 0, 0, QByteArray(256, '\x22')).toBytes();
    EXPECT_EQ(hexString(bytes.left(7)), "00D60000000100");
    EXPECT_EQ(bytes.size(), 7 + 256);
}

TEST(CommandApdu, ParsesBackWhatItEncodes)
{
    const std::vector<CommandApdu> commands = {
        CommandApdu(0x00, 0xA4, 0x04, 0x0C),
        CommandApdu(0x00, 0xB0, 0x00, 0x00, {}, 1),
        CommandApdu(0x00, 0xB0, 0x00, 0x00, {}, 256),
        CommandApdu(0x0C, 0xA4, 0x02, 0x0C, eidHex("0101")),
        CommandApdu(0x0C, 0xA4, 0x02, 0x0C, eidHex("0101"), 256),
        CommandApdu(0x00, 0xB0, 0x00, 0x00, {}, 257),
        CommandApdu(0x00, 0xB0, 0x00, 0x00, {}, 65536),
        CommandApdu(0x00, 0xD6, 0x00, 0x00, QByteArray(300, '\x01')),
        CommandApdu(0x00, 0xD6, 0x00, 0x00, QByteArray(300, '\x01'), 65536),
        CommandApdu(0x00, 0xD6, 0x00, 0x00, QByteArray(3, '\x01'), 1000),
    };
    // Equality covers every field, including whether Le is present, so a command without Le must
    // not come back with one.
    for (const CommandApdu& c : commands) EXPECT_EQ(CommandApdu::parse(c.toBytes()), c) << c.toString().toStdString();
}

TEST(CommandApdu, RefusesBytesThatEncodeNoCommand)
{
    EXPECT_EQ(apduParseFailure("00A402"), "A command has a four byte header");
    // A leading 00 with more bytes behind it announces a two-byte length, of which only one byte
    // is there.
    EXPECT_EQ(apduParseFailure("00A4020C0001"), "Truncated length field");
    // An extended Lc of zero cannot be followed by data.
    EXPECT_EQ(apduParseFailure("00A4020C000000AA"), "Lc does not match the length");
    EXPECT_EQ(apduParseFailure("00A4020C000003AABB"), "Lc does not match the length");
    // One data byte leaves three over, while an extended Le takes two.
    EXPECT_EQ(apduParseFailure("00A4020C000001AABBCCDD"), "Lc does not match the length");
    EXPECT_EQ(apduParseFailure("00A4020C03AABB"), "Lc does not match the length");
    // One data byte leaves two over, while a short Le takes one.
    EXPECT_EQ(apduParseFailure("00A4020C01AABBCC"), "Lc does not match the length");
}

TEST(CommandApdu, KeepsTheDataOfSecretInstructionsOutOfItsText)
{
    EXPECT_EQ(CommandApdu(0x00, 0x20, 0x00, 0x80, eidHex("31323334")).toString(), "0020008004 (redacted)");
    // 300 is 012C, so the text shows the extended length field 00012C and stops before the data.
    EXPECT_EQ(CommandApdu(0x00, 0x2C, 0x00, 0x80, QByteArray(300, '1')).toString(), "002C008000012C (redacted)");
    // Le is left out together with the data.
    EXPECT_EQ(CommandApdu(0x00, 0x24, 0x00, 0x80, eidHex("31"), 4).toString(), "0024008001 (redacted)");
    // Without data there is nothing to hide, so the mark is absent even for a secret instruction.
    EXPECT_EQ(CommandApdu(0x00, 0x20, 0x00, 0x80).toString(), "00200080");
    EXPECT_EQ(CommandApdu(0x00, 0xA4, 0x02, 0x0C, eidHex("0101")).toString(), "00A4020C020101");
    EXPECT_TRUE(isSecretInstruction(0x20));
    EXPECT_FALSE(isSecretInstruction(0x22));
}

TEST(ResponseApdu, SplitsDataAndStatusWord)
{
    const ResponseApdu bare(eidHex("9000"));
    EXPECT_TRUE(bare.data().isEmpty());
    EXPECT_EQ(bare.sw(), 0x9000);
    EXPECT_EQ(bare.toString(), "9000");
    const ResponseApdu full(eidHex("0A0B6282"));
    EXPECT_EQ(full.data(), eidHex("0A0B"));
    EXPECT_EQ(full.sw(), 0x6282);
    EXPECT_EQ(full.toString(), "0A0B 6282");

    try {
        ResponseApdu{eidHex("90")};
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), "A response carries at least two status bytes");
        // The source is kept as hexadecimal text here, not as bytes.
        EXPECT_EQ(e.sourceText(), "90");
        EXPECT_EQ(e.toString(), "FormatError: A response carries at least two status bytes");
    }
}

TEST(ApduExchange, RecordsCommandsWithoutTheirSecrets)
{
    const ApduExchange verify(eidHex("00200080043132333400"), eidHex("9000"));
    EXPECT_TRUE(verify.redacted());
    // The record ends after Lc: the four PIN bytes and the trailing Le are both gone.
    EXPECT_EQ(verify.command(), eidHex("0020008004"));
    EXPECT_EQ(verify.toString(), ">> 0020008004 (redacted)  << 9000");

    const ApduExchange extended(eidHex("002000800000043132333400"), eidHex("6982"));
    // In the extended form the cut comes after the three length bytes 00 00 04.
    EXPECT_EQ(extended.command(), eidHex("00200080000004"));

    // The 7-byte extended form without data has nothing to hide.
    const ApduExchange bareExtended(eidHex("00200080000100"), eidHex("9000"));
    EXPECT_FALSE(bareExtended.redacted());
    EXPECT_EQ(bareExtended.command(), eidHex("00200080000100"));

    const ApduExchange failed(eidHex("00B0000008"), CardTransportException(QStringLiteral("The document did not answer")));
    EXPECT_FALSE(failed.response());
    // The record shows the bare message of the failure, without the type name that its own text
    // form starts with.
    EXPECT_EQ(failed.toString(), ">> 00B0000008  << failed: The document did not answer");
}

/*
 * Checks basic access control and secure messaging against a transport that plays back scripted
 * chip answers and records the commands sent. Fixed nonces replace the random source, so the
 * commands can be compared byte for byte with the worked example. The failure tests compare the
 * exact message, which tells them which check refused. Several tests follow the send counter,
 * which rises once for a command and once for its protected answer.
 */
#include "basic_access_control.h"
#include "secure_messaging.h"

#include "eid_testing.h"
#include "icao_access_key.h"
#include "icao_types.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

QByteArray smHex(const char* hex) { return QByteArray::fromHex(hex); }

// The document of the worked example: L898902C<, born 1969-08-06, expiring 1994-06-23.
const IcaoMrzKey smExampleKey(QStringLiteral("L898902C<"), PartialDate(1969, 8, 6), QDate(1994, 6, 23));

// Hands out the example's terminal nonces in place of random bytes.
EidRandomSource smFixedRandom(std::deque<QByteArray> values)
{
    // The queue is shared so that copies of the function draw from one sequence. Values must stand
    // in the order they are asked for, the 8-byte nonce before the 16-byte key half, and must
    // suffice for all requests, since front on an empty deque is undefined.
    auto queue = std::make_shared<std::deque<QByteArray>>(std::move(values));
    return [queue](int n) {
        QByteArray next = queue->front();
        queue->pop_front();
        EXPECT_EQ(next.size(), n);
        return next;
    };
}

// raw points at the transport inside the same object, so the struct is filled in place by
// reference; the raw of a copy would still point at the old transport.
struct SmExample
{
    ScriptedTransport transport;
    CardChannel raw{&transport};
    std::unique_ptr<SecureMessaging> sm;
};

// Basic access control of the worked example, up to its session.
void smRunExampleBac(SmExample& ex)
{
    // The first answer is the chip's 8-byte nonce, the second its 32-byte cryptogram with an
    // 8-byte MAC, both followed by status 9000.
    ex.transport.answers = {smHex("4608F919887022129000"),
                            smHex("46B9342A41396CD7386BF5803104D7CEDC122B9132139BAF2EEDC94EE178534F2F2D235D074D74499000")};
    ex.sm = eidAwait(performBac(ex.raw, smExampleKey, smFixedRandom({smHex("781723860C06C226"), smHex("0B795240CB7049B01C19B33E32804F0B")})));
}

SecureMessaging smSession(CardChannel* raw, SymmetricCipher cipher, QByteArray ssc = {})
{
    // No counter given means one block of zeros: 8 bytes for triple DES, 16 for AES.
    if (ssc.isEmpty()) ssc = QByteArray(cipher.blockSize(), '\0');
    return SecureMessaging(raw, cipher, QByteArray(cipher.keyLength(), '\x21'), QByteArray(cipher.keyLength(), '\x43'), ssc);
}

// Turns only secure messaging failures into their message; another exception escapes and fails the
// test.
template <typename F>
QString smFailure(F f)
{
    try {
        f();
    } catch (const IcaoSecureMessagingException& e) {
        return e.message();
    }
    return QStringLiteral("no failure");
}

} // namespace

TEST(BasicAccessControl, ReproducesTheWorkedExampleAndItsSecureMessaging)
{
    EXPECT_EQ(smExampleKey.information(), QStringLiteral("L898902C<369080619406236"));
    EXPECT_EQ(smExampleKey.bacSeed(), smHex("239AB9CB282DAF66231DC5A4DF6BFBAE"));
    SmExample ex;
    smRunExampleBac(ex);
    ASSERT_EQ(ex.transport.sent.size(), 2u);
    EXPECT_EQ(ex.transport.sent[0], smHex("0084000008"));
    EXPECT_EQ(ex.transport.sent[1], smHex("008200002872C29C2371CC9BDB65B779B8E8D37B29ECC154AA56A8799FAE2F498F76ED92F25F1448EEA8AD90A728"));
    EXPECT_EQ(ex.sm->ssc(), smHex("887022120C06C226"));
    EXPECT_EQ(ex.sm->cipher(), SymmetricCipher(SymmetricCipher::tripleDes));

    // SELECT EF.COM, then READ BINARY of its first four bytes and of the rest, as in the example.
    ex.transport.answers = {smHex("990290008E08FA855A5D4C50A8ED9000"), smHex("8709019FF0EC34F9922651990290008E08AD55CC17140B2DED9000"),
                            smHex("871901FB9235F4E4037F2327DCC8964F1F9B8C30F42C8E2FFF224A990290008E08C8B2787EAEA07D749000")};
    EXPECT_EQ(eidAwait(ex.sm->transmit(smHex("00A4020C02011E"))), smHex("9000"));
    EXPECT_EQ(eidAwait(ex.sm->transmit(smHex("00B0000004"))), smHex("60145F019000"));
    // Le 12 is 18 bytes, which padding brings to 24; with the indicator byte the chip's 87 object
    // holds 25, or hex 19.
    EXPECT_EQ(eidAwait(ex.sm->transmit(smHex("00B0000412"))), smHex("04303130365F36063034303030305C0261759000"));
    ASSERT_EQ(ex.transport.sent.size(), 5u);
    // Lc 15 is 21 bytes: 11 for the 87 object with one enciphered block and 10 for the MAC object.
    // The reads below send no data but a 3-byte 97 object, which makes 13.
    EXPECT_EQ(ex.transport.sent[2], smHex("0CA4020C158709016375432908C044F68E08BF8B92D635FF24F800"));
    EXPECT_EQ(ex.transport.sent[3], smHex("0CB000000D9701048E08ED6705417E96BA5500"));
    EXPECT_EQ(ex.transport.sent[4], smHex("0CB000040D9701128E082EA28A70F3C7B53500"));
    // Three exchanges add 6 to the starting value: C226 becomes C22C.
    EXPECT_EQ(ex.sm->ssc(), smHex("887022120C06C22C"));
}

TEST(BasicAccessControl, RefusesWhatTheChipGetsWrong)
{
    const QByteArray goodAnswer = smHex("46B9342A41396CD7386BF5803104D7CEDC122B9132139BAF2EEDC94EE178534F2F2D235D074D7449");
    QByteArray badMac = goodAnswer;
    badMac[39] = char(badMac[39] ^ 1);
    // sw is expected where the challenge or the status was refused, and is empty where a 9000
    // answer to the authentication had bad contents. The 12-byte challenge fails in spite of its
    // 9000, and only 6300 after the cryptogram counts as a wrong key.
    const struct
    {
        const char* name;
        QByteArray challenge, authenticate;
        IcaoAccessFailure failure;
        QString message;
        std::optional<int> sw;
    } cases[] = {
        {"long challenge", smHex("4608F91988702212460800009000"), {}, IcaoAccessFailure::protocolError, QStringLiteral("GET CHALLENGE failed"), 0x9000},
        {"refused challenge", smHex("6D00"), {}, IcaoAccessFailure::protocolError, QStringLiteral("GET CHALLENGE failed"), 0x6D00},
        {"wrong MRZ", smHex("4608F919887022129000"), smHex("6300"), IcaoAccessFailure::wrongKey, QStringLiteral("The chip refused the MRZ"), 0x6300},
        {"short answer", smHex("4608F919887022129000"), goodAnswer.left(32) + smHex("9000"), IcaoAccessFailure::protocolError,
         QStringLiteral("EXTERNAL AUTHENTICATE answered with the wrong length"), std::nullopt},
        {"bad MAC", smHex("4608F919887022129000"), badMac + smHex("9000"), IcaoAccessFailure::protocolError,
         QStringLiteral("The chip cryptogram fails its MAC"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport transport;
        transport.answers = {c.challenge};
        // An empty entry means the run should stop at the challenge, so no second answer is
        // queued.
        if (!c.authenticate.isEmpty()) transport.answers.push_back(c.authenticate);
        CardChannel raw(&transport);
        try {
            eidAwait(performBac(raw, smExampleKey, smFixedRandom({smHex("781723860C06C226"), smHex("0B795240CB7049B01C19B33E32804F0B")})));
            ADD_FAILURE() << "opened";
        } catch (const IcaoAccessException& e) {
            EXPECT_EQ(e.failure(), c.failure);
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.sw(), c.sw);
        }
    }
}

TEST(BasicAccessControl, RefusesAChipThatDoesNotReturnBothNonces)
{
    // A chip that knows the keys but returns other nonces: the MAC holds, the nonces do not.
    const SymmetricCipher des = SymmetricCipher::tripleDes;
    const QByteArray kEnc = des.deriveKey(smExampleKey.bacSeed(), 1), kMac = des.deriveKey(smExampleKey.bacSeed(), 2);
    const QByteArray rndIc = smHex("4608F91988702212"), rndIfd = smHex("781723860C06C226");
    // Two cases change only the last byte of one nonce and the others put a right nonce in the
    // wrong place, so both values and their order have to be checked.
    const struct
    {
        const char* name;
        QByteArray nonces;
    } cases[] = {
        {"swapped", rndIfd + rndIc},
        {"another terminal nonce", rndIc + smHex("781723860C06C227")},
        {"another chip nonce", smHex("4608F91988702213") + rndIfd},
        {"the chip nonce twice", rndIc + rndIc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sixteen filler bytes take the place of the chip's key half and bring the plaintext to
        // the expected 32.
        const QByteArray cryptogram = des.encrypt(kEnc, c.nonces + QByteArray(16, '\x5A'));
        ScriptedTransport transport;
        // The MAC is made with the right key, so the refusal has to come from the nonces.
        transport.answers = {rndIc + smHex("9000"), cryptogram + des.macPadded(kMac, cryptogram) + smHex("9000")};
        CardChannel raw(&transport);
        try {
            eidAwait(performBac(raw, smExampleKey, smFixedRandom({rndIfd, smHex("0B795240CB7049B01C19B33E32804F0B")})));
            ADD_FAILURE() << "opened";
        } catch (const IcaoAccessException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("The chip did not return the nonces"));
        }
    }
}

TEST(SecureMessaging, CounterWrapsAndMustBeOneBlock)
{
    ScriptedTransport transport;
    CardChannel raw(&transport);
    SecureMessaging sm = smSession(&raw, SymmetricCipher::tripleDes, QByteArray(8, '\xFF'));
    (void)sm.wrap(CommandApdu(0x00, 0xB0, 0, 0, {}, 4));
    EXPECT_EQ(sm.ssc(), QByteArray(8, '\0'));
    try {
        // Sixteen bytes would suit AES, but the triple DES block is 8.
        smSession(&raw, SymmetricCipher::tripleDes, QByteArray(16, '\0'));
        ADD_FAILURE() << "accepted";
    } catch (const EidArgumentError& e) {
        EXPECT_EQ(e.name(), QStringLiteral("ssc.length"));
    }
}

TEST(SecureMessaging, ChoosesTheShortOrExtendedExpectedLength)
{
    ScriptedTransport transport;
    CardChannel raw(&transport);
    // The limit is a protected answer of 256 bytes. Triple DES pads 231 to 232; the 87 object then
    // takes 236, the status object 4 and the MAC object 10, together 250. One byte more pads to
    // 240 and makes 258. AES pads 223 to 224 and makes 242, but 224 to 240, again 258.
    const struct
    {
        SymmetricCipher::Suite suite;
        int le;
        bool extended;
    } cases[] = {{SymmetricCipher::tripleDes, 231, false}, {SymmetricCipher::tripleDes, 232, true},
                 {SymmetricCipher::aes128, 223, false},    {SymmetricCipher::aes128, 224, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.le);
        SecureMessaging sm = smSession(&raw, c.suite);
        const CommandApdu wrapped = sm.wrap(CommandApdu(0x00, 0xB0, 0, 0, {}, c.le));
        EXPECT_EQ(wrapped.le(), c.extended ? 65536 : 256);
        EXPECT_EQ(wrapped.cla(), 0x0C);
    }
    // A protected data field of 256 bytes or more needs the extended form too.
    SecureMessaging sm = smSession(&raw, SymmetricCipher::aes128);
    // 200 bytes pad to 208, and the 87 and MAC objects make 222; 240 bytes pad to 256 and make
    // 271, too many for a one-byte length.
    EXPECT_EQ(sm.wrap(CommandApdu(0x00, 0xD6, 0, 0, QByteArray(200, 'x'))).le(), 256);
    EXPECT_EQ(sm.wrap(CommandApdu(0x00, 0xD6, 0, 0, QByteArray(240, 'x'))).le(), 65536);
    // An odd instruction carries its data in 85 without the padding indicator.
    const CommandApdu odd = sm.wrap(CommandApdu(0x00, 0xB1, 0, 0, smHex("540100"), 200));
    // Three bytes pad to one block of 16, hex 10; an indicator byte would have made the length 11.
    EXPECT_EQ(odd.data().left(2), smHex("8510"));
}

TEST(SecureMessaging, UsesTheCounterAsIvUnderAes)
{
    // The same command twice enciphers differently: each IV comes from the counter after its increment.
    ScriptedTransport transport;
    CardChannel raw(&transport);
    SecureMessaging sm = smSession(&raw, SymmetricCipher::aes128);
    const QByteArray first = sm.wrap(CommandApdu(0x00, 0xA4, 0x02, 0x0C, smHex("0101"))).data();
    const QByteArray second = sm.wrap(CommandApdu(0x00, 0xA4, 0x02, 0x0C, smHex("0101"))).data();
    // Skips the tag, length and indicator to compare the enciphered block alone.
    EXPECT_NE(first.mid(3, 16), second.mid(3, 16));
    SecureMessaging des = smSession(&raw, SymmetricCipher::tripleDes);
    // Triple DES does not take its IV from the counter, so equal data gives equal blocks although
    // the counter has moved on.
    EXPECT_EQ(des.wrap(CommandApdu(0x00, 0xA4, 0x02, 0x0C, smHex("0101"))).data().mid(3, 8),
              des.wrap(CommandApdu(0x00, 0xA4, 0x02, 0x0C, smHex("0101"))).data().mid(3, 8));
}

TEST(SecureMessaging, RefusesAnswersThatFailTheirChecks)
{
    // The session of the worked example after its SELECT: the next answer would use SSC …C228.
    const SymmetricCipher des = SymmetricCipher::tripleDes;
    const QByteArray encKey = smHex("979EC13B1CBFE9DCD01AB0FED307EAE5"), macKey = smHex("F1CB1F1FB5ADF208806B89DC579DC1F8");
    const QByteArray nextSsc = smHex("887022120C06C228");
    // Gives a valid MAC over the objects, so the cases built with it are refused for their
    // contents.
    const auto macOver = [&](const QByteArray& objects) { return des.macPadded(macKey, nextSsc + objects); };
    const QByteArray status = smHex("99029000");
    const QByteArray data87 = smHex("87") + QByteArray(1, char(9)) + smHex("01") + des.encrypt(encKey, pad(smHex("CAFE"), 8));
    // The same ciphertext behind indicator 02; mid(3) drops the tag, the length and the old
    // indicator.
    const QByteArray bad87 = smHex("8709") + smHex("02") + data87.mid(3);
    const QByteArray status3 = smHex("9903900000");
    QByteArray flipped = smHex("8E08") + macOver(data87 + status);
    flipped[2] = char(flipped[2] ^ 0x01);
    // One full block without the 80 marker: it deciphers, but there is no padding to remove.
    const QByteArray garbage = des.encrypt(encKey, smHex("CAFE000000000000"));
    const QByteArray undecipherable = smHex("8709") + smHex("01") + garbage;

    // In the truncated case, taking off the status 9000 leaves 99 05, an object that claims five
    // bytes and has none.
    const struct
    {
        const char* name;
        QByteArray answer;
        QString message;
    } cases[] = {
        {"bare success", smHex("9000"), QStringLiteral("Unprotected success")},
        {"truncated objects", smHex("99059000"), QStringLiteral("Malformed protected answer")},
        {"no MAC", status + smHex("9000"), QStringLiteral("The answer lacks its MAC or status")},
        {"flipped MAC bit", data87 + status + flipped + smHex("9000"), QStringLiteral("The answer fails its MAC")},
        {"padding indicator 02", bad87 + status + smHex("8E08") + macOver(bad87 + status) + smHex("9000"), QStringLiteral("Unsupported padding")},
        {"bad inner padding", undecipherable + status + smHex("8E08") + macOver(undecipherable + status) + smHex("9000"),
         QStringLiteral("Undecipherable answer")},
        {"three status bytes", status3 + smHex("8E08") + macOver(status3) + smHex("9000"), QStringLiteral("Malformed status object")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport transport;
        CardChannel raw(&transport);
        // A new session for each case, since unwrapping can move the counter; it starts at C227 so
        // that the answer is checked at C228.
        SecureMessaging sm(&raw, des, encKey, macKey, smHex("887022120C06C227"));
        EXPECT_EQ(smFailure([&] { sm.unwrap(ResponseApdu(c.answer)); }), c.message);
    }
    // The good answer passes; a refusal without data leaves the counter alone.
    ScriptedTransport transport;
    CardChannel raw(&transport);
    SecureMessaging sm(&raw, des, encKey, macKey, smHex("887022120C06C227"));
    EXPECT_EQ(sm.unwrap(ResponseApdu(smHex("6A82"))), smHex("6A82"));
    EXPECT_EQ(sm.ssc(), smHex("887022120C06C227"));
    // The plain result is the deciphered data followed by the status from the 99 object.
    EXPECT_EQ(sm.unwrap(ResponseApdu(data87 + status + smHex("8E08") + macOver(data87 + status) + smHex("9000"))), smHex("CAFE9000"));
    EXPECT_EQ(sm.ssc(), nextSsc);
}

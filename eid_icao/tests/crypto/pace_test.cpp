/*
 * Runs the terminal's side of PACE against a scripted chip and compares the commands sent, the
 * mapped generator and the shared secret with worked examples. The transport hands out prepared
 * answers and records the commands, while a fake random source feeds in the example's private
 * scalars, which makes the commands predictable. A full run has five exchanges: choice of
 * protocol, encrypted nonce, mapping keys, ephemeral keys and authentication tokens. The refusal
 * tests change what the chip answers along that sequence and check how the failure is reported.
 */
#include "pace.h"

#include "eid_testing.h"
#include "icao_access_key.h"
#include "icao_types.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

QByteArray paceHex(const char* hex) { return QByteArray::fromHex(hex); }

// The PACE worked example: MRZ T22000129 / 640812 / 101031, ECDH generic mapping on
// brainpoolP256r1 with AES-128, parameter id 13.
const IcaoMrzKey paceExampleKey(QStringLiteral("T22000129"), PartialDate(1964, 8, 12), QDate(2010, 10, 31));
// The terminal's private scalars, in the order they are drawn: the mapping one first, then the
// ephemeral one. For the chip the public points suffice, each being 04 followed by x and y, 65
// bytes.
const char* const paceTerminalMapping = "7F4EF07B9EA82FD78AD689B38D0BC78CF21F249D953BC46F4C6E19259C010F99";
const char* const paceTerminalEphemeral = "A73FB703AC1436A18E0CFA5ABB3F7BEC7A070E7A6788486BEE230C4A22762595";
const char* const paceChipMappingPublic = "04824FBA91C9CBE26BEF53A0EBE7342A3BF178CEA9F45DE0B70AA601651FBA3F57"
                                          "30D8C879AAA9C9F73991E61B58F4D52EB87A0A0C709A49DC63719363CCD13C54";
const char* const paceChipEphemeralPublic = "049E880F842905B8B3181F7AF7CAA9F0EFB743847F44A306D2D28C1D9EC65DF6DB"
                                            "7764B22277A2EDDC3C265A9F018F9CB852E111B768B326904B59A0193776F094";

PaceInfo paceExampleInfo() { return PaceInfo{QStringLiteral("0.4.0.127.0.7.2.2.4.2.2"), 2, 13}; }

// Random bytes that draw the given private scalars: d = (r mod (n − 1)) + 1.
EidRandomSource paceScalars(std::vector<const char*> scalars)
{
    // The queue is shared, so copies of the returned function continue one sequence instead of
    // starting again. Taking from an empty deque is undefined, so a run may draw no more scalars
    // than were listed.
    auto queue = std::make_shared<std::deque<const char*>>(scalars.begin(), scalars.end());
    return [queue](int n) {
        const BigInt d = BigInt::fromHex(queue->front());
        queue->pop_front();
        // Returning d − 1 undoes the formula: for d = 5 the bytes hold 4, and 4 mod (n − 1) + 1 is
        // 5 again. toBytes pads to the length asked for; the n of this lambda is that byte count,
        // not the order.
        return (d - BigInt(1)).toBytes(n);
    };
}

std::deque<QByteArray> paceExampleAnswers()
{
    // In order: protocol accepted, nonce in 80, mapping key in 82, ephemeral key in 84, token in
    // 86. The length 43 hex is 67, two header bytes and a 65-byte point, and 9000 is the success
    // status.
    return {paceHex("9000"), paceHex("7C12801095A3A016522EE98D01E76CB6B98B42C39000"),
            QByteArray::fromHex(QByteArray("7C438241") + paceChipMappingPublic + "9000"),
            QByteArray::fromHex(QByteArray("7C438441") + paceChipEphemeralPublic + "9000"), paceHex("7C0A86083ABB9674BCE93C089000")};
}

// Returns the exception so a test can look into it, and leaves the sent commands in the caller's
// transport. A run that succeeds throws a different exception, which fails the test.
IcaoAccessException paceRefusal(ScriptedTransport& transport, const IcaoAccessKey& key, PaceInfo info = paceExampleInfo())
{
    CardChannel raw(&transport);
    try {
        eidAwait(performPace(raw, key, info, brainpoolP256r1(), paceScalars({paceTerminalMapping, paceTerminalEphemeral})));
    } catch (const IcaoAccessException& e) {
        return e;
    }
    throw std::runtime_error("PACE did not fail");
}

} // namespace

TEST(Pace, ReproducesTheWorkedExampleCommandByCommand)
{
    ScriptedTransport transport;
    transport.answers = paceExampleAnswers();
    CardChannel raw(&transport);
    PaceResult result = eidAwait(performPace(raw, paceExampleKey, paceExampleInfo(), brainpoolP256r1(), paceScalars({paceTerminalMapping, paceTerminalEphemeral})));
    ASSERT_EQ(transport.sent.size(), 5u);
    // Tag 80 carries the protocol, 83 the password reference 01 for the MRZ and 84 the parameter
    // id 0D, which is 13. Their 12 + 3 + 3 bytes make 18, or 12 hex, the length after A4.
    EXPECT_EQ(transport.sent[0], paceHex("0022C1A412800A04007F0007020204020283010184010D"));
    // Class byte 10 marks a command chain that goes on; the last GENERAL AUTHENTICATE below uses
    // 00 to end it.
    EXPECT_EQ(transport.sent[1], paceHex("10860000027C0000"));
    EXPECT_EQ(transport.sent[2], paceHex("10860000457C438141047ACF3EFC982EC45565A4B155129EFBC74650DCBFA6362D896FC70262E0C2CC5E"
                                         "544552DCB6725218799115B55C9BAA6D9F6BC3A9618E70C25AF71777A9C4922D00"));
    EXPECT_EQ(transport.sent[3], paceHex("10860000457C438341042DB7A64C0355044EC9DF190514C625CBA2CEA48754887122F3A5EF0D5EDD301C"
                                         "3556F3B3B186DF10B857B58F6A7EB80F20BA5DC7BE1D43D9BF850149FBB3646200"));
    EXPECT_EQ(transport.sent[4], paceHex("008600000C7C0A8508C2B0BD78D94BA86600"));
    ASSERT_TRUE(result.secureMessaging);
    // The counter has the AES block size of 16 bytes and still stands at zero, as no protected
    // command has been sent.
    EXPECT_EQ(result.secureMessaging->ssc(), QByteArray(16, '\0'));
    // The generic mapping yields no chip authentication value, so the field has to stay empty.
    EXPECT_FALSE(result.chipAuthenticationValue);
}

TEST(Pace, MapsTheGeneratorOfTheWorkedExample)
{
    const Agreement agreement = Agreement::over(brainpoolP256r1());
    const BigInt nonce = BigInt::fromHex("3F00C4D39D153F2B2A214A078D899B22");
    // The new generator is s·G + H, with s the nonce and H the chip's mapping point multiplied by
    // the terminal's scalar. The nonce is given in clear, so neither password nor decryption takes
    // part.
    const Agreement mapped = agreement.mapGeneric(nonce, BigInt::fromHex(paceTerminalMapping), paceHex(paceChipMappingPublic));
    const auto& curve = std::get<std::shared_ptr<const EcCurve>>(mapped.parameters());
    EXPECT_EQ(curve->encode(curve->generator()), paceHex("048CED63C91426D4F0EB1435E7CB1D74A46723A0AF21C89634F65A9AE87A9265E2"
                                                         "8C879506743F8611AC33645C5B985C80B5F09A0B83407C1B6A4D857AE76FE522"));
    EXPECT_FALSE(curve->name());
    // On a curve the shared secret is the x coordinate of the product alone, 32 bytes here.
    EXPECT_EQ(mapped.sharedSecret(BigInt::fromHex(paceTerminalEphemeral), paceHex(paceChipEphemeralPublic)),
              paceHex("28768D20701247DAE81804C9E780EDE582A9996DB4A315020B2733197DB84925"));
    // A zero nonce leaves the shared point as the generator.
    const Agreement zero = agreement.mapGeneric(BigInt(0), BigInt::fromHex(paceTerminalMapping), paceHex(paceChipMappingPublic));
    // 0·G is infinity and has no coordinates, so its sum with H cannot go through the ordinary
    // addition formula.
    EXPECT_EQ(std::get<std::shared_ptr<const EcCurve>>(zero.parameters())->encode(std::get<std::shared_ptr<const EcCurve>>(zero.parameters())->generator()),
              paceHex("0460332EF2450B5D247EF6D3868397D398852ED6E8CAF6FFEEF6BF85CA57057FD5"
                      "0840CA7415BAF3E43BD414D35AA4608B93A2CAF3A4E3EA4E82C9C13D03EB7181"));
}

TEST(Pace, RefusesWhatTheChipGetsWrong)
{
    std::deque<QByteArray> example = paceExampleAnswers();
    // This is the public key the terminal itself sends in the worked example, so answering with it
    // imitates a chip that reflects the message.
    const QByteArray ownMapping = paceHex("047ACF3EFC982EC45565A4B155129EFBC74650DCBFA6362D896FC70262E0C2CC5E"
                                          "544552DCB6725218799115B55C9BAA6D9F6BC3A9618E70C25AF71777A9C4922D");
    QByteArray offCurve = paceHex(paceChipMappingPublic);
    // Index 64 is the last byte of the 65-byte point. Flipping its low bit changes y by 1 and
    // leaves prefix and length valid.
    offCurve[64] = char(offCurve[64] ^ 1);
    // A wrong password does not show while keys are exchanged, since it merely decrypts to another
    // nonce. The status 6300 in answer to the terminal's token, step 4, is therefore what gets
    // reported as wrongKey.
    const struct
    {
        const char* name;
        // Index of the answer to replace, 0 to 4 in the order of paceExampleAnswers.
        int step;
        QByteArray answer;
        IcaoAccessFailure failure;
        QString message;
        // Set when the status word itself reports the failure; empty when the chip answered 9000
        // and the data is wrong.
        std::optional<int> sw;
    } cases[] = {
        {"set AT refused", 0, paceHex("6A80"), IcaoAccessFailure::unsupported, QStringLiteral("The chip refused to start PACE"), 0x6A80},
        {"nonce without 7C", 1, paceHex("801095A3A016522EE98D01E76CB6B98B42C39000"), IcaoAccessFailure::protocolError,
         QStringLiteral("Malformed GENERAL AUTHENTICATE answer"), std::nullopt},
        {"7C without 80", 1, paceHex("7C0281009000"), IcaoAccessFailure::protocolError,
         QStringLiteral("GENERAL AUTHENTICATE answered without the expected object"), std::nullopt},
        {"step refused", 1, paceHex("6982"), IcaoAccessFailure::protocolError, QStringLiteral("GENERAL AUTHENTICATE failed"), 0x6982},
        {"echoed mapping key", 2, tlv(0x7C, tlv(0x82, ownMapping)) + paceHex("9000"), IcaoAccessFailure::protocolError,
         QStringLiteral("The chip echoed the mapping key"), std::nullopt},
        {"mapping key off the curve", 2, tlv(0x7C, tlv(0x82, offCurve)) + paceHex("9000"), IcaoAccessFailure::protocolError,
         QStringLiteral("Invalid mapping key: Not a point of the curve"), std::nullopt},
        {"wrong password", 4, paceHex("6300"), IcaoAccessFailure::wrongKey, QStringLiteral("The chip refused the MRZ"), 0x6300},
        {"wrong chip token", 4, paceHex("7C0A86083ABB9674BCE93C099000"), IcaoAccessFailure::protocolError,
         QStringLiteral("The chip authentication token does not hold"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport transport;
        transport.answers = example;
        transport.answers[size_t(c.step)] = c.answer;
        const IcaoAccessException e = paceRefusal(transport, paceExampleKey);
        EXPECT_EQ(e.failure(), c.failure);
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.sw(), c.sw);
    }
}

TEST(Pace, NamesTheCanAndTheParametersOnlyWhenKnown)
{
    ScriptedTransport transport;
    transport.answers = {paceHex("9000"), paceHex("7C12801095A3A016522EE98D01E76CB6B98B42C39000"),
                         QByteArray::fromHex(QByteArray("7C438241") + paceChipMappingPublic + "9000"),
                         QByteArray::fromHex(QByteArray("7C438441") + paceChipEphemeralPublic + "9000"), paceHex("6300")};
    PaceInfo withoutId = paceExampleInfo();
    // Without an id the first command carries no 84 object, so its data shrinks from 18 to 15
    // bytes. The curve is passed separately, so the run can still go through to the token step.
    withoutId.parameterId.reset();
    const IcaoAccessException e = paceRefusal(transport, IcaoCanKey(QStringLiteral("123456")), withoutId);
    EXPECT_EQ(e.failure(), IcaoAccessFailure::wrongKey);
    EXPECT_EQ(e.message(), QStringLiteral("The chip refused the CAN"));
    // Password reference 02 stands for the CAN, where the MRZ has 01.
    EXPECT_EQ(transport.sent[0], paceHex("0022C1A40F800A04007F00070202040202830102"));
}

// The finite-field worked example: DH generic mapping on the 1024-bit MODP group with AES-128.
TEST(Pace, ReproducesTheFiniteFieldWorkedExample)
{
    const QByteArray terminalMapping = paceHex("23FB3749EA030D2A25B278D2A562047ADE3F01B74F17A15402CB7352CA7D2B3E"
                                               "B71C343DB13D1DEBCE9A3666DBCFC920B49174A602CB47965CAA73DC702489A4"
                                               "4D41DB914DE9613DC5E98C94160551C0DF86274B9359BC0490D01B03AD54022D"
                                               "CB4F57FAD6322497D7A1E28D46710F461AFE710FBBBC5F8BA166F4311975EC6C");
    const QByteArray chipMapping = paceHex("78879F57225AA8080D52ED0FC890A4B25336F699AA89A2D3A189654AF70729E6"
                                           "23EA5738B26381E4DA19E004706FACE7B235C2DBF2F38748312F3C98C2DD4882"
                                           "A41947B324AA1259AC22579DB93F7085655AF30889DBB845D9E6783FE42C9F24"
                                           "49400306254C8AE8EE9DD812A804C0B66E8CAFC14F84D8258950A91B44126EE6");
    const QByteArray terminalEphemeral = paceHex("907D89E2D425A178AA81AF4A7774EC8E388C115CAE67031E85EECE520BD91155"
                                                 "1B9AE4D04369F29A02626C86FBC6747CC7BC352645B6161A2A42D44EDA80A08F"
                                                 "A8D61B76D3A154AD8A5A51786B0BC07147057871A922212C5F67F43173172236"
                                                 "B7747D1671E6D692A3C7D40A0C3C5CE397545D015C175EB5130551EDBC2EE5D4");
    const QByteArray chipEphemeral = paceHex("075693D9AE941877573E634B6E644F8E60AF17A0076B8B123D9201074D36152B"
                                             "D8B3A213F53820C42ADC79AB5D0AEEC3AEFB91394DA476BD97B9B14D0A65C1FC"
                                             "71A0E019CB08AF55E1F729005FBA7E3FA5DC41899238A250767A6D46DB974064"
                                             "386CD456743585F8E5D90CC8B4004B1F6D866C79CE0584E49687FF61BC29AEA1");
    // Both scalars are 20 bytes long, matching the 160-bit prime order of the subgroup and not the
    // 1024-bit modulus.
    const char* const mappingScalar = "5265030F751F4AD18B08AC565FC7AC952E41618D";
    const char* const ephemeralScalar = "89CCD99B0E8D3B1F11E1296DCA68EC53411CF2CA";

    // The multiplicative form of the mapping: the new generator is g^s · h mod p, with h the
    // chip's key raised to the terminal's scalar.
    const Agreement mapped = Agreement::over(modp1024()).mapGeneric(BigInt::fromHex("FA5B7E3E49753A0DB9178B7B9BD898C8"),
                                                                    BigInt::fromHex(mappingScalar), chipMapping);
    EXPECT_EQ(std::get<std::shared_ptr<const DhGroup>>(mapped.parameters())->g().toBytes(128),
              paceHex("7C9CBFE98F9FBDDA8D143506FA7D9306F4CB17E3C71707AFF5E1C1A12370249684D64EE37AF44B8DBD9D45BF6023919CBAA027AB97ACC771666C8E98FF483301"
                      "BFA4872DEDE9034EDFACB70814166B7F360676829B826BEA57291B5AD69FBC84EF1E779032A305803F74341793E869742D401325B37EE8565FFCDEE618342DC5"));
    EXPECT_EQ(mapped.sharedSecret(BigInt::fromHex(ephemeralScalar), chipEphemeral),
              paceHex("6BABC7B3A72BCD7EA385E4C62DB2625BD8613B24149E146A629311C4CA6698E38B834B6A9E9CD7184BA8834AFF5043D436950C4C1E7832367C10CB8C314D40E5"
                      "990B0DF7013E64B4549E2270923D06F08CFF6BD3E977DDE6ABE4C31D55C0FA2E465E553E77BDF75E3193D3834FC26E8EB1EE2FA1E4FC97C18C3F6CFFFE2607FD"));

    ScriptedTransport transport;
    // The last answer holds an 87 object beside the token in 86, and the run must still succeed.
    transport.answers = {paceHex("9000"), paceHex("7C128010854D8DF5827FA6852D1A4FA701CDDDCA9000"),
                         tlv(0x7C, tlv(0x82, chipMapping)) + paceHex("9000"), tlv(0x7C, tlv(0x84, chipEphemeral)) + paceHex("9000"),
                         tlv(0x7C, tlv(0x86, paceHex("917F37B5C0E6D8D1")) + tlv(0x87, "DETESTCVCA00003")) + paceHex("9000")};
    CardChannel raw(&transport);
    const PaceInfo info{QStringLiteral("0.4.0.127.0.7.2.2.4.1.2"), 2, std::nullopt};
    PaceResult result = eidAwait(performPace(raw, paceExampleKey, info, modp1024(), paceScalars({mappingScalar, ephemeralScalar})));
    ASSERT_EQ(transport.sent.size(), 5u);
    EXPECT_EQ(transport.sent[0], paceHex("0022C1A40F800A04007F00070202040102830101"));
    // A 128-byte key needs long-form lengths: with its header 81 81 80 it makes 131 bytes, and 7C
    // 81 83 in front brings that to 134. This still fits a short command, where 256 expected bytes
    // are encoded as Le 00.
    EXPECT_EQ(transport.sent[2], CommandApdu(0x10, 0x86, 0, 0, tlv(0x7C, tlv(0x81, terminalMapping)), 256).toBytes());
    EXPECT_EQ(transport.sent[3], CommandApdu(0x10, 0x86, 0, 0, tlv(0x7C, tlv(0x83, terminalEphemeral)), 256).toBytes());
    EXPECT_EQ(transport.sent[4], paceHex("008600000C7C0A8508B46DD9BD4D98381F00"));
    EXPECT_TRUE(result.secureMessaging);
    // A mapping key of 1 is no group element.
    ScriptedTransport one;
    // The 1 is padded to 128 bytes, so its length gives no reason to refuse it. Three answers are
    // enough, because the run has to stop before the ephemeral keys are exchanged.
    one.answers = {paceHex("9000"), paceHex("7C128010854D8DF5827FA6852D1A4FA701CDDDCA9000"),
                   tlv(0x7C, tlv(0x82, BigInt(1).toBytes(128))) + paceHex("9000")};
    CardChannel oneRaw(&one);
    try {
        eidAwait(performPace(oneRaw, paceExampleKey, info, modp1024(), paceScalars({mappingScalar, ephemeralScalar})));
        ADD_FAILURE() << "opened";
    } catch (const IcaoAccessException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid mapping key: Invalid DH key"));
    }
}

/*
 * Runs IcaoReader end to end against a simulated chip and checks which access protocol opens the
 * session, whether later commands are protected, and how a refused read is reported. Tests build
 * the chip through secureReaderChip, with a card access file when PACE is to be offered, and may
 * alter its files or flags before reading. secureReaderRead turns the outcome into either a
 * document or a stored exception, so that error texts can be compared like values. The chip
 * records the commands it receives in sent, which secureReaderExpectProtectedAfter scans once the
 * read is over.
 */
#include "icao_crypto_access.h"
#include "simulated_secure_chip.h"
#include "simulated_signed_sod.h"
#include "tlv.h"

#include "eid_testing.h"
#include "icao_access_key.h"
#include "icao_reader.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

using namespace SimulatedChipFiles;

namespace {

// Has to match the number and dates that secureReaderChip gives the chip; a single differing digit
// is enough for a refusal, as AWrongKeyEndsTheRead shows.
const IcaoMrzKey secureReaderMrz(QStringLiteral("D23145890"), PartialDate(1974, 8, 12), QDate(2012, 4, 15));

SimulatedSecureChip secureReaderChip(std::optional<QByteArray> cardAccess = std::nullopt)
{
    SimulatedChip files = standardChip();
    // Without an argument the standard files stay as they are, and a read with the MRZ key then
    // goes through basic access control.
    if (cardAccess) files.masterFiles[0x011C] = *cardAccess;
    return SimulatedSecureChip(std::move(files), QStringLiteral("D23145890"), PartialDate(1974, 8, 12), QDate(2012, 4, 15), QStringLiteral("123456"));
}

QByteArray secureReaderCardAccess(const char* protocol, int parameterId)
{
    // A SET around one SEQUENCE of identifier, version 2 and parameter id. The id is built with
    // QByteArray(1, ...) because 0 is used below, and a literal "\x00" would give an empty array.
    // It takes one content byte, so 13 becomes 02 01 0D.
    return tlv(0x31, tlv(0x30, derObjectIdentifier(QString::fromLatin1(protocol)) + tlv(0x02, "\x02") + tlv(0x02, QByteArray(1, char(parameterId)))));
}

// One read's result: failure is set if it threw, otherwise document is. Check failure before
// dereferencing document.
struct SecureReaderRun
{
    std::optional<IcaoDocument> document;
    std::exception_ptr failure;
};

SecureReaderRun secureReaderRead(SimulatedSecureChip& chip, const IcaoAccessKey& key)
{
    SecureReaderRun run;
    IcaoReader reader(&chip, IcaoChipAccess::standard());
    try {
        // Anything thrown while starting the read or waiting for it ends up in failure; the
        // progress callback is not needed here.
        run.document = eidAwait(reader.read(key, [](double) {}));
    } catch (...) {
        run.failure = std::current_exception();
    }
    return run;
}

// The commands after the session opened: every one protected.
void secureReaderExpectProtectedAfter(const SimulatedSecureChip& chip, int openingIns)
{
    bool open = false;
    for (const QByteArray& c : chip.sent) {
        // Tested before open is updated, so the opening command itself, which goes out with class
        // 00, is exempt.
        if (open) {
            // Both bits of 0C in the class byte mark a command whose header is covered by secure
            // messaging.
            EXPECT_EQ(static_cast<unsigned char>(c[0]) & 0x0C, 0x0C) << c.toHex().toStdString();
        }
        // Class 00 matters for PACE: chained GENERAL AUTHENTICATE commands carry 10 except for the
        // last, so only that last one counts as the opening.
        open = open || (static_cast<unsigned char>(c[1]) == openingIns && static_cast<unsigned char>(c[0]) == 0x00);
    }
    // Without this, a read that never sent the opening command would pass with nothing checked.
    EXPECT_TRUE(open);
}

} // namespace

TEST(SecureReader, OpensWithBasicAccessControlAndReadsThroughSecureMessaging)
{
    SimulatedSecureChip chip = secureReaderChip();
    const SecureReaderRun run = secureReaderRead(chip, secureReaderMrz);
    ASSERT_FALSE(run.failure) << eidErrorText(run.failure).toStdString();
    EXPECT_EQ(run.document->accessProtocol(), IcaoAccessProtocol::bac);
    EXPECT_EQ(run.document->mrz().primaryIdentifier(), "ERIKSSON");
    ASSERT_TRUE(run.document->face());
    EXPECT_EQ(run.document->face()->bytes(), jpegLike(2000));
    ASSERT_TRUE(run.document->personalDetails());
    // 82 is EXTERNAL AUTHENTICATE, the command that completes basic access control.
    secureReaderExpectProtectedAfter(chip, 0x82);
}

TEST(SecureReader, OpensWithPaceWhenTheCardAccessOffersIt)
{
    // The last arc of the protocol picks the cipher (1 triple DES, 2 AES-128, 3 AES-192, 4
    // AES-256) and the one before it the key agreement (1 DH, 2 ECDH). The cases cover all four
    // ciphers and both kinds of key.
    const struct
    {
        const char* name;
        const char* protocol;
        int parameterId;
        bool can;
    } cases[] = {
        {"ECDH brainpoolP256r1 AES-128, CAN", "0.4.0.127.0.7.2.2.4.2.2", 13, true},
        {"ECDH P-256 triple DES, MRZ", "0.4.0.127.0.7.2.2.4.2.1", 12, false},
        {"ECDH P-384 AES-256, MRZ", "0.4.0.127.0.7.2.2.4.2.4", 15, false},
        {"DH 1024 AES-192, CAN", "0.4.0.127.0.7.2.2.4.1.3", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedSecureChip chip = secureReaderChip(secureReaderCardAccess(c.protocol, c.parameterId));
        const IcaoCanKey can(QStringLiteral("123456"));
        // The whole call is chosen, not the key, because the two keys have different types and a
        // conditional expression needs a common one.
        const SecureReaderRun run = c.can ? secureReaderRead(chip, can) : secureReaderRead(chip, secureReaderMrz);
        ASSERT_FALSE(run.failure) << eidErrorText(run.failure).toStdString();
        EXPECT_EQ(run.document->accessProtocol(), IcaoAccessProtocol::pace);
        EXPECT_EQ(run.document->mrz().documentNumber(), "D23145890");
        secureReaderExpectProtectedAfter(chip, 0x86);
    }
}

TEST(SecureReader, AWrongKeyEndsTheRead)
{
    SimulatedSecureChip bacChip = secureReaderChip();
    const IcaoMrzKey wrong(QStringLiteral("D23145891"), PartialDate(1974, 8, 12), QDate(2012, 4, 15));
    const SecureReaderRun bac = secureReaderRead(bacChip, wrong);
    EXPECT_EQ(eidErrorText(bac.failure), QStringLiteral("IcaoAccessException: The chip refused the MRZ (6300)"));

    SimulatedSecureChip paceChip = secureReaderChip(secureReaderCardAccess("0.4.0.127.0.7.2.2.4.2.2", 13));
    const SecureReaderRun pace = secureReaderRead(paceChip, IcaoCanKey(QStringLiteral("654321")));
    // Rethrown to reach the typed fields and not just the text; an exception of another type
    // escapes the handler and fails the test.
    try {
        std::rethrow_exception(pace.failure);
    } catch (const IcaoAccessException& e) {
        EXPECT_EQ(e.failure(), IcaoAccessFailure::wrongKey);
        EXPECT_EQ(e.message(), QStringLiteral("The chip refused the CAN"));
        EXPECT_EQ(e.sw(), 0x6300);
    }
}

TEST(SecureReader, RefusesAnAnswerWithABadMacAndATamperedGroup)
{
    SimulatedSecureChip chip = secureReaderChip();
    // The first protected answer is the one to SELECT APPLICATION or the first file: either ends the read.
    chip.corruptNextAnswerMac = true;
    const SecureReaderRun run = secureReaderRead(chip, secureReaderMrz);
    EXPECT_EQ(eidErrorText(run.failure), QStringLiteral("IcaoSecureMessagingException: The answer fails its MAC"));
    EXPECT_FALSE(run.document);

    // DG2 altered after EF.SOD was signed: secure messaging carries it faithfully, the hash refuses it.
    SimulatedSecureChip tampered = secureReaderChip();
    QByteArray& face = tampered.files.applicationFiles[0x0102];
    // One flipped bit near the end leaves the length and the leading TLV headers intact, so the
    // group can still be read and only its hash differs.
    face[face.size() - 3] = char(face[face.size() - 3] ^ 0x40);
    const SecureReaderRun altered = secureReaderRead(tampered, secureReaderMrz);
    EXPECT_EQ(eidErrorText(altered.failure), QStringLiteral("FormatError: DG2 does not match its hash in EF.SOD"));
    EXPECT_FALSE(altered.document);
}

TEST(SecureReader, FallsBackToBasicAccessControlWhenTheCardAccessIsUnreadable)
{
    // The SET announces 6 bytes but only 5 follow (30 03 06 01 00), so parsing fails. The reader
    // then has to act as if no PACE were offered.
    SimulatedSecureChip chip = secureReaderChip(QByteArray::fromHex("31063003060100"));
    const SecureReaderRun run = secureReaderRead(chip, secureReaderMrz);
    ASSERT_FALSE(run.failure) << eidErrorText(run.failure).toStdString();
    EXPECT_EQ(run.document->accessProtocol(), IcaoAccessProtocol::bac);
}

TEST(SecureReader, ChecksTheSignatureOfTheSecurityObject)
{
    SimulatedSecureChip chip = secureReaderChip();
    auto& files = chip.files.applicationFiles;
    // Signs the groups as they are now, replacing a security object that carries no signature;
    // changing a group after this line would break its hash.
    files[0x011D] = signedSod({{IcaoDataGroup::dg1, files[0x0101]}, {IcaoDataGroup::dg2, files[0x0102]}, {IcaoDataGroup::dg11, files[0x010B]}});
    const SecureReaderRun signedRun = secureReaderRead(chip, secureReaderMrz);
    ASSERT_FALSE(signedRun.failure) << eidErrorText(signedRun.failure).toStdString();
    EXPECT_EQ(signedRun.document->sodSignature(), SodSignature::valid);
    const boost::json::object json = signedRun.document->toJson();
    EXPECT_EQ(json.at("sodSignature").as_string(), "valid");
    // A valid EF.SOD signature does not set signaturesVerified; the two are reported separately.
    EXPECT_FALSE(json.at("signaturesVerified").as_bool());

    // The last bytes of the signed data are the signature value: one bit off and it no longer holds.
    QByteArray& sod = files[0x011D];
    sod[sod.size() - 1] = char(sod[sod.size() - 1] ^ 0x01);
    EXPECT_EQ(checkSodSignature(sod), SodSignature::broken);
    // Reads the same chip a second time, so the simulation must accept a new session after a
    // finished one.
    const SecureReaderRun forged = secureReaderRead(chip, secureReaderMrz);
    EXPECT_EQ(eidErrorText(forged.failure), QStringLiteral("FormatError: EF.SOD fails its signature"));
    EXPECT_FALSE(forged.document);

    SimulatedSecureChip plain = secureReaderChip();
    EXPECT_EQ(secureReaderRead(plain, secureReaderMrz).document->sodSignature(), SodSignature::absent);
    for (const char* hex : {"", "77", "7703300100", "778400000000"}) EXPECT_EQ(checkSodSignature(QByteArray::fromHex(hex)), SodSignature::broken) << hex;
}

TEST(SecureReader, TheChipAuthenticationMappingIsProvedByCardSecurity)
{
    const auto curve = brainpoolP256r1();
    const auto [secret, publicKey] = curve->generateKeyPair();
    // The init-capture copies secret, since C++17 does not let a lambda capture a structured
    // binding directly.
    const auto chipListing = [&, secret = secret](const EcPoint& listed) {
        SimulatedSecureChip chip = secureReaderChip(secureReaderCardAccess("0.4.0.127.0.7.2.2.4.6.2", 13));
        // Card security has the same file id as EF.SOD, 011D, but lives among the master files and
        // not the application's.
        chip.files.masterFiles[0x011D] = cardSecurity(*curve, listed);
        chip.chipAuthenticationKey = secret;
        return chip;
    };

    SimulatedSecureChip genuine = chipListing(publicKey);
    const SecureReaderRun run = secureReaderRead(genuine, IcaoCanKey(QStringLiteral("123456")));
    ASSERT_FALSE(run.failure) << eidErrorText(run.failure).toStdString();
    EXPECT_EQ(run.document->accessProtocol(), IcaoAccessProtocol::pace);
    EXPECT_EQ(run.document->cardSecurity(), genuine.files.masterFiles[0x011D]);
    // PACE ran with the chip-authentication mapping, not a generic fallback.
    const QByteArray camProtocol = derObjectIdentifier(QStringLiteral("0.4.0.127.0.7.2.2.4.6.2")).mid(2);
    EXPECT_TRUE(std::any_of(genuine.sent.begin(), genuine.sent.end(), [&](const QByteArray& c) { return c.contains(camProtocol); }));
    secureReaderExpectProtectedAfter(genuine, 0x86);

    // A card security file listing another key: the chip cannot prove itself.
    SimulatedSecureChip cloned = chipListing(*curve->multiplyGenerator(BigInt(7)));
    const SecureReaderRun refused = secureReaderRead(cloned, IcaoCanKey(QStringLiteral("123456")));
    EXPECT_EQ(eidErrorText(refused.failure), QStringLiteral("IcaoAccessException: The chip failed its chip authentication"));
    SimulatedSecureChip unreadable = chipListing(publicKey);
    // An empty SEQUENCE is well-formed TLV but lists no key; the read must fail just as for a
    // wrong key.
    unreadable.files.masterFiles[0x011D] = tlv(0x30, {});
    EXPECT_EQ(eidErrorText(secureReaderRead(unreadable, IcaoCanKey(QStringLiteral("123456"))).failure),
              QStringLiteral("IcaoAccessException: The chip failed its chip authentication"));
}

/*
 * Turns the MRZ key into a SecureMessaging session in two exchanges: a challenge from the chip,
 * then a mutual proof over both nonces. The keys derived from the MRZ protect only this handshake;
 * the session keys come from fresh halves of both sides.
 */
#include "basic_access_control.h"

#include "icao_access_key.h"

#include "eid_bytes.h"
#include "icao_types.h"

// raw and key are references used across suspensions, so both must outlive the task, and raw also
// the returned session.
QCoro::Task<std::unique_ptr<SecureMessaging>> performBac(CardChannel& raw, const IcaoMrzKey& key, EidRandomSource random)
{
    const SymmetricCipher cipher = SymmetricCipher::tripleDes;
    const auto draw = [&random](int n) { return random ? random(n) : EidBytes::randomBytes(n); };
    const QByteArray seed = key.bacSeed();
    const QByteArray kEnc = cipher.deriveKey(seed, 1);
    const QByteArray kMac = cipher.deriveKey(seed, 2);

    const ResponseApdu challenge = co_await raw.send(CommandApdu(0x00, 0x84, 0x00, 0x00, {}, 8));
    if (challenge.sw() != 0x9000 || challenge.data().size() != 8)
        throw IcaoAccessException(IcaoAccessFailure::protocolError, QStringLiteral("GET CHALLENGE failed"), challenge.sw());
    const QByteArray rndIc = challenge.data();

    const QByteArray rndIfd = draw(8);
    const QByteArray kIfd = draw(16);
    // 8 + 8 + 16 bytes encrypt to 32, and the 8-byte MAC makes the 40 that are sent and expected
    // back.
    const QByteArray eIfd = cipher.encrypt(kEnc, rndIfd + rndIc + kIfd);
    const QByteArray mIfd = cipher.macPadded(kMac, eIfd);

    const ResponseApdu answer = co_await raw.send(CommandApdu(0x00, 0x82, 0x00, 0x00, eIfd + mIfd, 40));
    if (answer.sw() != 0x9000) throw IcaoAccessException(IcaoAccessFailure::wrongKey, QStringLiteral("The chip refused the MRZ"), answer.sw());
    if (answer.data().size() != 40)
        throw IcaoAccessException(IcaoAccessFailure::protocolError, QStringLiteral("EXTERNAL AUTHENTICATE answered with the wrong length"));
    const QByteArray eIc = answer.data().left(32);
    // The MAC is checked before anything is decrypted.
    if (!EidBytes::sameBytes(cipher.macPadded(kMac, eIc), answer.data().mid(32)))
        throw IcaoAccessException(IcaoAccessFailure::protocolError, QStringLiteral("The chip cryptogram fails its MAC"));
    const QByteArray r = cipher.decrypt(kEnc, eIc);
    // The chip returns the nonces in swapped order, its own first, which proves it could decrypt
    // the command.
    if (!EidBytes::sameBytes(r.left(16), rndIc + rndIfd))
        throw IcaoAccessException(IcaoAccessFailure::protocolError, QStringLiteral("The chip did not return the nonces"));

    const QByteArray sessionSeed = EidBytes::xorBytes(kIfd, r.mid(16));
    // The counter starts with the last four bytes of each nonce, the chip's first.
    const QByteArray ssc = rndIc.mid(4) + rndIfd.mid(4);
    co_return std::make_unique<SecureMessaging>(&raw, cipher, cipher.deriveKey(sessionSeed, 1), cipher.deriveKey(sessionSeed, 2), ssc);
}

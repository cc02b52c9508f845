/*
 * Runs PACE from the terminal's side over one card channel. Each step depends on the one before:
 * the password key decrypts the nonce, the nonce maps the generator, and the key agreement on the
 * mapped parameters yields the session keys. Tokens exchanged at the end prove that both sides
 * hold the same keys, and only then is secure messaging created. Failures surface as
 * IcaoAccessException, whose kind separates an unsupported chip, a wrong password and a broken
 * protocol run.
 */
#include "pace.h"

#include "icao_access_key.h"

#include "eid_bytes.h"
#include "icao_types.h"

#include <map>

namespace {

[[noreturn]] void paceFail(const QString& message, std::optional<int> sw = {})
{
    throw IcaoAccessException(IcaoAccessFailure::protocolError, message, sw);
}

std::map<int, QByteArray> paceDynamicData(const QByteArray& answer)
{
    std::map<int, QByteArray> out;
    try {
        const Tlv outer = Tlv::parse(answer);
        if (outer.tag() != 0x7C) paceFail(QStringLiteral("Malformed GENERAL AUTHENTICATE answer"));
        // Objects are indexed by tag, so their order does not matter; if a tag repeats, the last
        // value wins.
        for (const Tlv& c : outer.children()) out[c.tag()] = c.value();
    } catch (const FormatError&) {
        paceFail(QStringLiteral("Malformed GENERAL AUTHENTICATE answer"));
    }
    return out;
}

QCoro::Task<QByteArray> paceStep(CardChannel& channel, QByteArray content, int expected)
{
    // Class byte 10 marks a command that others follow in the chain. The final token command is
    // sent with class 00 instead of through this helper.
    const ResponseApdu answer = co_await channel.send(CommandApdu(0x10, 0x86, 0x00, 0x00, tlv(0x7C, content), 256));
    if (answer.sw() != 0x9000) paceFail(QStringLiteral("GENERAL AUTHENTICATE failed"), answer.sw());
    const std::map<int, QByteArray> data = paceDynamicData(answer.data());
    const auto it = data.find(expected);
    if (it == data.end()) paceFail(QStringLiteral("GENERAL AUTHENTICATE answered without the expected object"));
    co_return it->second;
}

} // namespace

// The info, parameters and random source are taken by value and live in the coroutine frame, while
// raw and key are references that must outlive the task.
QCoro::Task<PaceResult> performPace(CardChannel& raw, const IcaoAccessKey& key, PaceInfo info, DomainParameters parameters, EidRandomSource random)
{
    const auto* can = dynamic_cast<const IcaoCanKey*>(&key);
    const auto* mrz = dynamic_cast<const IcaoMrzKey*>(&key);
    if (!can && !mrz) throw EidArgumentError(QStringLiteral("key"), QStringLiteral("Neither a CAN nor MRZ data"));
    const std::optional<SymmetricCipher> suite = info.cipher();
    if (!suite) throw IcaoAccessException(IcaoAccessFailure::unsupported, QStringLiteral("Unsupported PACE cipher"));
    const SymmetricCipher cipher = *suite;
    const Agreement agreement = Agreement::over(parameters);
    const bool elliptic = agreement.isElliptic();

    // Names the protocol and the password type, 2 for the CAN and 1 for the MRZ. With a CAN and
    // parameter id 13 the data ends in 83 01 02 84 01 0D.
    QByteArray setAt = tlv(0x80, encodeObjectIdentifier(info.protocol)) + tlv(0x83, QByteArray(1, char(can ? 0x02 : 0x01)));
    if (info.parameterId) setAt += tlv(0x84, QByteArray(1, char(*info.parameterId)));
    const ResponseApdu started = co_await raw.send(CommandApdu(0x00, 0x22, 0xC1, 0xA4, setAt));
    // No password has been used yet, so a refusal here says nothing about the key and is reported
    // as unsupported.
    if (started.sw() != 0x9000) throw IcaoAccessException(IcaoAccessFailure::unsupported, QStringLiteral("The chip refused to start PACE"), started.sw());

    const QByteArray password = can ? can->password() : mrz->paceSecret();
    // The counter separates keys derived by the same function: 3 for the password key, 1 for
    // encryption and 2 for the MAC further down.
    const QByteArray kPi = cipher.deriveKey(password, 3);

    const QByteArray encryptedNonce = co_await paceStep(raw, {}, 0x80);
    // Nothing here can tell whether the nonce is right. A wrong password just gives another
    // number, and the two sides drift apart until the chip refuses the token.
    const BigInt nonce = BigInt::fromBytes(cipher.decrypt(kPi, encryptedNonce));

    const std::pair<BigInt, QByteArray> mappingPair = agreement.generateKeyPair(random);
    const BigInt& mappingPrivate = mappingPair.first;
    const QByteArray& mappingPublic = mappingPair.second;
    const QByteArray chipMappingKey = co_await paceStep(raw, tlv(0x81, mappingPublic), 0x82);
    // A chip that returns the terminal's own key has contributed nothing of its own, so the run
    // stops here; the agreement key below gets the same test.
    if (EidBytes::sameBytes(chipMappingKey, mappingPublic)) paceFail(QStringLiteral("The chip echoed the mapping key"));
    // Agreement has no default constructor, so the optional lets it be assigned inside the try and
    // used after it.
    std::optional<Agreement> mapped;
    try {
        mapped = agreement.mapGeneric(nonce, mappingPrivate, chipMappingKey);
    } catch (const FormatError& e) {
        paceFail(QStringLiteral("Invalid mapping key: ") + e.message());
    }

    // A fresh pair on the mapped generator; the mapping pair belongs to the original parameters
    // and is not used again.
    const std::pair<BigInt, QByteArray> ownPair = mapped->generateKeyPair(random);
    const BigInt& ownPrivate = ownPair.first;
    const QByteArray& ownPublic = ownPair.second;
    const QByteArray chipKey = co_await paceStep(raw, tlv(0x83, ownPublic), 0x84);
    if (EidBytes::sameBytes(chipKey, ownPublic)) paceFail(QStringLiteral("The chip echoed the agreement key"));
    QByteArray secret;
    try {
        secret = mapped->sharedSecret(ownPrivate, chipKey);
    } catch (const FormatError& e) {
        paceFail(QStringLiteral("Invalid agreement key: ") + e.message());
    }
    const QByteArray ksEnc = cipher.deriveKey(secret, 1);
    const QByteArray ksMac = cipher.deriveKey(secret, 2);

    // Each side authenticates the other's public key: this token covers chipKey, and the one
    // expected back covers ownPublic. Swapping them would make an honest chip fail.
    const QByteArray ownToken = cipher.authenticationToken(ksMac, publicKeyDataObject(info.protocol, chipKey, elliptic));
    const ResponseApdu last = co_await raw.send(CommandApdu(0x00, 0x86, 0x00, 0x00, tlv(0x7C, tlv(0x85, ownToken)), 256));
    // This is the first point where a wrong password shows, so any status other than 9000 is
    // reported as wrongKey.
    if (last.sw() != 0x9000)
        throw IcaoAccessException(IcaoAccessFailure::wrongKey, QStringLiteral("The chip refused the ") + (can ? QStringLiteral("CAN") : QStringLiteral("MRZ")),
                                  last.sw());
    const std::map<int, QByteArray> data = paceDynamicData(last.data());
    const QByteArray expected = cipher.authenticationToken(ksMac, publicKeyDataObject(info.protocol, ownPublic, elliptic));
    const auto token = data.find(0x86);
    // A missing token fails just like a wrong one.
    if (token == data.end() || !EidBytes::sameBytes(token->second, expected)) paceFail(QStringLiteral("The chip authentication token does not hold"));

    PaceResult result;
    result.info = info;
    if (info.mapping() == PaceMapping::chipAuthentication) {
        const auto encrypted = data.find(0x8A);
        if (encrypted == data.end()) paceFail(QStringLiteral("Chip Authentication Mapping sent no authentication data"));
        QByteArray value;
        try {
            // The IV is one block of FF bytes encrypted under the session key, 16 bytes for AES,
            // so the chip need not send it.
            const QByteArray iv = cipher.encryptBlock(ksEnc, QByteArray(cipher.blockSize(), '\xFF'));
            value = unpad(cipher.decrypt(ksEnc, encrypted->second, iv));
        } catch (const std::exception&) {
            paceFail(QStringLiteral("Undecipherable chip authentication data"));
        }
        result.chipAuthenticationValue = BigInt::fromBytes(value);
        // The mapping key is kept with the value because the later chip check compares the two.
        result.chipMappingKey = chipMappingKey;
    }
    result.secureMessaging = SecureMessaging::fromZero(&raw, cipher, ksEnc, ksMac);
    co_return result;
}

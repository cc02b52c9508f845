/*
 * Puts access control and secure messaging in front of the file chip. Without a session, answer
 * handles the challenge, the mutual authentication and the PACE steps itself and hands other
 * commands to files in the clear. Either protocol ends by filling _session; from then on a
 * protected command is decrypted and checked, passed to files as a plain one, and its answer
 * protected again. The send counter in the session must move in step with the terminal's, and a
 * plain command or a failed MAC closes the session.
 */
#include "simulated_secure_chip.h"

#include "icao_access_key.h"
#include "security_infos.h"
#include "tlv.h"

#include "eid_bytes.h"

namespace {

QByteArray secChipSw(int sw) { return QByteArray().append(char(sw >> 8)).append(char(sw & 0xFF)); }

// Counts big-endian with carry, so 00 FF becomes 01 00, and an all-FF counter wraps to zeros.
void secChipIncrement(QByteArray& ssc)
{
    for (qsizetype i = ssc.size() - 1; i >= 0; --i) {
        ssc[i] = char(static_cast<unsigned char>(ssc[i]) + 1);
        if (ssc[i] != '\0') break;
    }
}

} // namespace

SimulatedSecureChip::SimulatedSecureChip(SimulatedChip files, QString documentNumber, PartialDate birth, QDate expiry, QString can)
    : files(std::move(files)), _documentNumber(std::move(documentNumber)), _can(std::move(can)), _birth(birth), _expiry(expiry)
{
}

QCoro::Task<QByteArray> SimulatedSecureChip::transmit(QByteArray command) { co_return answer(command); }

QByteArray SimulatedSecureChip::answer(const QByteArray& command)
{
    // Holds the commands as they arrive, protected or not; files.sent gets the plain ones passed
    // on, so a test can count the reads there.
    sent.push_back(command);
    if (command.size() < 4) return secChipSw(0x6700);
    const int cla = static_cast<unsigned char>(command[0]);
    const int ins = static_cast<unsigned char>(command[1]);
    if (_session) {
        if ((cla & 0x0C) == 0x0C) return protectedAnswer(command);
        // A plain command ends the session, as a real chip does.
        _session.reset();
        return secChipSw(0x6987);
    }
    const CommandApdu apdu = CommandApdu::parse(command);
    if (ins == 0x84) {
        // A new challenge replaces the last, so an authentication has to answer the newest one.
        _rndIc = EidBytes::randomBytes(8);
        return _rndIc + secChipSw(0x9000);
    }
    if (ins == 0x82) return externalAuthenticate(apdu.data());
    if (ins == 0x22 && apdu.p1() == 0xC1 && apdu.p2() == 0xA4) {
        PaceState state;
        try {
            for (const Tlv& t : Tlv::parseAll(apdu.data())) {
                if (t.tag() == 0x80) state.protocol = decodeObjectIdentifier(t.value());
                if (t.tag() == 0x83) state.passwordReference = t.value().isEmpty() ? 0 : t.value()[0];
                if (t.tag() == 0x84) if (!t.value().isEmpty()) state.parameterId = static_cast<unsigned char>(t.value()[0]);
            }
        } catch (const FormatError&) {
            return secChipSw(0x6A80);
        }
        // Only 1 (MRZ) and 2 (CAN) pass; a missing 83 leaves 0 and is refused. Whether the
        // protocol and parameters are supported is first checked in generalAuthenticate.
        if (state.passwordReference != 1 && state.passwordReference != 2) return secChipSw(0x6A80);
        _pace = state;
        return secChipSw(0x9000);
    }
    if (ins == 0x86 && _pace) return generalAuthenticate(command);
    return files.answer(command);
}

QByteArray SimulatedSecureChip::externalAuthenticate(const QByteArray& data)
{
    const SymmetricCipher cipher = SymmetricCipher::tripleDes;
    const QByteArray seed = IcaoMrzKey(_documentNumber, _birth, _expiry).bacSeed();
    const QByteArray kEnc = cipher.deriveKey(seed, 1), kMac = cipher.deriveKey(seed, 2);
    // Forty bytes are a 32-byte cryptogram and its 8-byte MAC. A terminal with another document
    // number or date derives other keys, so its mistake shows up here as a failed MAC.
    if (data.size() != 40 || _rndIc.isEmpty() || !EidBytes::sameBytes(cipher.macPadded(kMac, data.left(32)), data.mid(32)))
        return secChipSw(0x6300);
    const QByteArray s = cipher.decrypt(kEnc, data.left(32));
    // Decrypted, the message is the terminal's nonce (8 bytes), the chip's nonce (8) and the
    // terminal's key half (16). The echoed nonce ties it to this challenge.
    if (s.mid(8, 8) != _rndIc) return secChipSw(0x6300);
    const QByteArray rndIfd = s.left(8), kIfd = s.mid(16);
    const QByteArray kIc = EidBytes::randomBytes(16);
    const QByteArray r = cipher.encrypt(kEnc, _rndIc + rndIfd + kIc);
    const QByteArray sessionSeed = EidBytes::xorBytes(kIfd, kIc);
    // The counter starts as the last four bytes of both nonces, the chip's first: 4608F91988702212
    // and 781723860C06C226 give 887022120C06C226.
    _session = Session{cipher, cipher.deriveKey(sessionSeed, 1), cipher.deriveKey(sessionSeed, 2), _rndIc.mid(4) + rndIfd.mid(4)};
    // Uses up the challenge, so another authentication needs a new one.
    _rndIc.clear();
    return r + cipher.macPadded(kMac, r) + secChipSw(0x9000);
}

QByteArray SimulatedSecureChip::generalAuthenticate(const QByteArray& command)
{
    // Refers into _pace, so nothing may read st after a reset; the session is therefore filled
    // before the reset in the last step.
    PaceState& st = *_pace;
    PaceInfo info{st.protocol, 2, st.parameterId};
    const std::optional<SymmetricCipher> suite = info.cipher();
    std::optional<DomainParameters> parameters;
    if (st.parameterId) parameters = standardizedDomainParameters(*st.parameterId);
    if (!suite || !parameters) return secChipSw(0x6A80);
    const SymmetricCipher cipher = *suite;
    const Agreement agreement = Agreement::over(*parameters);
    std::map<int, QByteArray> in;
    try {
        const Tlv outer = Tlv::parse(CommandApdu::parse(command).data());
        for (const Tlv& c : outer.children()) in[c.tag()] = c.value();
    } catch (const FormatError&) {
        return secChipSw(0x6A80);
    }
    try {
        // Steps run in a fixed order because later ones use what earlier ones stored. A missing
        // data object makes in.at throw, which drops the run and answers 6A80; a template that
        // fails to parse has already returned above and left the step as it was.
        switch (st.step++) {
        case 0: {
            const QByteArray password = st.passwordReference == 2 ? IcaoCanKey(_can).password() : IcaoMrzKey(_documentNumber, _birth, _expiry).paceSecret();
            st.nonce = EidBytes::randomBytes(cipher.blockSize() == 8 ? 8 : 16);
            const QByteArray z = cipher.encrypt(cipher.deriveKey(password, 3), st.nonce);
            return tlv(0x7C, tlv(0x80, z)) + secChipSw(0x9000);
        }
        case 1: {
            const auto pair = agreement.generateKeyPair();
            // Kept beyond this step because the chip-authentication mapping needs it in the last
            // one.
            st.mappingPrivate = pair.first;
            st.mapped = agreement.mapGeneric(BigInt::fromBytes(st.nonce), pair.first, in.at(0x81));
            return tlv(0x7C, tlv(0x82, pair.second)) + secChipSw(0x9000);
        }
        case 2: {
            // A second, fresh key pair, on the mapped parameters; the session keys come from this
            // agreement and not from the mapping one.
            const auto pair = st.mapped->generateKeyPair();
            st.terminalPublic = in.at(0x83);
            const QByteArray secret = st.mapped->sharedSecret(pair.first, st.terminalPublic);
            st.ephemeralPublic = pair.second;
            st.encKey = cipher.deriveKey(secret, 1);
            st.macKey = cipher.deriveKey(secret, 2);
            return tlv(0x7C, tlv(0x84, pair.second)) + secChipSw(0x9000);
        }
        case 3: {
            const bool elliptic = agreement.isElliptic();
            // Each side's token covers the other side's ephemeral public key: the terminal's is
            // checked over the chip's key, and the chip's own is made over the terminal's.
            const QByteArray expected = cipher.authenticationToken(st.macKey, publicKeyDataObject(st.protocol, st.ephemeralPublic, elliptic));
            if (!EidBytes::sameBytes(expected, in.at(0x85))) {
                _pace.reset();
                return secChipSw(0x6300);
            }
            const QByteArray token = cipher.authenticationToken(st.macKey, publicKeyDataObject(st.protocol, st.terminalPublic, elliptic));
            QByteArray answer = tlv(0x86, token);
            if (info.mapping() == PaceMapping::chipAuthentication && chipAuthenticationKey) {
                // CA = mapping key × static key⁻¹, so that CA × static public key = mapping public key.
                const auto curve = std::get<std::shared_ptr<const EcCurve>>(*parameters);
                const EidBnCtx ctx = eidBnCtx();
                const BigInt inverse = BigInt::adopt(BN_mod_inverse(nullptr, chipAuthenticationKey->get(), curve->order().get(), ctx.get()));
                const BigInt value = st.mappingPrivate.modMul(inverse, curve->order());
                // The IV is an all-FF block enciphered under the new encryption key.
                const QByteArray iv = cipher.encryptBlock(st.encKey, QByteArray(cipher.blockSize(), '\xFF'));
                answer += tlv(0x8A, cipher.encrypt(st.encKey, pad(value.toBytes(curve->byteLength()), cipher.blockSize()), iv));
            }
            // The counter starts at zero, so the first protected command is checked with counter
            // 1.
            _session = Session{cipher, st.encKey, st.macKey, QByteArray(cipher.blockSize(), '\0')};
            _pace.reset();
            return tlv(0x7C, answer) + secChipSw(0x9000);
        }
        default: break;
        }
    } catch (const std::exception&) {
        _pace.reset();
        return secChipSw(0x6A80);
    }
    return secChipSw(0x6985);
}

QByteArray SimulatedSecureChip::protectedAnswer(const QByteArray& command)
{
    Session& s = *_session;
    const int block = s.cipher.blockSize();
    // Must be called after the increment for the message at hand, since under AES the IV is the
    // enciphered counter. Triple DES gets an empty one.
    const auto iv = [&] { return s.cipher == SymmetricCipher::tripleDes ? QByteArray() : s.cipher.encryptBlock(s.encKey, s.ssc); };
    // The counter rises once for the command and once for the answer, so a full exchange adds 2.
    secChipIncrement(s.ssc);
    QByteArray plainCommand = command.left(4);
    plainCommand[0] = char(command[0] & ~0x0C);
    std::optional<int> le;
    try {
        const CommandApdu apdu = CommandApdu::parse(command);
        const QList<Tlv> objects = Tlv::parseAll(apdu.data());
        QByteArray covered, macValue, data;
        for (const Tlv& t : objects) {
            if (t.tag() == 0x87 || t.tag() == 0x85) {
                covered += t.encoded();
                QByteArray c = t.value();
                // 87 begins with a padding indicator, which 85 lacks; left in place it would shift
                // the ciphertext by one byte.
                if (t.tag() == 0x87) c.remove(0, 1);
                data = unpad(s.cipher.decrypt(s.encKey, c, iv()));
            } else if (t.tag() == 0x97) {
                covered += t.encoded();
                int n = 0;
                for (char b : t.value()) n = n << 8 | static_cast<unsigned char>(b);
                // Zero stands for the maximum of its form: 97 01 00 is 256 and 97 02 00 00 is
                // 65536.
                le = n == 0 ? (t.value().size() == 2 ? 65536 : 256) : n;
            } else if (t.tag() == 0x8E) {
                macValue = t.value();
            }
        }
        // The MAC covers the counter, the padded header and the 87, 85 and 97 objects as received,
        // so a terminal whose counter is out of step fails here too.
        if (!EidBytes::sameBytes(s.cipher.macPadded(s.macKey, s.ssc + pad(command.left(4), block) + covered), macValue)) {
            _session.reset();
            return secChipSw(0x6988);
        }
        // The file chip reads one-byte lengths, so a larger Le is cut to 256.
        const CommandApdu plain(static_cast<unsigned char>(plainCommand[0]), apdu.ins(), apdu.p1(), apdu.p2(), data,
                                le ? std::optional<int>(std::min(*le, 256)) : std::nullopt);
        const ResponseApdu inner(files.answer(plain.toBytes()));
        secChipIncrement(s.ssc);
        QByteArray dataObject;
        if (!inner.data().isEmpty()) dataObject = tlv(0x87, QByteArray(1, '\x01') + s.cipher.encrypt(s.encKey, pad(inner.data(), block), iv()));
        // The real status travels inside: a missing file gives 6A82 here while the outer status
        // stays 9000.
        const QByteArray statusObject = tlv(0x99, secChipSw(inner.sw()));
        QByteArray mac = s.cipher.macPadded(s.macKey, s.ssc + dataObject + statusObject);
        if (corruptNextAnswerMac) {
            mac[0] = char(mac[0] ^ 0x01);
            corruptNextAnswerMac = false;
        }
        return dataObject + statusObject + tlv(0x8E, mac) + secChipSw(0x9000);
    } catch (const std::exception&) {
        _session.reset();
        return secChipSw(0x6988);
    }
}

namespace SimulatedChipFiles {

QByteArray cardSecurity(const EcCurve& curve, const EcPoint& publicKey)
{
    // The zero byte in front of the point says that the bit string has no unused bits. The curve
    // must have an object identifier, since the key information names the curve by it.
    const QByteArray keyInfo = tlv(0x30, tlv(0x30, derObjectIdentifier(QStringLiteral("1.2.840.10045.2.1")) + derObjectIdentifier(*curve.objectIdentifier()))
                                             + tlv(0x03, QByteArray(1, '\0') + curve.encode(publicKey)));
    const QByteArray infos = tlv(0x31, tlv(0x30, derObjectIdentifier(QStringLiteral("0.4.0.127.0.7.2.2.1.2")) + keyInfo + tlv(0x02, QByteArray(1, '\1'))));
    const QByteArray encapsulated = tlv(0x30, derObjectIdentifier(QStringLiteral("0.4.0.127.0.7.3.2.1")) + tlv(0xA0, tlv(0x04, infos)));
    // The signature value is just the text "unsigned", so the structure can be parsed but its
    // signature does not hold.
    const QByteArray signer = tlv(0x30, tlv(0x02, QByteArray(1, '\3')) + tlv(0x80, QByteArray::fromHex("01020304"))
                                            + tlv(0x30, derObjectIdentifier(QStringLiteral("2.16.840.1.101.3.4.2.1")))
                                            + tlv(0x30, derObjectIdentifier(QStringLiteral("1.2.840.10045.4.3.2"))) + tlv(0x04, QByteArray("unsigned")));
    const QByteArray signedData = tlv(0x30, tlv(0x02, QByteArray(1, '\3')) + tlv(0x31, {}) + encapsulated + tlv(0x31, signer));
    return tlv(0x30, derObjectIdentifier(QStringLiteral("1.2.840.113549.1.7.2")) + tlv(0xA0, signedData));
}

} // namespace SimulatedChipFiles

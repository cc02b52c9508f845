/*
 * Protects each command and checks each answer under two keys and one shared counter, `_ssc`. A
 * transmit wraps, sends and unwraps in that order. Wrapping steps the counter once and unwrapping
 * a protected answer steps it again, so both sides stay in step only while commands and answers
 * strictly alternate; two transmits must not overlap on one session.
 */
#include "secure_messaging.h"

#include "tlv.h"

#include "eid_bytes.h"
#include "icao_types.h"

namespace {

// The length field of a BER object with `content` bytes of value.
int smLengthFieldSize(qsizetype content) { return content < 128 ? 1 : content < 256 ? 2 : 3; }

} // namespace

// The channel is held by plain pointer and not owned, so it must outlive this session.
SecureMessaging::SecureMessaging(CardChannel* raw, SymmetricCipher cipher, QByteArray encKey, QByteArray macKey, QByteArray ssc)
    : _raw(raw), _cipher(cipher), _encKey(std::move(encKey)), _macKey(std::move(macKey)), _ssc(std::move(ssc))
{
    if (_ssc.size() != _cipher.blockSize())
        throw EidArgumentError(QStringLiteral("ssc.length"), QStringLiteral("Not one block"), QString::number(_ssc.size()));
}

std::unique_ptr<SecureMessaging> SecureMessaging::fromZero(CardChannel* raw, SymmetricCipher cipher, QByteArray encKey, QByteArray macKey)
{
    const int size = cipher.blockSize();
    return std::make_unique<SecureMessaging>(raw, cipher, std::move(encKey), std::move(macKey), QByteArray(size, '\0'));
}

void SecureMessaging::increment()
{
    // Counts as one big-endian number: a last byte of FF becomes 00 and carries to the left, so 00
    // FF turns into 01 00. All FF wraps to all zero.
    for (qsizetype i = _ssc.size() - 1; i >= 0; --i) {
        _ssc[i] = char(static_cast<unsigned char>(_ssc[i]) + 1);
        if (_ssc[i] != '\0') break;
    }
}

QByteArray SecureMessaging::iv() const
{
    // With triple DES the counter enters only the MAC. The other suites encipher the current
    // counter as IV, so this must run after increment().
    if (_cipher == SymmetricCipher::tripleDes) return {};
    return _cipher.encryptBlock(_encKey, _ssc);
}

CommandApdu SecureMessaging::wrap(const CommandApdu& command)
{
    increment();
    const int block = _cipher.blockSize();
    // These class bits announce secure messaging with an authenticated header. The changed class
    // byte is both covered by the MAC and sent, so the two cannot differ.
    const int cla = command.cla() | 0x0C;
    QByteArray header;
    header.append(char(cla)).append(char(command.ins())).append(char(command.p1())).append(char(command.p2()));
    // The header fills whole blocks of its own, which keeps it apart from the data objects that
    // follow in the MAC input.
    header = pad(header, block);

    QByteArray dataObject;
    if (!command.data().isEmpty()) {
        const QByteArray cryptogram = _cipher.encrypt(_encKey, pad(command.data(), block), iv());
        // Odd instructions use object 85, which holds the bare cryptogram; even ones use 87, where
        // a leading 01 names the padding method.
        dataObject = (command.ins() & 1) ? tlv(0x85, cryptogram) : tlv(0x87, QByteArray(1, '\x01') + cryptogram);
    }
    QByteArray leObject;
    if (const std::optional<int> le = command.le()) {
        QByteArray v;
        // The two maximum lengths are coded as zeros: 65536 as 00 00 and 256 as 00.
        if (*le == 65536) v = QByteArray(2, '\0');
        else if (*le == 256) v = QByteArray(1, '\0');
        else if (*le < 256) v = QByteArray(1, char(*le));
        else v.append(char(*le >> 8)).append(char(*le & 0xFF));
        leObject = tlv(0x97, v);
    }
    // The counter is part of the MAC input but is never sent.
    const QByteArray macValue = _cipher.macPadded(_macKey, _ssc + header + dataObject + leObject);
    const QByteArray protectedData = dataObject + leObject + tlv(0x8E, macValue);

    // The largest protected answer: 99 and 8E objects, plus the 87 object of an answer of Le bytes.
    qsizetype largest = 14;
    // The 14 bytes are 4 for object 99 (tag, length, two status bytes) and 10 for object 8E with
    // an 8-byte MAC.
    if (const std::optional<int> le = command.le()) {
        // One indicator byte plus the padded data, where padding adds at least one byte. With
        // 16-byte blocks, Le 223 gives 225 and a total of 242, which fits a short answer; Le 224
        // gives 241 and a total of 258, which needs the extended form.
        const qsizetype content = 1 + qsizetype(block) * (*le / block + 1);
        largest += 1 + smLengthFieldSize(content) + content;
    }
    const bool extended = protectedData.size() >= 256 || largest > 256;
    return CommandApdu(cla, command.ins(), command.p1(), command.p2(), protectedData, extended ? 65536 : 256);
}

QByteArray SecureMessaging::unwrap(const ResponseApdu& response)
{
    QByteArray status;
    status.append(char(response.sw1())).append(char(response.sw2()));
    if (response.data().isEmpty()) {
        // A success without protection proves nothing about its sender and is refused. A bare
        // error status is passed on, without stepping the counter for the answer.
        if (response.sw1() == 0x90 || response.sw1() == 0x61) throw IcaoSecureMessagingException(QStringLiteral("Unprotected success"));
        return status;
    }
    increment();
    QList<Tlv> objects;
    try {
        objects = Tlv::parseAll(response.data());
    } catch (const FormatError&) {
        throw IcaoSecureMessagingException(QStringLiteral("Malformed protected answer"));
    }
    const Tlv *cryptogram = nullptr, *statusObject = nullptr, *macObject = nullptr;
    for (const Tlv& t : objects) {
        // The first object of each kind counts, except that an 87 replaces an 85 found earlier.
        // The pointers refer into `objects`, which must stay unchanged from here on.
        if (t.tag() == 0x87 && (!cryptogram || cryptogram->tag() == 0x85)) cryptogram = &t;
        else if (t.tag() == 0x85 && !cryptogram) cryptogram = &t;
        else if (t.tag() == 0x99 && !statusObject) statusObject = &t;
        else if (t.tag() == 0x8E && !macObject) macObject = &t;
    }
    if (!macObject || !statusObject) throw IcaoSecureMessagingException(QStringLiteral("The answer lacks its MAC or status"));
    const QByteArray input = _ssc + (cryptogram ? cryptogram->encoded() : QByteArray()) + statusObject->encoded();
    // Checked before deciphering, so altered data never reaches the padding check.
    if (!EidBytes::sameBytes(_cipher.macPadded(_macKey, input), macObject->value()))
        throw IcaoSecureMessagingException(QStringLiteral("The answer fails its MAC"));

    QByteArray plain;
    if (cryptogram) {
        QByteArray enciphered = cryptogram->value();
        if (cryptogram->tag() == 0x87) {
            if (enciphered.isEmpty() || enciphered[0] != '\x01') throw IcaoSecureMessagingException(QStringLiteral("Unsupported padding"));
            enciphered.remove(0, 1);
        }
        try {
            plain = unpad(_cipher.decrypt(_encKey, enciphered, iv()));
        } catch (const std::exception&) {
            throw IcaoSecureMessagingException(QStringLiteral("Undecipherable answer"));
        }
    }
    // The status returned is the one under the MAC, not the bare SW1 SW2 of the response.
    const QByteArray sw = statusObject->value();
    if (sw.size() != 2) throw IcaoSecureMessagingException(QStringLiteral("Malformed status object"));
    return plain + sw;
}

QCoro::Task<QByteArray> SecureMessaging::transmit(QByteArray command)
{
    // The counter has already stepped for this command if the send below throws.
    const CommandApdu wrapped = wrap(CommandApdu::parse(command));
    const ResponseApdu answer = co_await _raw->send(wrapped);
    co_return unwrap(answer);
}

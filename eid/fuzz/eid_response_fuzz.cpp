// What a chip sends back, fed to every parser of the card layer: response units, commands read
// back by secure messaging, the B1 wrapper and a channel that chains answers. Each either
// parses or fails with its typed error; nothing may read outside the bytes.
#include "apdu.h"
#include "card_channel.h"

#include <QCoroTask>

#include <cstdint>

namespace {

// Hands out the input in pieces, one answer per command: the first byte of each piece is its length.
class FuzzTransport : public CardTransport
{
public:
    QByteArray rest;
    QCoro::Task<QByteArray> transmit(QByteArray) override
    {
        if (rest.isEmpty()) throw CardTransportException(QStringLiteral("end"));
        const int n = static_cast<unsigned char>(rest[0]);
        QByteArray answer = rest.mid(1, n);
        rest = rest.mid(1 + n);
        co_return answer;
    }
};

QCoro::Task<> responseFuzzRead(CardChannel& channel)
{
    try {
        (void)co_await Iso7816Commands::readBinary(channel, 40000, 100);
        (void)co_await channel.send(CommandApdu(0x00, 0xB0, 0, 0, {}, 8));
    } catch (const EidError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        (void)ResponseApdu(bytes).toString();
    } catch (const FormatError&) {
    }
    try {
        const CommandApdu c = CommandApdu::parse(bytes);
        if (CommandApdu::parse(c.toBytes()) != c) __builtin_trap();
        (void)c.toString();
    } catch (const FormatError&) {
    }
    try {
        (void)Iso7816Commands::unwrapB1(bytes);
    } catch (const FormatError&) {
    }
    (void)ApduExchange(bytes, bytes).toString();

    // The transport answers without suspending, so the task runs to its end right here.
    FuzzTransport transport;
    transport.rest = bytes;
    CardChannel channel(&transport);
    auto task = responseFuzzRead(channel);
    return 0;
}

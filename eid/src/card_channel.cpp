/*
 * Sends command units through a transport and hands back complete answers. A single exchange moves
 * one command and one answer and reports the pair to the observer; sending builds on it until no
 * data is pending, and expecting adds the demand for 9000. The READ BINARY functions rest on the
 * same path and unwrap the form used for large offsets. The exceptions compose their text in the
 * constructor, so what() has it ready.
 */
#include "card_channel.h"

namespace {

QString cardChannelSwText(int sw) { return QStringLiteral("%1").arg(sw, 4, 16, QLatin1Char('0')).toUpper(); }

// Gives nullptr for a word outside the table; CardException then shows the bare number.
const char* cardChannelMeaning(int sw)
{
    switch (sw) {
    case 0x6281: return "part of the returned data may be corrupted";
    case 0x6282: return "end of file reached before reading the expected length";
    case 0x6700: return "wrong length";
    case 0x6981: return "command incompatible with the file structure";
    case 0x6982: return "security status not satisfied";
    case 0x6983: return "authentication method blocked";
    case 0x6985: return "conditions of use not satisfied";
    case 0x6986: return "command not allowed, no current file";
    case 0x6A80: return "incorrect data";
    case 0x6A82: return "file or application not found";
    case 0x6A86: return "incorrect parameters P1-P2";
    case 0x6A87: return "data length inconsistent with P1-P2";
    case 0x6B00: return "offset outside the file";
    case 0x6D00: return "instruction not supported";
    case 0x6E00: return "class not supported";
    default: return nullptr;
    }
}

} // namespace

QString eidErrorText(std::exception_ptr error)
{
    if (!error) return {};
    try {
        // Rethrowing is how the object behind an exception_ptr becomes visible. EidError has to be
        // caught before its base std::exception; range and argument errors do not derive from
        // EidError and land in the second handler.
        std::rethrow_exception(error);
    } catch (const EidError& e) {
        return e.toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

CardTransportException::CardTransportException(QString message, std::exception_ptr cause)
    : _message(std::move(message)), _cause(cause), _causeText(eidErrorText(cause))
{
    QString text = QStringLiteral("CardTransportException: ") + _message;
    if (_cause) text += QStringLiteral(" (") + _causeText + QLatin1Char(')');
    setText(text);
}

CardException::CardException(QString operation, int sw) : _operation(std::move(operation)), _sw(sw)
{
    QString text = QStringLiteral("CardException: ") + _operation + QStringLiteral(" returned ") + cardChannelSwText(sw);
    if (const char* meaning = cardChannelMeaning(sw)) text += QStringLiteral(", ") + QString::fromLatin1(meaning);
    setText(text);
}

QCoro::Task<ResponseApdu> CardChannel::exchange(const CommandApdu& command)
{
    const QByteArray bytes = command.toBytes();
    if (!_onExchange) {
        const QByteArray answer = co_await _transport->transmit(bytes);
        co_return ResponseApdu(answer);
    }
    QByteArray answer;
    try {
        answer = co_await _transport->transmit(bytes);
    } catch (const CardTransportException& e) {
        // The observer hears of the failure before the caller does. Exceptions of other types pass
        // through unreported.
        _onExchange(ApduExchange(bytes, e));
        throw;
    }
    // Reported before the status word is split off, so an answer of fewer than two bytes reaches
    // the observer ahead of the FormatError.
    _onExchange(ApduExchange(bytes, answer));
    co_return ResponseApdu(answer);
}

QCoro::Task<ResponseApdu> CardChannel::send(CommandApdu command)
{
    ResponseApdu answer = co_await exchange(command);
    // 6Cxx refuses the requested length and names the right one: 6C10 repeats the command with Le
    // 16, 6C00 with 256. The repeat happens once; a second 6Cxx goes back to the caller.
    if (answer.sw1() == 0x6C) {
        const int le = answer.sw2() == 0 ? 256 : answer.sw2();
        answer = co_await exchange(command.withLe(le));
    }
    if (answer.sw1() != 0x61) co_return answer;
    QByteArray collected = answer.data();
    int sent = 0;
    while (answer.sw1() == 0x61) {
        // The limit ends a card that keeps announcing data: after 64 GET RESPONSE commands, one
        // more 61xx throws and the collected data are dropped.
        if (sent == maxGetResponses)
            throw CardException(QStringLiteral("GET RESPONSE after ") + command.toString(), answer.sw());
        const int le = answer.sw2() == 0 ? 256 : answer.sw2();
        answer = co_await exchange(CommandApdu(0x00, 0xC0, 0x00, 0x00, {}, le));
        ++sent;
        collected.append(answer.data());
    }
    co_return ResponseApdu(collected, answer.sw());
}

QCoro::Task<QByteArray> CardChannel::expect(CommandApdu command, QString operation)
{
    const ResponseApdu answer = co_await send(std::move(command));
    if (answer.sw() != 0x9000) throw CardException(operation, answer.sw());
    co_return answer.data();
}

namespace Iso7816Commands {

QByteArray unwrapB1(const QByteArray& answer)
{
    // An empty answer counts as no data, not as a malformed object.
    if (answer.isEmpty()) return {};
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(answer[i]); };
    if (answer.size() < 2 || at(0) != 0x53)
        throw FormatError(QStringLiteral("READ BINARY B1 did not answer with tag 53"), answer);
    const int first = at(1);
    qsizetype length = 0;
    qsizetype start = 2;
    if (first < 0x80) {
        length = first;
    } else {
        const int count = first - 0x80;
        if (count == 0 || count > 3 || answer.size() < 2 + count)
            throw FormatError(QStringLiteral("Unsupported length in tag 53"), answer);
        // Big-endian length after the count byte: 82 01 2C gives 300, with the value starting at
        // index 4.
        for (int i = 0; i < count; ++i) length = length << 8 | at(2 + i);
        start = 2 + count;
    }
    if (length > answer.size() - start) throw FormatError(QStringLiteral("Tag 53 runs past the answer"), answer);
    return answer.mid(start, length);
}

QCoro::Task<QByteArray> readBinary(CardChannel& channel, int offset, int length)
{
    if (offset < 0 || offset > 16777215) throw EidRangeError(QStringLiteral("offset"), offset);
    const bool b1 = offset > 32767;
    std::optional<CommandApdu> command;
    // B0 carries the offset in P1-P2, so 300 becomes 01 2C. Up to 32767 the top bit of P1 stays
    // clear.
    if (!b1) {
        command.emplace(0x00, 0xB0, offset >> 8, offset & 0xFF, QByteArray(), length);
    } else {
        // B1 carries the offset in object 54: 40000 is sent as 54 02 9C 40, 70000 as 54 03 01 11
        // 70.
        QByteArray data;
        data.append(char(0x54));
        if (offset < 65536) data.append(char(2));
        else data.append(char(3)).append(char(offset >> 16));
        data.append(char((offset >> 8) & 0xFF)).append(char(offset & 0xFF));
        // Le must also cover the tag and length bytes of object 53 around the data: 200 bytes need
        // 53 81 C8, so Le is 203.
        const int overhead = length < 128 ? 2 : length < 256 ? 3 : 4;
        command.emplace(0x00, 0xB1, 0x00, 0x00, data, length + overhead);
    }
    const ResponseApdu answer = co_await channel.send(*command);
    if (answer.sw() != 0x9000) throw CardException(QStringLiteral("READ BINARY at ") + QString::number(offset), answer.sw());
    if (!b1) co_return answer.data();
    co_return unwrapB1(answer.data());
}

} // namespace Iso7816Commands

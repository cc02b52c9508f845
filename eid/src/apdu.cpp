/*
 * Converts card commands and responses between objects and bytes, and renders them as text. The
 * command constructor checks the ranges, so encoding needs no checks of its own, and parsing ends
 * in the same constructor. Bad values raise EidRangeError, malformed bytes FormatError. An
 * exchange pairs a command with its answer or its transport failure; it and the command's own text
 * both withhold the data of the secret instructions.
 */
#include "apdu.h"

#include "card_channel.h"
#include "eid_errors.h"

namespace {

// Plain char may be signed: without the cast, 0x90 could read as -112 instead of 144 and spoil the
// lengths and status words built from it.
int apduByte(const QByteArray& bytes, qsizetype i) { return static_cast<unsigned char>(bytes[i]); }

// Takes an int so that 256 is refused rather than wrapped to 0, and returns it for use in the
// initializer list.
int apduCheckByte(const char* name, int value)
{
    if (value < 0 || value > 255) throw EidRangeError(QString::fromLatin1(name), value);
    return value;
}

} // namespace

QString hexString(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

bool isSecretInstruction(int ins)
{
    return ins == 0x20 || ins == 0x24 || ins == 0x2C;
}

CommandApdu::CommandApdu(int cla, int ins, int p1, int p2, QByteArray data, std::optional<int> le)
    : _cla(apduCheckByte("cla", cla)), _ins(apduCheckByte("ins", ins)), _p1(apduCheckByte("p1", p1)),
      _p2(apduCheckByte("p2", p2)), _data(std::move(data)), _le(le)
{
    // Reads the member, since the parameter has been moved from.
    if (_data.size() > 65535) throw EidRangeError(QStringLiteral("data.length"), _data.size());
    if (_le && (*_le < 1 || *_le > 65536)) throw EidRangeError(QStringLiteral("le"), *_le);
}

CommandApdu CommandApdu::withLe(std::optional<int> le) const
{
    return CommandApdu(_cla, _ins, _p1, _p2, _data, le);
}

bool CommandApdu::isExtended() const
{
    // One long field makes both long: 300 data bytes with an Le of 8 still get a two byte Le. An
    // Le of 256 stays short because a zero byte stands for it.
    return _data.size() > 255 || (_le && *_le > 256);
}

QByteArray CommandApdu::toBytes() const
{
    const bool extended = isExtended();
    QByteArray out;
    out.reserve(9 + _data.size());
    out.append(char(_cla)).append(char(_ins)).append(char(_p1)).append(char(_p2));
    if (extended) out.append('\0');
    if (!_data.isEmpty()) {
        if (extended) out.append(char(_data.size() >> 8));
        out.append(char(_data.size() & 0xFF));
        out.append(_data);
    }
    if (_le) {
        if (extended) {
            // 65536 does not fit two bytes and is written as 0; parse turns 0 back into 65536.
            const int le = *_le % 65536;
            out.append(char(le >> 8)).append(char(le & 0xFF));
        } else {
            out.append(char(*_le & 0xFF));
        }
    }
    return out;
}

// The total length decides which fields are present. A long form holding small values parses to an
// equal command but is written back short: 00 B0 00 00 00 00 08 becomes 00 B0 00 00 08.
CommandApdu CommandApdu::parse(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    if (n < 4) throw FormatError(QStringLiteral("A command has a four byte header"), bytes);
    const int cla = apduByte(bytes, 0), ins = apduByte(bytes, 1), p1 = apduByte(bytes, 2), p2 = apduByte(bytes, 3);
    if (n == 4) return CommandApdu(cla, ins, p1, p2);
    if (n == 5) {
        const int le = apduByte(bytes, 4);
        return CommandApdu(cla, ins, p1, p2, {}, le == 0 ? 256 : le);
    }
    const auto mismatch = [&] { return FormatError(QStringLiteral("Lc does not match the length"), bytes); };
    // Past five bytes, a zero here marks the long form. With seven bytes in all, the next two are
    // Le; with more they are Lc, which must not be zero.
    if (apduByte(bytes, 4) == 0) {
        if (n < 7) throw FormatError(QStringLiteral("Truncated length field"), bytes);
        const int l = apduByte(bytes, 5) << 8 | apduByte(bytes, 6);
        if (n == 7) return CommandApdu(cla, ins, p1, p2, {}, l == 0 ? 65536 : l);
        if (l == 0) throw mismatch();
        if (n == 7 + l) return CommandApdu(cla, ins, p1, p2, bytes.mid(7, l));
        if (n == 9 + l) {
            const int le = apduByte(bytes, n - 2) << 8 | apduByte(bytes, n - 1);
            return CommandApdu(cla, ins, p1, p2, bytes.mid(7, l), le == 0 ? 65536 : le);
        }
        throw mismatch();
    }
    const int lc = apduByte(bytes, 4);
    // With Lc 2, seven bytes in all mean no Le and eight mean that the last byte is Le.
    if (n == 5 + lc) return CommandApdu(cla, ins, p1, p2, bytes.mid(5, lc));
    if (n == 6 + lc) {
        const int le = apduByte(bytes, n - 1);
        return CommandApdu(cla, ins, p1, p2, bytes.mid(5, lc), le == 0 ? 256 : le);
    }
    throw mismatch();
}

QString CommandApdu::toString() const
{
    if (_data.isEmpty() || !isSecretInstruction(_ins)) return hexString(toBytes());
    QByteArray head;
    head.append(char(_cla)).append(char(_ins)).append(char(_p1)).append(char(_p2));
    // Shows the header and Lc as they would be sent, so the length of the withheld data stays
    // visible.
    if (isExtended()) head.append('\0').append(char(_data.size() >> 8));
    head.append(char(_data.size() & 0xFF));
    return hexString(head) + QStringLiteral(" (redacted)");
}

ResponseApdu::ResponseApdu(const QByteArray& bytes)
{
    if (bytes.size() < 2)
        throw FormatError::ofText(QStringLiteral("A response carries at least two status bytes"), hexString(bytes));
    _data = bytes.left(bytes.size() - 2);
    _sw = apduByte(bytes, bytes.size() - 2) << 8 | apduByte(bytes, bytes.size() - 1);
}

QString ResponseApdu::toString() const
{
    const QString sw = QStringLiteral("%1").arg(_sw, 4, 16, QLatin1Char('0')).toUpper();
    return _data.isEmpty() ? sw : hexString(_data) + QLatin1Char(' ') + sw;
}

ApduExchange::ApduExchange(const QByteArray& command, QByteArray response) : _response(std::move(response))
{
    keep(command);
}

// Copies the failure, so the exchange can outlive the handler that caught it.
ApduExchange::ApduExchange(const QByteArray& command, const CardTransportException& failure)
    : _failure(std::make_shared<CardTransportException>(failure))
{
    keep(command);
}

// Works on the raw bytes without parsing, so a malformed command is recorded rather than thrown
// on. Secret data is dropped, not just hidden: 00 20 00 80 04 and four data bytes keep only the
// first five. In the long form data starts at byte 7, so a seven byte command has none to cut.
void ApduExchange::keep(const QByteArray& command)
{
    std::optional<qsizetype> dataStart;
    if (command.size() >= 6 && isSecretInstruction(apduByte(command, 1))) {
        if (apduByte(command, 4) != 0) dataStart = 5;
        else if (command.size() > 7) dataStart = 7;
    }
    _redacted = dataStart.has_value();
    _command = dataStart ? command.left(*dataStart) : command;
}

QString ApduExchange::toString() const
{
    QString text = QStringLiteral(">> ") + hexString(_command);
    if (_redacted) text += QStringLiteral(" (redacted)");
    text += QStringLiteral("  << ");
    if (_response) text += hexString(*_response);
    else if (_failure) text += QStringLiteral("failed: ") + _failure->message();
    return text;
}

#pragma once

// Command and response units of ISO/IEC 7816-4 in short and extended form, their hexadecimal
// text forms (without the data of PIN-type commands) and the record of one exchange.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class CardTransportException;

// Every byte as two upper-case hexadecimal digits, no separators.
QString hexString(const QByteArray& bytes);

// VERIFY, CHANGE REFERENCE DATA and RESET RETRY COUNTER carry PINs: their data never reach a text.
bool isSecretInstruction(int ins);

class CommandApdu
{
public:
    // Fails with EidRangeError naming "cla", "ins", "p1", "p2", "data.length" or "le".
    CommandApdu(int cla, int ins, int p1, int p2, QByteArray data = {}, std::optional<int> le = {});

    int cla() const { return _cla; }
    int ins() const { return _ins; }
    int p1() const { return _p1; }
    int p2() const { return _p2; }
    const QByteArray& data() const { return _data; }
    std::optional<int> le() const { return _le; }

    CommandApdu withLe(std::optional<int> le) const;
    bool isExtended() const;
    QByteArray toBytes() const;
    // The command the bytes encode; FormatError for bytes that encode none.
    static CommandApdu parse(const QByteArray& bytes);
    QString toString() const;

    friend bool operator==(const CommandApdu&, const CommandApdu&) = default;

private:
    int _cla, _ins, _p1, _p2;
    QByteArray _data;
    std::optional<int> _le;
};

class ResponseApdu
{
public:
    // Fails with FormatError when fewer than two bytes arrived.
    explicit ResponseApdu(const QByteArray& bytes);
    ResponseApdu(QByteArray data, int sw) : _data(std::move(data)), _sw(sw) {}

    const QByteArray& data() const { return _data; }
    int sw() const { return _sw; }
    int sw1() const { return _sw >> 8; }
    int sw2() const { return _sw & 0xFF; }
    QString toString() const;

private:
    QByteArray _data;
    int _sw;
};

// One command sent and what came of it; the data of secret instructions are cut off.
class ApduExchange
{
public:
    ApduExchange(const QByteArray& command, QByteArray response);
    ApduExchange(const QByteArray& command, const CardTransportException& failure);

    const QByteArray& command() const { return _command; }
    bool redacted() const { return _redacted; }
    const std::optional<QByteArray>& response() const { return _response; }
    const CardTransportException* failure() const { return _failure.get(); }
    QString toString() const;

private:
    void keep(const QByteArray& command);

    QByteArray _command;
    bool _redacted = false;
    std::optional<QByteArray> _response;
    std::shared_ptr<const CardTransportException> _failure;
};

#pragma once

// How commands reach a card: a transport moves raw bytes, a channel on top sends command
// units, completes the answer chaining of ISO/IEC 7816-4 (61xx, 6Cxx) and turns refused
// status words into CardException where an operation asks for success.

#include "apdu.h"
#include "eid_errors.h"

#include <QCoroTask>

#include <exception>
#include <functional>

// The transport failed to deliver a command or to receive the answer.
class CardTransportException : public EidError
{
public:
    explicit CardTransportException(QString message, std::exception_ptr cause = {});

    const QString& message() const { return _message; }
    std::exception_ptr cause() const { return _cause; }
    // The text form of the cause, empty without one.
    const QString& causeText() const { return _causeText; }

private:
    QString _message;
    std::exception_ptr _cause;
    QString _causeText;
};

// The card answered with a status word the operation does not accept.
class CardException : public EidError
{
public:
    CardException(QString operation, int sw);

    const QString& operation() const { return _operation; }
    int sw() const { return _sw; }

private:
    QString _operation;
    int _sw;
};

// The text form of any error the identity-document code meets ("Type: message").
QString eidErrorText(std::exception_ptr error);

class CardTransport
{
public:
    virtual ~CardTransport() = default;
    // The answer includes the two status bytes; fails with CardTransportException.
    virtual QCoro::Task<QByteArray> transmit(QByteArray command) = 0;
};

class CardChannel
{
public:
    using ExchangeObserver = std::function<void(const ApduExchange&)>;

    explicit CardChannel(CardTransport* transport, ExchangeObserver onExchange = {})
        : _transport(transport), _onExchange(std::move(onExchange)) {}

    CardTransport* transport() const { return _transport; }

    // The complete answer after chaining; every status word comes back except the
    // GET RESPONSE limit, which fails.
    QCoro::Task<ResponseApdu> send(CommandApdu command);
    // The answer data of a 9000 answer; CardException(operation, sw) otherwise.
    QCoro::Task<QByteArray> expect(CommandApdu command, QString operation);

    // Runs the action; the channel adds no locking of its own.
    template <typename Action>
    auto exclusive(Action action) -> decltype(action()) { co_return co_await action(); }

    static constexpr int maxGetResponses = 64;

private:
    QCoro::Task<ResponseApdu> exchange(const CommandApdu& command);

    CardTransport* _transport;
    ExchangeObserver _onExchange;
};

namespace Iso7816Commands {

// READ BINARY at any offset up to 16777215: B0 up to 32767, the odd instruction B1 beyond.
QCoro::Task<QByteArray> readBinary(CardChannel& channel, int offset, int length);

// The value of the discretionary data object 53 that wraps a B1 answer (FormatError otherwise).
QByteArray unwrapB1(const QByteArray& answer);

} // namespace Iso7816Commands

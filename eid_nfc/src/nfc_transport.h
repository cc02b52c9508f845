#pragma once

// The card transport over the device's NFC reader: wait for a document, check that it takes
// ISO/IEC 7816 commands, exchange bytes with it, end the reader session with a text. The
// platform's tag reader is reached only through NfcTagDriver.

#include "card_channel.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

enum class NfcAvailability { available, disabled, notSupported };
QString toString(NfcAvailability availability);

// The user closed the reader session.
class NfcCancelledException : public EidError
{
public:
    NfcCancelledException();
};

// An error of the platform's tag reader: its code ("408" no tag in time, "409" the user
// closed the reader) and message.
class NfcPlatformError : public EidError
{
public:
    NfcPlatformError(QString code, QString message);
    const QString& code() const { return _code; }
    const QString& message() const { return _message; }

private:
    QString _code;
    QString _message;
};

struct NfcTag
{
    bool isIso7816 = false;
};

// The platform's tag reader, one call per operation. Stateless: one shared instance.
class NfcTagDriver
{
public:
    virtual ~NfcTagDriver() = default;
    virtual NfcAvailability availability() const = 0;
    virtual QCoro::Task<NfcTag> poll(std::chrono::milliseconds presenceCheckDelay, QString alertMessage,
                                     std::chrono::milliseconds timeout) = 0;
    virtual QCoro::Task<QByteArray> transceive(QByteArray command, std::chrono::milliseconds timeout) = 0;
    // The texts are what the platform's reader sheet shows, where it shows one.
    virtual QCoro::Task<> finish(std::optional<QString> iosError, std::optional<QString> iosMessage) = 0;

    // The driver of this platform: one without a reader unless a platform layer set another.
    static NfcTagDriver& shared();
    // For a platform layer at start-up, and for tests; nullptr restores the default.
    static void setShared(NfcTagDriver* driver);
};

class NfcTransport : public CardTransport
{
public:
    static constexpr std::chrono::milliseconds pollTimeout{20000};
    static constexpr std::chrono::milliseconds exchangeTimeout{10000};
    static constexpr std::chrono::milliseconds presenceCheckDelay{1500};

    // Waits for a document; ends the transport still open first. NfcCancelledException when
    // the user closes the reader, CardTransportException otherwise.
    static QCoro::Task<std::shared_ptr<NfcTransport>> connect();
    // The transport open now, if any.
    static std::shared_ptr<NfcTransport> current();

    QCoro::Task<QByteArray> transmit(QByteArray command) override;
    QCoro::Task<> finish(std::optional<QString> iosError = {}, std::optional<QString> iosMessage = {});
    bool ended() const { return _ended; }

    explicit NfcTransport(NfcTagDriver& driver) : _driver(driver) {}

private:
    NfcTagDriver& _driver;
    bool _ended = false;
};

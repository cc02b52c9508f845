/*
 * Opens, uses and ends the one NFC session of the process. connect() ends a transport still open,
 * polls the shared driver and puts a new transport in the slot that current() reads. transmit()
 * passes commands to that driver until finish() marks the transport ended and empties the slot.
 * Failures of a poll, an exchange or the end of a transport reach the caller as
 * CardTransportException with the driver's error as cause, except that code 409 from a poll
 * becomes NfcCancelledException.
 */
#include "nfc_transport.h"

namespace {

// Desktops without a platform tag reader.
class NfcAbsentDriver : public NfcTagDriver
{
public:
    NfcAvailability availability() const override { return NfcAvailability::notSupported; }
    QCoro::Task<NfcTag> poll(std::chrono::milliseconds, QString, std::chrono::milliseconds) override
    {
        throw NfcPlatformError(QStringLiteral("404"), QStringLiteral("NFC is not supported on this device"));
        // Never reached, but a co_return makes this function a coroutine: the throw is kept in the
        // task and comes out at the caller's co_await, not at the call.
        co_return NfcTag{};
    }
    QCoro::Task<QByteArray> transceive(QByteArray, std::chrono::milliseconds) override
    {
        throw NfcPlatformError(QStringLiteral("404"), QStringLiteral("NFC is not supported on this device"));
        co_return QByteArray();
    }
    QCoro::Task<> finish(std::optional<QString>, std::optional<QString>) override { co_return; }
};

NfcAbsentDriver nfcAbsentDriver;
NfcTagDriver* nfcSharedDriver = &nfcAbsentDriver;
// The one transport open in the process; touched only from the event loop.
std::shared_ptr<NfcTransport> nfcSlot;

} // namespace

QString toString(NfcAvailability availability)
{
    switch (availability) {
    case NfcAvailability::available: return QStringLiteral("NfcAvailability.available");
    case NfcAvailability::disabled: return QStringLiteral("NfcAvailability.disabled");
    // Leaves the switch for the last return, which also serves a value outside the enumeration.
    case NfcAvailability::notSupported: break;
    }
    return QStringLiteral("NfcAvailability.notSupported");
}

NfcCancelledException::NfcCancelledException()
{
    setText(QStringLiteral("NfcCancelledException: the NFC session was cancelled"));
}

NfcPlatformError::NfcPlatformError(QString code, QString message) : _code(std::move(code)), _message(std::move(message))
{
    // Built from the members, since the parameters have been moved from by now. Code 408 with
    // message "timeout" gives "NfcPlatformError: timeout (408)".
    setText(QStringLiteral("NfcPlatformError: ") + _message + QStringLiteral(" (") + _code + QLatin1Char(')'));
}

NfcTagDriver& NfcTagDriver::shared() { return *nfcSharedDriver; }

// Keeps a bare pointer, so the caller owns the driver and must keep it alive while it is set or a
// transport refers to it. A transport already open stays with the driver it was made with.
void NfcTagDriver::setShared(NfcTagDriver* driver) { nfcSharedDriver = driver ? driver : &nfcAbsentDriver; }

std::shared_ptr<NfcTransport> NfcTransport::current() { return nfcSlot; }

QCoro::Task<std::shared_ptr<NfcTransport>> NfcTransport::connect()
{
    if (nfcSlot && !nfcSlot->ended()) {
        const std::shared_ptr<NfcTransport> open = nfcSlot;
        co_await open->finish();
    }
    NfcTagDriver& driver = NfcTagDriver::shared();
    NfcTag tag;
    std::exception_ptr failure;
    try {
        tag = co_await driver.poll(presenceCheckDelay, QStringLiteral("Hold the identity card against the top of the iPhone"),
                                   pollTimeout);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const NfcPlatformError& e) {
            // A throw from this handler is not caught by the catch-all beside it, so the
            // cancellation leaves unchanged.
            if (e.code() == QLatin1String("409")) throw NfcCancelledException();
            if (e.code() == QLatin1String("408")) throw CardTransportException(QStringLiteral("No document came"), failure);
            throw CardTransportException(QStringLiteral("NFC failed"), failure);
        } catch (...) {
            throw CardTransportException(QStringLiteral("NFC failed"), failure);
        }
    }
    if (!tag.isIso7816) {
        // No transport exists yet that could end this session, so the driver is told directly.
        co_await driver.finish(QStringLiteral("Not an identity document"), std::nullopt);
        throw CardTransportException(QStringLiteral("The tag takes no ISO 7816 command"));
    }
    auto transport = std::make_shared<NfcTransport>(driver);
    // Reached only after a usable tag, so a failed connect leaves the slot empty.
    nfcSlot = transport;
    co_return transport;
}

QCoro::Task<QByteArray> NfcTransport::transmit(QByteArray command)
{
    if (_ended) throw CardTransportException(QStringLiteral("The NFC session has ended"));
    QByteArray answer;
    std::exception_ptr failure;
    try {
        answer = co_await _driver.transceive(std::move(command), exchangeTimeout);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QString text = QStringLiteral("The document did not answer");
        try {
            std::rethrow_exception(failure);
        } catch (const NfcPlatformError& e) {
            // Only a platform error adds its message, as in "The document did not answer: Tag was
            // lost"; other errors remain readable through the cause.
            text += QStringLiteral(": ") + e.message();
        } catch (...) {
        }
        throw CardTransportException(text, failure);
    }
    co_return answer;
}

QCoro::Task<> NfcTransport::finish(std::optional<QString> iosError, std::optional<QString> iosMessage)
{
    if (_ended) co_return;
    // Set before the wait, so a second finish() or a transmit() meanwhile stops at its own check.
    // It stays set even if the driver fails.
    _ended = true;
    // The slot may be the last owner: keep this transport alive until the driver is done.
    std::shared_ptr<NfcTransport> keep;
    // Compared first, so that ending an older transport cannot push a newer one out of the slot.
    if (nfcSlot.get() == this) keep = std::move(nfcSlot);
    NfcTagDriver& driver = _driver;
    std::exception_ptr failure;
    try {
        co_await driver.finish(std::move(iosError), std::move(iosMessage));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) throw CardTransportException(QStringLiteral("Could not end the session"), failure);
}

/*
 * Supplies the default access object and a plain access that runs no cryptography: it offers no
 * PACE, and its basic access control merely wraps the raw channel's transport.
 */
#include "icao_chip_access.h"

#include "icao_crypto_access.h"

namespace {

// Passes every command to the transport below unchanged.
class IcaoPassThrough : public CardTransport
{
public:
    explicit IcaoPassThrough(CardTransport* below) : _below(below) {}
    QCoro::Task<QByteArray> transmit(QByteArray command) override { co_return co_await _below->transmit(std::move(command)); }

private:
    CardTransport* _below;
};

} // namespace

IcaoChipAccess& IcaoChipAccess::standard()
{
    static IcaoCryptoAccess secure;
    return secure;
}

std::shared_ptr<const IcaoPaceOffer> IcaoPlainAccess::preferredPace(const QByteArray&) const { return nullptr; }

QCoro::Task<IcaoOpened> IcaoPlainAccess::performPace(CardChannel&, const IcaoAccessKey&, const IcaoPaceOffer&)
{
    throw IcaoAccessException(IcaoAccessFailure::unsupported, QStringLiteral("PACE is not available"));
    // Never reached, but a co_return makes this a coroutine, so the exception is held in the task
    // and reaches whoever awaits it.
    co_return IcaoOpened{};
}

QCoro::Task<IcaoOpened> IcaoPlainAccess::performBac(CardChannel& raw, const IcaoMrzKey&)
{
    IcaoOpened opened;
    // The wrapper only borrows the raw transport, which must outlive the opened chip. The key is
    // not looked at.
    opened.secure = std::make_unique<IcaoPassThrough>(raw.transport());
    opened.protocol = IcaoAccessProtocol::bac;
    co_return opened;
}

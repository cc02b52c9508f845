#pragma once

// The ways into a chip that the reader uses: reading the card access information, PACE,
// basic access control and the chip-authentication check after PACE. The cryptographic
// protocols plug in here: the standard access runs them (IcaoCryptoAccess); the plain access
// opens the chip without secure messaging and offers no PACE, for tests of what lies above.

#include "card_channel.h"
#include "icao_types.h"

#include <QCoroTask>

#include <functional>
#include <memory>

class IcaoAccessKey;
class IcaoMrzKey;

// The PACE information a chip prefers, with its domain parameters; what it holds belongs to
// the protocol that made it.
class IcaoPaceOffer
{
public:
    virtual ~IcaoPaceOffer() = default;
};

// An opened chip: the secure transport over the raw channel and the protocol that opened it.
struct IcaoOpened
{
    std::unique_ptr<CardTransport> secure;
    IcaoAccessProtocol protocol = IcaoAccessProtocol::bac;
    // After PACE with the chip-authentication mapping: whether EF.CardSecurity proves the chip
    // genuine. Empty when no such check applies.
    std::function<bool(const QByteArray& cardSecurity)> checkChip;
};

class IcaoChipAccess
{
public:
    virtual ~IcaoChipAccess() = default;
    // The preferred PACE information of EF.CardAccess, or nullptr when it offers none;
    // FormatError when it does not parse.
    virtual std::shared_ptr<const IcaoPaceOffer> preferredPace(const QByteArray& cardAccess) const = 0;
    // IcaoAccessException when the chip refuses.
    virtual QCoro::Task<IcaoOpened> performPace(CardChannel& raw, const IcaoAccessKey& key, const IcaoPaceOffer& offer) = 0;
    virtual QCoro::Task<IcaoOpened> performBac(CardChannel& raw, const IcaoMrzKey& key) = 0;

    // The access the reader uses unless it is given another.
    static IcaoChipAccess& standard();
};

// Opens the chip without secure messaging: commands pass through the raw channel as they are.
class IcaoPlainAccess : public IcaoChipAccess
{
public:
    std::shared_ptr<const IcaoPaceOffer> preferredPace(const QByteArray& cardAccess) const override;
    QCoro::Task<IcaoOpened> performPace(CardChannel& raw, const IcaoAccessKey& key, const IcaoPaceOffer& offer) override;
    QCoro::Task<IcaoOpened> performBac(CardChannel& raw, const IcaoMrzKey& key) override;
};

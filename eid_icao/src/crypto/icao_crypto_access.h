#pragma once

// The access that opens real chips: PACE with the generic mapping when EF.CardAccess offers it,
// basic access control otherwise, both ending in secure messaging.

#include "basic_access_control.h"

#include "icao_chip_access.h"

class IcaoCryptoAccess : public IcaoChipAccess
{
public:
    // Tests pass a source of fixed bytes; empty means the system's secure source.
    explicit IcaoCryptoAccess(EidRandomSource random = {}) : _random(std::move(random)) {}

    std::shared_ptr<const IcaoPaceOffer> preferredPace(const QByteArray& cardAccess) const override;
    QCoro::Task<IcaoOpened> performPace(CardChannel& raw, const IcaoAccessKey& key, const IcaoPaceOffer& offer) override;
    QCoro::Task<IcaoOpened> performBac(CardChannel& raw, const IcaoMrzKey& key) override;

private:
    EidRandomSource _random;
};

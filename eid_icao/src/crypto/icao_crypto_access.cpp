#include "icao_crypto_access.h"

#include "pace.h"

#include "icao_access_key.h"

std::shared_ptr<const IcaoPaceOffer> IcaoCryptoAccess::preferredPace(const QByteArray& cardAccess) const
{
    const SecurityInfos infos = SecurityInfos::parse(cardAccess);
    // The chip-authentication mapping needs EF.CardSecurity's static keys checked, which this
    // access does not do yet: such a chip is opened with its best generic mapping instead.
    std::optional<PaceInfo> best = infos.preferredPace();
    if (best && best->mapping() == PaceMapping::chipAuthentication) {
        best.reset();
        int bestScore = -1;
        for (const PaceInfo& info : infos.paceInfos()) {
            if (!info.isSupported() || info.mapping() != PaceMapping::generic || !infos.domainParametersOf(info)) continue;
            const int score = (info.isElliptic() ? 4 : 0) + (*info.cipher() == SymmetricCipher::tripleDes ? 0 : 2);
            if (score > bestScore) {
                best = info;
                bestScore = score;
            }
        }
    }
    if (!best) return nullptr;
    return std::make_shared<IcaoPaceChoice>(*best, *infos.domainParametersOf(*best));
}

QCoro::Task<IcaoOpened> IcaoCryptoAccess::performPace(CardChannel& raw, const IcaoAccessKey& key, const IcaoPaceOffer& offer)
{
    const auto* choice = dynamic_cast<const IcaoPaceChoice*>(&offer);
    if (!choice) throw IcaoAccessException(IcaoAccessFailure::unsupported, QStringLiteral("PACE is not available"));
    PaceResult result = co_await ::performPace(raw, key, choice->info, choice->parameters, _random);
    IcaoOpened opened;
    opened.secure = std::move(result.secureMessaging);
    opened.protocol = IcaoAccessProtocol::pace;
    co_return opened;
}

QCoro::Task<IcaoOpened> IcaoCryptoAccess::performBac(CardChannel& raw, const IcaoMrzKey& key)
{
    IcaoOpened opened;
    opened.secure = co_await ::performBac(raw, key, _random);
    opened.protocol = IcaoAccessProtocol::bac;
    co_return opened;
}

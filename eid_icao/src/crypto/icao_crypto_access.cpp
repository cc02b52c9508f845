/*
 * Connects the general chip-access interface to the PACE and BAC protocol code. preferredPace
 * wraps the chosen info and domain parameters in an offer, which performPace later takes back to
 * run the protocol. Both protocols hand over their secure messaging in an IcaoOpened, and PACE may
 * add a chip check that the caller runs later with the card's security file.
 */
#include "icao_crypto_access.h"

#include "pace.h"
#include "signed_data.h"

#include "icao_access_key.h"

std::shared_ptr<const IcaoPaceOffer> IcaoCryptoAccess::preferredPace(const QByteArray& cardAccess) const
{
    const SecurityInfos infos = SecurityInfos::parse(cardAccess);
    const std::optional<PaceInfo> best = infos.preferredPace();
    if (!best) return nullptr;
    return std::make_shared<IcaoPaceChoice>(*best, *infos.domainParametersOf(*best));
}

QCoro::Task<IcaoOpened> IcaoCryptoAccess::performPace(CardChannel& raw, const IcaoAccessKey& key, const IcaoPaceOffer& offer)
{
    // choice points into offer and is read again after the co_await, so the caller must keep the
    // offer alive until the task finishes.
    const auto* choice = dynamic_cast<const IcaoPaceChoice*>(&offer);
    if (!choice) throw IcaoAccessException(IcaoAccessFailure::unsupported, QStringLiteral("PACE is not available"));
    PaceResult result = co_await ::performPace(raw, key, choice->info, choice->parameters, _random);
    IcaoOpened opened;
    opened.secure = std::move(result.secureMessaging);
    opened.protocol = IcaoAccessProtocol::pace;
    if (result.chipAuthenticationValue && result.chipMappingKey) {
        // The chip is genuine when one of its static keys, times the value it sent, gives the
        // mapping key it used.
        const auto* curve = std::get_if<std::shared_ptr<const EcCurve>>(&choice->parameters);
        if (!curve) throw IcaoAccessException(IcaoAccessFailure::protocolError, QStringLiteral("Chip authentication over a group"));
        // The closure runs after this coroutine has ended, so it owns copies of the value and
        // mapping key and shares ownership of the curve.
        opened.checkChip = [curve = *curve, value = *result.chipAuthenticationValue, mappingKey = *result.chipMappingKey](const QByteArray& cardSecurity) {
            const SecurityInfos infos = SecurityInfos::parse(SignedData::parse(cardSecurity).content());
            const EcPoint mapped = curve->decode(mappingKey);
            for (const auto& entry : infos.chipAuthenticationPublicKeys()) {
                const EcPublicKey* key = entry.second.ec();
                // sameAs has to come first, because multiplying a point of another curve would
                // throw and stop the search through the remaining keys.
                if (key && key->curve->sameAs(*curve) && curve->multiply(value, key->point) == std::optional<EcPoint>(mapped)) return true;
            }
            return false;
        };
    }
    co_return opened;
}

QCoro::Task<IcaoOpened> IcaoCryptoAccess::performBac(CardChannel& raw, const IcaoMrzKey& key)
{
    IcaoOpened opened;
    opened.secure = co_await ::performBac(raw, key, _random);
    opened.protocol = IcaoAccessProtocol::bac;
    co_return opened;
}

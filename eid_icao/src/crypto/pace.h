#pragma once

// PACE with the generic mapping: the chip and the terminal prove they share the password (CAN or
// MRZ data) and agree session keys by Diffie-Hellman on mapped domain parameters.

#include "basic_access_control.h"
#include "security_infos.h"

#include <memory>
#include <optional>

class IcaoAccessKey;

struct PaceResult
{
    std::unique_ptr<SecureMessaging> secureMessaging;
    PaceInfo info;
    // After the chip-authentication mapping only.
    std::optional<BigInt> chipAuthenticationValue;
    std::optional<QByteArray> chipMappingKey;
};

// IcaoAccessException for every refusal; channel errors pass through.
QCoro::Task<PaceResult> performPace(CardChannel& raw, const IcaoAccessKey& key, PaceInfo info, DomainParameters parameters,
                                    EidRandomSource random = {});

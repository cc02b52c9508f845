#pragma once

// Basic access control: the terminal and the chip prove they know the keys of the MRZ data and
// agree triple-DES session keys for secure messaging.

#include "secure_messaging.h"

#include <functional>
#include <memory>

class IcaoMrzKey;

// Where the protocols draw their random bytes; empty means the system's secure source.
using EidRandomSource = std::function<QByteArray(int)>;

// IcaoAccessException for every refusal; channel errors pass through.
QCoro::Task<std::unique_ptr<SecureMessaging>> performBac(CardChannel& raw, const IcaoMrzKey& key, EidRandomSource random = {});

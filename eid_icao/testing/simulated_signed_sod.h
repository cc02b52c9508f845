#pragma once

// EF.SOD as a document signer makes it: the security object signed with a fresh P-256 key under
// a self-made certificate, the way a test needs a signature that holds.

#include "icao_types.h"

#include <QByteArray>

#include <utility>
#include <vector>

namespace SimulatedChipFiles {

QByteArray signedSod(const std::vector<std::pair<IcaoDataGroup, QByteArray>>& groups);

} // namespace SimulatedChipFiles

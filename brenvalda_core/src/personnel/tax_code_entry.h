#pragma once

// How the tax code field of a person's private details reads and what it stores: the code
// typed, read from the health card or computed from the person's data, and whether the value
// shown follows the automatic one. A null store means "use the computed code".

#include "util/json.h"

#include <QString>

#include <optional>

namespace TaxCodeEntry {

struct Look {
    // The stored code is the one read from the health card.
    bool fromCard = false;
    // A computed code exists and the stored one is empty or the same.
    bool matchesComputed = false;
    QString shown;
    bool automatic = false;
    QString source;
    // "back to the automatic value": a computed code exists and the stored one is neither.
    bool offerAutomatic = false;
    QString note;
    // The field starts afresh whenever this changes, so a new computed code replaces the text.
    QString identity;
};

Look look(const QString& stored, const std::optional<QString>& computed, const QString& card);

// The typed text upper-cased without blanks; null when empty or the computed code itself.
Json toStore(const QString& typed, const std::optional<QString>& computed);

} // namespace TaxCodeEntry

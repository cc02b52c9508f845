#pragma once

// What the administration's server cards share while their answer is on its way.

#include <QString>

#include <optional>

class SectionCard;

namespace AdminCards {

// Puts the failure's text (under errorName) or, while nothing has come, a busy bar into the
// card; true once the card's own rows may follow.
bool ready(SectionCard* card, const std::optional<QString>& error, bool answered, const QString& errorName);

} // namespace AdminCards

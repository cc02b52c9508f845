#pragma once

// Prices as people type and read them: euros with a comma or a point, stored in whole cents.

#include "util/json.h"

#include <QString>

#include <optional>
#include <string_view>

struct TypedPrice {
    // false for text that is no number of zero or more below the limit.
    bool valid = true;
    // None for an empty text.
    std::optional<qint64> cents;
};

namespace PriceText {

// Fares are stored below 100,000 euro; a record with more reads as no fare.
inline constexpr qint64 limitCents = 10'000'000;

// Trimmed, every "€" removed, "," read as ".", trimmed again; rounded to the cent, halves away from zero.
TypedPrice read(const QString& text);
// 4900 as "49", 4950 as "49,50", 4905 as "49,05"; "" for none.
QString plain(std::optional<qint64> cents);
// A fare member of a stored map: a JSON number of zero or more below the limit, cut to whole
// cents; none for anything else.
std::optional<int> storedCents(const JsonObject& map, std::string_view key);

} // namespace PriceText

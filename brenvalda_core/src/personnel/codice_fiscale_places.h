#pragma once

// The place table of the tax code, in the "NAME|CODE|PROV|FROM|TO" form of PlaceIndex: every
// Italian municipality, suppressed ones included, and every foreign state, shipped as the
// resource ":/assets/places/places.txt" (its source: brenvalda_core/assets/places/README.md).

#include <QString>

namespace CodiceFiscalePlaces {

// The whole table; empty when the resource cannot be read.
QString table();

} // namespace CodiceFiscalePlaces

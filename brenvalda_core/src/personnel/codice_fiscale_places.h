#pragma once

// The place table of the tax code, in the "NAME|CODE|PROV|FROM|TO" form of PlaceIndex.
//
// What ships here is a seed of the larger municipalities and the usual foreign states; the
// complete list of municipalities with their years in force is loaded in its place when the
// company supplies it.

#include <QStringView>

namespace CodiceFiscalePlaces {

QStringView table();

} // namespace CodiceFiscalePlaces

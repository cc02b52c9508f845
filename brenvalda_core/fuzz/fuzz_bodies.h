/*
 * Runs the planning text parsers over arbitrary bytes and the coordinate writers over arbitrary
 * points. Parse results are dropped, so a text fails only by crashing or throwing.
 */
#pragma once

// The bodies shared by the libFuzzer targets and the bounded random tests.

#include "planning/fpl_codes.h"
#include "planning/geo_formats.h"
#include "planning/metar.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace FuzzBodies {

inline void textParsers(const uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)GeoFormats::parse(text);
    (void)Metar::parse(text);
    (void)FplCodes::splitItem18(text);
    (void)FplCodes::setItem18(text, QStringLiteral("STS"), QStringLiteral("HOSP"));
}

inline void geoFormat(double lat, double lon)
{
    const GeoPoint p{lat, lon};
    for (const auto& [format, text] : GeoFormats::all(p)) {
        // No format may render a point as empty text; NaN and out-of-range coordinates are not
        // filtered out here.
        if (text.isEmpty()) __builtin_trap();
    }
}

} // namespace FuzzBodies

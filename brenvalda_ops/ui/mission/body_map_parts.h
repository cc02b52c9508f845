#pragma once

// What the body's sides and the body map share.

namespace BodyMapParts {
// A mark's radius in logical pixels: drawn so, and a tap within it removes the mark.
inline constexpr double markRadius = 13.0;
} // namespace BodyMapParts

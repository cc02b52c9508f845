#pragma once

// The steps of the JPEG 2000 decoder, open for tests: the JP2 boxes, the codestream's header
// checks and limits, the codestream decoding (OpenJPEG) and the rendering into pixels.

#include "jpeg2000.h"

#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

// One decoded component on its own sample grid.
struct Jpeg2000Component
{
    int width = 0, height = 0;
    int dx = 1, dy = 1; // subsampling on the reference grid
    int64_t x0 = 0, y0 = 0; // origin in the component's own grid
    int precision = 8;
    bool isSigned = false;
    std::vector<int32_t> samples; // row-major, width × height (or empty when nothing decoded)
};

struct Jpeg2000Codestream
{
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0; // image area on the reference grid
    std::vector<Jpeg2000Component> components;
};

struct Jp2Palette
{
    int entries = 0;
    std::vector<int> depths;                 // bits per column, 1..128
    std::vector<std::vector<int32_t>> columns; // one list of `entries` values per column
};

struct Jp2ComponentMapping
{
    int component = 0;
    int type = 0; // 1: through the palette
    int column = 0;
};

struct Jp2ChannelDefinition
{
    int channel = 0;
    int type = 0; // 0 colour, 1 and 2 alpha
    int association = 0;
};

struct Jp2Info
{
    QByteArrayView codestream; // a view into the input
    std::optional<uint32_t> colourSpace; // EnumCS: 16 sRGB, 17 grey, 18 sYCC
    std::optional<Jp2Palette> palette;
    std::optional<std::vector<Jp2ComponentMapping>> componentMap;
    std::optional<std::vector<Jp2ChannelDefinition>> channelDefinitions;
};

namespace Jpeg2000Parts {

// The most reference-grid points, components, bits, tiles, and precincts plus code-blocks.
constexpr int64_t maxArea = 4'194'304;
constexpr int maxComponents = 4;
constexpr int maxPrecision = 16;
constexpr int64_t maxTiles = 65'535;
constexpr int64_t maxWork = 524'288;

// FormatError "Not a JP2 file", "Truncated box", "No codestream", "Bad palette".
Jp2Info parseJp2(QByteArrayView bytes);
Jp2Palette parsePalette(QByteArrayView content);

// Reads the main header and the tile-part headers and refuses, before anything is decoded,
// what is malformed or beyond the limits (FormatError with the reason). The position of a
// tile-part that runs past the end of the data, if any (the last one read).
std::optional<qsizetype> checkCodestream(QByteArrayView codestream);
// checkCodestream, then the decoding of every component.
Jpeg2000Codestream decodeCodestream(QByteArrayView codestream);

// The components as 8-bit pixels, with the JP2 file's palette, channels and colour space.
DecodedImage render(const Jpeg2000Codestream& codestream, const Jp2Info* jp2);

} // namespace Jpeg2000Parts

// The JPEG 2000 codestream: our own reading of the main header and the tile-part headers, which
// refuses malformed headers and oversized images before any memory is spent on them, and the
// decoding proper by OpenJPEG.
#include "jpeg2000_parts.h"

#include "eid_errors.h"

#include <openjpeg.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Turns an untrusted JPEG 2000 codestream into component samples in two passes. decodeCodestream
// first calls checkCodestream, which walks the markers with j2kAt and J2kSegment and gathers the
// image size and the coding and quantization settings, main ones and per-tile ones. From these it
// adds up the precincts and code-blocks of the tiles it met and refuses the image when a limit is
// passed. Then OpenJPEG decodes the same bytes through the memory stream callbacks, and the
// samples are copied out of its image. The check must stay ahead of the decoder, because it bounds
// what the decoder is asked to do.
[[noreturn]] void j2kFail(const QString& message) { throw FormatError(message); }
[[noreturn]] void j2kFail(const char* message) { j2kFail(QString::fromLatin1(message)); }
[[noreturn]] void j2kUnsupported(const char* what) { j2kFail(QStringLiteral("Unsupported JPEG 2000 ") + QString::fromLatin1(what)); }

// Reads the fields of one marker segment; a read past its end fails.
class J2kSegment
{
public:
    // The end is trusted here: the caller must have checked that it lies within the bytes, since
    // reads are compared with the end and not with the size of the view.
    J2kSegment(QByteArrayView bytes, qsizetype position, qsizetype end) : _bytes(bytes), _position(position), _end(end) {}

    uint32_t read(int width)
    {
        // Checked before the first byte is taken, so a failed read never touches memory past the
        // segment. The widths used are 1, 2 and 4, which fit the 32-bit result.
        if (_end - _position < width) j2kFail("Truncated marker segment");
        uint32_t v = 0;
        for (int i = 0; i < width; ++i) v = v << 8 | static_cast<unsigned char>(_bytes[_position++]);
        return v;
    }
    uint32_t u8() { return read(1); }
    uint32_t u16() { return read(2); }
    uint32_t u32() { return read(4); }
    qsizetype remaining() const { return _end - _position; }

private:
    QByteArrayView _bytes;
    qsizetype _position, _end;
};

// Big-endian read without a bounds check. Callers compare the remaining size first; a new call
// needs the same check in front of it.
uint32_t j2kAt(QByteArrayView b, qsizetype at, int width)
{
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Wavelet and code-block settings from a COD or COC segment. A precinct exponent is asked for by
// resolution, with 0 as the smallest resolution and `levels` as the full one.
struct J2kStyle
{
    int levels = 0;
    // Kept as stored in the file, two less than the real exponent: a stored 4 means 2^6 = 64
    // samples. Users add the 2 themselves.
    int xcb = 0, ycb = 0;
    // 33 entries because up to 32 levels give resolutions 0 to 32. A byte of 0x87 means precincts
    // 2^7 wide and 2^8 high.
    std::array<uint8_t, 33> precincts{}; // PPy << 4 | PPx per resolution
    bool hasPrecincts = false;

    // Without explicit precincts the exponent is 15, the standard's default of 32768 samples a
    // side.
    int ppx(int r) const { return hasPrecincts ? precincts[size_t(r)] & 0x0F : 15; }
    int ppy(int r) const { return hasPrecincts ? precincts[size_t(r)] >> 4 : 15; }
};

struct J2kQuantization
{
    int style = 0;    // 0 none, 1 derived, 2 expounded
    int steps = 0;    // exponents given
    int exponent = 0; // the first one
};

// What one header, main or tile, said about coding. An empty optional or a missing map key means
// the header was silent, and checkCodestream relies on that to fall back from the tile to the main
// header.
struct J2kCoding
{
    std::optional<J2kStyle> cod;
    int componentTransform = 0;
    std::map<int, J2kStyle> coc;
    std::optional<J2kQuantization> qcd;
    std::map<int, J2kQuantization> qcc;
};

// The image area and tile grid in reference grid units, where x1 and y1 are exclusive. The fields
// are 32-bit unsigned in the file; 64 bits keep sums such as tileX0 + tileWidth from wrapping.
struct J2kSize
{
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int64_t tileWidth = 0, tileHeight = 0, tileX0 = 0, tileY0 = 0;
    int64_t tilesWide = 0, tilesHigh = 0;
    std::vector<std::pair<int, int>> sampling; // dx, dy per component
};

// Rounds up for negative values too, which arise when j2kCountWork subtracts a band offset: -3
// over 2 gives -1. The divisor must be positive.
int64_t j2kCeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
// Rounds down for negative values too: -3 over 2 gives -2, where plain division would give -1.
int64_t j2kFloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Reads the part that COD and COC have in common; the caller has already consumed what comes
// before it. Precinct sizes follow only when the flag bit of the segment says so.
J2kStyle j2kParseStyle(J2kSegment& s, bool withPrecincts)
{
    J2kStyle style;
    style.levels = int(s.u8());
    style.xcb = int(s.u8());
    style.ycb = int(s.u8());
    const uint32_t blockStyle = s.u8();
    const uint32_t transform = s.u8();
    // Must come before the precinct loop, which would otherwise index past the 33 entries.
    if (style.levels > 32) j2kFail("Too many wavelet levels");
    // A side may be at most 2^10 samples and the whole block 2^12. Stored values 4 and 4 give 6 +
    // 6 = 12, a 64 by 64 block, which just passes.
    if (style.xcb + 2 > 10 || style.ycb + 2 > 10 || style.xcb + style.ycb + 4 > 12) j2kFail("Code-block too large");
    if (blockStyle & 0x40) j2kUnsupported("high throughput code-blocks");
    if (transform > 1) j2kUnsupported("wavelet transform");
    if (withPrecincts) {
        style.hasPrecincts = true;
        for (int r = 0; r <= style.levels; ++r) style.precincts[size_t(r)] = uint8_t(s.u8());
    }
    return style;
}

// The segment carries no count, so the number of steps follows from its length. Just the first
// exponent is read, because the derived style computes the others from it.
J2kQuantization j2kParseQuantization(J2kSegment& s)
{
    J2kQuantization q;
    // The low five bits are the style; the upper three hold the guard bits, which are not needed
    // here.
    q.style = int(s.u8() & 0x1F);
    if (q.style > 2) j2kFail("Unknown quantization style");
    const int width = q.style == 0 ? 1 : 2;
    if (s.remaining() < width) j2kFail("Empty quantization");
    q.steps = int(s.remaining() / width);
    // The exponent is the top five bits in both widths: a byte 0x48 gives 9, and a 16-bit step
    // drops its 11 mantissa bits.
    q.exponent = int(s.read(width) >> (width == 1 ? 3 : 11));
    return q;
}

// The quantization must give every band of the tile-component an exponent of 0 or more: the
// derived style lowers the first one by a level per resolution.
void j2kCheckQuantization(const J2kQuantization& q, const J2kStyle& style)
{
    // With exponent 8 and 5 levels the lowest derived exponent is 8 + 1 - 5 = 4. The other styles
    // need one step for the lowest band and three per level, so 16 for 5 levels.
    if (q.style == 1) {
        if (q.exponent + 1 - style.levels < 0) j2kFail("Bad quantization");
    } else if (q.steps < 3 * style.levels + 1) {
        j2kFail("Too few quantization steps");
    }
}

// Stores one segment's settings into the given header's record; a repeated segment replaces the
// earlier one. Unknown markers are ignored, and bytes left unread do no harm because the caller
// advances by the segment length.
void j2kParseCoding(uint32_t marker, J2kSegment& s, J2kCoding& coding, int components)
{
    switch (marker) {
    case 0xFF52: { // COD
        const uint32_t scod = s.u8();
        if (s.u8() > 4) j2kFail("Bad progression");
        if (s.u16() == 0) j2kFail("No layers");
        coding.componentTransform = int(s.u8());
        // Bit 0 of the first byte tells whether precinct sizes are listed; COC uses the same bit.
        coding.cod = j2kParseStyle(s, scod & 1);
        break;
    }
    case 0xFF53: { // COC
        const int c = int(s.u8());
        // A component the image does not have is skipped rather than refused, so the maps hold
        // valid indices only.
        if (c >= components) break;
        const uint32_t scoc = s.u8();
        coding.coc[c] = j2kParseStyle(s, scoc & 1);
        break;
    }
    case 0xFF5C: // QCD
        coding.qcd = j2kParseQuantization(s);
        break;
    case 0xFF5D: { // QCC
        const int c = int(s.u8());
        if (c >= components) break;
        coding.qcc[c] = j2kParseQuantization(s);
        break;
    }
    case 0xFF5E: // RGN
        s.u8();
        // Style 0, the implicit shift, is the only one accepted; the component before it and the
        // shift after it are read just to prove they are there.
        if (s.u8() != 0) j2kUnsupported("region of interest style");
        s.u8();
        break;
    case 0xFF5F: // POC
        while (s.remaining() >= 7) {
            for (int i = 0; i < 6; ++i) s.read(i == 2 ? 2 : 1);
            if (s.u8() > 4) j2kFail("Bad progression");
        }
        break;
    default:
        break;
    }
}

// Validates in an order that later steps depend on: no empty area or zero tile side before the
// divisions, small sides before the product, and a bounded component count before the loop.
J2kSize j2kParseSiz(J2kSegment& s)
{
    J2kSize size;
    s.u16();
    size.x1 = s.u32();
    size.y1 = s.u32();
    size.x0 = s.u32();
    size.y0 = s.u32();
    size.tileWidth = s.u32();
    size.tileHeight = s.u32();
    size.tileX0 = s.u32();
    size.tileY0 = s.u32();
    const int components = int(s.u16());
    if (size.x0 >= size.x1 || size.y0 >= size.y1 || size.tileWidth == 0 || size.tileHeight == 0) j2kFail("Empty image");
    // The first tile must overlap the image: its origin may not lie right of or below the image
    // origin, and its far edge must lie beyond it. Otherwise whole rows or columns of tiles would
    // be empty.
    if (size.tileX0 > size.x0 || size.tileY0 > size.y0 || size.tileX0 + size.tileWidth <= size.x0 || size.tileY0 + size.tileHeight <= size.y0)
        j2kFail("Bad tile grid");
    // Either side alone may be near 2^32; their product is taken only once both are small.
    const int64_t width = size.x1 - size.x0, height = size.y1 - size.y0;
    if (width > Jpeg2000Parts::maxArea || height > Jpeg2000Parts::maxArea || width * height > Jpeg2000Parts::maxArea)
        j2kUnsupported("image size");
    if (components == 0 || components > Jpeg2000Parts::maxComponents) j2kUnsupported("component count");
    for (int c = 0; c < components; ++c) {
        const uint32_t ssiz = s.u8();
        const int dx = int(s.u8()), dy = int(s.u8());
        // The low seven bits hold the depth minus one and the top bit the sign, so 0x87 is 8 bits,
        // signed.
        if ((ssiz & 0x7F) + 1 > uint32_t(Jpeg2000Parts::maxPrecision)) j2kUnsupported("bit depth");
        // j2kTileComponent divides by these.
        if (dx == 0 || dy == 0) j2kFail("Bad sampling");
        size.sampling.emplace_back(dx, dy);
    }
    // Tiles are counted from the grid origin, not from the image: with tileX0 0, tiles 256 wide
    // and x1 1000 there are 4 columns, the last one partly filled.
    size.tilesWide = j2kCeilDiv(size.x1 - size.tileX0, size.tileWidth);
    size.tilesHigh = j2kCeilDiv(size.y1 - size.tileY0, size.tileHeight);
    if (size.tilesWide * size.tilesHigh > Jpeg2000Parts::maxTiles) j2kFail("Too many tiles");
    return size;
}

// The rectangle of one tile-component on its component's sample grid.
std::array<int64_t, 4> j2kTileComponent(const J2kSize& size, int64_t tile, int component)
{
    // Tiles are numbered row by row: with 4 columns, tile 5 is column 1, row 1. Its 256-wide cell
    // starts at 256 and is then clipped to the image.
    const int64_t column = tile % size.tilesWide, row = tile / size.tilesWide;
    const int64_t tx0 = std::max(size.tileX0 + column * size.tileWidth, size.x0);
    const int64_t ty0 = std::max(size.tileY0 + row * size.tileHeight, size.y0);
    const int64_t tx1 = std::min(size.tileX0 + (column + 1) * size.tileWidth, size.x1);
    const int64_t ty1 = std::min(size.tileY0 + (row + 1) * size.tileHeight, size.y1);
    const auto [dx, dy] = size.sampling[size_t(component)];
    // Both edges round up, so neighbouring tiles share an edge without gap or overlap: 256 to 512
    // with dx 2 becomes 128 to 256.
    return {j2kCeilDiv(tx0, dx), j2kCeilDiv(ty0, dy), j2kCeilDiv(tx1, dx), j2kCeilDiv(ty1, dy)};
}

// Counts the precincts and code-blocks of one tile-component, as the decoder will lay them out.
void j2kCountWork(const J2kSize& size, int64_t tile, int component, const J2kStyle& style, int64_t& work)
{
    const auto [cx0, cy0, cx1, cy1] = j2kTileComponent(size, tile, component);
    for (int r = 0; r <= style.levels; ++r) {
        // The number of halvings left at this resolution: with 5 levels, resolution 0 is scaled by
        // 32 and resolution 5 by 1.
        const int n = style.levels - r;
        const int64_t scale = int64_t(1) << n;
        const int64_t rx0 = j2kCeilDiv(cx0, scale), ry0 = j2kCeilDiv(cy0, scale), rx1 = j2kCeilDiv(cx1, scale), ry1 = j2kCeilDiv(cy1, scale);
        if (rx0 >= rx1 || ry0 >= ry1) continue;
        const int ppx = style.ppx(r), ppy = style.ppy(r);
        // Above resolution 0 a precinct is split between the bands of half size, so its exponent
        // is lowered by one below; a 0 would become a negative shift.
        if (r > 0 && (ppx == 0 || ppy == 0)) j2kFail("Bad precinct size");
        // Precincts are aligned to the origin of the grid, hence floor at the start and ceiling at
        // the end: 100 to 300 with exponent 7 touches 3 - 0 = 3 of them.
        const int64_t wide = j2kCeilDiv(rx1, int64_t(1) << ppx) - j2kFloorDiv(rx0, int64_t(1) << ppx);
        const int64_t high = j2kCeilDiv(ry1, int64_t(1) << ppy) - j2kFloorDiv(ry0, int64_t(1) << ppy);
        work += wide * high;
        if (work > Jpeg2000Parts::maxWork) j2kUnsupported("precinct count");
        // A code-block never exceeds its precinct, so small precincts raise the number of blocks.
        const int xcb = std::min(style.xcb + 2, r > 0 ? ppx - 1 : ppx), ycb = std::min(style.ycb + 2, r > 0 ? ppy - 1 : ppy);
        const auto blocks = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
            if (x0 >= x1 || y0 >= y1) return int64_t(0);
            return (j2kCeilDiv(x1, int64_t(1) << xcb) - j2kFloorDiv(x0, int64_t(1) << xcb))
                * (j2kCeilDiv(y1, int64_t(1) << ycb) - j2kFloorDiv(y0, int64_t(1) << ycb));
        };
        if (r == 0) {
            work += blocks(rx0, ry0, rx1, ry1);
        } else {
            const int64_t half = scale * 2;
            // The three detail bands of a level: horizontal, vertical and both. Each is offset by
            // `scale` and sampled at twice that; with a start of 0 and scale 4, the band starts at
            // -4 / 8 rounded up, which is 0.
            for (const auto& [ox, oy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
                work += blocks(j2kCeilDiv(cx0 - scale * ox, half), j2kCeilDiv(cy0 - scale * oy, half), j2kCeilDiv(cx1 - scale * ox, half),
                               j2kCeilDiv(cy1 - scale * oy, half));
        }
        if (work > Jpeg2000Parts::maxWork) j2kUnsupported("code-block count");
    }
}

// A memory stream for OpenJPEG over the caller's bytes.
struct J2kStreamData
{
    const unsigned char* data;
    OPJ_SIZE_T size;
    OPJ_SIZE_T position = 0;
};

OPJ_SIZE_T j2kStreamRead(void* buffer, OPJ_SIZE_T bytes, void* user)
{
    auto* d = static_cast<J2kStreamData*>(user);
    // OpenJPEG takes -1, not 0, as the end of the stream.
    if (d->position >= d->size) return OPJ_SIZE_T(-1);
    const OPJ_SIZE_T n = std::min(bytes, d->size - d->position);
    std::memcpy(buffer, d->data + d->position, n);
    d->position += n;
    return n;
}

// Moves within the data only and returns the distance really moved, negative when going back.
OPJ_OFF_T j2kStreamSkip(OPJ_OFF_T bytes, void* user)
{
    auto* d = static_cast<J2kStreamData*>(user);
    if (bytes < 0) {
        const OPJ_SIZE_T back = std::min<OPJ_SIZE_T>(OPJ_SIZE_T(-bytes), d->position);
        d->position -= back;
        return -OPJ_OFF_T(back);
    }
    const OPJ_SIZE_T forward = std::min<OPJ_SIZE_T>(OPJ_SIZE_T(bytes), d->size - std::min(d->position, d->size));
    d->position += forward;
    return OPJ_OFF_T(forward);
}

OPJ_BOOL j2kStreamSeek(OPJ_OFF_T to, void* user)
{
    auto* d = static_cast<J2kStreamData*>(user);
    // The position just past the last byte is allowed; the next read then reports the end.
    if (to < 0 || OPJ_SIZE_T(to) > d->size) return OPJ_FALSE;
    d->position = OPJ_SIZE_T(to);
    return OPJ_TRUE;
}

void j2kQuiet(const char*, void*) {}

void j2kKeepFirstError(const char* message, void* user)
{
    auto* first = static_cast<QString*>(user);
    // The first message is kept for the exception text; later ones do not overwrite it.
    if (first->isEmpty()) *first = QString::fromUtf8(message).trimmed();
}

} // namespace

namespace Jpeg2000Parts {

// Walks main header and tile-part headers without decoding packets. Returns the offset of a
// tile-part whose announced length runs past the data, or none when all lengths fit; anything
// malformed throws.
std::optional<qsizetype> checkCodestream(QByteArrayView b)
{
    if (b.size() < 4 || j2kAt(b, 0, 2) != 0xFF4F || j2kAt(b, 2, 2) != 0xFF51) j2kFail("Not a JPEG 2000 codestream");
    J2kSize size;
    J2kCoding main;
    int components = 0;
    // Starts behind the two-byte SOC marker, at SIZ, which the check above has proved to be there.
    // So `components` is set before any coding segment is parsed.
    qsizetype n = 2;
    for (;;) {
        if (b.size() - n < 2) j2kFail("Truncated");
        const uint32_t marker = j2kAt(b, n, 2);
        if (marker == 0xFF90) break;
        if ((marker >> 8) != 0xFF) j2kFail("Lost the markers");
        if (b.size() - n < 4) j2kFail("Truncated");
        const uint32_t length = j2kAt(b, n + 2, 2);
        // The length counts its own two bytes but not the marker, so less than 2 is impossible;
        // refusing it also keeps the walk moving forward.
        if (length < 2 || n + 2 + qsizetype(length) > b.size()) j2kFail("Truncated header");
        J2kSegment segment(b, n + 4, n + 2 + length);
        if (marker == 0xFF51) {
            // A second SIZ would change the size under settings already read.
            if (n != 2) j2kFail("SIZ out of place");
            size = j2kParseSiz(segment);
            components = int(size.sampling.size());
        } else if (marker == 0xFF60) {
            segment.u8(); // Zppm
        } else {
            j2kParseCoding(marker, segment, main, components);
        }
        n += 2 + length;
    }
    // Both are needed as the last fallback below, where they are dereferenced without a test.
    if (!main.cod || !main.qcd) j2kFail("No COD or QCD");

    // The tile-parts: their headers are read like the main header's, and every tile that will be
    // decoded is counted.
    const int64_t tiles = size.tilesWide * size.tilesHigh;
    // Keyed by tile index, since the parts of one tile may be spread over the stream and add to
    // one record.
    std::map<int64_t, J2kCoding> seen;
    std::optional<qsizetype> cut;
    // A SOT segment is 12 bytes with its marker. Fewer left, or another marker such as EOC, ends
    // the walk without an error.
    while (b.size() - n >= 12) {
        if (j2kAt(b, n, 2) != 0xFF90) break;
        if (j2kAt(b, n + 2, 2) != 10) j2kFail("Bad SOT");
        const int64_t tile = j2kAt(b, n + 4, 2);
        const uint32_t psot = j2kAt(b, n + 6, 4);
        if (tile >= tiles) j2kFail("Bad tile index");
        // The end is then set to the end of the data, so the loop stops after this part and a
        // single offset is enough to report.
        if (psot != 0 && int64_t(n) + psot > b.size()) cut = n;
        qsizetype end = psot == 0 ? b.size() : qsizetype(std::min<int64_t>(int64_t(n) + psot, b.size()));
        // A length of 0 means the part runs to the end of the codestream; a closing EOC marker is
        // not part of it.
        if (psot == 0 && b.size() - n >= 14 && j2kAt(b, b.size() - 2, 2) == 0xFFD9) end -= 2;
        // Must be asked before the next line, which creates the entry. Coding segments count in a
        // tile's first part only; POC is also parsed in later ones.
        const bool first = !seen.contains(tile);
        J2kCoding& coding = seen[tile];
        qsizetype at = n + 12;
        for (;;) {
            // Also catches a Psot too short for its own header, so `end` is always past `n` and
            // the walk advances.
            if (end - at < 2) j2kFail("Truncated");
            const uint32_t marker = j2kAt(b, at, 2);
            if (marker == 0xFF93) break;
            if (end - at < 4) j2kFail("Truncated");
            const uint32_t length = j2kAt(b, at + 2, 2);
            if (length < 2 || at + 2 + qsizetype(length) > end) j2kFail("Truncated tile header");
            J2kSegment segment(b, at + 4, at + 2 + length);
            if (marker == 0xFF61) segment.u8(); // Zppt
            else if (first || marker == 0xFF5F) j2kParseCoding(marker, segment, coding, components);
            at += 2 + length;
        }
        if (psot == 0) break;
        n = end;
    }
    int64_t work = 0;
    for (const auto& [tile, coding] : seen) {
        for (int c = 0; c < components; ++c) {
            // Precedence for each component: the tile's COC, the tile's COD, the main COC, the
            // main COD. A tile's COD thus beats a main COC. Quantization below follows the same
            // order.
            const J2kStyle* style = nullptr;
            if (const auto it = coding.coc.find(c); it != coding.coc.end()) style = &it->second;
            else if (coding.cod) style = &*coding.cod;
            else if (const auto m = main.coc.find(c); m != main.coc.end()) style = &m->second;
            else style = &*main.cod;
            const J2kQuantization* quantization = nullptr;
            if (const auto it = coding.qcc.find(c); it != coding.qcc.end()) quantization = &it->second;
            else if (coding.qcd) quantization = &*coding.qcd;
            else if (const auto m = main.qcc.find(c); m != main.qcc.end()) quantization = &m->second;
            else quantization = &*main.qcd;
            j2kCheckQuantization(*quantization, *style);
            j2kCountWork(size, tile, c, *style, work);
        }
        // The component transform works on the first three tile-components sample by sample.
        const int transform = coding.cod ? coding.componentTransform : main.componentTransform;
        if (transform == 1 && components >= 3) {
            const auto extent = [&size, index = tile](int c) {
                const auto [x0, y0, x1, y1] = j2kTileComponent(size, index, c);
                return std::pair{x1 - x0, y1 - y0};
            };
            // Sizes are compared, not positions; different subsampling of the first three
            // components is the usual way to fail here.
            if (extent(1) != extent(0) || extent(2) != extent(0)) j2kFail("Colour transform over unequal components");
        }
    }
    return cut;
}

Jpeg2000Codestream decodeCodestream(QByteArrayView bytes)
{
    // A tile-part that claims more bytes than there are is the last one read: it is handed on
    // with its length cut to the data, so that nothing is allocated for bytes that never came.
    QByteArray clamped;
    if (const std::optional<qsizetype> cut = checkCodestream(bytes)) {
        clamped = bytes.toByteArray();
        const quint32 length = quint32(bytes.size() - *cut);
        // Psot lies 6 bytes into the SOT segment, big-endian. With 1000 bytes and the cut at 200
        // it becomes 800. The copy is made because the caller's bytes are read-only, and it must
        // outlive the decoding.
        for (int i = 0; i < 4; ++i) clamped[*cut + 6 + i] = char(length >> (24 - 8 * i));
        bytes = clamped;
    }

    const std::unique_ptr<opj_codec_t, decltype(&opj_destroy_codec)> codec(opj_create_decompress(OPJ_CODEC_J2K), opj_destroy_codec);
    if (!codec) throw std::bad_alloc();
    QString error;
    opj_set_info_handler(codec.get(), j2kQuiet, nullptr);
    opj_set_warning_handler(codec.get(), j2kQuiet, nullptr);
    opj_set_error_handler(codec.get(), j2kKeepFirstError, &error);
    opj_dparameters_t parameters;
    // The defaults discard no resolutions and no layers, which gives the full image.
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) throw std::bad_alloc();
    // Lenient: data that ends inside the packets decodes as far as it came. Its one greedy step,
    // a buffer of the tile-part's announced length, never sees a length past the data (above).
    opj_decoder_set_strict_mode(codec.get(), OPJ_FALSE);

    J2kStreamData data{reinterpret_cast<const unsigned char*>(bytes.data()), OPJ_SIZE_T(bytes.size())};
    const std::unique_ptr<opj_stream_t, decltype(&opj_stream_destroy)> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE),
                                                                               opj_stream_destroy);
    if (!stream) throw std::bad_alloc();
    // No free function: the data is a local variable and the stream must not release it.
    opj_stream_set_user_data(stream.get(), &data, nullptr);
    // OpenJPEG needs the total length to know how many bytes are left, as the callbacks do not
    // tell it.
    opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(bytes.size()));
    opj_stream_set_read_function(stream.get(), j2kStreamRead);
    opj_stream_set_skip_function(stream.get(), j2kStreamSkip);
    opj_stream_set_seek_function(stream.get(), j2kStreamSeek);

    opj_image_t* raw = nullptr;
    const bool headerRead = opj_read_header(stream.get(), codec.get(), &raw);
    // Taken over before the result is tested, so an image created by a failing header read is
    // released too.
    const std::unique_ptr<opj_image_t, decltype(&opj_image_destroy)> image(raw, opj_image_destroy);
    if (!headerRead || !image || !opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        j2kFail(QStringLiteral("Malformed data (%1)").arg(error.isEmpty() ? QStringLiteral("JPEG 2000 codestream") : error));

    Jpeg2000Codestream result;
    result.x0 = image->x0;
    result.y0 = image->y0;
    result.x1 = image->x1;
    result.y1 = image->y1;
    for (OPJ_UINT32 i = 0; i < image->numcomps; ++i) {
        const opj_image_comp_t& c = image->comps[i];
        Jpeg2000Component component;
        component.width = int(c.w);
        component.height = int(c.h);
        component.dx = int(c.dx);
        component.dy = int(c.dy);
        component.x0 = c.x0;
        component.y0 = c.y0;
        component.precision = int(c.prec);
        component.isSigned = c.sgnd != 0;
        // A component without data keeps empty samples; the renderer draws it as zeros.
        if (c.data) component.samples.assign(c.data, c.data + size_t(c.w) * size_t(c.h));
        result.components.push_back(std::move(component));
    }
    return result;
}

} // namespace Jpeg2000Parts

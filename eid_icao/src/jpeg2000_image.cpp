// The JP2 file format and the rendering of decoded components into 8-bit pixels. The
// codestream itself is decoded in jpeg2000_codestream.cpp.
#include "jpeg2000_parts.h"

#include "eid_errors.h"
#include "tlv.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a JP2 file or bare codestream into 8-bit pixels. For a JP2, parseJp2 checks the signature
// and jp2ImageWalk collects the codestream and the colour, palette and channel boxes into a
// Jp2Info. After decodeCodestream, render wraps components as channels, sends them through the
// palette if one is mapped, picks the colour and alpha channels, and writes each pixel scaled to
// bytes. A bare codestream skips the boxes, so render gets a null Jp2Info and goes by the channel
// count alone. The big-endian reader here checks no bounds; its callers do.
uint32_t jp2ImageBe(QByteArrayView b, qsizetype at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

uint32_t jp2BoxType(const char (&name)[5]) { return jp2ImageBe(QByteArrayView(name, 4), 0, 4); }

[[noreturn]] void jp2ImageFail(const char* message) { throw FormatError(QString::fromLatin1(message)); }

// Walks the boxes between start and end and recurses once, into a top-level jp2h, so nesting in
// the file cannot deepen the recursion. Unknown boxes are stepped over.
void jp2ImageWalk(QByteArrayView bytes, qsizetype start, qsizetype end, bool topLevel, Jp2Info& info, bool& haveCodestream)
{
    static const uint32_t jp2h = jp2BoxType("jp2h"), jp2c = jp2BoxType("jp2c"), colr = jp2BoxType("colr"),
                          pclr = jp2BoxType("pclr"), cmap = jp2BoxType("cmap"), cdef = jp2BoxType("cdef");
    qsizetype s = start;
    // Fewer than 8 bytes at the end cannot hold a box header and are ignored.
    while (s + 8 <= end) {
        const uint64_t lbox = jp2ImageBe(bytes, s, 4);
        const uint32_t type = jp2ImageBe(bytes, s + 4, 4);
        uint64_t length = lbox;
        qsizetype header = 8;
        // 1 announces a 64-bit length after the type, 0 a box that runs to the end. All lengths
        // include the header.
        if (lbox == 1) {
            if (end - s < 16) jp2ImageFail("Truncated box");
            length = uint64_t(jp2ImageBe(bytes, s + 8, 4)) << 32 | jp2ImageBe(bytes, s + 12, 4);
            header = 16;
        } else if (lbox == 0) {
            length = uint64_t(end - s);
        }
        // Compared as unsigned 64-bit before any conversion to qsizetype, so a huge length cannot
        // turn negative. It also guarantees that the walk moves on by at least 8 bytes.
        if (length < uint64_t(header) || length > uint64_t(end - s)) {
            // A file cut short still hands over what it has of its codestream.
            if (!(topLevel && type == jp2c)) jp2ImageFail("Truncated box");
            length = uint64_t(end - s);
            if (length < uint64_t(header)) length = uint64_t(header);
        }
        const QByteArrayView content = bytes.sliced(s + header, qsizetype(length) - header);
        if (type == jp2h) {
            if (topLevel) jp2ImageWalk(bytes, s + header, s + qsizetype(length), false, info, haveCodestream);
        } else if (type == jp2c) {
            // The first codestream wins; later ones are ignored.
            if (!haveCodestream) {
                info.codestream = content;
                haveCodestream = true;
            }
        } else if (type == colr) {
            // Method 1 is an enumerated colour space, whose number follows the method, precedence
            // and approximation bytes. The first such box counts; other methods, such as an ICC
            // profile, are passed over.
            if (content.size() >= 7 && static_cast<unsigned char>(content[0]) == 1 && !info.colourSpace)
                info.colourSpace = jp2ImageBe(content, 3, 4);
        } else if (type == pclr) {
            info.palette = Jpeg2000Parts::parsePalette(content);
        } else if (type == cmap) {
            std::vector<Jp2ComponentMapping> map;
            // Entries are 4 bytes: component, mapping type, palette column. Indices are checked
            // later, in render, once the components are known.
            for (qsizetype at = 0; at + 4 <= content.size(); at += 4)
                map.push_back({int(jp2ImageBe(content, at, 2)), static_cast<unsigned char>(content[at + 2]),
                               static_cast<unsigned char>(content[at + 3])});
            info.componentMap = std::move(map);
        } else if (type == cdef && content.size() >= 2) {
            const uint32_t n = jp2ImageBe(content, 0, 2);
            std::vector<Jp2ChannelDefinition> list;
            // Bounded by the announced count and by the bytes present, whichever ends first.
            // Entries are 6 bytes: channel, type, association.
            for (qsizetype at = 2; list.size() < n && at + 6 <= content.size(); at += 6)
                list.push_back({int(jp2ImageBe(content, at, 2)), int(jp2ImageBe(content, at + 2, 2)), int(jp2ImageBe(content, at + 4, 2))});
            info.channelDefinitions = std::move(list);
        }
        s += qsizetype(length);
    }
}

// One source of output values: a component, or a component seen through a palette column.
struct Jp2ImageChannel
{
    // Points into the component's samples or into `own`; null reads as zeros. Moving a channel
    // keeps the pointer valid, but a copy with a filled `own` would still point at the source's
    // buffer.
    const int32_t* samples = nullptr;
    std::vector<int32_t> own;
    int width = 0, height = 0;
    int64_t dx = 1, dy = 1, x0 = 0, y0 = 0;
    int precision = 8;
    bool isSigned = false;
};

Jp2ImageChannel jp2ImageChannelOf(const Jpeg2000Component& c)
{
    Jp2ImageChannel ch;
    // Samples fewer than width times height count as missing, so that render can index without
    // checking each pixel.
    ch.samples = c.samples.size() >= size_t(c.width) * size_t(c.height) ? c.samples.data() : nullptr;
    ch.width = c.width;
    ch.height = c.height;
    ch.dx = c.dx;
    ch.dy = c.dy;
    ch.x0 = c.x0;
    ch.y0 = c.y0;
    ch.precision = c.precision;
    ch.isSigned = c.isSigned;
    return ch;
}

// Looks up the samples in one palette column. The result keeps the component's size and sampling
// but takes its precision from the column.
Jp2ImageChannel jp2ImageThroughPalette(const Jpeg2000Component& c, const Jp2Palette& palette, int column)
{
    if (column >= int(palette.columns.size())) jp2ImageFail("Bad palette column");
    Jp2ImageChannel ch = jp2ImageChannelOf(c);
    const std::vector<int32_t>& values = palette.columns[size_t(column)];
    const size_t n = size_t(c.width) * size_t(c.height);
    ch.own.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const int32_t v = ch.samples ? ch.samples[i] : 0;
        // An index outside the palette is clamped to the first or last entry. The upper bound is
        // never below 0, as parsePalette refuses an empty palette.
        ch.own[i] = values[size_t(std::clamp<int32_t>(v, 0, palette.entries - 1))];
    }
    ch.samples = ch.own.data();
    ch.precision = palette.depths[size_t(column)];
    ch.isSigned = false;
    return ch;
}

int64_t jp2ImageFloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A value of `precision` bits as a byte.
unsigned char jp2ImageToByte(int64_t v, int precision, bool isSigned)
{
    // Values are 32-bit; past 40 bits the scaled result is always 0.
    if (precision > 40) return 0;
    const int64_t max = (int64_t(1) << precision) - 1;
    // Shifts a signed range to start at 0: for 8 bits, -128 becomes 0 and 127 becomes 255.
    if (isSigned) v += int64_t(1) << (precision - 1);
    v = std::clamp<int64_t>(v, 0, max);
    // Scales to 0..255 with rounding: a 4-bit 8 gives (8 * 255 + 7) / 15 = 136, and a 1-bit 1
    // gives 255.
    if (precision != 8) v = (v * 255 + max / 2) / max;
    return static_cast<unsigned char>(v);
}

// Converts the first three values in place and leaves a fourth, the alpha, alone. Chroma is
// centred on half the range: 8-bit 128, 128, 255 has cr 127 and becomes 255 (clamped from 306),
// 37, 128.
void jp2ImageSyccToRgb(int64_t* values, int precision)
{
    const double off = std::ldexp(1.0, precision - 1), max = std::ldexp(1.0, precision) - 1;
    const double y = double(values[0]), cb = double(values[1]) - off, cr = double(values[2]) - off;
    const auto put = [max](double x) { return int64_t(std::clamp(std::floor(x + 0.5), 0.0, max)); };
    values[0] = put(y + 1.402 * cr);
    values[1] = put(y - 0.344136 * cb - 0.714136 * cr);
    values[2] = put(y + 1.772 * cb);
}

} // namespace

namespace Jpeg2000Parts {

// The box holds the entry count in 2 bytes, the column count in 1, a depth byte per column and
// then the values, entry by entry. Any shortfall throws.
Jp2Palette parsePalette(QByteArrayView content)
{
    if (content.size() <= 2) jp2ImageFail("Bad palette");
    Jp2Palette p;
    p.entries = int(jp2ImageBe(content, 0, 2));
    const int columns = static_cast<unsigned char>(content[2]);
    // These limits come before the allocation: at most 1024 entries in 255 columns of 4 bytes,
    // about 1 MB.
    if (p.entries < 1 || p.entries > 1024 || columns < 1 || content.size() < 3 + columns) jp2ImageFail("Bad palette");
    for (int i = 0; i < columns; ++i) p.depths.push_back((static_cast<unsigned char>(content[3 + i]) & 0x7F) + 1);
    p.columns.assign(size_t(columns), std::vector<int32_t>(size_t(p.entries)));
    qsizetype at = 3 + columns;
    for (int e = 0; e < p.entries; ++e)
        for (int c = 0; c < columns; ++c) {
            // Each value takes whole bytes, so a 10-bit column uses 2 per entry, and columns may
            // differ in width.
            const int bytes = (p.depths[size_t(c)] + 7) / 8;
            if (content.size() - at < bytes) jp2ImageFail("Bad palette");
            uint32_t v = 0;
            for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<unsigned char>(content[at + i]);
            p.columns[size_t(c)][size_t(e)] = static_cast<int32_t>(v);
            at += bytes;
        }
    return p;
}

Jp2Info parseJp2(QByteArrayView bytes)
{
    // The first box must be the signature box; its type sits after the 4-byte length.
    if (bytes.size() <= 11 || jp2ImageBe(bytes, 4, 4) != jp2BoxType("jP  ")) jp2ImageFail("Not a JP2 file");
    Jp2Info info;
    bool haveCodestream = false;
    jp2ImageWalk(bytes, 0, bytes.size(), true, info, haveCodestream);
    if (!haveCodestream) jp2ImageFail("No codestream");
    return info;
}

// Expects components as decodeCodestream returns them. `jp2` may be null, and then neither
// palette, channel definitions nor colour space apply.
DecodedImage render(const Jpeg2000Codestream& codestream, const Jp2Info* jp2)
{
    std::vector<Jp2ImageChannel> channels;
    for (const Jpeg2000Component& c : codestream.components) channels.push_back(jp2ImageChannelOf(c));
    // A palette is used only together with a component map; with one of them missing, the
    // components are shown as they are.
    if (jp2 && jp2->palette && jp2->componentMap) {
        std::vector<Jp2ImageChannel> mapped;
        for (const Jp2ComponentMapping& m : *jp2->componentMap) {
            if (m.component >= int(codestream.components.size())) jp2ImageFail("Bad component mapping");
            const Jpeg2000Component& c = codestream.components[size_t(m.component)];
            // Type 1 goes through the palette, any other type uses the component directly. One
            // component may feed several channels, as in an indexed RGB picture.
            mapped.push_back(m.type == 1 ? jp2ImageThroughPalette(c, *jp2->palette, m.column) : jp2ImageChannelOf(c));
        }
        channels = std::move(mapped);
    }

    // Indices into `channels`: the colour channels in output order, then the alpha channel.
    std::vector<size_t> colour;
    std::optional<size_t> alpha;
    if (jp2 && jp2->channelDefinitions && !jp2->channelDefinitions->empty()) {
        std::vector<std::pair<int, size_t>> byAssociation;
        for (const Jp2ChannelDefinition& d : *jp2->channelDefinitions) {
            // Definitions for channels that do not exist are skipped, so the indices kept are
            // valid.
            if (d.channel >= int(channels.size())) continue;
            // Type 0 is colour, 1 opacity and 2 premultiplied opacity; both opacity types are
            // output as plain alpha, and the first one found is used.
            if (d.type == 0) byAssociation.emplace_back(d.association, size_t(d.channel));
            else if ((d.type == 1 || d.type == 2) && !alpha) alpha = size_t(d.channel);
        }
        // The association gives the place of the colour, 1 to 3 for red, green and blue. Channels
        // 0, 1, 2 associated with 3, 2, 1 are stored as BGR and come out in the order 2, 1, 0.
        std::stable_sort(byAssociation.begin(), byAssociation.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : byAssociation) colour.push_back(entry.second);
    }
    if (colour.empty()) {
        size_t count = channels.size();
        // Without definitions, 2 or 4 channels are taken as grey or RGB with alpha last. Five
        // channels give RGB from the first three and no alpha.
        if (!(jp2 && jp2->channelDefinitions && !jp2->channelDefinitions->empty()) && (count == 2 || count == 4)) {
            alpha = count - 1;
            --count;
        }
        if (count == 0) jp2ImageFail("No colour channel");
        for (size_t i = 0; i < (count >= 3 ? 3 : 1); ++i) colour.push_back(i);
    } else if (colour.size() >= 3) {
        colour.resize(3);
    } else {
        // One or two colour channels cannot form RGB, so the first is shown as grey.
        colour.resize(1);
    }
    std::vector<const Jp2ImageChannel*> out;
    // Pointers into `channels`, which must not change from here on. At most three colours and one
    // alpha go in, which is what `values` has room for.
    for (size_t i : colour) out.push_back(&channels[i]);
    if (alpha) out.push_back(&channels[*alpha]);

    DecodedImage image;
    image.width = int(std::max<int64_t>(0, codestream.x1 - codestream.x0));
    image.height = int(std::max<int64_t>(0, codestream.y1 - codestream.y0));
    image.channels = int(out.size());
    image.pixels = QByteArray(qsizetype(image.width) * image.height * image.channels, '\0');
    // Colour space 18 is sYCC. A grey picture is left alone, since it has no chroma.
    const bool sycc = colour.size() == 3 && jp2 && jp2->colourSpace == 18u;

    // The sample column of every pixel column, and the row of every pixel row, per channel;
    // subsampled channels repeat their samples.
    const size_t n = out.size();
    std::vector<std::vector<int>> columns(n), rows(n);
    for (size_t c = 0; c < n; ++c) {
        const Jp2ImageChannel& ch = *out[c];
        columns[c].resize(size_t(image.width));
        rows[c].resize(size_t(image.height));
        // Maps through the reference grid and clamps to the samples there are. With x0 1, dx 2 and
        // a channel x0 of 1, pixels 0 to 3 give -1, 0, 0, 1, and the -1 becomes 0.
        for (int k = 0; k < image.width; ++k)
            columns[c][size_t(k)] = int(std::clamp<int64_t>(jp2ImageFloorDiv(codestream.x0 + k, ch.dx) - ch.x0, 0, std::max(0, ch.width - 1)));
        for (int j = 0; j < image.height; ++j)
            rows[c][size_t(j)] = int(std::clamp<int64_t>(jp2ImageFloorDiv(codestream.y0 + j, ch.dy) - ch.y0, 0, std::max(0, ch.height - 1)));
    }
    unsigned char* pixel = reinterpret_cast<unsigned char*>(image.pixels.data());
    int64_t values[4];
    for (int j = 0; j < image.height; ++j)
        for (int k = 0; k < image.width; ++k) {
            for (size_t c = 0; c < n; ++c) {
                const Jp2ImageChannel& ch = *out[c];
                values[c] = (ch.samples && ch.width > 0 && ch.height > 0)
                    ? ch.samples[size_t(rows[c][size_t(j)]) * size_t(ch.width) + size_t(columns[c][size_t(k)])]
                    : 0;
            }
            // Must run on the raw values, before they are scaled to bytes; the precision of the
            // first channel stands for all three.
            if (sycc) jp2ImageSyccToRgb(values, out[0]->precision);
            for (size_t c = 0; c < n; ++c) *pixel++ = jp2ImageToByte(values[c], out[c]->precision, out[c]->isSigned);
        }
    return image;
}

} // namespace Jpeg2000Parts

DecodedImage decodeJpeg2000(const QByteArray& bytes)
{
    // Parsing, decoding and rendering all run inside this call, so errors from any of the three
    // stages pass through the same place.
    return parseUntrusted([&] {
        const QByteArrayView view(bytes);
        // A bare codestream starts with the SOC marker FF 4F; anything else has to be a JP2 file
        // and fails in parseJp2 if it is not.
        if (view.size() >= 2 && static_cast<unsigned char>(view[0]) == 0xFF && static_cast<unsigned char>(view[1]) == 0x4F)
            return Jpeg2000Parts::render(Jpeg2000Parts::decodeCodestream(view), nullptr);
        const Jp2Info jp2 = Jpeg2000Parts::parseJp2(view);
        return Jpeg2000Parts::render(Jpeg2000Parts::decodeCodestream(jp2.codestream), &jp2);
    });
}

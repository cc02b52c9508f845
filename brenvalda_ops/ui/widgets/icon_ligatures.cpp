/*
 * Turns a font's bytes into a map from typed names to ligature glyphs, giving up with nullopt when
 * a table it needs is missing, cut short or of another shape. read first asks charactersOfGlyphs
 * for the cmap table turned round, from glyph to character, then follows GSUB from its features to
 * a single lookup and hands that lookup's subtables to readLigatures, which spells each ligature's
 * glyphs back into a name. The tables are read through Bytes, so an offset past the data ends in a
 * failed read.
 */
#include "ui/widgets/icon_ligatures.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace IconLigatures {

namespace {

// Big-endian reads that fail past the end instead of reading it.
class Bytes {
public:
    explicit Bytes(QByteArrayView data) : data_(data) {}
    bool u16(qsizetype at, quint16& out) const
    {
        if (at < 0 || at + 2 > data_.size()) return false;
        // The bytes are made unsigned before they are joined, as a plain char may be signed and a
        // byte of 0x80 or more would spread its sign over the result. Bytes 0x01 0xF4 give 500.
        out = static_cast<quint16>((static_cast<quint8>(data_[at]) << 8) | static_cast<quint8>(data_[at + 1]));
        return true;
    }
    bool u32(qsizetype at, quint32& out) const
    {
        quint16 high = 0, low = 0;
        if (!u16(at, high) || !u16(at + 2, low)) return false;
        out = (quint32(high) << 16) | low;
        return true;
    }
    bool tag(qsizetype at, const char* name) const
    {
        return at >= 0 && at + 4 <= data_.size() && std::memcmp(data_.data() + at, name, 4) == 0;
    }

private:
    QByteArrayView data_;
};

// The offset of a table of the font, -1 without one.
qsizetype tableAt(const Bytes& font, const char* name)
{
    quint16 tables = 0;
    if (!font.u16(4, tables)) return -1;
    for (quint16 i = 0; i < tables; ++i) {
        // The records follow a 12-byte header, 16 bytes each, with the table's offset 8 bytes in:
        // the third record starts at 44 and its offset is read at 52.
        const qsizetype record = 12 + 16 * qsizetype(i);
        quint32 offset = 0;
        if (font.tag(record, name) && font.u32(record + 8, offset)) return offset;
    }
    return -1;
}

// The characters of names (below 128) by the glyphs the font maps them to.
std::optional<QHash<quint16, QChar>> charactersOfGlyphs(const Bytes& font)
{
    const qsizetype cmap = tableAt(font, "cmap");
    quint16 subtables = 0;
    if (cmap < 0 || !font.u16(cmap + 2, subtables)) return std::nullopt;
    qsizetype map = -1;
    for (quint16 i = 0; i < subtables && map < 0; ++i) {
        quint16 platform = 0, encoding = 0, format = 0;
        quint32 offset = 0;
        const qsizetype record = cmap + 4 + 8 * qsizetype(i);
        if (!font.u16(record, platform) || !font.u16(record + 2, encoding) || !font.u32(record + 4, offset)) return std::nullopt;
        const bool unicode = (platform == 3 && encoding == 1) || platform == 0;
        if (unicode && font.u16(cmap + offset, format) && format == 4) map = cmap + offset;
    }
    quint16 segmentsTwice = 0;
    if (map < 0 || !font.u16(map + 6, segmentsTwice)) return std::nullopt;
    const qsizetype ends = map + 14;
    // The extra 2 skips a padding field after the end codes. With four segments segmentsTwice is
    // 8, so the four arrays start 14, 24, 32 and 40 bytes into the subtable.
    const qsizetype starts = ends + segmentsTwice + 2;
    const qsizetype deltas = starts + segmentsTwice;
    const qsizetype rangeOffsets = deltas + segmentsTwice;
    QHash<quint16, QChar> out;
    for (qsizetype s = 0; s < segmentsTwice / 2; ++s) {
        quint16 end = 0, start = 0, delta = 0, rangeOffset = 0;
        if (!font.u16(ends + 2 * s, end) || !font.u16(starts + 2 * s, start) || !font.u16(deltas + 2 * s, delta) ||
            !font.u16(rangeOffsets + 2 * s, rangeOffset))
            return std::nullopt;
        for (quint32 c = start; c <= end && c < 128; ++c) {
            quint16 glyph = 0;
            if (rangeOffset == 0) {
                // The sum wraps at 65536, as the format defines: character 97 with a delta of
                // 65500 gives glyph 61.
                glyph = static_cast<quint16>(c + delta);
            } else {
                // A range offset counts from its own place in the array, not from the start of the
                // subtable, hence the position of entry s in the sum. A 0 found there means no
                // glyph, so the delta is not added to it.
                if (!font.u16(rangeOffsets + 2 * s + rangeOffset + 2 * qsizetype(c - start), glyph)) return std::nullopt;
                if (glyph != 0) glyph = static_cast<quint16>(glyph + delta);
            }
            if (glyph != 0 && !out.contains(glyph)) out.insert(glyph, QChar(char16_t(c)));
        }
    }
    return out;
}

// The first glyphs a coverage table lists, in its order.
bool coverage(const Bytes& font, qsizetype at, QList<quint16>& out)
{
    quint16 format = 0, count = 0;
    if (!font.u16(at, format) || !font.u16(at + 2, count)) return false;
    for (quint16 i = 0; i < count; ++i) {
        if (format == 1) {
            quint16 glyph = 0;
            if (!font.u16(at + 4 + 2 * qsizetype(i), glyph)) return false;
            out.push_back(glyph);
        } else if (format == 2) {
            quint16 first = 0, last = 0;
            if (!font.u16(at + 4 + 6 * qsizetype(i), first) || !font.u16(at + 6 + 6 * qsizetype(i), last)) return false;
            // The counter is wider than a glyph number, so that a range ending at 65535 stops
            // instead of wrapping to 0.
            for (quint32 g = first; g <= last; ++g) out.push_back(static_cast<quint16>(g));
        } else {
            return false;
        }
    }
    return true;
}

// The glyph drawn and the glyphs that must follow the set's first one; that first glyph comes from
// the coverage table and is not among the components.
struct Ligature {
    quint16 glyph;
    QList<quint16> components;
};

// One ligature subtable: what its sets hold. Shaping takes the first ligature of a set whose
// components follow, so a ligature after one whose components begin its own is never reached.
bool readLigatures(const Bytes& font, qsizetype at, const QHash<quint16, QChar>& characters, QHash<QString, quint32>& out)
{
    quint16 format = 0, coverageOffset = 0, sets = 0;
    if (!font.u16(at, format) || format != 1 || !font.u16(at + 2, coverageOffset) || !font.u16(at + 4, sets)) return false;
    QList<quint16> firsts;
    // Set s belongs to the glyph at place s of the coverage, so there must be at least as many
    // glyphs as sets for firsts[s] to be in range.
    if (!coverage(font, at + coverageOffset, firsts) || firsts.size() < sets) return false;
    for (quint16 s = 0; s < sets; ++s) {
        quint16 setOffset = 0, count = 0;
        if (!font.u16(at + 6 + 2 * qsizetype(s), setOffset) || !font.u16(at + setOffset, count)) return false;
        const qsizetype set = at + setOffset;
        QList<Ligature> earlier;
        for (quint16 l = 0; l < count; ++l) {
            quint16 offset = 0, glyph = 0, components = 0;
            if (!font.u16(set + 2 + 2 * qsizetype(l), offset) || !font.u16(set + offset, glyph) ||
                !font.u16(set + offset + 2, components) || components == 0)
                return false;
            Ligature ligature{glyph, {}};
            // The font's count includes the first glyph, so a count of four means three values
            // read here.
            for (quint16 c = 1; c < components; ++c) {
                quint16 component = 0;
                if (!font.u16(set + offset + 4 + 2 * qsizetype(c - 1), component)) return false;
                ligature.components.push_back(component);
            }
            // The sizes are compared first because std::equal reads as many components of the new
            // ligature as the earlier one has. With "ab" before "abc" the second is dropped; with
            // "abc" first both stay.
            const bool reached = std::none_of(earlier.begin(), earlier.end(), [&](const Ligature& e) {
                return e.components.size() <= ligature.components.size() &&
                       std::equal(e.components.begin(), e.components.end(), ligature.components.begin());
            });
            QString name(characters.value(firsts[s]));
            for (const quint16 component : ligature.components) name += characters.value(component);
            // Remembered even when its name is refused below, since shaping would still take this
            // ligature before the later ones.
            earlier.push_back(ligature);
            // A name of characters the font does not map is no name anyone types.
            if (!reached || name.contains(QChar(0)) || name.size() != 1 + ligature.components.size()) continue;
            if (!out.contains(name)) out.insert(name, glyph);
        }
    }
    return true;
}

} // namespace

std::optional<QHash<QString, quint32>> read(QByteArrayView data)
{
    const Bytes font(data);
    const std::optional<QHash<quint16, QChar>> characters = charactersOfGlyphs(font);
    const qsizetype gsub = tableAt(font, "GSUB");
    quint16 featureList = 0, lookupList = 0, features = 0, lookups = 0;
    if (!characters || gsub < 0 || !font.u16(gsub + 6, featureList) || !font.u16(gsub + 8, lookupList) ||
        !font.u16(gsub + featureList, features) || !font.u16(gsub + lookupList, lookups))
        return std::nullopt;
    // The plain ligature font: its features all ligatures shaping applies unasked, the one
    // lookup of them a ligature lookup.
    if (features == 0) return std::nullopt;
    QList<quint16> ligaLookups;
    for (quint16 f = 0; f < features; ++f) {
        const qsizetype record = gsub + featureList + 2 + 6 * qsizetype(f);
        quint16 offset = 0, count = 0;
        // One feature of another kind refuses the whole font, as its substitutions could change
        // the glyph a name ends up with.
        if (!font.tag(record, "liga") && !font.tag(record, "rlig") && !font.tag(record, "clig")) return std::nullopt;
        if (!font.u16(record + 4, offset) || !font.u16(gsub + featureList + offset + 2, count)) return std::nullopt;
        for (quint16 i = 0; i < count; ++i) {
            quint16 index = 0;
            if (!font.u16(gsub + featureList + offset + 4 + 2 * qsizetype(i), index) || index >= lookups) return std::nullopt;
            // Features that name the same lookup count it once, and so still pass the
            // single-lookup test below.
            if (!ligaLookups.contains(index)) ligaLookups.push_back(index);
        }
    }
    if (ligaLookups.size() != 1) return std::nullopt;
    quint16 lookupOffset = 0, type = 0, subtables = 0;
    if (!font.u16(gsub + lookupList + 2 + 2 * qsizetype(ligaLookups.front()), lookupOffset)) return std::nullopt;
    const qsizetype lookup = gsub + lookupList + lookupOffset;
    if (!font.u16(lookup, type) || !font.u16(lookup + 4, subtables)) return std::nullopt;
    QHash<QString, quint32> out;
    for (quint16 t = 0; t < subtables; ++t) {
        quint16 offset = 0;
        if (!font.u16(lookup + 6 + 2 * qsizetype(t), offset)) return std::nullopt;
        qsizetype subtable = lookup + offset;
        quint16 subtableType = type;
        if (type == 7) {
            // An extension: the real subtable lies further on.
            quint32 further = 0;
            if (!font.u16(subtable + 2, subtableType) || !font.u32(subtable + 4, further)) return std::nullopt;
            // The 32-bit offset counts from the extension's own start, not from the lookup;
            // subtableType now holds the wrapped type, which is checked next.
            subtable += further;
        }
        // One subtable that does not read discards the names already gathered, so the caller gets
        // no partial map.
        if (subtableType != 4 || !readLigatures(font, subtable, *characters, out)) return std::nullopt;
    }
    return out;
}

} // namespace IconLigatures

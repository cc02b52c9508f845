/*
 * Decodes protobuf vector tiles, reads map styles in JSON, and paints the one by the rules of the
 * other. Decoding gives layers whose features own their properties and their geometry in tile
 * units. A style gives layers in drawing order, each with a filter and with values that may depend
 * on the zoom. paint() walks the style layers, finds the tile layer each one names, and draws the
 * features that pass the filter as fills, lines or labels. Unreadable tiles and styles are
 * reported as VectorTileError, whereas a missing paint value falls back to a default.
 */
#include "ui/map/vector_tile.h"
#include "ui/theme/map_style_table.h"
#include "ui/widgets/line_raster.h"

#include <protozero/pbf_reader.hpp>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QStaticText>

#include <cmath>
#include <cstdint>

// The first layer of that name wins. The pointer leads into this tile's own list, so it holds only
// while the tile lives and its layers stay unchanged.
const VectorLayer* VectorTile::layer(const QString& name) const
{
    for (const VectorLayer& l : layers)
        if (l.name == name) return &l;
    return nullptr;
}

namespace {

// Each field is read only with the wire type its kind has: a field of another type is skipped,
// as protobuf readers skip what they do not know (reading it as its kind would assert or
// misread the bytes after it).
using protozero::pbf_wire_type;
using protozero::tag_and_type;

// Every numeric kind becomes a double, so filters and labels meet one number type; whole numbers
// beyond 2^53 lose their last digits. The last known field wins, and a message without one gives
// an invalid variant, which filters treat as a missing value.
QVariant vectorTileValue(protozero::pbf_reader value)
{
    QVariant out;
    while (value.next()) {
        switch (value.tag_and_type()) {
        case tag_and_type(1, pbf_wire_type::length_delimited): {
            const protozero::data_view s = value.get_view();
            out = QString::fromUtf8(s.data(), qsizetype(s.size()));
            break;
        }
        case tag_and_type(2, pbf_wire_type::fixed32): out = double(value.get_float()); break;
        case tag_and_type(3, pbf_wire_type::fixed64): out = value.get_double(); break;
        case tag_and_type(4, pbf_wire_type::varint): out = double(value.get_int64()); break;
        case tag_and_type(5, pbf_wire_type::varint): out = double(value.get_uint64()); break;
        case tag_and_type(6, pbf_wire_type::varint): out = double(value.get_sint64()); break;
        case tag_and_type(7, pbf_wire_type::varint): out = value.get_bool(); break;
        default: value.skip();
        }
    }
    return out;
}

// A repeated number field of a feature: read where it lies in the tile when it comes as one
// packed field (the usual form), else copied out field by field.
struct VectorTileNumbers {
    // Points into the tile's bytes, so the numbers must be read before those bytes go away.
    // Decoding does so before it returns.
    protozero::iterator_range<protozero::pbf_reader::const_uint32_iterator> packed;
    // While this is set, copied is empty and packed holds all the numbers; otherwise copied holds
    // them all.
    bool inPlace = false;
    std::vector<std::uint32_t> copied;

    // Expects a field that is a varint or length-delimited; the caller's switch lets no other wire
    // type through. A packed run of 9, 50 followed by a single 34 is first noted in place, then
    // copied, and ends as 9, 50, 34.
    void take(protozero::pbf_reader& message)
    {
        if (message.wire_type() == pbf_wire_type::varint) {
            spill();
            copied.push_back(message.get_uint32());
            return;
        }
        const auto range = message.get_packed_uint32();
        if (!inPlace && copied.empty()) {
            packed = range, inPlace = true;
            return;
        }
        // A second packed run cannot be joined to the first in place, so both are copied in the
        // order they came.
        spill();
        copied.insert(copied.end(), range.begin(), range.end());
    }
    // The numbers in order, in scratch when they were read in place.
    const std::vector<std::uint32_t>& read(std::vector<std::uint32_t>& scratch) const
    {
        if (!inPlace) return copied;
        // Reusing the caller's scratch saves an allocation per feature, but the returned list
        // lasts only until the scratch is filled again.
        scratch.assign(packed.begin(), packed.end());
        return scratch;
    }

private:
    // Numbers read in place are the only ones yet.
    void spill()
    {
        // Must run before anything is added to copied, or the numbers read in place would be lost
        // or end up out of order.
        if (inPlace) copied.assign(packed.begin(), packed.end()), inPlace = false;
    }
};

// The command stream: MoveTo (1), LineTo (2), ClosePath (7), parameters zigzag-encoded.
QList<QList<QPointF>> vectorTileGeometry(const std::vector<std::uint32_t>& commands, VectorGeometry type)
{
    // Each command number holds the command in its low 3 bits and a repeat count above them. The
    // stream 9, 4, 4, 18, 0, 16, 16, 0, 15 reads as one MoveTo to (2, 2), two LineTo to (2, 10)
    // and (10, 10), and a ClosePath, giving one part of four points that ends at (2, 2) again.
    QList<QList<QPointF>> parts;
    // Parameters are offsets from the previous point, and the position carries on from one part to
    // the next, so it is set to zero only once per feature.
    qint64 x = 0, y = 0;
    std::size_t i = 0;
    // Zigzag puts the sign in the lowest bit, so 0, 1, 2, 3 stand for 0, -1, 1, -2.
    auto zigzag = [](std::uint32_t v) { return qint64(std::int32_t((v >> 1) ^ (0u - (v & 1u)))); };
    while (i < commands.size()) {
        const std::uint32_t command = commands[i] & 0x7;
        const std::uint32_t count = commands[i] >> 3;
        ++i;
        if (command == 1 || command == 2) {
            // Tested for the whole run before any of it is read, so a damaged count can neither
            // run past the end nor add points without limit.
            if (i + std::size_t(count) * 2 > commands.size()) throw VectorTileError("Vector tile: geometry ends early");
            for (std::uint32_t n = 0; n < count; ++n) {
                x += zigzag(commands[i++]);
                y += zigzag(commands[i++]);
                // Each point of a multi-point is a part of its own.
                if (command == 1 && (type == VectorGeometry::point || n == 0)) parts.append(QList<QPointF>());
                // Only a LineTo ahead of any MoveTo gets here, since a MoveTo opens a part with
                // its first point.
                if (parts.isEmpty()) throw VectorTileError("Vector tile: line without a start");
                parts.last().append(QPointF(double(x), double(y)));
            }
        } else if (command == 7) {
            // The first point is repeated so that lines drawn along the ring close it. The
            // position x, y is left alone: the next MoveTo counts from the last point drawn, not
            // from the ring's start.
            if (!parts.isEmpty() && !parts.last().isEmpty()) parts.last().append(parts.last().first());
        } else {
            throw VectorTileError("Vector tile: unknown geometry command");
        }
    }
    return parts;
}

// Works in two passes. Features refer to keys and values by index, and protobuf allows those lists
// to come after the features, so the first pass only collects and the second resolves properties
// and geometry. The geometry also waits for the feature's type, which may follow it in the
// message.
VectorLayer vectorTileLayer(protozero::pbf_reader layer)
{
    VectorLayer out;
    QStringList keys;
    QList<QVariant> values;
    struct Raw {
        VectorFeature feature;
        VectorTileNumbers tags, geometry;
    };
    QList<Raw> raws;
    while (layer.next()) {
        switch (layer.tag_and_type()) {
        case tag_and_type(1, pbf_wire_type::length_delimited): out.name = QString::fromStdString(layer.get_string()); break;
        case tag_and_type(2, pbf_wire_type::length_delimited): {
            Raw raw;
            protozero::pbf_reader feature = layer.get_message();
            while (feature.next()) {
                switch (feature.tag_and_type()) {
                case tag_and_type(1, pbf_wire_type::varint): raw.feature.id = feature.get_uint64(); break;
                case tag_and_type(2, pbf_wire_type::length_delimited):
                case tag_and_type(2, pbf_wire_type::varint): raw.tags.take(feature); break;
                case tag_and_type(3, pbf_wire_type::varint):
                    // Types outside 0 to 3 are pulled into that range, because the filters use the
                    // type as an index into a table of four names.
                    raw.feature.type = VectorGeometry(std::clamp<int>(int(feature.get_enum()), 0, 3));
                    break;
                case tag_and_type(4, pbf_wire_type::length_delimited):
                case tag_and_type(4, pbf_wire_type::varint): raw.geometry.take(feature); break;
                default: feature.skip();
                }
            }
            raws.append(std::move(raw));
            break;
        }
        case tag_and_type(3, pbf_wire_type::length_delimited): keys.append(QString::fromStdString(layer.get_string())); break;
        case tag_and_type(4, pbf_wire_type::length_delimited): values.append(vectorTileValue(layer.get_message())); break;
        case tag_and_type(5, pbf_wire_type::varint): out.extent = int(layer.get_uint32()); break;
        default: layer.skip();
        }
    }
    // paint() divides by the extent, so zero must not get through. A value too large for an int
    // turns negative here and is refused too.
    if (out.extent <= 0) throw VectorTileError("Vector tile: layer without an extent");
    out.features.reserve(raws.size());
    std::vector<std::uint32_t> tagScratch, geometryScratch;
    // A key given twice in one feature keeps its last value and one place: the feature it was
    // last given in, and that value, by key.
    struct Given {
        // Starts at a number no feature has, so the first feature does not find its keys already
        // marked.
        std::size_t feature = SIZE_MAX;
        std::uint32_t value = 0;
    };
    // One slot per key, shared by all features of the layer. Marking a slot with the feature's
    // number makes older entries stale without emptying the table for each feature.
    std::vector<Given> given(std::size_t(keys.size()));
    std::vector<std::uint32_t> order;
    for (std::size_t n = 0; n < std::size_t(raws.size()); ++n) {
        Raw& raw = raws[qsizetype(n)];
        const std::vector<std::uint32_t>& tags = raw.tags.read(tagScratch);
        order.clear();
        // Tags are pairs of key index and value index; a single number left at the end is ignored.
        for (std::size_t i = 0; i + 1 < tags.size(); i += 2) {
            const std::uint32_t k = tags[i], v = tags[i + 1];
            if (k >= std::uint32_t(keys.size()) || v >= std::uint32_t(values.size()))
                throw VectorTileError("Vector tile: property out of range");
            // With tags 0, 1, 2, 0, 0, 3 the key 0 first gets value 1, key 2 gets value 0, and
            // then key 0 gets value 3. The order stays 0, 2 and key 0 ends with value 3.
            if (given[k].feature != n) given[k].feature = n, order.push_back(k);
            given[k].value = v;
        }
        raw.feature.properties.reserve(qsizetype(order.size()));
        for (const std::uint32_t k : order) raw.feature.properties.insert(keys[qsizetype(k)], values[qsizetype(given[k].value)]);
        raw.feature.parts = vectorTileGeometry(raw.geometry.read(geometryScratch), raw.feature.type);
        out.features.append(std::move(raw.feature));
    }
    return out;
}

} // namespace

namespace VectorTiles {

namespace {

// The layer's name as decoding reads it: the last name field, if any. A layer cut short is named
// as far as it reads (decoding it fails).
QString vectorTileLayerName(protozero::pbf_reader layer)
{
    // Only a view of the tile's bytes, so names that are passed over are not copied. The reader
    // came by value, so the caller's own still stands at the start of the layer.
    protozero::data_view name;
    try {
        while (layer.next(1, pbf_wire_type::length_delimited)) name = layer.get_view();
    } catch (const protozero::exception&) {
    }
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// A null set means every layer.
VectorTile vectorTileDecode(const QByteArray& bytes, const QSet<QString>* layers)
{
    VectorTile tile;
    try {
        protozero::pbf_reader message(bytes.constData(), std::size_t(bytes.size()));
        while (message.next()) {
            if (message.tag_and_type() != tag_and_type(3, pbf_wire_type::length_delimited)) {
                message.skip();
                continue;
            }
            const protozero::pbf_reader layer = message.get_message();
            // The name is read ahead of the rest, so an unwanted layer costs no decoding of
            // features and cannot fail the tile by what its features hold.
            if (layers && !layers->contains(vectorTileLayerName(layer))) continue;
            tile.layers.append(vectorTileLayer(layer));
        }
    } catch (const protozero::exception& e) {
        // The reader's own exceptions are turned into the error type that the rest of the decoder
        // throws, with their text kept.
        throw VectorTileError(std::string("Vector tile: ") + e.what());
    }
    return tile;
}

} // namespace

VectorTile decode(const QByteArray& bytes) { return vectorTileDecode(bytes, nullptr); }

VectorTile decode(const QByteArray& bytes, const QSet<QString>& layers) { return vectorTileDecode(bytes, &layers); }

} // namespace VectorTiles

// --- Style values ---

namespace {

// Anything that is not a text, or a text that cannot be read as a colour, gives the fallback.
// "rgba(255, 0, 0, 0.5)" splits into four parts and gives red at half alpha; with three parts the
// colour is opaque.
QColor vectorStyleColour(const QVariant& v, const QColor& fallback)
{
    if (v.typeId() != QMetaType::QString) return fallback;
    const QString text = v.toString().trimmed();
    // rgba(r, g, b, a) with a from 0 to 1; the rest through QColor's names and hex forms.
    if (text.startsWith(QLatin1String("rgb"))) {
        const qsizetype open = text.indexOf(QLatin1Char('(')), close = text.lastIndexOf(QLatin1Char(')'));
        const QStringList parts = text.mid(open + 1, close - open - 1).split(QLatin1Char(','));
        if (parts.size() < 3) return fallback;
        QColor c(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt());
        if (parts.size() > 3) c.setAlphaF(std::clamp(parts[3].trimmed().toDouble(), 0.0, 1.0));
        return c;
    }
    const QColor c = QColor::fromString(text);
    return c.isValid() ? c : fallback;
}

// Sets lower to the last stop at or below the zoom and returns how far the zoom lies towards the
// next one, from 0 to 1. The stops have to be in ascending order. With stops at 5 and 10 and zoom
// 7, base 1 gives 2/5 = 0.4, while base 2 gives (4 - 1) / (32 - 1), about 0.097, so the change
// comes late in the span.
double vectorStyleFraction(const QList<std::pair<double, QVariant>>& stops, double base, double zoom, qsizetype& lower)
{
    lower = 0;
    while (lower + 1 < stops.size() && stops[lower + 1].first <= zoom) ++lower;
    // At or beyond the last stop there is no next one. The callers test lower again before they
    // read the stop after it.
    if (lower + 1 >= stops.size() || zoom <= stops[lower].first) return 0;
    const double span = stops[lower + 1].first - stops[lower].first;
    const double progress = zoom - stops[lower].first;
    if (span <= 0) return 0;
    // At base 1 the formula below would be zero divided by zero, and the plain proportion is its
    // limit.
    if (std::abs(base - 1) < 1e-9) return progress / span;
    return (std::pow(base, progress) - 1) / (std::pow(base, span) - 1);
}

// An object is read as a zoom function with a base and stops, and a stop that is not a pair is
// dropped. Everything else, lists included, becomes the constant, so dash patterns and expressions
// arrive there unevaluated. An object without usable stops leaves both empty, and its readers then
// use their fallback.
VectorStyleValue vectorStyleValue(const QVariant& v)
{
    VectorStyleValue out;
    if (v.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = v.toMap();
        out.base = m.value(QStringLiteral("base"), 1.0).toDouble();
        for (const QVariant& stop : m.value(QStringLiteral("stops")).toList()) {
            const QVariantList pair = stop.toList();
            if (pair.size() == 2) out.stops.append({pair[0].toDouble(), pair[1]});
        }
    } else {
        out.constant = v;
    }
    return out;
}

} // namespace

// The fallback serves only a constant that is missing or not a number. With stops, the value is
// held at the first and last stop and blended between them: stops 6 to 1 and 10 to 3 at base 1
// give 1.5 at zoom 7.
double VectorStyleValue::number(double zoom, double fallback) const
{
    if (stops.isEmpty()) {
        bool ok = false;
        const double v = constant.toDouble(&ok);
        return constant.isValid() && ok ? v : fallback;
    }
    if (zoom <= stops.first().first) return stops.first().second.toDouble();
    qsizetype lower = 0;
    const double t = vectorStyleFraction(stops, base, zoom, lower);
    if (lower + 1 >= stops.size()) return stops.last().second.toDouble();
    return stops[lower].second.toDouble() + t * (stops[lower + 1].second.toDouble() - stops[lower].second.toDouble());
}

QColor VectorStyleValue::colour(double zoom, const QColor& fallback) const
{
    if (stops.isEmpty()) return vectorStyleColour(constant, fallback);
    if (zoom <= stops.first().first) return vectorStyleColour(stops.first().second, fallback);
    qsizetype lower = 0;
    const double t = vectorStyleFraction(stops, base, zoom, lower);
    // The fallback is applied stop by stop, so one unreadable colour does not discard the other.
    const QColor a = vectorStyleColour(stops[lower].second, fallback);
    if (lower + 1 >= stops.size()) return a;
    const QColor b = vectorStyleColour(stops[lower + 1].second, fallback);
    // Alpha is blended like the colour channels, so a layer can fade in between two stops.
    return QColor::fromRgbF(float(a.redF() + t * (b.redF() - a.redF())), float(a.greenF() + t * (b.greenF() - a.greenF())),
                            float(a.blueF() + t * (b.blueF() - a.blueF())), float(a.alphaF() + t * (b.alphaF() - a.alphaF())));
}

// Texts cannot be blended, so each stop's text holds until the next stop is reached. Below the
// first stop the first text is used.
QString VectorStyleValue::text(double zoom) const
{
    if (stops.isEmpty()) return constant.toString();
    qsizetype i = 0;
    while (i + 1 < stops.size() && stops[i + 1].first <= zoom) ++i;
    return stops[i].second.toString();
}

// --- Filters ---

namespace {

// A filter's text or list where the variant holds one, read in place: a filter is asked of
// every feature of its layer.
QStringView vectorFilterText(const QVariant& v)
{
    // The view points into the variant and lasts no longer than it does. Any other type gives an
    // empty view, which equals none of the operator names.
    return v.typeId() == QMetaType::QString ? QStringView(*static_cast<const QString*>(v.constData())) : QStringView();
}

const QVariantList* vectorFilterList(const QVariant& v)
{
    return v.typeId() == QMetaType::QVariantList ? static_cast<const QVariantList*>(v.constData()) : nullptr;
}

// Here a plain text is a literal, whereas vectorFilterKey takes it for a property name. In ["==",
// "class", "river"] the second entry is therefore looked up and the third is compared as it
// stands.
QVariant vectorFilterOperand(const QVariant& v, const VectorFeature& f)
{
    // ["get", key] and the geometry type of expressions; literals as they are.
    if (const QVariantList* list = vectorFilterList(v)) {
        const QVariantList& e = *list;
        const QStringView op = e.isEmpty() ? QStringView() : vectorFilterText(e[0]);
        // A property the feature does not have comes back invalid, which the comparisons treat as
        // equal to nothing.
        if (e.size() == 2 && op == QLatin1String("get")) return f.properties.value(e[1].toString());
        if (e.size() == 1 && op == QLatin1String("geometry-type")) {
            static const char* const names[] = {"Unknown", "Point", "LineString", "Polygon"};
            return QString::fromLatin1(names[int(f.type)]);
        }
        if (e.size() == 2 && op == QLatin1String("literal")) return e[1];
    }
    // A list with an operator not handled above is returned whole, as a literal.
    return v;
}

// The older filter form names the property directly, with "$type" and "$id" set aside for the
// geometry type and the feature's id. Expressions in key position are left to vectorFilterOperand.
QVariant vectorFilterKey(const QVariant& key, const VectorFeature& f)
{
    if (key.typeId() == QMetaType::QString) {
        const QString& k = *static_cast<const QString*>(key.constData());
        if (k == QLatin1String("$type")) {
            static const char* const names[] = {"Unknown", "Point", "LineString", "Polygon"};
            return QString::fromLatin1(names[int(f.type)]);
        }
        // Given as a double so that it compares with the numbers of a filter; ids above 2^53 are
        // rounded by this.
        if (k == QLatin1String("$id")) return f.id ? QVariant(double(*f.id)) : QVariant();
        return f.properties.value(k);
    }
    return vectorFilterOperand(key, f);
}

// A missing value equals nothing, not even another missing value.
bool vectorFilterEqual(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid()) return false;
    // Each type asked once: asking is a call into Qt's type registry.
    const int ta = a.typeId(), tb = b.typeId();
    if (ta == QMetaType::QString && tb == QMetaType::QString)
        return QStringView(*static_cast<const QString*>(a.constData())) == QStringView(*static_cast<const QString*>(b.constData()));
    // A whole number from a JSON style may be a LongLong while tile values are doubles, so 5 and
    // 5.0 have to be equal. A number against a text or a truth value is unequal, so 5 does not
    // match "5".
    const bool aNumber = ta == QMetaType::Double || ta == QMetaType::Int || ta == QMetaType::LongLong;
    const bool bNumber = tb == QMetaType::Double || tb == QMetaType::Int || tb == QMetaType::LongLong;
    if (aNumber && bNumber) return a.toDouble() == b.toDouble();
    if (aNumber != bNumber) return false;
    if (ta == QMetaType::Bool || tb == QMetaType::Bool) return ta == tb && a.toBool() == b.toBool();
    return a.toString() == b.toString();
}

// Gives -1, 0 or 1 for numbers, and a negative, zero or positive value for two texts. None means
// the two have no order, as with a text against a number or a missing value.
std::optional<int> vectorFilterCompare(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid()) return std::nullopt;
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) return QString::compare(a.toString(), b.toString());
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    // A text such as "12" would convert to a number, so the types are checked as well as the
    // conversion.
    if (!okA || !okB || a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) return std::nullopt;
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

namespace VectorFilters {

// Evaluates a filter recursively. A filter that is absent, null or an empty list lets every
// feature pass, while an unknown operator or one with too few operands lets none pass.
bool matches(const QVariant& filter, const VectorFeature& feature)
{
    if (!filter.isValid() || filter.isNull()) return true;
    if (filter.typeId() == QMetaType::Bool) return filter.toBool();
    QVariantList converted;
    const QVariantList* list = vectorFilterList(filter);
    // A filter held as some other list type is converted into a local list, which has to live as
    // long as e refers to it.
    if (!list) converted = filter.toList(), list = &converted;
    const QVariantList& e = *list;
    if (e.isEmpty()) return true;
    // An operator that is not a text is none of those below.
    const QStringView op = vectorFilterText(e[0]);
    // The three combining operators stop at the first operand that decides. Without operands "all"
    // and "none" are true and "any" is false.
    if (op == QLatin1String("all")) {
        for (qsizetype i = 1; i < e.size(); ++i)
            if (!matches(e[i], feature)) return false;
        return true;
    }
    if (op == QLatin1String("any")) {
        for (qsizetype i = 1; i < e.size(); ++i)
            if (matches(e[i], feature)) return true;
        return false;
    }
    if (op == QLatin1String("none")) {
        for (qsizetype i = 1; i < e.size(); ++i)
            if (matches(e[i], feature)) return false;
        return true;
    }
    if (op == QLatin1String("!")) return e.size() > 1 && !matches(e[1], feature);
    // Asks only whether the key is there, so a property with an empty text counts as present.
    // "$type" and "$id" have no special meaning here.
    if (op == QLatin1String("has")) return e.size() > 1 && feature.properties.contains(e[1].toString());
    if (op == QLatin1String("!has")) return e.size() > 1 && !feature.properties.contains(e[1].toString());
    if (e.size() < 2) return false;
    const QVariant value = vectorFilterKey(e[1], feature);
    if (op == QLatin1String("in") || op == QLatin1String("!in")) {
        // The expression form: ["in", ["get", k], ["literal", [...]]]; else the values follow the key.
        QVariantList inner;
        // Also tells which form was found: 2 means the candidates follow the key in e itself, 0
        // that they are in inner. ["in", "class", "river", "canal"] starts at index 2 of e, while
        // ["in", ["get", "class"], ["literal", ["river", "canal"]]] starts at index 0 of the
        // unpacked list.
        qsizetype from = 2;
        if (e.size() == 3 && e[2].typeId() == QMetaType::QVariantList) {
            inner = e[2].toList();
            if (!inner.isEmpty() && inner[0].toString() == QLatin1String("literal") && inner.size() == 2) inner = inner[1].toList();
            from = 0;
        }
        const QVariantList& candidates = from ? e : inner;
        bool found = false;
        for (qsizetype i = from; i < candidates.size() && !found; ++i) found = vectorFilterEqual(value, candidates[i]);
        // A feature without the property is never found, so it fails "in" and passes "!in".
        return op == QLatin1String("in") ? found : !found;
    }
    if (e.size() < 3) return false;
    const QVariant other = vectorFilterOperand(e[2], feature);
    if (op == QLatin1String("==")) return vectorFilterEqual(value, other);
    // True as well when the feature lacks the property, since a missing value equals nothing.
    if (op == QLatin1String("!=")) return !vectorFilterEqual(value, other);
    const std::optional<int> c = vectorFilterCompare(value, other);
    // Values without an order fail all four comparisons, so "<" and ">=" can both be false for one
    // feature.
    if (!c) return false;
    if (op == QLatin1String("<")) return *c < 0;
    if (op == QLatin1String("<=")) return *c <= 0;
    if (op == QLatin1String(">")) return *c > 0;
    if (op == QLatin1String(">=")) return *c >= 0;
    return false;
}

} // namespace VectorFilters

// The geometry is checked before the filter because it costs less. Line layers accept polygons too
// and draw their rings as outlines; fill layers accept nothing but polygons.
bool VectorStyleLayer::matches(const VectorFeature& feature) const
{
    if (type == QLatin1String("fill") && feature.type != VectorGeometry::polygon) return false;
    if (type == QLatin1String("line") && feature.type == VectorGeometry::point) return false;
    return VectorFilters::matches(filter, feature);
}

// Parse errors are turned into VectorTileError, so both overloads report a bad style in the same
// way.
VectorStyle VectorStyle::read(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) throw VectorTileError("Map style: " + error.errorString().toStdString());
    if (!doc.isObject()) throw VectorTileError("Map style: not an object");
    return read(doc.object().toVariantMap());
}

VectorStyle VectorStyle::read(const QVariantMap& document)
{
    // A missing version reads as 0 and is refused as well.
    if (document.value(QStringLiteral("version")).toInt() != 8) throw VectorTileError("Map style: version 8 expected");
    VectorStyle style;
    style.name = document.value(QStringLiteral("name")).toString();
    // Only the names of the sources are kept; paint() finds the tiles under these names in its
    // table.
    style.sources = document.value(QStringLiteral("sources")).toMap().keys();
    // The order of the list is kept, because paint() draws in it and later layers cover earlier
    // ones.
    for (const QVariant& entry : document.value(QStringLiteral("layers")).toList()) {
        const QVariantMap m = entry.toMap();
        VectorStyleLayer layer;
        layer.id = m.value(QStringLiteral("id")).toString();
        layer.type = m.value(QStringLiteral("type")).toString();
        if (layer.id.isEmpty() || layer.type.isEmpty()) throw VectorTileError("Map style: a layer without an id or a type");
        layer.source = m.value(QStringLiteral("source")).toString();
        layer.sourceLayer = m.value(QStringLiteral("source-layer")).toString();
        layer.minZoom = m.value(QStringLiteral("minzoom"), 0.0).toDouble();
        // Without zoom limits of its own a layer gets the range 0 to 24.
        layer.maxZoom = m.value(QStringLiteral("maxzoom"), 24.0).toDouble();
        layer.filter = m.value(QStringLiteral("filter"));
        const QVariantMap paint = m.value(QStringLiteral("paint")).toMap();
        for (auto it = paint.begin(); it != paint.end(); ++it) layer.paint.insert(it.key(), vectorStyleValue(it.value()));
        const QVariantMap layout = m.value(QStringLiteral("layout")).toMap();
        for (auto it = layout.begin(); it != layout.end(); ++it) layer.layout.insert(it.key(), vectorStyleValue(it.value()));
        // Read from the plain layout and not by zoom; every value other than "none", a missing one
        // included, leaves the layer visible.
        layer.visible = layout.value(QStringLiteral("visibility")).toString() != QLatin1String("none");
        style.layers.append(std::move(layer));
    }
    return style;
}

// Names the tile layers needed at this zoom, in the form that decode() takes to leave out the
// rest. Names from all sources go into one set. A background draws no tile data and is left out.
QSet<QString> VectorStyle::sourceLayersAt(double zoom) const
{
    QSet<QString> out;
    for (const VectorStyleLayer& layer : layers)
        if (layer.drawnAt(zoom) && layer.type != QLatin1String("background"))
            out.insert(layer.sourceLayer);
    return out;
}

// --- Rendering ---

namespace {

QString vectorRenderText(const QString& field, const VectorFeature& f)
{
    // "{name}" tokens take the feature's properties; other text stays.
    QString out;
    qsizetype i = 0;
    // With name "Po" the field "River {name}" gives "River Po". A property the feature lacks
    // leaves nothing in its place, and an opening brace without a closing one is kept as text
    // together with all that follows.
    while (i < field.size()) {
        const qsizetype open = field.indexOf(QLatin1Char('{'), i);
        if (open < 0) {
            out += field.mid(i);
            break;
        }
        const qsizetype close = field.indexOf(QLatin1Char('}'), open);
        if (close < 0) {
            out += field.mid(i);
            break;
        }
        out += field.mid(i, open - i);
        out += f.properties.value(field.mid(open + 1, close - open - 1)).toString();
        i = close + 1;
    }
    return out;
}

// The callers multiply this into the colour's own alpha, so a half transparent colour at opacity
// 0.5 ends at a quarter. Values outside 0 to 1 are brought back to the nearer limit.
double vectorRenderOpacity(const VectorStyleLayer& layer, const QString& key, double zoom)
{
    const auto it = layer.paint.find(key);
    return it == layer.paint.end() ? 1.0 : std::clamp(it->number(zoom, 1), 0.0, 1.0);
}

VectorStyleValue vectorRenderValue(const QHash<QString, VectorStyleValue>& values, const QString& key)
{
    // A missing key gives an unset value, whose readers return the fallback passed to them.
    return values.value(key);
}

} // namespace

namespace VectorRenderer {

namespace {

// Tile units onto the target: one multiply and add a point, no transform object per feature.
struct VectorRenderPlace {
    // With an extent of 4096 on a target 512 wide the scale is 0.125, and the tile point (2048,
    // 1024) lands 256 right of and 128 below the origin. One scale serves both axes, so the target
    // is taken to be square.
    QPointF origin;
    double scale = 1;

    QPointF at(const QPointF& p) const { return origin + p * scale; }
    QPolygonF polygon(const QList<QPointF>& points) const
    {
        QPolygonF out;
        out.reserve(points.size());
        for (const QPointF& p : points) out.append(at(p));
        return out;
    }
};

void vectorRenderFill(QPainter& painter, const VectorStyleLayer& layer, const VectorLayer& source, const VectorRenderPlace& place,
                      double zoom)
{
    QColor fill = vectorRenderValue(layer.paint, QStringLiteral("fill-color")).colour(zoom, QColor::fromRgba(MapStyleTable::styleDefault));
    fill.setAlphaF(fill.alphaF() * vectorRenderOpacity(layer, QStringLiteral("fill-opacity"), zoom));
    const VectorStyleValue outline = vectorRenderValue(layer.paint, QStringLiteral("fill-outline-color"));
    // Areas meet edge to edge: without antialiasing their seams stay closed and filling is
    // several times cheaper. Each feature is filled on its own (its holes even-odd), so that
    // overlapping features both show.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(fill);
    // A pen of width 0 is one pixel wide at any scale. An outline colour that cannot be read falls
    // back to the fill colour.
    painter.setPen(outline.isSet() ? QPen(outline.colour(zoom, fill), 0) : QPen(Qt::NoPen));
    for (const VectorFeature& f : source.features) {
        if (f.parts.isEmpty() || !layer.matches(f)) continue;
        // A single ring has no holes and is drawn without the cost of building a path.
        if (f.parts.size() == 1) {
            painter.drawPolygon(place.polygon(f.parts.first()), Qt::OddEvenFill);
            continue;
        }
        // All rings share one path, so that a ring inside another is counted twice by the even-odd
        // rule and stays open as a hole.
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (const QList<QPointF>& ring : f.parts) path.addPolygon(place.polygon(ring));
        painter.drawPath(path);
    }
}

// The image a painter draws into straight, but for a shift by whole pixels, at full opacity, and
// the tile's target on it in whole pixels: opaque lines are then drawn into its pixels.
struct VectorRenderDirect {
    // Null when the painter has to be used; the other two members then mean nothing.
    QImage* image = nullptr;
    // The painter's shift, to be added to its coordinates to get pixels of the image.
    QPointF offset;
    // In pixels of the image, with the shift already applied.
    QRect clip;
};

// Decides whether drawing may go around the painter. Writing pixels directly ignores the painter's
// scaling, opacity and blending, so each of these has to be at its neutral setting; if one is not,
// the empty result sends the callers back to the painter.
VectorRenderDirect vectorRenderDirect(QPainter& painter, const QRectF& target)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image) return {};
    auto* image = static_cast<QImage*>(device);
    const QTransform t = painter.deviceTransform();
    // An image that shares its pixels makes its own copy at the first write, so only an unshared
    // one qualifies. A shift by a fraction of a pixel would need resampling and is turned down
    // too.
    if (!LineRaster::drawsSegmentsInto(*image) || !image->isDetached() || t.type() > QTransform::TxTranslate ||
        t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()) || painter.opacity() != 1 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return {};
    const QRectF clip = t.mapRect(target);
    // Compares the target with itself widened to whole pixels: a square of 256 at (10, 20) passes,
    // while a width of 256.5 would become 257 and is refused.
    if (clip.isEmpty() || clip != QRectF(clip.toAlignedRect())) return {};
    return {image, QPointF(t.dx(), t.dy()), clip.toAlignedRect()};
}

void vectorRenderLine(QPainter& painter, const VectorStyleLayer& layer, const VectorLayer& source, const VectorRenderPlace& place,
                      double zoom, const VectorRenderDirect& direct)
{
    QColor colour = vectorRenderValue(layer.paint, QStringLiteral("line-color")).colour(zoom, QColor::fromRgba(MapStyleTable::styleDefault));
    colour.setAlphaF(colour.alphaF() * vectorRenderOpacity(layer, QStringLiteral("line-opacity"), zoom));
    const double width = vectorRenderValue(layer.paint, QStringLiteral("line-width")).number(zoom, 1);
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const VectorStyleValue dashes = vectorRenderValue(layer.paint, QStringLiteral("line-dasharray"));
    if (dashes.constant.typeId() == QMetaType::QVariantList) {
        QList<qreal> pattern;
        // Lengths are in line widths, the unit of both the style and QPen. Zero and negative ones
        // are raised to 0.01.
        for (const QVariant& d : dashes.constant.toList()) pattern.append(std::max(0.01, d.toDouble()));
        // QPen needs dashes and gaps in pairs, so a list with an odd count leaves the line solid.
        // Setting a pattern changes the pen's style, which also rules out the segment drawing
        // chosen below.
        if (pattern.size() % 2 == 0 && !pattern.isEmpty()) pen.setDashPattern(pattern);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // An opaque solid line is drawn as its segments with square ends: the rasteriser draws
    // those directly, where round joins go through the stroker at several times the cost, and
    // overlapping ends of one colour leave no trace. Translucent and dashed lines keep one
    // stroke per line, so that they blend once and their dashes run on.
    const bool segments = colour.alpha() == 255 && pen.style() == Qt::SolidLine;
    // With round joins given up, the square ends reach half a width past each point and so cover
    // the notch where two segments meet.
    if (segments) pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    // Segments drawn into the image itself are placed on its pixels.
    const bool straight = segments && direct.image;
    // Direct drawing works in image pixels and needs the shift added here; the painter would add
    // it by itself.
    const VectorRenderPlace at = straight ? VectorRenderPlace{place.origin + direct.offset, place.scale} : place;
    // Gathers the segments of all features so that the layer is drawn by one call at the end. A
    // part of five points adds four segments.
    QList<QLineF> lines;
    for (const VectorFeature& f : source.features) {
        if (!layer.matches(f)) continue;
        for (const QList<QPointF>& part : f.parts) {
            if (part.size() < 2) continue;
            if (!segments) {
                painter.drawPolyline(place.polygon(part));
                continue;
            }
            QPointF from = at.at(part.first());
            for (qsizetype i = 1; i < part.size(); ++i) {
                const QPointF to = at.at(part[i]);
                lines.append(QLineF(from, to));
                from = to;
            }
        }
    }
    if (lines.isEmpty()) return;
    // The raster gets the clip handed over because the clip set on the painter has no effect on
    // pixels written directly.
    if (straight) LineRaster::segments(*direct.image, lines, colour, width, direct.clip);
    else painter.drawLines(lines);
}

void vectorRenderSymbols(QPainter& painter, const VectorStyleLayer& layer, const VectorLayer& source,
                         const VectorRenderPlace& place, double zoom, const VectorRenderDirect& direct)
{
    const VectorStyleValue field = vectorRenderValue(layer.layout, QStringLiteral("text-field"));
    if (!field.isSet()) return;
    QFont font = painter.font();
    // Qt takes pixel sizes as whole numbers, so a size blended between stops moves in steps of one
    // pixel.
    font.setPixelSize(int(std::lround(vectorRenderValue(layer.layout, QStringLiteral("text-size")).number(zoom, 12))));
    painter.setFont(font);
    const QColor colour = vectorRenderValue(layer.paint, QStringLiteral("text-color")).colour(zoom, QColor::fromRgba(MapStyleTable::styleDefault));
    const VectorStyleValue halo = vectorRenderValue(layer.paint, QStringLiteral("text-halo-color"));
    const QColor haloColour = halo.colour(zoom, QColor::fromRgba(MapStyleTable::styleHaloDefault));
    const QFontMetricsF metrics(font);
    struct Label {
        QPointF topLeft;
        QStaticText text;
    };
    QList<Label> labels;
    for (const VectorFeature& f : source.features) {
        if (f.parts.isEmpty() || f.parts.first().isEmpty() || !layer.matches(f)) continue;
        // A list is an expression such as ["get", "name"] and is evaluated for the feature; any
        // other field is a template with names in braces, chosen by zoom if it has stops.
        const QString text = field.constant.typeId() == QMetaType::QVariantList ? vectorFilterOperand(field.constant, f).toString()
                                                                                 : vectorRenderText(field.text(zoom), f);
        if (text.isEmpty()) continue;
        const QList<QPointF>& part = f.parts.first();
        // A label sits at the middle point of the feature's first part: index 2 of five points, or
        // index 0 of a single point. That is the middle by count, not by length. The check above
        // ensures that the part has a point.
        const QPointF at = place.at(part[part.size() / 2]);
        // Laid out once for all its draws, and measured by that layout.
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), font);
        const double advance = laidOut.size().width();
        // Moves the text left by half its width and up by half the line height, so that it is
        // centred on the point.
        labels.append({QPointF(at.x() - advance / 2, at.y() - metrics.height() / 2), std::move(laidOut)});
    }
    if (labels.isEmpty()) return;
    // Every halo goes under every text, so that no label's halo covers another's text.
    if (halo.isSet() && direct.image && haloColour.alpha() == 255) {
        // The glyphs drawn once into a picture of the tile's square and a pixel around it, on the
        // image's own pixels, and grown into the halo there.
        const QPoint corner = direct.clip.topLeft() - QPoint(1, 1);
        QImage shapes(direct.clip.size() + QSize(2, 2), QImage::Format_Alpha8);
        shapes.fill(0);
        {
            // The inner block ends this painter, and with it all drawing into the picture, before
            // the halo is grown from it.
            QPainter glyphs(&shapes);
            glyphs.setFont(font);
            // Opaque: the picture keeps only the glyphs' coverage.
            glyphs.setPen(haloColour);
            // Takes painter coordinates to image pixels by the offset and then to the picture by
            // its corner. With offset (10, 20) and corner (9, 19) a label at (0, 0) is drawn at
            // (1, 1).
            glyphs.translate(direct.offset - QPointF(corner));
            for (const Label& label : std::as_const(labels)) glyphs.drawStaticText(label.topLeft, label.text);
        }
        LineRaster::halo(*direct.image, shapes, corner, haloColour, direct.clip);
    } else if (halo.isSet()) {
        // The text itself a pixel out in the eight directions: the glyphs come from the glyph
        // cache, where the outline of a text path would be built and stroked anew.
        static constexpr QPointF haloSteps[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
        painter.setPen(haloColour);
        for (const Label& label : std::as_const(labels))
            for (const QPointF& step : haloSteps) painter.drawStaticText(label.topLeft + step, label.text);
    }
    // The pen may still hold the halo colour from the step before.
    painter.setPen(colour);
    for (const Label& label : std::as_const(labels)) painter.drawStaticText(label.topLeft, label.text);
}

} // namespace

// Tiles are looked up by source name, and a layer is passed over when its source has no tile or
// its tile has no such layer, so a partly loaded map still draws. The clip keeps geometry that
// reaches past the tile's edge off the neighbouring tiles.
void paint(QPainter& painter, const QRectF& target, const VectorStyle& style,
           const QHash<QString, const VectorTile*>& tiles, double zoom)
{
    painter.save();
    painter.setClipRect(target);
    // Worked out once for all layers, which holds because the drawing functions below leave the
    // painter's transform, opacity and blending unchanged.
    const VectorRenderDirect direct = vectorRenderDirect(painter, target);
    for (const VectorStyleLayer& layer : style.layers) {
        if (!layer.drawnAt(zoom)) continue;
        if (layer.type == QLatin1String("background")) {
            QColor c = vectorRenderValue(layer.paint, QStringLiteral("background-color")).colour(zoom, QColor::fromRgba(MapStyleTable::styleDefault));
            c.setAlphaF(c.alphaF() * vectorRenderOpacity(layer, QStringLiteral("background-opacity"), zoom));
            painter.fillRect(target, c);
            continue;
        }
        const VectorTile* tile = tiles.value(layer.source);
        const VectorLayer* source = tile ? tile->layer(layer.sourceLayer) : nullptr;
        if (!source) continue;
        // The extent is a property of each tile layer, so the scale is worked out per layer and
        // not once for the tile.
        const VectorRenderPlace place{target.topLeft(), target.width() / source->extent};
        // Layer types other than these three draw nothing and raise no error.
        if (layer.type == QLatin1String("fill")) vectorRenderFill(painter, layer, *source, place, zoom);
        else if (layer.type == QLatin1String("line")) vectorRenderLine(painter, layer, *source, place, zoom, direct);
        else if (layer.type == QLatin1String("symbol")) vectorRenderSymbols(painter, layer, *source, place, zoom, direct);
    }
    // Gives the caller back the clip, pen, brush, font and render hints that the layers have
    // changed.
    painter.restore();
}

} // namespace VectorRenderer

#pragma once

// Vector tiles of the offline maps: the tile format's decoder (layers of features with
// geometry in tile units and typed properties), the style subset the offline styles use
// (background, fill, line and symbol text layers with filters and zoom stops), and the renderer
// that paints one tile into a square.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

class QPainter;
class QRectF;

enum class VectorGeometry { unknown = 0, point = 1, line = 2, polygon = 3 };

// A feature's properties, a handful each, looked up by going through them: a hash of its own for
// every feature took half of a tile's decoding. A key inserted again is read at its last value.
class VectorProperties
{
public:
    // An invalid value for a key the feature lacks.
    QVariant value(QStringView key) const
    {
        const QVariant* found = find(key);
        return found ? *found : QVariant();
    }
    bool contains(QStringView key) const { return find(key) != nullptr; }
    void insert(const QString& key, const QVariant& value) { entries_.append({key, value}); }
    void reserve(qsizetype count) { entries_.reserve(count); }
    // As inserted: a decoded feature's keys are each inserted once.
    qsizetype size() const { return entries_.size(); }

private:
    const QVariant* find(QStringView key) const
    {
        for (qsizetype i = entries_.size() - 1; i >= 0; --i)
            if (entries_[i].first == key) return &entries_[i].second;
        return nullptr;
    }
    QList<std::pair<QString, QVariant>> entries_;
};

struct VectorFeature {
    VectorGeometry type = VectorGeometry::unknown;
    std::optional<quint64> id;
    // Points: one part per point; lines: one part per line; polygons: rings, each outer ring
    // followed by its holes. In tile units, 0 … extent.
    QList<QList<QPointF>> parts;
    VectorProperties properties;
};

struct VectorLayer {
    QString name;
    int extent = 4096;
    QList<VectorFeature> features;
};

struct VectorTile {
    QList<VectorLayer> layers;
    const VectorLayer* layer(const QString& name) const;
};

class VectorTileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace VectorTiles {

// Decodes uncompressed tile bytes; empty bytes are an empty tile. Throws VectorTileError for
// bytes that are not a tile.
VectorTile decode(const QByteArray& bytes);
// The same, of the named layers only: the others are skipped unread (a layer the style does not
// draw costs no decoding, nor fails the tile).
VectorTile decode(const QByteArray& bytes, const QSet<QString>& layers);

} // namespace VectorTiles

// A value of a style property: a constant, or stops interpolated over the zoom (exponential
// with a base, linear at base 1; colours and texts step).
struct VectorStyleValue {
    QVariant constant;
    QList<std::pair<double, QVariant>> stops;
    double base = 1;

    bool isSet() const { return constant.isValid() || !stops.isEmpty(); }
    double number(double zoom, double fallback) const;
    QColor colour(double zoom, const QColor& fallback) const;
    QString text(double zoom) const;
};

struct VectorStyleLayer {
    QString id;
    QString type; // "background", "fill", "line" or "symbol"
    QString source;
    QString sourceLayer;
    double minZoom = 0;
    double maxZoom = 24;
    QVariant filter; // the filter as read from the style, invalid for none
    bool visible = true;
    QHash<QString, VectorStyleValue> paint;
    QHash<QString, VectorStyleValue> layout;

    bool matches(const VectorFeature& feature) const;
    // Visible, and the zoom within its range.
    bool drawnAt(double zoom) const { return visible && zoom >= minZoom && zoom < maxZoom; }
};

struct VectorStyle {
    QString name;
    QStringList sources;
    QList<VectorStyleLayer> layers;

    // A style document of the style format (version 8). Throws VectorTileError with the reason
    // when the document is not one.
    static VectorStyle read(const QByteArray& json);
    static VectorStyle read(const QVariantMap& document);

    // The tiles' layers that the style's visible layers draw at a zoom.
    QSet<QString> sourceLayersAt(double zoom) const;
};

namespace VectorFilters {

// Both the older form (["==", "kind", "wood"], ["in", "kind", …], "$type") and expressions
// reading properties with ["get", key].
bool matches(const QVariant& filter, const VectorFeature& feature);

} // namespace VectorFilters

namespace VectorRenderer {

// Paints the style's layers of one tile (by source name) at a zoom into the target square.
void paint(QPainter& painter, const QRectF& target, const VectorStyle& style,
           const QHash<QString, const VectorTile*>& tiles, double zoom);

} // namespace VectorRenderer

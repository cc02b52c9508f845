#pragma once

// KML documents and KMZ archives read into a small model: a tree of folders with their
// placemarks (name, plain-text description, geometry, resolved style). Pure: no state between
// reads, no storage, no network. The files are untrusted: document type declarations are
// refused (no entity expansion of any kind), and sizes, depth and archive members are bounded.

#include "model/geo_point.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

struct KmlLimits {
    // Text of one KML document (also the main document of a KMZ), bytes.
    static constexpr qsizetype maxDocumentBytes = 32LL * 1024 * 1024;
    // A KMZ archive as given, bytes.
    static constexpr qsizetype maxArchiveBytes = 64LL * 1024 * 1024;
    // One archive member once inflated, and all of them together.
    static constexpr qint64 maxMemberBytes = 32LL * 1024 * 1024;
    static constexpr qint64 maxArchiveContentBytes = 128LL * 1024 * 1024;
    static constexpr int maxArchiveEntries = 4096;
    // Decoded content of one data: address.
    static constexpr qsizetype maxDataUriBytes = 4LL * 1024 * 1024;
    // Nesting of elements and elements in all.
    static constexpr int maxDepth = 256;
    static constexpr qint64 maxElements = 2'000'000;
};

class KmlException : public std::runtime_error {
public:
    explicit KmlException(const QString& message);
    const QString& message() const { return message_; }
    // "KmlException: " + message.
    QString text() const;

private:
    QString message_;
};

// How a geometry's heights are meant; the element "altitudeMode" gives it ("absolute",
// "relativeToGround"), anything else (none included) is clampToGround.
enum class KmlAltitudeMode { clampToGround, relativeToGround, absolute };
KmlAltitudeMode kmlAltitudeMode(const QString& text);
// "KmlAltitudeMode." + the value's name.
QString kmlAltitudeModeText(KmlAltitudeMode mode);

struct KmlPos {
    double lat = 0;
    double lon = 0;
    GeoPoint latLng() const { return {lat, lon}; }
    bool operator==(const KmlPos&) const = default;
};

struct KmlPoint {
    KmlPos pos;
    KmlAltitudeMode altitudeMode = KmlAltitudeMode::clampToGround;
};
struct KmlLine {
    std::vector<KmlPos> points; // at least 2
    KmlAltitudeMode altitudeMode = KmlAltitudeMode::clampToGround;
};
// Only that it is one: the application never draws polygons' coordinates.
struct KmlPolygon {};
struct KmlMulti;

using KmlGeometry = std::variant<KmlPoint, KmlLine, KmlPolygon, std::shared_ptr<const KmlMulti>>;

struct KmlMulti {
    std::vector<KmlGeometry> geometries; // at least 2
};

struct KmlStyle {
    std::optional<QRgb> iconColor;
    std::optional<QString> iconHref;
    std::optional<QByteArray> iconBytes;
    std::optional<QRgb> labelColor;
    std::optional<QRgb> lineColor;
    std::optional<QRgb> polyColor;

    // The opaque colour of a "color=RRGGBB" query parameter of iconHref.
    std::optional<QRgb> hrefColor() const;
    bool empty() const;
};

struct KmlPlacemark {
    QString name;
    QString description;
    std::optional<KmlGeometry> geometry;
    KmlStyle style;

    // The leaf geometries, members of multi-geometries flattened depth first.
    std::vector<KmlGeometry> parts() const;
};

// A ground overlay with an image address and a position; the map does not draw them.
struct KmlOverlay {};

struct KmlFolder {
    QString name;
    QString id;
    std::vector<KmlFolder> folders;
    std::vector<KmlPlacemark> placemarks;
    std::vector<KmlOverlay> overlays;

    // This folder and every folder below it, depth first, parents before children.
    std::vector<const KmlFolder*> all() const;
};

struct KmlFile {
    QString name;
    KmlFolder root;
};

// Image bytes of a path inside the document's container, or none.
using KmlResolver = std::function<std::optional<QByteArray>(const QString& path)>;

// A KMZ when it starts with "PK" (at least 4 bytes), else UTF-8 KML text.
KmlFile parseKmlBytes(const QByteArray& bytes, const QString& name);
KmlFile parseKml(const QString& text, const QString& name, const KmlResolver& resolve = {});
KmlFile parseKmz(const QByteArray& bytes, const QString& name);

// "aabbggrr" (eight hexadecimal digits, trimmed) as ARGB; anything else none.
std::optional<QRgb> kmlColor(const QString& text);
// The HTML of a description as plain text.
QString kmlPlainText(const QString& html);

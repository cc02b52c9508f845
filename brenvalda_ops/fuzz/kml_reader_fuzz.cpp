// KML documents and KMZ archives a user opens: any bytes read into folders and placemarks or
// fail with a KmlException, and what is read keeps the reader's promises (a line has two points
// at least, a multi-geometry two members).
#include "ui/map/kml/kml_reader.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkGeometry(const KmlGeometry& geometry)
{
    if (const auto* line = std::get_if<KmlLine>(&geometry); line && line->points.size() < 2) std::abort();
    if (const auto* multi = std::get_if<std::shared_ptr<const KmlMulti>>(&geometry)) {
        if (!*multi || (*multi)->geometries.size() < 2) std::abort();
        for (const KmlGeometry& member : (*multi)->geometries) checkGeometry(member);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const KmlFile file = parseKmlBytes(bytes, QStringLiteral("fuzz.kmz"));
        for (const KmlFolder* folder : file.root.all())
            for (const KmlPlacemark& placemark : folder->placemarks)
                if (placemark.geometry) checkGeometry(*placemark.geometry);
    } catch (const KmlException&) {
    }
    return 0;
}

// The building scans of North Valley: the hangar photographed and built on the office's
// computer (ready to check and confirm a few seconds after the seed, as the server finishes
// the model), and the crew quarters photographed, their build still to start.

#include "demo/demo_areas.h"
#include "demo/demo_media.h"

#include "routes/building_scans.h"

#include <vector>

namespace DevServer::Demo {

void buildingScans(Context& demo)
{
    const Author office = demo.as("olga.office");
    const std::string by = office.userId().toStdString();
    const std::string base = demoId("base-north").toStdString();
    const auto photos = [](quint32 seed, int count) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(Media::interiorJpeg(seed, i, count).toStdString());
        return out;
    };
    const std::vector<std::string> hangar = photos(17, 36), quarters = photos(29, 32);
    demo.withDatabase([&](LockedDb& db) {
        const BuildingScan built = BuildingScans::create(demo.server, db, by, base, "Hangar");
        for (int i = 0; i < int(hangar.size()); ++i) BuildingScans::addPhoto(demo.server, db, by, built.id.toStdString(), i, hangar[i]);
        BuildingScans::start(demo.server, db, by, built.id.toStdString(), 9.5, false, "local");
        BuildingScans::localDone(demo.server, db, by, built.id.toStdString());
        const BuildingScan taken = BuildingScans::create(demo.server, db, by, base, "Crew quarters");
        for (int i = 0; i < int(quarters.size()); ++i) BuildingScans::addPhoto(demo.server, db, by, taken.id.toStdString(), i, quarters[i]);
    });
}

} // namespace DevServer::Demo

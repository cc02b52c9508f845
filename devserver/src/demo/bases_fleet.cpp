// The company's settings, its bases with the operation centres' regions and the station login of
// a base, and the fleet: helicopter types with their cabin configurations and the helicopters.

#include "demo/demo_areas.h"

#include "comms/comms_rules.h"

namespace DevServer::Demo {

namespace FleetArea {

struct BaseDef {
    const char* key;
    const char* name;
    const char* callsign;
    const char* icao;
    double lat;
    double lon;
};

const BaseDef bases[] = {
    {"base-north", "North Valley", "Brenvalda 1", "LIBF", 46.49, 11.33},
    {"base-lake", "Lakeside", "Brenvalda 2", "LIBR", 45.88, 10.84},
    {"base-pass", "High Pass", "Brenvalda 3", "LIBD", 46.62, 12.19},
};

struct RegionDef {
    const char* key;
    const char* name;
    std::initializer_list<const char*> bases;
};

const RegionDef regions[] = {
    {"region-north", "North", {"base-north", "base-pass"}},
    {"region-south", "South", {"base-lake"}},
};

Json config(const char* id, const char* name)
{
    return JsonObject{{"id", id}, {"name", name}, {"mb", JsonObject()}};
}

QString regionId(std::string_view key) { return QStringLiteral("region:") + demoId(key); }

} // namespace FleetArea

void basesAndFleet(Context& demo)
{
    using namespace FleetArea;
    const Author creator = demo.as("ada.creator");
    const Author office = demo.as("olga.office");
    creator.put(QStringLiteral("settings"), Ids::settings,
                {{"companyName", "Brenvalda Air Rescue (demo)"}, {"dayStartHour", 8}, {"nightStartHour", 20}});
    int order = 0;
    for (const BaseDef& base : bases)
        office.put(QStringLiteral("base"), demoId(base.key),
                   {{"name", base.name},
                    {"callsign", base.callsign},
                    {"icaos", texts({base.icao})},
                    {"lat", base.lat},
                    {"lon", base.lon},
                    {"phone", toJson(QStringLiteral("+39 0471 000 00%1").arg(order))},
                    {"active", true},
                    {"order", order++}});

    // Regions are the server's: no device writes them.
    order = 0;
    for (const RegionDef& region : regions) {
        JsonArray baseIds;
        for (const char* base : region.bases) baseIds.push_back(toJson(demoId(base)));
        demo.writeAsServer(CocRegion::recordType, regionId(region.key),
                           {{"name", region.name}, {"baseIds", std::move(baseIds)}, {"order", order++}});
    }
    // One centre serves every region (and so every base chat), the other its own region.
    office.put(Person::recordType, demo.userId("gina.coc"), {{"cocRegion", "all"}});
    office.put(Person::recordType, demo.userId("rita.coc"), {{"cocRegion", toJson(regionId("region-south"))}});

    creator.put(QStringLiteral("heliType"), demoId("type-aw169"),
                {{"name", "AW169"},
                 {"manufacturer", "Leonardo"},
                 {"engines", 2},
                 {"burnGround", 180},
                 {"burnFlight", 520},
                 {"burnApu", 0},
                 {"configs", JsonArray{config("hems", "HEMS"), config("hoist", "HEMS with hoist")}},
                 {"preferredConfig", "hems"}});
    creator.put(QStringLiteral("heliType"), demoId("type-aw139"),
                {{"name", "AW139"},
                 {"manufacturer", "Leonardo"},
                 {"engines", 2},
                 {"burnGround", 200},
                 {"burnFlight", 560},
                 {"burnApu", 0},
                 {"configs", JsonArray{config("hems", "HEMS"), config("sar", "Search and rescue with hoist")}},
                 {"preferredConfig", "hems"}});
    const struct {
        const char* key;
        const char* reg;
        const char* type;
        const char* base;
    } helis[] = {{"heli-a", "I-BRVA", "type-aw169", "base-north"},
                 {"heli-b", "I-BRVB", "type-aw169", "base-lake"},
                 {"heli-c", "I-BRVC", "type-aw139", "base-pass"},
                 {"heli-d", "I-BRVD", "type-aw139", "base-north"}};
    for (const auto& heli : helis)
        creator.put(QStringLiteral("helicopter"), demoId(heli.key),
                    {{"registration", heli.reg},
                     {"typeId", toJson(demoId(heli.type))},
                     {"baseId", toJson(demoId(heli.base))},
                     {"active", true},
                     {"seating", 8},
                     {"configs", JsonArray()}});

    // The shared login of the north base, as the server makes station logins.
    const QString northId = demoId("base-north");
    const QString station = QStringLiteral("station-base-") + northId;
    demo.writeAsServer(Person::recordType, station,
                       {{"firstName", "North Valley"},
                        {"roles", texts({"station"})},
                        {"active", true},
                        {"username", "station.north"},
                        {"stationBaseId", toJson(northId)}});
    demo.addLogin(station);
}

} // namespace DevServer::Demo

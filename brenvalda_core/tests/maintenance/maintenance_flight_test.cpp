/*
 * Checks the data of maintenance flights: route, times, landings and fuel derived from the legs,
 * values typed on the duty that override them, and the list of all such flights. The first test
 * feeds legs straight into the calculation. The second goes through the store, where a leg belongs
 * to a form and the form to the duty, so the links between those records have to be right. Results
 * that cannot be derived are absent, not blank.
 */
#include "duty/generic_mission.h"
#include "maintenance/maintenance_flight.h"
#include "support/duty_fixture.h"

#include <gtest/gtest.h>

namespace {

struct MxFlightFixture : DutyFixture {
    // Ids are numbered from 1 on each call, so a second call on the same fixture would write to
    // the same leg records. List order is flight order, which decides the route and which leg
    // supplies the start and end fuel.
    QList<Leg> legs(const QList<JsonObject>& fields)
    {
        QList<Leg> out;
        int n = 0;
        for (const JsonObject& f : fields) out.append(Leg(put("leg", QStringLiteral("leg:t%1").arg(++n), f)));
        return out;
    }
};

// The extra fields are taken by value, so the caller's object stays unchanged when the places are
// added.
JsonObject mxLeg(const char* from, const char* to, JsonObject more = {})
{
    more["from"] = from;
    more["to"] = to;
    return more;
}

JsonObject mxTimes(const char* off, const char* takeoff, const char* landing, const char* on)
{
    return JsonObject{{"blockOff", off}, {"takeoff", takeoff}, {"landing", landing}, {"blockOn", on}};
}

} // namespace

TEST(MaintenanceFlightTest, FlightDataFromTheLegs)
{
    using Data = QMap<QString, QString>;
    // A place shared by two legs appears once, while a gap shows both: A to B followed by C to A
    // gives A → B → C → A. Across midnight, 23:50 to 00:10 is 20 minutes, so block is 45 + 20 + 10
    // = 75, or 1:15. The third leg there has no takeoff or landing time, so its 5 landings are
    // left out. A complete leg without a count adds one landing, hence 1 + 3 = 4. End fuel comes
    // from the last leg only.
    struct Case {
        const char* name;
        QList<JsonObject> legs;
        Data expected;
    } cases[] = {
        {"no legs", {}, {}},
        {"A to B to C", {mxLeg("A", "B"), mxLeg("B", "C")}, {{"route", "A → B → C"}}},
        {"back to the start", {mxLeg("A", "B"), mxLeg("C", "A")}, {{"route", "A → B → C → A"}}},
        {"local flight", {mxLeg("A", "A")}, {{"route", "A → A"}}},
        {"no places", {mxLeg("", "")}, {}},
        {"block and air across midnight, landings counted on complete legs",
         {mxLeg("A", "B", mxTimes("10:00", "10:05", "10:40", "10:45")), mxLeg("B", "A", mxTimes("23:50", "23:55", "00:05", "00:10")),
          mxLeg("A", "A", {{"blockOff", "12:00"}, {"blockOn", "12:10"}, {"landings", 5}})},
         {{"route", "A → B → A → A"}, {"block", "1:15"}, {"air", "0:45"}, {"landings", "2"}}},
        {"landing counts summed", {mxLeg("", "", mxTimes("10:00", "10:05", "10:40", "10:45")), mxLeg("", "", [] {
                                       JsonObject t = mxTimes("11:00", "11:05", "11:10", "11:20");
                                       t["landings"] = 3;
                                       return t;
                                   }())},
         {{"block", "1:05"}, {"air", "0:40"}, {"landings", "4"}}},
        {"fuel rounded, text with a comma", {mxLeg("", "", {{"fob", 512.6}}), mxLeg("", "", {{"fob", 400}, {"fobEnd", "312,4"}})},
         {{"fuelStart", "513"}, {"fuelEnd", "312"}}},
        {"no fuel at the end", {mxLeg("", "", {{"fob", "512,4"}, {"fobEnd", 300}}), mxLeg("", "")}, {{"fuelStart", "512"}}},
    };
    for (const Case& c : cases) {
        // A new fixture per case keeps fields of an earlier case out of the reused leg ids.
        MxFlightFixture f;
        EXPECT_EQ(MaintenanceFlight::fromLegs(f.legs(c.legs)), c.expected) << c.name;
    }
}

TEST(MaintenanceFlightTest, FieldsOfTheDuty)
{
    MxFlightFixture f;
    // Of the four file entries, the one with a numeric blob and the plain text are dropped, and
    // the one without a name is called "File".
    f.duty("duty:mx", "act-maintenance-flight", "2024-05-10", "day",
           {{"mxf.report", "Vibration gone"},
            {"mxf.outcome", "OK"},
            {"mxf.files", JsonArray{JsonObject{{"blob", "b1"}, {"name", "Clip.MP4"}}, JsonObject{{"blob", "b2"}},
                                    JsonObject{{"blob", 3}, {"name", "x"}}, "text"}},
            {"mxf.d.block", "1:30"},
            {"mxf.d.air", ""}});
    // The leg reaches the duty only through this form: its flightId names the form, and the form's
    // dutyId names the duty.
    f.put("form", "form:ofp1", {{"formType", "ofp"}, {"dutyId", "duty:mx"}});
    f.put("leg", "leg:1", {{"flightId", "form:ofp1"}, {"blockOff", "10:00"}, {"blockOn", "10:45"}, {"takeoff", "10:05"}, {"landing", "10:40"}});
    const MaintenanceFlight flight(f.dutyView("duty:mx"));
    EXPECT_EQ(flight.report(), "Vibration gone");
    EXPECT_FALSE(flight.outcome());
    // The existing view must show this later write, so it reads the duty's current values. Fields
    // not given here, such as the files, stay as they were.
    f.put("duty", "duty:mx", {{"mxf.outcome", "further"}});
    EXPECT_EQ(flight.outcome(), MaintenanceOutcome::further);
    EXPECT_EQ(flight.files(), (QList<MaintenanceFlightFile>{{"b1", "Clip.MP4"}, {"b2", "File"}}));
    // The name's extension decides, in any letter case; not every film format is accepted.
    EXPECT_TRUE(MaintenanceFlight::isVideo({"b", "Clip.MP4"}));
    EXPECT_FALSE(MaintenanceFlight::isVideo({"b", "photo.jpg"}));
    EXPECT_FALSE(MaintenanceFlight::isVideo({"b", "film.mkv"}));

    // The legs give 10:00 to 10:45, but the typed value wins and the derived one stays available
    // beside it.
    const Linked<QString> block = flight.data(f.store, "block");
    EXPECT_EQ(block.linked, "0:45");
    EXPECT_EQ(block.override, "1:30");
    EXPECT_EQ(block.value(), "1:30");
    EXPECT_EQ(block.source, "legs of the flights");
    // An empty text does not count as an override, so the 35 minutes from 10:05 to 10:40 show
    // through.
    const Linked<QString> air = flight.data(f.store, "air");
    EXPECT_FALSE(air.override);
    EXPECT_EQ(air.value(), "0:35");
    EXPECT_FALSE(flight.data(f.store, "fuelEnd").value());

    // Hours run past 24 without turning into days: 1500 minutes are 25:00. Minutes are padded to
    // two digits, hours are not.
    for (auto [minutes, text] : {std::pair{0, "0:00"}, {59, "0:59"}, {65, "1:05"}, {600, "10:00"}, {1500, "25:00"}})
        EXPECT_EQ(MaintenanceFlight::hm(minutes), text);
}

TEST(MaintenanceFlightTest, AllListsTheLiveMaintenanceFlightsNewestFirst)
{
    MxFlightFixture f;
    const QDateTime now = QDateTime::fromString("2024-05-10T08:00:00Z", Qt::ISODate);
    f.store.patch("duty", "duty:older", dutyFields(GenericMission::maintenanceFlight, "2024-05-09", std::nullopt, now.addDays(-1)));
    f.store.patch("duty", "duty:newer", dutyFields(GenericMission::maintenanceFlight, "2024-05-10", std::nullopt, now));
    f.store.patch("duty", "duty:ferry", dutyFields(GenericMission::ferryFlight, "2024-05-10", std::nullopt, now));
    // Created a day later than the others, this duty would head the list if removed records were
    // included.
    f.store.patch("duty", "duty:gone", dutyFields(GenericMission::maintenanceFlight, "2024-05-10", std::nullopt, now.addDays(1)));
    f.store.remove("duty", "duty:gone");
    QStringList ids;
    for (const MaintenanceFlight& m : MaintenanceFlight::all(f.store)) ids.append(m.duty().id());
    // The ferry flight is left out because its mission is a different one, although it shares the
    // date of the newest entry.
    EXPECT_EQ(ids, (QStringList{"duty:newer", "duty:older"}));
}

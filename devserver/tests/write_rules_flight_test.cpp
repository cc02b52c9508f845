// Flights and logbooks: recordings by their recorder, positions and logbooks by their person,
// procedures and landing sites by the office; a logbook reaches its owner and those who may see
// every logbook.

#include "rule_store.h"

namespace DevServer::Testing {
namespace WriteRulesFlightTest {

// Sets up pilots, an office login and logbook lines, which the two tests below try to write and to
// read. Each test builds its own store, so nothing written in one reaches the other. The records
// differ in where they name their person: in the id, in "userId", in both alike, or in both with
// different people. The write test checks who may change a record and the read test who receives
// it, two rights that are kept apart.
class FlightRulesStore : public RuleStore {
public:
    FlightRulesStore()
    {
        person("pia", {"pilot"});
        person("otto", {"pilot"});
        person("olga", {"secretary"});
        // Sees every logbook, manages no people.
        person("max", {"pilot"}, {{"accessAdd", JsonArray{"fn.seeAllLogbooks"}}});
        // The last argument is the user the record is stored as written by; here it agrees with
        // "recordedBy", so pia is a stranger to this flight on both counts.
        put("flightLog", "flightLog:1", {{"recordedBy", "u-otto"}}, "u-otto");
        put("logEntry", "logEntry:u-otto:k1", {{"userId", "u-otto"}, {"date", "2024-04-30"}, {"m.total", 90}}, "u-otto");
        // No "userId" here: the owner can be told from the id alone, and otto must still be able
        // to read it while pia may not.
        put("logOpening", "logOpening:u-otto", {{"hours", 1200}}, "u-otto");
        // Lines that name their person only in "userId", or two people.
        put("logEntry", "logEntry:k3", {{"userId", "u-otto"}, {"m.total", 30}}, "u-otto");
        // The id names otto and "userId" names pia. The read test expects otto to be refused
        // although the id carries his name, while max, who sees every logbook, still gets the
        // line.
        put("logEntry", "logEntry:u-otto:k4", {{"userId", "u-pia"}, {"m.total", 45}}, "u-olga");
        // The same conflict for previous experience, with the two people swapped: the id names
        // pia, "userId" names otto, and pia is refused.
        put("logOpening", "logOpening:u-pia", {{"userId", "u-otto"}, {"hours", 300}}, "u-olga");
    }
};

TEST(DevServerFlightWriteRules, RecordingsPositionsLogbooksAndPlacesKeepTheirWriters)
{
    FlightRulesStore store;
    // The row for max guards the border between reading and writing: "fn.seeAllLogbooks" opens
    // otto's logbook to him in the read test, but his change to the hours is refused here. The
    // office corrects k1 by sending "m.total" alone, with no "userId" in the change.
    expectWriteCases(store, {
        {"another's recorded flight", "pia", "flightLog", "flightLog:1", {{"legId", "leg:9"}},
         "only its recorder or a people manager may change a recorded flight"},
        {"a recording in another's name", "pia", "flightLog", "flightLog:2", {{"recordedBy", "u-otto"}}, "\"recordedBy\" must name the signed-in user"},
        {"another's position", "pia", "liveLocation", "liveLocation:u-otto", {{"lat", 46.1}}, "only the person themself may write their position"},
        {"another's logbook", "pia", "logEntry", "logEntry:u-otto:k2", {{"userId", "u-otto"}, {"m.total", 60}},
         "only the person themself or a people manager may write a logbook"},
        {"seeing every logbook is no right to write one", "max", "logOpening", "logOpening:u-otto", {{"hours", 9000}},
         "only the person themself or a people manager may write a logbook"},
        {"the office corrects one", "olga", "logEntry", "logEntry:u-otto:k1", {{"m.total", 95}}, ""},
        {"a pilot edits a procedure", "pia", "procedure", "procedure:1", {{"name", "Approach"}}, "only people managers may change flight procedures"},
        {"a pilot edits a landing site", "pia", "landingSite", "landingSite:1", {{"name", "Field"}}, "only people managers may change landing sites"},
        {"the office chooses Category A profiles", "olga", "landingSite", "landingSite:1", {{"catA", JsonObject{}}},
         "only administrators may change the Category A choices"},
    });
}

TEST(DevServerFlightReadRules, ALogbookReachesItsOwnerAndThoseWhoSeeEveryLogbook)
{
    // Const, as the read cases need nothing beyond what the constructor stored.
    const FlightRulesStore store;
    // The last value of a row says whether the record must reach that person. A recorded flight is
    // open to pia here although the write test refuses her change to it.
    expectReadCases(store, {
        {"its owner", "otto", "logEntry:u-otto:k1", true},
        {"another pilot", "pia", "logEntry:u-otto:k1", false},
        {"one who sees every logbook", "max", "logEntry:u-otto:k1", true},
        {"the office", "olga", "logEntry:u-otto:k1", true},
        {"the previous experience, to another pilot", "pia", "logOpening:u-otto", false},
        {"the previous experience, to its owner", "otto", "logOpening:u-otto", true},
        {"a line known by its person alone, to that person", "otto", "logEntry:k3", true},
        {"a line known by its person alone, to another pilot", "pia", "logEntry:k3", false},
        {"a line naming two people, to either", "otto", "logEntry:u-otto:k4", false},
        {"a line naming two people, to one who sees every logbook", "max", "logEntry:u-otto:k4", true},
        {"previous experience naming two people, to either", "pia", "logOpening:u-pia", false},
        {"a recorded flight", "pia", "flightLog:1", true},
    });
}

} // namespace WriteRulesFlightTest
} // namespace DevServer::Testing

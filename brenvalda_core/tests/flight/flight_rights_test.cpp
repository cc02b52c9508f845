/*
 * Checks who may change recorded flights, who may record fuel and who may read tanks, by running
 * tables of viewers through the static rule functions. A row builds its viewer from roles, with a
 * list of rights added and a list of rights taken away where the case needs them, and states the
 * expected answers. The row's name is printed on failure, because the rows share the same
 * expectations.
 */
#include "flight/flight_log.h"
#include "flight/fuel_tanks.h"

#include "support/rights_fixture.h"

#include <gtest/gtest.h>

namespace {

// A recorded flight is changed by its recorder and by the people managers; a flight that
// names no recorder only by the managers.
TEST(FlightLogRules, TheRecorderAndThePeopleManagers)
{
    RightsFixture f;
    SyncRecord recorded(QStringLiteral("flight-1"), FlightLog::recordType);
    // The id matches the viewer "u-p" below, so the recorder row gets true for own and the other
    // pilot's row does not.
    recorded.setField("recordedBy", FieldValue{Json("u-p"), "s", std::nullopt});
    const SyncRecord nameless(QStringLiteral("flight-2"), FlightLog::recordType);
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        // The three answers are asked without a flight, with the flight recorded by "u-p", and
        // with the flight that has no recordedBy. Nobody signed in must not match the flight
        // without a recorder.
        bool any, own, unnamed;
    } cases[] = {
        {"nobody signed in", std::nullopt, false, false, false},
        {"the recorder", f.person("u-p", {"pilot"}), false, true, false},
        {"another pilot", f.person("u-p2", {"pilot"}), false, false, false},
        {"secretary", f.person("u-o", {"secretary"}), true, true, true},
        {"pilot given managePeople", f.person("u-pm", {"pilot"}, {"fn.managePeople"}), true, true, true},
        {"pilot given manageBases", f.person("u-pb", {"pilot"}, {"fn.manageBases"}), false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FlightLogRules::canChangeAny(c.viewer), c.any) << c.name;
        EXPECT_EQ(FlightLogRules::canChange(c.viewer, FlightLog(recorded)), c.own) << c.name;
        EXPECT_EQ(FlightLogRules::canChange(c.viewer, FlightLog(nameless)), c.unnamed) << c.name;
    }
}

// Uplifts by those who record fuel; tank readings also by those who manage the bases.
TEST(FuelRules, UpliftsAndTankReadings)
{
    RightsFixture f;
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        // The two rights differ for the secretary, who reads tanks but records no uplifts. Taking
        // fn.recordFuel from a technician removes both answers, so the role alone grants neither.
        bool fuel, tanks;
    } cases[] = {
        {"nobody signed in", std::nullopt, false, false},
        {"technician", f.person("u-t", {"technician"}), true, true},
        {"fuel technician", f.person("u-ft", {"fuel_technician"}), true, true},
        {"secretary", f.person("u-o", {"secretary"}), false, true},
        {"pilot", f.person("u-p", {"pilot"}), false, false},
        {"technician without recordFuel", f.person("u-t2", {"technician"}, {}, {"fn.recordFuel"}), false, false},
        {"creator", f.person("u-c", {"creator"}), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FuelRules::canRecordFuel(c.viewer), c.fuel) << c.name;
        EXPECT_EQ(FuelRules::canReadTanks(c.viewer), c.tanks) << c.name;
    }
}

} // namespace

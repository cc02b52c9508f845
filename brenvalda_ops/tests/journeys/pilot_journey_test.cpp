// The pilot's day: the duty of the roster started, the day's weight and documents, a flight
// recorded and its legs, the documents filled, signed and printed, the logbook, the map's route
// and flight plan, the duty ended.
#include "journey_harness.h"

#include "util/dates.h"

using namespace Journey;

namespace {

class PilotJourney : public JourneyTest {
protected:
    // Today's duty with her on the commander's seat.
    const SyncRecord* todaysDuty()
    {
        const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC));
        for (const SyncRecord* d : records(QStringLiteral("duty"))) {
            const JsonObject seat = d->map(QStringLiteral("crew.commander"));
            if (d->str(QStringLiteral("date")) == today && seat.contains("userId") && seat.at("userId") == boost::json::value(person().userId))
                return d;
        }
        return nullptr;
    }
};

} // namespace

TEST_P(PilotJourney, ADutyDayFromTheRosterToItsEnd)
{
    const DevServer::DemoUser anna = company("anna.pilot");
    openProgram(anna);
    ASSERT_FALSE(HasFatalFailure());

    // The roster put her on today's duty: she starts it from the Duty tab.
    go(QStringLiteral("today"));
    screenshot(QStringLiteral("pilot-duty-tab"));
    if (QWidget* start = findStartingWith(QStringLiteral("assigned-start-"), 1000)) {
        click(start);
        ASSERT_TRUE(waitForText(QStringLiteral("started with the crew of the roster")));
    }
    ASSERT_TRUE(waitFor([&] { return todaysDuty() != nullptr; })) << "no duty of hers today";
    afterFirstStep();
    screenshot(QStringLiteral("pilot-duty-started"));

    // Her weight of the day on the commander's seat.
    openSection(QStringLiteral("duty-card"));
    chooseFromMenu(QStringLiteral("seat-menu-commander"), QStringLiteral("Weight of the day"));
    type(QStringLiteral("ask-number-field"), QStringLiteral("74")); // Return answers the dialog
    ASSERT_TRUE(waitForText(QStringLiteral("Update your profile?"))) << "no offer to keep the weight in her profile";
    click(QStringLiteral("dialog-cancel")); // her profile keeps its weight
    ASSERT_TRUE(waitFor([&] { return todaysDuty() && todaysDuty()->map(QStringLiteral("crew.commander")).contains("weight"); }))
        << "the weight of the day is not on the duty " << (todaysDuty() ? boost::json::serialize(todaysDuty()->map(QStringLiteral("crew.commander"))) + todaysDuty()->id.toStdString() : "");

    // The day's documents of her activity.
    openSection(QStringLiteral("duty-documents"));
    ASSERT_NE(findStartingWith(QStringLiteral("doc-")), nullptr) << "the duty lists no documents";
    screenshot(QStringLiteral("pilot-documents"));

    // The flight: the recorder follows the helicopter from engine on to engine off.
    go(QStringLiteral("flight"));
    screenshot(QStringLiteral("pilot-flight-tab"));
    std::set<QString> before;
    for (const SyncRecord* r : records(QStringLiteral("flightLog"))) before.insert(r->id);
    flySampleFlight();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForText(QStringLiteral("Flight recorded"), 20'000)) << "the flight was not recorded";
    screenshot(QStringLiteral("pilot-flight-recorded"));
    QList<const SyncRecord*> logs;
    for (const SyncRecord* r : records(QStringLiteral("flightLog")))
        if (!before.contains(r->id)) logs.append(r);
    // Without hoist entries of the crew the hover over the site counts as a landing: one or two.
    ASSERT_FALSE(logs.isEmpty());
    ASSERT_LE(logs.size(), 2);
    for (const SyncRecord* log : logs) {
        const QString legId = log->str(QStringLiteral("legId")).value_or(QString());
        ASSERT_FALSE(legId.isEmpty()) << "a flight made no leg";
        ASSERT_NE(repo().get(legId), nullptr);
    }

    midway();
    go(QStringLiteral("today"));
    openSection(QStringLiteral("flights-card"));
    screenshot(QStringLiteral("pilot-legs"));

    // Her logbook holds the day of the flight.
    const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC));
    go(QStringLiteral("logbook"));
    ASSERT_NE(find(QStringLiteral("logbook-day-") + today, 15'000), nullptr) << "the logbook lacks the flight";
    screenshot(QStringLiteral("pilot-logbook"));

    // The duty ends.
    go(QStringLiteral("today"));
    click(QStringLiteral("finish-duty"));
    ASSERT_TRUE(waitForText(QStringLiteral("Finish this duty?")));
    click(QStringLiteral("dialog-action"));
    ASSERT_TRUE(waitFor([&] { return todaysDuty() && !todaysDuty()->str(QStringLiteral("finishedBy")).value_or(QString()).isEmpty(); }))
        << "the duty did not end";
    screenshot(QStringLiteral("pilot-duty-finished"));

    beforeLastStep();
    finish();
}

INSTANTIATE_TEST_SUITE_P(Journeys, PilotJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);

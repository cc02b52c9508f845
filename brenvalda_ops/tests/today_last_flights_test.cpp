// The helicopter's recorded flights before a duty and the taskings still waiting for it, as
// the flights card offers them.
#include "today_fixture.h"

#include "model/lookups.h"
#include "ui/shared/duty/planned_for_duty.h"
#include "ui/today/last_flights.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Exercises the two lookups behind the flights card: LastFlights, which finds recordings made
// before a duty, and PlannedForDuty, which finds taskings still waiting for the duty's helicopter.
// The constructor starts Anna's rostered duty of 1 May 2024 and keeps only its id. duty() reads
// the record anew, so a test can patch the store and ask the same lookup again. recording() writes
// flight logs, by default on 30 April and so before the duty. Later cases in a test build on
// records left by the earlier ones, so their order matters.
struct LastFlightsFixture : TodayFixture {
    QString dutyId;
    LastFlightsFixture()
    {
        // The sign-in comes first, so that the duty is started with Anna as the store's user.
        signIn("u-anna");
        // Both lookups are dereferenced unchecked: the base fixture has to store this roster key
        // and this user first.
        dutyId = actions().startAssigned(Roster(*repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(repo, QStringLiteral("u-anna")));
        // The code "BASE" is what a row prints for a take-off at this site; a flight without a
        // landing site prints "?" instead.
        repo.patch("landingSite", "site-base", {{"name", "North base"}, {"code", "BASE"}, {"lat", 46.5}, {"lon", 11.3}});
    }
    // Looks the duty up at each call, so a helicopter changed or cleared after the constructor is
    // seen. The duty must exist, as the result is dereferenced.
    Duty duty() const { return *Lookups::duty(repo, dutyId); }
    // A recording of the day before (or of the day given) at the given hour, engine off unless
    // told otherwise.
    void recording(const QString& id, int hour, const char* heli, bool finished = true, JsonObject extra = {},
                   QDate day = QDate(2024, 4, 30))
    {
        // Recordings are in UTC, while the dialog prints local time: an engine start at 07:00 here
        // is expected there as 09:00.
        const QDateTime on(day, QTime(hour, 0), Qt::UTC);
        // Take-off is 5 minutes after engine on and landing 42 minutes after take-off, which gives
        // the "flight 0:42" of the row.
        FieldChanges c{{"helicopterId", heli},
                       {"recordedBy", "u-ben"},
                       {"t.engineOn", toJson(on.toString(Qt::ISODateWithMs))},
                       {"t.takeoff", toJson(on.addSecs(300).toString(Qt::ISODateWithMs))},
                       {"t.landing", toJson(on.addSecs(300 + 42 * 60).toString(Qt::ISODateWithMs))}};
        // Engine off comes one hour after engine on. Leaving the field out is what makes a
        // recording count as still running.
        if (finished) c.set("t.engineOff", toJson(on.addSecs(3600).toString(Qt::ISODateWithMs)));
        // Applied after the defaults, so an extra with the same key replaces the default, such as
        // another recorder or engine time.
        for (auto& [k, v] : extra) c.set(QString::fromUtf8(k.data(), qsizetype(k.size())), v);
        repo.patch("flightLog", id, c);
    }
    QStringList idsBefore() const
    {
        QStringList out;
        // Keeps the order of the lookup, because the tests check newest first as well as
        // membership.
        for (const FlightLog& f : LastFlights::before(repo, duty())) out << f.id();
        return out;
    }
};

} // namespace

TEST(TodayLastFlights, TheHelicoptersFinishedFlightsBeforeTheDutyNewestFirst)
{
    LastFlightsFixture f;
    f.recording("fl-early", 7, "h-1");
    f.recording("fl-late", 15, "h-1");
    f.recording("fl-running", 16, "h-1", false);
    f.recording("fl-other", 12, "h-2");
    EXPECT_EQ(f.idsBefore(), (QStringList{"fl-late", "fl-early"})) << "engine still on and other helicopters are left out";

    // A recording already flown on this duty is not an earlier flight.
    const QString flight = f.actions().newFlight(f.duty());
    // The link on the leg is what marks a recording as flown. first() needs the leg that
    // newFlight() has just created with the flight.
    f.repo.patch("leg", Lookups::legsOf(f.repo, flight).first().id(), {{"flightLogId", "fl-late"}});
    EXPECT_EQ(f.idsBefore(), QStringList{"fl-early"});

    // Without a helicopter every helicopter's flights count, at most 20.
    f.repo.patch("duty", f.dutyId, {{"helicopterId", nullptr}});
    // One recording a day from 1 to 22 April. With fl-other and fl-early that makes 24 candidates,
    // so the limit of 20 drops the four oldest.
    for (int i = 0; i < 22; ++i)
        f.recording(QStringLiteral("fl-many-%1").arg(i, 2, 10, QChar('0')), 9, "h-3", true, {}, QDate(2024, 4, 1 + i));
    const QStringList all = f.idsBefore();
    EXPECT_EQ(all.size(), 20);
    EXPECT_EQ(all.first(), "fl-other") << "the newest of any helicopter";
    // At 15:00 on 30 April it would come before fl-other, so its absence shows that a flown
    // recording stays out without a helicopter too.
    EXPECT_FALSE(all.contains("fl-late"));
}

// Two crew members' devices record the same flight: it is one flight before the duty, and
// none once either recording is flown on the duty.
TEST(TodayLastFlights, RecordingsOfOneFlightOnTwoDevicesAreListedOnce)
{
    LastFlightsFixture f;
    f.recording("fl-early", 7, "h-1");
    f.recording("fl-pilot", 15, "h-1");
    // The second device starts and stops its engine times 14 seconds later and names another
    // recorder; take-off and landing stay equal to those of fl-pilot.
    f.recording("fl-tcm", 15, "h-1", true,
                {{"recordedBy", "u-tom"}, {"t.engineOn", "2024-04-30T15:00:14.000Z"}, {"t.engineOff", "2024-04-30T16:00:14.000Z"}});
    const QStringList listed = f.idsBefore();
    ASSERT_EQ(listed.size(), 2) << listed.join(u',').toStdString();
    // Either recording may stand for the flight; only the single entry and its place are fixed.
    EXPECT_TRUE(listed.front() == "fl-pilot" || listed.front() == "fl-tcm");
    EXPECT_EQ(listed.back(), "fl-early");

    const QString flight = f.actions().newFlight(f.duty());
    // Links the second device's copy, whichever of the two was listed: both must go.
    f.repo.patch("leg", Lookups::legsOf(f.repo, flight).first().id(), {{"flightLogId", "fl-tcm"}});
    EXPECT_EQ(f.idsBefore(), QStringList{"fl-early"}) << "the pilot's recording of the flight the duty flew";
}

TEST(TodayLastFlights, TheDialogShowsTimesPlacesDurationFuelAndWhoRecorded)
{
    LastFlightsFixture f;
    f.recording("fl-1", 7, "h-1", true, {{"site.takeoff", "site-base"}, {"fuel.engineOff", 412}});
    f.recording("fl-2", 9, "h-1", true, {{"site.takeoff", "site-base"}});
    auto window = UiTest::shownWindow(700, 800);
    LastFlights::show(window.get(), f.repo, f.duty());
    UiTest::pump();
    QDialog* dialog = window->findChild<QDialog*>("last-flights");
    ASSERT_TRUE(dialog);
    QStringList texts;
    for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("Before this duty · I-ABCD"));
    EXPECT_TRUE(texts.contains("30/04/2024  09:00 - 10:00")) << texts.join(" | ").toStdString();
    QWidget* row = dialog->findChild<QWidget*>("last-flight-fl-1");
    ASSERT_TRUE(row);
    QStringList rowTexts;
    for (QLabel* l : row->findChildren<QLabel*>()) rowTexts << l->text();
    // The duration runs from take-off to landing, 42 minutes, not over the hour the engine was on.
    EXPECT_TRUE(rowTexts.contains("BASE to ?  ·  flight 0:42  ·  fuel left 412 kg  ·  Ben Verdi")) << rowTexts.join(" | ").toStdString();

    // The list follows the store while open.
    f.repo.patch("flightLog", "fl-2", {{"_deleted", true}});
    UiTest::pump(3);
    EXPECT_FALSE(dialog->findChild<QWidget*>("last-flight-fl-2"));
    QTest::mouseClick(dialog->findChild<QAbstractButton*>("last-flights-close"), Qt::LeftButton);
    UiTest::pump(3);
    EXPECT_FALSE(window->findChild<QDialog*>("last-flights")) << "closing ends it";
}

TEST(TodayLastFlights, PlannedForDutyListsOnlyActiveTaskingsNotYetFlown)
{
    LastFlightsFixture f;
    const auto point = [](const char* name) { return JsonObject{{"lat", 46.5}, {"lon", 11.3}, {"name", name}}; };
    // Each case lays its own fields over one common tasking. The last three are ruled out by
    // having been applied, cancelled or deleted.
    const struct {
        const char* id;
        FieldChanges extra;
    } taskings[] = {
        {"tasking:wait", {}},
        {"tasking:any", {{"anyTime", true}}},
        {"tasking:applied", {{"appliedAt", "2024-05-01T07:00:00.000Z"}}},
        {"tasking:cancelled", {{"status", "cancelled"}}},
        {"tasking:gone", {{"_deleted", true}}},
    };
    for (const auto& t : taskings) {
        // 12:15 UTC is expected on the card as 14:15.
        FieldChanges c{{"helicopterId", "h-1"}, {"plannedAt", "2024-05-01T12:15:00.000Z"}, {"sentBy", "u-olga"},
                       {"points", JsonArray{point("Base"), point("Hut")}}};
        for (const auto& e : t.extra) c.set(e.first, e.second);
        f.repo.patch("tasking", t.id, c);
    }
    QStringList ids;
    for (const Tasking& t : PlannedForDuty::waitingFor(f.repo, f.duty(), f.now)) ids << t.id();
    EXPECT_EQ(ids, (QStringList{"tasking:wait", "tasking:any"}));

    // The card has no parent, so the test owns it. The third argument holds the ids the caller
    // wants left out.
    std::unique_ptr<QWidget> card(PlannedForDuty::card(f.repo, f.duty(), {"tasking:any"}, f.now));
    ASSERT_TRUE(card);
    QStringList texts;
    for (QLabel* l : card->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("PLANNED FOR I-ABCD"));
    EXPECT_TRUE(texts.contains("Base → Hut"));
    EXPECT_TRUE(texts.contains("01/05/2024 14:15 · Planned by Olga Bianchi")) << texts.join(" | ").toStdString();
    EXPECT_FALSE(card->findChild<QWidget*>("planned-for-duty-tasking:any")) << "left out by the caller";
    // With both waiting taskings left out nothing remains to show, and the result is null rather
    // than an empty card.
    EXPECT_FALSE(PlannedForDuty::card(f.repo, f.duty(), {"tasking:any", "tasking:wait"}, f.now));

    f.repo.patch("duty", f.dutyId, {{"helicopterId", nullptr}});
    EXPECT_TRUE(PlannedForDuty::waitingFor(f.repo, f.duty(), f.now).isEmpty()) << "no helicopter, nothing planned for it";
}

// The Duty tab's mass-and-balance card: which leg it shows, the picked leg, its summary.
#include "today_fixture.h"

#include "mb/sample_mb_definition.h"
#include "model/lookups.h"
#include "ui/today/paxcargo_card.h"
#include "ui/today/today_context.h"

#include <QLabel>

#include <deque>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Checks which leg the mass-and-balance card shows and what its summary line says.
// PassengersCargo::currentLeg is tried first on hand-made legs, then a real card is built over the
// fixture's store and followed through store changes and a click on a leg's button. This helper
// finds a summary by the exact text of a label below the given widget. After each change the
// events must be pumped before the labels are read.
bool paxCargoShows(QWidget* w, const QString& text)
{
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == text) return true;
    return false;
}

} // namespace

TEST(TodayPaxCargo, TheLegInProgressIsShownUntilAnotherIsPicked)
{
    // A leg views its record, which must outlive it.
    std::deque<SyncRecord> records;
    // A deque keeps references to its elements valid when push_back adds more; a vector could move
    // the records and leave earlier legs dangling.
    const auto leg = [&records](const char* id, const char* blockOn) {
        records.push_back(SyncRecord::fromJson(
            Json(JsonObject{{"id", id}, {"type", "leg"}, {"f", JsonObject{{"blockOn", JsonObject{{"v", blockOn}, {"t", "00000lvmtqo00-00000-test"}}}}}})));
        return Leg(records.back());
    };
    const auto idOf = [](const std::optional<Leg>& l) { return l ? l->id() : QString(); };
    EXPECT_EQ(idOf(PassengersCargo::currentLeg({})), "");
    // The first leg with an empty block-on time is current. If none is empty the last leg is, and
    // an empty list gives no leg.
    EXPECT_EQ(idOf(PassengersCargo::currentLeg({leg("a", "09:00"), leg("b", "")})), "b");
    EXPECT_EQ(idOf(PassengersCargo::currentLeg({leg("a", ""), leg("b", "")})), "a");
    EXPECT_EQ(idOf(PassengersCargo::currentLeg({leg("a", "09:00"), leg("b", "10:00")})), "b") << "all blocked on: the last";

    TodayFixture f;
    // The type is stored before the helicopter refers to it, so the first summaries still report
    // no mass and balance data.
    f.repo.patch("heliType", "t-169", {{"name", "AW169"},
                                       {"configs", JsonArray{JsonObject{{"id", "c-1"}, {"name", "HEMS"}, {"mb", sampleMbDefinition().toJson()}}}},
                                       {"preferredConfig", "c-1"}});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    auto window = UiTest::shownWindow(800, 900);
    auto* l = new QVBoxLayout(window.get());
    const TodayContext ctx{.repo = &f.repo, .prefs = &f.prefs, .clock = f.clock()};
    // The card is built once from the duty as it is now; the later texts come from its following
    // the store.
    l->addWidget(passengersCargoCard(ctx, *Lookups::duty(f.repo, dutyId)));
    UiTest::pump(3);
    EXPECT_TRUE(paxCargoShows(window.get(), "Add a flight with its legs to place passengers and cargo."));

    const QString flight = f.actions().newFlight(*Lookups::duty(f.repo, dutyId));
    const QString first = Lookups::legsOf(f.repo, flight).first().id();
    f.repo.patch("leg", first, {{"from", "BASE"}, {"to", "HOSP"}, {"blockOn", "09:10"}});
    // The new leg has no block-on time while the first has 09:10, so the card moves to this one.
    const QString second = f.actions().addFlightLeg(*Lookups::duty(f.repo, dutyId));
    f.repo.patch("leg", second, {{"lid", "12"}});
    UiTest::pump(3);
    EXPECT_TRUE(paxCargoShows(window.get(), "LID 12 · no mass & balance data for this helicopter")) << "the leg not yet blocked on";
    auto* chip = window->findChild<QPushButton*>("paxcargo-leg-" + first);
    ASSERT_TRUE(chip);
    EXPECT_TRUE(window->findChild<QPushButton*>("paxcargo-leg-" + second)->isChecked());
    // The pick wins over the rule: the first leg is shown although the second is still the one in
    // progress.
    QTest::mouseClick(chip, Qt::LeftButton);
    UiTest::pump(3);
    EXPECT_TRUE(paxCargoShows(window.get(), "BASE-HOSP · no mass & balance data for this helicopter"));

    // With the type's data the summary gives passengers, take-off mass and centre of gravity.
    f.repo.patch("helicopter", "h-1", {{"typeId", "t-169"}, {"model", "AW169"}});
    UiTest::pump(3);
    // Only the form of the line is checked, with no passengers, a mass in kg and a centre of
    // gravity; the computed figures are left open.
    bool result = false;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->text().startsWith("BASE-HOSP · 0 pax · T.O.M. ") && label->text().contains(" kg · C.G. ")) result = true;
    EXPECT_TRUE(result);
}

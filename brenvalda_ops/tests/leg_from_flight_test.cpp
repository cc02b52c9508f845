// Linking an OFP leg to a recorded flight as the crew does it: the candidates in their order,
// the sheet's tiles and warnings, the questions about another helicopter and typed times, what
// is written on the leg and the flights, and who may move a flight or claim it for the leg.
#include "flight_recorder_support.h"
#include "ui_test_support.h"

#include "forms/form_catalog.h"
#include "forms/form_context.h"
#include "model/leg.h"
#include "model/lookups.h"
#include "ui/flight/leg_from_flight.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/material_icon.h"
#include "util/dates.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace FlightTest;

namespace {

// Plays the dialogues that fill an OFP leg from a recorded or a planned flight, and types into the
// leg's card, checking the texts on screen and what lands on the leg and the flights. LegLinkFx
// seeds two helicopters, two pilots and leg-1 on duty-1; LegPlanFx adds a form, more legs and two
// taskings. A dialogue test calls editor() for a window, opens the sheet over it, pumps events,
// finds the visible sheet or question by name, clicks, and reads the store again. The order
// matters, because the sheet needs the window and exists only after it is opened.
struct LegLinkFx {
    // The clock stands at noon UTC on the day that is seeded, so the results do not depend on when
    // the tests run.
    World world{QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()};
    // Falls back to the first form type if the catalogue has no "ofp". The pointer is not owned
    // here, and form() dereferences it.
    const FormType* formType = FormCatalog::byId(QStringLiteral("ofp")) ? FormCatalog::byId(QStringLiteral("ofp")) : FormCatalog::all().front();
    std::unique_ptr<QWidget> window;

    LegLinkFx()
    {
        world.seed(QStringLiteral("2024-03-05"));
        world.put("user", "u-otto", {{"firstName", "Otto"}, {"lastName", "Berg"}, {"roles", JsonArray{"pilot"}}});
        world.put("helicopter", "h-2", {{"registration", "I-ALPS"}, {"typeId", "ht-1"}});
        world.put("leg", "leg-1", {{"dutyId", "duty-1"}});
    }
    ~LegLinkFx()
    {
        // The window goes first and its remaining events are handled while the world still exists,
        // because the widgets in it work on the world's repo.
        window.reset();
        UiTest::pump();
    }

    // A finished flight of day at hh:00..hh:40 UTC.
    void flight(const char* id, const char* heli, const char* day, int hour = 9, JsonObject more = {})
    {
        const QDateTime on(QDate::fromString(QString::fromLatin1(day), Qt::ISODate), QTime(hour, 0), Qt::UTC);
        // The recorder is Pia unless the caller names another, whereas the helicopter and the
        // engine times are set over whatever more holds. An empty heli leaves the field out.
        if (!more.contains("recordedBy")) more["recordedBy"] = "u-pia";
        if (*heli) more["helicopterId"] = heli;
        // The times are written as UTC text with milliseconds: hour 9 gives 09:00 for engine on
        // and, 40 minutes later, 09:40 for engine off.
        more["t.engineOn"] = on.toString(Qt::ISODateWithMs).toStdString();
        more["t.engineOff"] = on.addSecs(40 * 60).toString(Qt::ISODateWithMs).toStdString();
        world.put("flightLog", id, more);
    }

    FormContext form(bool withDuty = true) const
    {
        // Without a duty the form knows no helicopter to compare a flight with, which is how a
        // test turns off the helicopter warning.
        return FormContext(*world.repo, withDuty ? Lookups::duty(*world.repo, QStringLiteral("duty-1")) : std::nullopt,
                           QStringLiteral("form-1"), std::nullopt, *formType);
    }

    QWidget* editor()
    {
        // The fixture keeps ownership and hands out a plain pointer; a second call destroys the
        // window made before.
        window = UiTest::shownWindow(800, 900);
        UiTest::pump();
        return window.get();
    }

    // Reads the store at each call, so a test asks again after a write. The optional is
    // dereferenced unchecked: leg-1 has to exist, and for log() below so does the flight with that
    // id.
    Leg leg() const { return *Lookups::leg(*world.repo, QStringLiteral("leg-1")); }
    FlightLog log(const char* id) const { return *LandingSiteLookups::flightLog(*world.repo, QString::fromLatin1(id)); }
};

QStringList legLinkIds(const std::vector<FlightLog>& flights)
{
    QStringList out;
    // Drops the ten characters of "flightLog:", so "flightLog:a04" becomes "a04" and the expected
    // lists stay short.
    for (const FlightLog& f : flights) out << f.id().mid(10);
    return out;
}

BottomSheet* legLinkSheet()
{
    // The active window is searched first. There may be none, and activeWindow() is then null, so
    // an empty list stands in and the search goes on through the top-level windows.
    for (BottomSheet* s : QApplication::activeWindow() ? QApplication::activeWindow()->findChildren<BottomSheet*>() : QList<BottomSheet*>{})
        if (s->objectName() == "link-flight" && s->isVisible()) return s;
    for (QWidget* w : QApplication::topLevelWidgets())
        for (BottomSheet* s : w->findChildren<BottomSheet*>())
            if (s->objectName() == "link-flight" && s->isVisible()) return s;
    return nullptr;
}

QWidget* legLinkTopLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->objectName() == name || (qobject_cast<AskDialog*>(w) && name == "ask"))) return w;
    return nullptr;
}

void legLinkTap(BottomSheet* sheet, const QString& name)
{
    // The sheet is dereferenced at once, so callers must have one open. If the entry is missing,
    // the ASSERT ends only this helper and the test goes on without the click.
    auto* entry = sheet->findChild<ListEntry*>(name);
    ASSERT_TRUE(entry) << name.toStdString();
    // Clicks 20 pixels from the left edge at half height, and not in the middle of the row.
    QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(20, entry->height() / 2));
    UiTest::pump(10);
}

} // namespace

TEST(LegFromFlightCandidates, TheDutysHelicopterWithinADayComesFirstThenTheNewestOthers)
{
    LegLinkFx f;
    // Four flights of h-1 on consecutive days around 5 March, and one of h-2 an hour later on the
    // day itself, so that date, helicopter and time each decide a place in the order.
    f.flight("flightLog:a04", "h-1", "2024-03-04");
    f.flight("flightLog:a05", "h-1", "2024-03-05");
    f.flight("flightLog:a06", "h-1", "2024-03-06");
    f.flight("flightLog:a07", "h-1", "2024-03-07");
    f.flight("flightLog:b05", "h-2", "2024-03-05", 10);
    // Neither event times nor a start: no date, so near any day.
    f.world.put("flightLog", "flightLog:bare", {{"recordedBy", "u-pia"}, {"helicopterId", "h-1"}});
    struct Case {
        const char* name;
        std::optional<QString> date;
        std::optional<QString> heli;
        QStringList ids;
    };
    // Flights that match come first, newest first, with the undated one last among them; the rest
    // follow, also newest first. For 5 March and h-1 the matches are a06, a05, a04 and bare, then
    // a07, two days off, and b05. Without a helicopter b05 matches too and stands before a05,
    // being an hour later. Without a date all flights of h-1 match, so a07 leads.
    for (const Case& c : {Case{"duty and helicopter", QStringLiteral("2024-03-05"), QStringLiteral("h-1"), {"a06", "a05", "a04", "bare", "a07", "b05"}},
                          Case{"no helicopter", QStringLiteral("2024-03-05"), std::nullopt, {"a06", "b05", "a05", "a04", "bare", "a07"}},
                          Case{"no duty", std::nullopt, QStringLiteral("h-1"), {"a07", "a06", "a05", "a04", "bare", "b05"}}}) {
        EXPECT_EQ(legLinkIds(LegFromFlight::flightsForLeg(*f.world.repo, c.date, c.heli)), c.ids) << c.name;
    }
    // 45 flights of another helicopter: only the 40 newest follow the matching ones.
    for (int i = 0; i < 45; ++i) {
        // The number is padded to two digits, x00 to x44, one day apart from 1 January on, so a
        // higher number is a newer flight. The bytes are held in a variable because flight() takes
        // a plain pointer into them.
        const QByteArray id = QStringLiteral("flightLog:x%1").arg(i, 2, 10, QChar('0')).toLatin1();
        f.flight(id.constData(), "h-2", QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate).toLatin1().constData());
    }
    const std::vector<FlightLog> many = LegFromFlight::flightsForLeg(*f.world.repo, QStringLiteral("2024-03-05"), QStringLiteral("h-1"));
    // The four matches are a06, a05, a04 and bare, and the limit applies to the others alone. Of
    // its 40 places a07 and b05 take two, so x44 down to x07 fill the remaining 38.
    ASSERT_EQ(many.size(), 4u + 40u);
    EXPECT_EQ(many[4].id(), "flightLog:a07");
    EXPECT_EQ(many.back().id(), "flightLog:x07") << "the five oldest are left out";
}

TEST(LegFromFlightDialogue, PickingAFlightAsksAboutTypedTimesAndLinksTheLegAndTheFlight)
{
    LegLinkFx f;
    // Takeoff and landing carry sites, which give the route; the block times come from the engine
    // times that flight() adds.
    f.flight("flightLog:mine", "h-1", "2024-03-05", 9, {{"t.takeoff", "2024-03-05T09:05:00.000Z"}, {"site.takeoff", "site-base"},
                                                        {"t.landing", "2024-03-05T09:35:00.000Z"}, {"site.landing", "site-hosp"}});
    f.flight("flightLog:alps", "h-2", "2024-03-05", 11);
    f.world.put("leg", "leg-2", {{"dutyId", "duty-1"}});
    f.flight("flightLog:used", "h-1", "2024-03-05", 7, {{"legId", "leg-2"}, {"recordedBy", "u-otto"}});
    // A typed time and place on the leg, so that linking has something to replace and must ask
    // first.
    f.world.put("leg", "leg-1", {{"blockOff", "08:58"}, {"from", "TYPED"}});
    QWidget* editor = f.editor();

    // Backing out of the sheet writes nothing.
    LegFromFlight::fillLegFromFlight(editor, *f.world.repo, "leg-1", f.form());
    UiTest::pump(10);
    BottomSheet* sheet = legLinkSheet();
    ASSERT_TRUE(sheet);
    // Puts title and subtitle of an entry into one string to compare. It captures the sheet
    // variable by reference, so it looks in whatever sheet that names at the time of the call.
    const auto text = [&](const char* id) {
        auto* e = sheet->findChild<ListEntry*>(QStringLiteral("pick-flight-flightLog:") + id);
        return e ? e->titleLabel()->text() + " | " + (e->subtitleLabel() ? e->subtitleLabel()->text() : QString()) : QStringLiteral("(none)");
    };
    // The expected times go through the app's own conversion to local time, so the test holds in
    // any time zone.
    const QString on9 = toLocal(QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC)).toString("HH:mm");
    const QString off9 = toLocal(QDateTime(QDate(2024, 3, 5), QTime(9, 40), Qt::UTC)).toString("HH:mm");
    EXPECT_EQ(text("mine"), "05/03/2024  I-BREN  " + on9 + " - " + off9 + " | BASE - HOSP  ·  Pia Rossi");
    EXPECT_TRUE(text("used").endsWith("Otto Berg  ·  already used by another leg")) << text("used").toStdString();
    auto* warning = sheet->findChild<ListEntry*>("pick-flight-flightLog:alps")->findChild<QWidget*>("wrong-heli-warning");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->toolTip(), "Recorded on I-ALPS, not I-BREN");
    // The warning is for another helicopter only; a flight on the duty's own has none.
    EXPECT_FALSE(sheet->findChild<ListEntry*>("pick-flight-flightLog:mine")->findChild<QWidget*>("wrong-heli-warning"));
    QTest::keyClick(sheet, Qt::Key_Escape);
    UiTest::pump(10);
    // The flight's id on the leg is what makes the link, so its absence shows that closing the
    // sheet wrote nothing.
    EXPECT_FALSE(f.leg().flightLogId());

    // The leg has a typed time: the question comes, "Link" replaces the times and route.
    LegFromFlight::fillLegFromFlight(editor, *f.world.repo, "leg-1", f.form());
    UiTest::pump(10);
    legLinkTap(legLinkSheet(), "pick-flight-flightLog:mine");
    auto* ask = qobject_cast<AskDialog*>(legLinkTopLevel("ask"));
    ASSERT_TRUE(ask) << "typed times are replaced only after asking";
    EXPECT_EQ(ask->findChild<QLabel*>("dialog-message")->text(), "The times and route will follow the recorded flight; what you typed is replaced.");
    QTest::mouseClick(ask->actionButton(), Qt::LeftButton);
    UiTest::pump(10);
    Leg leg = f.leg();
    EXPECT_EQ(leg.flightLogId(), "flightLog:mine");
    // The typed 08:58 gives way to the engine-on time, and TYPED in the next check to the code of
    // the takeoff site.
    EXPECT_EQ(leg.record().str("blockOff"), on9);
    EXPECT_EQ(leg.record().str("from"), "BASE");
    EXPECT_EQ(leg.record().str("to"), "HOSP");
    EXPECT_EQ(f.log("flightLog:mine").legId(), "leg-1") << "Pia recorded it, so it is marked as used by the leg";

    // Linking again to the same flight asks nothing; the linked flight shows its check mark.
    LegFromFlight::fillLegFromFlight(editor, *f.world.repo, "leg-1", f.form());
    UiTest::pump(10);
    sheet = legLinkSheet();
    EXPECT_EQ(sheet->findChild<ListEntry*>("pick-flight-flightLog:mine")->leading()->iconName(), "check_circle");
    legLinkTap(sheet, "pick-flight-flightLog:mine");
    // The leg has times now, but they came from this very flight, so nothing typed would be lost
    // and no question is needed.
    EXPECT_FALSE(legLinkTopLevel("ask"));

    // Relinking to the flight of another helicopter: "Apply to" moves it first; the old flight
    // lets go of the leg.
    LegFromFlight::fillLegFromFlight(editor, *f.world.repo, "leg-1", f.form());
    UiTest::pump(10);
    legLinkTap(legLinkSheet(), "pick-flight-flightLog:alps");
    QWidget* heli = legLinkTopLevel("different-heli");
    ASSERT_TRUE(heli);
    EXPECT_EQ(heli->findChild<QLabel*>("dialog-message")->text(),
              "This flight was recorded on I-ALPS, but this duty is on I-BREN. Is it the wrong flight, or was it recorded on the wrong helicopter?");
    EXPECT_EQ(heli->findChild<QPushButton*>("link-keep-heli")->text(), "Link, keep I-ALPS");
    auto* move = heli->findChild<QPushButton*>("link-move-heli");
    EXPECT_EQ(move->text(), "Apply to I-BREN");
    QTest::mouseClick(move, Qt::LeftButton);
    UiTest::pump(10);
    // The leg still holds the times of the flight linked before, so the question about times
    // follows the one about the helicopter.
    ask = qobject_cast<AskDialog*>(legLinkTopLevel("ask"));
    ASSERT_TRUE(ask);
    QTest::mouseClick(ask->actionButton(), Qt::LeftButton);
    UiTest::pump(10);
    // The link is kept on both sides. The leg names the new flight, the new flight names the leg,
    // and the old flight must drop it, or it would go on being listed as used by another leg.
    EXPECT_EQ(f.log("flightLog:alps").helicopterId(), "h-1");
    EXPECT_EQ(f.leg().flightLogId(), "flightLog:alps");
    EXPECT_EQ(f.log("flightLog:alps").legId(), "leg-1");
    EXPECT_FALSE(f.log("flightLog:mine").legId()) << "the flight linked before lets go of the leg";
}

TEST(LegFromFlightDialogue, AnotherPilotsFlightIsLinkedButNeitherMovedNorClaimed)
{
    LegLinkFx f;
    // Recorded by Otto on the other helicopter, while the signed-in user is Pia, so both the
    // question and the limits on her rights come into play.
    f.flight("flightLog:otto", "h-2", "2024-03-05", 9, {{"recordedBy", "u-otto"}});
    QWidget* editor = f.editor();

    // Cancel in the helicopter question writes nothing.
    LegFromFlight::fillLegFromFlight(editor, *f.world.repo, "leg-1", f.form());
    UiTest::pump(10);
    legLinkTap(legLinkSheet(), "pick-flight-flightLog:otto");
    QWidget* heli = legLinkTopLevel("different-heli");
    ASSERT_TRUE(heli);
    EXPECT_FALSE(heli->findChild<QPushButton*>("link-move-heli")->isEnabled()) << "Pia may not move Otto's recording";
    QTest::mouseClick(heli->findChild<QPushButton*>("different-heli-cancel"), Qt::LeftButton);
    UiTest::pump(10);
    EXPECT_FALSE(f.leg().flightLogId());

    LegFromFlight::fillLegFromFlight(editor, *f.world.repo, "leg-1", f.form());
    UiTest::pump(10);
    legLinkTap(legLinkSheet(), "pick-flight-flightLog:otto");
    // Keeping the helicopter changes the leg alone, which Pia may do; the flight itself stays
    // untouched.
    QTest::mouseClick(legLinkTopLevel("different-heli")->findChild<QPushButton*>("link-keep-heli"), Qt::LeftButton);
    UiTest::pump(10);
    EXPECT_EQ(f.leg().flightLogId(), "flightLog:otto");
    EXPECT_EQ(f.log("flightLog:otto").helicopterId(), "h-2");
    EXPECT_FALSE(f.log("flightLog:otto").legId()) << "only its recorder or a people manager marks the flight";

    // A people manager claims it for the leg; a form without a duty's helicopter shows no warning.
    f.world.put("user", "u-pia", {{"accessAdd", JsonArray{"fn.managePeople"}}});
    // Undoes the link made above and clears the times it filled in. Left in place, those times
    // could bring up the question about replacing them.
    f.world.put("leg", "leg-1", {{"flightLogId", nullptr}, {"blockOff", nullptr}, {"takeoff", nullptr}, {"landing", nullptr}, {"blockOn", nullptr}});
    // The form has no duty, so the flight on I-ALPS brings neither a warning in the sheet nor a
    // question after the tap.
    LegFromFlight::fillLegFromFlight(editor, *f.world.repo, "leg-1", f.form(false));
    UiTest::pump(10);
    BottomSheet* sheet = legLinkSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->findChild<QWidget*>("wrong-heli-warning"));
    legLinkTap(sheet, "pick-flight-flightLog:otto");
    EXPECT_FALSE(legLinkTopLevel("different-heli"));
    EXPECT_EQ(f.log("flightLog:otto").legId(), "leg-1");
}

// Filling a leg from a planned flight of its duty, and naming a place picked on the map.
#include "duty/tasking.h"
#include "line/planned_links.h"
#include "ui/flight/leg_from_planned.h"
#include "ui/mission/mission_map_host.h"

namespace {

struct LegPlanFx : LegLinkFx {
    LegPlanFx()
    {
        // The legs belong to this form through flightId, and index gives their order in it. Only
        // leg-2 has a "to", so any departure that reads HOSP comes from there.
        world.put("form", "form-ofp", {{"formType", "ofp"}, {"dutyId", "duty-1"}});
        world.put("leg", "leg-1", {{"flightId", "form-ofp"}, {"index", 0}});
        world.put("leg", "leg-2", {{"dutyId", "duty-1"}, {"flightId", "form-ofp"}, {"index", 1}, {"to", "HOSP"}});
        world.put("leg", "leg-3", {{"dutyId", "duty-1"}, {"flightId", "form-ofp"}, {"index", 2}});
        // Both taskings are for the duty's helicopter on its day. The first has a named point with
        // a LID, the second a point with an empty name and no LID.
        world.put("tasking", "tasking:t1", {{"helicopterId", "h-1"}, {"plannedAt", "2024-03-05T14:00:00.000Z"}, {"sentAt", "2024-03-05T08:00:00.000Z"},
                                            {"points", JsonArray{JsonObject{{"lat", 46.3}, {"lon", 11.3}, {"name", "Malga"}, {"lid", "LID-7"}}}}});
        world.put("tasking", "tasking:t2", {{"helicopterId", "h-1"}, {"plannedAt", "2024-03-05T15:00:00.000Z"}, {"sentAt", "2024-03-05T08:00:00.000Z"},
                                            {"points", JsonArray{JsonObject{{"lat", 46.4}, {"lon", 11.4}, {"name", ""}}}}});
    }

    BottomSheet* sheet() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            for (BottomSheet* s : w->findChildren<BottomSheet*>())
                if (s->objectName() == "take-planned" && s->isVisible()) return s;
        return nullptr;
    }

    void take(const char* legId, const char* block)
    {
        // The window is passed as it is, so a test has to call editor() before this. The block is
        // given by its full id, "tasking:t1", and its entry is called "take-planned-tasking:t1".
        LegFromPlanned::takePlannedFlight(window.get(), *world.repo, QString::fromLatin1(legId), form());
        UiTest::pump(10);
        BottomSheet* s = sheet();
        ASSERT_TRUE(s);
        legLinkTap(s, QStringLiteral("take-planned-") + block);
    }

    QString field(const char* legId, const char* key) const
    {
        // A field that is not set gives "(none)", which keeps it apart from one holding empty
        // text. The leg itself must exist.
        return Lookups::leg(*world.repo, QString::fromLatin1(legId))->record().str(QString::fromLatin1(key)).value_or("(none)");
    }
};

} // namespace

TEST(LegFromPlanned, ThePlanGivesDestinationAndLidAndTheLegBeforeGivesTheDeparture)
{
    LegPlanFx f;
    f.editor();
    // The first leg takes the duty's start: the "to" of its last leg that has one.
    f.take("leg-1", "tasking:t1");
    EXPECT_EQ(f.field("leg-1", "from"), "HOSP");
    EXPECT_EQ(f.field("leg-1", "to"), "Malga");
    EXPECT_EQ(f.field("leg-1", "lid"), "LID-7");
    // Gives the planned block with this id, or an empty one if the duty has none.
    const auto blockOf = [&](const QString& id) {
        for (const PlannedBlock& b : PlannedLinks::blocks(*f.world.repo, *Lookups::duty(*f.world.repo, QStringLiteral("duty-1"))))
            if (b.id == id) return b;
        return PlannedBlock{};
    };
    // Taking the plan also ties the leg to the block, and the sheet uses this tie below to hide
    // the block or mark it.
    EXPECT_EQ(PlannedLinks::legsOf(*f.world.repo, *Lookups::duty(*f.world.repo, QStringLiteral("duty-1")), blockOf("tasking:t1")), QStringList{"leg-1"});

    // The block that holds this leg is not offered again; one holding another leg says so.
    LegFromPlanned::takePlannedFlight(f.window.get(), *f.world.repo, "leg-1", f.form());
    UiTest::pump(10);
    BottomSheet* sheet = f.sheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->findChild<ListEntry*>("take-planned-tasking:t1"));
    ASSERT_TRUE(sheet->findChild<ListEntry*>("take-planned-tasking:t2"));
    QTest::keyClick(sheet, Qt::Key_Escape);
    UiTest::pump(10);
    // From leg-3 the same block is still offered, since more than one leg may be flown for one
    // plan; the subtitle only tells that it is in use.
    LegFromPlanned::takePlannedFlight(f.window.get(), *f.world.repo, "leg-3", f.form());
    UiTest::pump(10);
    sheet = f.sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->findChild<ListEntry*>("take-planned-tasking:t1")->subtitleLabel()->text().endsWith(" · already has a flight"));
    // The third leg departs from the second's "to"; a nameless first point gives its short position, no LID.
    legLinkTap(sheet, "take-planned-tasking:t2");
    EXPECT_EQ(f.field("leg-3", "from"), "HOSP");
    // The expected text comes from the same function as the app's, so the test fixes which point
    // is named and not how a position is written.
    EXPECT_EQ(f.field("leg-3", "to"), TaskPoint::shortPosition({46.4, 11.4}));
    EXPECT_EQ(f.field("leg-3", "lid"), "(none)");

    // A filled "from" is kept; "to" and "lid" follow the plan.
    f.world.put("leg", "leg-2", {{"from", "OWN"}});
    f.take("leg-2", "tasking:t1");
    EXPECT_EQ(f.field("leg-2", "from"), "OWN");
    EXPECT_EQ(f.field("leg-2", "to"), "Malga");
    EXPECT_EQ(f.field("leg-2", "lid"), "LID-7");
}

TEST(LegFromPlanned, NothingPlannedShowsOnlyTheHeaderAndItsLine)
{
    LegPlanFx f;
    // The taskings are for h-1, so moving the duty to h-2 leaves nothing to offer.
    f.world.put("duty", "duty-1", {{"helicopterId", "h-2"}});
    f.editor();
    LegFromPlanned::takePlannedFlight(f.window.get(), *f.world.repo, "leg-1", f.form());
    UiTest::pump(10);
    BottomSheet* sheet = f.sheet();
    ASSERT_TRUE(sheet);
    auto* none = sheet->findChild<ListEntry*>("planned-none");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->titleLabel()->text(), "Nothing planned for this helicopter.");
    // Two entries are the header and the line saying that nothing is planned; a third would be a
    // block of the wrong helicopter.
    EXPECT_EQ(sheet->findChildren<ListEntry*>().size(), 2);
    QTest::keyClick(sheet, Qt::Key_Escape);
    UiTest::pump(10);
    EXPECT_EQ(f.field("leg-1", "from"), "(none)");
}

TEST(LegFromPlanned, PickedPlacesAreNamedAsLegsNameThemAndTypedCodesStartTheMap)
{
    LegLinkFx f;
    // Two sites north of a point: 350 m and 380 m away.
    const GeoPoint at{46.5, 11.5};
    // The length of a degree is measured with the app's own distance function over 0.001 degrees.
    // The sites then lie at 350 m and 380 m by the same measure that is used to find the nearest
    // one.
    const double metresPerDegree = distanceMetres({46.5, 11.5}, {46.501, 11.5}) / 0.001;
    // The nearer site has the name that sorts last, so picking by name instead of distance would
    // give FAR and fail.
    f.world.put("landingSite", "site-near", {{"name", "Zeta"}, {"code", "NEAR"}, {"lat", 46.5 + 350 / metresPerDegree}, {"lon", 11.5}});
    f.world.put("landingSite", "site-far", {{"name", "Alfa"}, {"code", "FAR"}, {"lat", 46.5 + 380 / metresPerDegree}, {"lon", 11.5}});
    const GeoPoint away{47.5, 12.5};
    struct Case {
        const char* name;
        PickedPlace place;
        QString expected;
    };
    // The id decides first: a landing site gives its code whatever the place is called, and any
    // other id gives the trimmed name even with sites 350 m away. Without an id the nearest site
    // wins over the name "Meadow". One degree off, no site is near enough, so the name counts, and
    // without a name the short position does.
    for (const Case& c : {Case{"a landing site", {at, QStringLiteral("site-hosp"), "Roof"}, "HOSP"},
                          Case{"a place with an id of its own", {at, QStringLiteral("poi-9"), "  Rifugio  "}, "Rifugio"},
                          Case{"the nearer of two sites", {at, std::nullopt, "Meadow"}, "NEAR"},
                          Case{"far from sites, named", {away, std::nullopt, " Prato "}, "Prato"},
                          Case{"far from sites, nameless", {away, std::nullopt, ""}, TaskPoint::shortPosition(away)}})
        EXPECT_EQ(LegFromPlanned::routeNameForPlace(*f.world.repo, c.place), c.expected) << c.name;

    const auto start = [&](const char* typed) { return LegFromPlanned::mapStart(*f.world.repo, QString::fromLatin1(typed)); };
    // Text is trimmed and matched without regard to case, against the code here and against the
    // site's name below. Empty or unknown text gives no start point.
    ASSERT_TRUE(start(" base "));
    EXPECT_NEAR(start(" base ")->lat, 46.1, 1e-9);
    ASSERT_TRUE(start("ospedale nord"));
    EXPECT_NEAR(start("ospedale nord")->lat, 46.18, 1e-9);
    EXPECT_FALSE(start(""));
    EXPECT_FALSE(start("NOWHERE"));
}

// The leg card of the flight plan offers the aids on its route.
#include "ui/forms/ofp_leg_card.h"

TEST(LegFromFlightDialogue, TheLegCardsButtonOpensTheRecordedFlights)
{
    LegLinkFx f;
    f.flight("flightLog:mine", "h-1", "2024-03-05");
    QWidget* editor = f.editor();
    auto* layout = new QVBoxLayout(editor);
    // The card gets the leg as it is now; a later link does not change the copy passed in. The
    // editor is its parent and frees it with the window.
    auto* card = new OfpLegCard(*f.world.repo, f.form(), f.leg(), {}, editor);
    layout->addWidget(card);
    UiTest::pump(10);
    // In the flight plan the header links and deletes, the places are picked beside their fields,
    // and a planned flight is taken in the Duty tab only.
    for (const char* key : {"/link-flight", "/pick-from", "/pick-to"})
        EXPECT_TRUE(card->findChild<QToolButton*>(QStringLiteral("leg/leg-1") + key)) << key;
    EXPECT_FALSE(card->findChild<QToolButton*>("leg/leg-1/from-planned"));
    EXPECT_FALSE(card->findChild<QToolButton*>("leg/leg-1/view-map")) << "nothing recorded is linked yet";
    EXPECT_EQ(card->findChild<QToolButton*>("leg/leg-1/pick-to")->toolTip(), "Pick on the map");
    QTest::mouseClick(card->findChild<QToolButton*>("leg/leg-1/link-flight"), Qt::LeftButton);
    UiTest::pump(10);
    BottomSheet* sheet = legLinkSheet();
    ASSERT_TRUE(sheet);
    legLinkTap(sheet, "pick-flight-flightLog:mine");
    EXPECT_EQ(f.leg().flightLogId(), "flightLog:mine");
    // Its host builds the card again on the store's change.
    auto* linked = new OfpLegCard(*f.world.repo, f.form(), f.leg(), {}, editor);
    layout->addWidget(linked);
    UiTest::pump(10);
    auto* onMap = linked->findChild<QToolButton*>("leg/leg-1/view-map");
    ASSERT_TRUE(onMap) << "a linked recording can be seen on the map";
    EXPECT_EQ(onMap->toolTip(), "View on map");
    // These icon names must exist in the icon set.
    for (const char* icon : {"published_with_changes", "flight_takeoff", "add_location", "edit_note", "map"}) EXPECT_TRUE(hasMaterialIcon(icon)) << icon;

    // In the Duty tab the card also takes a planned flight.
    auto* duty = new OfpLegCard(*f.world.repo, f.form(), f.leg(), {.dutyView = true}, editor);
    layout->addWidget(duty);
    UiTest::pump(10);
    auto* planned = duty->findChild<QToolButton*>("leg/leg-1/from-planned");
    ASSERT_TRUE(planned);
    EXPECT_EQ(planned->toolTip(), "From a planned flight");
}

// A person Tabs through a new leg typing each value, while each save builds the card again: every
// value reaches its own field, the places before the times, no fold header or field button
// between them.
#include "ui/widgets/auto_field.h"
#include "ui/widgets/repo_builder.h"

namespace {

// The leg's card on the active editor, made again by its builder at each store change as on
// the Duty tab; the groups' folding is kept in groups.
RepoBuilder* legCardInBuilder(LegLinkFx& f, QVariantMap& groups)
{
    QWidget* editor = f.editor();
    // Keyboard focus needs an active window; without one QApplication::focusWidget() can be null
    // and the Tab test would have no field to type in.
    QApplication::setActiveWindow(editor);
    auto* layout = new QVBoxLayout(editor);
    // The builder runs this again at each store change, so each card gets the leg freshly read,
    // and the folding goes from one card to the next through groups. Both f and groups are held by
    // reference and have to live as long as the builder is in use.
    auto* builder = new RepoBuilder(*f.world.repo, [&f, &groups] {
        return new OfpLegCard(*f.world.repo, f.form(), f.leg(), {.dutyView = true, .state = &groups});
    });
    layout->addWidget(builder);
    UiTest::pump(10);
    return builder;
}

} // namespace

TEST(LegFromFlightDialogue, TabGoesThroughTheLegsFieldsAsTheCardReads)
{
    LegLinkFx f;
    QVariantMap groups;
    RepoBuilder* builder = legCardInBuilder(f, groups);
    auto* lid = builder->findChild<AutoField*>("leg/leg-1/lid");
    ASSERT_TRUE(lid);
    lid->editor()->setFocus();
    // The order of this list is the order Tab has to follow. Times are typed as four digits, and
    // the checks at the end expect "0610" to be stored as "06:10".
    const std::pair<const char*, const char*> typed[] = {{"lid", "7"},          {"from", "Valdora"},   {"to", "Pralto"},
                                                         {"blockOff", "0610"}, {"takeoff", "0615"},  {"landing", "0640"},
                                                         {"blockOn", "0645"}};
    for (const auto& [key, text] : typed) {
        // The focus is asked for again in each round, because saving the last value rebuilt the
        // card and a pointer to an earlier field may be gone. Only the first field is focused by
        // hand.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << key;
        // The focus sits on the inner editor, and the AutoField that carries the name is its
        // parent.
        auto* field = qobject_cast<AutoField*>(focus->parentWidget());
        ASSERT_TRUE(field) << key << ": the focus is on " << focus->objectName().toStdString();
        ASSERT_EQ(field->objectName().toStdString(), std::string("leg/leg-1/") + key);
        QTest::keyClicks(focus, QString::fromLatin1(text));
        // Tab both saves the value and moves on, so the last field needs it too although no field
        // follows in the list.
        QTest::keyClick(focus, Qt::Key_Tab);
        UiTest::pump(5);
    }
    const Leg leg = f.leg();
    EXPECT_EQ(leg.lid(), "7");
    EXPECT_EQ(leg.from(), "Valdora");
    EXPECT_EQ(leg.to(), "Pralto");
    EXPECT_EQ(QStringList({leg.blockOff(), leg.takeoff(), leg.landing(), leg.blockOn()}),
              QStringList({"06:10", "06:15", "06:40", "06:45"}));
}

// Another device writes the leg field being typed in, again and again, and another field of the
// leg: the person's text stays, the field names the latest value and the rest of the card follows
// the store; leaving saves the text.
TEST(LegFromFlightDialogue, AnotherDevicesWritesToTheLegBeingTypedInAreFollowed)
{
    LegLinkFx f;
    QVariantMap groups;
    RepoBuilder* builder = legCardInBuilder(f, groups);
    int writes = 0;
    const auto arrives = [&](const char* key, const char* value) {
        SyncRecord r(QStringLiteral("leg-1"), Leg::recordType);
        // The stamp lies a second ahead of this device's clock and its counter grows with each
        // write, so each arriving value counts as newer than what the store holds, even within one
        // millisecond.
        const Hlc stamp{f.world.repo->wallMillis() + 1'000, ++writes, QStringLiteral("other")};
        r.setField(QString::fromLatin1(key), FieldValue{toJson(QString::fromLatin1(value)), stamp.pack(), {}});
        // Goes in as a merge of a remote record and not as a patch, which would count as this
        // device's own edit.
        f.world.repo->mergeRemote({r});
        UiTest::pump(10);
    };
    // The pointer is used across the rebuilds below: the field being typed in has to stay the same
    // widget, with its text and its focus, while the card around it is made again.
    auto* to = builder->findChild<AutoField*>("leg/leg-1/to");
    ASSERT_TRUE(to);
    to->editor()->setFocus();
    QTest::keyClicks(to->editor(), QStringLiteral("Pralto"));
    for (const char* other : {"olga0", "olga1", "olga2"}) {
        arrives("to", other);
        EXPECT_EQ(to->text(), QStringLiteral("Pralto"));
        EXPECT_EQ(to->changedElsewhere(), QString::fromLatin1(other));
    }
    arrives("from", "Valdora");
    // Looked up only after the write has arrived, because this field is not in use and may have
    // been replaced by the rebuild.
    auto* from = builder->findChild<AutoField*>("leg/leg-1/from");
    ASSERT_TRUE(from);
    EXPECT_EQ(from->text(), QStringLiteral("Valdora")) << "the rest of the card follows the store";
    EXPECT_EQ(QApplication::focusWidget(), to->editor());
    QTest::keyClick(to->editor(), Qt::Key_Tab);
    UiTest::pump(10);
    // The typed text wins over "olga2", even though that write was stamped a second ahead of this
    // device's clock.
    EXPECT_EQ(f.leg().to(), "Pralto");
}

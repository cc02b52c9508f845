// The flight plan as a pilot fills it: the header's tiles and inputs, the flight rules, the
// helicopter of the flight, and the legs card by card, typed, linked to a recording, deleted.
#include "support/screen_harness.h"
#include "forms/form_catalog.h"
#include "model/form_record.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "today_fixture.h"
#include "ui/widgets/list_entry.h"
#include "ui/forms/form_editor.h"
#include "ui/forms/ofp_flight_editor.h"
#include "ui/forms/ofp_info_tile.h"
#include "ui/forms/ofp_leg_card.h"
#include "ui/forms/ofp_legs_editor.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/tap_area.h"
#include "util/dates.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Set-up for the flight plan tests: one duty with its crew, one flight with its first leg, and
// three helicopters at two bases. The clock is fixed at 09:30 local time, which the test of the
// Now button relies on.
struct OfpFixture : TodayFixture, UiTest::ScreenHarness {
    QString dutyId, flightId;
    FormEditorScreen* screen = nullptr;

    // The company's 09:30.
    OfpFixture() : TodayFixture(QDateTime(QDate(2024, 5, 1), QTime(9, 30), localZone()))
    {
        repo.patch("helicopter", "h-1", {{"model", "AW169"}, {"configs", JsonArray{JsonObject{{"id", "c-1"}, {"name", "HEMS"}}}}});
        // The preferred configuration is deliberately the second in the list, so a choice that
        // simply took the first would be noticed.
        repo.patch("helicopter", "h-2", {{"registration", "I-EFGH"}, {"model", "EC135"}, {"active", true}, {"baseId", "b-1"},
                                         {"configs", JsonArray{JsonObject{{"id", "c-2a"}, {"name", "Cargo"}}, JsonObject{{"id", "c-2b"}, {"name", "HEMS"}}}}, {"preferredConfig", "c-2b"}});
        repo.patch("base", "b-2", {{"name", "South"}});
        // A helicopter of another base, which the chooser has to show just when the flight already
        // uses it.
        repo.patch("helicopter", "h-9", {{"registration", "I-ZZZZ"}, {"model", "AS350"}, {"active", true}, {"baseId", "b-2"}});
        const auto activity = Lookups::activity(repo, "a-1");
        dutyId = actions().ensureDuty(*activity, "2024-05-01", Shift::day);
        actions().takeSeat(duty(), CrewRole::commander, *Lookups::person(repo, "u-anna"));
        actions().takeSeat(duty(), CrewRole::copilot, *Lookups::person(repo, "u-ben"));
        flightId = actions().newFlight(duty());
        signIn("u-anna");
    }
    Duty duty() const { return *Lookups::duty(repo, dutyId); }
    QList<Leg> legs() const { return Lookups::legsOf(repo, flightId); }
    Leg leg(const QString& id) const { return *Lookups::leg(repo, id); }
    void open(int width = 1000) { screen = show(new FormEditorScreen(repo, flightId), width, 1400); }
    // Builds the object name of a leg's field. Names contain the leg's id because several cards
    // can stand on one screen.
    QString name(const QString& legId, const QString& key) const { return "leg/" + legId + "/" + key; }
    void type(const QString& name, const QString& text) { UiTest::typeIntoField(find<AutoField>(name), text, name); }
    QString missing(const QString& legId, const QString& group) const
    {
        auto* l = find<QLabel>("leg-group-missing/" + legId + "/" + group);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Null here means that the field is not shown as a tile, for instance because it is an input
    // at the moment; several tests rely on that. It searches the screen, so open() has to come
    // first.
    OfpInfoTile* tile(const QString& key) const
    {
        for (auto* t : screen->findChildren<OfpInfoTile*>())
            if (t->property("fieldKey").toString() == key) return t;
        return nullptr;
    }
    // Waits up to two seconds for a dialog to be shown and returns null after that, so callers
    // have to check the result.
    AskDialog* dialog()
    {
        AskDialog* d = nullptr;
        UiTest::waitUntil([&] { return (d = UiTest::shownTop<AskDialog>("ask-dialog")) != nullptr; }, 2000);
        return d;
    }
    // Pumps events first, so a sheet opened by the click before has time to appear.
    BottomSheet* sheet() const
    {
        UiTest::pump();
        return window->findChild<BottomSheet*>();
    }
};

const char* ofpText(const SyncRecord* rec, const char* key)
{
    // The returned pointer leads into this static text and holds until the next call, so one
    // expression must not use two results. An absent field and an absent record give different
    // texts, which keeps a failure readable.
    static std::string keep;
    keep = rec ? rec->str(key).value_or(QStringLiteral("<absent>")).toStdString() : "<no record>";
    return keep.c_str();
}

} // namespace

// Fills one leg in the order of the form and checks three things along the way: what was stored,
// what the groups still list as open, and which pills appear.
TEST(FormsOfp, APilotFillsALegByKeyboardAndMouseAndTheGroupsSayWhatIsMissing)
{
    OfpFixture f;
    f.open();
    const QString leg = f.legs().first().id();
    ASSERT_TRUE(f.find<OfpLegCard>("ofp-leg-" + leg));
    EXPECT_EQ(f.find<QLabel>("ofp-leg-title")->text(), "Leg 1");
    EXPECT_FALSE(f.maybe<QWidget>("pill-flight")) << "a leg without times shows no pills";
    EXPECT_EQ(f.missing(leg, "times"), "Block-off, Takeoff, Landing, Block-on");
    EXPECT_TRUE(f.find<QWidget>("leg-group/" + leg + "/times")->property("open").toBool()) << "a group with gaps starts open";
    EXPECT_EQ(f.missing(leg, "route"), "LID, From, To");

    f.type(f.name(leg, "lid"), " 7 ");
    f.type(f.name(leg, "from"), "LIMJ");
    f.type(f.name(leg, "to"), "Alpe Devero");
    // The four times use four spellings: digits alone, a dot, a colon with an impossible hour, and
    // the letter h. Three are stored in the form 09:55, the impossible one as it was typed.
    f.type(f.name(leg, "blockOff"), "0955");
    f.type(f.name(leg, "takeoff"), "10.02");
    f.type(f.name(leg, "landing"), "25:00");
    f.type(f.name(leg, "blockOn"), "11h05");
    const Leg typed = f.leg(leg);
    EXPECT_EQ(typed.lid(), "7") << "texts are trimmed";
    EXPECT_EQ(typed.to(), "Alpe Devero");
    EXPECT_EQ(typed.blockOff(), "09:55");
    EXPECT_EQ(typed.takeoff(), "10:02");
    EXPECT_EQ(typed.landing(), "25:00") << "a time that does not parse is kept as typed";
    EXPECT_EQ(typed.blockOn(), "11:05");
    EXPECT_EQ(f.missing(leg, "route"), "");
    // A time that can't be read counts as not filled in, although the leg holds a text for it.
    EXPECT_EQ(f.missing(leg, "times"), "Landing");
    // The frame's object name is the field's name with underscores in place of the slashes.
    EXPECT_TRUE(f.find<QWidget>(QString(f.name(leg, "landing") + "/frame").replace('/', '_'))) << "the bad time is framed orange";
    // From 09:55 to 11:05 is 1:10. The block time needs no landing, so it shows while the flight
    // time can't.
    EXPECT_EQ(f.find<QLabel>("pill-block/text")->text(), "Block 1:10");
    EXPECT_FALSE(f.maybe<QWidget>("pill-flight")) << "no flight time from a time that does not parse";
    EXPECT_EQ(f.find<QLabel>("ofp-leg-route")->text(), "LID 7  ·  LIMJ → Alpe Devero");

    f.type(f.name(leg, "landing"), "1040");
    EXPECT_EQ(f.leg(leg).landing(), "10:40");
    // From 10:02 to 10:40 is 0:38.
    EXPECT_EQ(f.find<QLabel>("pill-flight/text")->text(), "Flight 0:38");

    EXPECT_EQ(f.missing(leg, "fuel"), "Fuel on board");
    f.type(f.name(leg, "fob"), "450,5");
    EXPECT_EQ(f.leg(leg).fob(), 450.5) << "a comma reads as the decimal point";
    EXPECT_EQ(f.find<QLabel>("leg-fob-source")->text(), "Fuel on board: typed");
    EXPECT_EQ(f.missing(leg, "fuel"), "");
    f.type(f.name(leg, "fob"), "lots");
    EXPECT_FALSE(f.leg(leg).fob()) << "a text that is no number clears the value";

    f.type(f.name(leg, "paxA"), "2");
    f.type(f.name(leg, "paxI"), "1");
    EXPECT_EQ(f.leg(leg).paxAdults(), 2);
    EXPECT_EQ(f.leg(leg).paxInfants(), 1);
    // Adults and infants were typed but children were not; the count reads as 0 and the field
    // stays blank rather than showing a zero.
    EXPECT_EQ(f.find<AutoField>(f.name(leg, "paxC"))->text(), "") << "a count of 0 shows empty";
    const auto* aboard = f.find<ListEntry>(leg + "/pax-link");
    ASSERT_TRUE(aboard) << "a leg that is no line leg links to the mission's passengers";
    EXPECT_EQ(aboard->titleLabel()->text(), "Nobody on board");
}

TEST(FormsOfp, TheNowButtonAndTheNightChoiceWriteTheLeg)
{
    OfpFixture f;
    f.open();
    const QString leg = f.legs().first().id();
    auto* now = f.find<QToolButton>(f.name(leg, "takeoff") + "/now");
    ASSERT_TRUE(now);
    EXPECT_EQ(now->toolTip(), "Takeoff now");
    QTest::mouseClick(now, Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(f.leg(leg).takeoff(), "09:30") << "the store's clock";

    auto* night = f.find<QComboBox>(f.name(leg, "night"));
    ASSERT_TRUE(night);
    EXPECT_EQ(night->currentText(), "Day") << "no night stored reads as day";
    // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the signal
    // is sent by hand to stand in for the click.
    night->setCurrentIndex(1);
    Q_EMIT night->activated(1);
    UiTest::pump();
    EXPECT_TRUE(f.leg(leg).night());
    // Both an absent field and a null are accepted, as either means that the night was not set
    // automatically.
    EXPECT_FALSE(f.repo.get(leg)->has("nightAuto") && !(*f.repo.get(leg))["nightAuto"].is_null()) << "a choice by hand is no automatic night";
    EXPECT_TRUE(f.find<QWidget>("pill-night"));
    // A later edit of a time leaves a night chosen by hand alone.
    f.type(f.name(leg, "landing"), "10:30");
    EXPECT_TRUE(f.leg(leg).night());
}

TEST(FormsOfp, ALinkedLegFollowsItsRecordingUntilTypedOverAndGoesBackOnRequest)
{
    OfpFixture f;
    const QString leg = f.legs().first().id();
    f.repo.patch("flightLog", "log-1", {{"recordedBy", "u-anna"}, {"helicopterId", "h-1"},
                                        {"t.takeoff", "2024-05-01T08:02:00.000Z"}, {"t.landing", "2024-05-01T08:40:00.000Z"}});
    // The leg starts with a take-off that differs from the recorded one, so the change after
    // opening proves that the recording was copied in.
    f.repo.patch("leg", leg, {{"flightLogId", "log-1"}, {"takeoff", "10:00"}});
    f.open();
    UiTest::pump();
    // Kept as the reference for the end of the test, which saves writing down a local time that
    // depends on the zone.
    const QString recorded = f.leg(leg).takeoff();
    ASSERT_NE(recorded, "10:00") << "after the first frame the leg holds the recorded take-off";
    EXPECT_TRUE(f.find<QLabel>("leg-times-source"));
    EXPECT_TRUE(f.find<QWidget>("pill-recorded"));

    f.type(f.name(leg, "takeoff"), "1015");
    EXPECT_EQ(f.leg(leg).takeoff(), "10:15");
    EXPECT_EQ(f.leg(leg).ovr(), QStringList{"takeoff"}) << "typing over a linked value marks it";
    // Gives the automatic copy another chance to run; without this pump a value that is
    // overwritten later would go unnoticed.
    UiTest::pump();
    EXPECT_EQ(f.leg(leg).takeoff(), "10:15") << "an overridden value is not synced back";
    auto* field = f.find<AutoField>(f.name(leg, "takeoff"));
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->helperLabel()->text().contains("Typed in"));
    QToolButton* back = nullptr;
    // The button is found by its tooltip among the field's tool buttons.
    for (auto* b : field->findChildren<QToolButton*>())
        if (b->toolTip() == "Back to automatic value") back = b;
    ASSERT_TRUE(back);
    QTest::mouseClick(back, Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(f.leg(leg).takeoff(), recorded);
    // The list of overridden keys goes back to null and does not stay behind as an empty list.
    EXPECT_TRUE((*f.repo.get(leg))["ovr"].is_null()) << "the last overridden key gone leaves no list";
}

TEST(FormsOfp, LegsShowInIndexOrderAndDeletingOneRenumbersTheOthers)
{
    OfpFixture f;
    const QString first = f.legs().first().id();
    // Two legs of one index are ordered by their record id.
    f.repo.patch("leg", "leg-b", {{"flightId", toJson(f.flightId)}, {"dutyId", toJson(f.dutyId)}, {"index", 5}, {"lid", "B"}});
    // Written after leg-b, so an order by time of writing would put B first and fail.
    f.repo.patch("leg", "leg-a", {{"flightId", toJson(f.flightId)}, {"dutyId", toJson(f.dutyId)}, {"index", 5}, {"lid", "A"}});
    f.open();
    // Joins the shown number with the stored LID, so one comparison covers both order and
    // numbering. The first leg has no LID, which leaves a blank at the end of its text.
    const auto titles = [&] {
        QStringList out;
        for (const Leg& l : f.legs()) {
            auto* card = f.find<OfpLegCard>("ofp-leg-" + l.id());
            out << (card ? card->findChild<QLabel*>("ofp-leg-title")->text() + " " + l.lid() : "missing");
        }
        return out;
    };
    EXPECT_EQ(titles(), (QStringList{"Leg 1 ", "Leg 2 A", "Leg 3 B"}));

    auto* del = f.find<OfpLegCard>("ofp-leg-leg-a")->findChild<QToolButton*>("ofp-leg-delete");
    QTest::mouseClick(del, Qt::LeftButton);
    AskDialog* d = f.dialog();
    ASSERT_TRUE(d);
    // The question uses the position shown on the card, 2, and not the stored index, 5.
    EXPECT_EQ(d->findChild<QLabel*>("dialog-title")->text(), "Delete leg 2?");
    d->actionButton()->click();
    UiTest::pump();
    // Deleting marks the record and leaves it in the repo; legsOf() no longer lists it.
    EXPECT_TRUE(f.repo.get("leg-a")->isDeleted());
    EXPECT_EQ(titles(), (QStringList{"Leg 1 ", "Leg 2 B"})) << "numbers are positions; the LID stays";
    EXPECT_EQ(f.leg(first).id(), first);

    // "Add leg" puts the next leg on this flight.
    f.click("ofp-add-leg");
    EXPECT_EQ(f.legs().size(), 3);
    EXPECT_TRUE(f.find<OfpLegCard>("ofp-leg-" + f.legs().last().id()));
}

TEST(FormsOfp, TwoLegsOfOneDayWithTheSameLidWarnEachOther)
{
    OfpFixture f;
    const QString a = f.legs().first().id();
    const QString b = f.actions().addLeg(f.duty(), f.flightId);
    const QString c = f.actions().addLeg(f.duty(), f.flightId);
    f.repo.patch("leg", a, {{"lid", "7"}, {"from", "LIMJ"}, {"to", "LIMC"}});
    // The blank before the 7 is on purpose: LIDs are compared without the blanks around them.
    f.repo.patch("leg", b, {{"lid", " 7"}, {"from", "LIMC"}, {"to", "LIMJ"}});
    // The third leg has its LID cleared explicitly, since two legs without one must not count as
    // equal.
    f.repo.patch("leg", c, {{"lid", nullptr}});
    f.open();
    auto* noteA = f.find<OfpLegCard>("ofp-leg-" + a)->findChild<QLabel*>("leg-lid-conflict");
    auto* noteB = f.find<OfpLegCard>("ofp-leg-" + b)->findChild<QLabel*>("leg-lid-conflict");
    ASSERT_TRUE(noteA);
    ASSERT_TRUE(noteB);
    // The note on the first leg names the route of the other one, LIMC-LIMJ, so the pilot can find
    // it.
    EXPECT_TRUE(noteA->text().endsWith("LID 7 is also used by another leg of the same day (LIMC-LIMJ) - please check.")) << noteA->text().toStdString();
    EXPECT_TRUE(f.missing(a, "route").contains("LID used twice"));
    EXPECT_FALSE(f.find<OfpLegCard>("ofp-leg-" + c)->findChild<QLabel*>("leg-lid-conflict")) << "a leg without a LID never conflicts";
}

// Goes from no presets to presets of two origins, base and global, and then applies one to a leg
// that already has a departure.
TEST(FormsOfp, PresetLidsFillTheLegAndAnEmptyListSaysWhereTheyAreSet)
{
    OfpFixture f;
    const QString leg = f.legs().first().id();
    f.repo.patch("leg", leg, {{"from", "LIMJ"}});
    f.open();
    f.click(f.name(leg, "presets"));
    BottomSheet* sheet = f.sheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->findChild<QLabel*>("lid-preset-none")->text().startsWith("No preset LIDs here"));
    sheet->dismiss();
    UiTest::pump();
    EXPECT_EQ(f.leg(leg).lid(), "") << "a dismissed sheet writes nothing";

    // The second entry has no LID and is dropped, so one base preset and one global preset make
    // the two that the list reports.
    f.repo.patch("activity", "a-1", {{"lidPresets", JsonArray{JsonObject{{"lid", "12"}, {"from", ""}, {"to", "Alpe Devero"}}, JsonObject{{"lid", ""}, {"to", "x"}}}}});
    f.repo.patch("settings", "settings", {{"lidPresets", JsonArray{JsonObject{{"lid", "90"}, {"note", "Training"}}}}});
    UiTest::pump();
    f.click(f.name(leg, "presets"));
    sheet = f.sheet();
    ASSERT_TRUE(sheet);
    auto* show = sheet->findChild<QComboBox*>("lid-preset-show");
    EXPECT_EQ(show->itemText(0), "All (2)") << "presets without a LID are left out";
    EXPECT_EQ(show->itemText(1), "Base lids (1)");
    EXPECT_EQ(show->itemText(2), "Global lids (1)");
    show->setCurrentIndex(2);
    Q_EMIT show->activated(2);
    UiTest::pump();
    // The number in the name is the preset's place in the full list: base 0, global 1. Filtering
    // hides entries but does not renumber them.
    EXPECT_FALSE(sheet->findChild<QPushButton*>("lid-preset/0")) << "only global lids are shown";
    auto* global = sheet->findChild<QPushButton*>("lid-preset/1");
    ASSERT_TRUE(global);
    EXPECT_EQ(global->text(), "LID 90\nTraining  ·  Global lid");
    show->setCurrentIndex(0);
    Q_EMIT show->activated(0);
    UiTest::pump();
    auto* base = sheet->findChild<QPushButton*>("lid-preset/0");
    ASSERT_TRUE(base);
    QTest::mouseClick(base, Qt::LeftButton);
    UiTest::pump();
    EXPECT_EQ(f.leg(leg).lid(), "12");
    EXPECT_EQ(f.leg(leg).from(), "LIMJ") << "an empty departure leaves the leg's own";
    EXPECT_EQ(f.leg(leg).to(), "Alpe Devero");
}

TEST(FormsOfp, TheHelicopterChooserListsTheBaseAndWritesTheConfigurationOfAnotherHelicopter)
{
    OfpFixture f;
    // Written on the flight itself, so that it differs from the helicopter of the duty, h-1.
    f.repo.patch("form", f.flightId, {{"helicopterId", "h-9"}});
    f.open();
    auto* chooser = f.find<QComboBox>("ofp-heli-chooser");
    ASSERT_TRUE(chooser);
    QStringList items;
    for (int i = 0; i < chooser->count(); ++i) items << chooser->itemText(i);
    EXPECT_EQ(items, (QStringList{"I-ABCD - AW169", "I-EFGH - EC135", "I-ZZZZ - AS350"})) << "the current helicopter of another base comes last";
    EXPECT_EQ(chooser->currentText(), "I-ZZZZ - AS350");
    EXPECT_TRUE(f.find<QWidget>("ofp-heli-picture"));

    struct Case {
        const char* pick;
        const char* config;
    };
    // The foreign helicopter comes first. The second round returns to the duty's own and so also
    // shows that the configuration written before is removed.
    for (const Case& c : {Case{"h-2", "c-2b"}, Case{"h-1", "<absent>"}}) {
        // Looked up again in each round, so the test doesn't depend on the chooser surviving the
        // write of the round before.
        chooser = f.find<QComboBox>("ofp-heli-chooser");
        const int at = chooser->findData(QString::fromLatin1(c.pick));
        chooser->setCurrentIndex(at);
        Q_EMIT chooser->activated(at);
        UiTest::pump();
        EXPECT_STREQ(ofpText(f.repo.get(f.flightId), "helicopterId"), c.pick);
        EXPECT_STREQ(ofpText(f.repo.get(f.flightId), "heliConfig"), c.config) << "the duty's own helicopter flies in its duty's configuration";
    }
}

// Covers the two looks of a header field, tile and input, and the flight rules, which the form
// offers as a single choice of two buttons.
TEST(FormsOfp, TheHeaderShowsKnownValuesAsTilesAndTheFlightRulesAsOneChoice)
{
    OfpFixture f;
    f.open();
    struct Case {
        const char* key;
        const char* label;
        const char* value;
        bool bolt;
    };
    // The registration I-ABCD is shown without its hyphen. The bolt marks values that were filled
    // in automatically, so the empty LID has none.
    const Case cases[] = {
        {"date", "Date", "01/05/2024", true},   {"acType", "AC type", "AW169", true},        {"regMarks", "Reg. marks", "IABCD", true},
        {"lid", "LID #", "-", false},           {"commander", "Commander", "Anna Rossi", true}, {"copilot", "Copilot/TCM", "Ben Verdi", true},
    };
    for (const Case& c : cases) {
        OfpInfoTile* t = f.tile(c.key);
        ASSERT_TRUE(t) << c.key;
        EXPECT_EQ(t->labelText(), c.label);
        EXPECT_EQ(t->valueText(), c.value) << c.key;
        EXPECT_EQ(t->findChild<QWidget*>("tile-bolt") != nullptr, c.bolt) << c.key;
    }
    ASSERT_TRUE(f.tile("operation")) << "the activity's operation";
    EXPECT_FALSE(f.maybe<QWidget>("ofp-inputs")) << "every value is known: no inputs";
    EXPECT_TRUE(f.find<QPushButton>("ofp-rules/vfr")->isChecked());

    f.click("ofp-rules/ifr");
    const SyncRecord* rec = f.repo.get(f.flightId);
    // The type is checked before get_bool(), so a null or a text fails the expectation instead of
    // being read as a boolean.
    EXPECT_TRUE((*rec)["f.ifr"].is_bool() && (*rec)["f.ifr"].get_bool());
    // The choice rests on one field: IFR stores true and VFR stores false in f.ifr, while f.vfr
    // stays null, so the two can't contradict each other.
    EXPECT_TRUE((*rec)["f.vfr"].is_null());
    EXPECT_STREQ(ofpText(rec, "formType"), "ofp");
    EXPECT_TRUE(f.find<QPushButton>("ofp-rules/ifr")->isChecked());
    f.click("ofp-rules/vfr");
    rec = f.repo.get(f.flightId);
    EXPECT_TRUE((*rec)["f.ifr"].is_bool() && !(*rec)["f.ifr"].get_bool()) << "VFR stores IFR false";
    EXPECT_TRUE((*rec)["f.vfr"].is_null());

    // Edit filled fields turns every editable tile into an input; Done turns filled ones back.
    f.click("ofp-edit-filled");
    EXPECT_FALSE(f.tile("commander"));
    EXPECT_FALSE(f.tile("operation"));
    EXPECT_TRUE(f.tile("acType")) << "info fields stay tiles";
    f.type(f.flightId + "/operation", "HEMS primary");
    f.type(f.flightId + "/copilot", "");
    EXPECT_FALSE(f.tile("operation")) << "a field typed into stays an input until Done";
    f.click("ofp-edit-done");
    ASSERT_TRUE(f.tile("operation"));
    EXPECT_EQ(f.tile("operation")->valueText(), "HEMS primary");
    EXPECT_TRUE(f.tile("commander"));
    EXPECT_FALSE(f.maybe<QPushButton>("ofp-edit-done"));
}

TEST(FormsOfp, AFlightWithoutHelicopterShowsItsHelicopterTilesAsMissing)
{
    OfpFixture f;
    // The helicopter is cleared on the roster, the duty and the flight alike, so that none of the
    // three can supply a value for the tiles.
    f.repo.patch("roster", "roster:a-1:2024-05-01:day", {{"helicopterId", nullptr}});
    f.repo.patch(Duty::recordType, f.dutyId, {{"helicopterId", nullptr}});
    f.repo.patch("form", f.flightId, {{"helicopterId", nullptr}, {"heliConfig", nullptr}});
    f.open();
    // The flight plan requires both values, so a blank one reads "Missing"; a blank value that
    // is not required reads "-".
    for (const char* key : {"acType", "regMarks"}) {
        OfpInfoTile* t = f.tile(key);
        ASSERT_TRUE(t) << key;
        EXPECT_EQ(t->valueText(), "Missing");
        EXPECT_TRUE(t->property("blank").toBool());
    }
    ASSERT_TRUE(f.tile("lid"));
    EXPECT_EQ(f.tile("lid")->valueText(), "-");
    EXPECT_FALSE(f.maybe<QWidget>("ofp-heli-picture"));
    // An index of -1 is a combo box without a selection; the chooser doesn't fall back to the
    // first helicopter.
    EXPECT_EQ(f.find<QComboBox>("ofp-heli-chooser")->currentIndex(), -1);
}

TEST(FormsOfp, TheHeaderGridsFollowTheWidth)
{
    OfpFixture f;
    struct Case {
        int width;
        int tiles;
        int inputs;
    };
    // 599 and 600 stand on either side of the first step. In these three rounds the inputs get one
    // column fewer than the tiles.
    for (const Case& c : {Case{599, 2, 1}, Case{600, 3, 2}, Case{900, 4, 3}}) {
        const auto ctx = formContext(f.repo, f.flightId);
        ASSERT_TRUE(ctx);
        QList<FieldDef> fields;
        // The editor is built here without the screen around it, so the test has to pick the
        // header's fields out of the sections itself.
        for (const SectionDef& s : ctx->sections())
            if (s.id == "header") fields = s.fields;
        QWidget host;
        auto* l = new QVBoxLayout(&host);
        l->setContentsMargins(0, 0, 0, 0);
        // While the filled fields are edited every editable field is an input.
        QVariantMap state{{"editAll", true}};
        auto* editor = new OfpFlightEditor(f.repo, *ctx, fields, &state);
        l->addWidget(editor);
        host.resize(c.width, 800);
        host.show();
        UiTest::pump();
        auto* tiles = editor->findChild<QWidget*>("ofp-tiles");
        auto* inputs = editor->findChild<QWidget*>("ofp-inputs");
        ASSERT_TRUE(tiles && inputs);
        // The column count depends on the width, so the test first makes sure that no margin took
        // any of it.
        ASSERT_EQ(tiles->width(), c.width);
        EXPECT_EQ(tiles->property("columns").toInt(), c.tiles) << c.width;
        EXPECT_EQ(inputs->property("columns").toInt(), c.inputs) << c.width;
    }
}

TEST(FormsOfp, InTheDutyTabTheCardShowsTimesAndBothFuelsWithoutPassengers)
{
    OfpFixture f;
    const QString leg = f.legs().first().id();
    f.repo.patch("leg", leg, {{"lid", "4"}, {"takeoff", "10:00"}, {"landing", "bad"}, {"blockOn", "10:50"}, {"fob", 500}});
    const auto ctx = formContext(f.repo, f.flightId);
    ASSERT_TRUE(ctx);
    QVariantMap state;
    bool tapped = false;
    // Shows the card as the Duty tab does, with its own header and fewer groups. The state map is
    // passed by pointer, so that a later card can take over what the user opened or closed.
    OfpLegCard card(f.repo, *ctx, f.leg(leg), {.number = 2, .expanded = true, .onTap = [&] { tapped = true; }, .dutyView = true,
                                                .sources = "from Anna Rossi", .state = &state});
    card.show();
    UiTest::pump();
    // The landing "bad" is no time, so the header shows dashes in its place instead of the raw
    // text.
    EXPECT_EQ(card.findChild<QLabel*>("ofp-leg-times")->text(), "T/O 10:00   LDG --:--");
    EXPECT_EQ(card.findChild<QLabel*>("ofp-leg-lid-chip")->text(), "LID 4");
    EXPECT_EQ(card.findChild<QLabel*>("ofp-leg-route")->text(), "from Anna Rossi") << "no place: only who recorded it";
    EXPECT_TRUE(card.findChild<AutoField*>(f.name(leg, "fobEnd")));
    EXPECT_FALSE(card.findChild<QComboBox*>(f.name(leg, "night"))) << "no day or night choice in the Duty tab";
    EXPECT_FALSE(card.findChild<QWidget*>("leg-group/" + leg + "/passengers"));
    // The fuel on board is stored as 500, so just the fuel after the flight is still open.
    EXPECT_EQ(card.missing("fuel"), QStringList{"Fuel after the flight"});
    EXPECT_TRUE(card.findChild<QWidget*>("ofp-leg-arrow"));
    // The signal is sent directly, so the test needs no position on the header to click.
    Q_EMIT card.findChild<TapArea*>("ofp-leg-header-" + leg)->tapped();
    EXPECT_TRUE(tapped);
    // A group the user closed stays closed while the card is built anew.
    Q_EMIT card.findChild<TapArea*>("leg-group-header/" + leg + "/times")->tapped();
    // A new card with the same state map: the closed group can reach it through that map alone.
    OfpLegCard again(f.repo, *ctx, f.leg(leg), {.number = 2, .dutyView = true, .state = &state});
    EXPECT_FALSE(again.findChild<QWidget*>("leg-group/" + leg + "/times")->property("open").toBool());
}

TEST(FormsOfp, AStoredFuelShowsAsTheNumberItIsHoweverLarge)
{
    OfpFixture f;
    const QString leg = f.legs().first().id();
    const auto ctx = formContext(f.repo, f.flightId);
    ASSERT_TRUE(ctx);
    // The last value fits no integer type, so a conversion on the way to the text would show here.
    // Whole numbers carry no decimals.
    for (const auto& [stored, shown] : std::vector<std::pair<double, QString>>{{500, "500"}, {450.5, "450.5"}, {1e300, "1e+300"}}) {
        f.repo.patch("leg", leg, {{"fobEnd", stored}});
        OfpLegCard card(f.repo, *ctx, f.leg(leg), {.number = 1, .expanded = true, .dutyView = true});
        const auto* field = card.findChild<AutoField*>(f.name(leg, "fobEnd"));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), shown) << stored;
    }
}

TEST(FormsOfp, TheHeaderActionsWrapUnderTheTextsBelow520Pixels)
{
    OfpFixture f;
    const QString leg = f.legs().first().id();
    f.repo.patch("leg", leg, {{"lid", "4"}, {"from", "Base North"}, {"to", "Ospedale Maggiore"}, {"takeoff", "10:00"}, {"landing", "10:40"}});
    const auto ctx = formContext(f.repo, f.flightId);
    ASSERT_TRUE(ctx);
    // Both looks of the card have different texts and actions in the header, so the limit is
    // checked for each.
    for (const bool dutyView : {false, true}) {
        OfpLegCard card(f.repo, *ctx, f.leg(leg), {.number = 1, .expanded = false, .onTap = [] {}, .dutyView = dutyView});
        card.resize(900, 200);
        card.show();
        UiTest::pump();
        auto* head = card.findChild<QWidget*>("ofp-leg-header-" + leg);
        ASSERT_TRUE(head);
        // The limit applies to the header, not to the card. The difference is measured once the
        // card is laid out and then added to each width, so the header gets exactly 519 or 520.
        const int margins = card.width() - head->width();
        for (const auto& [width, wrapped] : std::vector<std::pair<int, bool>>{{360, true}, {519, true}, {520, false}, {800, false}}) {
            card.resize(width + margins, card.height());
            UiTest::pump();
            ASSERT_EQ(head->width(), width);
            auto* texts = head->findChild<QWidget*>("ofp-leg-header-main");
            auto* actions = head->findChild<QWidget*>("ofp-leg-actions");
            ASSERT_TRUE(texts && actions);
            const std::string at = std::to_string(width) + (dutyView ? " in the Duty tab" : " in the form");
            EXPECT_EQ(actions->geometry().right(), head->layout()->contentsRect().right()) << at << ": the actions stand at the end";
            if (wrapped) {
                // Wrapped means that the actions start below the last row of the texts; standing
                // beside them would fail here even with a small overlap.
                EXPECT_GT(actions->y(), texts->geometry().bottom()) << at;
                EXPECT_EQ(texts->width(), width) << at << ": the texts take the whole row";
            } else {
                EXPECT_EQ(actions->y(), texts->y()) << at;
                EXPECT_LT(texts->geometry().right(), actions->x()) << at;
            }
            // Stacked parts need the sum of both heights, parts side by side the larger one. A
            // header lower than that would cut off its content.
            EXPECT_GE(head->height(), wrapped ? texts->height() + actions->height() : std::max(texts->height(), actions->height())) << at;
        }
    }
}

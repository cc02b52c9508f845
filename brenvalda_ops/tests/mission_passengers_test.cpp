// The passengers card of the Mission tab and the boarding panel of its patient card: who is
// listed where, adding and retyping travellers, taking them off, and patients boarding the
// flight in the air.
#include "ui/shared/duty/planned_for_duty.h"
#include "line/boarding.h"
#include "flight/flight_log.h"
#include "medical_fixture.h"
#include "flight/flight_log.h"
#include "model/lookups.h"
#include "services/ui_prefs.h"
#include "ui/mission/mission_screen.h"
#include "ui/mission/leg_passengers_link.h"
#include "ui/mission/passengers_section.h"
#include "ui/widgets/tap_area.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Searches the whole tree below root and gives null when no widget has both the name and the type.
// With the default T a test can ask whether a row exists at all, whatever its widget class.
template <typename T = QWidget>
T* paxNamed(QWidget* root, const QString& name)
{
    return root->findChild<T*>(name);
}

// The assertion leaves just this helper, so a missing button is recorded as a failure and the
// calling test runs on. The pump gives the click's follow-up work time to run; since a card may be
// rebuilt by then, tests look their widgets up again after each click.
void paxClick(QWidget* root, const QString& name)
{
    auto* button = paxNamed<QAbstractButton>(root, name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
    UiTest::pump(8);
}

QString paxText(QWidget* root, const QString& name)
{
    if (auto* l = paxNamed<QLabel>(root, name)) return l->text();
    if (auto* b = paxNamed<QAbstractButton>(root, name)) return b->text();
    return QStringLiteral("<none>");
}

// Shared ground of most tests here: duty d-1 with one flight plan of three legs, the first flown,
// the second in the air and the third not started. Expected boarding points follow from that
// state, so changing a block time here moves many of them.
struct PaxTab {
    PaxTab()
    {
        f.repo.setUser(QStringLiteral("u-pil"));
        f.repo.patch("form", "ofp-1", {{"formType", "ofp"}, {"dutyId", "d-1"}, {"createdAt", "2024-05-01T06:00:00Z"}});
        // Counts 0, 1, 2 along the loop, so the legs' stored order is the order of the tuples.
        int index = 0;
        // An empty time stands for one not recorded: the checks on the first character leave the
        // field out instead of storing an empty string. So leg-1 gets both block times, leg-2 has
        // just its blockOff and leg-3 has neither.
        for (auto [id, from, to, off, on] : {std::tuple{"leg-1", "Base", "Crash site", "09:00", "09:20"},
                                             std::tuple{"leg-2", "Crash site", "Hospital", "09:40", ""},
                                             std::tuple{"leg-3", "Hospital", "Base", "", ""}}) {
            FieldChanges c{{"dutyId", "d-1"}, {"flightId", "ofp-1"}, {"index", index++}, {"from", from}, {"to", to}};
            if (*off) c.set("blockOff", QString::fromLatin1(off));
            if (*on) c.set("blockOn", QString::fromLatin1(on));
            f.repo.patch("leg", QString::fromLatin1(id), c);
        }
    }
    // Builds a new screen at each call and lets card() look in that one. The clock is passed as a
    // function, so the screen reads f.now when it needs the time and not once at the start.
    MissionScreen* open()
    {
        screen = new MissionScreen(f.repo, [this] { return f.now; }, nullptr, &prefs);
        f.stackWith(screen);
        return screen;
    }
    // Looked up afresh at each call, so what a click has just written is seen; a Duty kept from
    // before the click is no substitute. The duty must exist, as the result is dereferenced at
    // once.
    Duty duty() { return *Lookups::duty(f.repo, QStringLiteral("d-1")); }
    QList<OtherEntry> others() { return duty().otherEntries(); }
    // Needs open() first, since screen is null until then.
    QWidget* card() { return paxNamed(screen, "mission-passengers"); }
    // Takes the first sheet found in the window, which serves while one sheet at a time exists.
    // Tests that open several in a row use paxTopSheet.
    BottomSheet* sheet() { return f.window->findChild<BottomSheet*>(); }
    // Has to stay above prefs, which is built from this fixture's repo: members are initialised in
    // the order of their declaration.
    MedicalFixture f;
    UiPrefs prefs{f.repo};
    MissionScreen* screen = nullptr;
};

} // namespace

// Follows one traveller through his whole life on the card: added as a standard man, retyped as a
// named guest, weighed again, removed. Each step checks the stored entry as well as the text on
// the card.
TEST(MissionPassengers, AddRetypeWeighAndRemove)
{
    PaxTab t;
    t.open();
    EXPECT_EQ(paxText(t.card(), "section-subtitle"), "2 passengers") << "doctor and nurse fly along";
    EXPECT_NE(paxNamed(t.card(), "pax-crew-doctor"), nullptr);

    paxClick(t.card(), "pax-add");
    QList<OtherEntry> others = t.others();
    ASSERT_EQ(others.size(), 1);
    // Retyping and weighing change the entry under this key and never the key itself, so the
    // widget names built from it hold until the traveller is removed.
    const QString key = others[0].key;
    EXPECT_EQ(others[0].slot.name, "Man");
    EXPECT_EQ(others[0].slot.weight->toDouble(), 96);
    EXPECT_EQ(t.duty().record().map(key).at("generic"), Json("male"));
    // leg-1 and leg-2 have a blockOff, so the first flight without one is leg-3. It starts at
    // Hospital, which is why the pill below reads "↑ Hospital".
    const QList<BoardSegment> segs = Boarding::segments(t.duty(), key);
    EXPECT_EQ(segs.first().boardAt, "leg-3") << "the first flight not started yet";
    EXPECT_EQ(paxText(t.card(), "pax-type-" + key), "Man");
    EXPECT_EQ(paxText(t.card(), "pax-board-" + key), "↑ Hospital");
    EXPECT_EQ(paxText(t.card(), "section-subtitle"), "3 passengers");
    // Kept to compare with the entry after retyping, which replaces the name, weight and kind but
    // must not touch this time.
    const Json at = t.duty().record().map(key).at("at");

    // Retyped as somebody typed by name: the kind goes, the entry's time stays.
    paxClick(t.card(), "pax-type-" + key);
    ASSERT_NE(t.sheet(), nullptr);
    paxClick(t.sheet()->content(), "add-pax-guest");
    auto* ask = t.f.window->findChild<AskDialog*>();
    ASSERT_NE(ask, nullptr);
    // The spaces around the name are typed on purpose: the stored name is expected without them.
    ask->findChild<QLineEdit*>()->setText("  Anna Rossi ");
    ask->actionButton()->click();
    UiTest::pump(8);
    // The weight is asked in a second dialog after the name, so the pointer is fetched again and
    // not reused from the one already answered.
    ask = t.f.window->findChild<AskDialog*>();
    ASSERT_NE(ask, nullptr);
    ask->findChild<QLineEdit*>()->setText("61");
    ask->actionButton()->click();
    UiTest::pump(8);
    const JsonObject entry = t.duty().record().map(key);
    EXPECT_EQ(entry.at("name"), Json("Anna Rossi"));
    EXPECT_EQ(JsonNumber::of(entry.at("weight")), 61.0);
    EXPECT_FALSE(entry.contains("generic"));
    EXPECT_EQ(entry.at("at"), at);
    EXPECT_EQ(paxText(t.card(), "pax-type-" + key), "Guest");

    // Weighed again and removed through the person sheet.
    paxClick(t.card(), "pax-name-" + key);
    paxClick(t.sheet()->content(), "pax-edit-weight");
    ask = t.f.window->findChild<AskDialog*>();
    ASSERT_NE(ask, nullptr);
    ask->findChild<QLineEdit*>()->setText("63.5");
    ask->actionButton()->click();
    UiTest::pump(8);
    EXPECT_EQ(JsonNumber::of(t.duty().record().map(key).at("weight")), 63.5);
    EXPECT_TRUE(paxText(t.card(), "pax-name-" + key).endsWith("63.5 kg"));
    // The picture is saved for people to look at. The test itself asks no more than that the grab
    // gave an image.
    const QImage shot = t.screen->grab().toImage();
    shot.save(UiTest::screenshotDir() + "/mission_passengers.png");
    EXPECT_FALSE(shot.isNull());

    paxClick(t.card(), "pax-name-" + key);
    // Taking off a traveller added by hand deletes the entry, so both the list and the row are
    // empty of him. A line passenger is treated differently: he keeps his row and is marked off.
    paxClick(t.sheet()->content(), "pax-edit-off");
    EXPECT_TRUE(t.others().isEmpty());
    EXPECT_EQ(paxNamed(t.card(), "pax-row-" + key), nullptr);
}

// A line passenger the crew took off is listed, but no longer counted among the travellers.
TEST(MissionPassengers, ALinePassengerTakenOffIsNotCountedAmongTheTravellers)
{
    PaxTab t;
    // Ties the line flight to the duty: the flight names tasking-1, the tasking names the legs,
    // and the legs belong to d-1.
    t.f.repo.patch("tasking", "tasking-1", {{"legIds", JsonArray{"leg-1", "leg-2", "leg-3"}}});
    t.f.repo.patch("lineFlight", "lineFlight:1",
                   {{"departAt", "2024-05-01T07:00:00.000Z"},
                    {"taskingId", "tasking-1"},
                    {"expectedPax", JsonArray{JsonObject{{"s", "p1"}, {"kg", 80}}, JsonObject{{"s", "p2"}, {"kg", 70}}}}});
    // Gathers every matching heading instead of the first, so a heading shown twice would fail the
    // comparison too.
    const auto travellers = [&t] {
        QStringList headings;
        for (const QLabel* label : t.card()->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("Travellers"))) headings.append(label->text());
        return headings;
    };
    t.open();
    EXPECT_EQ(travellers(), QStringList{"<b>Travellers · 2</b>"});
    // The field name joins the line flight's id and the passenger's id from the load. With p2 off
    // and p1 untouched the count goes from 2 to 1, and the card that is already open has to follow
    // without being opened again.
    t.f.repo.patch("duty", "d-1", {{"lpax.lineFlight:1.p2", JsonObject{{"off", true}}}});
    UiTest::pump(8);
    EXPECT_EQ(travellers(), QStringList{"<b>Travellers · 1</b>"});
}

// Compares the whole entry before and after, so even a renewed time with the same name and weight
// would count as a write.
TEST(MissionPassengers, DismissedWhoSheetWritesNothing)
{
    PaxTab t;
    t.open();
    paxClick(t.card(), "pax-add");
    const QString key = t.others()[0].key;
    const JsonObject before = t.duty().record().map(key);
    paxClick(t.card(), "pax-type-" + key);
    ASSERT_NE(t.sheet(), nullptr);
    t.sheet()->dismiss();
    UiTest::pump(8);
    EXPECT_EQ(t.duty().record().map(key), before);
}

TEST(MissionPassengers, AddPointsAndSamples)
{
    PaxTab t;
    // Every flight started: the traveller waits for the flight after the last.
    t.f.repo.patch("leg", "leg-3", {{"blockOff", "10:00"}});
    t.open();
    paxClick(t.card(), "pax-add");
    // A flight not in the list yet is named by its number, counted from one: three legs are
    // listed, so the next is 3 + 1, "flight:4".
    EXPECT_EQ(Boarding::segments(t.duty(), t.others()[0].key).first().boardAt, "flight:4");
    EXPECT_TRUE(paxText(t.card(), "pax-board-" + t.others()[0].key).contains("Flight 4"));

    // The samples add only the names not there yet.
    t.f.repo.setUser(QStringLiteral("u-hr"));
    t.f.repo.patch("user", "u-hr", {{"roles", JsonArray{"creator"}}});
    // One of the three sample names is there beforehand, so the button has to add 1 and 3 and
    // leave 2 alone. The counts go by name because the traveller added above is still in the list.
    t.f.repo.patch("duty", "d-1", {{"other.s2", JsonObject{{"name", "[Sample] Passenger 2"}, {"function", "Passenger"}}}});
    t.open();
    auto* sample = paxNamed(t.card(), "generate-test-data");
    ASSERT_NE(sample, nullptr);
    sample->findChild<QPushButton*>()->click();
    UiTest::pump(8);
    QStringList names;
    for (const OtherEntry& e : t.others()) names << e.slot.name.value_or("");
    EXPECT_EQ(names.count("[Sample] Passenger 1"), 1);
    EXPECT_EQ(names.count("[Sample] Passenger 2"), 1);
    EXPECT_EQ(names.count("[Sample] Passenger 3"), 1);
}

// The wording helpers, without a screen. The sex letter is read in either case (INF/f), and a
// letter with no word of its own is shown in lower case after the category, AD/X giving "Adult x".
// A whole weight loses its decimals, another is rounded to one: 72.54 gives 72.5.
TEST(MissionPassengers, Texts)
{
    for (const auto& [code, text] : {std::pair{"AD/M", "Adult male"}, std::pair{"CH", "Child"}, std::pair{"INF/f", "Infant female"},
                                     std::pair{"AD/X", "Adult x"}})
        EXPECT_EQ(Passengers::codeText(QString::fromLatin1(code)), QString::fromLatin1(text)) << code;
    EXPECT_EQ(Passengers::massText(78.0), "78 kg");
    EXPECT_EQ(Passengers::massText(72.54), "72.5 kg");
    EXPECT_EQ(Passengers::massText(std::nullopt), "weight missing");
}

// Adding a patient while a leg is in the air stores two boarding sets at once: on at that leg and
// off at the same leg. leg-2 qualifies because it has a blockOff and no blockOn.
TEST(MissionPassengers, PatientBoardsTheFlightInTheAir)
{
    PaxTab t;
    t.f.repo.setUser(QStringLiteral("u-doc"));
    t.open();
    paxClick(t.screen, "add-patient");
    ASSERT_NE(t.f.repo.get("medsum:d-1:1"), nullptr);
    const QString member = Boarding::patientKey(QStringLiteral("medsum:d-1:1"));
    const std::optional<BoardingSet> on = Boarding::latest(t.duty(), member, BoardKind::embark);
    ASSERT_TRUE(on);
    EXPECT_EQ(on->legId, "leg-2") << "the leg in flight";
    const std::optional<BoardingSet> off = Boarding::latest(t.duty(), member, BoardKind::disembark);
    ASSERT_TRUE(off);
    // The exit's id is made from the leg and the patient, so it can be foretold. In the patient's
    // part the colons and hyphens have become underscores, while leg-2 keeps its hyphen.
    EXPECT_EQ(off->id, "auto-off-leg-2-patient_medsum_d_1_1");
    EXPECT_NE(paxNamed(t.card(), "pax-row-" + member), nullptr) << "listed among the patients";

    // No leg in the air: the panel itself writes nothing beyond the host's action.
    t.f.repo.patch("leg", "leg-2", {{"blockOn", "09:55"}});
    UiTest::pump(8);
    // Counted after the landing has been worked through, so that anything written by the landing
    // itself is not put down to the panel.
    const qsizetype sets = Boarding::sets(t.duty()).size();
    int asked = 0;
    // Built without a parent, hence the owning pointer. The callback stands for the host's action
    // and returns the key of a patient who has no boarding yet; with leg-2 landed and leg-3 not
    // started there is no flight to put him on, so the number of sets must stay the same.
    std::unique_ptr<QWidget> panel(Passengers::boardingPanel(t.f.repo, QStringLiteral("d-1"), [&] {
        ++asked;
        return Boarding::patientKey(QStringLiteral("medsum:d-1:9"));
    }, [&] { return t.f.now; }));
    static_cast<QPushButton*>(panel.get())->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Boarding::sets(t.duty()).size(), sets);
}

namespace {

// The sheet opened last (closed ones go after the frame).
BottomSheet* paxTopSheet(QWidget* window)
{
    const QList<BottomSheet*> all = window->findChildren<BottomSheet*>();
    // Children added later stand later in the list, so the walk goes from the end. A closed sheet
    // that still waits for its deletion is no longer visible and is passed over.
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        if (all[i]->isVisible()) return all[i];
    return nullptr;
}

// Cuts the eight characters of "pax-opt-" off each button name: "pax-opt-leg-2" gives "leg-2", and
// a bare "pax-opt-" gives the empty key that means staying to the end. The keys keep the order of
// the buttons in the sheet, which the tests compare.
QStringList paxOptionKeys(BottomSheet* sheet)
{
    QStringList out;
    for (auto* b : sheet->content()->findChildren<QPushButton*>())
        if (b->objectName().startsWith("pax-opt-")) out << b->objectName().mid(8);
    return out;
}

// Picks by the data stored with the entry, not by its label. Setting the index in code does not
// emit activated, which Qt sends for a user's choice, so the signal is emitted by hand for
// whatever listens to it.
void paxPickIn(QComboBox* box, const QString& point)
{
    ASSERT_NE(box, nullptr);
    const int i = box->findData(point);
    ASSERT_GE(i, 0) << point.toStdString();
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
    UiTest::pump(4);
}

} // namespace

// Works the boarding and exit pills first, then the sheet with every time on board, all on one
// added traveller. He starts on leg-3, so his exit pill shows that leg's destination, Base.
TEST(MissionPassengers, GetsOnAndOffAndEveryTimeOnBoard)
{
    PaxTab t;
    t.open();
    paxClick(t.card(), "pax-add");
    const QString key = t.others()[0].key;
    EXPECT_EQ(paxText(t.card(), "pax-exit-" + key), "↓ Base");
    EXPECT_EQ(paxText(t.card(), "pax-advanced-" + key), "Advanced");

    // The picker offers the listed flights, three beyond them and staying to the end.
    paxClick(t.card(), "pax-exit-" + key);
    BottomSheet* sheet = paxTopSheet(t.f.window.get());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(paxOptionKeys(sheet), QStringList({"leg-1", "leg-2", "leg-3", "flight:4", "flight:5", "flight:6", ""}));
    // Exits are labelled by where the flight ends: leg-2 goes from the crash site to the hospital.
    EXPECT_EQ(paxText(sheet->content(), "pax-opt-leg-2"), "Hospital · flight 2");
    // The empty key is the choice of staying to the end. It is stored as no exit at all, so the
    // earlier exit must be gone and the last segment has no exitAt.
    paxClick(sheet->content(), "pax-opt-");
    EXPECT_FALSE(Boarding::latest(t.duty(), key, BoardKind::disembark)) << "no exit stored: aboard to the end";
    EXPECT_EQ(Boarding::segments(t.duty(), key).last().exitAt, std::nullopt);
    EXPECT_EQ(paxText(t.card(), "pax-exit-" + key), "↓ Base") << "the destination of the last flight aboard";

    // Getting on at the first flight, then off at a flight before a later boarding: off where on.
    paxClick(t.card(), "pax-board-" + key);
    paxClick(paxTopSheet(t.f.window.get())->content(), "pax-opt-leg-1");
    EXPECT_EQ(Boarding::segments(t.duty(), key).first().boardAt, "leg-1");
    EXPECT_EQ(paxText(t.card(), "pax-board-" + key), "↑ Base");
    // Boarding goes back to leg-3 so that the exit picked next, leg-1, lies before it.
    paxClick(t.card(), "pax-board-" + key);
    paxClick(paxTopSheet(t.f.window.get())->content(), "pax-opt-leg-3");
    paxClick(t.card(), "pax-exit-" + key);
    paxClick(paxTopSheet(t.f.window.get())->content(), "pax-opt-leg-1");
    // An exit cannot come before its boarding. Asked to leave at the first flight while boarding
    // at the third, he gets leg-3 for both, and no second segment appears.
    const QList<BoardSegment> one = Boarding::segments(t.duty(), key);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].boardAt, "leg-3");
    EXPECT_EQ(one[0].exitAt, "leg-3");

    // Every time on board: a second trip after the last exit, saved; a dismissed sheet changes nothing.
    paxClick(t.card(), "pax-advanced-" + key);
    sheet = paxTopSheet(t.f.window.get());
    ASSERT_NE(sheet, nullptr);
    paxClick(sheet->content(), "pax-adv-more");
    // Trips are numbered from zero, so this is the second one. The first ends on the third flight,
    // and the new one is offered from the next, flight 4.
    EXPECT_EQ(sheet->content()->findChild<QComboBox*>("pax-adv-on-1")->currentData().toString(), "flight:4");
    sheet->dismiss();
    UiTest::pump(8);
    EXPECT_EQ(Boarding::segments(t.duty(), key).size(), 1);
    paxClick(t.card(), "pax-advanced-" + key);
    sheet = paxTopSheet(t.f.window.get());
    paxClick(sheet->content(), "pax-adv-more");
    // An open end is picked for the second trip. The sheet's choices reach the duty with the save
    // button, as the dismissed sheet above has shown.
    paxPickIn(sheet->content()->findChild<QComboBox*>("pax-adv-off-1"), "");
    paxClick(sheet->content(), "pax-adv-save");
    const QList<BoardSegment> two = Boarding::segments(t.duty(), key);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[1].boardAt, "flight:4");
    EXPECT_EQ(two[1].exitAt, std::nullopt);
    EXPECT_EQ(paxText(t.card(), "pax-advanced-" + key), "Advanced · 2×");
    EXPECT_EQ(paxNamed(t.card(), "pax-board-" + key), nullptr) << "the pills give way to the times on board";
    // After a trip staying to the end, another one starts on the flight after the list.
    paxClick(t.card(), "pax-advanced-" + key);
    sheet = paxTopSheet(t.f.window.get());
    // Puts the open trip on the last listed flight. It has no exit to count on from, so the next
    // trip falls to the flight after the three listed ones, number 4.
    paxPickIn(sheet->content()->findChild<QComboBox*>("pax-adv-on-1"), "leg-3");
    paxClick(sheet->content(), "pax-adv-more");
    EXPECT_EQ(sheet->content()->findChild<QComboBox*>("pax-adv-on-2")->currentData().toString(), "flight:4");
    sheet->dismiss();
    UiTest::pump(8);
}

// The medical crew's times on board live in a field of their own, paxcrew.doctor, with "on" and
// "off" and, for more than one trip, a list "segs". The test goes from no flights, through one
// trip and two, back to one.
TEST(MissionPassengers, MedicalCrewBoarding)
{
    {
        // No flights yet: the crew gets on at flight 1, still to come.
        MedicalFixture f;
        f.repo.setUser(QStringLiteral("u-pil"));
        UiPrefs prefs{f.repo};
        auto* screen = new MissionScreen(f.repo, [&] { return f.now; }, nullptr, &prefs);
        f.stackWith(screen);
        // The clock of a flight still to come is the icon font's, not a sign many fonts lack.
        EXPECT_EQ(paxText(screen, "pax-crew-board-doctor"), "↑ Flight 1");
        auto* pending = screen->findChild<QPushButton*>(QStringLiteral("pax-crew-board-doctor"));
        ASSERT_NE(pending, nullptr);
        EXPECT_TRUE(pending->property("pendingFlight").toBool());
        EXPECT_FALSE(pending->icon().isNull());
        EXPECT_EQ(paxText(screen, "pax-crew-exit-doctor"), "↓ Last flight");
        // Locals are destroyed in reverse order, so prefs would go before the fixture and its
        // window. The screen holds a pointer to prefs, so the window is taken down first.
        f.window.reset();
    }
    PaxTab t;
    t.open();
    EXPECT_EQ(paxText(t.card(), "pax-type-crew-doctor"), "Medic");
    EXPECT_EQ(paxText(t.card(), "pax-crew-board-doctor"), "↑ Base");
    EXPECT_EQ(paxText(t.card(), "pax-crew-exit-doctor"), "↓ Last flight");

    paxClick(t.card(), "pax-crew-exit-doctor");
    BottomSheet* sheet = paxTopSheet(t.f.window.get());
    ASSERT_NE(sheet, nullptr);
    // Same flights as for a traveller, but the closing choice is "last", the last flight, where a
    // traveller has the empty key for staying to the end.
    EXPECT_EQ(paxOptionKeys(sheet), QStringList({"leg-1", "leg-2", "leg-3", "flight:4", "flight:5", "flight:6", "last"}));
    paxClick(sheet->content(), "pax-opt-leg-2");
    // Picking the exit also writes down the start that was merely implied until now, as flight
    // number 1 and not as leg-1. Comparing the whole object shows that a single trip carries no
    // "segs".
    EXPECT_EQ(t.duty().record()["paxcrew.doctor"], Json(JsonObject{{"on", "flight:1"}, {"off", "leg-2"}}));
    EXPECT_EQ(paxText(t.card(), "pax-crew-exit-doctor"), "↓ Hospital");

    // Two trips through the sheet, then back to one: the field loses its list.
    paxClick(t.card(), "pax-crew-advanced-doctor");
    sheet = paxTopSheet(t.f.window.get());
    ASSERT_NE(sheet, nullptr);
    paxClick(sheet->content(), "pax-adv-more");
    QComboBox* lastOff = sheet->content()->findChild<QComboBox*>("pax-adv-off-1");
    ASSERT_NE(lastOff, nullptr);
    EXPECT_EQ(lastOff->findData(""), -1) << "the crew's exits offer no staying to the end";
    paxPickIn(lastOff, "last");
    paxClick(sheet->content(), "pax-adv-save");
    // With two trips "on" and "off" span them all: the start of the first and the exit of the
    // second. The single trips are in "segs".
    const JsonObject two = t.duty().record().map("paxcrew.doctor");
    EXPECT_EQ(two.at("on"), Json("flight:1"));
    EXPECT_EQ(two.at("off"), Json("last"));
    EXPECT_EQ(two.at("segs").as_array().size(), 2u);
    EXPECT_EQ(paxText(t.card(), "pax-crew-advanced-doctor"), "Advanced · 2×");
    EXPECT_EQ(paxNamed(t.card(), "pax-crew-board-doctor"), nullptr);

    paxClick(t.card(), "pax-crew-advanced-doctor");
    sheet = paxTopSheet(t.f.window.get());
    // Removes the first trip, flight 1 to leg-2. The second had been offered from the flight after
    // that exit, so what is left runs from flight 3 to the last, again without a list.
    paxClick(sheet->content(), "pax-adv-del-0");
    EXPECT_EQ(sheet->content()->findChild<QWidget*>("pax-adv-del-0"), nullptr) << "one trip left, nothing more to remove";
    paxClick(sheet->content(), "pax-adv-save");
    EXPECT_EQ(t.duty().record()["paxcrew.doctor"], Json(JsonObject{{"on", "flight:3"}, {"off", "last"}}));
    const QImage shot = t.screen->grab().toImage();
    ASSERT_TRUE(shot.save(UiTest::screenshotDir() + "/mission_passengers_crew.png"));
}

// The link under each leg sums up who is aboard that leg, and a tap opens the passengers card on
// its own page. The doctor and the nurse are not in its numbers: leg-1 reads "Nobody on board"
// although both fly along.
TEST(MissionPassengers, LegLinkCountsAndOpensTheCard)
{
    PaxTab t;
    t.open();
    paxClick(t.card(), "pax-add"); // boards and leaves on leg 3
    const QString key = t.others()[0].key;
    // Reads the leg from the repository at each call and owns the widget, which has no parent
    // here.
    const auto link = [&](const char* legId) {
        return std::unique_ptr<QWidget>(Passengers::legPassengersLink(t.f.repo, *Lookups::leg(t.f.repo, QString::fromLatin1(legId)),
                                                                      [&] { return t.f.now; }));
    };
    const auto texts = [](QWidget* w) {
        QStringList out;
        for (auto* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty()) out << l->text();
        return out;
    };
    const std::unique_ptr<QWidget> first = link("leg-1");
    EXPECT_EQ(first->objectName(), "leg-1/pax-link");
    EXPECT_EQ(texts(first.get()), QStringList({"Nobody on board", "From the Mission tab passengers. Tap to board or leave."}));
    const std::unique_ptr<QWidget> last = link("leg-3");
    // The one traveller boards and leaves on this leg, so he counts under both and not as staying.
    // The 96 kg are the standard weight of the man added above.
    EXPECT_EQ(texts(last.get()), QStringList({"1 on board · 96 kg", "1 board · 0 stay · 1 leave. Tap to change."}));

    // Tapped from the flight plan: the duty's passengers card on a page of its own.
    auto* entry = Passengers::legPassengersLink(t.f.repo, *Lookups::leg(t.f.repo, QStringLiteral("leg-3")), [&] { return t.f.now; });
    entry->setParent(t.screen);
    entry->show();
    UiTest::pump();
    Q_EMIT static_cast<TapArea*>(entry)->tapped();
    UiTest::pump(8);
    auto* page = t.f.window->findChild<QWidget*>("leg-passengers-page");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(paxNamed(page, "pax-row-" + key), nullptr);
    // The page's card writes to the same duty as the one on the tab, so this is its second
    // traveller. The card is rebuilt by the change and must not be left standing twice.
    paxClick(page, "pax-add");
    EXPECT_EQ(t.others().size(), 2);
    EXPECT_EQ(page->findChildren<QWidget*>("mission-passengers").size(), 1) << "rebuilt in place";
}

// A tasking for the duty's helicopter can turn up both among the flights to board and in the card
// of planned flights. It should be shown once, in the boarding list.
TEST(MissionPassengers, APlannedFlightAlreadyInTheListIsNotRepeatedInThePlannedCard)
{
    PaxTab t;
    t.f.repo.patch("helicopter", "h-1", {{"registration", "I-ABCD"}, {"active", true}});
    t.f.repo.patch("duty", "d-1", {{"helicopterId", "h-1"}});
    const JsonArray points{JsonObject{{"lat", 46.5}, {"lon", 11.3}, {"name", "Base"}}, JsonObject{{"lat", 46.6}, {"lon", 11.4}, {"name", "Hut"}}};
    t.f.repo.patch("tasking", "tasking:later", {{"helicopterId", "h-1"}, {"plannedAt", "2024-05-01T14:15:00.000Z"}, {"points", points}});
    // This check and the next are the test's ground: were the tasking not waiting, or not in the
    // list, the planned card would be absent for another reason and the last line would prove
    // nothing.
    ASSERT_EQ(PlannedForDuty::waitingFor(t.f.repo, t.duty(), t.f.now).size(), 1) << "the tasking waits for the flight plan";
    bool listed = false;
    // A flight need not have a block, nor a block a tasking, so both are tested before the id is
    // read.
    for (const BoardFlight& fl : BoardingList::of(t.f.repo, t.duty(), {.now = t.f.now.toUTC()}).flights)
        listed = listed || (fl.block && fl.block->tasking && fl.block->tasking->id() == "tasking:later");
    ASSERT_TRUE(listed) << "the boarding list holds it as a planned flight";
    t.open();
    ASSERT_NE(t.card(), nullptr);
    EXPECT_EQ(paxNamed(t.card(), "planned-for-duty"), nullptr) << "so the planned card leaves it out";
}

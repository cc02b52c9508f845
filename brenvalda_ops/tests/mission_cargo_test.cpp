// The cargo of a duty: the summary per hold, adding with a decimal comma, samples once, the
// activity's presets copied once, a piece dragged onto a seat and back onto a bay; the
// pre-alerts card; and taking the mission only where the rules allow it.
#include "duty/pre_mission.h"
#include "medical_fixture.h"
#include "model/lookups.h"
#include "ui/mission/cargo_card.h"
#include "ui/mission/cargo_panel.h"
#include "ui/mission/cargo_piece_row.h"
#include "ui/widgets/cargo_drag.h"
#include "ui/mission/mission_screen.h"
#include "ui/mission/mission_take.h"
#include "ui/shared/duty/pre_missions_card.h"
#include "ui/widgets/dialogs.h"
#include "ui/shared/fleet/helicopter_top_view.h"
#include "ui/shared/fleet/top_view_seat.h"

#include <QDialog>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Tests the cargo of duty d-1, the pre-alerts card and the accept button of the mission screen,
// all on the shared MedicalFixture. Cargo pieces are fields of the duty record whose names start
// with "cargo."; some tests write them directly, others through the dialog, the presets or a drop.
// The duty is looked up anew at each call of this helper, so an assertion sees the record after
// the latest patch. Widgets are put into the fixture's window, and events are pumped before
// results that arrive later are read.
Duty cargoDutyOf(MedicalFixture& f) { return *Lookups::duty(f.repo, QStringLiteral("d-1")); }

// Writes one piece under the given key with a fixed description and creation time. Without a place
// the field is left out altogether, which means the piece lies in its hold; a place such as "s1"
// puts it on a seat.
void cargoPiece(MedicalFixture& f, const QString& key, double kg, const char* hold, std::optional<QString> place = std::nullopt)
{
    JsonObject v{{"desc", "Bag"}, {"kg", kg}, {"hold", hold}, {"at", "2024-05-01T08:00:00.000Z"}};
    if (place) v["place"] = toJson(*place);
    f.repo.patch("duty", "d-1", {{key, Json(v)}});
}

// The smallest cabin that tells an id from a label: pieces refer to the seat as "s1", while people
// read "1A". Both bays have an arm, front at 5000 and rear at 5400.
MbDefinition cargoCabin()
{
    MbDefinition d;
    d.pilotArm = 3400;
    MbStation s1;
    s1.id = QStringLiteral("s1");
    s1.label = QStringLiteral("1A");
    d.rows = {{"Row 1", 1000, {s1}}};
    d.baggageFrontArm = 5000;
    d.baggageRearArm = 5400;
    return d;
}

} // namespace

TEST(CargoCard, SummaryCountsOnlyPiecesInTheHolds)
{
    MedicalFixture f;
    EXPECT_EQ(CargoCardRules::summary(cargoDutyOf(f)), QStringLiteral("Nothing added"));
    // The summary rounds to whole kilograms, so 14.6 reads as 15.
    cargoPiece(f, QStringLiteral("cargo.a"), 14.6, "front");
    EXPECT_EQ(CargoCardRules::summary(cargoDutyOf(f)), QStringLiteral("1 piece: front 15 kg, rear 0 kg"));
    // This piece still names the front hold but sits on a seat. Counted by its hold it would bring
    // the front to 36.6, shown as 37; the expected 15 shows that the place decides.
    cargoPiece(f, QStringLiteral("cargo.b"), 22, "front", QStringLiteral("s1"));
    cargoPiece(f, QStringLiteral("cargo.c"), 18, "rear");
    EXPECT_EQ(CargoCardRules::summary(cargoDutyOf(f)), QStringLiteral("3 pieces: front 15 kg, rear 18 kg")) << "the piece on a seat counts in no hold";

    const std::optional<MbDefinition> cabin = cargoCabin();
    const QList<CargoLine> pieces = DutyCargo::cargoItems(cargoDutyOf(f));
    ASSERT_GT(pieces.size(), 1);
    EXPECT_EQ(CargoCardRules::whereIs(pieces[1], cabin), QStringLiteral("Seat 1A"));
    // Takes the seated piece and points it at a seat the cabin does not have, as can happen when
    // the cabin's layout changes. Its hold is then the best answer left.
    CargoLine lost = pieces[1];
    lost.place = QStringLiteral("gone");
    EXPECT_EQ(CargoCardRules::whereIs(lost, cabin), QStringLiteral("Front bay")) << "an unknown seat shows the hold";

    // A decimal comma and surrounding spaces are accepted. Zero, negative numbers, words and an
    // empty text give no weight, rather than a weight of 0.
    const std::pair<const char*, std::optional<double>> weights[] = {{"12,5", 12.5}, {" 7 ", 7.0}, {"0", std::nullopt},
                                                                     {"-3", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, kg] : weights) EXPECT_EQ(CargoCardRules::weightOf(QString::fromLatin1(text)), kg) << text;
}

TEST(CargoCard, AddDialogAndSamples)
{
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-pil"));
    auto* card = new CargoCard(f.repo, QStringLiteral("d-1"));
    f.stackWith(card);
    card->findChild<QAbstractButton*>(QStringLiteral("add-cargo"))->click();
    UiTest::pump();
    auto* dialog = f.window->findChild<QDialog*>(QStringLiteral("cargo-dialog"));
    ASSERT_NE(dialog, nullptr);
    // Typed with spaces at both ends; the stored description is later expected to be "Oxygen".
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("cargo-description")), QStringLiteral(" Oxygen "));
    // A weight it cannot use keeps the dialog open with the reason and adds nothing.
    auto* weight = dialog->findChild<QLineEdit*>(QStringLiteral("cargo-weight"));
    for (const char* bad : {"", "abc", "-3", "0"}) {
        weight->setText(QString::fromLatin1(bad));
        dialog->findChild<QPushButton*>(QStringLiteral("cargo-save"))->click();
        UiTest::pump();
        EXPECT_TRUE(dialog->isVisible()) << bad;
        EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("cargo-weight-error"))->text().isEmpty()) << bad;
        EXPECT_TRUE(DutyCargo::cargoItems(cargoDutyOf(f)).isEmpty()) << bad;
    }
    // keyClicks adds to what the field holds, so the last refused text has to be cleared first.
    weight->clear();
    QTest::keyClicks(weight, QStringLiteral("12,5"));
    dialog->findChild<QPushButton*>(QStringLiteral("cargo-hold-rear"))->click();
    dialog->findChild<QPushButton*>(QStringLiteral("cargo-save"))->click();
    UiTest::pump(10);
    QList<CargoLine> pieces = DutyCargo::cargoItems(cargoDutyOf(f));
    ASSERT_EQ(pieces.size(), 1);
    EXPECT_EQ(pieces[0].desc, QStringLiteral("Oxygen"));
    EXPECT_EQ(pieces[0].kg, 12.5);
    EXPECT_EQ(pieces[0].hold, CargoHold::rear);

    const QDateTime at = f.now.toUTC();
    // The list of patches is worked out once, before the first is written. Computed again
    // afterwards it is empty, since the samples are now on the duty.
    for (const FieldChanges& c : CargoCardRules::samplePatches(cargoDutyOf(f), at)) f.repo.patch("duty", "d-1", c);
    EXPECT_TRUE(CargoCardRules::samplePatches(cargoDutyOf(f), at).isEmpty()) << "pressed twice, added once";
    // Patching a field with a null Json removes it. Only the luggage sample goes, so the next call
    // must offer that one again and not the whole set.
    for (const CargoLine& p : DutyCargo::cargoItems(cargoDutyOf(f)))
        if (p.desc == u"[Sample] Luggage") f.repo.patch("duty", "d-1", {{p.key, Json()}});
    const QList<FieldChanges> again = CargoCardRules::samplePatches(cargoDutyOf(f), at);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].begin()->second.as_object().at("desc"), Json("[Sample] Luggage"));
}

TEST(CargoCard, PresetsAreCopiedOnceAndAMoveIsNotUndone)
{
    MedicalFixture f;
    // The middle preset has no name. It is skipped, but the keys come from the position in this
    // list, so the mattress becomes cargo.preset-2 and not preset-1.
    f.repo.patch("activity", "a-1", {{"hemsEquipment", JsonArray{JsonObject{{"name", "Rescue bag"}, {"kg", 14}, {"hold", "front"}},
                                                                  JsonObject{{"name", ""}, {"kg", 3}},
                                                                  JsonObject{{"name", "Vacuum mattress"}, {"kg", 9}, {"hold", "rear"}}}}});
    CargoCard::applyPresets(f.repo, QStringLiteral("d-1"));
    // Called a second time before events are pumped, so both copies are requested while the flag
    // is not yet set.
    CargoCard::applyPresets(f.repo, QStringLiteral("d-1"));
    UiTest::pump();
    const SyncRecord* duty = f.repo.get(QStringLiteral("d-1"));
    EXPECT_TRUE(duty->flag("cargoPresetsApplied"));
    EXPECT_TRUE(duty->has("cargo.preset-0"));
    EXPECT_FALSE(duty->has("cargo.preset-1")) << "an unnamed preset keeps its index but gives no piece";
    EXPECT_TRUE(duty->has("cargo.preset-2"));

    // A copy scheduled before the flag landed finds it set and leaves the moved piece alone.
    f.repo.patch("duty", "d-1", {{"cargoPresetsApplied", Json()}});
    CargoCard::applyPresets(f.repo, QStringLiteral("d-1"));
    f.repo.patch("duty", "d-1", {{"cargoPresetsApplied", true}});
    // The order is the point here: the copy is requested, the flag is set, the piece is moved, and
    // only then does pump let the copy run. A copy that did not look at the flag again would put
    // preset-0 back in its hold.
    CargoCard::drop(f.repo, QStringLiteral("d-1"), QStringLiteral("cargo.preset-0"), QStringLiteral("s1"));
    UiTest::pump();
    EXPECT_EQ(DutyCargo::cargoItems(cargoDutyOf(f))[0].place, QStringLiteral("s1"));

    // The flag stays unset when the activity has no presets, so presets added to the activity
    // later can still reach the duty.
    f.repo.patch("activity", "a-1", {{"hemsEquipment", JsonArray{}}});
    f.repo.patch("duty", "d-2", {{"activityId", "a-1"}});
    CargoCard::applyPresets(f.repo, QStringLiteral("d-2"));
    UiTest::pump();
    EXPECT_FALSE(f.repo.get(QStringLiteral("d-2"))->has("cargoPresetsApplied")) << "nothing to copy writes nothing";
}

// Connects a real cabin view and cargo panel, holds a piece until its drag starts, and delivers
// the drop by hand to the chosen seat or bay.
TEST(CargoCard, APieceIsDraggedOntoASeatAndBackOntoTheRearBay)
{
    MedicalFixture f;
    f.repo.setUser(QStringLiteral("u-pil"));
    cargoPiece(f, QStringLiteral("cargo.a"), 14, "front");
    auto* host = new QWidget;
    auto* h = new QHBoxLayout(host);
    Repo* repo = &f.repo;
    auto* top = new HelicopterTopView(cargoCabin(), {.place = [](const QString& key) { return TopViewPlace{key}; },
                                                     .onCargoDrop = [repo](const QString& key, const QString& place) {
                                                         CargoCard::drop(*repo, QStringLiteral("d-1"), key, place);
                                                     }});
    h->addWidget(top);
    h->addWidget(new CargoPanel(f.repo, QStringLiteral("d-1"), cargoCabin()));
    f.stackWith(host);

    // The runner below reads this by reference, so changing it redirects the next drag without
    // installing a new runner.
    QString target = QStringLiteral("s1");
    // Stands in for the drag loop, which would otherwise wait for a real pointer. It sends the
    // enter and drop events with the drag's own data, so the view still has to recognise the
    // piece.
    HelicopterTopView::dragRunner(f.repo) = [&](QDrag* drag) {
        QWidget* seat = static_cast<QWidget*>(top->seat(target));
        const QPoint at = seat->rect().center();
        QDragEnterEvent enter(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(seat, &enter);
        // Qt delivers a drop only where the enter was accepted; events sent by hand skip that
        // rule, so it is checked here. A failing ASSERT leaves just this lambda, not the test.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::MoveAction, drag->mimeData(), Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(seat, &drop);
    };
    const auto holdAndDrag = [&] {
        // Fetched for every drag, because the row may be rebuilt after a move.
        auto* row = host->findChild<CargoPieceRow*>(QStringLiteral("cargo-cargo.a"));
        ASSERT_NE(row, nullptr);
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(10, 10));
        // A drag starts after the press has been held for holdMillis; the extra 60 ms lets the
        // timer fire.
        QTest::qWait(CargoPieceRow::holdMillis + 60);
        UiTest::pump(10);
    };
    holdAndDrag();
    EXPECT_EQ(DutyCargo::cargoItems(cargoDutyOf(f))[0].place, QStringLiteral("s1"));
    // One piece and no weight in either hold: the 14 kg have moved from the front hold to the
    // seat.
    EXPECT_EQ(CargoCardRules::summary(cargoDutyOf(f)), QStringLiteral("1 piece: front 0 kg, rear 0 kg"));
    EXPECT_TRUE(host->findChild<QLabel*>(QStringLiteral("cargo-piece-text"))->text().contains(QStringLiteral("Seat 1A")));
    target = QStringLiteral("bay.rear");
    holdAndDrag();
    const CargoLine back = DutyCargo::cargoItems(cargoDutyOf(f))[0];
    // Dropping on a bay clears the place and sets the hold, so a piece that began in front now
    // counts at the rear.
    EXPECT_FALSE(back.place);
    EXPECT_EQ(back.hold, CargoHold::rear);
    EXPECT_EQ(back.at, QStringLiteral("2024-05-01T08:00:00.000Z")) << "a move keeps the creation time";
    // The cabin view names the bays by their holds and draws the pieces of each hold in it.
    cargoPiece(f, QStringLiteral("cargo.b"), 5, "front");
    // The moved piece is in the rear and the new one in front, so both bays are filled while the
    // seat is empty again. The seat's label is its id, as placeLook is given no cabin.
    const struct {
        const char* place;
        const char* label;
        std::optional<QString> detail;
    } looks[] = {{"bay.rear", "Rear hold", QStringLiteral("Bag")}, {"bay.front", "Front hold", QStringLiteral("Bag")}, {"s1", "s1", std::nullopt}};
    for (const auto& l : looks) {
        const TopViewPlace look = CargoCard::placeLook(cargoDutyOf(f), QString::fromLatin1(l.place));
        EXPECT_EQ(look.label, QString::fromLatin1(l.label)) << l.place;
        EXPECT_EQ(look.detail, l.detail) << l.place;
        EXPECT_EQ(look.filled, l.detail.has_value()) << l.place;
    }
    CargoCard::drop(f.repo, QStringLiteral("d-1"), QStringLiteral("cargo.gone"), QStringLiteral("s1"));
    EXPECT_FALSE(f.repo.get(QStringLiteral("d-1"))->has("cargo.gone")) << "a removed piece is not brought back by a drop";
}

TEST(PreMissionsCard, OpenPreAlertsOfTheBase)
{
    MedicalFixture f;
    // With no pre-alerts there is no card at all, so the caller has to handle a null result.
    EXPECT_EQ(PreMissionsCard::build(f.repo, QStringLiteral("b-1")), nullptr);
    // The creator has no user record, so the line says "operation centre" instead of a name.
    f.repo.patch("preMission", "preMission:1", {{"baseId", "b-1"}, {"title", "Trauma"}, {"createdAt", "2024-05-01T08:05:00.000Z"},
                                                {"createdBy", "u-nobody"}});
    f.repo.patch("preMission", "preMission:2", {{"baseId", "b-1"}, {"title", "Burn"}, {"place", "Alba"}, {"createdBy", "u-hr"}});
    // The card is built without a parent, so the test owns it.
    std::unique_ptr<QWidget> card(PreMissionsCard::build(f.repo, QStringLiteral("b-1"), f.now));
    ASSERT_NE(card, nullptr);
    const QList<QLabel*> lines = card->findChildren<QLabel*>(QStringLiteral("pre-mission-lines"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]->text(), QStringLiteral("operation centre · 10:05 · waiting for the mission")) << "08:05 UTC on the company's clock";
    EXPECT_FALSE(lines[0]->property("threeLine").toBool());
    // A place adds a line of its own above the details, and threeLine is set to match. The missing
    // time leaves its spot between the dots empty.
    EXPECT_EQ(lines[1]->text(), QStringLiteral("Alba\nUgo Persone ·  · waiting for the mission")) << "no time: last, and blank";
    EXPECT_TRUE(lines[1]->property("threeLine").toBool());
}

TEST(MissionTake, OfferedOnlyWhereTheRulesAllow)
{
    MedicalFixture f;
    f.repo.patch("chatMessage", "chatMessage:m-1", {{"chatId", "region:n"}, {"kind", "mission"}, {"from", "u-oc"},
                                                    {"at", "2024-05-01T09:55:00.000Z"},
                                                    {"mission", JsonObject{{"baseId", "b-1"}, {"type", "Road accident"}}}});
    // Signs the user in before building a new screen. It returns the screen it just made, so
    // lookups do not reach the one stacked earlier.
    const auto tabFor = [&](const char* user) {
        f.repo.setUser(QString::fromLatin1(user));
        auto* screen = new MissionScreen(f.repo, [&f] { return f.now; });
        f.stackWith(screen);
        return screen;
    };
    MissionScreen* screen = tabFor("u-pil");
    ASSERT_NE(screen->findChild<QWidget*>(QStringLiteral("mission-entry-chatMessage:m-1")), nullptr) << "the waiting mission of the base";
    EXPECT_FALSE(screen->findChild<QPushButton*>(QStringLiteral("mission-accept"))->isEnabled())
        << "a duty without a helicopter may not take it";

    // The helicopter is what was missing: with the same user and mission, the button must now be
    // enabled.
    f.repo.patch("duty", "d-1", {{"helicopterId", "h-1"}});
    screen = tabFor("u-pil");
    auto* take = screen->findChild<QPushButton*>(QStringLiteral("mission-accept"));
    ASSERT_NE(take, nullptr);
    // click() does nothing on a disabled button, so a failure here is clearer than an untaken
    // mission below.
    ASSERT_TRUE(take->isEnabled());
    take->click();
    UiTest::pump(10);
    const ChatMessage m = *CommsLookups::chatMessage(f.repo, QStringLiteral("chatMessage:m-1"));
    EXPECT_EQ(m.takenByUser(), QStringLiteral("u-pil"));
    EXPECT_EQ(m.dutyId(), QStringLiteral("d-1"));
    // The button is looked up again rather than through take, since the screen may have rebuilt it
    // after the mission was taken.
    EXPECT_FALSE(screen->findChild<QPushButton*>(QStringLiteral("mission-accept"))->isEnabled());
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("mission-accepted")), nullptr);
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("pre-missions")), nullptr);
}

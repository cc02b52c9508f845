// The Duty tab's crew card, document tiles and legs as a person uses them: the acting role of
// a seat and of someone on board, adding someone on board and changing their function, a
// document opened in the form editor, and a leg opened and closed with who recorded it.
#include "forms/form_catalog.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/forms/form_editor.h"
#include "line/planned_links.h"
#include "ui/today/expected_flights.h"
#include "ui/today/today_screen.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/tap_area.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives the Duty tab through its named widgets and checks the result in the local repository. The
// base fixture supplies records and actions, the harness supplies the window and the screen stack,
// and the constructor here signs Anna in and starts her rostered duty. A test first adds the
// records it needs, then calls open(), taps or clicks, and lets events run before it looks again.
// Widgets and duties are fetched anew after a change, because the screen redraws from the
// repository.
struct TodayCrewLegsFixture : TodayFixture, UiTest::ScreenHarness {
    TodayScreen* screen = nullptr;
    QString dutyId;

    TodayCrewLegsFixture()
    {
        signIn("u-anna");
        // The roster entry and Anna's person record must already be in the repository, since both
        // lookups are dereferenced unchecked. The id returned here is what duty() reads by.
        dutyId = actions().startAssigned(Roster(*repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(repo, QStringLiteral("u-anna")));
    }
    // Opening is left to the tests, so that they can add flights, change the activity or sign in
    // as someone else before the screen is built.
    void open() { screen = show(new TodayScreen(repo, &prefs, clock()), 900, 1100); }
    // Each call reads the repository again, so a waiting loop that calls duty() sees a change as
    // soon as it is stored. A copy kept by the caller would not follow it.
    Duty duty() const { return *Lookups::duty(repo, dutyId); }
    // The visible widget of that name anywhere in the window.
    template <typename T = QWidget>
    T* waitVisible(const QString& name)
    {
        T* found = nullptr;
        UiTest::waitUntil([&] {
            // Cleared on each poll, so a widget found earlier and since hidden or deleted is not
            // returned.
            found = nullptr;
            // Several widgets can carry one name, for instance an old sheet beside a new one.
            // Hidden ones are skipped, and of several visible ones the last wins.
            for (T* w : window->findChildren<T*>(name))
                if (w->isVisible()) found = w;
            return found != nullptr;
        });
        return found;
    }
    void menuEntry(const QString& menu, const QString& text)
    {
        auto* button = find<QToolButton>(menu);
        ASSERT_TRUE(button) << menu.toStdString();
        // The action is triggered directly without popping the menu up, so no menu loop has to be
        // run. A text that matches no entry is reported as a failure.
        for (QAction* a : button->menu()->actions())
            if (a->text() == text) return a->trigger();
        ADD_FAILURE() << "no entry " << text.toStdString();
    }
    void answerText(const QString& text)
    {
        // A null name matches widgets of any name, so this finds whichever AskDialog is on show.
        // It suits dialogs with a single line edit, as the first one found is filled in.
        auto* ask = waitVisible<AskDialog>({});
        ASSERT_TRUE(ask);
        ask->findChild<QLineEdit*>()->setText(text);
        ask->actionButton()->click();
        UiTest::pump();
    }
};

QString todayCrewActing(const Duty& duty, const QString& person)
{
    // An absent field reads "(none)", which lets a test tell a cleared role from any stored one.
    // For Anna the field is "acting.u-anna".
    return duty.record().str("acting." + person).value_or(QStringLiteral("(none)"));
}

} // namespace

TEST(TodayCrewCard, ASeatAndSomeoneOnBoardActInAChosenRoleAndBackAgain)
{
    TodayCrewLegsFixture f;
    f.actions().addOther(f.duty(), CrewSlot{.userId = QStringLiteral("u-ben"), .function = QStringLiteral("Observer")});
    f.open();

    // The captain's seat: the sheet marks the seat's own role until another is chosen.
    f.menuEntry("seat-menu-commander", "Acts as...");
    auto* own = f.waitVisible<QPushButton>("acts-as-commander");
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->isChecked()) << "the seat's role is the current one";
    EXPECT_EQ(f.waitVisible<QPushButton>("acts-as-none")->text(), "Back to the seat (" + title(CrewRole::commander) + ")");
    f.waitVisible<QPushButton>("acts-as-copilot")->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return todayCrewActing(f.duty(), "u-anna") == "copilot"; }));

    // The events run first so that the card shows the stored role before its menu is looked up
    // again.
    UiTest::pump();
    f.menuEntry("seat-menu-commander", "Acts as...");
    ASSERT_TRUE(f.waitVisible<QPushButton>("acts-as-copilot")->isChecked()) << "the stored role is the current one now";
    f.waitVisible<QPushButton>("acts-as-none")->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return todayCrewActing(f.duty(), "u-anna") == "(none)"; }))
        << "back to the seat clears the field";

    // Someone on board: the last row makes them a passenger again.
    const QString key = f.duty().otherEntries().first().key;
    UiTest::pump();
    // The widgets of someone on board are named by the entry's key, while the acting role is
    // stored under the person's id. So the button is "acting-" plus the key, but the check reads
    // "acting.u-ben".
    auto* acts = f.find<QPushButton>("acting-" + key);
    ASSERT_TRUE(acts);
    EXPECT_EQ(acts->toolTip(), "Acts as...");
    acts->click();
    EXPECT_EQ(f.waitVisible<QPushButton>("acts-as-none")->text(), "Not acting as anybody (a passenger)");
    f.waitVisible<QPushButton>("acts-as-tcm")->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return todayCrewActing(f.duty(), "u-ben") == "tcm"; }));
    UiTest::pump();
    auto* row = f.find<QWidget>("other-" + key);
    ASSERT_TRUE(row);
    QStringList texts;
    // The texts of all labels in the row are joined, so the check does not depend on which label
    // carries the function and the role.
    for (QLabel* l : row->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.join('|').contains("Observer · acts as " + title(CrewRole::tcm))) << texts.join('|').toStdString();

    // Dismissing the sheet writes nothing.
    f.find<QPushButton>("acting-" + key)->click();
    auto* sheet = f.waitVisible<QWidget>("acts-as-sheet");
    ASSERT_TRUE(sheet);
    BottomSheet::of(sheet)->dismiss();
    UiTest::pump();
    EXPECT_EQ(todayCrewActing(f.duty(), "u-ben"), "tcm");
}

TEST(TodayCrewCard, SomeoneIsAddedOnBoardWithTheirFunctionWhichATapChanges)
{
    TodayCrewLegsFixture f;
    f.open();
    f.find<QPushButton>("add-other")->click();
    auto* ben = f.waitVisible<TapArea>("person-u-ben");
    ASSERT_TRUE(ben);
    // The signal is emitted directly, so the test depends neither on the row's position nor on it
    // being scrolled into view.
    Q_EMIT ben->tapped();
    auto* ask = f.waitVisible<AskDialog>({});
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->windowTitle(), "Function on board");
    EXPECT_EQ(ask->findChild<QLineEdit*>()->text(), "Passenger");
    ask->findChild<QLineEdit*>()->setText("   ");
    ask->actionButton()->click();
    // The entry is stored after the dialog closes. Waiting for a size of one also makes the
    // first() below valid.
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.duty().otherEntries().size() == 1; }));
    OtherEntry entry = f.duty().otherEntries().first();
    EXPECT_EQ(entry.slot.userId, "u-ben");
    EXPECT_EQ(entry.slot.function, "Passenger") << "a blank function reads Passenger";

    UiTest::pump();
    auto* row = f.find<TapArea>("other-" + entry.key);
    ASSERT_TRUE(row);
    Q_EMIT row->tapped();
    f.answerText("  Doctor ");
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.duty().otherEntries().first().slot.function == "Doctor"; }));
    // A tap changes the existing entry. A second entry for Ben would make this two.
    EXPECT_EQ(f.duty().otherEntries().size(), 1);

    // Where they travel shows only once a boarding set names them.
    const auto rowText = [&] {
        // The row is looked up on every call, since a change to the duty can replace it. With no
        // row the text is empty, and the waiting loop simply tries again.
        QStringList texts;
        if (auto* r = f.find<QWidget>("other-" + entry.key))
            for (QLabel* l : r->findChildren<QLabel*>()) texts << l->text();
        return texts.join('|');
    };
    UiTest::pump();
    EXPECT_FALSE(rowText().contains("flight")) << rowText().toStdString();
    // The boarding set names its members by entry key, not by user id. Its "flight:2" is what the
    // row turns into "embarks on flight 2".
    f.repo.patch("duty", f.dutyId,
                 {{"board.s1", JsonObject{{"kind", "embark"}, {"legId", "flight:2"}, {"members", ::toJson(QStringList{entry.key})},
                                          {"at", "2024-05-01T08:00:00.000Z"}}}});
    ASSERT_TRUE(UiTest::waitUntil([&] { return rowText().contains("Doctor · "); }));
    EXPECT_TRUE(rowText().endsWith(" · embarks on flight 2")) << rowText().toStdString();
}

TEST(TodayDocuments, ADocumentWithARecordOpensInTheFormEditorAndAnAddedLegDocumentToo)
{
    TodayCrewLegsFixture f;
    // The new flight is itself the flight plan's record, so its id is the form id expected in the
    // editor. It is created before open() so that the tile finds a record.
    const QString flightId = f.actions().newFlight(f.duty());
    f.open();
    auto* tile = f.find<TapArea>("doc-ofp");
    ASSERT_TRUE(tile) << "the flight plan has its record";
    Q_EMIT tile->tapped();
    UiTest::pump();
    // The tab is the first screen on the stack and the editor the second. Each pop brings the
    // depth back to one for the next check.
    ASSERT_EQ(f.stack->depth(), 2);
    auto* editor = qobject_cast<FormEditorScreen*>(f.stack->top());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->formId(), flightId);
    f.stack->pop();
    UiTest::pump();

    // The loadsheet is per leg: adding one adds a leg to the last flight and opens its form.
    auto* menu = f.find<QToolButton>("doc-menu-loadsheet");
    ASSERT_TRUE(menu);
    QAction* add = menu->menu()->actions().first();
    EXPECT_EQ(add->text(), "Add a document to the list");
    add->trigger();
    UiTest::pump();
    const QList<Leg> legs = Lookups::legsOf(f.repo, flightId);
    // newFlight already made one leg and the menu entry adds another, so 1 + 1 = 2. The form
    // opened must belong to the last leg, the one just added.
    ASSERT_EQ(legs.size(), 2);
    ASSERT_EQ(f.stack->depth(), 2);
    EXPECT_EQ(qobject_cast<FormEditorScreen*>(f.stack->top())->formId(), Ids::scopedForm("loadsheet", legs.last().id()));
}

// The technical log of the day and the loadsheet of a leg have no record until someone writes in
// them: their tiles still open them, and opening writes nothing.
TEST(TodayDocuments, ADocumentNotStartedYetOpensInTheFormEditorWithoutWritingIt)
{
    TodayCrewLegsFixture f;
    // The activity gets "atl" in its list of forms before the screen is built, so that the
    // technical log has a tile to tap.
    f.repo.patch("activity", "a-1", {{"forms", JsonArray{"ofp", "loadsheet", "atl"}}});
    const QString flightId = f.actions().newFlight(f.duty());
    const QString legId = Lookups::legsOf(f.repo, flightId).first().id();
    f.open();
    struct Case {
        const char* tile;
        QString formId;
    };
    // The two cases differ in what the form id hangs on: the technical log belongs to the duty,
    // the loadsheet to a single leg.
    const Case cases[] = {
        {"doc-atl", Ids::scopedForm("atl", f.dutyId)},
        {"doc-loadsheet", Ids::scopedForm("loadsheet", legId)},
    };
    for (const Case& c : cases) {
        // Checked before the tap as well, otherwise the null result after it would not show that
        // opening left the repository alone.
        ASSERT_EQ(f.repo.get(c.formId), nullptr) << c.tile << " has no record yet";
        auto* tile = f.find<TapArea>(c.tile);
        ASSERT_TRUE(tile) << c.tile << " can be tapped";
        Q_EMIT tile->tapped();
        UiTest::pump();
        ASSERT_EQ(f.stack->depth(), 2) << c.tile;
        auto* editor = qobject_cast<FormEditorScreen*>(f.stack->top());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->formId(), c.formId);
        EXPECT_EQ(f.repo.get(c.formId), nullptr) << "opening " << c.tile << " writes nothing";
        f.stack->pop();
        UiTest::pump();
    }
}

TEST(TodayFlights, TheLastLegIsOpenAtFirstAHeaderTapTogglesItAndTheRecordersAreNamedOnce)
{
    TodayCrewLegsFixture f;
    const QString flightId = f.actions().newFlight(f.duty());
    const QString second = f.actions().addLeg(f.duty(), flightId);
    const QString first = Lookups::legsOf(f.repo, flightId).first().id();
    // One flight recorded on two devices of Anna's and one of Ben's, chained within minutes.
    const auto log = [&](const QString& id, const QString& by, const char* from, const char* to) {
        f.repo.patch("flightLog", id, {{"recordedBy", toJson(by)}, {"helicopterId", "h-1"}, {"t.takeoff", from}, {"t.landing", to}});
    };
    // The three recordings overlap almost entirely: 07:00 to 07:40, 07:01 to 07:41 and 07:02 to
    // 07:39. They therefore count as one flight, and Anna is named once although two of them are
    // hers.
    log("log-1", "u-anna", "2024-05-01T07:00:00.000Z", "2024-05-01T07:40:00.000Z");
    log("log-2", "u-anna", "2024-05-01T07:01:00.000Z", "2024-05-01T07:41:00.000Z");
    log("log-3", "u-ben", "2024-05-01T07:02:00.000Z", "2024-05-01T07:39:00.000Z");
    // Only log-1 is linked to the leg. Ben's name can reach the label only through the chain of
    // overlapping recordings.
    f.repo.patch("leg", first, {{"flightLogId", "log-1"}});
    f.open();

    const auto isOpen = [&](const QString& leg) {
        // A leg counts as closed both when its details were never built and when they were built
        // and hidden again. isHidden() looks at the widget's own state, so a hidden parent does
        // not change the answer.
        auto* details = f.maybe<QWidget>("flight-leg-details-" + leg);
        return details && !details->isHidden();
    };
    EXPECT_FALSE(isOpen(first));
    EXPECT_TRUE(isOpen(second)) << "a new card shows the duty's last leg open";
    auto* sources = f.find<QLabel>("flight-sources-" + first);
    ASSERT_TRUE(sources);
    EXPECT_EQ(sources->text(), "from Anna Rossi, Ben Verdi");
    EXPECT_FALSE(f.maybe<QLabel>("flight-sources-" + second)) << "a leg without a recording names nobody";
    EXPECT_TRUE(f.find<QPushButton>("merge-previous-" + second)) << "every leg but the first merges with the one before";
    EXPECT_FALSE(f.maybe<QPushButton>("merge-previous-" + first));

    EXPECT_FALSE(f.maybe<QWidget>("flight-leg-details-" + first)) << "a closed leg builds its details when first opened";
    Q_EMIT f.find<TapArea>("flight-leg-header-" + first)->tapped();
    EXPECT_TRUE(isOpen(first));
    EXPECT_TRUE(f.find<QPushButton>("flight-open-plan-" + first)) << "opened, the leg shows the way into its plan";
    EXPECT_FALSE(isOpen(second)) << "one leg open at a time";
    // The second tap closes the first leg without opening the other again, so having no leg open
    // is a valid state.
    Q_EMIT f.find<TapArea>("flight-leg-header-" + first)->tapped();
    EXPECT_FALSE(isOpen(first));
    EXPECT_FALSE(isOpen(second));

    // Closed stays closed when a leg arrives; "New flight" opens the leg it adds.
    f.actions().addLeg(f.duty(), flightId);
    UiTest::pump();
    for (const Leg& l : Lookups::legsOf(f.repo, flightId)) EXPECT_FALSE(isOpen(l.id())) << l.id().toStdString();
    f.find<QPushButton>("new-flight")->click();
    UiTest::pump();
    // The button adds its leg to the flight that already exists, so the legs are read again and
    // the last one is the new one.
    EXPECT_TRUE(isOpen(Lookups::legsOf(f.repo, flightId).last().id()));

    auto* plan = f.find<QPushButton>("flight-open-plan-" + Lookups::legsOf(f.repo, flightId).last().id());
    ASSERT_TRUE(plan);
    plan->click();
    UiTest::pump();
    ASSERT_EQ(f.stack->depth(), 2);
    // The plan belongs to the whole flight, so the button on any leg opens the form with the
    // flight's id and not one scoped to the leg.
    EXPECT_EQ(qobject_cast<FormEditorScreen*>(f.stack->top())->formId(), flightId);
}

namespace {

JsonObject todayPlanPoint(const char* name, double lat, double lon) { return JsonObject{{"lat", lat}, {"lon", lon}, {"name", name}}; }

// Adds two taskings for the same helicopter, at 08:00 and 13:00 UTC, and one flight with a single
// leg. With two expected flights and one leg, linking the leg to one always leaves the other
// waiting.
struct TodayPlannedFixture : TodayCrewLegsFixture {
    QString flightId, legId;
    TodayPlannedFixture()
    {
        for (const auto& [id, at] : {std::pair{"tasking:a", "2024-05-01T08:00:00.000Z"}, std::pair{"tasking:b", "2024-05-01T13:00:00.000Z"}})
            repo.patch("tasking", id,
                       {{"helicopterId", "h-1"}, {"plannedAt", at}, {"sentAt", "2024-04-30T18:00:00.000Z"},
                        {"points", JsonArray{todayPlanPoint("Base", 46.5, 11.3), todayPlanPoint("Hut", 46.8, 11.6)}}});
        flightId = actions().newFlight(duty());
        legId = Lookups::legsOf(repo, flightId).first().id();
    }
    // The blocks and links are worked out anew from the stored duty, and a block carries the id of
    // its tasking. An empty list means either that nothing is linked or that no such block exists.
    QStringList linked(const QString& block)
    {
        for (const PlannedBlock& b : PlannedLinks::blocks(repo, duty()))
            if (b.id == block) return PlannedLinks::legsOf(repo, duty(), b);
        return {};
    }
    ExpectedBoxes::LegDropTarget* target(const QString& name) { return find<ExpectedBoxes::LegDropTarget>(name); }
};

} // namespace

TEST(TodayFlights, ALegIsDraggedOntoAnExpectedFlightFreedAgainAndAnExpectedFlightIsSuspended)
{
    TodayPlannedFixture f;
    f.open();
    UiTest::pump(10); // the automatic links are written after the first frame
    ASSERT_EQ(PlannedLinks::blocks(f.repo, f.duty()).size(), 2);
    ASSERT_TRUE(f.find("drag-leg-" + f.legId)) << "with planned flights the frame can be dragged";
    auto* notPlanned = f.target("drop-no-expected");
    ASSERT_TRUE(notPlanned);
    EXPECT_TRUE(notPlanned->isHidden()) << "shown only while a linked leg is dragged";

    // Onto the afternoon's tasking, from wherever the leg was linked.
    auto* afternoon = f.target("expected-target-tasking:b");
    ASSERT_TRUE(afternoon);
    // The drop is called directly instead of simulating a mouse drag. Its result says whether the
    // target took the leg.
    ASSERT_TRUE(afternoon->dropLeg(f.legId));
    UiTest::pump(10);
    EXPECT_EQ(f.linked("tasking:b"), QStringList{f.legId});
    // A leg flies one expected flight at a time, so dropping it on the afternoon's block also
    // takes it off the morning's.
    EXPECT_TRUE(f.linked("tasking:a").isEmpty());
    auto* frame = f.find("flight-frame-" + f.legId);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->findChild<QWidget*>("expected-tasking:b")) << "the expected box sits above the leg that flies it";
    EXPECT_TRUE(f.find("planned-waiting-tasking:a")) << "the morning's tasking waits for a flight";
    // The target is looked up again because the boxes may have been rebuilt after the drop.
    EXPECT_FALSE(f.target("expected-target-tasking:b")->acceptsLeg(f.legId)) << "not again onto the block it flies";

    // Freed: a flight that was not planned.
    ASSERT_TRUE(f.target("drop-no-expected")->dropLeg(f.legId));
    UiTest::pump(10);
    EXPECT_TRUE(f.linked("tasking:b").isEmpty());
    EXPECT_TRUE(f.find("planned-waiting-tasking:b"));

    // The captain suspends the morning's tasking for the weather.
    auto* settings = f.find<QToolButton>("expected-settings-tasking:a");
    ASSERT_TRUE(settings);
    settings->click();
    auto* dialog = f.waitVisible<AskDialog>("plan-decision");
    ASSERT_TRUE(dialog);
    auto* reason = dialog->findChild<QWidget*>("plan-reason");
    // isVisibleTo asks whether the field would show inside the dialog, whatever the state of the
    // window around it.
    EXPECT_FALSE(reason->isVisibleTo(dialog)) << "no reason while it is to be flown";
    dialog->findChild<QAbstractButton*>("plan-suspend")->click();
    EXPECT_TRUE(reason->isVisibleTo(dialog));
    auto* box = dialog->findChild<QComboBox*>("plan-reason");
    // The entry is picked by its stored key and not by its label, so the test does not depend on
    // the wording of the list.
    box->setCurrentIndex(box->findData(key(NoticeReason::weather)));
    dialog->findChild<QLineEdit*>("plan-note")->setText("Fog in the valley");
    dialog->findChild<QPushButton*>("plan-save")->click();
    // The decision is written after the dialog closes, and the status stays empty until then. The
    // wait must succeed before the value is dereferenced below.
    ASSERT_TRUE(UiTest::waitUntil([&] { return PlannedLinks::statusOf(f.duty(), "tasking:a").has_value(); }));
    const PlanStatus status = *PlannedLinks::statusOf(f.duty(), "tasking:a");
    EXPECT_EQ(status.status, PlanDecision::suspended);
    EXPECT_EQ(status.reason, NoticeReason::weather);
    EXPECT_EQ(status.note, "Fog in the valley");
    // The decision records the person's display name, not the id "u-anna".
    EXPECT_EQ(status.by, "Anna Rossi");
    UiTest::pump(10);
    auto* head = f.find<QLabel>("expected-head-tasking:a");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->text(), "EXPECTED · SUSPENDED");
    auto* waitingText = f.find("planned-waiting-tasking:a");
    ASSERT_TRUE(waitingText);
    QStringList texts;
    for (QLabel* l : waitingText->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("Suspended: not linked to a flight until it is set to be flown again."));
}

TEST(TodayFlights, SomeoneNotOnTheDutyCannotDecideButTheBoxesStillTakeALeg)
{
    TodayPlannedFixture f;
    // Ben signs in after the constructor has started the duty for Anna, so he looks at a duty on
    // which he has no seat.
    f.signIn("u-ben");
    f.open();
    UiTest::pump(10);
    EXPECT_FALSE(f.maybe("expected-settings-tasking:a"));
    EXPECT_FALSE(f.maybe("expected-settings-tasking:b"));
    auto* afternoon = f.target("expected-target-tasking:b");
    ASSERT_TRUE(afternoon);
    afternoon->dropLeg(f.legId);
    UiTest::pump(10);
    EXPECT_EQ(f.linked("tasking:b"), QStringList{f.legId}) << "the crew's rights decide nothing about links";
}

TEST(TodaySelectors, AnExtraDutyIsAddedForTheDayAndChosenAtOnceOnlyByThoseWhoManageBases)
{
    {
        // The inner block destroys this fixture, with its window and repository, before the second
        // one is built for another person.
        TodayCrewLegsFixture f; // Anna, a pilot, manages no base
        f.open();
        EXPECT_FALSE(f.maybe("add-extra-duty"));
    }
    TodayCrewLegsFixture f;
    f.signIn("u-cora");
    f.open();
    auto* add = f.find<QPushButton>("add-extra-duty");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->toolTip(), "A duty besides day and night: training, ferry flight, split shift...");
    add->click();
    auto* dialog = f.waitVisible<AskDialog>("extra-duty-dialog");
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit*>("extra-duty-name")->setText("Ferry flight");
    dialog->findChild<QLineEdit*>("extra-duty-start")->setText("10:00");
    dialog->findChild<QLineEdit*>("extra-duty-end")->setText("13:00");
    dialog->actionButton()->click();
    // The preference holds the id of the roster record created for the extra duty. It is both the
    // sign that saving is finished and the key for reading the record back.
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.prefs.missionExtra().has_value(); }));
    const SyncRecord* roster = f.repo.get(*f.prefs.missionExtra());
    ASSERT_TRUE(roster);
    EXPECT_EQ(roster->str("date"), "2024-05-01");
    EXPECT_EQ(roster->str("activityId"), "a-1");
    UiTest::pump(10);
    // Without a selected extra duty the left side is an empty string, which fails the comparison
    // instead of dereferencing nothing.
    EXPECT_EQ(f.screen->choice().selectedExtra ? f.screen->choice().selectedExtra->id() : QString(), *f.prefs.missionExtra())
        << "the new extra duty is the one shown";
}

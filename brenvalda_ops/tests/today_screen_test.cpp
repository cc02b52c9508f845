// The Duty tab as a person uses it: what it shows for whom, starting, finishing and
// reopening a duty, the off-duty frame, and a picture of each look.
#include "duty/duty_tasks.h"
#include "duty/generic_mission.h"
#include "duty/preset_route.h"
#include "flight/crew_weight.h"
#include "forms/form_catalog.h"
#include "forms/form_context.h"
#include "model/lookups.h"
#include "model/settings.h"
#include "support/screen_harness.h"
#include "today_fixture.h"
#include "ui/widgets/signature_canvas.h"
#include "ui/shell/shell_view.h"
#include "ui/documents/day_view.h"
#include "ui/theme/display_theme.h"
#include "ui/theme/hud.h"
#include "ui/theme/screen_colours.h"
#include "ui/today/off_duty_frame.h"
#include "ui/today/today_choice.h"
#include "ui/today/generic_missions.h"
#include "ui/today/today_screen.h"
#include "util/dates.h"
#include "ui/shared/fleet/configuration_window.h"
#include "ui/widgets/dialogs.h"
#include "ui/shared/fleet/helicopter_picture_viewer.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/todo_tile.h"

#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Drives the Duty tab through its widgets: a test prepares records in the store, signs a person
// in, opens the tab, clicks parts by object name and then checks both the page and the stored
// records. The store is shared by the tab and the test's own DutyActions, so a change made behind
// the tab has to reach the page once events are pumped. The sign-in comes before open() because
// what is offered depends on the person. Some tests move the fixture's clock or the display theme,
// and the theme outlives the test that sets it.
struct TodayScreenFixture : TodayFixture, UiTest::ScreenHarness {
    using TodayFixture::TodayFixture;
    TodayScreen* screen = nullptr;

    // The clock reads the fixture's time at each call, so a test can move it under an open tab. A
    // second open() builds a new tab, and screen then points to that one.
    void open(int width = 900) { screen = show(new TodayScreen(repo, &prefs, clock()), width, 1100); }
    // Answers the open confirmation.
    void confirmDialog()
    {
        AskDialog* dialog = nullptr;
        // The dialog may be a window of its own or a child of the test window, so both places are
        // searched until one turns up. A failed wait ends only this helper; the calling test goes
        // on.
        ASSERT_TRUE(UiTest::waitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<AskDialog*>(w); d && d->isVisible()) dialog = d;
            if (!dialog) dialog = window->findChild<AskDialog*>();
            return dialog != nullptr;
        }));
        dialog->actionButton()->click();
        UiTest::pump();
    }
};

} // namespace

TEST(TodayScreen, APilotStartsTheAssignedDutyAndFinishesAndReopensIt)
{
    TodayScreenFixture f;
    f.signIn("u-anna");
    f.open();
    ASSERT_TRUE(f.has("assigned-roster:a-1:2024-05-01:day")) << "the assigned-duty card";
    EXPECT_FALSE(f.screen->frame()->isOn());

    f.click("assigned-start-roster:a-1:2024-05-01:day");
    // The duty takes its id from the roster's activity, date and shift, so
    // roster:a-1:2024-05-01:day leads to duty:a-1:2024-05-01:day.
    const auto duty = Lookups::duty(f.repo, QStringLiteral("duty:a-1:2024-05-01:day"));
    ASSERT_TRUE(duty);
    EXPECT_EQ(duty->slot(CrewRole::commander)->userId, "u-anna");
    EXPECT_TRUE(f.has("duty-card"));
    EXPECT_TRUE(f.has("flights-card"));
    EXPECT_TRUE(f.has("duty-documents"));
    EXPECT_FALSE(f.has("assigned-roster:a-1:2024-05-01:day")) << "started: no card offers it any more";
    EXPECT_EQ(f.find<CollapsibleSection>("duty-card")->title(), "Crew and helicopter");

    // A leg from "New flight" gives the commander a loadsheet to sign.
    f.click("new-flight");
    ASSERT_EQ(Lookups::legsOfDuty(f.repo, duty->id()).size(), 1);
    const QString legId = Lookups::legsOfDuty(f.repo, duty->id()).first().id();
    EXPECT_TRUE(f.has("flight-frame-" + legId));
    auto* tile = f.find("todo-form:loadsheet:" + legId);
    ASSERT_TRUE(tile) << "the loadsheet waits for the commander's signature";
    // Her profile keeps a signature: the tile signs with it at once.
    f.repo.patch("user", "u-anna", {{"signature", "blob-sig-anna"}});
    QTest::mouseClick(tile, Qt::LeftButton);
    // The form may have no record before its first write, so a missing record counts as not signed
    // yet.
    ASSERT_TRUE(UiTest::waitUntil([&] {
        const SyncRecord* s = f.repo.get("form:loadsheet:" + legId);
        return s && s->has("sig.pic_sig");
    })) << "the tile does not sign";
    const SyncRecord* sheet = f.repo.get("form:loadsheet:" + legId);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(SignatureMark::fromJson(sheet->field("sig.pic_sig")->v)->userId, "u-anna");
    EXPECT_EQ(sheet->str("formType"), "loadsheet") << "the first write scopes the form";
    // The tile is looked up again, because the signature changes the store and the earlier widget
    // may have been replaced.
    auto* left = f.find<TodoTile>("todo-form:loadsheet:" + legId);
    ASSERT_TRUE(left) << "the commander still completes the sheet";
    EXPECT_EQ(left->icon(), "note") << "signed: nothing left to sign";

    // Another shift is not the current duty: the frame shows.
    f.click("shift-night");
    EXPECT_TRUE(f.screen->frame()->isOn());
    EXPECT_TRUE(f.has("duty-start"));
    f.click("current-duty");
    EXPECT_FALSE(f.screen->frame()->isOn());

    f.click("finish-duty");
    // Finishing asks first; without this answer the duty would stay open.
    f.confirmDialog();
    // The field holds the person's name as text, not the user id.
    EXPECT_EQ(Lookups::duty(f.repo, duty->id())->finishedBy(), "Anna Rossi");
    ASSERT_TRUE(f.has("duty-finished"));
    f.click("reopen-finished-duty");
    EXPECT_FALSE(Lookups::duty(f.repo, duty->id())->isFinished());
    EXPECT_TRUE(f.has("duty-card"));
}

TEST(TodayScreen, WhatEachPersonIsOfferedFollowsTheirRights)
{
    {
        TodayScreenFixture f;
        f.signIn("u-olga");
        f.open();
        EXPECT_TRUE(f.has("office-overview")) << "office staff see the overview";
        EXPECT_FALSE(f.has("assigned-duty"));
        ASSERT_TRUE(f.has("duty-start"));
        EXPECT_FALSE(f.has("start-duty")) << "no Start duty for who does no crew work";
    }
    {
        // A pilot who is not on the duty: no Finish duty, no taking seats already taken.
        TodayScreenFixture f;
        f.signIn("u-anna");
        // Anna starts the duty before Ben signs in, so he opens the tab on a running duty whose
        // captain's seat is taken.
        f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")),
                                  *Lookups::person(f.repo, QStringLiteral("u-anna")));
        f.signIn("u-ben");
        f.open();
        ASSERT_TRUE(f.has("duty-card"));
        EXPECT_FALSE(f.has("finish-duty"));
        EXPECT_FALSE(f.has("take-seat-commander")) << "the captain's seat is Anna's";
        EXPECT_FALSE(f.has("sign-tick-everyone")) << "no test gesture while the setting is off";
    }
    {
        // With the setting on, the gesture is offered only to a creator on a duty of sample people.
        TodayScreenFixture f;
        // Setting, creator and sample crew must all hold. The block changes one at a time: first a
        // pilot looks, then a creator, then the crew stops being sample people.
        f.repo.patch("settings", "settings", {{"gsSignAllGesture", true}});
        f.repo.patch("user", "u-anna", {{"sample", true}});
        f.signIn("u-anna");
        f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
        f.open();
        EXPECT_FALSE(f.has("sign-tick-everyone")) << "a pilot";
        f.signIn("u-cora");
        // The person changes under an open tab, so the page is rebuilt by hand before its offers
        // are read again.
        f.screen->rebuild();
        EXPECT_TRUE(f.has("sign-tick-everyone")) << "a creator on a sample duty";
        f.repo.patch("user", "u-anna", {{"sample", false}});
        f.screen->rebuild();
        EXPECT_FALSE(f.has("sign-tick-everyone")) << "a real person on the duty";
    }
}

TEST(TodayScreen, TheTestGestureTicksAndMarksForOthersWithoutSigningForThem)
{
    TodayScreenFixture f;
    f.repo.patch("settings", "settings", {{"gsSignAllGesture", true}});
    f.repo.patch("user", "u-anna", {{"sample", true}});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    // The leg brings the loadsheet that the commander has to sign, which gives the gesture
    // something to mark.
    const QString legId = f.actions().addFlightLeg(*Lookups::duty(f.repo, dutyId));
    f.signIn("u-cora");
    f.open();
    f.click("sign-tick-everyone");
    f.confirmDialog();
    const SyncRecord* sheet = f.repo.get("form:loadsheet:" + legId);
    ASSERT_TRUE(sheet);
    const Json mark = sheet->field("sig.pic_sig")->v;
    // The mark sits in the captain's signature field but names the creator who set it on another's
    // behalf.
    EXPECT_EQ(SignatureMark::fromJson(mark)->onBehalfBy, "u-cora");
    EXPECT_TRUE(isTestMark(mark));
    const auto ctx = formContext(f.repo, "form:loadsheet:" + legId);
    ASSERT_TRUE(ctx);
    // The form's context does not take a test mark for a signature, although the field is filled.
    EXPECT_FALSE(ctx->signature("pic_sig")) << "not Anna's signature";
    // Both of Anna's signatures on this loadsheet stay pending, so the gesture has not used up
    // either.
    EXPECT_EQ(ctx->pendingSignaturesFor("u-anna").size(), 2) << "Anna still signs herself";
}

TEST(TodayScreen, TheChoiceFollowsTheCurrentDutyAndFramesEverythingElse)
{
    // An empty dutyDate means that no duty is stored, and dutyShift then plays no part. choose
    // makes the person's picks; shownDay and frame are the expected outcome.
    struct Case {
        const char* name;
        QTime at;
        QString dutyDate;
        Shift dutyShift;
        std::function<void(UiPrefs&)> choose;
        QString shownDay;
        bool frame;
    } cases[] = {
        {"no duty, no day picked", QTime(10, 0), {}, Shift::day, [](UiPrefs&) {}, "2024-05-01", false},
        {"no duty, today picked by hand", QTime(10, 0), {}, Shift::day, [](UiPrefs& p) { p.setMissionDate(QDate(2024, 5, 1)); }, "2024-05-01", true},
        {"on the current duty", QTime(10, 0), "2024-05-01", Shift::day, [](UiPrefs& p) { p.setMissionShift(Shift::day); }, "2024-05-01", false},
        {"the other shift", QTime(10, 0), "2024-05-01", Shift::day, [](UiPrefs& p) { p.setMissionShift(Shift::night); }, "2024-05-01", true},
        {"another day", QTime(10, 0), "2024-05-01", Shift::day,
         [](UiPrefs& p) { p.setMissionShift(Shift::day); p.setMissionDate(QDate(2024, 4, 30)); }, "2024-04-30", true},
        {"02:00 in last night's duty", QTime(2, 0), "2024-04-30", Shift::night, [](UiPrefs& p) { p.setMissionShift(Shift::night); }, "2024-04-30", false},
    };
    for (const Case& c : cases) {
        // A new store for each case, so that picks and duties of one row do not reach the next.
        TodayFixture f(QDateTime(QDate(2024, 5, 1), c.at));
        f.signIn("u-anna");
        // Written straight to the store so that a row can set any date and shift. Anna in the
        // commander's seat makes it her current duty.
        if (!c.dutyDate.isEmpty())
            f.repo.patch("duty", "duty:a-1:" + c.dutyDate + ":" + key(c.dutyShift),
                         {{"activityId", "a-1"}, {"date", toJson(c.dutyDate)}, {"shift", toJson(key(c.dutyShift))},
                          {"crew.commander", JsonObject{{"userId", "u-anna"}}}});
        // The picks are made once the duty is stored and before the choice is worked out, as the
        // choice weighs one against the other.
        c.choose(f.prefs);
        const TodayChoice choice = TodayChoice::of(f.repo, f.prefs, f.now);
        EXPECT_EQ(choice.shownDay, c.shownDay) << c.name;
        // With a current duty, a different day or shift sets the frame. Without one, a day picked
        // by hand sets it even when that day is today, as the first two rows show.
        EXPECT_EQ(choice.offCurrent, c.frame) << c.name;
    }
    // At 02:00 the duty day is still yesterday's (the day starts at 08).
    TodayFixture night(QDateTime(QDate(2024, 5, 1), QTime(2, 0)));
    EXPECT_EQ(TodayChoice::of(night.repo, night.prefs, night.now).dutyDay, "2024-04-30");
}

// Before the day's start hour the duty day is yesterday's, with nothing assigned; the shown day
// is today's, on whose roster the person is: the page never says both.
TEST(TodayScreen, APersonOnTheShownDaysRosterIsNotToldNoDutyIsAssigned)
{
    for (const bool running : {false, true}) {
        // 07:00 is before the start hour of 8, so the duty day is 30 April while the calendar day
        // is 1 May.
        TodayScreenFixture f(QDateTime(QDate(2024, 5, 1), QTime(7, 0), localZone()));
        f.signIn("u-anna");
        // Run once with only the roster and once with the duty already started; the message must
        // stay away in both.
        if (running)
            f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, "u-anna"));
        f.open();
        const TodayChoice choice = TodayChoice::of(f.repo, f.prefs, f.now);
        // Makes sure the two days really differ here; if they were the same, the missing message
        // would prove nothing.
        ASSERT_EQ(choice.dutyDay, "2024-04-30");
        ASSERT_TRUE(choice.rostered) << "the choice above carries the roster's tick";
        EXPECT_FALSE(f.has("start-assigned-none")) << "running: " << running;
    }
    // Rostered on neither day, the person is told.
    TodayScreenFixture f(QDateTime(QDate(2024, 5, 1), QTime(7, 0), localZone()));
    // Ben has the same role and the same hour as Anna but no roster entry, which leaves the roster
    // as the only difference.
    f.signIn("u-ben");
    f.open();
    EXPECT_TRUE(f.has("start-assigned-none"));
}

// Tab goes down the page as it reads: the date row and the choices above the open duty come
// before its crew alarm, also once the page built its parts again after a change of the store.
TEST(TodayScreen, TabGoesDownThePageAndReachesTheCrewAlarmAfterTheChoicesAboveIt)
{
    TodayScreenFixture f;
    f.signIn("u-anna");
    const QString dutyId =
        f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, "u-anna"));
    // Ben on the crew too: the alarm has someone to alert.
    f.repo.patch("duty", dutyId, {{"crew.copilot", JsonObject{{"userId", "u-ben"}}}});
    f.open();
    // Lists by name the widgets Tab would stop at, in order. Hidden, disabled and unnamed ones are
    // skipped, as are those that do not take focus by Tab.
    const auto stops = [&] {
        QStringList names;
        QWidget* start = f.screen;
        // Qt's focus chain is a ring, so the walk ends when it is back at the tab itself.
        for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain())
            if (f.screen->isAncestorOf(w) && w->isVisibleTo(f.screen) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                !w->objectName().isEmpty())
                names << w->objectName();
        return names;
    };
    const auto check = [&](const char* when) {
        const QStringList order = stops();
        const qsizetype alarm = order.indexOf("crew-alarm-send");
        ASSERT_GE(alarm, 0) << when << ": " << order.join(' ').toStdString();
        // Both names have to be found before their places are compared: indexOf gives -1 for a
        // missing one, which would pass as lying before the alarm.
        for (const char* above : {"current-duty", "mission-activity"}) {
            const qsizetype at = order.indexOf(above);
            ASSERT_GE(at, 0) << when << ": " << above;
            EXPECT_LT(at, alarm) << when << ": " << above << " comes after the alarm: " << order.join(' ').toStdString();
        }
    };
    check("opened");
    // The day changes in the store: the parts above build again.
    f.repo.patch("roster", "roster:a-1:2024-05-01:night", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "night"}});
    f.repo.patch("user", "u-anna", {{"lastName", "Rossini"}});
    UiTest::pump();
    check("after the store changed");
}

TEST(TodayScreenshot, EachLookOfTheOpenDutyIsSaved)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // The theme is set before the tab is built, so that the widgets take their colours from
        // this look.
        applyDisplayTheme(look);
        TodayScreenFixture f;
        f.signIn("u-anna");
        const QString dutyId =
            f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
        f.actions().addFlightLeg(*Lookups::duty(f.repo, dutyId));
        f.open();
        // Both sections are opened so that the picture shows their content and not just their
        // headings.
        f.find<CollapsibleSection>("duty-card")->setOpen(true);
        f.find<CollapsibleSection>("flights-card")->setOpen(true);
        UiTest::pump();
        const QImage shot = f.window->grab().toImage();
        const QString path = UiTest::screenshotDir() + QStringLiteral("/today-") + key(look) + QStringLiteral(".png");
        ASSERT_TRUE(shot.save(path)) << path.toStdString();
        // Checked in memory: the page background is the look's surface (dimmed again in NVIS).
        const QColor corner = shot.pixelColor(3, shot.height() - 3);
        const QColor surface = buildDisplayTheme(look).scheme.surface;
        const double scale = look == ResolvedDisplay::nvis ? 0.55 : 1.0;
        // The tolerance of 0.03 is about 8 of 255 colour steps, enough for rounding in the
        // picture.
        EXPECT_NEAR(corner.redF(), surface.redF() * scale, 0.03) << key(look).toStdString();
        EXPECT_NEAR(corner.greenF(), surface.greenF() * scale, 0.03) << key(look).toStdString();
    }
    // The theme belongs to the whole application, so it is put back for the tests that run after
    // this one.
    applyDisplayTheme(ResolvedDisplay::night);
}

TEST(TodayScreen, TheShellOpensItAsTheDutySectionUnderItsTitle)
{
    TodayScreenFixture f;
    f.signIn("u-anna");
    auto window = UiTest::shownWindow(1000, 800);
    auto* layout = new QVBoxLayout(window.get());
    Shell::ShellOptions options;
    // The shell calls this to obtain its badge. The widget is made without a parent and takes its
    // place in the title bar from the shell.
    options.syncBadge = [] {
        auto* badge = new QWidget;
        badge->setObjectName(QStringLiteral("sync-badge"));
        return badge;
    };
    auto* shell = new Shell::ShellView(f.repo, options, window.get());
    layout->addWidget(shell);
    UiTest::pump();
    shell->select(QStringLiteral("today"));
    UiTest::pump();
    ASSERT_NE(shell->page(), nullptr);
    auto* tab = shell->page()->findChild<TodayScreen*>();
    // findChild() looks only below the page, so a page that is itself the tab needs this second
    // check.
    if (!tab) tab = qobject_cast<TodayScreen*>(shell->page());
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->isVisible());
    // One rostered shift waits to be started; on failure both days are printed, as they decide
    // what counts.
    EXPECT_EQ(tab->choice().notStarted.size(), 1) << tab->choice().shownDay.toStdString() << " " << tab->choice().dutyDay.toStdString();
    EXPECT_TRUE(tab->findChild<QWidget*>(QStringLiteral("assigned-roster:a-1:2024-05-01:day")));

    // Both sections of the person's day have their title bar, which carries the synchronisation
    // badge on a narrow window.
    window->resize(700, 800);
    for (const auto& [section, title] : {std::pair{"today", "Duty"}, std::pair{"foryou", "For you"}}) {
        shell->select(QString::fromLatin1(section));
        UiTest::pump();
        // The page is asked for again after each selection, because a pointer to the previous
        // section's page would show the wrong title.
        auto* label = shell->page()->findChild<QLabel*>(QStringLiteral("page-title"));
        ASSERT_NE(label, nullptr) << section;
        EXPECT_EQ(label->text(), title);
        // The badge is read once the section has been selected, since it has to sit in the title
        // bar of the page now shown.
        QWidget* badge = shell->syncBadge();
        ASSERT_NE(badge, nullptr) << section;
        EXPECT_TRUE(shell->page()->isAncestorOf(badge)) << section;
        EXPECT_EQ(badge->parentWidget()->objectName(), "title-bar") << section;
    }
}

TEST(TodayScreen, APageLeftForAnotherShowsWhatChangedMeanwhileWhenShownAgain)
{
    TodayScreenFixture f;
    f.signIn("u-anna");
    f.open();
    ASSERT_TRUE(f.has("assigned-roster:a-1:2024-05-01:day"));
    // The person goes to another section; the duty starts meanwhile.
    f.screen->hide();
    f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    // The change is delivered while the tab is hidden. No events are pumped after show(), so the
    // page must be up to date by the time show() returns.
    UiTest::pump();
    f.screen->show();
    EXPECT_TRUE(f.has("duty-card"));
    EXPECT_FALSE(f.has("assigned-roster:a-1:2024-05-01:day"));
}

TEST(TodayScreen, ADutyOpenedForThePersonElsewhereIsFollowedEvenFromAnotherDay)
{
    TodayScreenFixture f;
    f.signIn("u-anna");
    f.open();
    // The pick is made through the preferences, not through a widget, and the open tab has to
    // follow it.
    f.prefs.setMissionDate(QDate(2024, 4, 28));
    UiTest::pump();
    EXPECT_EQ(f.screen->choice().shownDay, "2024-04-28");
    EXPECT_TRUE(f.screen->frame()->isOn()) << "a day picked by hand";

    // Someone else starts today's night duty with Anna on board (it arrives as a remote change).
    f.repo.patch("duty", "duty:a-1:2024-05-01:night",
                 {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "night"}, {"crew.copilot", JsonObject{{"userId", "u-anna"}}}});
    UiTest::pump();
    // Her current duty is a new one now, so the day picked by hand gives way to the duty's day.
    EXPECT_EQ(f.screen->choice().shownDay, "2024-05-01");
    ASSERT_TRUE(f.screen->choice().duty);
    EXPECT_EQ(f.screen->choice().duty->id(), "duty:a-1:2024-05-01:night");
    EXPECT_FALSE(f.screen->frame()->isOn());

    // Looking at another shift now, a change of the current duty does not move the tab.
    f.click("shift-day");
    // The same duty changes in one field. It is still the current one, so the shift Anna is
    // looking at stays.
    f.repo.patch("duty", "duty:a-1:2024-05-01:night", {{"helicopterId", "h-1"}});
    UiTest::pump();
    EXPECT_EQ(f.screen->choice().shift, Shift::day);
    EXPECT_TRUE(f.screen->frame()->isOn());

    // The calendar day changes: the picked day is cleared and the tab goes to the current
    // duty's day (where the roster's choice for that day is applied once more).
    f.prefs.setMissionDate(QDate(2024, 4, 28));
    // At 00:30 on 2 May the calendar day is new but the duty day is still 1 May, as the day starts
    // at 8.
    f.now = QDateTime(QDate(2024, 5, 2), QTime(0, 30));
    // The clock was moved by hand, so the tab is told to compare its day with the clock again.
    f.screen->checkDay();
    UiTest::pump();
    // The picked date is cleared and not replaced by the new day; the day shown then comes from
    // the current duty.
    EXPECT_FALSE(f.prefs.missionDate());
    EXPECT_EQ(f.screen->choice().shownDay, "2024-05-01") << "the night duty is still current";
}

TEST(TodayScreen, SignAndTickAllSignsEveryDocumentWaitingForThePerson)
{
    TodayScreenFixture f;
    // The loadsheet alone: one document a leg.
    f.repo.patch("activity", "a-1", {{"forms", JsonArray{"loadsheet"}}});
    // With a signature in the profile, signing needs no pad, and the confirmation is the only
    // question.
    f.repo.patch("user", "u-anna", {{"signature", "blob-anna"}});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    const QString first = f.actions().addFlightLeg(*Lookups::duty(f.repo, dutyId));
    f.open();
    EXPECT_FALSE(f.has("sign-tick-all")) << "one document alone is signed from its tile";
    // The second leg brings a second loadsheet. With two documents waiting the common button
    // appears, on the tab that is already open.
    const QString second = f.actions().addFlightLeg(*Lookups::duty(f.repo, dutyId));
    UiTest::pump();
    f.click("sign-tick-all");
    f.confirmDialog();
    for (const QString& leg : {first, second}) {
        const auto ctx = formContext(f.repo, "form:loadsheet:" + leg);
        ASSERT_TRUE(ctx);
        EXPECT_TRUE(ctx->pendingSignaturesFor("u-anna").isEmpty()) << leg.toStdString();
        // The signature has to be Anna's own as well as filling the field; pending signatures
        // alone would not tell whose it is.
        EXPECT_EQ(ctx->signature("pic_sig")->userId, "u-anna");
    }
    // With nothing left waiting the button goes again.
    EXPECT_FALSE(f.has("sign-tick-all"));
}

TEST(TodayScreen, SignAndTickAllSignsOnlyThroughThePersonsOwnSignature)
{
    TodayScreenFixture f;
    f.repo.patch("activity", "a-1", {{"forms", JsonArray{"loadsheet"}}});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    const QString first = f.actions().addFlightLeg(*Lookups::duty(f.repo, dutyId));
    const QString second = f.actions().addFlightLeg(*Lookups::duty(f.repo, dutyId));
    f.open();
    // Two loadsheets wait and the profile has no signature, so the run has to stop at its first
    // document and ask.
    f.click("sign-tick-all");
    f.confirmDialog();
    // No signature in her profile yet: she is asked to draw it, and closing the pad signs nothing.
    auto* pad = UiTest::waitForShown<AskDialog>("signature-pad");
    ASSERT_TRUE(pad);
    pad->reject();
    UiTest::pump();
    for (const QString& leg : {first, second}) {
        const SyncRecord* sheet = f.repo.get("form:loadsheet:" + leg);
        // Closing the pad may leave the form without any record, and that counts as unsigned too.
        EXPECT_FALSE(sheet && sheet->has("sig.pic_sig")) << leg.toStdString();
    }
    // The rejected pad is left out of the search by its pointer, as it may still exist for a
    // while; only another visible pad would mean a second question.
    bool padAgain = false;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<AskDialog*>(w); d && d != pad && d->objectName() == u"signature-pad" && d->isVisible()) padAgain = true;
    EXPECT_FALSE(padAgain) << "a closed pad is not asked for again for the next document";
}

TEST(TodayScreen, SignAndTickAllGoesOnAfterTheCardIsRebuiltUnderThePad)
{
    TodayScreenFixture f;
    // The checklist gives the run something to tick beside the sheet to sign, so that it writes to
    // the store while the pad is open.
    f.repo.patch("activity", "a-1", {{"forms", JsonArray{"loadsheet", "prepost_checklist"}}});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    const QString leg = f.actions().addFlightLeg(*Lookups::duty(f.repo, dutyId));
    f.open();
    f.click("sign-tick-all");
    f.confirmDialog();
    // The ticks rebuild the tab while she draws her first signature.
    auto* pad = UiTest::waitForShown<AskDialog>("signature-pad");
    ASSERT_TRUE(pad);
    // Lets the rebuild happen while the pad is open, so that the signing has to go on without the
    // card that began it.
    UiTest::pump();
    auto* canvas = pad->findChild<SignatureCanvas*>();
    ASSERT_TRUE(canvas);
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 60));
    // Draws a zigzag from x 20 to 200: at x 30 the stroke is at y 90, at 40 back at 60, at 50 at
    // 70. A bare press and release would leave no line.
    for (int x = 30; x < 200; x += 10) {
        // The event names the left button as held down during the move, which is what makes it a
        // stroke and not mere hovering.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 60 + (x % 40)), canvas->mapToGlobal(QPointF(x, 60)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(200, 70));
    // The pad's own button accepts the drawing; only after this can the run continue with the
    // sheet.
    pad->actionButton()->click();
    UiTest::pump();
    const auto sheet = formContext(f.repo, "form:loadsheet:" + leg);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->pendingSignaturesFor("u-anna").isEmpty()) << "the loadsheet is left unsigned";
}

TEST(TodayScreen, TheWeightOfTheDayOfOnesOwnSeatCanBecomeTheProfileWeight)
{
    TodayScreenFixture f;
    f.repo.patch("user", "u-anna", {{"weight", 80}});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    f.open();
    auto* menuButton = f.find<QToolButton>("seat-menu-commander");
    ASSERT_TRUE(menuButton);
    QAction* weight = nullptr;
    // The menu entry is found by its text, so a reworded entry fails at the check below.
    for (QAction* a : menuButton->menu()->actions())
        if (a->text() == "Weight of the day") weight = a;
    ASSERT_TRUE(weight);
    weight->trigger();
    AskDialog* ask = nullptr;
    // The condition also stores the dialog it finds. It must be visible as well, since the field
    // is filled in straight afterwards.
    ASSERT_TRUE(UiTest::waitUntil([&] { return (ask = f.window->findChild<AskDialog*>()) && ask->isVisible(); }));
    auto* field = ask->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    field->setText("75");
    ask->actionButton()->click();
    UiTest::pump();
    // The duty's seat has the 75 kg before the question about the profile is answered; the profile
    // changes only with that answer.
    EXPECT_EQ(Lookups::duty(f.repo, dutyId)->slot(CrewRole::commander)->weight->toDouble(), 75.0);
    f.confirmDialog(); // "Update your profile?"
    EXPECT_EQ(Lookups::person(f.repo, QStringLiteral("u-anna"))->weight(), 75.0);
    // Relinking is offered for a weight that departs from the profile's. Both are 75 now, so there
    // is nothing to go back to.
    EXPECT_FALSE(CrewWeight::of(f.repo, *Lookups::duty(f.repo, dutyId)->slot(CrewRole::commander)).canRelink())
        << "the typed weight is the profile's now";
}

TEST(TodayScreen, AWeightOfTheDayNobodyWeighsIsAskedAgainAndChangesNothing)
{
    TodayScreenFixture f;
    f.repo.patch("user", "u-anna", {{"weight", 80}});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    f.open();
    // The whole seat is kept as JSON, so a change to any of its fields shows, not only one to its
    // weight.
    const Json seatBefore = Json(Lookups::duty(f.repo, dutyId)->record().map(QStringLiteral("crew.commander")));
    auto* menuButton = f.find<QToolButton>("seat-menu-commander");
    ASSERT_TRUE(menuButton);
    QAction* weight = nullptr;
    for (QAction* a : menuButton->menu()->actions())
        if (a->text() == "Weight of the day") weight = a;
    ASSERT_TRUE(weight);
    weight->trigger();
    AskDialog* ask = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (ask = f.window->findChild<AskDialog*>()) && ask->isVisible(); }));
    auto* field = ask->findChild<QLineEdit*>("ask-number-field");
    ASSERT_TRUE(field);
    // 9999 is over 300 and -40 under 30, "abc" and the empty text are no numbers, and "1e3" is
    // refused as well.
    for (const char* typed : {"9999", "abc", "-40", "", "1e3"}) {
        SCOPED_TRACE(typed);
        field->setText(QString::fromLatin1(typed));
        ask->actionButton()->click();
        UiTest::pump();
        // The same dialog and field serve the next round, so the loop depends on the dialog
        // staying open.
        ASSERT_TRUE(ask->isVisible()) << "the dialog stays to be answered again";
        auto* message = ask->findChild<QLabel*>("ask-number-field-error");
        ASSERT_TRUE(message);
        EXPECT_TRUE(message->isVisible());
        // One message with the range answers all five entries, whether the text is no number or a
        // number outside it.
        EXPECT_TRUE(message->text().contains("from 30 to 300 kg")) << message->text().toStdString();
        EXPECT_EQ(Json(Lookups::duty(f.repo, dutyId)->record().map(QStringLiteral("crew.commander"))), seatBefore);
    }
    // Enter answers as the button does, and a usable weight is written.
    field->setText("74,5");
    QTest::keyClick(field, Qt::Key_Return);
    UiTest::pump();
    EXPECT_EQ(Lookups::duty(f.repo, dutyId)->slot(CrewRole::commander)->weight->toDouble(), 74.5);
}

TEST(TodayScreen, RemovingAllCrewCanBeUndone)
{
    TodayScreenFixture f;
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    // The guest has a name and a typed weight but no user, so nothing about him could be recovered
    // from a profile after the removal.
    f.actions().addOther(*Lookups::duty(f.repo, dutyId), CrewSlot{.name = QStringLiteral("Guest"), .weight = Number(70.0)});
    f.open();
    // One click clears two separate lists of the duty, the seats and the others on board, and a
    // single undo has to restore both.
    f.click("remove-all-crew");
    EXPECT_TRUE(Lookups::duty(f.repo, dutyId)->crew().isEmpty());
    EXPECT_TRUE(Lookups::duty(f.repo, dutyId)->otherEntries().isEmpty());
    auto* undo = f.window->findChild<QPushButton*>("message-action");
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->text(), "Undo");
    undo->click();
    UiTest::pump();
    // The duty is read again after the undo; a copy from before it would still have no crew.
    const Duty back = *Lookups::duty(f.repo, dutyId);
    EXPECT_EQ(back.slot(CrewRole::commander)->userId, "u-anna");
    ASSERT_EQ(back.otherEntries().size(), 1);
    EXPECT_EQ(back.otherEntries().first().slot.weight->toDouble(), 70.0) << "with its weight";
}

// The server refuses the removal: the card shows the crew the server holds again, says why
// below its buttons, and the removal's message with its undo goes. Someone who may not change
// the duty is offered neither button.
TEST(TodayScreen, ARefusedRemovalOfTheCrewShowsTheCrewAgainWithTheServersReason)
{
    TodayScreenFixture f;
    f.person("u-otto", "Otto", "Other", JsonArray{});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    // Taken before the removal as the state the server still holds. It has to be a copy, since the
    // stored record itself is about to change.
    const SyncRecord held = f.repo.get(dutyId)->copy();
    f.open();
    f.click("remove-all-crew");
    ASSERT_TRUE(Lookups::duty(f.repo, dutyId)->crew().isEmpty());
    ASSERT_TRUE(MessageBar::of(f.screen) && MessageBar::of(f.screen)->isVisible());

    // Plays the server's answer: the pending change of this duty comes back refused, with the
    // reason and the record the server keeps. Pending changes to other records are passed over.
    SyncApplication answer;
    for (const SyncRecord& sent : f.repo.pendingPatches())
        if (sent.id == dutyId) answer.refused.push_back({sent, QStringLiteral("you may not change this duty"), held.copy()});
    // Exactly one refusal has to be in the answer; with none, the crew would stay removed for lack
    // of a reply.
    ASSERT_EQ(answer.refused.size(), 1u);
    // The answer is moved into the store and must not be read after this.
    f.repo.applySync(std::move(answer));
    UiTest::pump();
    EXPECT_EQ(Lookups::duty(f.repo, dutyId)->slot(CrewRole::commander)->userId, "u-anna") << "the stored crew again";
    auto* line = f.find<QLabel>("duty-crew-refused");
    ASSERT_TRUE(line) << "said on the card";
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->text(), "Not saved: you may not change this duty");
    // The undo belonged to a removal that no longer holds, so its message has to go as well.
    EXPECT_FALSE(MessageBar::of(f.screen)->isVisible()) << "no removal to undo";

    // Acting again on the duty: the earlier refusal is not news any more.
    f.click("remove-all-crew");
    // The line may be gone or merely hidden, and both pass. The has() check comes first so that a
    // missing line is not dereferenced.
    EXPECT_FALSE(f.has("duty-crew-refused") && !f.find<QLabel>("duty-crew-refused")->isHidden());

    // A second store and window for a person without roles who is not on the crew: the card is
    // visible to him but its two crew buttons are not.
    TodayScreenFixture other;
    other.person("u-otto", "Otto", "Other", JsonArray{});
    other.signIn("u-anna");
    other.actions().startAssigned(Roster(*other.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(other.repo, QStringLiteral("u-anna")));
    other.signIn("u-otto");
    other.open();
    ASSERT_TRUE(other.has("duty-card"));
    EXPECT_FALSE(other.has("remove-all-crew"));
    EXPECT_FALSE(other.has("fill-from-roster"));
}

TEST(TodayScreen, ADutyFlyingAnotherHelicopterOffersTheRostersBack)
{
    TodayScreenFixture f;
    // Active and at the activity's base, so the duty's list has a second helicopter to choose.
    f.repo.patch("helicopter", "h-2", {{"registration", "I-EFGH"}, {"active", true}, {"baseId", "b-1"}});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    f.open();
    EXPECT_FALSE(f.has("helicopter-reset")) << "the roster's helicopter is linked";
    ASSERT_TRUE(f.has("duty-helicopter-linked"));
    EXPECT_EQ(RichTooltip::of(f.find("duty-helicopter-linked"))->text(), "From roster");
    auto* pick = f.find<QComboBox>("duty-helicopter");
    ASSERT_TRUE(pick);
    const int other = pick->findData(QStringLiteral("h-2"));
    ASSERT_GE(other, 0);
    // Setting the index in code does not emit activated(), which Qt keeps for a choice by the
    // user. The signal is therefore sent by hand, as a real pick would send it.
    pick->setCurrentIndex(other);
    Q_EMIT pick->activated(other);
    UiTest::pump();
    EXPECT_EQ(Lookups::duty(f.repo, dutyId)->helicopterId(), "h-2");
    // Undoes the pick by going back to the roster's helicopter, h-1, and not merely to an empty
    // choice.
    f.click("helicopter-reset");
    EXPECT_EQ(Lookups::duty(f.repo, dutyId)->helicopterId(), "h-1");
}

TEST(TodayScreen, TheCrewCardShowsTheHelicopterAndChoosesItsConfigurationAndTellsWhereWeightsComeFrom)
{
    TodayScreenFixture f;
    f.repo.patch("base", "b-1", {{"callsign", "Pelikan 1"}});
    f.repo.patch("base", "b-2", {{"name", "South"}});
    // Stored first, yet listed after the helicopter of the activity's base.
    f.repo.patch("helicopter", "h-0", {{"registration", "I-ZZZZ"}, {"active", true}, {"baseId", "b-2"}});
    const JsonObject mb{{"emptyMass", 3200}, {"pilotArm", 3400}, {"rows", JsonArray{}}};
    // A combination joins its parts with a bar, so "HEMS|Hoist" is the base part with the hoist
    // added. It has to lead to the configuration named "HEMS hoist".
    f.repo.patch("helicopter", "h-1",
                 {{"configs", JsonArray{JsonObject{{"id", "hems"}, {"name", "HEMS"}, {"mb", mb}}, JsonObject{{"id", "hoist"}, {"name", "HEMS hoist"}, {"mb", mb}}}},
                  {"validCombos", JsonArray{"HEMS", "HEMS|Hoist"}}});
    f.repo.patch("user", "u-anna", {{"weight", 80}});
    f.repo.patch("user", "u-ben", {{"weight", 75}});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    // Ben is added by user id without a weight, so the 75 kg shown for him come from his profile
    // and are marked as linked.
    f.actions().addOther(*Lookups::duty(f.repo, dutyId), CrewSlot{.userId = QStringLiteral("u-ben")});
    f.open();

    EXPECT_EQ(f.find<QLabel>("duty-helicopter-label")->text(), "Helicopter · Pelikan 1");
    EXPECT_TRUE(f.has("duty-helicopter-picture"));
    auto* pick = f.find<QComboBox>("duty-helicopter");
    ASSERT_TRUE(pick);
    ASSERT_EQ(pick->count(), 2);
    EXPECT_EQ(pick->itemData(0).toString(), "h-1") << "the base's helicopter first";
    EXPECT_FALSE(pick->itemIcon(0).isNull()) << "marked as the helicopter of the duty now";

    // The commander follows the profile weight; the other on board too.
    // Each bolt follows the words it explains at once: the roster's the name, the profile's the weight.
    for (const auto& [key, words] : {std::pair{"seat-roster-bolt-commander", "Anna"}, std::pair{"seat-weight-bolt-commander", "80 kg"}}) {
        QWidget* bolt = f.find(key);
        ASSERT_TRUE(bolt) << key;
        // The bolt and the words it explains share one layout with the words first. This reaches
        // the label without knowing its name.
        auto* label = qobject_cast<QLabel*>(bolt->parentWidget()->layout()->itemAt(0)->widget());
        ASSERT_TRUE(label) << key;
        EXPECT_TRUE(label->text().contains(QString::fromUtf8(words))) << key << " " << label->text().toStdString();
        // A gap of at most 8 pixels keeps the bolt beside its words and not at the far end of the
        // row.
        EXPECT_LE(bolt->x() - label->geometry().right(), 8) << key;
    }
    // The entry's key is made when it is added, so it is read from the duty to find the row.
    const QString otherKey = Lookups::duty(f.repo, dutyId)->otherEntries().first().key;
    const auto texts = f.find("other-" + otherKey)->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](QLabel* l) { return l->text() == "Passenger · 75 kg · linked"; }));

    // The configuration window opens on the one in use; the choice is the duty's.
    f.click("duty-configuration");
    ConfigurationWindow* window = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (window = f.window->findChild<ConfigurationWindow*>()) != nullptr; }));
    // No configuration has been chosen on the duty, and the window opens with "HEMS" set.
    EXPECT_EQ(window->chosen(), QStringList{"HEMS"});
    // The click adds the hoist to the part already chosen and does not replace it; both buttons
    // are then filled.
    QTest::mouseClick(window->findChild<QPushButton*>("combo-Hoist"), Qt::LeftButton);
    for (const char* chip : {"combo-HEMS", "combo-Hoist"})
        EXPECT_TRUE(window->findChild<QPushButton*>(chip)->property("filled").toBool()) << chip << ": chosen, filled in the fill's own ink";
    QTest::mouseClick(window->useButton(), Qt::LeftButton);
    UiTest::pump();
    // The duty stores the configuration's id, "hoist", not its name or the combination picked in
    // the window.
    EXPECT_EQ(Lookups::duty(f.repo, dutyId)->record().str("heliConfig"), "hoist");

    // The picture opens in full.
    QTest::mouseClick(f.find("duty-helicopter-picture"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_TRUE(qobject_cast<HelicopterPictureViewer*>(f.page()));
}

TEST(TodayScreen, AnOpenDutyShowsItsCardsInTheirOrderWithTheRouteOfTheDayAndThePersonsDutyTasks)
{
    TodayScreenFixture f;
    f.repo.patch("presetRoute", "r-1",
                 PresetRoute::fields("Valley round", {TaskPoint{.lat = 46.5, .lon = 11.3, .name = "North", .lid = "12"},
                                                      TaskPoint{.lat = 46.6, .lon = 11.7, .name = "Pass"}}));
    // The route is put on the roster before the duty starts, so that it is there when the tab
    // opens.
    f.repo.patch("roster", "roster:a-1:2024-05-01:day", {{"routeId", "r-1"}});
    f.repo.patch("activity", "a-1", DutyTasks::add(QStringLiteral("all"), DutyPhase::during, QStringLiteral("Check the hoist")));
    // The expiry is 40 days after the duty's day, 30 in May and 10 in June, and is near enough for
    // the expiry card to appear.
    f.repo.patch("user", "u-anna", {{"skill.crm", JsonObject{{"taken", "2023-01-01"}, {"expires", "2024-06-10"}}}});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    f.open();

    // Top to bottom as laid out, of the cards this duty has.
    const QStringList order{"mission-kinds-box", "crew-alarm", "route-of-day-r-1", "duty-card", "my-tasks", "duty-tasks-grid-" + dutyId,
                            "flights-card", "paxcargo-card", "meteo-card", "duty-expiry", "duty-documents", "reading-card", "finish-duty"};
    // Heights are measured from the tab itself, because cards inside different containers have
    // positions that do not compare.
    QList<std::pair<int, QString>> shown;
    for (const QString& name : order)
        if (QWidget* w = f.maybe(name); w && w->isVisible()) shown.append({w->mapTo(f.screen, QPoint(0, 0)).y(), name});
    // The sort is stable, so cards at the same height keep the order of the list and do not fail
    // by chance.
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList seen, expected;
    for (const auto& [y, name] : shown) seen.append(name);
    // The expected list is cut down to the cards found, so the comparison tests order alone and a
    // missing card passes it.
    for (const QString& name : order)
        if (seen.contains(name)) expected.append(name);
    EXPECT_EQ(seen, expected);
    // The route of the day is headed by the route icon, before its title.
    auto* routeIcon = qobject_cast<IconLabel*>(f.maybe(QStringLiteral("route-of-day-icon")));
    ASSERT_TRUE(routeIcon);
    EXPECT_EQ(routeIcon->iconName(), QStringLiteral("route"));
    EXPECT_LT(routeIcon->mapTo(f.screen, QPoint(0, 0)).x(), f.maybe(QStringLiteral("route-of-day-title"))->mapTo(f.screen, QPoint(0, 0)).x());
    // Makes up for that with the cards this setup has to bring: the route, both kinds of tasks,
    // the expiry and the documents.
    for (const QString& name : {QStringLiteral("route-of-day-r-1"), QStringLiteral("my-tasks"), "duty-tasks-grid-" + dutyId,
                                QStringLiteral("duty-expiry"), QStringLiteral("duty-documents")})
        EXPECT_TRUE(seen.contains(name)) << name.toStdString();

    // The route of the day becomes the flight plan's legs.
    f.click("route-of-day-add");
    // The duty had no flight before the click, so any leg found here comes from the route.
    EXPECT_FALSE(Lookups::legsOfDuty(f.repo, dutyId).isEmpty());
}

TEST(TodayScreen, TheRosterTickStaysReadableOnTheChosenSegmentInEveryLook)
{
    // The most opaque pixel of an icon as a checked or an unchecked control draws it.
    const auto ink = [](const QPushButton* b, QIcon::State state) {
        const QImage img = b->icon().pixmap(QSize(18, 18), QIcon::Normal, state).toImage();
        // Starts fully transparent and takes only a more opaque pixel, so an empty icon gives a
        // transparent colour.
        QColor best(Qt::transparent);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).alphaF() > best.alphaF()) best = img.pixelColor(x, y);
        return best;
    };
    // Adds up the differences of red, green and blue: 0 for the same colour, 3 between black and
    // white.
    const auto apart = [](const QColor& a, const QColor& b) {
        return std::abs(a.redF() - b.redF()) + std::abs(a.greenF() - b.greenF()) + std::abs(a.blueF() - b.blueF());
    };
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        applyDisplayTheme(look);
        TodayScreenFixture f;
        f.signIn("u-anna");
        f.open();
        const DisplayTheme& theme = buildDisplayTheme(look);
        // Anna is rostered on the day shift: the base segment and the day segment carry the tick.
        for (const char* name : {"mission-kind-base", "shift-day"}) {
            auto* b = f.find<QPushButton>(name);
            ASSERT_TRUE(b->isChecked()) << name;
            EXPECT_EQ(b->toolTip(), "On your roster") << name;
            // A checked segment is filled with the primary colour, so the tick has to differ from
            // it clearly. Unchecked, the tick has to match the look's green closely.
            EXPECT_GT(apart(ink(b, QIcon::On), theme.scheme.primary), 0.6) << name << " on its fill, " << key(look).toStdString();
            EXPECT_LT(apart(ink(b, QIcon::Off), ScreenColours::of(look).green), 0.05) << name << " green elsewhere";
        }
    }
    // Puts the night look back, since the theme would otherwise stay as the last round left it.
    applyDisplayTheme(ResolvedDisplay::night);
}

TEST(TodayScreen, TheMissionKindsOpenTheMissionsTiedToNoBaseAndBackToTheBase)
{
    TodayScreenFixture f;
    // The missions' activities are stored as not active, and their segments have to be offered all
    // the same.
    for (GenericMission kind : allGenericMissions) f.repo.patch("activity", activityId(kind), {{"name", toJson(label(kind))}, {"active", false}});
    f.signIn("u-anna");
    f.open();
    ASSERT_TRUE(f.has("mission-kinds"));
    EXPECT_TRUE(f.find<QPushButton>("mission-kind-base")->isChecked());
    EXPECT_EQ(f.find<QPushButton>("mission-kind-base")->toolTip(), "On your roster") << "rostered on a base shift";

    for (GenericMission kind : {GenericMission::freeFlight, GenericMission::ferryFlight, GenericMission::maintenanceFlight}) {
        f.click("mission-kind-" + name(kind));
        ASSERT_TRUE(f.has("generic-panel-" + name(kind))) << name(kind).toStdString();
        // The selectors belong to missions of a base and make way for the panel of the chosen
        // kind.
        EXPECT_FALSE(f.has("duty-selectors"));
        f.click("generic-" + name(kind));
        EXPECT_TRUE(qobject_cast<GenericMissionScreen*>(f.page())) << "started by hand: " << name(kind).toStdString();
        // The mission opens on top of the tab, so it is taken off again before the next segment
        // can be clicked.
        f.stack->pop();
        UiTest::pump();
    }
    // Each round started one mission, and going back from its page did not remove it: three
    // rounds, three missions on the day.
    EXPECT_EQ(GenericMissionLookups::genericMissions(f.repo, {.isoDate = QStringLiteral("2024-05-01")}).size(), 3);
    f.click("mission-kind-base");
    EXPECT_TRUE(f.has("duty-selectors"));

    // Narrower than a segment per kind: a drop-down.
    f.open(600);
    // The row of segments still exists on the narrow page, only hidden, so the check is for
    // visibility.
    EXPECT_FALSE(f.find("mission-kinds")->isVisible());
    auto* list = f.find<QComboBox>("mission-kinds-dropdown");
    ASSERT_TRUE(list && list->isVisible());
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->itemText(0), "Free flight");
    EXPECT_EQ(list->itemText(1), "Base flight");
    // Sends the signal a user's choice would send. Index 2 follows "Base flight" in the list and
    // is the training kind.
    Q_EMIT list->activated(2);
    UiTest::pump();
    EXPECT_TRUE(f.has("generic-panel-training"));
}

TEST(TodayScreen, TheReadingCardShowsItsConfirmationAndStaysClosedThroughStoreChanges)
{
    TodayScreenFixture f;
    f.repo.patch("heliType", "t-1", {{"name", "AW169"}});
    // The reading is found through the helicopter's type, so without this link the card would have
    // nothing to offer.
    f.repo.patch("helicopter", "h-1", {{"typeId", "t-1"}});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    f.open();
    ASSERT_TRUE(f.has("reading-toggle")) << "a reading for the type";
    f.click("reading-toggle");
    f.click("reading-confirm");
    // Another change of the duty on top: the card stays open and says so.
    f.actions().addOther(*Lookups::duty(f.repo, dutyId), CrewSlot{.name = QStringLiteral("Guest")});
    UiTest::pump();
    ASSERT_TRUE(f.has("reading-confirmed"));
    EXPECT_TRUE(f.find("reading-confirmed")->isVisible()) << "still open after the store changed";
    f.click("reading-close");
    // The same kind of change as before, now after closing: a rebuild must not bring the card
    // back.
    f.actions().addOther(*Lookups::duty(f.repo, dutyId), CrewSlot{.name = QStringLiteral("Second guest")});
    UiTest::pump();
    EXPECT_FALSE(f.has("reading-toggle")) << "closed for as long as the tab shows the duty";
}

TEST(TodayScreen, TheOfficeOverviewCountsTheDocumentsStartedOnTheDay)
{
    TodayScreenFixture f;
    f.repo.patch("activity", "a-1", {{"forms", JsonArray{"loadsheet"}}});
    f.repo.patch("activity", "a-2", {{"name", "Line"}, {"baseId", "b-1"}, {"active", true}, {"forms", JsonArray{"loadsheet"}}});
    f.signIn("u-anna");
    const Activity hems = *Lookups::activity(f.repo, QStringLiteral("a-1"));
    // The duty is made without seating anyone, as the overview needs only its legs and their
    // forms.
    const QString dutyId = f.actions().ensureDuty(hems, "2024-05-01", Shift::day);
    const QString legA = f.actions().addFlightLeg(*Lookups::duty(f.repo, dutyId));
    f.actions().addFlightLeg(*Lookups::duty(f.repo, dutyId)); // a sheet nobody has started
    // A sheet counts as started once its form record exists. Of this activity's two legs only the
    // first gets one.
    f.repo.patch("form", "form:loadsheet:" + legA, {{"formType", "loadsheet"}, {"legId", toJson(legA)}});
    const QString lineDuty = f.actions().ensureDuty(*Lookups::activity(f.repo, QStringLiteral("a-2")), "2024-05-01", Shift::day);
    // Both legs of the second activity get a started form, which brings the total to three.
    for (int i = 0; i < 2; ++i) {
        const QString leg = f.actions().addFlightLeg(*Lookups::duty(f.repo, lineDuty));
        f.repo.patch("form", "form:loadsheet:" + leg, {{"formType", "loadsheet"}, {"legId", toJson(leg)}});
    }
    f.signIn("u-olga");
    f.open();
    auto* overview = f.find<CollapsibleSection>("office-overview");
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->title(), "Check of 01/05/2024");
    EXPECT_TRUE(f.has("office-a-1"));
    EXPECT_TRUE(f.has("office-a-2"));
    const auto labels = f.find("office-a-1")->findChildren<QLabel*>();
    // Two legs exist but one sheet is started, so the tile counts out of 1 and not out of 2.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "0 of 1 complete"; }))
        << "only the started sheet counts";
    const auto all = overview->findChildren<QWidget*>();
    // The total is found by its tooltip: 1 started sheet and 2 more, none of them complete, make
    // 3.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](QWidget* w) { return w->toolTip() == "3 documents are incomplete"; }))
        << "one of the first activity and two of the second";
}

TEST(TodayScreen, AnOfficeOverviewTileOpensTheDaysDocumentsOfItsActivityAndAnEmptyOneIsInTheOutlineColour)
{
    TodayScreenFixture f;
    f.repo.patch("activity", "a-1", {{"forms", JsonArray{"loadsheet"}}});
    f.signIn("u-olga");
    f.open();
    QWidget* tile = f.find("office-a-1");
    ASSERT_TRUE(tile);
    // The icon is the first item of the tile's layout; this cast fails if something else is put
    // before it.
    auto* leading = qobject_cast<IconLabel*>(tile->layout()->itemAt(0)->widget());
    ASSERT_TRUE(leading);
    EXPECT_EQ(leading->colour(), Hud::s().outline) << "nothing counted yet";
    QTest::mouseClick(tile, Qt::LeftButton);
    UiTest::pump();
    // The documents open as a page of their own on top of the tab, so the current page is no
    // longer the tab.
    auto* day = qobject_cast<DayView*>(f.page());
    EXPECT_TRUE(day) << "the day's documents open over the tab";
}

TEST(TodayScreen, AClosedDayIsReopenedFromScratchAndADayOffIsNoticed)
{
    TodayScreenFixture f;
    // The day is marked off for Anna although she is on its roster, and that contradiction is what
    // the notice is about.
    f.repo.patch("dayStatus", "dayStatus:2024-05-01", {{"date", "2024-05-01"}, {"p.u-anna", "off"}});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    // Two flights whose legs were deleted, and the day closed.
    for (int i = 0; i < 2; ++i) {
        // newFlight() brings a leg along. Removing it leaves a flight without legs, and two of
        // these still have to read as "No flights" in the summary.
        const QString flight = f.actions().newFlight(*Lookups::duty(f.repo, dutyId));
        for (const Leg& leg : Lookups::legsOf(f.repo, flight)) f.repo.remove("leg", leg.id());
    }
    // The day is closed by writing the fields directly, so the tab opens on the closed duty.
    f.repo.patch("duty", dutyId, {{"closedAt", "2024-05-01T12:00:00.000Z"}, {"closedBy", "Olga Bianchi"}});
    f.open();
    EXPECT_TRUE(f.has("day-state-notice"));
    auto* closed = f.find("duty-closed");
    ASSERT_TRUE(closed);
    const auto labels = closed->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Crew: Anna Rossi\nNo flights"; }));
    f.click("reopen-duty");
    AskDialog* dialog = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (dialog = f.window->findChild<AskDialog*>()) && dialog->isVisible(); }));
    const auto texts = dialog->findChildren<QLabel*>();
    // The confirmation mentions flown legs only if there are some; here the flights exist but
    // their legs do not.
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(), [](QLabel* l) { return l->text().contains("leg(s) already flown"); }))
        << "no sentence about legs without legs";
    dialog->actionButton()->click();
    UiTest::pump();
    // Reopening clears the closed state in the store, and the duty's own card then takes the place
    // of the closed one.
    EXPECT_FALSE(Lookups::duty(f.repo, dutyId)->isClosed());
    EXPECT_TRUE(f.has("duty-card"));
}

TEST(TodayScreen, StartingByHandSeatsThePersonAndFinishesTheEarlierDuty)
{
    TodayScreenFixture f;
    f.signIn("u-anna");
    const QString day = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, QStringLiteral("u-anna")));
    // Ben is not on the day duty's crew, yet his start of the night duty is what finishes it.
    f.signIn("u-ben");
    f.open();
    f.click("shift-night");
    ASSERT_TRUE(f.has("duty-start"));
    // Starting here asks for no confirmation, and the night duty exists as soon as the click has
    // been handled.
    f.click("start-duty");
    const auto night = Lookups::duty(f.repo, QStringLiteral("duty:a-1:2024-05-01:night"));
    ASSERT_TRUE(night);
    EXPECT_EQ(night->roleOf("u-ben"), CrewRole::commander) << "his one possible seat";
    // A duty ended this way carries this text in place of a person's name, which tells it apart
    // from one that somebody finished.
    EXPECT_EQ(Lookups::duty(f.repo, day)->finishedBy(), "Next duty started");
    EXPECT_TRUE(f.has("duty-card"));
}

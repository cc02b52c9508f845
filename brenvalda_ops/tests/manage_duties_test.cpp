/*
 * Runs the duty management page in a real window over the fixture's store and checks what it
 * lists, which buttons it offers and what a click changes. Each test patches duties into the
 * store, signs a viewer in, opens the page, then finds rows and buttons by object names built from
 * the duty id. Store and preferences are shared between page and test, so the effect of a click is
 * read back from them. Events are pumped, or a condition awaited, before the checks that follow a
 * page update.
 */
#include "today_fixture.h"

#include "model/lookups.h"
#include "ui/theme/display_theme.h"
#include "ui/today/manage_duties.h"
#include "ui/today/today_choice.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/repo_builder.h"
#include "util/dates.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct ManageDutiesFixture : TodayFixture {
    using TodayFixture::TodayFixture;
    // Owns the page through its layout. As a member of the derived struct it is destroyed before
    // the base, so the page goes before the inherited repo and prefs it was given.
    std::unique_ptr<QWidget> window;
    // Not owned here: adding it to the window's layout makes the window its parent. Null until
    // open() has run.
    ManageDutiesPage* page = nullptr;

    // Call it after signIn() and after patching the duties the first listing should hold.
    void open()
    {
        window = UiTest::shownWindow(900, 900);
        auto* l = new QVBoxLayout(window.get());
        page = new ManageDutiesPage(repo, &prefs, clock());
        l->addWidget(page);
        UiTest::pump();
    }
    // Returns the duty ids in widget tree order, so comparing with a list also checks the order of
    // the rows. The open and delete buttons share the row prefix and are left out, or "open-d-1"
    // would count as a duty. The prefix is 12 characters long, so "manage-duty-d-1" gives "d-1".
    QStringList rows() const
    {
        QStringList out;
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->objectName().startsWith("manage-duty-") && !w->objectName().startsWith("manage-duty-open-") &&
                !w->objectName().startsWith("manage-duty-delete-"))
                out.append(w->objectName().mid(12));
        return out;
    }
    // The row must be listed at the time of the call, as the widget found is used without a null
    // check.
    QStringList labelsOf(const QString& row) const
    {
        QStringList out;
        for (QLabel* l : page->findChild<QWidget*>("manage-duty-" + row)->findChildren<QLabel*>()) out.append(l->text());
        return out;
    }
};

} // namespace

TEST(ManageDuties, BeforeTheDayStartsACrewMemberSeesYesterdayAndToday)
{
    ManageDutiesFixture f(QDateTime(QDate(2024, 5, 1), QTime(7, 0), localZone()));
    // Two days before the fixture's 1 May, so it must stay out of both the managed dates and the
    // rows.
    f.repo.patch("duty", "d-old", {{"activityId", "a-1"}, {"date", "2024-04-29"}, {"shift", "day"}});
    // Three kinds of crew entry, which crewLine() turns into "Rossi, ?, Dr Guest": a user id with
    // a name, one that yields only a question mark, and a guest given by name alone.
    f.repo.patch("duty", "d-yest", {{"activityId", "a-1"}, {"date", "2024-04-30"}, {"shift", "night"},
                                    {"crew.commander", JsonObject{{"userId", "u-anna"}}}, {"crew.copilot", JsonObject{{"userId", "u-gone"}}},
                                    {"crew.doctor", JsonObject{{"name", "Dr Guest"}}}});
    f.repo.patch("duty", "d-today", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"seq", 2},
                                     {"finishedAt", "2024-05-01T06:00:00Z"}, {"finishedBy", "Anna"}, {"autoStartedAt", "2024-05-01T05:00:00Z"}});
    EXPECT_EQ(ManageDuties::crewManagedDates(f.repo, f.now), (QSet<QString>{"2024-04-30", "2024-05-01"}));
    f.signIn("u-anna");
    f.open();
    EXPECT_EQ(f.rows(), (QStringList{"d-today", "d-yest"}));
    EXPECT_TRUE(f.labelsOf("d-today").contains("HEMS North · Duty 2 Day (2)") || f.labelsOf("d-today").join("|").contains("(2)"));
    EXPECT_EQ(ManageDuties::detailLine(f.repo, Duty(*f.repo.get("d-today")), 0),
              "01/05/2024 · Finished by Anna · started by itself · no flights");
    EXPECT_EQ(ManageDuties::crewLine(f.repo, Duty(*f.repo.get("d-yest"))), "Rossi, ?, Dr Guest");
    EXPECT_FALSE(f.page->findChild<QWidget*>("manage-duties-prev")) << "the day line is the office's";
    // The state dot: green while open, blue-grey once finished.
    const auto dotOf = [&](const QString& row) { return f.page->findChild<QWidget*>("manage-duty-" + row)->findChild<IconLabel*>("duty-state-dot"); };
    const DisplayTheme& theme = displayThemeOf(f.page);
    ASSERT_TRUE(dotOf("d-yest") && dotOf("d-today"));
    EXPECT_EQ(dotOf("d-yest")->colour(), theme.look.ok);
    EXPECT_EQ(dotOf("d-today")->colour(), theme.scheme.outline);
    // If the theme used one colour for both states, the two checks above could not tell an open
    // duty from a finished one.
    EXPECT_NE(theme.look.ok, theme.scheme.outline);
    // She deletes only a duty she may change (she sits in one and her roster lists the other):
    // the server takes it from its crew and its managers only.
    EXPECT_TRUE(f.page->findChild<QPushButton*>("manage-duty-delete-d-yest")->isEnabled());
    EXPECT_TRUE(f.page->findChild<QPushButton*>("manage-duty-delete-d-today")->isEnabled());
    // Added while the page is open, so the row has to appear through the page's own update once
    // events are pumped.
    f.repo.patch("duty", "d-other", {{"activityId", "a-9"}, {"date", "2024-05-01"}, {"shift", "night"}});
    UiTest::pump();
    QPushButton* notHers = f.page->findChild<QPushButton*>("manage-duty-delete-d-other");
    ASSERT_TRUE(notHers);
    EXPECT_FALSE(notHers->isEnabled());
    EXPECT_EQ(notHers->toolTip(), "Only its crew, base and people managers and the operation centre of its region may delete this duty.");
}

TEST(ManageDuties, AManagerWalksTheDaysAndDeletesOnlyWhatWasNotFlown)
{
    ManageDutiesFixture f;
    f.repo.patch("duty", "d-1", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}});
    // The activity id alone marks this as a ferry flight. The row label and the mission kind
    // checked further down both follow from it.
    f.repo.patch("duty", "d-2", {{"activityId", "act-ferry-flight"}, {"date", "2024-05-02"}, {"shift", "day"}});
    f.signIn("u-olga");
    f.open();
    EXPECT_EQ(f.rows(), QStringList{"d-1"});
    f.page->findChild<QPushButton*>("manage-duties-next")->click();
    UiTest::pump();
    EXPECT_EQ(f.page->day(), "2024-05-02");
    EXPECT_EQ(f.rows(), QStringList{"d-2"});
    EXPECT_TRUE(f.labelsOf("d-2").join("|").contains("Ferry flight · ")) << f.labelsOf("d-2").join("|").toStdString();

    // The date opens a calendar from 2024 to 400 days ahead; the day picked is listed.
    f.page->findChild<QPushButton*>("manage-duties-date")->click();
    QCalendarWidget* calendar = nullptr;
    // The top-level widgets are polled until a visible calendar turns up, since the dialog is not
    // the page's child to look up directly.
    ASSERT_TRUE(UiTest::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = w->findChild<QCalendarWidget*>("manage-duties-calendar"); c && c->isVisible()) calendar = c;
        return calendar != nullptr;
    }));
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 5, 2));
    EXPECT_EQ(calendar->minimumDate(), QDate(2024, 1, 1));
    // Measured from the fixture's clock, so the result does not depend on the day the test runs.
    EXPECT_EQ(calendar->maximumDate(), f.now.date().addDays(400)) << "400 days after the store's today";
    calendar->setSelectedDate(QDate(2024, 5, 1));
    qobject_cast<AskDialog*>(calendar->window())->actionButton()->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.page->day() == "2024-05-01"; }));
    EXPECT_EQ(f.rows(), QStringList{"d-1"});
    // Picking 1 May took d-2 off the list, so step forward again before its button can be found.
    f.page->findChild<QPushButton*>("manage-duties-next")->click();
    UiTest::pump();

    // "Show in the Duty tab" points the tab at the mission kind and the day.
    f.page->findChild<QPushButton*>("manage-duty-open-d-2")->click();
    EXPECT_EQ(f.prefs.missionKind, "ferryFlight");
    EXPECT_EQ(f.prefs.preselectedDate, QDate(2024, 5, 2));
    EXPECT_EQ(f.prefs.dateFor(f.repo, f.now), QDate(2024, 5, 2));

    // Back from 2 May to 1 May, where d-1 and its delete button are listed.
    f.page->findChild<QPushButton*>("manage-duties-prev")->click();
    UiTest::pump();
    auto* remove = f.page->findChild<QPushButton*>("manage-duty-delete-d-1");
    ASSERT_TRUE(remove && remove->isEnabled());
    remove->click();
    AskDialog* dialog = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AskDialog*>(w); d && d->isVisible()) dialog = d;
        // The dialog may also live inside the test window, where the search through top-level
        // widgets would miss it.
        if (!dialog) dialog = f.window->findChild<AskDialog*>();
        return dialog != nullptr;
    }));
    dialog->actionButton()->click();
    UiTest::pump(10);
    // Either outcome counts as deleted: the record is gone, or it remains and is marked deleted.
    // The first half also keeps isDeleted() from being called on a missing record.
    EXPECT_TRUE(!f.repo.get("d-1") || f.repo.get("d-1")->isDeleted());
    EXPECT_TRUE(f.rows().isEmpty());
}

TEST(ManageDuties, ShowInTheDutyTabLandsOnTheDutysOwnDayAtAnyHour)
{
    struct Case {
        const char* name;
        QTime at;
        const char* viewer;
        // Empty means that no night duty is stored.
        QString nightDutyOf; // a night duty of the viewer's, the current one while it runs
        QString shownDutyDate;
        bool byHand; // the tab's day is picked by hand, as it is not the one it shows by itself
    } cases[] = {
        {"before the day starts, yesterday's duty", QTime(7, 0), "u-olga", {}, "2024-04-30", true},
        {"during last night's duty, today's duty", QTime(9, 0), "u-anna", "2024-04-30", "2024-05-01", true},
        {"a duty of today, nothing current", QTime(10, 0), "u-anna", {}, "2024-05-01", false},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so a date stored by one click cannot decide the next case.
        ManageDutiesFixture f(QDateTime(QDate(2024, 5, 1), c.at, localZone()));
        if (!c.nightDutyOf.isEmpty())
            f.repo.patch("duty", "d-night", {{"activityId", "a-1"}, {"date", toJson(c.nightDutyOf)}, {"shift", "night"},
                                             {"crew.commander", JsonObject{{"userId", "u-anna"}}}});
        f.repo.patch("duty", "d-shown", {{"activityId", "a-1"}, {"date", toJson(c.shownDutyDate)}, {"shift", "day"}});
        f.signIn(c.viewer);
        f.open();
        // No day button is pressed first: the page must list the duty as soon as it opens, even
        // that of 30 April for u-olga at 07:00.
        auto* show = f.page->findChild<QPushButton*>("manage-duty-open-d-shown");
        ASSERT_NE(show, nullptr) << c.name;
        show->click();
        UiTest::pump();
        // Works out the tab's choice from store, preferences and clock, so the check covers where
        // the user lands and not just what the click stored.
        const TodayChoice choice = TodayChoice::of(f.repo, f.prefs, f.now);
        EXPECT_EQ(choice.shownDay, c.shownDutyDate) << c.name;
        ASSERT_TRUE(choice.duty) << c.name;
        EXPECT_EQ(choice.duty->id(), "d-shown") << c.name;
        EXPECT_EQ(f.prefs.missionDate().has_value(), c.byHand) << c.name;
    }
}

// The planner and people manager's day: a new colleague's account made (its first password one
// she must change), next month planned by the server and accepted from the review, the colleague
// painted onto three days of a shift with a hotel for two nights while the roster changes are
// staged, then published; a skill and a course for her, her trip to the base and the hotel's
// booking list that holds her stay; the secret poll whose voters only the office sees. The
// colleague then signs in and must choose a password of her own.
#include "journey_harness.h"

#include "click_as_seen.h"

#include "model/lookups.h"
#include "roster/roster_planner.h"
#include "ui/base/building_page.h"
#include "ui/base/month_grid.h"
#include "ui/base/roster_overview.h"
#include "ui/base/roster_screen.h"
#include "ui/people/login_created_dialog.h"
#include "ui/skills/skill_tree_view.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/link_opener.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QTimer>

using namespace Journey;

namespace {

class PlannerJourney : public JourneyTest {
protected:
    QDate today() { return toLocal(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC)).date(); }

    std::set<QString> ids(const QString& type)
    {
        std::set<QString> out;
        for (const SyncRecord* r : records(type)) out.insert(r->id);
        return out;
    }

    // The board on show (the review page on top of the board when both are there).
    RosterOverview* board() { return find<RosterOverview>(QStringLiteral("roster-overview")); }

    // The first day-shift line of the board: the first activity of the first base.
    int firstShiftLine(RosterOverview* b)
    {
        const auto& lines = b->model().lines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].isShift() && lines[i].shift == Shift::day) return i;
        return -1;
    }

    // A brush stroke over the days of a line, as the mouse drags it across the cells.
    void paint(RosterOverview* b, int line, const QList<QDate>& days)
    {
        QWidget* viewport = b->grid()->viewport();
        static qint64 time = 1000;
        const auto at = [&](const QDate& d) {
            const int day = b->model().indexOf(d);
            return QPointF(b->grid()->cellPoint(line, day, b->model().dayWidth() / 2, 2 + b->model().headHeight(line) + 11));
        };
        for (const QDate& d : days) ASSERT_TRUE(viewport->rect().contains(at(d).toPoint())) << "the day " << isoDate(d).toStdString() << " is not in view";
        UiTest::sendMouse(viewport, QEvent::MouseButtonPress, at(days.first()), time += 20, Qt::LeftButton, Qt::LeftButton);
        for (const QDate& d : days) UiTest::sendMouse(viewport, QEvent::MouseMove, at(d), time += 20, Qt::NoButton, Qt::LeftButton);
        UiTest::sendMouse(viewport, QEvent::MouseButtonRelease, at(days.last()), time += 20, Qt::LeftButton, Qt::NoButton);
        UiTest::pump();
    }

    // Picks a range in the two calendars of a range picker, as the person clicks its days.
    void pickRange(const QDate& from, const QDate& to, const QString& confirm)
    {
        auto* first = find<QCalendarWidget>(QStringLiteral("range-from"));
        auto* last = find<QCalendarWidget>(QStringLiteral("range-to"));
        ASSERT_TRUE(first && last) << "no range to pick";
        first->setSelectedDate(from);
        Q_EMIT first->clicked(from);
        last->setSelectedDate(to);
        Q_EMIT last->clicked(to);
        UiTest::pump();
        click(confirm);
    }

    // The person's row of a person picker, found by a search for the name.
    void pickPersonNamed(const QString& name, const QString& userId)
    {
        ASSERT_NE(find(QStringLiteral("person-sheet")), nullptr) << "no person picker";
        typeWithoutEnter(QStringLiteral("person-search"), name);
        click(QStringLiteral("person-") + userId);
    }

    bool onRoster(const QString& personId, const QDate& day)
    {
        for (const SyncRecord* r : records(QStringLiteral("roster")))
            if (!r->isDeleted() && r->str(QStringLiteral("date")) == isoDate(day) && r->flag(QStringLiteral("p.") + personId)) return true;
        return false;
    }

    // The button of that text in the dialog of that name (the page behind may have its own).
    QAbstractButton* dialogButton(const QString& dialogName, const QString& text)
    {
        QWidget* dialog = find(dialogName);
        if (!dialog) return nullptr;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().remove(u'&') == text) return b;
        ADD_FAILURE() << dialogName.toStdString() << " has no button \"" << text.toStdString() << "\"";
        return nullptr;
    }

    // Chooses the entry of the drop-down of that name that reads so, as a person picks it.
    void choose(const QString& name, const QString& entry)
    {
        auto* box = find<QComboBox>(name);
        ASSERT_NE(box, nullptr);
        QStringList offered;
        for (int i = 0; i < box->count(); ++i) {
            offered << box->itemText(i);
            if (box->itemText(i) != entry) continue;
            box->setCurrentIndex(i);
            Q_EMIT box->activated(i);
            UiTest::pump();
            return;
        }
        FAIL() << name.toStdString() << " offers no \"" << entry.toStdString() << "\" but " << offered.join(QStringLiteral(", ")).toStdString();
    }

    // A dialog that runs its own event loop: answered from that loop once it shows, by the
    // person's choice of a day in its calendar and its confirmation.
    void pickDayInModal(const QString& dialogName, const QDate& day, const std::function<void()>& open)
    {
        bool answered = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (!top->isVisible() || top->objectName() != dialogName) continue;
                auto* dialog = qobject_cast<QDialog*>(top);
                auto* calendar = top->findChild<QCalendarWidget*>();
                if (!dialog || !calendar) continue;
                calendar->setSelectedDate(day);
                Q_EMIT calendar->clicked(day);
                answered = true;
                poll.stop();
                dialog->accept();
                return;
            }
        });
        poll.start();
        open();
        poll.stop();
        EXPECT_TRUE(answered) << "no " << dialogName.toStdString();
    }

    QString recordNamed(const QString& type, const QString& field, const QString& value)
    {
        for (const SyncRecord* r : records(type))
            if (!r->isDeleted() && r->str(field) == value) return r->id;
        return {};
    }

    // Opens the branches of the skill tree and then the node, each clicked where it is seen.
    void openSkillNode(const QStringList& branches, const QString& node)
    {
        auto* tree = find<SkillTreeView>(QStringLiteral("skill-tree"));
        ASSERT_NE(tree, nullptr);
        for (const QString& id : branches) {
            if (tree->expanded().contains(id)) continue;
            ASSERT_NE(tree->item(id), nullptr) << id.toStdString() << " is not on the tree";
            UiTest::clickAsSeen(tree->item(id), QPoint(70, 27));
            ASSERT_TRUE(waitFor([&] { return tree->expanded().contains(id); })) << id.toStdString() << " does not open";
        }
        ASSERT_TRUE(waitFor([&] { return tree->item(node) != nullptr; })) << node.toStdString() << " is not on the tree";
        UiTest::clickAsSeen(tree->item(node), QPoint(70, 27));
        UiTest::pump();
    }
};

} // namespace

TEST_P(PlannerJourney, ANewColleagueOnTheRosterWithSkillsACourseATripAndAStay)
{
    const DevServer::DemoUser olga = company("olga.office");
    openProgram(olga);
    ASSERT_FALSE(HasFatalFailure());

    // A new colleague without identity card: the account is made on the server.
    go(QStringLiteral("people"));
    const std::set<QString> peopleBefore = ids(QStringLiteral("user"));
    click(QStringLiteral("people-new-person"));
    click(QStringLiteral("new-person-without-card"));
    ASSERT_NE(find(QStringLiteral("new-person-form")), nullptr) << "no form for the new person";
    typeWithoutEnter(QStringLiteral("new-person-firstName"), QStringLiteral("Greta"));
    typeWithoutEnter(QStringLiteral("new-person-lastName"), QStringLiteral("Volgger"));
    typeWithoutEnter(QStringLiteral("new-person-birthDate"), QStringLiteral("14.6.1991"));
    click(QStringLiteral("new-person-create"));
    auto* login = find<LoginCreatedDialog>(QStringLiteral("login-created"), 15'000);
    ASSERT_NE(login, nullptr) << "the account was not made";
    EXPECT_EQ(text(QStringLiteral("dialog-title")), QStringLiteral("Account created"));
    const QStringList lines = login->loginText().split(u'\n');
    ASSERT_EQ(lines.size(), 2) << login->loginText().toStdString();
    const QString username = lines[0].mid(QStringLiteral("Username: ").size());
    const QString password = lines[1].mid(QStringLiteral("Password: ").size());
    EXPECT_EQ(username, QStringLiteral("greta.volgger"));
    screenshot(QStringLiteral("planner-account"));
    click(QStringLiteral("login-close"));
    QString gretaId;
    ASSERT_TRUE(waitFor([&] {
        for (const SyncRecord* r : records(QStringLiteral("user")))
            if (!peopleBefore.contains(r->id) && r->str(QStringLiteral("username")) == username) gretaId = r->id;
        return !gretaId.isEmpty();
    }, 15'000)) << "the new person did not come down";
    // The first password is the office's: a sign-in with it is asked for another.
    {
        auto laptop = device();
        laptop->signIn(server->address(), username, password);
        EXPECT_TRUE(laptop->session.mustChangePassword()) << "the server does not ask for a password of her own";
    }

    // The server plans the next month; the review opens on its proposals.
    go(QStringLiteral("roster"));
    ASSERT_NE(board(), nullptr);
    // The lake's helicopter has its dampers replaced: the spare of North Valley flies there that
    // day, and the month row counts the move.
    EXPECT_EQ(text(QStringLiteral("roster-heli-moves")), QStringLiteral("Moves (1)"));
    click(QStringLiteral("roster-heli-moves"));
    EXPECT_TRUE(waitForText(QStringLiteral("I-BRVD: North Valley -> Lakeside"))) << "the move is not listed";
    click(dialogButton(QStringLiteral("roster-moves-dialog"), QStringLiteral("Close")));
    click(QStringLiteral("roster-auto"));
    ASSERT_NE(find(QStringLiteral("roster-range-picker")), nullptr);
    // The whole of next month, as the picker offers it.
    const QDate month = QDate(today().year(), today().month(), 1).addMonths(1);
    EXPECT_EQ(find<QCalendarWidget>(QStringLiteral("range-from"))->selectedDate(), month);
    EXPECT_EQ(find<QCalendarWidget>(QStringLiteral("range-to"))->selectedDate(), month.addMonths(1).addDays(-1));
    click(QStringLiteral("range-confirm"));
    ASSERT_NE(find(QStringLiteral("roster-plan-dialog")), nullptr);
    click(QStringLiteral("plan-go"));
    ASSERT_TRUE(waitForText(QStringLiteral("shifts planned"), 60'000)) << "the plan did not come back";
    ASSERT_NE(find(QStringLiteral("roster-review-bar"), 15'000), nullptr)
        << "the review does not open; draft " << (RosterDraft::current(repo()) ? "waits" : "none") << ", pending " << repo().pendingCount();
    const std::optional<RosterDraft> draft = RosterDraft::current(repo());
    ASSERT_TRUE(draft) << "no draft arrived";
    EXPECT_EQ(draft->from(), isoDate(month));
    const QList<DraftEntry> proposed = draft->entries();
    ASSERT_FALSE(proposed.isEmpty());
    screenshot(QStringLiteral("planner-review"));
    afterFirstStep();

    // Every proposal accepted at once.
    click(QStringLiteral("roster-review-all"));
    click(dialogButton(QStringLiteral("roster-decide-dialog"), QStringLiteral("Accept")));
    ASSERT_TRUE(waitFor([&] { return !RosterDraft::current(repo()); })) << "proposals are left";
    ASSERT_NE(find(QStringLiteral("roster-nothing-left")), nullptr) << "the review does not say it is done";
    const DraftEntry& first = proposed.first();
    ASSERT_FALSE(first.people.isEmpty());
    const SyncRecord* filled = repo().get(first.rosterId());
    ASSERT_NE(filled, nullptr) << "the accepted shift is not on the roster";
    EXPECT_TRUE(filled->flag(QStringLiteral("p.") + first.people.first()));
    click(QStringLiteral("page-back"));

    // The colleague on three days of a shift and in a hotel for two nights, staged, then published.
    RosterOverview* shown = board();
    ASSERT_NE(shown, nullptr);
    click(QStringLiteral("roster-edit-start"));
    EXPECT_EQ(text(QStringLiteral("roster-edit-count")), QStringLiteral("Editing"));
    click(QStringLiteral("brush-add-person"));
    click(QStringLiteral("seat-person"));
    pickPersonNamed(QStringLiteral("Greta"), gretaId);
    ASSERT_NE(find(QStringLiteral("brush-person-") + gretaId), nullptr) << "she is not on the brush";
    const int line = firstShiftLine(shown);
    ASSERT_GE(line, 0) << "the board has no shift line";
    const QList<QDate> days{today().addDays(2), today().addDays(3), today().addDays(4)};
    paint(shown, line, days);
    ASSERT_FALSE(HasFatalFailure());
    for (const QDate& d : days) EXPECT_TRUE(onRoster(gretaId, d)) << isoDate(d).toStdString();
    EXPECT_TRUE(repo().isStaging());
    EXPECT_EQ(text(QStringLiteral("roster-edit-count")), QStringLiteral("3 changes"));
    QString hotelId;
    for (const SyncRecord* h : records(QStringLiteral("hotel")))
        if (h->str(QStringLiteral("name")) == QStringLiteral("Hotel Alpenrose")) hotelId = h->id;
    ASSERT_FALSE(hotelId.isEmpty()) << "no Hotel Alpenrose";
    click(QStringLiteral("brush-stay-") + hotelId);
    ASSERT_NE(find(QStringLiteral("roster-range-picker")), nullptr) << "no nights to pick";
    pickRange(days[0], days[1], QStringLiteral("range-confirm"));
    // Two nights: two more days touched.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("roster-edit-count")) == QStringLiteral("5 changes"); }))
        << text(QStringLiteral("roster-edit-count")).toStdString();
    screenshot(QStringLiteral("planner-staged"));
    click(QStringLiteral("roster-edit-accept"));
    ASSERT_TRUE(waitForMessage(QStringLiteral("Roster saved, 1 person told"))) << "the roster was not published";
    EXPECT_FALSE(repo().isStaging());
    for (const QDate& d : days) EXPECT_TRUE(onRoster(gretaId, d)) << isoDate(d).toStdString();

    // Away from the server, planning and accounts say that they need it and change nothing.
    if (offline()) {
        click(QStringLiteral("roster-auto"));
        ASSERT_NE(find(QStringLiteral("roster-range-picker")), nullptr);
        click(QStringLiteral("range-confirm"));
        click(QStringLiteral("plan-go"));
        ASSERT_TRUE(waitForMessage(QStringLiteral("Planning needs a connection to the server"), 15'000)) << "the failed plan says nothing";
        EXPECT_FALSE(RosterDraft::current(repo())) << "a draft appeared without the server";
        go(QStringLiteral("people"));
        const std::set<QString> people = ids(QStringLiteral("user"));
        click(QStringLiteral("people-new-person"));
        click(QStringLiteral("new-person-without-card"));
        typeWithoutEnter(QStringLiteral("new-person-firstName"), QStringLiteral("Ivo"));
        typeWithoutEnter(QStringLiteral("new-person-lastName"), QStringLiteral("Rabensteiner"));
        click(QStringLiteral("new-person-create"));
        ASSERT_TRUE(waitForMessage(QStringLiteral("Creating accounts needs a connection to the server"), 15'000)) << "the failed account says nothing";
        EXPECT_EQ(visible(QStringLiteral("login-created")), nullptr);
        EXPECT_EQ(ids(QStringLiteral("user")), people);
        screenshot(QStringLiteral("planner-away"));
    }

    midway();

    // A skill of hers: CRM, taken today.
    go(QStringLiteral("skills"));
    click(QStringLiteral("skills-person"));
    ASSERT_NE(find(QStringLiteral("skills-people")), nullptr) << "no choice of whose skills";
    typeWithoutEnter(QStringLiteral("skills-people-search"), QStringLiteral("Greta"));
    auto* list = find<QListWidget>(QStringLiteral("skills-people-list"));
    ASSERT_TRUE(list && list->count() == 1) << "Greta is not offered";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("skills-person-name")) == QStringLiteral("Greta Volgger"); })) << "her tree is not shown";
    openSkillNode({QStringLiteral("extensions"), QStringLiteral("addons"), QStringLiteral("courses-brenvalda")}, QStringLiteral("crm"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(find(QStringLiteral("course-sheet")), nullptr) << "the node does not open";
    click(QStringLiteral("course-dates-button"));
    click(dialogButton(QStringLiteral("course-dates"), QStringLiteral("Save")));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("course-row-taken-value")) == formDate(isoDate(today())); }))
        << "the skill is not held: " << text(QStringLiteral("course-row-taken-value")).toStdString();
    EXPECT_TRUE(repo().get(gretaId)->has(QStringLiteral("skill.crm")));
    screenshot(QStringLiteral("planner-skill"));
    click(find(QStringLiteral("bottom-sheet")));

    // A course for her to take: MCC.
    go(QStringLiteral("courses"));
    click(QStringLiteral("courses-manage"));
    click(QStringLiteral("group-brenvalda"));
    click(QStringLiteral("course-mcc"));
    click(QStringLiteral("assign-people"));
    ASSERT_NE(find(QStringLiteral("assign-dialog")), nullptr);
    // Her box, ticked where its mark is.
    auto* tick = find<QCheckBox>(QStringLiteral("assign-") + gretaId);
    ASSERT_NE(tick, nullptr) << "she is not offered";
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
    ASSERT_TRUE(tick->isChecked());
    click(dialogButton(QStringLiteral("assign-dialog"), QStringLiteral("Assign 1")));
    ASSERT_NE(find(QStringLiteral("assigned-") + gretaId), nullptr) << "she is not among the assigned";
    EXPECT_TRUE(repo().get(gretaId)->has(QStringLiteral("courseTask.mcc")));
    screenshot(QStringLiteral("planner-course"));
    click(QStringLiteral("page-back"));

    // Her trip to the base the day before her first shift, by train, with a hotel.
    go(QStringLiteral("travel"));
    const std::set<QString> tripsBefore = ids(QStringLiteral("trip"));
    click(QStringLiteral("travel-new"));
    ASSERT_NE(find(QStringLiteral("trip-editor")), nullptr);
    click(QStringLiteral("trip-person"));
    pickPersonNamed(QStringLiteral("Greta"), gretaId);
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("trip-person-name")) == QStringLiteral("Greta Volgger"); }));
    typeWithoutEnter(QStringLiteral("trip-place-from"), QStringLiteral("Merano"));
    choose(QStringLiteral("trip-end-to"), QStringLiteral("North Valley"));
    choose(QStringLiteral("trip-means"), QStringLiteral("Train"));
    ASSERT_FALSE(HasFatalFailure());
    const QDate travelDay = days[0].addDays(-1);
    pickDayInModal(QStringLiteral("trip-date-picker"), travelDay, [&] { click(QStringLiteral("trip-leaves-date")); });
    click(QStringLiteral("trip-needs-hotel"));
    screenshot(QStringLiteral("planner-trip"));
    click(QStringLiteral("trip-save"));
    const SyncRecord* trip = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (const SyncRecord* r : records(QStringLiteral("trip")))
            if (!tripsBefore.contains(r->id)) trip = r;
        return trip != nullptr;
    })) << "the trip is not kept";
    EXPECT_EQ(trip->str(QStringLiteral("userId")), gretaId);
    EXPECT_EQ(trip->str(QStringLiteral("date")), isoDate(travelDay));
    EXPECT_EQ(trip->str(QStringLiteral("fromPlace")), QStringLiteral("Merano"));
    EXPECT_EQ(trip->str(QStringLiteral("means")), QStringLiteral("train"));
    EXPECT_TRUE(trip->flag(QStringLiteral("needsHotel")));

    // The hotel's booking list holds her two nights.
    click(QStringLiteral("travel-stays"));
    QWidget* hotel = find(QStringLiteral("stay-place-") + hotelId);
    ASSERT_NE(hotel, nullptr) << "the hotel is not listed";
    click(hotel->findChild<QWidget*>(QStringLiteral("stay-booking-list")));
    QWidget* guest = find(QStringLiteral("stay-guest-") + gretaId + u'-' + isoDate(days[0]));
    ASSERT_NE(guest, nullptr) << "the booking list lacks her stay";
    EXPECT_EQ(UiTest::shownText(guest->findChild<QLabel*>(QStringLiteral("stay-guest-name"))), QStringLiteral("Greta Volgger"));
    screenshot(QStringLiteral("planner-stay"));
    click(QStringLiteral("page-back"));
    click(QStringLiteral("page-back"));

    beforeLastStep();

    // The secret poll: the people manager sees who voted, a pilot's device never gets the names.
    const QString pollId = recordNamed(QStringLiteral("poll"), QStringLiteral("question"),
                                       QStringLiteral("Should the summer day shift end at 20:00 instead of 19:00?"));
    ASSERT_FALSE(pollId.isEmpty()) << "no secret poll";
    go(QStringLiteral("voting"));
    QWidget* card = find(QStringLiteral("poll-card-") + pollId);
    ASSERT_NE(card, nullptr) << "the poll is not listed";
    click(card->findChild<QWidget*>(QStringLiteral("poll-card-tap")));
    ASSERT_NE(find(QStringLiteral("poll-screen")), nullptr);
    std::string annaId;
    for (const DevServer::DemoUser& u : seededCompany().users)
        if (u.username == "anna.pilot") annaId = u.userId;
    EXPECT_NE(find(QStringLiteral("poll-voter-") + QString::fromStdString(annaId)), nullptr) << "the office does not see who voted";
    screenshot(QStringLiteral("planner-poll"));
    {
        auto pilot = linkedDevice(annaId);
        const SyncRecord* seen = pilot->repo.get(pollId);
        ASSERT_NE(seen, nullptr);
        EXPECT_FALSE(seen->has(QStringLiteral("voters"))) << "a pilot's device holds who voted";
    }
    click(QStringLiteral("page-back"));

    finish();
    ASSERT_FALSE(HasFatalFailure());

    // Greta signs in on her own device through a one-time link and must choose her own password.
    closeProgram();
    openProgram({gretaId.toStdString(), username.toStdString(), "Greta Volgger", ""});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForText(QStringLiteral("Please choose your own password. The one you received was made by the office.")))
        << "she is not asked for a password of her own";
    click(buttonReading(QStringLiteral("Change password")));
    if (visible(QStringLiteral("password-current"))) typeWithoutEnter(QStringLiteral("password-current"), password);
    typeWithoutEnter(QStringLiteral("password-new"), QStringLiteral("Kastelruth-1991!"));
    click(dialogButton(QStringLiteral("change-password"), QStringLiteral("Change")));
    ASSERT_TRUE(waitFor([&] { return !seesText(QStringLiteral("Please choose your own password.")); }, 15'000)) << "the banner stays";
    {
        auto laptop = device();
        laptop->signIn(server->address(), username, QStringLiteral("Kastelruth-1991!"));
        EXPECT_FALSE(laptop->session.mustChangePassword()) << "her own password is still asked to be changed";
    }

    // What the office told her: her shifts on the roster, and the course to take.
    go(QStringLiteral("foryou"));
    EXPECT_TRUE(waitForText(QStringLiteral("Your roster changed on 3 days"))) << "she is not told of her shifts";
    EXPECT_TRUE(seesText(QStringLiteral("MCC"))) << "she is not told of her course";
    screenshot(QStringLiteral("planner-colleague-told"));
}

// The base chief's look at one base: who has the base phone today and who else is there, a
// step to tomorrow and back, the tour of its buildings; then the month of its roster, the day
// opened from it, who is still free, and a colleague painted onto a day of it.
TEST_P(PlannerJourney, TheBasePageAndTheRosterOfOneBase)
{
    const DevServer::DemoUser olga = company("olga.office");
    openProgram(olga);
    ASSERT_FALSE(HasFatalFailure());
    afterFirstStep();
    const QString north = recordNamed(QStringLiteral("base"), QStringLiteral("name"), QStringLiteral("North Valley"));
    ASSERT_FALSE(north.isEmpty()) << "no North Valley base";
    const QString todayText = isoDate(today());

    // The base page on today: its phone, who carries it, the others on duty there.
    go(QStringLiteral("base"));
    click(QStringLiteral("base-tile-") + north);
    ASSERT_NE(find(QStringLiteral("base-detail")), nullptr);
    EXPECT_EQ(text(QStringLiteral("base-name")), QStringLiteral("North Valley"));
    EXPECT_EQ(text(QStringLiteral("base-callsign")), QStringLiteral("Brenvalda 1"));
    EXPECT_TRUE(text(QStringLiteral("base-day-chip")).endsWith(QStringLiteral(" · today"))) << text(QStringLiteral("base-day-chip")).toStdString();
    EXPECT_EQ(visible(QStringLiteral("base-today")), nullptr) << "a Today button on today";
    EXPECT_EQ(text(QStringLiteral("base-phone")), QStringLiteral("+39 0471 000 000"));
    QString holder;
    for (const SyncRecord* r : records(QStringLiteral("roster")))
        if (!r->isDeleted() && r->str(QStringLiteral("baseId")) == north && r->str(QStringLiteral("date")) == todayText &&
            r->str(QStringLiteral("shift")) == QStringLiteral("day") && r->has(QStringLiteral("phoneUserId")))
            holder = r->str(QStringLiteral("phoneUserId")).value_or(QString());
    ASSERT_FALSE(holder.isEmpty()) << "nobody of today's crew carries the base phone";
    const std::optional<Person> holderPerson = Lookups::person(repo(), holder);
    ASSERT_TRUE(holderPerson);
    EXPECT_EQ(text(QStringLiteral("holder-name")), holderPerson->fullName());
    EXPECT_TRUE(text(QStringLiteral("holder-roles")).startsWith(QStringLiteral("Has the base phone · ")));
    ASSERT_NE(find(QStringLiteral("base-also")), nullptr) << "nobody else at the base";
    EXPECT_EQ(visible(QStringLiteral("also-") + holder), nullptr) << "the phone holder is listed twice";
    screenshot(QStringLiteral("planner-base-day"));

    // Tomorrow, and back to today.
    click(QStringLiteral("base-next-day"));
    ASSERT_TRUE(waitFor([&] { return !text(QStringLiteral("base-day-chip")).endsWith(QStringLiteral(" · today")); })) << "the day does not move on";
    EXPECT_TRUE(text(QStringLiteral("base-day-chip")).contains(formDate(isoDate(today().addDays(1)))));
    click(QStringLiteral("base-today"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("base-day-chip")).endsWith(QStringLiteral(" · today")); })) << "Today does not come back";

    // The tour of its buildings: this computer has no page view of its own, so the browser shows it.
    {
        QList<QUrl> opened;
        LinkOpener::set(repo(), [&](const QUrl& url) {
            opened.append(url);
            return true;
        });
        click(QStringLiteral("watch-base"));
        const bool launched = waitFor([&] { return !opened.isEmpty(); });
        LinkOpener::set(repo(), {});
        ASSERT_TRUE(launched) << "the tour does not open";
        EXPECT_EQ(opened.first().scheme(), QStringLiteral("https"));
        EXPECT_FALSE(opened.first().host().isEmpty());
        ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("building-page")) == nullptr; })) << "the empty page stays";
        EXPECT_NE(visible(QStringLiteral("base-detail")), nullptr) << "the base page is gone";
    }
    click(QStringLiteral("page-back"));

    // The month of the base's roster, from the board while editing.
    go(QStringLiteral("roster"));
    ASSERT_NE(board(), nullptr);
    click(QStringLiteral("roster-edit-start"));
    click(QStringLiteral("roster-change-view"));
    ASSERT_NE(find(QStringLiteral("roster-base-sheet")), nullptr) << "no choice of base";
    click(QStringLiteral("roster-base-") + north);
    auto* screen = find<RosterScreen>(QStringLiteral("roster-screen"));
    ASSERT_NE(screen, nullptr) << "the roster of the base does not open";
    EXPECT_EQ(text(QStringLiteral("roster-screen-title")), QStringLiteral("Roster North Valley"));
    // It opens on the month of the board's first day shown: early in a month, the board still
    // shows the last days of the month before.
    const QString todaysMonth = QLocale::c().standaloneMonthName(today().month()) + u' ' + QString::number(today().year());
    if (text(QStringLiteral("roster-screen-month")) != todaysMonth) {
        click(QStringLiteral("roster-screen-next"));
        screen = find<RosterScreen>(QStringLiteral("roster-screen"));
        ASSERT_NE(screen, nullptr);
    }
    EXPECT_EQ(text(QStringLiteral("roster-screen-month")), todaysMonth);
    ASSERT_TRUE(screen->canEdit());
    ASSERT_NE(screen->grid(), nullptr);

    // Today's day opened from its cell: the day card and the extra duties.
    QTest::mouseClick(screen->grid(), Qt::LeftButton, {}, screen->grid()->centreOf(todayText));
    UiTest::pump();
    ASSERT_NE(find(QStringLiteral("roster-day-card")), nullptr) << "the day does not open";
    EXPECT_NE(find(QStringLiteral("roster-day-person-") + holder), nullptr) << "the day card leaves out today's phone holder";
    screenshot(QStringLiteral("planner-roster-base-day"));
    // A tap on the shade above the sheet puts it away.
    QTest::mouseClick(find(QStringLiteral("bottom-sheet")), Qt::LeftButton, {}, QPoint(5, 5));
    UiTest::pump();
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("roster-day-card")) == nullptr; })) << "the day stays open";

    // Who is still free, pilots only.
    click(QStringLiteral("roster-screen-unassigned"));
    chooseFromMenu(QStringLiteral("unassigned-filter"), QStringLiteral("Pilot"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("unassigned-filter"))->toolTip() == QStringLiteral("Unassigned: Pilot"); }))
        << find(QStringLiteral("unassigned-filter"))->toolTip().toStdString();
    screenshot(QStringLiteral("planner-roster-base-free"));
    chooseFromMenu(QStringLiteral("unassigned-filter"), QStringLiteral("Show all"));
    click(QStringLiteral("roster-screen-unassigned"));

    // A colleague on a day of next week, tapped with the brush, held until accepted.
    QDate day = today().addDays(7);
    QString colleague, colleagueName;
    for (const char* name : {"marco.pilot", "nico.pilot", "anna.pilot", "lena.pilot"}) {
        const QString id = recordNamed(QStringLiteral("user"), QStringLiteral("username"), QString::fromLatin1(name));
        if (id.isEmpty() || onRoster(id, day)) continue;
        colleague = id;
        colleagueName = Lookups::person(repo(), id)->fullName();
        break;
    }
    ASSERT_FALSE(colleague.isEmpty()) << "every pilot is on the roster that day";
    click(QStringLiteral("brush-add-person"));
    click(QStringLiteral("seat-person"));
    pickPersonNamed(colleagueName, colleague);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return screen->brushOn(); })) << "the brush holds nobody";
    if (day.month() != today().month()) {
        click(QStringLiteral("roster-screen-next"));
        screen = find<RosterScreen>(QStringLiteral("roster-screen"));
    }
    QTest::mouseClick(screen->grid(), Qt::LeftButton, {}, screen->grid()->centreOf(isoDate(day)));
    UiTest::pump();
    ASSERT_TRUE(waitFor([&] { return onRoster(colleague, day); })) << "the tap paints nothing";
    EXPECT_TRUE(repo().isStaging()) << "the change is not held";
    EXPECT_EQ(visible(QStringLiteral("roster-day-card")), nullptr) << "a tap with the brush opens the day";
    click(QStringLiteral("roster-edit-accept"));
    ASSERT_TRUE(waitFor([&] { return !repo().isStaging(); })) << "the change is not accepted";
    midway();
    beforeLastStep();
    ASSERT_TRUE(settle()) << "the roster does not reach the server";
    EXPECT_TRUE(onRoster(colleague, day));
}

// The office sends the new revision of the AW169 chapter to the authority and records its
// answer. Manuals live on the server alone: while it is away the page says so and the state
// stays as it was.
TEST_P(PlannerJourney, TheManualsNewRevisionSentToTheAuthorityAndApproved)
{
    const DevServer::DemoUser olga = company("olga.office");
    openProgram(olga);
    ASSERT_FALSE(HasFatalFailure());
    const QString point = QStringLiteral("om-b.aw169");
    const QString manage = QStringLiteral("manage-") + point;
    const QString approval = QStringLiteral("approval-") + point;

    go(QStringLiteral("manuals"));
    ASSERT_NE(find(QStringLiteral("manuals-screen")), nullptr);
    ASSERT_NE(find(QStringLiteral("manuals-to-send")), nullptr) << "the revision waiting for the authority is not pointed out";
    EXPECT_EQ(text(approval), QStringLiteral("Approval: to send"));
    EXPECT_EQ(text(QStringLiteral("approval-om-a.hems")), QStringLiteral("Approved"));
    screenshot(QStringLiteral("planner-manuals"));

    chooseFromMenu(manage, QStringLiteral("Mark as sent to the authority"));
    ASSERT_FALSE(HasFatalFailure());
    typeWithoutEnter(QStringLiteral("manual-note"), QStringLiteral("PEC 2026/4411"));
    auto* ask = find<AskDialog>(QStringLiteral("ask-dialog"));
    ASSERT_NE(ask, nullptr);
    click(ask->actionButton());
    ASSERT_TRUE(waitForMessage(QStringLiteral("OM-B AW169: sent to the authority")));
    ASSERT_TRUE(waitFor([&] { return visible(approval) && text(approval) == QStringLiteral("Approval: sent"); })) << text(approval).toStdString();
    EXPECT_TRUE(waitFor([&] { return visible(QStringLiteral("manuals-to-send")) == nullptr; })) << "the sent revision is still to send";
    afterFirstStep();

    if (offline()) {
        chooseFromMenu(manage, QStringLiteral("Mark as approved"));
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(waitForMessage(QStringLiteral("No server can be reached at ")));
        EXPECT_EQ(text(approval), QStringLiteral("Approval: sent"));
    }
    midway();
    beforeLastStep();

    // The authority's answer comes: approved.
    go(QStringLiteral("manuals"));
    chooseFromMenu(manage, QStringLiteral("Mark as approved"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForMessage(QStringLiteral("OM-B AW169: approved by the authority")));
    ASSERT_TRUE(waitFor([&] { return visible(approval) && text(approval) == QStringLiteral("Approved"); })) << text(approval).toStdString();
    screenshot(QStringLiteral("planner-manual-approved"));

    const auto onServer = serverChanges({"manual"});
    const auto stored = onServer.find("manual:" + point.toStdString());
    ASSERT_NE(stored, onServer.end()) << "the server did not record the approval";
    EXPECT_EQ(stored->second.at("approval"), "\"approved\"");
    ASSERT_TRUE(settle());
    EXPECT_EQ(repo().pendingCount(), 0) << "the manuals are the server's: nothing of them waits to be sent";
}

INSTANTIATE_TEST_SUITE_P(Journeys, PlannerJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);

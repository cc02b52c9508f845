// The roster board's person tips and the review of the automatic roster, as a planner uses them:
// resting the pointer on a code, opening the review from the banner, deciding on a shift, a day
// and the whole draft, and the event dialog's base, role and skill groups.
#include "model/lookups.h"
#include "roster/roster_events.h"
#include "roster/roster_planner.h"
#include "roster_board_fixture.h"
#include "ui/base/person_card.h"
#include "ui/base/person_tip.h"
#include "ui/base/person_tip_popup.h"
#include "ui/base/roster_event_editor.h"
#include "ui/base/roster_overview.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace RosterBoardTest;

namespace {

// Gives an empty string for a label that is absent or hidden, so a caller cannot tell these from
// an empty text. isVisibleTo asks whether the label would show once root is shown; with isVisible
// the person cards below, which are measured without a window, would come out empty.
QString labelText(const QWidget* root, const char* name)
{
    const auto* l = root->findChild<QLabel*>(name);
    return l && l->isVisibleTo(root) ? l->text() : QString();
}

int line(RosterOverview* b, const char* activity);
void tap(RosterOverview* b, QPoint at);
// The default lane stands here only; C++ does not allow the definition further down to repeat it.
QPoint cell(RosterOverview* b, int lineIndex, int d, int lane = 0);
QPoint header(RosterOverview* b, int d);

// The board on a page stack, so that the review can be pushed as a person would open it.
struct ReviewScreen {
    // Declared first and so destroyed last: the window, with the pages built on this repo, goes
    // before it.
    Company company;
    std::unique_ptr<QWidget> window = UiTest::shownWindow(1280, 900);
    PageStack* stack = nullptr;
    RosterOverview* board = nullptr;

    ReviewScreen()
    {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new PageStack(window.get());
        layout->addWidget(stack);
        board = new RosterOverview(*company.repo, RosterOverview::Options{.now = fixedNow});
        stack->setRoot(board);
        UiTest::pump();
    }

    // Writes the one current draft record that the board reviews. Entry keys read
    // e.activity|date|shift, and each gap is a line of text for an unfilled position. The period
    // stays at 20 to 22 July whatever the entries say: the fourteen-day run in the warnings test
    // goes from the 11th to the 24th.
    void draft(const JsonObject& entries, JsonArray gaps = {})
    {
        FieldChanges c{{"from", Json("2026-07-20")}, {"to", Json("2026-07-22")}, {"gaps", Json(gaps)}};
        for (const auto& e : entries) c.set(QString::fromUtf8(e.key().data(), static_cast<int>(e.key().size())), e.value());
        company.repo->patch("rosterDraft", RosterDraft::currentId, c);
        UiTest::pump();
    }

    // Casts the top page. The plain board is a RosterOverview too, so before a push this gives the
    // board and not null; a test that must know the page was pushed compares the two.
    RosterOverview* review() const { return qobject_cast<RosterOverview*>(stack->top()); }

    QDialog* dialog() const { return window->findChild<QDialog*>("roster-decide-dialog"); }
    // Presses one button of the open decision dialog. A failing ASSERT leaves this function only,
    // not the test that called it, so the expectations after a call still run.
    void answer(const char* button) const
    {
        QDialog* d = dialog();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        auto* b = d->findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        // Asked before events are pumped: the dialog has to close on the click itself, and a
        // dialog due for deletion could be gone after the pump.
        EXPECT_FALSE(d->isVisible()) << button;
        UiTest::pump(10);
    }
    // Reads the bar that belongs to the board even while the review page lies on top, and gives an
    // empty string when no message is showing.
    QString message() const
    {
        const MessageBar* bar = MessageBar::of(board);
        return bar && bar->isVisible() ? bar->text() : QString();
    }
};

// Finds the day shift only; a night line of the same activity is passed over. Gives -1, which is
// no valid index, when the board has no such line.
int line(RosterOverview* b, const char* activity)
{
    const auto& lines = b->model().lines();
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].isShift() && lines[i].activity->id() == QLatin1String(activity) && lines[i].shift == Shift::day) return i;
    return -1;
}
// Sends a press and a release straight to the viewport. The clock is static and moves on by 20
// with each event, so the first tap is stamped 50020 and 50040, the next 50060 and 50080, and the
// times keep rising across the tests of one run.
void tap(RosterOverview* b, QPoint at)
{
    static qint64 time = 50'000;
    QWidget* vp = b->grid()->viewport();
    UiTest::sendMouse(vp, QEvent::MouseButtonPress, at, time += 20, Qt::LeftButton, Qt::LeftButton);
    UiTest::sendMouse(vp, QEvent::MouseButtonRelease, at, time += 20, Qt::LeftButton, Qt::NoButton);
    UiTest::pump();
}
// d counts days from kFirst and lane picks the chip within the cell. Lines with lanes have a head
// above the chips, which is added first. For lane 0 on a line without lanes y is 2 + 0 + 0 + 11 =
// 13; on a line with lanes, lane 1 lies at 13 plus the head plus kLane.
QPoint cell(RosterOverview* b, int lineIndex, int d, int lane)
{
    const int index = b->model().indexOf(kFirst.addDays(d));
    const double head = b->model().laned(b->model().lines()[lineIndex]) ? b->model().headHeight(lineIndex) : 0;
    return b->grid()->cellPoint(lineIndex, index, b->model().dayWidth() / 2, 2 + head + lane * RosterBoardModel::kLane + 11);
}
// Only the horizontal centre comes from the cell, for which the first line serves as well as
// another; the height is the middle of the header strip.
QPoint header(RosterOverview* b, int d)
{
    const QRectF r = b->grid()->cellRect(0, b->model().indexOf(kFirst.addDays(d)));
    return QPoint(static_cast<int>(r.center().x()), RosterBoardModel::kHeaderHeight / 2);
}

// The id must belong to a person in the company, as the lookup is dereferenced at once.
QString nameOf(const Company& c, const char* id) { return Lookups::person(*c.repo, QString::fromLatin1(id))->fullName(); }

} // namespace

TEST(PersonTip, TheCardShowsOnlyWhatThePersonHas)
{
    Company company(false);
    company.person("min", "Mia", "Min", "creator");
    // Neither creator nor softwareSpecialist is shown as a role, so this person ends up with no
    // roles label, though the record holds two roles.
    company.repo->patch("user", "min", {{"roles", Json(JsonArray{"creator", "softwareSpecialist"})}});
    company.person("full", "Fabio", "Full", "pilot", {{"shortCode", "FF"}, {"aircraftTypes", JsonArray{"H135", "H145", "AW169"}}});
    company.repo->patch("user", "full", {{"roles", Json(JsonArray{"creator", "pilot", "tcm"})}});
    company.person("long", "Maria Antonietta Benedetta Francesca", "della Rovere di Montefeltro", "pilot");
    // adjustSize gives the card its real size without a window, which the width check on the long
    // name relies on.
    const auto card = [&](const char* id, QStringList lines) {
        const auto p = Lookups::person(*company.repo, QString::fromLatin1(id));
        auto w = std::make_unique<PersonCard>(*company.repo, *p, lines);
        w->adjustSize();
        return w;
    };
    {
        const auto c = card("min", {});
        EXPECT_EQ(labelText(c.get(), "person-card-name"), "Mia Min");
        // These parts must not be created at all; a hidden empty label would still be found here.
        for (const char* part : {"person-card-code", "person-card-roles", "person-card-lines"})
            EXPECT_EQ(c->findChild<QLabel*>(part), nullptr) << part;
        EXPECT_EQ(c->findChild<QWidget*>("person-card-types"), nullptr);
        const auto p = Lookups::person(*company.repo, "min");
        EXPECT_EQ(PersonTip::labelOf(*p, {}), "Mia Min") << "no lines, the name alone";
    }
    {
        const auto c = card("full", {"Captain", "base phone"});
        EXPECT_EQ(labelText(c.get(), "person-card-code"), "FF");
        EXPECT_EQ(labelText(c.get(), "person-card-roles"), label(UserRole::pilot) + ", " + label(UserRole::tcm)) << "creator left out";
        EXPECT_EQ(labelText(c.get(), "person-card-lines"), "Captain · base phone");
        EXPECT_EQ(c->findChild<QWidget*>("person-card-types")->findChildren<QLabel*>().size(), 3);
        const auto p = Lookups::person(*company.repo, "full");
        EXPECT_EQ(PersonTip::labelOf(*p, {"Captain", "base phone"}), "Fabio Full · Captain · base phone");
    }
    {
        const auto c = card("long", {"on the standby list for the whole of the winter season at the northern base"});
        EXPECT_LE(c->width(), PersonCard::kMaxWidth) << "long texts wrap inside the card";
    }

    // Resting the pointer on a wrapped mark opens the card; leaving closes it.
    const auto p = Lookups::person(*company.repo, "full");
    auto window = UiTest::shownWindow(300, 200);
    auto* code = new QLabel("FF");
    auto* tip = new PersonTip(*company.repo, *p, code, {"Captain"}, TipTrigger::longPress, window.get());
    tip->show();
    UiTest::pump();
    EXPECT_EQ(code->accessibleName(), "Fabio Full · Captain");
    // The event is sent by hand, so the place of the real pointer plays no part. The check that
    // follows runs before the event loop does, when no delay timer can have fired yet.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(code, &enter);
    EXPECT_EQ(tip->popup(), nullptr) << "not before the pointer rested";
    ASSERT_TRUE(UiTest::waitUntil([&] { return tip->popup() != nullptr; }, 2000));
    EXPECT_TRUE(tip->popup()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(code, &leave);
    UiTest::pump();
    EXPECT_EQ(tip->popup(), nullptr);
}

TEST(PersonTip, RestingOnABoardCodeOpensItsCard)
{
    Company company;
    auto window = UiTest::shownWindow(1280, 900);
    auto* layout = new QVBoxLayout(window.get());
    auto* board = new RosterOverview(*company.repo, RosterOverview::Options{.now = fixedNow}, window.get());
    layout->addWidget(board);
    UiTest::pump();
    const int a1 = line(board, "a1");
    // pil04 is captain of the HEMS day shift from the 13th to the 16th.
    const QPoint at = cell(board, a1, 13);
    // A move with no button held, and nothing after it, is the pointer coming to rest. Offset 13
    // is the 14th, the second day of the captain's run.
    UiTest::sendMouse(board->grid()->viewport(), QEvent::MouseMove, at, 90'000, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return board->personTip() != nullptr; }, 2000));
    PersonCard* card = board->personTip()->card();
    EXPECT_EQ(labelText(card, "person-card-name"), nameOf(company, "pil04"));
    EXPECT_EQ(labelText(card, "person-card-lines"), label(TeamSlot::captain));
    EXPECT_EQ(board->personTip()->accessibleName(), nameOf(company, "pil04") + " · " + label(TeamSlot::captain));

    // A press closes the card.
    UiTest::sendMouse(board->grid()->viewport(), QEvent::MouseButtonPress, at, 90'100, Qt::LeftButton, Qt::LeftButton);
    UiTest::sendMouse(board->grid()->viewport(), QEvent::MouseButtonRelease, at, 90'120, Qt::LeftButton, Qt::NoButton);
    UiTest::pump();
    EXPECT_EQ(board->personTip(), nullptr);
}

TEST(RosterReview, ShiftDayAndWholeDraftDecidedFromTheBoard)
{
    ReviewScreen s;
    // pil06 is on the HEMS day shift of the 22nd: accepting him on the line shift places nobody.
    s.draft({{"e.a2|2026-07-20|day", JsonObject{{"people", JsonArray{"pil20"}}, {"team", JsonObject{{"captain", "pil20"}}}}},
             {"e.a2|2026-07-21|day", JsonObject{{"people", JsonArray{"pil19", "pil18"}}}},
             {"e.a2|2026-07-22|day", JsonObject{{"people", JsonArray{"pil06"}}}}},
            JsonArray{"Line 2026-07-21 day: technician"});

    // The banner on the board, and its "Review" button pushes the review page.
    auto* banner = s.board->findChild<QWidget*>("roster-draft-banner");
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(labelText(banner, "roster-draft-title"),
              "Auto roster " + formDate(QStringLiteral("2026-07-20")) + " to " + formDate(QStringLiteral("2026-07-22")) + " waits for review");
    EXPECT_EQ(labelText(banner, "roster-draft-text"), "3 shifts proposed · 1 positions not filled");
    QTest::mouseClick(banner->findChild<QPushButton*>("roster-draft-review"), Qt::LeftButton);
    UiTest::pump();
    RosterOverview* review = s.review();
    ASSERT_NE(review, nullptr);
    ASSERT_NE(review, s.board);
    EXPECT_TRUE(review->model().inputs().reviewing);
    EXPECT_EQ(labelText(review, "roster-title"), "Review auto roster");
    // The parts of the plain board exist on the review page too, but hidden, so they are found
    // first and then asked for their visibility.
    EXPECT_FALSE(review->findChild<QWidget*>("roster-draft-banner")->isVisible());
    EXPECT_FALSE(review->findChild<QWidget*>("roster-tab-overview")->isVisible());
    auto* bar = review->findChild<QWidget*>("roster-review-bar");
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(labelText(bar, "roster-review-text"), "3 shifts proposed · tap a shift, a line or a day to accept or discard it");
    ASSERT_NE(bar->findChild<QToolButton*>("roster-review-gaps"), nullptr);

    // The proposal's chip is marked proposed in its tip.
    const int a2 = line(review, "a2");
    ASSERT_GE(a2, 0);
    const auto chips = review->model().cachedCell(a2, review->model().indexOf(kFirst.addDays(19))).chips;
    ASSERT_EQ(chips.size(), 1);
    EXPECT_TRUE(chips[0].proposed);
    EXPECT_TRUE(chips[0].tipLines.contains("proposed"));

    // A shift cell: one entry; pil06 got another place meanwhile.
    tap(review, cell(review, a2, 21));
    ASSERT_NE(s.dialog(), nullptr);
    const QString line = Lookups::activity(*s.company.repo, QStringLiteral("a2"))->displayName() + " · " + label(Shift::day);
    EXPECT_EQ(s.dialog()->windowTitle(), line + " · " + formDate(QStringLiteral("2026-07-22")));
    EXPECT_EQ(labelText(s.dialog(), "decide-summary"), "1 proposed shift with 1 people.");
    EXPECT_EQ(labelText(s.dialog(), "decide-names"), nameOf(s.company, "pil06"));
    s.answer("decide-accept");
    // He already works on the HEMS line that day, so accepting places nobody. The entry is used up
    // all the same: it leaves the draft instead of waiting to be decided again.
    EXPECT_TRUE(s.company.peopleOn("a2", day(21)).isEmpty());
    EXPECT_EQ(s.message(), "Accepted 0 of 1 people (the others got another place meanwhile)");
    EXPECT_FALSE(RosterDraft::current(*s.company.repo)->entry("a2", "2026-07-22", Shift::day)) << "the proposal still loses him";

    // A day's header: the entries of that day.
    tap(review, header(review, 19));
    ASSERT_NE(s.dialog(), nullptr);
    // The title tells the scope of the decision: a date alone for a header, line and date for a
    // cell, the line alone for a label.
    EXPECT_EQ(s.dialog()->windowTitle(), formDate(QStringLiteral("2026-07-20")));
    s.answer("decide-accept");
    EXPECT_EQ(s.company.peopleOn("a2", day(19)), QStringList{"pil20"});
    ASSERT_NE(s.company.repo->get(Ids::roster("a2", day(19), "day")), nullptr);
    // The captain's slot named in the draft's team has to reach the roster, not only the person.
    EXPECT_EQ(Roster(*s.company.repo->get(Ids::roster("a2", day(19), "day"))).team(), (QList<TeamMember>{{TeamSlot::captain, "pil20"}}));

    // A line's label: "Cancel" changes nothing.
    const QRectF labelRect = review->grid()->cellRect(a2, 0);
    tap(review, QPoint(20, static_cast<int>(labelRect.center().y())));
    ASSERT_NE(s.dialog(), nullptr);
    EXPECT_EQ(s.dialog()->windowTitle(), line);
    // Of the three entries those of the 22nd and the 20th are decided, which leaves the 21st with
    // pil19 and pil18.
    EXPECT_EQ(labelText(s.dialog(), "decide-summary"), "1 proposed shift with 2 people.");
    // The draft lists pil19 first, so this order shows that the dialog does not simply follow the
    // draft.
    EXPECT_EQ(labelText(s.dialog(), "decide-names"),
              QStringList({nameOf(s.company, "pil18"), nameOf(s.company, "pil19")}).join(", "));
    s.answer("decide-cancel");
    EXPECT_EQ(RosterDraft::current(*s.company.repo)->entries().size(), 1);

    // "Accept or discard all", discarded: nothing left to review.
    QTest::mouseClick(bar->findChild<QPushButton*>("roster-review-all"), Qt::LeftButton);
    UiTest::pump();
    ASSERT_NE(s.dialog(), nullptr);
    EXPECT_EQ(s.dialog()->windowTitle(), "The whole auto roster");
    s.answer("decide-discard");
    EXPECT_TRUE(s.company.peopleOn("a2", day(20)).isEmpty());
    // With the last entry gone there is no current draft any more. The review page stays open, but
    // shows its empty notice in place of the grid.
    EXPECT_FALSE(RosterDraft::current(*s.company.repo));
    EXPECT_TRUE(review->findChild<QWidget*>("roster-nothing-left")->isVisible());
    EXPECT_EQ(labelText(review, "roster-title"), "Auto roster");
    EXPECT_FALSE(review->grid()->isVisible());
}

TEST(RosterReview, TheDialogCountsNamesAndRuleWarnings)
{
    ReviewScreen s;
    // Thirteen people on one shift, and pil20 on the line fourteen days in a row.
    JsonArray people;
    for (const char* id : {"tec01", "tec02", "tec03", "tec04", "tec05", "tec06", "tec07", "tec08", "tec09", "tec10", "nur06", "nur07", "nur08"})
        people.push_back(Json(id));
    JsonObject entries{{"e.a2|2026-07-20|night", JsonObject{{"people", people}}}};
    // Offsets 10 to 23 give fourteen days, the 11th to the 24th of July, each with its own entry
    // for the same person.
    for (int d = 10; d <= 23; ++d) entries[("e.a2|" + day(d) + "|day").toStdString()] = JsonObject{{"people", JsonArray{"pil20"}}};
    s.draft(entries);
    QTest::mouseClick(s.board->findChild<QPushButton*>("roster-draft-review"), Qt::LeftButton);
    UiTest::pump();
    RosterOverview* review = s.review();
    review->flushRuleWarnings();
    int related = 0;
    for (const RuleBreak& b : review->model().breaks()) related += b.personId == QLatin1String("pil20");
    // The dialog lists five warnings before it sums up the rest, so with five or fewer the last
    // line checked below would not exist.
    ASSERT_GT(related, 5) << "a long run breaks the rules on several days";

    QTest::mouseClick(review->findChild<QPushButton*>("roster-review-all"), Qt::LeftButton);
    UiTest::pump();
    QDialog* d = s.dialog();
    ASSERT_NE(d, nullptr);
    // One night shift and fourteen day shifts make 15; thirteen people and pil20, counted once for
    // all his days, make 14.
    EXPECT_EQ(labelText(d, "decide-summary"), "15 proposed shifts with 14 people.");
    const QString names = labelText(d, "decide-names");
    // Twelve names are written out, joined by eleven commas, and the remaining 14 - 12 = 2 are
    // summed up.
    EXPECT_TRUE(names.endsWith(" and 2 more")) << names.toStdString();
    EXPECT_EQ(names.count(", "), 11);
    EXPECT_EQ(labelText(d, "decide-warnings"), QStringLiteral("%1 rule warnings").arg(related));
    const QStringList lines = labelText(d, "decide-warning-lines").split(u'\n');
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(nameOf(s.company, "pil20") + ", ")) << lines[0].toStdString();
    // Five warnings and this summary make the six lines: with 8 breaks, say, it would read "and 3
    // more".
    EXPECT_EQ(lines[5], QStringLiteral("and %1 more").arg(related - 5));
    s.answer("decide-cancel");
    EXPECT_TRUE(RosterDraft::current(*s.company.repo));
}

TEST(RosterEventDialog, BaseRoleAndSkillGroupsFromTheMenu)
{
    Company company(false);
    auto window = UiTest::shownWindow(600, 400);
    bool done = false;
    // The values go in as parameters and not as captures: parameters are kept with the coroutine,
    // while captures would die with the temporary lambda at the end of this statement, before the
    // dialog is answered. finished refers to the local flag, which the test waits on further down.
    [](QWidget* w, Repo* repo, bool& finished) -> QCoro::Task<> {
        co_await RosterEventEditor::editEvent(w, *repo, QStringLiteral("meeting"), QStringLiteral("2026-07-15"));
        finished = true;
    }(window.get(), company.repo.get(), done);
    UiTest::pump();
    auto* dialog = window->findChild<QDialog*>("roster-event-dialog");
    ASSERT_NE(dialog, nullptr);
    auto* add = dialog->findChild<QToolButton*>("event-group-add");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->toolTip(), "A base, a role or a skill");
    auto* menu = dialog->findChild<QMenu*>("event-group-menu");
    ASSERT_NE(menu, nullptr);
    // Returns false when no entry has that text, so the ASSERT around a call fails on a missing
    // entry. It stops at the first match. Triggering a base works as a switch: the same text again
    // takes the group out.
    const auto choose = [&](const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                a->trigger();
                UiTest::pump();
                return true;
            }
        return false;
    };
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts.append(a->text());
    // mid takes the first two entries, so the bases must lead the list; of what follows, the test
    // only demands that creator and coc are not offered.
    EXPECT_EQ(texts.mid(0, 2), (QStringList{"Base North", "Base South"}));
    EXPECT_FALSE(texts.contains(label(UserRole::creator)));
    EXPECT_FALSE(texts.contains(label(UserRole::coc)));
    ASSERT_TRUE(choose("Base North"));
    EXPECT_NE(dialog->findChild<QToolButton*>("event-group-base:b1"), nullptr);
    ASSERT_TRUE(choose("Base North")) << "chosen twice: removed again";
    UiTest::pump();
    EXPECT_EQ(dialog->findChild<QToolButton*>("event-group-base:b1"), nullptr);
    ASSERT_TRUE(choose(label(UserRole::pilot)));
    ASSERT_TRUE(choose("Base South"));
    // The chip's own delete control takes the base out again.
    QTest::mouseClick(dialog->findChild<QToolButton*>("event-group-base:b2"), Qt::LeftButton);
    UiTest::pump();
    // Both bases are out again by now, so the count comes from the pilot role alone.
    EXPECT_TRUE(labelText(dialog, "event-attendance").startsWith("20 attending: ")) << "the twenty pilots";
    QTest::mouseClick(dialog->findChild<QPushButton*>("event-save"), Qt::LeftButton);
    // The flag is set only after the editor has returned, which needs the event loop to run on;
    // the stored event is looked up after that.
    ASSERT_TRUE(UiTest::waitUntil([&] { return done; }, 2000));
    const auto event = RosterEventLookups::rosterEvent(*company.repo, "meeting", "2026-07-15");
    ASSERT_TRUE(event);
    // Groups are stored as kind:key. Neither base:b1, chosen twice, nor base:b2, deleted by its
    // chip, may have been saved.
    EXPECT_EQ(event->groups(), QStringList{"role:" + key(UserRole::pilot)});
}

TEST(RosterReview, AScreenshotPerLook)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // Set before the screen is built, so that board and review are created in this look.
        applyDisplayTheme(look);
        ReviewScreen s;
        s.draft({{"e.a2|2026-07-20|day", JsonObject{{"people", JsonArray{"pil20"}}}}}, JsonArray{"Line: technician"});
        QTest::mouseClick(s.board->findChild<QPushButton*>("roster-draft-review"), Qt::LeftButton);
        UiTest::pump();
        RosterOverview* review = s.review();
        // The card of the proposed person, opened by resting the pointer on the code.
        const int a2 = line(review, "a2");
        const auto& chips = review->model().cachedCell(a2, review->model().indexOf(kFirst.addDays(19))).chips;
        ASSERT_EQ(chips.size(), 1);
        // Aims at the lane the chip reports, so the pointer meets its code wherever the cell puts
        // it.
        UiTest::sendMouse(review->grid()->viewport(), QEvent::MouseMove, cell(review, a2, 19, chips[0].lane), 95'000, Qt::NoButton, Qt::NoButton);
        ASSERT_TRUE(UiTest::waitUntil([&] { return review->personTip() != nullptr; }, 2000)) << key(look).toStdString();
        EXPECT_EQ(labelText(review->personTip()->card(), "person-card-lines"), "proposed");
        const QImage card = review->personTip()->grab().toImage();
        EXPECT_TRUE(card.save(UiTest::screenshotDir() + QStringLiteral("/person-card-%1.png").arg(key(look))));
        const QImage shot = s.window->grab().toImage();
        EXPECT_TRUE(shot.save(UiTest::screenshotDir() + QStringLiteral("/roster-review-%1.png").arg(key(look))));
        // The card's box is filled with the high surface container colour (the night-vision look
        // filters what is painted, so its pixels differ from the scheme).
        const QColor fill = card.pixelColor(QPoint(card.width() / 2, card.height() - 12) * card.devicePixelRatio());
        if (look != ResolvedDisplay::nvis) {
            EXPECT_EQ(fill.rgb(), displayThemeOf(review).scheme.surfaceContainerHigh.rgb()) << key(look).toStdString();
        }
        QSet<QRgb> colours;
        // Every seventh pixel each way is enough: 183 x 129 samples for an image of 1280 x 900.
        // More than twenty colours show that a real picture was painted and not a blank window.
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 20) << key(look).toStdString();
    }
    // The look holds beyond this screen, so nvis, the last of the loop, would otherwise stay on
    // for tests that follow.
    applyDisplayTheme(ResolvedDisplay::night);
}

TEST(RosterReview, ClearingTheUnfilledPositions)
{
    ReviewScreen s;
    s.draft({{"e.a2|2026-07-20|day", JsonObject{{"people", JsonArray{"pil20"}}}}}, JsonArray{"Line 2026-07-21 day: captain", "Line 2026-07-22 day: captain"});
    QTest::mouseClick(s.board->findChild<QPushButton*>("roster-draft-review"), Qt::LeftButton);
    UiTest::pump();
    RosterOverview* review = s.review();
    auto* gaps = review->findChild<QToolButton*>("roster-review-gaps");
    ASSERT_NE(gaps, nullptr);
    EXPECT_EQ(gaps->text(), "2 not filled");
    QTest::mouseClick(gaps, Qt::LeftButton);
    UiTest::pump();
    auto* dialog = s.window->findChild<QDialog*>("roster-gaps-dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Positions without anybody");
    QTest::mouseClick(dialog->findChild<QPushButton*>("roster-gaps-clear"), Qt::LeftButton);
    UiTest::pump(10);
    // Clearing empties the gaps but keeps the draft: its one proposal is still there and is
    // counted in the banner below.
    EXPECT_TRUE(RosterDraft::current(*s.company.repo)->gaps().isEmpty());
    EXPECT_EQ(review->findChild<QToolButton*>("roster-review-gaps"), nullptr) << "the review bar loses its button";
    // Back on the board, the banner loses its unfilled part.
    s.stack->pop();
    UiTest::pump();
    EXPECT_EQ(labelText(s.board->findChild<QWidget*>("roster-draft-banner"), "roster-draft-text"), "1 shifts proposed");
}

TEST(RosterReview, ByPersonAcceptsOnePersonsShifts)
{
    ReviewScreen s;
    // pil06 is on the HEMS day shift of the 22nd, so one of his two proposals overlaps.
    s.draft({{"e.a2|2026-07-20|day", JsonObject{{"people", JsonArray{"pil06", "pil20"}}}},
             {"e.a2|2026-07-22|day", JsonObject{{"people", JsonArray{"pil06"}}}}});
    QTest::mouseClick(s.board->findChild<QPushButton*>("roster-draft-review"), Qt::LeftButton);
    UiTest::pump();
    RosterOverview* review = s.review();
    auto* byPerson = review->findChild<QToolButton*>("roster-review-by-person");
    ASSERT_TRUE(byPerson->isVisible());
    EXPECT_FALSE(s.board->findChild<QToolButton*>("roster-review-by-person")->isVisible()) << "only while reviewing";
    QTest::mouseClick(byPerson, Qt::LeftButton);
    UiTest::pump();
    auto* search = s.window->findChild<QLineEdit*>("person-search");
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, "PIL06");
    UiTest::pump();
    auto* choice = s.window->findChild<QWidget*>("person-pil06");
    ASSERT_NE(choice, nullptr);
    QTest::mouseClick(choice, Qt::LeftButton, {}, choice->rect().center());
    UiTest::pump(10);
    auto* dialog = s.window->findChild<QDialog*>("roster-by-person-dialog");
    ASSERT_NE(dialog, nullptr);
    const QString line = Lookups::activity(*s.company.repo, QStringLiteral("a2"))->displayName();
    EXPECT_EQ(labelText(dialog, "by-person-text"), "2 proposed shifts: " + formDate(QStringLiteral("2026-07-20")) + " " + line + " day, " +
                                                        formDate(QStringLiteral("2026-07-22")) + " " + line + " day");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::mouseClick(dialog->findChild<QPushButton*>("by-person-accept"), Qt::LeftButton);
    UiTest::pump(10);
    EXPECT_EQ(s.company.peopleOn("a2", day(19)), QStringList{"pil06"});
    EXPECT_EQ(s.message(), "Accepted 1 of 2 (the others overlap with the roster)");
    const auto left = RosterDraft::current(*s.company.repo);
    ASSERT_TRUE(left);
    // The entry of the 22nd had pil06 alone and is gone although he could not be placed; that of
    // the 20th stays with pil20.
    ASSERT_EQ(left->entries().size(), 1);
    EXPECT_EQ(left->entries()[0].people, QStringList{"pil20"}) << "the others stay proposed";
}

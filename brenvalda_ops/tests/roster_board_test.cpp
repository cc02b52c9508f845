// The roster board as a person uses it: opened from the shell's table, sixty people over July,
// painted with the brush, dragged, resized and pinched with real pointer events, the resulting
// records, rule warnings, the locked past, and a picture per display look.
#include "model/lookups.h"
#include "roster/roster_events.h"
#include "skills/skills.h"
#include "ui/base/brush_bar.h"
#include "model/day_status.h"
#include "travel/stay.h"
#include "ui/widgets/tap_area.h"
#include "roster_board_fixture.h"
#include "ui/base/roster_overview.h"
#include "ui/base/roster_tab.h"
#include "services/app_services.h"
#include "services/secret_store.h"
#include "services/sync_service.h"
#include "ui/logbook/logbook.h"
#include "ui/widgets/narrow_sync_badge.h"
#include "ui/widgets/sync_badge.h"
#include "ui/shell/nav_table.h"
#include "ui/theme/display_theme.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

using namespace RosterBoardTest;

namespace {

// A company, a shown window and the board inside it, with helpers that turn an activity and a day
// into a point on the grid and send pointer events there. The member order matters: members are
// destroyed from the last to the first, so the window goes before the company and takes the board,
// its child, along while the repo that the board refers to is still alive. The board pointer
// therefore owns nothing.
struct Screen {
    Company company;
    std::unique_ptr<QWidget> window = UiTest::shownWindow(1280, 900);
    RosterOverview* board = nullptr;

    // With services, the window reaches them as the program's own window does.
    // `prepare` adds to the company before the board opens.
    explicit Screen(AppServices* services = nullptr, bool review = false, const std::function<void(Company&)>& prepare = {})
    {
        // Both this and the installing of the services come before the board is constructed, so
        // its first build already finds the added records and the services. The fixed clock handed
        // over below keeps today, and with it the past, independent of the day the tests run.
        if (prepare) prepare(company);
        if (services) AppScope::install(window.get(), services);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        board = new RosterOverview(*company.repo, RosterOverview::Options{.review = review, .now = fixedNow}, window.get());
        layout->addWidget(board);
        UiTest::pump();
    }

    QWidget* viewport() const { return board->grid()->viewport(); }
    RosterBoardModel& model() const { return board->model(); }
    // Days count from zero at kFirst, so 12 means the 13th of July. The result is a column of the
    // board, which begins at the model's from() date, so the same day gets another index once
    // earlier days are unlocked.
    int dayIndex(int d) const { return model().indexOf(kFirst.addDays(d)); }
    // Finds the day shift line of an activity by searching the current lines, or returns -1. An
    // index holds only until the lines are built anew, so look it up again after a rebuild, a
    // change of tab or the start of editing.
    int line(const char* activity) const
    {
        const auto& lines = model().lines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].isShift() && lines[i].activity->id() == QLatin1String(activity) && lines[i].shift == Shift::day) return i;
        return -1;
    }
    // The same search for an availability line such as off or unassigned; -1 when the lines of the
    // current tab have none.
    int avail(Avail a) const
    {
        const auto& lines = model().lines();
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].kind == BoardLine::Kind::avail && lines[i].avail == a) return i;
        return -1;
    }
    // The middle of a lane of a cell.
    QPoint at(int lineIndex, int d, int lane = 0, double x = -1) const
    {
        const double head = model().headHeight(lineIndex);
        // Lanes are 22 px high and start 2 px below the cell's heading. The middle of lane 0 is
        // thus 13 px below the heading, that of lane 1 35 px and that of lane 2 57 px. A negative
        // x stands for the middle of the day's column.
        return board->grid()->cellPoint(lineIndex, dayIndex(d), x < 0 ? model().dayWidth() / 2 : x, 2 + head + lane * 22 + 11);
    }
    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        // Being static, the clock runs on across screens and tests. Timestamps rise by 20 ms per
        // event (1020, 1040, 1060) and do not start again with a new Screen.
        static qint64 time = 1000;
        time += 20;
        // Follows Qt's own convention: a release no longer lists its button as held, and a move
        // names no causing button but still lists the held one. A move sent through here is
        // therefore part of a drag, not a hover.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        UiTest::sendMouse(viewport(), type, p, time, type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
    }
    // Press at the first point, move through the others, release at the last. The list must not be
    // empty, since first() and last() need an element. A single point gives a plain click.
    void stroke(const QList<QPoint>& points, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        mouse(QEvent::MouseButtonPress, points.first(), button, mods);
        for (qsizetype i = 1; i < points.size(); ++i) mouse(QEvent::MouseMove, points[i], button, mods);
        mouse(QEvent::MouseButtonRelease, points.last(), button, mods);
        UiTest::pump();
    }
    // One finger through the test touch screen.
    static QPointingDevice* touchScreen()
    {
        // Created once and kept for the whole run, because the press and the later release of a
        // finger must come from the same device to belong together.
        static QPointingDevice* device = QTest::createTouchDevice();
        return device;
    }
    // Leaves the finger down on return, so the caller has to lift it. The waiting runs the event
    // loop, which lets a long-press timer fire in the meantime.
    void holdFinger(QPoint p, int ms)
    {
        QTest::touchEvent(viewport(), touchScreen()).press(0, p);
        QTest::qWait(ms);
    }
    void liftFinger(QPoint p)
    {
        QTest::touchEvent(viewport(), touchScreen()).release(0, p);
        UiTest::pump();
    }
    // The assertions need a function returning void and leave just this helper when they fail; the
    // calling test carries on. Ending on the staging check means that later edits go into a batch
    // and not straight into the records.
    void startEditing()
    {
        auto* edit = board->findChild<QPushButton*>("roster-edit-start");
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        UiTest::pump();
        ASSERT_TRUE(company.repo->isStaging());
    }
};

} // namespace

// Goes through the shell's table and its page factory instead of constructing the tab directly, so
// a section with a wrong id or a wrong page fails here.
TEST(RosterBoard, TheRosterSectionOpensTheBoard)
{
    Company company(false);
    const auto& table = Shell::navigationTable();
    const auto found = std::find_if(table.begin(), table.end(), [](const Shell::SectionSpec& s) { return s.id == QLatin1String("roster"); });
    ASSERT_NE(found, table.end());
    ASSERT_TRUE(found->page);
    // The factory returns a bare pointer and gets no parent, so the page is owned here. It is
    // declared after the company and so destroyed before the repo it uses.
    std::unique_ptr<QWidget> page(found->page({.repo = company.repo.get(), .person = company.repo->me()}));
    auto* tab = qobject_cast<RosterTab*>(page.get());
    ASSERT_NE(tab, nullptr);
    EXPECT_NE(tab->board()->findChild<QWidget*>("roster-grid"), nullptr);
}

// One editing session in which every gesture builds on the last. Painting fills the 13th to the
// 20th, the drag takes the 13th away, the handle adds the 21st, and accepting publishes the
// result. Steps cannot be reordered without changing the expected days.
TEST(RosterBoard, PaintDragResizeAndPinchWithThePointer)
{
    Screen s;
    ASSERT_EQ(s.model().lines().isEmpty(), false);
    EXPECT_EQ(s.board->findChild<QWidget*>("roster-brush-bar")->isVisible(), false) << "no brush before editing";
    s.startEditing();
    EXPECT_TRUE(s.board->findChild<QWidget*>("roster-brush-bar")->isVisible());

    // Paint pil20 over eight days of the line activity: 13th to 20th July.
    s.board->editor().people = {"pil20"};
    // The brush is set on the editor directly, so the board is rebuilt by hand. The line is looked
    // up only after that, as a rebuild may number the lines anew.
    s.board->rebuild();
    const int a2 = s.line("a2");
    QList<QPoint> path;
    // One point per day gives each column a move event of its own, eight in all with the press on
    // the 13th.
    for (int d = 12; d <= 19; ++d) path.append(s.at(a2, d));
    s.stroke(path);
    for (int d = 12; d <= 19; ++d) EXPECT_EQ(s.company.peopleOn("a2", day(d)), QStringList{"pil20"}) << d;
    EXPECT_TRUE(s.company.peopleOn("a2", day(11)).isEmpty());
    EXPECT_TRUE(s.company.repo->isStaging());
    // Eight painted days are eight roster records. The check is a lower bound, so other records
    // staged along with them do not break it.
    EXPECT_GE(s.company.repo->stagedCount(), 8);

    // Rule warnings appear on the painted days once the timer has run.
    s.board->flushRuleWarnings();
    // Flushing runs the delayed rule check at once instead of waiting for its timer. Index 19 is
    // the 20th, and the 13th to the 20th inclusive make eight days.
    EXPECT_FALSE(s.model().breaksOf("pil20", day(19)).isEmpty()) << "eighth day in a row";
    bool warned = false;
    // The model knowing of a break is not enough: the cached cell must have been renewed so that
    // the person's own chip carries it. The loop looks through the chips because the cell may hold
    // other people too.
    for (const CellChip& chip : s.model().cachedCell(a2, s.dayIndex(19)).chips) warned |= chip.personId == "pil20" && !chip.breaks.isEmpty();
    EXPECT_TRUE(warned);
    auto* warnings = s.board->findChild<QToolButton*>("roster-rule-warnings");
    EXPECT_TRUE(warnings->isVisible());
    const qsizetype n = s.model().breaks().size();
    EXPECT_EQ(warnings->toolTip(), n == 1 ? QStringLiteral("1 rule warning this month") : QStringLiteral("%1 rule warnings this month").arg(n));
    EXPECT_EQ(warnings->text(), QString::number(n));

    // Brush off: drag pil20 from the 13th onto the off line of that day.
    s.board->editor().people.clear();
    // With people on the brush a press paints; with none it takes hold of the chip under it. The
    // off line is looked up after this rebuild for its current index.
    s.board->rebuild();
    const int off = s.avail(Avail::off);
    // The painted person sits in lane 2, the third one. The short first move of 6 px each way
    // turns the press into a drag before the pointer jumps to the target line.
    s.stroke({s.at(a2, 12, 2), s.at(a2, 12, 2) + QPoint(6, 6), s.at(off, 12)});
    EXPECT_TRUE(s.company.peopleOn("a2", day(12)).isEmpty());
    // The drop changes two records: the person leaves the shift's roster and is entered as off in
    // the day status of the same date.
    EXPECT_EQ(DayStatusLookups::dayStatus(*s.company.repo, day(12))->of("pil20"), DayState::off);

    // Right-button drag of the run's end handle by 1.4 days: one more day.
    UiTest::pump();
    // Two pixels inside the right edge of the 20th, the last day of the run, which is where the
    // end handle lies.
    const QPoint end = s.at(a2, 19, 2, s.model().dayWidth() - 2);
    // With columns 50 px wide the pointer would start at 48 and move 70 px to 118. The distance of
    // 1.4 days is what counts as one more day, the 21st.
    s.stroke({end, end + QPoint(static_cast<int>(1.4 * s.model().dayWidth()), 0)}, Qt::RightButton);
    EXPECT_EQ(s.company.peopleOn("a2", day(20)), QStringList{"pil20"});

    // A trackpad pinch widens the days and offers "Whole month".
    const double before = s.model().dayWidth();
    const QPointF mid = s.at(a2, 15);
    // The value of a zoom event is a change relative to the present scale, so 0.2 multiplies the
    // width by 1.2: 50 px would become 60. The begin and end events around it carry no change, as
    // a trackpad sends them.
    for (auto [type, value] : {std::pair{Qt::BeginNativeGesture, 0.0}, std::pair{Qt::ZoomNativeGesture, 0.2}, std::pair{Qt::EndNativeGesture, 0.0}}) {
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, mid, mid, s.viewport()->mapToGlobal(mid), value, {}, 1);
        QApplication::sendEvent(s.viewport(), &e);
    }
    UiTest::pump();
    EXPECT_NEAR(s.model().dayWidth(), before * 1.2, 0.01);
    EXPECT_TRUE(s.board->findChild<QPushButton*>("roster-whole-month")->isVisible());

    // Accept publishes the staged batch.
    QTest::mouseClick(s.board->findChild<QPushButton*>("roster-edit-accept"), Qt::LeftButton);
    UiTest::pump();
    EXPECT_FALSE(s.company.repo->isStaging());
    EXPECT_EQ(s.company.peopleOn("a2", day(20)), QStringList{"pil20"});
    // Once accepted, the record is no longer staged but counts as pending, which shows that the
    // batch reached the ordinary changes and was not dropped with the editing session.
    EXPECT_TRUE(s.company.repo->hasPending(Ids::roster("a2", day(20), "day")));
}

// Checks a move three ways: the mark on the arriving shift, the button with its count and the
// dialog that leads to the day. The second helicopter flies twice from the same base, with days
// between, and must not count.
TEST(RosterBoard, AHelicopterMovedToAnotherBaseShowsInTheMonthRowAndOnItsShift)
{
    // I-ABCD flies the HEMS day shift at North on the 13th, then the line shift at South on the
    // 14th; I-WXYZ stays at South.
    Screen s(nullptr, false, [](Company& company) {
        company.repo->patch("helicopter", "h2", {{"registration", Json("I-WXYZ")}});
        company.repo->patch("roster", Ids::roster("a1", day(12), "day"), {{"helicopterId", Json("h1")}});
        const auto lineShift = [&](int d, const char* heli) {
            // The shift is written first and the patch then adds the helicopter to that same
            // record, beside its captain.
            company.shift("a2", day(d), "day", {{"captain", company.pilots[19]}});
            company.repo->patch("roster", Ids::roster("a2", day(d), "day"), {{"helicopterId", Json(heli)}});
        };
        // Written out of date order on purpose of the check: the 14th comes before the 13th, so
        // moves have to follow the dates and not the order of writing.
        lineShift(13, "h1");
        lineShift(12, "h2");
        lineShift(15, "h2");
    });

    auto* moves = s.board->findChild<QPushButton*>("roster-heli-moves");
    ASSERT_NE(moves, nullptr);
    EXPECT_TRUE(moves->isVisible());
    EXPECT_EQ(moves->text(), "Moves (1)");
    const int a1 = s.line("a1"), a2 = s.line("a2");
    // Of the four flown shifts just the arrival is marked, at South on the 14th. The shift at
    // North on the 13th is where the move starts, and the two flights of I-WXYZ at South follow no
    // other base.
    for (const auto& [line, d, arriving] : {std::tuple{a2, 13, true}, {a1, 12, false}, {a2, 12, false}, {a2, 15, false}})
        EXPECT_EQ(s.model().cachedCell(line, s.dayIndex(d)).arrivingMove, arriving) << line << " " << d;

    QTest::mouseClick(moves, Qt::LeftButton);
    UiTest::pump();
    // A guarded pointer, because the dialog may be deleted once it closes. It then turns null, and
    // the later check accepts both a deleted and a hidden dialog.
    QPointer<QDialog> dialog = s.window->findChild<QDialog*>("roster-moves-dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Helicopter moves");
    auto* list = dialog->findChild<QListWidget*>("roster-moves-list");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemWidget(list->item(0))->findChild<QLabel*>("roster-move-title")->text(), "I-ABCD: North -> South");
    // Scrolls to the far end first. Otherwise the grid could already stand at or before the 14th,
    // and the last check would pass without the click having scrolled anything.
    s.board->grid()->horizontalScrollBar()->setValue(s.board->grid()->horizontalScrollBar()->maximum());
    // Item views take their mouse events on the viewport, so the click goes there, at the centre
    // of the row's rectangle.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    UiTest::pump();
    EXPECT_TRUE(!dialog || !dialog->isVisible()) << "a row closes the dialog";
    EXPECT_LE(s.board->grid()->scrollX(), s.dayIndex(13) * s.model().dayWidth()) << "and shows the move's day";

    // Tabs without helicopters show neither the button nor the border.
    s.board->setTab(RosterPart::flightCrew);
    // The new tab has lines of its own, which is why the line of a2 is searched again below
    // instead of using the earlier index.
    UiTest::pump();
    EXPECT_FALSE(moves->isVisible());
    EXPECT_FALSE(s.model().cachedCell(s.line("a2"), s.dayIndex(13)).arrivingMove);
}

// The cell is checked as unmarked before hiding, still unmarked while hidden and marked after
// showing. The middle check proves that the update comes from showing the board and not from the
// change itself.
TEST(RosterBoard, ABoardLeftForAnotherPageShowsWhatChangedMeanwhileWhenShownAgain)
{
    Screen s(nullptr, false, [](Company& company) {
        company.repo->patch("helicopter", "h2", {{"registration", Json("I-WXYZ")}});
        company.shift("a2", day(12), "day", {{"captain", company.pilots[19]}});
        company.repo->patch("roster", Ids::roster("a2", day(12), "day"), {{"helicopterId", Json("h2")}});
    });
    auto* moves = s.board->findChild<QPushButton*>("roster-heli-moves");
    ASSERT_NE(moves, nullptr);
    const int a2 = s.line("a2");
    ASSERT_GE(a2, 0);
    ASSERT_FALSE(s.model().cachedCell(a2, s.dayIndex(13)).arrivingMove);

    // The shell keeps the board while the person is on another page; meanwhile I-ABCD moves
    // from North to South.
    s.board->hide();
    s.company.repo->patch("roster", Ids::roster("a1", day(12), "day"), {{"helicopterId", Json("h1")}});
    s.company.shift("a2", day(13), "day", {{"captain", s.company.pilots[19]}});
    s.company.repo->patch("roster", Ids::roster("a2", day(13), "day"), {{"helicopterId", Json("h1")}});
    // Gives the change notifications their chance to run. Without it the next check could pass
    // merely because nothing had been delivered yet.
    UiTest::pump();
    EXPECT_FALSE(s.model().cachedCell(a2, s.dayIndex(13)).arrivingMove) << "a hidden board is not built";

    s.board->show();
    UiTest::pump();
    // Showing the board builds it anew, so the line is looked up again; the earlier index was good
    // only for the untouched model.
    EXPECT_TRUE(s.model().cachedCell(s.line("a2"), s.dayIndex(13)).arrivingMove) << "shown again, it shows the move";
    EXPECT_EQ(moves->text(), "Moves (1)");
}

// Fills the company with one usable and one unusable entry of several kinds, then compares the
// brush bar's values with the exact list expected, order included.
TEST(RosterBoard, TheBrushOffersEveryEventKindAndOnlyRegisteredHelicopters)
{
    Screen s(nullptr, false, [](Company& company) {
        // The spaces around the name are there to be trimmed. The second label is marked as
        // removed and must not be offered, and h9 has a model but no registration, so it must be
        // missing as well.
        company.repo->patch("rosterLabel", RosterLabel::recordId("l1"), {{"name", Json(" Office day ")}, {"color", Json(0xff1e88e5)}});
        company.repo->patch("rosterLabel", RosterLabel::recordId("l2"), {{"name", Json("Old")}, {"removed", Json(true)}});
        company.repo->patch("aircraft", "ac1", {{"registration", Json("I-PLNE")}});
        company.repo->patch("simulator", "sim1", {{"name", Json("FFS")}});
        company.repo->patch("helicopter", "h0", {{"registration", Json("I-AAAA")}});
        company.repo->patch("helicopter", "h9", {{"model", Json("AW139")}});
    });
    s.startEditing();
    auto* bar = s.board->findChild<BrushBar*>();
    ASSERT_NE(bar, nullptr);

    // No event of them is in the window yet: the meeting, every course, the label in use and the
    // aircraft are offered all the same; simulators are lines of their own, not brush events.
    QStringList expected{"meeting"};
    // The courses are read from the repo, so the expectation follows whatever the company holds.
    // The size check after the loop keeps this part from passing with no course at all.
    for (const SkillNode& course : SkillLookups::courseList(*s.company.repo).courses()) expected.append("course:" + course.id);
    ASSERT_GT(expected.size(), 1) << "the company has courses";
    expected << "label:l1" << "aircraft:ac1";
    QStringList kinds;
    for (const BrushEventKind& e : bar->values().eventKinds) kinds.append(e.kind);
    EXPECT_EQ(kinds, expected);
    // Both lists have just been compared in full, so a position found in the expected one also
    // points at the right entry of the bar.
    const BrushEventKind& label = bar->values().eventKinds[expected.indexOf("label:l1")];
    EXPECT_EQ(label.name, "Office day");
    EXPECT_EQ(label.colour, 0xff1e88e5u);
    // By the order checked above, the first entry is the meeting and the last the aircraft. Their
    // colours are fixed, while a label brings the colour from its record.
    EXPECT_EQ(bar->values().eventKinds.first().colour, 0xff3949abu);
    EXPECT_EQ(bar->values().eventKinds.last().colour, 0xff0277bdu);

    // Reads the bar's values at every call, so the second use after the change of tab sees the new
    // helicopters and not a copy of the old ones.
    const auto registrations = [&] {
        QStringList out;
        for (const Helicopter& h : bar->values().helicopters) out.append(h.registration());
        return out;
    };
    EXPECT_EQ(registrations(), (QStringList{"I-AAAA", "I-ABCD"})) << "sorted, without the one lacking a registration";
    s.board->setTab(RosterPart::flightCrew);
    UiTest::pump();
    EXPECT_TRUE(registrations().isEmpty()) << "a tab without helicopters offers none";
}

// Covers two rules about the past: days gone by stay visible but faded, and nothing earlier than
// seven days back is loaded until the person unlocks it.
TEST(RosterBoard, PastDaysFadeAndTheBackLimitHolds)
{
    Screen s;
    EXPECT_EQ(s.model().from(), kToday.addDays(-7)) << "nothing before the back limit is loaded";
    const int a1 = s.line("a1");
    // pil03 is captain from the 9th to the 12th: the 9th is past, the 11th is not.
    EXPECT_TRUE(s.model().cachedCell(a1, s.dayIndex(8)).past);
    EXPECT_FALSE(s.model().cachedCell(a1, s.dayIndex(10)).past);
    const QImage shot = s.viewport()->grab().toImage();
    const QColor surface = displayThemeOf(s.board).scheme.surface;
    // Adds up the differences of red, green and blue from the background. A surface of 20, 20, 20
    // and a pixel of 60, 50, 30 are 40 + 30 + 10 = 80 apart. Fading mixes a chip with the surface
    // and makes this smaller.
    const auto distance = [&](QPoint p) {
        // The grabbed image is in device pixels. At a ratio of 2 the point 100, 50 of the widget
        // is pixel 200, 100 of the image.
        const QColor c = shot.pixelColor(p * shot.devicePixelRatio());
        return std::abs(c.red() - surface.red()) + std::abs(c.green() - surface.green()) + std::abs(c.blue() - surface.blue());
    };
    // Three pixels from the left and five below the top of the lane. The same spot is read on both
    // days, so that the two distances differ by the fading and not by the part of the chip that
    // was hit.
    const QPoint past = s.at(a1, 8, 0, 3) + QPoint(0, -6);
    const QPoint future = s.at(a1, 10, 0, 3) + QPoint(0, -6);
    EXPECT_LT(distance(past), distance(future)) << "the past chip is drawn faded";

    // Scrolled to the first day, the lock shows; unlocking adds 90 earlier days.
    s.board->grid()->horizontalScrollBar()->setValue(0);
    UiTest::pump();
    auto* lock = s.board->findChild<QToolButton*>("roster-back-lock");
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->isVisible());
    EXPECT_EQ(s.model().from(), kToday.addDays(-7)) << "scrolling to the edge does not pass the limit";
    QTest::mouseClick(lock, Qt::LeftButton);
    UiTest::pump();
    // The limit moves from 7 to 97 days back, 90 more. Column indexes of the days already loaded
    // shift along, since the board now begins earlier.
    EXPECT_EQ(s.model().from(), kToday.addDays(-97));
    EXPECT_FALSE(lock->isVisible());
}

// Besides leaving a picture for each look, this checks that the picture is not blank and that one
// known area has the colour of the scheme.
TEST(RosterBoard, AScreenshotPerLook)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // The look is applied before the screen is made, so the board opens in it and no change of
        // look is involved here.
        applyDisplayTheme(look);
        Screen s;
        s.startEditing();
        UiTest::pump();
        const QImage shot = s.window->grab().toImage();
        const QString path = UiTest::screenshotDir() + QStringLiteral("/roster-board-%1.png").arg(key(look));
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        QSet<QRgb> colours;
        // A grid of every seventh pixel is enough to count colours. A picture of 1280 by 900 gives
        // 183 columns and 129 rows, 23607 samples. An empty or single-coloured window stays far
        // below the 20 asked for.
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 20) << key(look).toStdString();
        // The band of the first base heading, in the label column.
        const QImage grid = s.viewport()->grab().toImage();
        // The first base heading lies directly under the header, so 20 px below the header's
        // height falls into its band. Only the opaque colour values are compared.
        const QColor band = grid.pixelColor(QPoint(140, RosterBoardModel::kHeaderHeight + 20) * grid.devicePixelRatio());
        EXPECT_EQ(band.rgb(), displayThemeOf(s.board).scheme.secondaryContainer.rgb()) << key(look).toStdString();
    }
    // The look belongs to the application and not to one window, so it is set back for the tests
    // that run afterwards in the same process.
    applyDisplayTheme(ResolvedDisplay::night);
}

// A trip's label is a kept picture; a change of look must not leave it in the old look's ink.
TEST(RosterBoard, ALineTripIsDrawnInTheLookShown)
{
    applyDisplayTheme(ResolvedDisplay::day);
    Screen s;
    // An entry is a time and the id of a line route, parted by a bar.
    s.company.repo->patch("roster", Ids::roster("a1", day(12), "day"), {{"lineTrips", Json(JsonArray{"08:40|short"})}});
    s.board->rebuild();
    UiTest::pump();
    const int a1 = s.line("a1");
    const auto inkIn = [&](const QColor& ink) {
        const QImage shot = s.viewport()->grab().toImage();
        const double dw = s.model().dayWidth();
        int n = 0;
        for (double x = 4; x < dw - 2; x += 1)
            for (int dy = -5; dy <= 5; ++dy) {
                const QPoint p = s.board->grid()->cellPoint(a1, s.dayIndex(12), x, s.model().heights()[a1] - 7) + QPoint(0, dy);
                const QColor c = shot.pixelColor(p * shot.devicePixelRatio());
                // Smoothed letter edges mix ink and background, so near matches count too. For an
                // ink of 30, 30, 30 the pixel 40, 40, 45 is 35 away and counts, while 45, 45, 45
                // is 45 away and does not.
                if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 40) ++n;
            }
        return n;
    };
    const QColor dayInk = displayThemeOf(s.board).scheme.onSurface;
    EXPECT_GT(inkIn(dayInk), 5) << "the trip's text in the day look's ink";
    // The board is kept open and not rebuilt by hand. The change of look alone must cause the
    // trip's kept picture to be drawn again.
    applyDisplayTheme(ResolvedDisplay::night);
    UiTest::pump();
    const QColor nightInk = displayThemeOf(s.board).scheme.onSurface;
    // Makes sure that the two inks are far apart. Were they close, text left in the old ink would
    // be counted as the new one.
    ASSERT_GT(std::abs(dayInk.lightness() - nightInk.lightness()), 100);
    EXPECT_GT(inkIn(nightInk), 5) << "the trip's text in the night look's ink";
}

TEST(RosterBoard, TheSyncBadgeAndIconOnlyTabsShowInANarrowWindowOnly)
{
    const auto dir = makeTestDir();
    MemorySecretStore secrets;
    // The services keep a pointer to the secret store and files in the test folder, so both are
    // declared earlier and outlive them.
    AppServices services(AppServicesOptions{.databasePath = dir->filePath("a.db"),
                                            .cacheFolder = dir->filePath("offline"),
                                            .secrets = &secrets,
                                            .watchPlatform = false});
    // The board is made anew in each mode, with and without review, while the services stay the
    // same.
    for (const bool review : {false, true}) {
        Screen s(&services, review);
        auto* narrow = s.board->findChild<NarrowSyncBadge*>();
        ASSERT_NE(narrow, nullptr) << review;
        EXPECT_FALSE(narrow->badgeShown()) << "1280 wide: the navigation rail shows it" << review;
        // The border lies at 760: at 759 the badge shows and the tabs lose their text, at 760
        // neither happens. The last width goes back below it, which tests the change in both
        // directions.
        for (const auto& [width, shown] : {std::pair{759, true}, std::pair{760, false}, std::pair{700, true}}) {
            s.window->resize(width, 900);
            UiTest::pump();
            EXPECT_EQ(narrow->badgeShown(), shown) << width << " review " << review;
            auto* tab = s.board->findChild<QToolButton*>("roster-tab-flightCrew");
            EXPECT_EQ(tab->toolButtonStyle(), shown ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon) << width;
            EXPECT_EQ(tab->toolTip(), "Flight Crew") << "the label stays as the hint";
        }
        auto* badge = narrow->findChild<SyncBadge*>();
        ASSERT_NE(badge, nullptr);
        // The board was given no services itself. The badge finds them through the window they
        // were installed on, and equal texts show that it reached this very instance.
        EXPECT_EQ(badge->toolTip(), services.sync().label()) << "the app's own synchronisation state";
    }
}

// First the way a tip opens, stays and closes, then the touches that must not open one. Each part
// lifts its fingers at the end, as a finger left down would disturb the next.
TEST(RosterBoard, AFingerHeldOnACodeOpensItsTip)
{
    Screen s;
    const int a1 = s.line("a1");
    const QPoint p = s.at(a1, 10);
    // The height is that of the middle of lane 0, the same as for the point pressed below, so the
    // chip found here is the one under the finger.
    const auto chip = s.model().chipAt(a1, s.dayIndex(10), 2 + s.model().headHeight(a1) + 11);
    ASSERT_TRUE(chip);
    const auto person = Lookups::person(*s.company.repo, chip->personId);
    ASSERT_TRUE(person);

    // Half the time and then a whole one more make one and a half. The first check falls clearly
    // before the limit and the second clearly after it, with half the time to spare on each side
    // for a slow machine.
    s.holdFinger(p, RosterGrid::kLongPressMs / 2);
    EXPECT_EQ(s.board->personTip(), nullptr) << "not held long enough yet";
    QTest::qWait(RosterGrid::kLongPressMs);
    ASSERT_NE(s.board->personTip(), nullptr);
    EXPECT_TRUE(s.board->personTip()->accessibleName().startsWith(person->fullName())) << s.board->personTip()->accessibleName().toStdString();
    s.liftFinger(p);
    EXPECT_NE(s.board->personTip(), nullptr) << "lifting the finger leaves the tip to be read";
    // The press alone must close the tip, so the check comes before the finger is lifted.
    QTest::touchEvent(s.viewport(), Screen::touchScreen()).press(0, s.at(a1, 20));
    UiTest::pump();
    EXPECT_EQ(s.board->personTip(), nullptr) << "the next touch closes it";
    s.liftFinger(s.at(a1, 20));

    // What keeps a touch from being a long press.
    const QPoint moved = p + QPoint(8, 0);
    const QPoint second = p + QPoint(60, 0);
    // The first action runs while the finger is down and should cancel the long press. The second
    // releases whatever is still down after the check; for the early lift nothing is left, so it
    // is empty.
    struct Case {
        const char* what;
        std::function<void()> during;
        std::function<void()> after;
    };
    const Case cases[] = {
        {"the finger moves away", [&] { QTest::touchEvent(s.viewport(), Screen::touchScreen()).move(0, moved); },
         [&] { QTest::touchEvent(s.viewport(), Screen::touchScreen()).release(0, moved); }},
        {"a second finger comes down", [&] { QTest::touchEvent(s.viewport(), Screen::touchScreen()).stationary(0).press(1, second); },
         [&] { QTest::touchEvent(s.viewport(), Screen::touchScreen()).release(0, p).release(1, second); }},
        {"the finger lifts early", [&] { QTest::touchEvent(s.viewport(), Screen::touchScreen()).release(0, p); }, [] {}},
    };
    for (const Case& c : cases) {
        s.holdFinger(p, RosterGrid::kLongPressMs / 3);
        c.during();
        // With the third already held, the touch has lasted one and a third of the limit. A timer
        // that had not been cancelled would have fired by now.
        QTest::qWait(RosterGrid::kLongPressMs);
        EXPECT_EQ(s.board->personTip(), nullptr) << c.what;
        c.after();
        UiTest::pump();
    }
    // A touch on an empty cell opens nothing.
    s.holdFinger(s.at(s.line("a2"), 20), RosterGrid::kLongPressMs * 3 / 2);
    EXPECT_EQ(s.board->personTip(), nullptr);
    s.liftFinger(s.at(s.line("a2"), 20));
}

namespace {

// A popup menu is a window of its own, so it is looked for among the top-level widgets and not
// under the board. Visibility is part of the test because a closed menu may still exist. Null
// means that none is open.
QMenu* rosterShownMenu()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible() && m->objectName() == QLatin1String("roster-extra-remove-menu")) return m;
    return nullptr;
}

// Finds any open question by the shared object name, so callers check the title to know which
// question it is.
QDialog* rosterShownAsk()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == QLatin1String("ask-dialog")) return d;
    return nullptr;
}

} // namespace

// Runs through the removal twice, cancelled after a right click and confirmed after a held finger,
// so that both ways in and both answers are covered.
TEST(RosterBoard, ARightClickOrAHeldFingerRemovesAnExtraDuty)
{
    Screen s;
    // Writes an extra duty under an id of its own. The ids built from activity, day and shift
    // would be equal for two duties on one day, and the second would land in the first one's
    // record.
    const auto extra = [&](const char* id, const char* name, const char* start) {
        s.company.repo->patch("roster", id,
                              {{"baseId", Json("b1")}, {"activityId", Json("a1")}, {"date", toJson(day(12))}, {"shift", Json("day")},
                               {"extra", Json(true)}, {"name", Json(name)}, {"start", Json(start)}, {"end", Json("18:00")}});
    };
    // The later duty is written first, so the menu's order can only be right if it goes by the
    // start time.
    extra("x-late", "Ferry", "14:00");
    extra("x-early", "  ", "07:30");
    UiTest::pump();
    const auto& lines = s.model().lines();
    // Extra duties stand on a line of their own, apart from the activity's ordinary day shift,
    // which is why the line helper is not used.
    int x = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].kind == BoardLine::Kind::shift && lines[i].extra && lines[i].activity->id() == QLatin1String("a1")) x = i;
    ASSERT_GE(x, 0);
    const QPoint cell = s.at(x, 12);
    const auto rightClick = [&](QPoint p) {
        s.mouse(QEvent::MouseButtonPress, p, Qt::RightButton);
        s.mouse(QEvent::MouseButtonRelease, p, Qt::RightButton);
        UiTest::pump();
    };

    rightClick(cell);
    EXPECT_EQ(rosterShownMenu(), nullptr) << "only while editing";
    s.startEditing();
    // The next day on the same line is empty, so editing alone does not bring up the menu.
    rightClick(s.at(x, 13));
    EXPECT_EQ(rosterShownMenu(), nullptr) << "a day without extra duties";

    // In the order of their start; a blank name reads "Extra duty".
    rightClick(cell);
    QMenu* menu = rosterShownMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* a : menu->actions()) texts.append(a->text());
    // A fatal check, because the lines after it reach for the second action by its position.
    ASSERT_EQ(texts, (QStringList{"Remove Extra duty", "Remove Ferry"}));
    // Triggering an action from code does not close its menu as a click would, so the menu is
    // closed by hand before the question is looked for.
    menu->actions()[1]->trigger();
    menu->close();
    UiTest::pump();
    QDialog* ask = rosterShownAsk();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), "Remove Ferry?");
    ask->reject();
    UiTest::pump();
    EXPECT_FALSE(s.company.repo->get("x-late")->isDeleted()) << "cancelled";

    // The same menu from a finger held on the cell; confirmed, the duty goes.
    s.holdFinger(cell, RosterGrid::kLongPressMs * 3 / 2);
    // The menu comes up when the finger is lifted, so it must be looked for after this call and
    // not while the finger is down.
    s.liftFinger(cell);
    menu = rosterShownMenu();
    ASSERT_NE(menu, nullptr) << "open once the finger lifts";
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions()[1]->trigger();
    menu->close();
    UiTest::pump();
    ask = rosterShownAsk();
    ASSERT_NE(ask, nullptr);
    ask->accept();
    UiTest::pump();
    // Removal leaves the record in place and marks it: get() still returns it. The lookup in the
    // last check leaves marked records out and finds just the early duty.
    EXPECT_TRUE(s.company.repo->get("x-late")->isDeleted());
    EXPECT_FALSE(s.company.repo->get("x-early")->isDeleted());
    EXPECT_EQ(Lookups::extrasOn(*s.company.repo, day(12), "a1").size(), 1);
}

// The cells are painted, so the board itself answers a resting pointer with the tooltip of the
// item under it: the event and groups chips, the route mark, a warning, a stay and "+n more".
TEST(RosterBoard, PaintedItemsShowTheirTooltips)
{
    // One record is set up for each painted item, and every item is then asked for its tooltip by
    // position alone, as the grid has no child widgets to address.
    Screen s;
    Repo& repo = *s.company.repo;
    FieldChanges meeting = RosterEvent::keyFields("meeting", day(13));
    meeting.set("time", QStringLiteral("09:00"));
    meeting.set("note", QStringLiteral("Room 2"));
    meeting.set("groups", Json(JsonArray{"role:doctor"}));
    repo.patch("rosterEvent", RosterEvent::id("meeting", day(13)), meeting);
    // The 13th to the 20th inclusive, eight days in a row for one person, which gives the last day
    // its rule warning.
    for (int d = 12; d <= 19; ++d)
        repo.patch("roster", Ids::roster("a2", day(d), "day"),
                   {{"baseId", Json("b2")}, {"activityId", Json("a2")}, {"date", toJson(day(d))}, {"shift", Json("day")}, {"p.cop10", Json(true)}});
    // The shift on the 20th is flown from b2 while the stay is at b1, so the chip of that day
    // carries a warning and a stay at once.
    repo.patch("dayStatus", Ids::dayStatus(day(19)), {{"date", toJson(day(19))}, {"s.cop10", Json("b1")}});
    repo.patch("presetRoute", "r1", {{"name", Json("Valley")}, {"points", Json(JsonArray{JsonObject{{"lat", 46.0}, {"lon", 9.0}, {"name", "A"}}})}});
    repo.patch("roster", Ids::roster("a1", day(12), "day"), {{"routeId", Json("r1")}});
    s.board->rebuild();
    s.board->flushRuleWarnings();
    UiTest::pump();

    const auto tooltipAt = [&](QPoint p) {
        // A hidden tooltip lingers a moment; let it go so that each answer is fresh.
        QToolTip::hideText();
        // Waits at most 50 times 20 ms, one second in all, and goes on as soon as the old tooltip
        // is gone.
        for (int k = 0; k < 50 && QToolTip::isVisible(); ++k) QTest::qWait(20);
        // The help event that Qt sends after the pointer has rested is sent directly, which saves
        // the waiting. An empty answer means that no tooltip came up.
        QHelpEvent help(QEvent::ToolTip, p, s.viewport()->mapToGlobal(p));
        QApplication::sendEvent(s.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const double w = s.model().dayWidth();
    const int a1 = s.line("a1");
    const int a2 = s.line("a2");
    const int event = [&] {
        for (int i = 0; i < s.model().lines().size(); ++i)
            if (s.model().lines()[i].kind == BoardLine::Kind::event && s.model().lines()[i].eventKind == QLatin1String("meeting")) return i;
        return -1;
    }();
    ASSERT_GE(event, 0);
    // Takes the height within the line as it is, without lanes or heading, to reach marks in the
    // corners of a cell.
    const auto point = [&](int line, int d, double x, double y) { return s.board->grid()->cellPoint(line, s.dayIndex(d), x, y); };

    EXPECT_EQ(tooltipAt(point(event, 13, w / 2, 11)), "Standardization meeting\n09:00\nRoom 2");
    // One lane of 22 px below the event's own chip, 11 + 22 = 33, lies the chip of the invited
    // groups.
    const QStringList groups = tooltipAt(point(event, 13, w / 2, 33)).split(u'\n');
    EXPECT_TRUE(groups.first().endsWith(": 10 people")) << groups.first().toStdString();
    // The heading that gives the number and ten names make eleven lines.
    EXPECT_EQ(groups.size(), 11) << "one line per doctor";
    EXPECT_EQ(tooltipAt(point(a1, 12, w - 8, 8)), "Route: Valley (A)");

    // cop10's eighth day in a row: the warning in the chip's top right, the stay beside it.
    const QList<RuleBreak> breaks = s.model().breaksOf("cop10", day(19));
    ASSERT_FALSE(breaks.isEmpty());
    // The top of the person's lane, read from the chip because the lane depends on who else is on
    // the shift. The warning lies 4 px below it near the right edge, the stay lower and further
    // in.
    double top = 2 + s.model().headHeight(a2);
    for (const CellChip& c : s.model().cachedCell(a2, s.dayIndex(19)).chips)
        if (c.personId == "cop10") top += c.lane * RosterBoardModel::kLane;
    EXPECT_EQ(tooltipAt(point(a2, 19, w - 7, top + 4)), breaks.first().rule.description() + u'\n' + breaks.first().text);
    EXPECT_EQ(tooltipAt(point(a2, 19, w - 20, top + 17)), "Stays at North");
    EXPECT_EQ(s.model().tipAt(a2, s.dayIndex(19), {w / 2, top + 11}), QString()) << "the code itself opens the person tip instead";

    const int unassigned = s.avail(Avail::unassigned);
    const CellContent& free = s.model().cachedCell(unassigned, s.dayIndex(15));
    ASSERT_TRUE(free.more.startsWith('+')) << free.more.toStdString();
    // Three people fill lanes 0 to 2, so the fourth, with its middle at 2 + 66 + 11 = 79 px, holds
    // the count of the rest.
    const QStringList others = tooltipAt(point(unassigned, 15, w / 2, 2 + 3 * 22 + 11)).split(u'\n');
    // The tooltip names one hidden person per line, so with seven lines the cell has to read "+7
    // more".
    EXPECT_EQ(QStringLiteral("+%1 more").arg(others.size()), free.more);

    // The labels' hints.
    const QString hems = s.model().lines()[a1].activity->displayName();
    // An x of 20 lies in the label column, so only the height is taken from the cell.
    EXPECT_EQ(tooltipAt(QPoint(20, point(a1, 12, 0, 8).y())), hems + " · Day shift");
    EXPECT_EQ(s.model().labelHint(event), QString()) << "an event line has no hint";
    // The tooltip belongs to the whole application and would otherwise still be up when the next
    // test begins.
    QToolTip::hideText();
}

// The board opens with today as its third column: the night asked about is one on screen (an
// earlier day lies under the frozen label column, where a press reaches no cell).
TEST(RosterBoard, ASecondaryTapOnAPersonWhileEditingAsksWhereTheyStayThatNight)
{
    Screen s;
    // The hotel belongs to the base of the shift pressed below, and its record id comes back in
    // the name of the button that picks it.
    s.company.repo->patch("hotel", "hotel:h1", {{"kind", Json("hotel")}, {"name", Json("Alpina")}, {"baseId", Json("b1")}});
    UiTest::pump();
    const int a1 = s.line("a1");
    const int night = 13;  // inside a four-day run, away from its ends and their handles
    // The person is remembered by id and not by lane, because the lane may be another one once
    // editing has begun.
    QList<CellChip> chips = s.model().cachedCell(a1, s.dayIndex(night)).chips;
    ASSERT_FALSE(chips.isEmpty());
    const QString who = chips.first().personId;
    QPoint face = s.at(a1, night, chips.first().lane);
    ASSERT_TRUE(s.board->grid()->cellRect(a1, s.dayIndex(night)).left() >= s.model().labelWidth()) << "the day is on screen";
    // Looks for the sheet in up to 25 rounds with 20 ms between them, about half a second. When no
    // sheet is expected, the whole time is used before null is returned.
    const auto sheetShown = [] {
        for (int i = 0; i < 25; ++i) {
            UiTest::pump();
            for (QWidget* w : QApplication::allWidgets())
                if (w->objectName() == QLatin1String("pick-stay") && w->isVisible()) return w;
            QTest::qWait(20);
        }
        // The cast gives both returns the same type, which a lambda without a stated return type
        // requires.
        return static_cast<QWidget*>(nullptr);
    };
    const auto rightClick = [&] {
        s.mouse(QEvent::MouseButtonPress, face, Qt::RightButton);
        s.mouse(QEvent::MouseButtonRelease, face, Qt::RightButton);
        UiTest::pump();
    };
    rightClick();
    EXPECT_EQ(sheetShown(), nullptr) << "only while editing";
    s.startEditing();
    // Editing lays the board out anew: find the person's face again.
    chips = s.model().cachedCell(s.line("a1"), s.dayIndex(night)).chips;
    // The lambda for the right click holds this point by reference, so the new position is used by
    // the next click.
    for (const CellChip& c : chips)
        if (c.personId == who) face = s.at(s.line("a1"), night, c.lane);
    rightClick();
    QWidget* sheet = sheetShown();
    ASSERT_NE(sheet, nullptr);
    auto* hotel = sheet->findChild<TapArea*>("pick-stay-hotel:h1");
    ASSERT_NE(hotel, nullptr);
    QTest::mouseClick(hotel, Qt::LeftButton, {}, hotel->rect().center());
    UiTest::pump();
    UiTest::pump();
    EXPECT_EQ(StayLookups::stayOf(*s.company.repo, who, day(night)).value_or(QString()), "hotel:h1");
    // The shift run covers the neighbouring days as well, so these checks show that the stay was
    // written for the one date and not for the run.
    EXPECT_FALSE(StayLookups::stayOf(*s.company.repo, who, day(night + 1))) << "that night only";
    EXPECT_FALSE(StayLookups::stayOf(*s.company.repo, who, day(night - 1)));
}

// Line trips fed from the line roster: the bolt while the shift still flies the fed route, then
// one label per trip; the maintenance row's tags; labels cut short in the label column.
TEST(RosterBoard, LineTripsMaintenanceTagsAndCutLabelsShowOnTheBoard)
{
    // Two shifts on the same day differ in one thing: a1 still has the route it was fed with, a2
    // has been given another. The bolt depends on this comparison, the trips do not.
    Screen s;
    Repo& repo = *s.company.repo;
    // The feed remembers the route it set. The bolt shows while that equals the shift's own route,
    // as it does here.
    FieldChanges fed{{"routeId", Json("presetRoute:line-short")},
                     {"lineTrips", Json(JsonArray{"08:40|short", "13:10|longCw"})},
                     {"lineFeed", Json(JsonObject{{"routeId", "presetRoute:line-short"}, {"trips", 2}})}};
    repo.patch("roster", Ids::roster("a1", day(12), "day"), fed);
    s.company.shift("a2", day(12), "day", {});
    // Fed once, then given another route by hand: the trips stay, the bolt goes.
    repo.patch("roster", Ids::roster("a2", day(12), "day"),
               {{"routeId", Json("presetRoute:other")},
                {"lineTrips", Json(JsonArray{"09:00|short", "bad entry"})},
                {"lineFeed", Json(JsonObject{{"routeId", "presetRoute:line-short"}, {"trips", 1}})}});
    // Long enough to be cut in the label column, while the name of the other base fits.
    repo.patch("base", "b2", {{"name", Json("South of the long valley beyond the pass")}});
    repo.patch("dayStatus", Ids::dayStatus(day(12)), {{"date", toJson(day(12))}, {"h.h1", Json(true)}});
    s.board->rebuild();
    UiTest::pump();

    const auto tooltipAt = [&](QPoint p) {
        QToolTip::hideText();
        for (int k = 0; k < 50 && QToolTip::isVisible(); ++k) QTest::qWait(20);
        QHelpEvent help(QEvent::ToolTip, p, s.viewport()->mapToGlobal(p));
        QApplication::sendEvent(s.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Trips and bolt are drawn along the bottom of a row, so the point is measured up from the
    // lower edge, 7 px.
    const auto bottom = [&](int line, int d, double x) {
        return s.board->grid()->cellPoint(line, s.dayIndex(d), x, s.model().heights()[line] - 7);
    };
    const QString shortName = LineRoute::tryParse(QStringLiteral("short"))->name;
    const int a1 = s.line("a1");
    const int a2 = s.line("a2");
    const CellContent& following = s.model().cachedCell(a1, s.dayIndex(12));
    // Must hold before the second trip is read by its position.
    ASSERT_EQ(following.lineTrips.size(), 2);
    EXPECT_EQ(following.lineTrips[1].route.id, "longCw");
    EXPECT_TRUE(following.followsLine);
    EXPECT_FALSE(s.model().cachedCell(a2, s.dayIndex(12)).followsLine);
    EXPECT_EQ(s.model().cachedCell(a2, s.dayIndex(12)).lineTrips.size(), 1) << "an entry that does not read is left out";
    EXPECT_TRUE(s.model().cachedCell(a1, s.dayIndex(13)).lineTrips.isEmpty());

    EXPECT_EQ(tooltipAt(bottom(a1, 12, 7)), "Follows the Line roster");
    // The bolt takes the leftmost place, so here the trip is found at 18 px; on the row without a
    // bolt it begins at the left and answers at 7 px.
    EXPECT_EQ(tooltipAt(bottom(a1, 12, 18)), "08:40 " + shortName) << "the first trip follows the bolt";
    EXPECT_EQ(tooltipAt(bottom(a2, 12, 7)), "09:00 " + shortName) << "without the bolt the trip comes first";

    // The picture: an amber bolt in the bottom left of the fed shift only.
    const QImage shot = s.viewport()->grab().toImage();
    // Counts amber pixels in a square of 11 by 11, 121 in all. A pixel of 255, 179, 0 counts;
    // white does not, as its blue is too high.
    const auto amberIn = [&](QPoint centre) {
        int n = 0;
        for (int dx = -5; dx <= 5; ++dx)
            for (int dy = -5; dy <= 5; ++dy) {
                const QColor c = shot.pixelColor((centre + QPoint(dx, dy)) * shot.devicePixelRatio());
                if (c.red() > 200 && c.green() > 150 && c.green() < 220 && c.blue() < 80) ++n;
            }
        return n;
    };
    EXPECT_GT(amberIn(bottom(a1, 12, 7)), 4);
    EXPECT_EQ(amberIn(bottom(a2, 12, 7)), 0);
    EXPECT_EQ(amberIn(bottom(a1, 13, 7)), 0);

    // A heading cut short in the label column shows its whole name; one that fits shows none.
    const auto headingOf = [&](const char* name) {
        for (int i = 0; i < s.model().lines().size(); ++i)
            if (s.model().lines()[i].kind == BoardLine::Kind::baseHeading && s.model().lines()[i].text.startsWith(QLatin1String(name))) return i;
        return -1;
    };
    // Only the height comes from the grid, with column 0 standing for any day. An x of 30 stays
    // within the frozen labels.
    const auto labelPoint = [&](int line) { return QPoint(30, s.board->grid()->cellPoint(line, 0, 0, 8).y()); };
    ASSERT_GE(headingOf("South"), 0);
    EXPECT_EQ(tooltipAt(labelPoint(headingOf("South"))), "South of the long valley beyond the pass");
    EXPECT_EQ(tooltipAt(labelPoint(headingOf("North"))), QString());
    EXPECT_EQ(tooltipAt(labelPoint(a1)), s.model().lines()[a1].activity->displayName() + " · Day shift") << "a hint stays the hint";

    // The helicopter tab's maintenance row: one tag per parked helicopter, with its tooltip.
    auto* tab = s.board->findChild<QToolButton*>("roster-tab-helicopter");
    ASSERT_NE(tab, nullptr);
    QTest::mouseClick(tab, Qt::LeftButton);
    UiTest::pump();
    // The helicopter tab has lines of its own, so the indexes found before the click no longer
    // apply and the row is searched anew.
    const int parked = s.avail(Avail::maintenance);
    ASSERT_GE(parked, 0);
    // Leaves 100 px above the row, so that it does not end up under the header, where the pointer
    // would not reach the cell.
    s.board->grid()->verticalScrollBar()->setValue(static_cast<int>(s.model().lineTop(parked)) - 100);
    UiTest::pump();
    // One helicopter was marked on the 13th, hence one tag. The day before, asked below, must
    // answer with nothing.
    ASSERT_EQ(s.model().cachedCell(parked, s.dayIndex(12)).tags.size(), 1);
    EXPECT_EQ(tooltipAt(s.board->grid()->cellPoint(parked, s.dayIndex(12), 10, 9)), "I-ABCD in maintenance");
    EXPECT_EQ(tooltipAt(s.board->grid()->cellPoint(parked, s.dayIndex(11), 10, 9)), QString()) << "a day without maintenance";
    QToolTip::hideText();
}

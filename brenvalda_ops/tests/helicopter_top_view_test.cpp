/*
 * Checks the cabin drawn from above: how rows are grouped into lines, what each place shows, and
 * which drags it takes. cabin() supplies one layout for most tests, and the place callback given
 * to the view decides what stands on each key. Drags run without the window system: a replaced
 * drag runner or offer() sends the enter and drop events straight to the target widget. Results of
 * a drop are read after pump().
 */
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/widgets/cargo_drag.h"
#include "ui/theme/display_theme.h"
#include "ui/shared/fleet/helicopter_top_view.h"
#include "ui/shared/fleet/top_view_seat.h"
#include "ui/widgets/rich_tooltip.h"
#include "ui_test_support.h"

#include <QDrag>
#include <QLabel>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// The label repeats the id, so texts and keys expected below can be traced straight to a station.
MbStation station(const char* id, double bl = 0, MbStationKind kind = MbStationKind::seat, bool nearExit = false)
{
    MbStation s;
    s.id = QString::fromLatin1(id);
    s.label = s.id;
    s.kind = kind;
    s.bl = bl;
    s.nearExit = nearExit;
    return s;
}

// Rows at 1000, 1100, 1150 (one line) and 1400, baggage behind.
MbDefinition cabin()
{
    MbDefinition d;
    // The pilots' arm lies behind all the rows here, yet their line must come first: its place
    // does not depend on the arm.
    d.pilotArm = 3400;
    // The rows are deliberately out of order, and the one at 1200 has no stations, so it must give
    // neither a line nor an arm label.
    d.rows = {{"Row 1", 1000, {station("s1", 300), station("s2", -300, MbStationKind::seat, true)}},
              {"Row 3", 1150, {station("s5")}},
              {"Row 2", 1100, {station("s3"), station("s4")}},
              {"Row 4", 1400, {station("st", 0, MbStationKind::stretcher), station("s6", 0, MbStationKind::seat, true)}},
              {"Empty", 1200, {}}};
    d.baggageFrontArm = 5000;
    d.baggageRearArm = 5400;
    return d;
}

QStringList keysOf(const HelicopterTopView::Line& line)
{
    QStringList keys;
    for (const auto& p : line.places) keys << p.key;
    return keys;
}

// Carries a started drag to a target as the window system would: enter, move, drop.
struct DragTo {
    QWidget* target = nullptr;
    // Counts the drags that started, including those without a target, so a test can tell a drag
    // that never began from one that was refused.
    int runs = 0;
    void operator()(QDrag* drag)
    {
        ++runs;
        if (!target) return;
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A target that refuses the enter event gets no drop, as in a real drag.
        if (!enter.isAccepted()) return;
        QDropEvent drop(at, Qt::MoveAction, drag->mimeData(), Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }
};

// Offers data to a place without starting a drag from a seat, and tells whether it was accepted.
// The data stays the caller's to delete.
bool offer(QWidget* target, QMimeData* data)
{
    QDragEnterEvent enter(target->rect().center(), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    const bool accepted = enter.isAccepted();
    if (accepted) {
        QDropEvent drop(target->rect().center(), Qt::MoveAction, data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }
    return accepted;
}

void dragSeat(QWidget* seat)
{
    // From (10, 10) to (40, 30) is a distance of 50 as Qt counts it, well over its default of 10
    // for starting a drag, so this cannot pass for a click.
    QTest::mousePress(seat, Qt::LeftButton, {}, {10, 10});
    QTest::mouseMove(seat, {40, 30});
    QTest::mouseRelease(seat, Qt::LeftButton, {}, {40, 30});
}

// The store whose drag runner the tests replace.
class TopViewDrag : public ::testing::Test {
protected:
    // The store's path is taken from dir, so dir must be declared first; it is also destroyed
    // last, after the database has been closed.
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    Repo store{RepoOptions{.path = dir->path() + "/brenvalda_ops.db"}};
};

} // namespace

TEST(HelicopterTopViewLines, RowsWithin150OfTheFirstShareALine)
{
    const auto lines = HelicopterTopView::linesOf(cabin(), false);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(keysOf(lines[0]), (QStringList{"sic", "pic"}));
    // Sorted by arm, then by lateral arm since some station has one.
    EXPECT_EQ(keysOf(lines[1]), (QStringList{"s2", "s3", "s4", "s5", "s1"}));
    // The line joins three rows, so its label lists three arms, in smaller type. The places go by
    // lateral arm first: s2 at -300, then s3, s4 and s5 at 0 in the order of their arms, then s1
    // at 300.
    EXPECT_EQ(HelicopterTopView::armLabelText(lines[1]), "1000\n1100\n1150");
    EXPECT_EQ(HelicopterTopView::armLabelSize(lines[1]), 8.5);
    // One baggage place stands for both arms and is labelled with their middle, (5000 + 5400) / 2
    // = 5200. Passing true splits it into front and rear.
    EXPECT_EQ(HelicopterTopView::armLabelText(lines[3]), "5200");
    EXPECT_EQ(HelicopterTopView::armLabelSize(lines[3]), 9.5);
    EXPECT_EQ(keysOf(lines[3]), (QStringList{"baggage"}));
    EXPECT_EQ(keysOf(HelicopterTopView::linesOf(cabin(), true)[3]), (QStringList{"bay.front", "bay.rear"}));
    // A stretcher counts as two units, so st and s6 make 3. The widest line is the one with five
    // seats.
    EXPECT_EQ(lines[2].units(), 3);
    EXPECT_EQ(HelicopterTopView::columnsOf(lines), 5);

    // Exactly 150 behind the group's first row still joins it; no baggage arms, no baggage line.
    MbDefinition d;
    d.rows = {{"a", 1000, {station("a")}}, {"b", 1100, {station("b")}}, {"c", 1150, {station("c")}}};
    // Two lines are the pilots' and one of all three rows: the limit is counted from the group's
    // first row, 1150 - 1000 = 150.
    const auto two = HelicopterTopView::linesOf(d, true);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(keysOf(two[1]), (QStringList{"a", "b", "c"}));
    // At 1301 the last row is too far behind 1000 and begins a line of its own, which makes three
    // lines, none wider than two places.
    d.rows.last().arm = 1301;
    EXPECT_EQ(HelicopterTopView::linesOf(d, false).size(), 3);
    EXPECT_EQ(HelicopterTopView::columnsOf(HelicopterTopView::linesOf(d, false)), 2);

    EXPECT_DOUBLE_EQ(HelicopterTopView::cellSize(340, 4), 62.5);
    EXPECT_DOUBLE_EQ(HelicopterTopView::cellSize(340, 6), 44);
    // Two columns could be far wider in 900, but a cell stops growing at 66.
    EXPECT_DOUBLE_EQ(HelicopterTopView::cellSize(900, 2), 66);
}

TEST(HelicopterTopViewLook, PlacesShowMassExitMarkAndTooltip)
{
    auto window = UiTest::shownWindow(400, 500);
    // The view asks for each place by its key. Only s2 is filled and has an avatar, s3 has just a
    // detail, and the rest have a label alone, so the checks below cover three levels of tooltip.
    auto* view = new HelicopterTopView(cabin(), {.place = [](const QString& key) {
        TopViewPlace p{key == u"s2" ? QStringLiteral("Seat 2") : key};
        if (key == u"s2") {
            p.name = QStringLiteral("Anna Rossi");
            p.kg = 80.4;
            p.filled = true;
            // The avatar is a function that makes a new widget when called, not a widget kept in
            // the place.
            p.avatar = [] { return new QWidget; };
        }
        if (key == u"s3") p.detail = QStringLiteral("free");
        return p;
    }}, window.get());
    view->resize(400, view->heightForWidth(400));
    view->show();
    pump();

    TopViewSeat* s2 = view->seat("s2");
    ASSERT_NE(s2, nullptr);
    EXPECT_TRUE(s2->nearExit());
    // The mass is rounded to whole kilograms: 80.4 shows as 80.
    EXPECT_EQ(s2->massText(), "80 kg");
    EXPECT_EQ(s2->tooltipText(), "Anna Rossi\nSeat 2: next to an exit · 80 kg");
    EXPECT_TRUE(s2->hasRichTooltip());
    ASSERT_NE(RichTooltip::of(s2), nullptr);
    // The rich tooltip has the same text as the plain one, with the line break turned into markup.
    EXPECT_EQ(RichTooltip::of(s2)->text(), "Anna Rossi<br>Seat 2: next to an exit · 80 kg");
    EXPECT_EQ(s2->colour(), displayThemeOf(s2).scheme.primary);
    EXPECT_DOUBLE_EQ(s2->borderWidth(), 1.5);

    TopViewSeat* s3 = view->seat("s3");
    EXPECT_EQ(s3->toolTip(), "s3: free");
    EXPECT_EQ(s3->colour(), displayThemeOf(s3).scheme.outline);
    EXPECT_EQ(view->seat("s4")->toolTip(), ""); // nothing to tell
    EXPECT_EQ(view->seat("st")->iconName(), "airline_seat_flat_outlined");
    EXPECT_EQ(view->seat("baggage")->iconName(), "luggage_outlined");
    EXPECT_EQ(view->seat("pic")->iconName(), "event_seat_outlined");

    // The stretcher is two cells and a gap wide; the co-pilot sits left of the captain.
    const double cell = view->cell();
    // Widget widths are whole pixels while the cell is a fraction, hence the tolerance of 1.
    EXPECT_NEAR(view->seat("st")->width(), 2 * cell + 6, 1);
    EXPECT_LT(view->seat("sic")->x(), view->seat("pic")->x());
    EXPECT_EQ(view->seat("sic")->y(), view->seat("pic")->y());
}

TEST_F(TopViewDrag, ASeatDraggedOntoAPlaceReportsThatPlace)
{
    auto window = UiTest::shownWindow(400, 500);
    QList<std::pair<QString, QString>> drops;
    int taps = 0;
    auto* view = new HelicopterTopView(cabin(), {.place = [](const QString& key) {
        TopViewPlace p{key};
        // Both are filled, so that the captain's seat later refuses to be carried because of what
        // it is and not because it is empty.
        p.filled = key == u"s1" || key == u"pic";
        p.name = p.filled ? std::optional<QString>(QStringLiteral("Marco")) : std::nullopt;
        return p;
    },
                                                 .onTap = [&](const QString&) { ++taps; },
                                                 .onDrop = [&](const QString& a, const QString& b) { drops.append({a, b}); },
                                                 .store = &store},
                                       window.get());
    view->resize(400, view->heightForWidth(400));
    view->show();
    pump();

    DragTo carry{view->seat("s4")};
    // The runner is held by reference: its count is read from carry, and changing carry.target
    // later redirects the next drag without setting the runner again. It is looked up by store, so
    // the view must have been given the same one.
    HelicopterTopView::dragRunner(store) = std::ref(carry);
    dragSeat(view->seat("s1"));
    pump();
    EXPECT_EQ(carry.runs, 1);
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops[0], std::make_pair(QString("s1"), QString("s4")));
    // The release that ends a drag must not count as a tap on the seat as well.
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(view->seat("s1")->graphicsEffect(), nullptr); // no longer faded

    // Onto itself, onto the captain's seat or the baggage: refused.
    for (const char* target : {"s1", "pic", "baggage"}) {
        carry.target = view->seat(target);
        dragSeat(view->seat("s1"));
        pump();
    }
    EXPECT_EQ(drops.size(), 1);

    // An empty seat is not carried, but takes a drop; the captain's seat is never carried.
    carry.target = view->seat("s2");
    dragSeat(view->seat("s3"));
    dragSeat(view->seat("pic"));
    // One drag onto s4 and three refused ones make 4; the two attempts just before must not have
    // added to it.
    EXPECT_EQ(carry.runs, 4);
    auto* payload = new QMimeData;
    // The payload names the seat being moved by its key, here s1, just as a real drag from that
    // seat would.
    payload->setData(TopViewSeat::seatMimeType(), "s1");
    EXPECT_TRUE(offer(view->seat("s3"), payload));
    pump();
    EXPECT_EQ(drops.last(), std::make_pair(QString("s1"), QString("s3")));
    delete payload;

    // A plain click is still a tap, on an empty seat too.
    QTest::mouseClick(view->seat("s5"), Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    // The chip carried along shows the name.
    EXPECT_EQ(view->seat("s1")->dragImage().deviceIndependentSize(), QSizeF(120, 28));
    // The chip is 120 by 28 and the hot spot lies 8 beyond its far corner, so the chip hangs above
    // and to the left of the pointer and leaves the place under it visible.
    EXPECT_EQ(TopViewSeat::dragHotSpot(), QPoint(128, 36));
}

TEST_F(TopViewDrag, CargoLandsOnEveryPlaceButThePilotsSeats)
{
    auto window = UiTest::shownWindow(400, 500);
    QList<std::pair<QString, QString>> cargo;
    auto* view = new HelicopterTopView(cabin(), {.place = [](const QString& key) { return TopViewPlace{key}; },
                                                 .onCargoDrop = [&](const QString& c, const QString& p) { cargo.append({c, p}); }},
                                       window.get());
    view->resize(400, view->heightForWidth(400));
    view->show();
    pump();
    // Taking cargo splits the baggage into front and rear, so the single baggage place is gone and
    // each part has its own drop widget.
    EXPECT_EQ(view->seat("baggage"), nullptr);
    QWidget* bay = window->findChild<QWidget*>("cargo-drop-bay.rear");
    ASSERT_NE(bay, nullptr);
    // One piece is offered three times, and nothing takes it over: it is freed here at the end of
    // the test.
    std::unique_ptr<QMimeData> piece(CargoDrag{"cargo.3"}.toMimeData());
    EXPECT_TRUE(offer(bay, piece.get()));
    EXPECT_TRUE(offer(view->seat("st"), piece.get()));
    EXPECT_FALSE(offer(view->seat("sic"), piece.get()));
    pump();
    // Only the two accepted offers are reported, in their order; the co-pilot's seat leaves no
    // entry.
    EXPECT_EQ(cargo, (QList<std::pair<QString, QString>>{{"cargo.3", "bay.rear"}, {"cargo.3", "st"}}));

    // Without onDrop no seat takes a seat.
    auto* seat = new QMimeData;
    seat->setData(TopViewSeat::seatMimeType(), "s1");
    EXPECT_FALSE(offer(view->seat("s2"), seat));
    delete seat;
}

TEST(HelicopterTopViewScreenshot, CabinInEveryLook)
{
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night}) {
        // The look is applied before the window is made, so the widgets are built with its colours
        // from the start.
        applyDisplayTheme(look);
        auto window = UiTest::shownWindow(360, 500);
        window->setStyleSheet(QString());
        window->setAutoFillBackground(true);
        auto* view = new HelicopterTopView(cabin(), {.place = [](const QString& key) {
            TopViewPlace p{key == u"pic" ? QStringLiteral("Captain") : key == u"sic" ? QStringLiteral("Co-pilot") : key};
            if (key == u"pic") { p.name = QStringLiteral("Marco Bianchi"); p.kg = 82; p.filled = true; }
            if (key == u"s2") { p.detail = QStringLiteral("Doctor"); p.filled = true; p.kg = 71.6; }
            if (key == u"s3") p.detail = QStringLiteral("free");
            if (key == u"st") { p.detail = QStringLiteral("Patient"); p.filled = true; }
            return p;
        }, .onDrop = [](const QString&, const QString&) {}}, window.get());
        view->resize(360, view->heightForWidth(360));
        view->show();
        pump();
        const QString name = look == ResolvedDisplay::day ? "day" : "night";
        EXPECT_TRUE(window->grab().save(UiTest::screenshotDir() + "/top-view-" + name + ".png"));
    }
}

/*
 * Checks two rules that depend on calendar days: how a widget for a past day is dimmed, and how
 * far back the roster may go. The first is tested by what is drawn, through a helper that renders
 * a square and reads one pixel, and then by the opacity effect on a label. The second compares
 * computed limits with instants built in the local zone, with cases around midnight, the change of
 * clocks and the ends of a month and a year.
 */
#include "ui/widgets/past_days.h"
#include "ui/widgets/roster_back_lock.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// What the user sees of a white square on black.
QColor shownColour(const QString& day, const QString& today)
{
    // White over black turns opacity straight into brightness: at 0.45 each channel comes to about
    // 0.45 × 255 = 115, and undimmed it stays 255. Both widgets need autoFillBackground, or their
    // palette colour would not be painted.
    QWidget stage;
    stage.setFixedSize(20, 20);
    stage.setAutoFillBackground(true);
    QPalette black = stage.palette();
    black.setColor(QPalette::Window, Qt::black);
    stage.setPalette(black);
    auto* square = new QWidget(&stage);
    square->setGeometry(0, 0, 20, 20);
    square->setAutoFillBackground(true);
    QPalette white = square->palette();
    white.setColor(QPalette::Window, Qt::white);
    square->setPalette(white);
    // The widget passed in must come back, so that callers can wrap it in place while building a
    // layout.
    EXPECT_EQ(dimIfPast(day, today, square), square);
    return stage.grab().toImage().pixelColor(10, 10);
}

// Reads the given wall-clock time in localZone(), so the expected limits go through the same zone
// as the code under test.
QDateTime rome(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), localZone());
}

} // namespace

TEST(PastDays, DaysBeforeTheReferenceAreDrawnAtFortyFivePercent)
{
    struct Case {
        const char* day;
        const char* today;
        bool dimmed;
    };
    // The last case carries a time of day: an entry at 23:00 on the reference day belongs to that
    // day and is not dimmed.
    const Case cases[] = {
        {"2024-05-01", "2024-05-02", true},
        {"2023-12-31", "2024-01-01", true},
        {"2024-05-02", "2024-05-02", false},
        {"2024-05-03", "2024-05-02", false},
        {"2024-05-02T23:00", "2024-05-02", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " / " + c.today);
        const QColor seen = shownColour(c.day, c.today);
        // The blend is rounded while painting, so 113 to 117 is accepted around 115. A day that is
        // not past must be exactly white.
        if (c.dimmed) EXPECT_NEAR(seen.red(), qRound(0.45 * 255), 2);
        else EXPECT_EQ(seen, QColor(Qt::white));
    }

    // The label has no parent and is deleted by hand at the end. Deleting it also frees the
    // effect, which Qt makes the widget's own.
    auto* label = new QLabel("x");
    EXPECT_EQ(dimIfPast("2024-05-02", "2024-05-02", label), label);
    EXPECT_EQ(label->graphicsEffect(), nullptr) << "a day not past is left untouched";
    dimIfPast("2024-05-01", "2024-05-02", label);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.45);
    delete label;
}

TEST(PastDays, TheRosterBackLimitIsLocalMidnightSevenCalendarDaysBack)
{
    struct Case {
        QDateTime now;
        QDateTime limit;
    };
    // The clock case in numbers: 168 hours before 2 April 00:10 is 25 March 23:10, as the night of
    // 31 March lost an hour, and its midnight would be a day too early. Counting calendar days
    // gives 26 March.
    const Case cases[] = {
        {rome(2024, 5, 10, 12, 0), rome(2024, 5, 3, 0, 0)},
        // Just before and just after local midnight.
        {rome(2024, 5, 10, 23, 59), rome(2024, 5, 3, 0, 0)},
        {rome(2024, 5, 11, 0, 0), rome(2024, 5, 4, 0, 0)},
        // 00:30 in Rome is still the evening before in UTC: the local day counts.
        {QDateTime(QDate(2024, 5, 10), QTime(22, 30), QTimeZone::utc()), rome(2024, 5, 4, 0, 0)},
        // Across the spring change of clocks: seven days, not 7 × 24 hours.
        {rome(2024, 4, 2, 0, 10), rome(2024, 3, 26, 0, 0)},
        {rome(2024, 3, 31, 12, 0), rome(2024, 3, 24, 0, 0)},
        // Across the end of a month and of a year.
        {rome(2025, 1, 3, 8, 0), rome(2024, 12, 27, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        const QDateTime limit = rosterBackLimit(c.now);
        EXPECT_EQ(limit, c.limit);
        // Comparing QDateTime values compares instants whatever their zone, so the local time of
        // day is checked separately.
        EXPECT_EQ(toLocal(limit).time(), QTime(0, 0));
    }
    const QDateTime now = localNow();
    EXPECT_EQ(toLocal(rosterBackLimit()).date(), now.date().addDays(-7));
}

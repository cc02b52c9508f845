#pragma once

// Dated For you items on a line from today to four months ahead: the model (which items fall
// into the window, where, how many lie beyond it) and the card that draws it, markers stacked
// in up to three lanes.

#include "ui/for_you/for_you_items.h"
#include "ui/widgets/scope_chip.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

struct TimelineMarker {
    ForYouItem item;
    QDate date;
    // Whole days from the timeline's start; negative when overdue.
    qint64 days = 0;

    // Title, subtitle, and "Today", "In n days" or "n days overdue", one per line.
    QString detail() const;
};

struct ExpiryTimeline {
    // Local calendar days: the day it was made and the same day four months later (a day the
    // month lacks runs on into the next month).
    QDate start;
    QDate end;
    // By date, earliest first; items of one date in their given order.
    QList<TimelineMarker> markers;
    // Dated items after end.
    int later = 0;

    static ExpiryTimeline of(const QList<ForYouItem>& items, const QDateTime& now);
    static bool isDated(const ForYouItem& item);
    // Four months on, overflowing into the next month as a calendar would not.
    static QDate fourMonthsAfter(const QDate& day);

    bool isEmpty() const { return markers.isEmpty() && later == 0; }
    // 0 at start to 1 at end, by whole hours; overdue dates give 0.
    double position(const QDate& date) const;
    // The first day of each month after start's, before end.
    QList<QDate> monthTicks() const;
    // The first tick in January.
    std::optional<QDate> newYear() const;
};

struct ExpiryTimelineCardOptions {
    std::function<void(const QString& tab)> onOpen = {};
    std::optional<QString> title = std::nullopt;
    DataScope scope = DataScope::mine;
    // A collapsible section remembered under this id; a plain card keyed "foryou-timeline" without.
    std::optional<QString> sectionId = std::nullopt;
    std::function<void(const ForYouItem&)> onHide = {};
};

QWidget* expiryTimelineCard(const ExpiryTimeline& timeline, ExpiryTimelineCardOptions options);

// The axis with its markers; lays the markers out for its width.
class ExpiryTimelineView : public QWidget {
    Q_OBJECT
public:
    ExpiryTimelineView(ExpiryTimeline timeline, ExpiryTimelineCardOptions options, QWidget* parent = nullptr);

    struct Placed {
        double x = 0;
        int lane = 0;
        QColor colour;
    };
    // The lanes of the markers for a width (at most three).
    static QList<Placed> layout(const ExpiryTimeline& timeline, int width);
    static QColor colourOf(const TimelineMarker& marker);
    int lanes() const { return lanes_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {480, heightForWidth(480)}; }
    QSize minimumSizeHint() const override { return {120, heightForWidth(120)}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();
    int axisY() const { return 30 * qMax(1, lanes_) + 13; }

    ExpiryTimeline timeline_;
    ExpiryTimelineCardOptions options_;
    QList<QWidget*> markers_;
    QList<Placed> placed_;
    int lanes_ = 1;
};

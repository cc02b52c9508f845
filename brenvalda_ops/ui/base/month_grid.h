#pragma once

// One month of one activity's shift as a calendar of day cells, Monday first, for the roster
// of one base: what each day holds, and taps and drags turned into "paint this day" while the
// brush is on. It only reads; every write goes through the callbacks.

#include "roster/heli_tag.h"
#include "model/activity.h"
#include "model/record_lookup.h"
#include "model/shift.h"

#include <QDate>
#include <QPointF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// The layout of a month: rows, cell sizes and the hit test.
class MonthGridLayout {
public:
    MonthGridLayout(QDate month, int maxPeople, double width, double height);

    int daysInMonth() const { return days_; }
    int leadingBlanks() const { return blanks_; }
    int rowCount() const { return rows_; }
    double cellWidth() const { return cellWidth_; }
    double rowHeight() const { return rowHeight_; }
    double gridHeight() const { return rowHeight_ * rows_; }
    // The grid is taller than the room it has and scrolls.
    bool scrolls(double height) const { return gridHeight() > height + 0.5; }

    // The day of a cell counted row by row from the top left.
    std::optional<QString> dateAt(int index) const;
    std::optional<QString> hit(QPointF position) const;
    // The days a drag step from `from` to `to` passes: about three samples per cell size, at
    // least one and at most 200, the start itself left out.
    QStringList stepDays(QPointF from, QPointF to) const;

private:
    QDate month_;
    int days_ = 0;
    int blanks_ = 0;
    int rows_ = 0;
    double width_ = 0;
    double cellWidth_ = 0;
    double rowHeight_ = 0;
};

// What one day cell shows.
struct DayCellContent {
    QString date;
    int dayNumber = 0;
    bool today = false;
    bool weekend = false;
    QStringList people;          // ids, in the order shown
    std::optional<QString> phoneHolder;
    std::optional<HeliTag> heliTag;
    QStringList extras;          // "Training (2)"
    QStringList otherShift;      // ids of the other shift's people
};

namespace MonthGridCells {

// The largest number of people on one day's roster of the month; 0 in the unassigned view.
int maxPeople(const RecordLookup& lookup, const Activity& activity, Shift shift, QDate month, bool unassigned);
DayCellContent content(const RecordLookup& lookup, const Activity& activity, Shift shift, bool unassigned,
                       const QString& date, const QString& today);
// How many person lines fit into a cell of that inner height, and the "+n more" text when not
// all do.
std::pair<int, QString> linesFor(double contentHeight, int people, bool otherShift);

} // namespace MonthGridCells

class MonthGrid : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onStrokeStart;
        std::function<void(const QString&)> onPaint;
        std::function<void(const QString&)> onOpenDay;  // optional
    };

    MonthGrid(const RecordLookup& lookup, Activity activity, Shift shift, QDate month, Callbacks callbacks, QWidget* parent = nullptr);

    void setBrushOn(bool on);
    void setUnassigned(bool on);
    void setToday(const QString& today);
    MonthGridLayout layout() const;
    // The middle of a day's cell.
    QPoint centreOf(const QString& date) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QSize sizeHint() const override { return {700, 520}; }

private:
    void paintTo(QPointF position);

    const RecordLookup& lookup_;
    Activity activity_;
    Shift shift_;
    QDate month_;
    Callbacks cb_;
    bool brushOn_ = false;
    bool unassigned_ = false;
    QString today_;
    std::optional<QPointF> lastPosition_;
    std::optional<QPointF> pressAt_;
};

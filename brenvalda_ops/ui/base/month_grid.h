#pragma once

// One month of one activity's shift as a calendar of day cells, Monday first, for the roster
// of one base: what each day holds, and taps and drags turned into "paint this day" while the
// brush is on. It only reads; every write goes through the callbacks.

#include "roster/heli_tag.h"
#include "model/activity.h"
#include "model/record_lookup.h"
#include "model/person.h"
#include "model/roles.h"
#include "model/shift.h"

#include <QDate>
#include <QPointF>
#include <QStringList>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QFont;
class QPainter;
class Repo;
struct ColorScheme;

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
    QStringList extraTips;       // "Training 08:00–12:00: Anna Rossi, Ben Neri", one per extra
    QStringList otherShift;      // ids of the other shift's people
    QString otherShiftTip;       // "Night shift: Anna Rossi, Ben Neri"
};

namespace MonthGridCells {

// The largest number of people on one day's roster of the month; 0 in the unassigned view.
int maxPeople(const RecordLookup& lookup, const Activity& activity, Shift shift, QDate month, bool unassigned);
// The unassigned view lists the free crew of the filter's groups (all with none).
DayCellContent content(const RecordLookup& lookup, const Activity& activity, Shift shift, bool unassigned,
                       const QString& date, const QString& today, const QList<PeopleGroup>& unassignedFilter = {});
// How many person lines fit into a cell of that inner height, and the "+n more" text when not
// all do.
std::pair<int, QString> linesFor(double contentHeight, int people, bool otherShift);
// The unassigned view's avatars: how many of the free people show, and whether a "+n" box
// follows them.
struct AvatarBlock {
    int perRow = 1;
    int shown = 0;
    int more = 0;
};
AvatarBlock avatarsFor(double contentWidth, double contentHeight, int people, bool otherShift, bool filterEmpty);

} // namespace MonthGridCells

class MonthGrid : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onStrokeStart;
        std::function<void(const QString&)> onPaint;
        std::function<void(const QString&)> onOpenDay;  // optional
    };

    MonthGrid(Repo& repo, Activity activity, Shift shift, QDate month, Callbacks callbacks, QWidget* parent = nullptr);

    // What a point of the grid shows: a person (with the lines of their tip) or a text tip.
    struct Item {
        QRectF rect;
        QString personId;
        QStringList lines;
        QString tip;
    };
    // The items of the last painting, in the grid's coordinates.
    const QList<Item>& items() const { return items_; }
    const Item* itemAt(QPointF position) const;
    // The person tip that is open, or null.
    QWidget* personTip() const;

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
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    QSize sizeHint() const override { return {700, 520}; }

private:
    void paintTo(QPointF position);
    void paintAvatar(QPainter& painter, const QRectF& box, const Person& person);
    void paintDay(QPainter& p, const ColorScheme& s, const DayCellContent& c, const QRectF& cell, bool filterEmpty);
    void paintFreePeople(QPainter& p, const ColorScheme& s, const DayCellContent& c, const QRectF& inner, const QFont& f, bool filterEmpty);
    void paintRosteredPeople(QPainter& p, const ColorScheme& s, const DayCellContent& c, const QRectF& inner, const QFont& f);
    void paintOtherShift(QPainter& p, const ColorScheme& s, const DayCellContent& c, const QRectF& inner, double opacity);
    void openTip();
    void closeTip();

    Repo& repo_;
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
    QList<Item> items_;
    // Photos decoded once, by blob id; ids on their way from the store.
    QHash<QString, QImage> photos_;
    QSet<QString> loading_;
    QTimer rest_;
    std::optional<QString> restOn_;
    QPoint restAt_;
    QPointer<QWidget> tip_;
};

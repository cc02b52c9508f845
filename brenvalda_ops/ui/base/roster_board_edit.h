#pragma once

// Editing the roster board without a window: the brush and its strokes (interpolated over the
// cells the pointer passes, each cell once per stroke, a lane-precise eraser applied at the end),
// dragging a person to another line or day, sliding a block of days, resizing a run, and the
// rule warnings an edit caused. Positions are in the grid's coordinates; the scroll offsets are
// set by the view before each event.

#include "roster/roster_paint.h"
#include "ui/base/roster_board_model.h"

#include <QDateTime>
#include <QHash>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

enum class DayState;

// What a drag carries: the person, the day and the line they were taken from.
struct BoardDrag {
    QString personId;
    QString day;
    int line = -1;
};

// What the slide ghost and the edge-handle overlay show.
struct BoardGhost {
    int firstDay = 0;  // index of the first day covered
    int length = 1;    // days
    QString label;     // "3 days (+1)"
};

class RosterBoardEditor {
public:
    using Messenger = std::function<void(const QString&)>;

    explicit RosterBoardEditor(RosterBoardModel& model);

    void setMessenger(Messenger messenger) { message_ = std::move(messenger); }
    // The clock of the flight-plan brush (a day before today is over); the wall clock when empty.
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }
    void setScroll(double x, double y)
    {
        scrollX_ = x;
        scrollY_ = y;
    }

    // --- Brush ---
    bool editable = false;
    BrushKind kind = BrushKind::people;
    BrushMode mode = BrushMode::add;
    QStringList people;
    QList<TeamMember> team;
    QStringList teamExtras;
    RosterPaint::GuestMap guests;
    std::optional<QString> heli;
    std::optional<QString> event;
    std::optional<QString> route;  // the preset route of the flight-plan brush
    bool picking = false;
    bool scaling = false;  // a pinch is running: nothing paints

    // The ids the brush puts in.
    QStringList active() const;
    bool brushOn() const;

    // --- Stroke gestures ---
    void tapDown(QPointF position, bool touch);
    void tapUp();
    void tapCancel();
    void panStart(QPointF position);
    void panUpdate(QPointF position);
    void panEnd();
    void panCancel();
    // The points of a stroke step: at least one every 12 pixels, at most 400.
    void paintTo(QPointF position);
    void paintAt(QPointF position);
    void applyErase();
    bool hasTouchDown() const { return touchDown_.has_value(); }
    // Points painted since the counter was last taken (for tests of the interpolation).
    int takePaintedPoints();

    // --- Rule warnings of an edit ---
    QSet<QString> breakKeys() const;
    void takeBreaksBefore() { breaksBefore_ = breakKeys(); }
    void tellNewBreaks();

    // --- Writes shared by painting and dragging ---
    void setTeam(const BoardLine& line, const QString& day, const QString& personId, bool on);
    void setDayState(const QString& personId, const QString& day, std::optional<DayState> state);
    void setWish(Avail avail, const QString& personId, const QString& day, bool on);
    void setAttendee(const QString& kind, const QString& day, const QString& personId, bool on);

    // --- Drags ---
    bool draggable(const QString& personId) const;
    bool droppable(int line) const;
    bool accepts(const BoardDrag& drag, int line, const QString& day, bool copy) const;
    // One edit: the drop's writes between the rule-warning check before and after.
    void drop(const BoardDrag& drag, int line, const QString& day, bool copy);
    void move(const BoardDrag& drag, int target);
    void slideBlock(const BoardDrag& drag, int line, const QString& targetDay);
    std::optional<std::pair<QString, QString>> blockOf(const BoardDrag& drag, int line) const;
    void copyDay(const BoardDrag& drag, int target, const QString& day);
    // The ghost of a slide onto the target day; none when there is nothing to slide.
    std::optional<BoardGhost> slideGhost(const BoardDrag& drag, const QString& targetDay) const;

    // --- Resizing a run ---
    struct Run {
        int start = 0;
        int end = 0;
        bool joinLeft = false;
        bool joinRight = false;
    };
    // The run of the seat around the day on its lane; none for guests, proposals, non-shift lines
    // or when the board cannot be edited.
    std::optional<Run> runOf(int line, int day, const QString& seatKey);
    // The whole days a right-button drag of dx pixels moves an edge (halves away from zero),
    // limited so that a run keeps one day.
    static int handleDays(double dx, double dayWidth, bool startHandle, int days);
    static BoardGhost handleGhost(const Run& run, bool startHandle, int k);
    // Applies a handle's delta: one edit.
    void resizeRun(int line, const Run& run, const QString& personId, bool startHandle, int k);

private:
    void tell(const QString& text) const
    {
        if (message_) message_(text);
    }
    void paintLine(const BoardHit& hit);
    void paintEventLine(const BoardLine& line, const QString& day, QStringList& who, bool everybody);
    void paintAvailLine(const BoardLine& line, const QString& day, QStringList& who, bool everybody);
    void paintShiftLine(const BoardLine& line, const QString& day, const QStringList& who);
    const Activity* activityOf(int line) const;

    RosterBoardModel& model_;
    Messenger message_;
    std::function<QDateTime()> now_;
    double scrollX_ = 0;
    double scrollY_ = 0;

    QSet<QString> strokeCells_;
    bool strokeWarned_ = false;
    bool picked_ = false;
    struct Erasure {
        QString day;
        int line = 0;
        int dayIndex = 0;
        QString personId;
    };
    QList<std::pair<QString, Erasure>> erasing_;
    std::optional<QPointF> lastPaint_;
    std::optional<QPointF> touchDown_;
    std::optional<QSet<QString>> breaksBefore_;
    int paintedPoints_ = 0;
};

#pragma once

#include "ui/base/roster_board_edit.h"
#include "ui/base/roster_board_model.h"
#include "ui/widgets/sprite_cache.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPixmap>
#include <QTimer>

#include <optional>

class QNativeGestureEvent;
class QTouchEvent;
struct ColorScheme;

// The grid: a frozen header row of days and a frozen label column, the day cells painted from
// the model's held cells, and the pointer handling (brush strokes, drags, edge handles, panning,
// zoom by Ctrl + wheel, trackpad and two-finger pinch).
class RosterGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    // How long a finger rests in place before it is a long press.
    static constexpr int kLongPressMs = 500;
    RosterGrid(RosterBoardModel& model, RosterBoardEditor& editor, QWidget* parent = nullptr);

    // The model was built again: ranges and the cells to repaint.
    void modelChanged(bool full);
    // Repaints the cells the model rebuilt since the last call.
    void flushRepaint();
    double scrollX() const;
    double scrollY() const;
    // Shows the day as the third visible column.
    void jumpToDay(int index);
    void shiftScroll(double dx) const;
    // The cell's rectangle in viewport coordinates.
    QRectF cellRect(int line, int day) const;
    // A point of a cell: x from its left, y from the line's top.
    QPoint cellPoint(int line, int day, double x, double y) const;
    bool dragging() const { return mode_ == Mode::dragging; }
    std::optional<BoardGhost> ghost() const;

Q_SIGNALS:
    void cellTapped(int line, int day);
    void labelTapped(int line);
    void headerTapped(int day);
    // The pointer rested on a chip: the tip of that seat is to open at the global position.
    void chipRested(int line, int day, const QString& seatKey, QPoint global);
    void chipLeft();
    // A right-click or a finger held on an extra-duty cell: its remove menu at the global position.
    void extraMenuAsked(int line, int day, QPoint global);
    // A secondary tap on a person's chip while editing: where that person stays that night.
    void stayAsked(const QString& personId, int day);
    void zoomed();
    void strokeEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Mode { none, brushTap, brushPan, dragPending, dragging, resizing, panning, tapping, scrolling, secondaryTap };
    void updateRanges();
    void zoomAt(double factor, double x);
    void nativeGesture(QNativeGestureEvent* gesture);
    void touch(QTouchEvent* touch);
    void pinch(const QList<QPointF>& down);
    void syncEditorScroll();
    void paintCell(QPainter& p, const QRectF& rect, int line, int day);
    void paintCellGround(QPainter& p, const QRectF& rect, const CellContent& c, const ColorScheme& s);
    void paintCellHead(QPainter& p, const QRectF& rect, const CellContent& c, const ColorScheme& s, double hh);
    void paintLabel(QPainter& p, const QRectF& rect, int line);
    void paintHeader(QPainter& p, const QRectF& rect, int day);
    void paintChip(QPainter& p, const QRectF& rect, const CellChip& chip, double top);
    void paintChipFace(QPainter& p, const QRectF& box, const CellChip& chip);
    void paintGhost(QPainter& p, const BoardGhost& ghost, int line);
    QPixmap icon(const QString& name, int size, const QColor& colour);
    // The row of a shift's line trips along the bottom of its cell: the bolt (trip -1) when the
    // shift follows the line roster, then one trip label per trip.
    struct LineTripItem {
        QRectF rect;
        int trip = -1;
        QString tip;
    };
    QList<LineTripItem> lineTripRow(const QRectF& rect, const CellContent& c) const;
    QPixmap tripLabelPixmap(const LineTrip& trip) const;
    mutable QHash<QString, QPixmap> tripLabels_;
    // The pictures of the chips and helicopter tags (some thousands at the widest zoom), and what
    // of the look and font the chips were painted in, set at each paint.
    SpriteCache sprites_{2'000'000};
    QString chipLook_;
    // A label's whole text and the width it gets beside its icon.
    QString labelText(int line) const;
    double labelTextWidth(int line) const;

    RosterBoardModel& model_;
    RosterBoardEditor& editor_;
    Mode mode_ = Mode::none;
    QPointF pressAt_;
    QPointF lastAt_;
    QPoint scrollStart_;
    BoardDrag drag_;
    std::optional<BoardHit> hover_;
    bool hoverAccepted_ = false;
    bool copyHeld_ = false;
    struct Resize {
        int line = 0;
        RosterBoardEditor::Run run;
        QString personId;
        bool startHandle = false;
        double dx = 0;
    } resize_;
    // Trackpad pinch.
    double gestureScale_ = 1;
    double lastScale_ = 1;
    // Two-finger pinch.
    std::optional<double> pinchDistance_;
    QHash<QString, QPixmap> icons_;
    // The chip the pointer rests on, and the timer that opens its tip.
    struct Rest {
        int line = 0;
        int day = 0;
        QString seatKey;
        bool operator==(const Rest&) const = default;
    };
    std::optional<Rest> rest_;
    QTimer restTimer_;
    QPoint restAt_;
    void hover(QPointF at);
    // The tooltip of the painted item at a viewport position.
    QString tipAt(QPoint at) const;
    // A single finger held still: where it went down, and the timer that makes it a long press.
    std::optional<QPointF> holdAt_;
    QTimer holdTimer_;
    void longPress();
    // The extra-duty menu a long press asked for, opened when the finger lifts so that the lift
    // does not close it at once.
    struct MenuOnLift {
        int line = 0;
        int day = 0;
        QPoint global;
    };
    std::optional<MenuOnLift> menuOnLift_;
    // A jump asked for before the grid had its size.
    std::optional<int> pendingJump_;
};

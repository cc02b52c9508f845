#pragma once

// The roster board: the rosters of every base at once as lines against a window of days, read by
// everybody and edited by base managers while roster editing is staged (painting with the brush,
// dragging people between lines and days, sliding and resizing runs).

#include "ui/base/roster_board_edit.h"
#include "ui/base/roster_board_model.h"
#include "ui/base/person_tip.h"
#include "ui/base/roster_draft.h"

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BrushBar;
class PersonTipPopup;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;
class Repo;
class SyncService;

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
    void syncEditorScroll();
    void paintCell(QPainter& p, const QRectF& rect, int line, int day);
    void paintLabel(QPainter& p, const QRectF& rect, int line);
    void paintHeader(QPainter& p, const QRectF& rect, int day);
    void paintChip(QPainter& p, const QRectF& rect, const CellChip& chip, double top);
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

class RosterOverview : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> start = {};
        bool review = false;
        // The clock of "today" and the back limit; the wall clock when empty.
        std::function<QDateTime()> now = {};
        // What the automatic roster needs; the window's application services when empty.
        std::function<RosterPlanServices()> planServices = {};
    };

    explicit RosterOverview(Repo* repo, QWidget* parent = nullptr);
    RosterOverview(Repo* repo, Options options, QWidget* parent = nullptr);
    ~RosterOverview() override;

    RosterBoardModel& model() { return *model_; }
    RosterBoardEditor& editor() { return *editor_; }
    RosterGrid* grid() const { return grid_; }
    // The open person tip, or null.
    PersonTipPopup* personTip() const { return tip_; }
    // The auto-roster decision for the entries, titled as the dialog.
    QCoro::Task<> decide(QString title, QList<DraftEntry> entries);
    RosterPart tab() const { return tab_; }
    const RosterView& view() const { return view_; }

    // Builds now (store changes rebuild in the next pass of the event loop).
    void rebuild();
    // What the 600 ms rule-warning timer does when it fires.
    void flushRuleWarnings();
    const QTimer& ruleTimer() const { return breakTimer_; }
    void setTab(RosterPart part);
    void setView(const RosterView& view);
    void toggleSection(const QString& key);
    void goToday();
    void unlock();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRebuild();
    // The bar floats over its slot, which keeps the height of the bar's first content, so the
    // board below keeps its place when the bar grows.
    void placeBrushBar();
    // The strip that says the roster shown is this device's copy while the server is out of reach.
    void refreshOfflineNote();
    void scrolled();
    void refreshFrame();
    void refreshBrushBar();
    QCoro::Task<> addToBrush();
    QCoro::Task<> pickSlot(TeamSlot slot);
    // The month of the left-most visible day.
    QDate shownMonth() const;
    QCoro::Task<> editLabel(std::optional<QString> labelId);
    QCoro::Task<> openCell(int line, int day);
    QCoro::Task<> editEvent(QString kind, QString day);
    QCoro::Task<> pickView();
    void showBreaksDialog();
    void showGapsDialog();
    QCoro::Task<> reviewByPerson();
    // Asks the server for an automatic roster and opens its review.
    QCoro::Task<> autoRoster();
    void openTip(int line, int day, const QString& seatKey, QPoint global);
    // The menu that removes one of the extra duties of a cell, while editing.
    void removeMenu(int line, int day, QPoint global);
    QCoro::Task<> removeExtra(QString rosterId);
    void closeTip();
    void refreshReviewBar();
    QDateTime now() const;
    BoardInputs inputs() const;

    Repo* repo_;
    Options options_;
    std::unique_ptr<RosterBoardModel> model_;
    std::unique_ptr<RosterBoardEditor> editor_;
    RosterPart tab_ = RosterPart::overview;
    RosterView view_;
    QStringList closed_;
    // The store's notices since the board was last built.
    RecordChanges unbuilt_;
    bool pending_ = false;
    bool growing_ = false;
    bool atBackLimit_ = false;
    QTimer breakTimer_;

    QLabel* title_ = nullptr;
    QToolButton* filter_ = nullptr;
    QToolButton* warnings_ = nullptr;
    QPushButton* wholeMonth_ = nullptr;
    QToolButton* rules_ = nullptr;
    QToolButton* autoRoster_ = nullptr;
    QPushButton* changeView_ = nullptr;
    QWidget* filterRow_ = nullptr;
    QHBoxLayout* filterLayout_ = nullptr;
    QLabel* month_ = nullptr;
    QToolButton* lock_ = nullptr;
    QWidget* tabs_ = nullptr;
    QList<QToolButton*> tabButtons_;
    QWidget* brushSlot_ = nullptr;
    QWidget* brushBar_ = nullptr;
    QHBoxLayout* brushLayout_ = nullptr;
    BrushBar* bar_ = nullptr;
    // The persons made from the brush's guests, alive while the bar shows them.
    std::vector<std::unique_ptr<SyncRecord>> guestPeople_;
    RosterGrid* grid_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* hint_ = nullptr;
    QPointer<PersonTipPopup> tip_;
    QWidget* reviewBar_ = nullptr;
    QHBoxLayout* reviewLayout_ = nullptr;
    QToolButton* byPerson_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* nothingLeft_ = nullptr;
    QFrame* banner_ = nullptr;
    QFrame* offlineNote_ = nullptr;
    QLabel* offlineText_ = nullptr;
    // The window's synchronisation, found when the board is first shown.
    QPointer<SyncService> sync_;
    QLabel* bannerTitle_ = nullptr;
    QLabel* bannerText_ = nullptr;
};

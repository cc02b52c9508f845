#pragma once

// What the user sees while a route is planned on the map: the planning bar (title, point
// chips, "Add point", the time chip, the route's weather and the main button), the day and
// time picker of a planned flight and saving the drawn route.

#include "duty/tasking.h"
#include "model/helicopter.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class PresetRoute;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class RecordLookup;
class Repo;
class TaskingPlan;
struct FlightSave;

namespace TaskingBarText {
// The free-planning title: "Planning a route", "Planning a sector or a route", or
// "Editing sector/trip/route: <name>".
QString title(const std::optional<PresetRoute>& edited, qsizetype count);
// A chip's text: "LID 12 · Name" or the route name alone.
QString chip(const TaskPoint& point);
// The time chip: "Now", "dd/mm/yyyy hh:mm" or "dd/mm/yyyy · any time".
QString when(const std::optional<QDateTime>& when, bool anyTime);
// The summary's line: where the tasking stands and who sent it, joined by " · ".
QString summaryLine(const RecordLookup& lookup, const Tasking& tasking);
} // namespace TaskingBarText

// The filled look of the map's main actions (cyan, dark bold text), as a style sheet.
QString mapActionStyle();

// (anyTime, when): cancelling the time picker makes it an any-time flight of the chosen day
// (local midnight); none when the day picker is closed or the context went away.
QCoro::Task<std::optional<std::pair<bool, QDateTime>>> pickPlannedTime(QWidget* context, std::optional<QDateTime> current,
                                                                      QDateTime now);

// What a save-dialog answer did to the plan: a planned flight asks the caller to send it.
struct PlanSaveOutcome {
    bool sendNow = false;
    QString message;
};
// Writes a preset route (sector, preset flight or saved route) from the plan, or turns the
// plan into a planned flight for the chosen helicopter. Free planning ends after a save.
PlanSaveOutcome applyFlightSave(Repo& repo, TaskingPlan& plan, const FlightSave& save,
                                const std::optional<PresetRoute>& edited);

struct TaskingBarActions {
    // The place chooser; none when closed.
    std::function<QCoro::Task<std::optional<TaskPoint>>()> choosePlace;
    // Sends the plan (only called with a helicopter on the bar).
    std::function<void()> send;
    // "Load": the load dialog on its planned tab.
    std::function<QCoro::Task<>()> load;
    std::function<QDateTime()> now;
};

class TaskingBar : public QFrame {
    Q_OBJECT
public:
    TaskingBar(Repo& repo, TaskingPlan* plan, std::optional<Helicopter> helicopter, TaskingBarActions actions,
               QWidget* parent = nullptr);

    // The preset route the plan is editing, or none.
    std::optional<PresetRoute> editedRoute() const;
    QCoro::Task<> saveChoice();
    void pressMain();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The bar from top to bottom: title row, "Add point", the points, the time and send row.
    void build();
    QHBoxLayout* titleRow(const QList<TaskPoint>& points);
    QHBoxLayout* addPointButtonRow();
    void addPointsRow(QVBoxLayout* column, const QList<TaskPoint>& points);
    QHBoxLayout* bottomRow(const QList<TaskPoint>& points);
    QWidget* chipRow();
    QCoro::Task<> addFromSearch();
    QCoro::Task<> chooseLid(qsizetype index);
    QCoro::Task<> chooseTime();
    int chipIndexAt(int x) const;

    Repo& repo_;
    TaskingPlan* plan_;
    std::optional<Helicopter> helicopter_;
    TaskingBarActions actions_;
    QScrollArea* scroll_ = nullptr;
    QWidget* chips_ = nullptr;
    // The chip being dragged and where the press started.
    int dragFrom_ = -1;
    QPoint pressAt_;
    bool dragging_ = false;
    bool middle_ = false;
    QPoint middleAt_;
};


#pragma once

// The room plan of one scan while it is looked at and edited: the current plan, the selected
// room and the undo/redo history. Listeners hear every change of plan or selection at once;
// the changed callback hears only finished edits (what has to be saved).

#include "scan/room_plan.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class RoomEditController {
public:
    static constexpr int maxUndo = 100;

    explicit RoomEditController(std::function<void()> onChanged = {});

    const RoomPlanPtr& plan() const { return plan_; }
    const std::optional<QString>& selectedId() const { return selectedId_; }
    const ScanRoom* selected() const;
    bool canUndo() const { return !undo_.isEmpty(); }
    bool canRedo() const { return !redo_.isEmpty(); }

    // Listener ids are for removeListener.
    int addListener(std::function<void()> listener);
    void removeListener(int id);

    void select(const std::optional<QString>& id);

    void beginChange();
    void update(RoomPlanPtr plan);
    void endChange();
    void apply(RoomPlanPtr plan);

    void reset(RoomPlanPtr plan);
    void undo();
    void redo();

    void addRoom(double x, double z);
    void deleteSelected();
    void mergeSelectedWith(const QString& id);
    void setHeights(std::optional<double> floorY, std::optional<double> ceilingY);
    void rename(const QString& name);
    void removeCorner(int index);

private:
    void notify();
    void dropLostSelection();

    RoomPlanPtr plan_ = RoomPlan::empty();
    std::optional<QString> selectedId_;
    QList<RoomPlanPtr> undo_;
    QList<RoomPlanPtr> redo_;
    std::function<void()> onChanged_;
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 1;
};

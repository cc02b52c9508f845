#pragma once

// The flights card's planned flights: the automatic OFP breaks and links written after a
// build, the expected box of each planned flight (above the leg that flies it, or waiting for
// one), the targets a leg's frame is dragged onto, and the crew's decision on a planned flight
// (to be flown, cancelled before or after take-off, suspended).

#include "line/planned_links.h"
#include "model/duty.h"
#include "model/leg.h"
#include "ui/today/today_context.h"

#include <QCoro/QCoroTask>

#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;

namespace ExpectedBoxes {

// The mime type of a dragged leg frame: the leg id as text.
inline constexpr char legMime[] = "application/x-brenvalda-leg";

// After the current frame: the due automatic breaks (then their marks in one duty patch).
void syncOfpBreaks(Repo& repo, const Duty& duty, DutyActions::Clock clock);

// Copies the block's places and LID into the leg; none when nothing would change.
std::function<void()> applyOf(Repo& repo, const Leg& leg);
// Moves the leg onto the block, or frees it without one.
void drop(Repo& repo, const Duty& duty, const QString& legId, const std::optional<PlannedBlock>& block);

// "To be flown", "Cancelled", "Cancelled after takeoff" or "Suspended", with a reason and a note.
QCoro::Task<bool> showPlanDecision(QPointer<QWidget> context, Repo& repo, Duty duty, PlannedBlock block);

// The orange bar of a section break, with "Remove" when it has an action.
QWidget* ofpBreakBar(const QString& key, const QString& text, std::function<void()> action);

// Takes a dragged leg frame; what it accepts and does on a drop is given.
class LegDropTarget : public QFrame {
    Q_OBJECT
public:
    LegDropTarget(std::function<bool(const QString&)> accepts, std::function<void(const QString&)> dropped,
                  QWidget* parent = nullptr);
    bool acceptsLeg(const QString& legId) const { return accepts_(legId); }
    // What a drop of the leg does; false (nothing done) when the leg is not accepted.
    bool dropLeg(const QString& legId);
    bool isHovered() const { return hovered_; }

Q_SIGNALS:
    void hoverChanged(bool on);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setHovered(bool on);
    std::function<bool(const QString&)> accepts_;
    std::function<void(const QString&)> dropped_;
    bool hovered_ = false;
};

// The expected box of a block inside its drop target.
QWidget* expectedTarget(const TodayContext& ctx, const Duty& duty, const PlannedBlock& block, std::function<void()> apply,
                        std::function<void(const QString&)> dropped, bool mayDecide, bool flown);
QWidget* noExpectedTarget(std::function<void(const QString&)> dropped);
QWidget* plannedWaiting(const TodayContext& ctx, const Duty& duty, const PlannedBlock& block, bool overdue,
                        std::function<void(const QString&)> dropped, bool mayDecide);

// A drag handle that drags the leg's frame; onStart and onEnd run around the drag.
QWidget* dragHandle(const QString& legId, const QString& title, std::function<void()> onStart, std::function<void()> onEnd);

} // namespace ExpectedBoxes

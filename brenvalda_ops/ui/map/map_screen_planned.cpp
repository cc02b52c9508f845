// The page of one flight planned for later, and the screen's planned flights.
#include "ui/map/map_screen.h"

#include "duty/tasking.h"
#include "ui/map/map_planned_state.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"

QCoro::Task<> MapScreen::showPlanned(QWidget* context, Repo& repo, QString taskingId, bool edit)
{
    auto* page = new PageScaffold(QStringLiteral("Preplanned flight"),
                                  new MapScreen(repo, {.active = true, .plannedId = taskingId, .editPlanned = edit}));
    page->setObjectName(QStringLiteral("map-planned-page"));
    ModalResult<bool> closed;
    QObject::connect(page, &QObject::destroyed, [closed] { closed.complete(true); });
    if (!pushPage(context, page)) co_return;
    co_await closed;
}

bool MapScreen::showPlanned() const { return planned_->shown(); }

void MapScreen::setShowPlanned(bool on) { planned_->setShown(on); }

const std::optional<QString>& MapScreen::plannedSelection() const { return planned_->selection(); }

void MapScreen::selectPlanned(const Tasking& tasking) { planned_->select(tasking); }

void MapScreen::plannedOptions(const Tasking& tasking, const QPoint& global) { planned_->options(tasking, global); }

// The page of one preset route and the screen's planning bar, kept by its plan controller.
#include "ui/map/map_screen.h"
#include "ui/map/map_plan_state.h"

#include "duty/preset_route.h"
#include "duty/tasking.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/widgets/map_view.h"
#include "ui/map/place_search_box.h"
#include "ui/map/route_layer.h"
#include "ui/map/route_tools.h"
#include "ui/map/tasking_bar.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/whats_here.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"

#include <QPushButton>
#include <QVBoxLayout>

TaskingBar* MapScreen::taskingBar() const { return planBar_->bar(); }

void MapScreen::showPresetRoute(const QString& routeId) { planBar_->showPresetRoute(routeId); }

const std::optional<QString>& MapScreen::routeId() const { return planBar_->routeId(); }

QCoro::Task<> MapScreen::showRoute(QWidget* context, Repo& repo, QString routeId)
{
    auto* page = new PageScaffold(QStringLiteral("Route"), new MapScreen(repo, {.active = true, .routeId = routeId}));
    page->setObjectName(QStringLiteral("map-route-page"));
    ModalResult<bool> closed;
    QObject::connect(page, &QObject::destroyed, [closed] { closed.complete(true); });
    if (!pushPage(context, page)) co_return;
    co_await closed;
}

QCoro::Task<std::optional<TaskPoint>> MapScreen::choosePlaceForPlan() { return planBar_->choosePlace(); }

void MapScreen::sendPlan() { planBar_->send(); }

QCoro::Task<> MapScreen::loadIntoPlan() { return planBar_->loadIntoPlan(); }

#include "ui/base/roster_route_row.h"

#include "duty/preset_route.h"
#include "model/base.h"
#include "model/lookups.h"
#include "roster/roster_route.h"
#include "services/repo.h"
#include "ui/base/roster_day_parts.h"
#include "ui/map/map_screen.h"
#include "ui/map/route_tools.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/dialogs.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

RosterRouteRow::RosterRouteRow(Repo& repo, QString activityId, QString date, Shift shift, QWidget* parent)
    : QWidget(parent), repo_(repo), activityId_(std::move(activityId)), date_(std::move(date)), shift_(shift)
{
    setObjectName(QStringLiteral("roster-route-row"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto route = RosterRoute::routeOf(repo_, Lookups::roster(repo_, activityId_, date_, shift_));
    if (route) {
        routeId_ = route->id();
        setCursor(Qt::PointingHandCursor);
    }
    const bool manager = BaseRules::canManage(repo_.signedInPerson());
    QString subtitle;
    if (route) {
        QStringList parts;
        for (const TaskPoint& p : route->points()) parts.append(PresetRoute::pointLabel(p));
        subtitle = parts.join(QStringLiteral(" → "));
    } else if (manager) {
        subtitle = QStringLiteral("The crew sees the route of the day in Duty");
    }
    QHBoxLayout* row = nullptr;
    layout->addWidget(RosterDayParts::line(this, QStringLiteral("route"), route ? QStringLiteral("Route: ") + route->name() : QStringLiteral("No route for this day"),
                                  subtitle, &row));
    if (!manager) return;
    auto* choose =
        iconButton(QStringLiteral("roster-route-choose"), route ? QStringLiteral("edit_road") : QStringLiteral("add_road"),
                   route ? QStringLiteral("Change the route") : QStringLiteral("Choose a saved route"), this, {.autoRaise = true});
    connect(choose, &QToolButton::clicked, this, [this] { chooseRoute(); });
    row->addWidget(choose);
    if (route) {
        auto* remove = iconButton(QStringLiteral("roster-route-remove"), QStringLiteral("remove_circle_outline"),
                                  QStringLiteral("Remove the route"), this, {.autoRaise = true});
        connect(remove, &QToolButton::clicked, this, [this] { removeRoute(); });
        row->addWidget(remove);
    }
}

void RosterRouteRow::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (routeId_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        MapScreen::showRoute(this, repo_, *routeId_);
}

QCoro::Task<> RosterRouteRow::chooseRoute()
{
    QPointer<RosterRouteRow> self(this);
    const auto route = co_await pickPresetRoute(this, repo_);
    if (!self || !route) co_return;
    if (const auto activity = Lookups::activity(repo_, activityId_)) RosterRoute::setRoute(repo_, *activity, date_, shift_, route->id());
}

QCoro::Task<> RosterRouteRow::removeRoute()
{
    QPointer<RosterRouteRow> self(this);
    const bool sure = co_await confirmDelete(this, QStringLiteral("the route from this day"));
    if (!self || !sure) co_return;
    if (const auto activity = Lookups::activity(repo_, activityId_)) RosterRoute::setRoute(repo_, *activity, date_, shift_, std::nullopt);
}


// The page of one preset route.
#include "ui/map/map_screen.h"

#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

// Opens one preset route on a map page of its own and finishes when that page is destroyed, or at
// once when pushPage does not take it.
QCoro::Task<> MapScreen::showRoute(QWidget* context, Repo& repo, QString routeId)
{
    auto* page = new PageScaffold(QStringLiteral("Route"), new MapScreen(repo, {.active = true, .routeId = routeId}));
    page->setObjectName(QStringLiteral("map-route-page"));
    ModalResult<bool> closed;
    QObject::connect(page, &QObject::destroyed, [closed] { closed.complete(true); });
    if (!pushPage(context, page)) co_return;
    co_await closed;
}

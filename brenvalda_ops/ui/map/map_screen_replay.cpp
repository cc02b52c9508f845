// The page that shows one recorded flight on the map, and the screen's replay.
#include "ui/map/map_screen.h"

#include "ui/map/map_replay_state.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

// Shows one recorded flight on its own map page and finishes when that page is destroyed, or at
// once when it cannot be pushed. The screen's replay is lent as a pointer, null while there is no
// replay_.
QCoro::Task<> MapScreen::showFlight(QWidget* context, Repo& repo, QString flightLogId, QString title)
{
    auto* page = new PageScaffold(title, new MapScreen(repo, {.active = true, .flightLogId = flightLogId}));
    page->setObjectName(QStringLiteral("map-flight-page"));
    ModalResult<bool> closed;
    QObject::connect(page, &QObject::destroyed, [closed] { closed.complete(true); });
    if (!pushPage(context, page)) co_return;
    co_await closed;
}

FlightTrackReplay* MapScreen::replay() const { return replay_ ? &replay_->replay() : nullptr; }

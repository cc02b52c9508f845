// The page of one flight planned for later.
#include "ui/map/map_screen.h"

#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

// Opens one planned flight on its own map page, for editing if asked. The page's destroyed signal
// completes the awaited result, so the caller resumes after the page is gone, or at once if
// pushing fails.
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

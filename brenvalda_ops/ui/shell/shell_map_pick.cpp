// The shell hosting the map's questions: while a pick or a mission edit is pending the Map
// section is shown, or, when a page is pushed above the shell, the map lies over everything.
#include "ui/shell/shell_view.h"

#include "ui/map/map_screen.h"
#include "ui/mission/mission_edit.h"
#include "ui/map/pick_on_map.h"
#include "ui/widgets/page_stack.h"

#include <QEvent>

#include <algorithm>
#include <utility>
#include <QVBoxLayout>

namespace {

// Fills its window and follows its size.
class ShellMapOverlay : public QWidget {
public:
    ShellMapOverlay(QWidget* window, QWidget* map) : QWidget(window)
    {
        setObjectName(QStringLiteral("map-pick-overlay"));
        setAttribute(Qt::WA_StyledBackground);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(map);
        setGeometry(window->rect());
        window->installEventFilter(this);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
};

} // namespace

namespace Shell {

void ShellView::pickChanged()
{
    const bool pending = (mapPick_ && mapPick_->request() != nullptr) || (missionEdit_ && missionEdit_->request() != nullptr);
    if (pending) {
        if (pickOverlay_ || pickReturn_) return; // the map already serves it
        const PageStack* stack = PageStack::of(this);
        const auto mapSection = std::find_if(sections_.begin(), sections_.end(), [](const Section& s) { return s.id == u"map"; });
        if ((stack && stack->canPop()) || mapSection == sections_.end()) {
            QWidget* window = stack ? stack->window() : this->window();
            QWidget* map = mapSection != sections_.end() && mapSection->page ? mapSection->page() : new MapScreen(repo_);
            pickOverlay_ = new ShellMapOverlay(window, map);
            return;
        }
        pickReturn_ = currentId_;
        pinnedId_ = pageId_;
        select(QStringLiteral("map"));
        return;
    }
    if (pickOverlay_) pickOverlay_->deleteLater();
    pickOverlay_ = nullptr;
    if (const std::optional<QString> back = std::exchange(pickReturn_, std::nullopt)) {
        const bool exists = *back == u"home"
                            || std::any_of(sections_.begin(), sections_.end(), [&](const Section& s) { return s.id == *back; });
        if (exists && *back != currentId_) select(*back);
    }
    // The asking page is one of the kept ones again.
    pinnedId_.clear();
}

} // namespace Shell

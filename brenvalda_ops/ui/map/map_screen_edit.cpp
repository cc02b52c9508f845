// The map screen's side of a mission edit: the request of MissionEdit served with its layers,
// taps, hover and removal, and the editing header, tool menu, hint and people list in place of
// the other controls.
#include "ui/map/map_screen.h"

#include "ui/map/map_procedure_state.h"
#include "ui/theme/map_look.h"

#include "ui/map/map_base_move_state.h"
#include "ui/map/map_edit_state.h"
#include "ui/map/mission_edit_header.h"
#include "ui/widgets/map_view.h"
#include "ui/mission/mission_edit.h"
#include "ui/map/map_panels.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/whats_here_host.h"
#include "ui/mission/mission_map_controller.h"
#include "ui/mission/mission_map_layers.h"
#include "ui/mission/mission_people_list.h"
#include "ui/mission/mission_tool_menu.h"

#include <QEvent>
#include <QLabel>

namespace {

// Places the people list again once its rows are laid out (they show after the list is built).
class MapEditRelayout : public QObject {
public:
    MapEditRelayout(QWidget* watched, std::function<void()> relayout) : QObject(watched), relayout_(std::move(relayout))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) QMetaObject::invokeMethod(this, [this] { relayout_(); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> relayout_;
};

} // namespace

void MapScreen::startEdit()
{
    edit_ = new MapEditState(MissionEdit::of(repo_), this);
    connect(edit_, &MapEditState::changed, this, &MapScreen::scheduleRebuild);
    connect(edit_, &MapEditState::started, this, [this] {
        here_->close();
        focusId_.reset();
        plan_->stop();
        baseMove_->drop();
    });
    connect(edit_, &MapEditState::startAt, this, [this](GeoPoint point) {
        // The mission's position is the map's first camera move.
        fitted_ = true;
        jumped_ = true;
        QMetaObject::invokeMethod(this, [this, point] {
            if (mapReady_) moveMap(point, view_->zoom());
        }, Qt::QueuedConnection);
    });
    // Not laid out yet: the move is dropped.
    connect(edit_, &MapEditState::focusAt, this, [this](GeoPoint point) {
        if (view_->isReady()) view_->moveTo(point, view_->zoom());
    });
    connect(view_, &MapView::hovered, this, [this](const GeoPoint& point) {
        if (MissionMapController* c = editServed() ? edit_->controller() : nullptr) c->setHover(point);
    });
    // A map made for an edit already pending goes to the mission once it can.
    connect(view_, &MapView::ready, this, [this] {
        if (!editServed()) return;
        if (const auto& position = edit_->controller()->position()) moveMap({position->lat, position->lon}, view_->zoom());
    });
    edit_->adopt();
}

bool MapScreen::editServed() const { return edit_ && edit_->served(); }

bool MapScreen::editTap(const GeoPoint& point)
{
    if (!editServed()) return false;
    edit_->controller()->tap(point);
    return true;
}

bool MapScreen::editRemoveNear(const GeoPoint& point)
{
    if (!editServed()) return false;
    removeMissionItemNear([this](const GeoPoint& g) { return view_->toScreen(g); }, *edit_->controller(), point);
    return true;
}

QList<MapLayer> MapScreen::editLayersNow()
{
    if (!editServed()) return {};
    return missionEditLayers(this, *edit_->controller());
}

void MapScreen::buildEditControls()
{
    clearControls();
    MissionMapController& controller = *edit_->controller();
    MapEditState::Controls& ui = edit_->controls;
    // Kept across rebuilds (a rebuild follows every change of the controller), so that the
    // tool menu is not taken away under the pointer.
    if (!ui.header) {
        ui.header = new MissionEditHeader(MissionEdit::of(repo_), this);
        ui.menu = new MissionToolMenu(controller, this);
        auto* hint = new QLabel(this);
        hint->setObjectName(QStringLiteral("mission-edit-hint"));
        hint->setWordWrap(true);
        hint->setStyleSheet(mapSheet(QStringLiteral("QLabel { background: @glass/dc; color: @text; border: 1px solid @accent/55;"
                                                    " border-radius: 8px; padding: 6px; }")));
        ui.hint = hint;
        ui.header->show();
        ui.menu->show();
    }
    const QString hint = missionEditHint(controller);
    static_cast<QLabel*>(ui.hint.data())->setText(hint);
    ui.hint->setVisible(!hint.isEmpty());
    // The asker's patients are read again with every build.
    const int count = edit_->request()->patientCount();
    if (!ui.people || ui.peopleCount != count) {
        if (ui.people) ui.people->deleteLater();
        ui.people = new MissionPeopleList(controller, count, this);
        new MapEditRelayout(ui.people, [this] {
            if (editServed()) placeEditControls();
        });
        ui.peopleCount = count;
    }
    dropdown_ = nullptr;
    if (fleetOpen_) {
        dropdown_ = MapPanels::fleetDropdown(crafts_, now(), [this] { toggleFleet(); }, [this](const Craft& c) { tapCraft(c); },
                                             [this](const Craft& c) { procedures_->chooseTypeOf(c, true); }, this);
        controls_.append(dropdown_);
    }
    for (const QPointer<QWidget>& w : controls_)
        if (w) w->show();
    placeControls();
}

void MapScreen::placeEditControls()
{
    const MapEditState::Controls& ui = edit_->controls;
    const int W = width(), H = height();
    int y = 66;
    if (ui.header) {
        const int w = std::min(520, std::max(0, W - 24));
        ui.header->setFixedWidth(w);
        const int h = ui.header->sizeHint().height();
        ui.header->setGeometry(12, y, w, h);
        y += h + 8;
    }
    if (ui.menu) {
        ui.menu->setGeometry(12, y, std::min(ui.menu->sizeHint().width(), std::max(0, W - 24)), ui.menu->sizeHint().height());
        y += ui.menu->height() + 8;
    }
    if (ui.hint && !ui.hint->isHidden()) {
        const int w = std::min(360, std::max(0, W - 24));
        ui.hint->setGeometry(12, y, w, ui.hint->heightForWidth(w));
    }
    if (ui.people) {
        ui.people->setMaximumHeight(std::max(0, H - 130 - 40));
        ui.people->adjustSize();
        ui.people->move(W - 8 - ui.people->width(), 130);
        ui.people->raise();
    }
    if (dropdown_) {
        dropdown_->setGeometry(rect());
        dropdown_->raise();
    }
}

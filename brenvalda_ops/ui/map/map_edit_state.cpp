/*
 * Keeps the map in step with the request pending in MissionEdit. A change there runs adopt, which
 * swaps the request, its controller connection and its widgets; a change of the controller runs
 * moved. Both end in the changed signal, which schedules the host's rebuild. Taps, removal and
 * layers are passed to the controller only while a request is served. buildControls makes or
 * refreshes the widgets and placeControls then stacks them by their current sizes.
 */
#include "ui/map/map_edit_state.h"

#include "ui/map/map_frame_state.h"
#include "ui/map/map_host.h"
#include "ui/map/mission_edit_header.h"
#include "ui/mission/mission_edit.h"
#include "ui/mission/mission_map_controller.h"
#include "ui/mission/mission_map_layers.h"
#include "ui/mission/mission_people_list.h"
#include "ui/mission/mission_tool_menu.h"
#include "ui/theme/map_look.h"
#include "ui/widgets/map_view.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace {

// Places the people list again once its rows are laid out (they show after the list is built).
class MapEditRelayout : public QObject {
public:
    // As a child of the watched widget the filter is deleted with it, so nobody has to hold or
    // free it.
    MapEditRelayout(QWidget* watched, std::function<void()> relayout) : QObject(watched), relayout_(std::move(relayout))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter sees the event before the widget does. The queued call runs after the widget
        // has handled it, and is dropped if this object is gone by then.
        if (event->type() == QEvent::LayoutRequest) QMetaObject::invokeMethod(this, [this] { relayout_(); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> relayout_;
};

} // namespace

MapEditState::MapEditState(MissionEdit& edits, MapHost& host, MapView& view, MapFrameState& frame, std::function<void()> relayout,
                           QObject* parent)
    : QObject(parent), edits_(edits), host_(host), view_(view), frame_(frame), relayout_(std::move(relayout))
{
    connect(&edits_, &MissionEdit::changed, this, &MapEditState::adopt);
    connect(this, &MapEditState::changed, this, [this] { host_.scheduleRebuild(); });
    connect(this, &MapEditState::startAt, this, [this](GeoPoint point) {
        // The mission's position is the map's first camera move.
        frame_.takeFirstMove();
        // Queued, so readiness is tested when the call runs, not when the signal is sent. If the
        // map is not ready by then, the handler of MapView::ready makes the move.
        QMetaObject::invokeMethod(this, [this, point] {
            if (host_.mapReady()) host_.moveMap(point, view_.zoom());
        }, Qt::QueuedConnection);
    });
    // Not laid out yet: the move is dropped.
    connect(this, &MapEditState::focusAt, this, [this](GeoPoint point) {
        if (view_.isReady()) view_.moveTo(point, view_.zoom());
    });
    connect(&view_, &MapView::hovered, this, [this](const GeoPoint& point) {
        if (MissionMapController* c = controller()) c->setHover(point);
    });
    // A map made for an edit already pending goes to the mission once it can.
    connect(&view_, &MapView::ready, this, [this] {
        if (!served()) return;
        if (const auto& position = controller()->position()) host_.moveMap({position->lat, position->lon}, view_.zoom());
    });
}

// The request owns the controller, so the pointer is good only while request_ holds that request.
// Methods that test served() use it without a null test: a served request must have a controller.
MissionMapController* MapEditState::controller() const { return request_ ? request_->controller.get() : nullptr; }

void MapEditState::Controls::clear()
{
    // Later: a button of these may be the one that ended the request.
    for (QPointer<QWidget>* w : {&header, &menu, &hint, &people}) {
        // The pointer is emptied at once although the widget lives on until the event loop deletes
        // it, so the next buildControls makes new widgets.
        if (*w) (*w)->deleteLater();
        *w = nullptr;
    }
    peopleCount = -1;
}

void MapEditState::adopt()
{
    const std::shared_ptr<MissionEditRequest>& pending = edits_.request();
    if (pending == request_) return;
    // Cut before the request is replaced, so that a late change of the old controller does not run
    // moved for the new one.
    disconnect(listening_);
    controls.clear();
    request_ = pending;
    if (MissionMapController* c = controller()) {
        listening_ = connect(c, &MissionMapController::changed, this, &MapEditState::moved);
        Q_EMIT started();
        // A focus asked for before this point counts as followed; the start position decides the
        // first view.
        seenFocus_ = c->focusTick();
        if (const auto& position = c->position()) Q_EMIT startAt(GeoPoint{position->lat, position->lon});
    }
    // Also sent when the request has ended and none follows, so that the map is rebuilt without
    // it.
    Q_EMIT changed();
}

void MapEditState::moved()
{
    const MissionMapController* c = controller();
    // Other changes of the controller leave the tick alone and must not move the map again. With 3
    // seen, tick 4 is followed once; while its focus is empty, it stays unseen.
    if (c && c->focusTick() != seenFocus_ && c->focus()) {
        seenFocus_ = c->focusTick();
        Q_EMIT focusAt(*c->focus());
    }
    // The drawn marks follow the controller.
    Q_EMIT changed();
}

bool MapEditState::tap(const GeoPoint& point)
{
    if (!served()) return false;
    controller()->tap(point);
    return true;
}

bool MapEditState::removeNear(const GeoPoint& point)
{
    if (!served()) return false;
    removeMissionItemNear([this](const GeoPoint& g) { return view_.toScreen(g); }, *controller(), point);
    // True means that a request took the tap, not that an item was found and removed.
    return true;
}

QList<MapLayer> MapEditState::layers()
{
    if (!served()) return {};
    return missionEditLayers(host_.hostWidget(), *controller());
}

void MapEditState::buildControls()
{
    // A request must be served here, since the controller is used without a test.
    MissionMapController& c = *controller();
    QWidget* screen = host_.hostWidget();
    // Kept across rebuilds (a rebuild follows every change of the controller), so that the
    // tool menu is not taken away under the pointer.
    if (!controls.header) {
        controls.header = new MissionEditHeader(edits_, screen);
        controls.menu = new MissionToolMenu(c, screen);
        auto* hint = new QLabel(screen);
        hint->setObjectName(QStringLiteral("mission-edit-hint"));
        hint->setWordWrap(true);
        hint->setStyleSheet(mapSheet(QStringLiteral("QLabel { background: @glass/dc; color: @text; border: 1px solid @accent/55;"
                                                    " border-radius: 8px; padding: 6px; }")));
        controls.hint = hint;
        controls.header->show();
        controls.menu->show();
    }
    const QString hint = missionEditHint(c);
    static_cast<QLabel*>(controls.hint.data())->setText(hint);
    controls.hint->setVisible(!hint.isEmpty());
    // The asker's patients are read again with every build.
    const int count = request_->patientCount();
    // Made again only when the number of patients differs, so other rebuilds leave the list in
    // place. Each new list needs its own filter, as the old one goes with the old list.
    if (!controls.people || controls.peopleCount != count) {
        if (controls.people) controls.people->deleteLater();
        controls.people = new MissionPeopleList(c, count, screen);
        new MapEditRelayout(controls.people, [this] {
            if (served()) relayout_();
        });
        controls.peopleCount = count;
    }
}

void MapEditState::placeControls()
{
    const QWidget* screen = host_.hostWidget();
    const int W = screen->width(), H = screen->height();
    int y = 66;
    if (controls.header) {
        // At a screen width of 400 this gives 376. The lower bound of 0 keeps a very narrow screen
        // from asking for a negative width.
        const int w = std::min(520, std::max(0, W - 24));
        controls.header->setFixedWidth(w);
        const int h = controls.header->sizeHint().height();
        controls.header->setGeometry(12, y, w, h);
        y += h + 8;
    }
    if (controls.menu) {
        controls.menu->setGeometry(12, y, std::min(controls.menu->sizeHint().width(), std::max(0, W - 24)),
                                   controls.menu->sizeHint().height());
        y += controls.menu->height() + 8;
    }
    // isHidden tells whether the hint itself was hidden; isVisible would also be false while the
    // screen is not shown yet.
    if (controls.hint && !controls.hint->isHidden()) {
        const int w = std::min(360, std::max(0, W - 24));
        controls.hint->setGeometry(12, y, w, controls.hint->heightForWidth(w));
    }
    if (controls.people) {
        controls.people->setMaximumHeight(std::max(0, H - 130 - 40));
        // The size is settled under the new maximum first, because the move below aligns the right
        // edge by the width.
        controls.people->adjustSize();
        controls.people->move(W - 8 - controls.people->width(), 130);
        controls.people->raise();
    }
}

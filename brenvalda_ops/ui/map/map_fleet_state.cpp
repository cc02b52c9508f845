/*
 * Polls the fleet's positions and puts the crafts on the map, with their menu and the fleet list.
 * load stores an answer in state shared through the Repo and reports whether the drawn data
 * changed. baseLines and appendMarkers both ask fullMarker, so a craft shown as a dot gets no line
 * to its base. The toggle and the list are built first and placed afterwards, and below() depends
 * on the toggle's placed geometry.
 */
#include "ui/map/map_fleet_state.h"

#include "model/base_places.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/service_clock.h"
#include "services/session.h"
#include "services/store_state.h"
#include "duty/tasking.h"
#include "ui/map/map_3d.h"
#include "ui/map/map_focus_state.h"
#include "ui/map/map_host.h"
#include "ui/map/map_markers.h"
#include "ui/map/map_panels.h"
#include "ui/map/map_procedure_state.h"
#include "ui/map/point_menu.h"
#include "ui/map/tasking_plan.h"
#include "ui/widgets/map_view.h"
#include "ui/widgets/picture_clock.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

// StoreState::of picks the state by type, so the positions get a type of their own.
struct MapSharedFleetPositions {
    std::optional<FleetPositions> positions;
};

} // namespace

MapFleetState::MapFleetState(Repo& repo, MapHost& host, MapView& view, Map3dMode& mode3d, MapProcedureState& procedures,
                             TaskingPlan& plan, const PictureClock& pulse, const ServiceClock& clock, Loader loader,
                             std::function<void(bool changed)> answered, QObject* parent)
    : QObject(parent), repo_(repo), host_(host), view_(view), mode3d_(mode3d), procedures_(procedures), plan_(plan), pulse_(pulse),
      loader_(std::move(loader)), answered_(std::move(answered)), timer_(clock.makeTimer())
{
    connect(timer_.get(), &ServiceTimer::timeout, this, [this] {
        // load returns at its first wait, so the timer is started again without waiting for the
        // answer.
        load();
        if (polling_) timer_->start(pollMillis);
    });
}

// A load still waiting holds the token; once it resumes it sees the end of life and touches no
// member.
MapFleetState::~MapFleetState() { life_.end(); }

std::optional<FleetPositions>& MapFleetState::sharedPositions(const Repo& repo)
{
    return StoreState::of<MapSharedFleetPositions>(repo).positions;
}

void MapFleetState::setPolling(bool on)
{
    // Switching on does not load at once: the first tick comes after pollMillis. Switching off
    // does not cancel a load under way, whose answer is still stored.
    polling_ = on;
    if (on) timer_->start(pollMillis);
    else timer_->stop();
}

QCoro::Task<> MapFleetState::load()
{
    // Taken before the first wait, because this object may be gone when the coroutine resumes.
    const LifeGuard::Token alive = life_.token();
    // A copy in the coroutine's own frame. It must last through the wait, since a coroutine lambda
    // reads its captures, here the client, from the function object.
    Loader loader = loader_;
    if (!loader) {
        AppServices* services = AppScope::of(host_.hostWidget());
        std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
        // Without a client the first load counts as answered, just like a failed one.
        if (!client) {
            answeredOnce(alive);
            co_return;
        }
        loader = [client]() -> QCoro::Task<FleetPositions> {
            const JsonObject answer = co_await client->getJson(QStringLiteral("/api/positions"));
            co_return FleetPositions::fromJson(Json(answer));
        };
    }
    std::optional<FleetPositions> positions;
    try {
        positions = co_await loader();
    } catch (...) {
        // The last positions stay; the next tick tries again.
        answeredOnce(alive);
        co_return;
    }
    // The token is tested before any member is used.
    if (!*alive || !positions) co_return;
    std::optional<FleetPositions>& kept = sharedPositions(repo_);
    // Compared before the move below empties the new positions. The first answer of this object
    // counts as changed even when the shared positions are equal, as another user of the same Repo
    // may have stored them.
    const bool changed = !polled_ || !kept || !samePositions(*kept, *positions);
    kept = std::move(*positions);
    polled_ = true;
    answered_(changed);
}

bool MapFleetState::samePositions(const FleetPositions& a, const FleetPositions& b)
{
    // What the map draws of them; the time they were polled changes with every answer.
    FleetPositions x = a, y = b;
    x.polledAt = y.polledAt = std::nullopt;
    // Comparing the JSON forms covers whatever toJson writes, without a list of fields to keep up
    // here.
    return x.toJson() == y.toJson();
}

void MapFleetState::answeredOnce(const LifeGuard::Token& alive)
{
    // Only the first failure, and only before any answer, asks for a rebuild; later ones leave the
    // map as it is. The token comes first, because polled_ may not be read once this object is
    // gone.
    if (!*alive || polled_) return;
    polled_ = true;
    host_.scheduleRebuild();
}

void MapFleetState::toggle()
{
    open_ = !open_;
    host_.scheduleRebuild();
}

void MapFleetState::buildToggle(const std::optional<QString>& dutyHelicopterId)
{
    const QList<Craft>& crafts = host_.crafts();
    // Stays empty when nobody is on duty or the duty helicopter is not among the crafts.
    std::optional<QString> dutyReg;
    for (const Craft& c : crafts)
        if (dutyHelicopterId == c.helicopter.id()) dutyReg = c.helicopter.registration();
    toggle_ = MapPanels::fleetToggle(host_.wide(), int(crafts.size()), open_, dutyReg, [this] { toggle(); }, host_.hostWidget());
    host_.addControl(toggle_);
}

void MapFleetState::buildList(const QDateTime& now)
{
    // Reset even when the list is closed, so that placeList does not handle the one from an
    // earlier build.
    list_ = nullptr;
    if (!open_) return;
    list_ = MapPanels::fleetDropdown(host_.crafts(), now, [this] { toggle(); },
                                     [this](const Craft& c) { host_.focus().tapCraft(c); },
                                     [this](const Craft& c) { procedures_.chooseTypeOf(c, true); }, host_.hostWidget());
    host_.addControl(list_);
}

void MapFleetState::placeToggle()
{
    if (!toggle_) return;
    const QWidget* screen = host_.hostWidget();
    const int W = screen->width(), H = screen->height();
    const QSize hint = toggle_->sizeHint();
    // Wide screens get a fixed 240 px at the top right. Otherwise the toggle is centred in a strip
    // 52 px high that ends 26 px above the lower edge: with a height of 800 and a toggle of 36 it
    // starts at 730.
    if (host_.wide()) toggle_->setGeometry(W - 12 - 240, 12, 240, hint.height());
    else toggle_->setGeometry((W - hint.width()) / 2, H - 26 - 52 + (52 - hint.height()) / 2, hint.width(), hint.height());
}

void MapFleetState::placeList()
{
    if (!list_) return;
    // The list's widget covers the whole screen and is raised above the other controls.
    list_->setGeometry(host_.hostWidget()->rect());
    list_->raise();
}

// Meaningful only after placeToggle. bottom() is the last row inside the rectangle, so a toggle at
// 12 with a height of 40 gives 51 + 8 = 59.
int MapFleetState::below() const { return toggle_ ? toggle_->geometry().bottom() + 8 : 12; }

void MapFleetState::options(const Craft& craft, const QPoint& global)
{
    // The actions run later, from the menu, so they hold copies of the craft or its id and not the
    // reference passed in.
    QList<PointAction> actions;
    actions.append({QStringLiteral("Details"), QStringLiteral("info_outline"), [this, craft] { host_.focus().tapCraft(craft); },
                    QStringLiteral("details")});
    const QString heli = craft.helicopter.id();
    if (craft.fix && mode3d_.available())
        actions.append({QStringLiteral("Follow in 3D"), QStringLiteral("my_location"), [this, heli] { mode3d_.followInView(heli); },
                        QStringLiteral("follow3d")});
    actions.append({QStringLiteral("Procedures"), QStringLiteral("flight_land"),
                    [this, craft] { procedures_.chooseTypeOf(craft, false); }, QStringLiteral("procedures")});
    if (host_.mayTask())
        actions.append({QStringLiteral("Fly to…"), QStringLiteral("near_me"),
                        [this, heli] {
                            plan_.start(heli);
                            host_.focus().set(std::nullopt);
                        },
                        QStringLiteral("flyto")});
    std::optional<GeoPoint> point;
    // The reported position goes before the base. With neither, there is no zoom entry. Zooming
    // here never zooms out: 9 becomes 11, while 14 stays.
    if (craft.fix) point = craft.fix->point();
    else if (craft.base) point = BasePlaces::of(*craft.base);
    if (point)
        actions.append({QStringLiteral("Zoom here"), QStringLiteral("zoom_in"),
                        [this, p = *point] { host_.moveMap(p, std::max(view_.zoom(), 11.0)); }, QStringLiteral("zoom")});
    PointMenu::show(host_.hostWidget(), global, craft.helicopter.registration(), actions);
}

std::optional<GeoPoint> MapFleetState::startOf(const QString& helicopterId) const
{
    for (const Craft& c : host_.crafts())
        if (c.helicopter.id() == helicopterId) {
            // The same choice as for the zoom entry: where the craft was last reported, else its
            // base's place, which may itself be unknown.
            if (c.fix) return c.fix->point();
            if (c.base) return BasePlaces::of(*c.base);
        }
    return std::nullopt;
}

bool MapFleetState::fullMarker(const Craft& c, const QDateTime& t, const Marks& marks) const
{
    // Without below8 each craft gets the full marker. With it, only the one on duty, focused or
    // being planned for, a live one off the ground, or one with an active tasking; the lookup in
    // the Repo comes last, when the other tests have failed.
    if (!marks.below8) return true;
    const QString id = c.helicopter.id();
    if (marks.dutyHelicopterId == id || host_.focus().id() == id) return true;
    if (plan_.active() && plan_.helicopterId() == id) return true;
    if (c.signal == CraftSignal::live && c.fix && !c.fix->onGround) return true;
    return TaskingLookups::activeTasking(repo_, id, t).has_value();
}

MapLayer MapFleetState::baseLines(const QDateTime& t, const Marks& marks) const
{
    MapLayer lines;
    lines.key = QStringLiteral("craft-base-lines");
    for (const Craft& c : host_.crafts()) {
        // plottable is tested first, since the position is read below without a test of its own.
        if (!c.plottable(t) || !fullMarker(c, t, marks) || !c.base) continue;
        const auto basePlace = BasePlaces::of(*c.base);
        // Only the craft's own base counts here, whereas the marker's offset looks at all the
        // bases.
        if (!basePlace || MapAircraft::nearBase(c.fix->point(), {*basePlace})) continue;
        QColor colour = c.colour();
        colour.setAlphaF(0.35f);
        lines.lines.append({.points = {c.fix->point(), *basePlace}, .colour = colour, .width = 1.4,
                            .dashes = {6, 6}, .fitDashes = true});
    }
    return lines;
}

void MapFleetState::appendMarkers(MapLayer& markers, const QDateTime& t, const Marks& marks)
{
    QList<GeoPoint> basePoints;
    for (const BasePlace& p : host_.basePlaces()) basePoints.append(p.point);
    // The paint functions keep this pointer, so the pictures must live as long as the layer.
    MapMarkers::Pictures* pictures = &MapMarkers::Pictures::of(repo_);
    for (const Craft& c : host_.crafts()) {
        if (!c.plottable(t)) continue;
        const QString id = c.helicopter.id();
        // Painting and the menu happen after this loop, when the host's list may have been
        // replaced, so the marker carries its own copy.
        const Craft copy = c;
        if (fullMarker(c, t, marks)) {
            CraftMarkerLook look;
            look.onDuty = marks.dutyHelicopterId == id;
            look.selected = host_.focus().id() == id;
            look.rotorPhase = pulse_.phase();
            if (c.signal == CraftSignal::live) {
                const QString line = MapAircraft::flightLine(*c.fix);
                look.secondLine = line.isEmpty() ? QStringLiteral("LIVE") : line;
            } else {
                look.secondLine = QStringLiteral("LAST ") + MapAircraft::when(c.fix->at, t);
            }
            // Near any base the marker is shifted 22 px right and 20 px up, off the spot where the
            // base's pin stands.
            const bool near = MapAircraft::nearBase(c.fix->point(), basePoints);
            markers.markers.append(
                {.point = c.fix->point(), .size = MapMarkers::craftBox,
                 .offset = near ? QPointF(22, -20) : QPointF(),
                 .key = QStringLiteral("craft-marker-") + id,
                 .paint = [this, pictures, look, copy](QPainter& p, const QRectF& box) {
                     // The craft pointer is set at paint time, to the copy held by this function;
                     // one taken in the loop would point to a variable that is gone. The phase is
                     // also read anew, so the marker animates without a rebuild of the layer.
                     CraftMarkerLook now = look;
                     now.craft = &copy;
                     MapMarkers::paintCraftMarker(p, *pictures, box, now, pulse_.phase());
                 },
                 .hitBox = MapMarkers::craftHitBox(*pictures, c.helicopter.registration()),
                 .onTap = [] {},
                 .onOptions = [this, copy](QPoint global) { options(copy, global); },
                 .pulseSteps = c.signal == CraftSignal::live ? MapMarkers::craftPulseSteps : 0,
                 .pulseBox = MapMarkers::craftPulseArea(QRectF(QPointF(), MapMarkers::craftBox))});
        } else {
            const QColor colour = c.colour();
            // The dot has the same menu as the full marker but no pulse, and its painting needs
            // only the colour.
            markers.markers.append(
                {.point = c.fix->point(), .size = MapMarkers::dotBox, .key = QStringLiteral("craft-dot-") + id,
                 .paint = [colour](QPainter& p, const QRectF& box) { MapMarkers::paintCraftDot(p, box, colour); },
                 .onOptions = [this, copy](QPoint global) { options(copy, global); }, .passThrough = true});
        }
    }
}

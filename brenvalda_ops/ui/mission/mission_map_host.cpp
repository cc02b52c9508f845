/*
 * Shows a full-page map on which the user picks a place, and keeps the open page and a shared
 * position per store. place() pushes the page and suspends; a tap goes to choose(), which keeps
 * the candidate, and leave() completes the result and pops the page. A pick started while another
 * is open for the same store ends the earlier one with no place. The destructors complete the
 * results too, so a page closed in another way doesn't leave its caller waiting.
 */
#include "ui/mission/mission_map_host.h"

#include "model/landing_site.h"
#include "model/lookups.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "services/session.h"
#include "ui/theme/screen_colours.h"
#include "ui/shared/map/map_style.h"
#include "ui/widgets/map_view.h"
#include "ui/mission/mission_positions.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/paint_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

MissionTiles MissionTiles::forWidget(const QWidget* widget, const MapTileLayer::Fetch& fetch)
{
    MissionTiles tiles;
    MapTileLayer::Fetch use = fetch;
    if (!use) {
        AppServices* services = AppScope::of(widget);
        std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
        // A fetch passed in comes first; otherwise one is built from the session's client. With no
        // client both layers stay null, so the result must be tested before its layers are used.
        if (!client) return tiles;
        use = ServerTiles::fetch(client, services->offlineCache());
    }
    tiles.day = std::make_unique<MapTileLayer>(use);
    tiles.night = std::make_unique<MapTileLayer>(use, MapTileOptions{.filter = mapNightTile});
    return tiles;
}

namespace {

// A full page with the map and, laid over it, the controls the caller adds.
class MissionMapPage : public PageScaffold {
public:
    MissionMapPage(const QString& title, QWidget* owner) : PageScaffold(title, new QWidget)
    {
        view_ = new MapView(body());
        view_->setObjectName(QStringLiteral("mission-big-map"));
        view_->setMouseTracking(true);
        view_->setBackground(ScreenColours::now().mapBlank);
        // Looked up through the owner, because the page itself hasn't been pushed yet.
        tiles_ = MissionTiles::forWidget(owner);
        overlay_ = new QWidget(body());
        overlay_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // Installed after view_ is created, because the filter uses it on the first resize.
        body()->installEventFilter(this);
    }
    MapView* view() const { return view_; }
    void useDayTiles(bool day)
    {
        // tiles_ stays the owner of both layers; the view gets a bare pointer to the one in use.
        if (tiles_) view_->setTileLayers({day ? tiles_.day.get() : tiles_.night.get()});
    }
    ModalResult<bool> done;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == body() && event->type() == QEvent::Resize) {
            view_->setGeometry(body()->rect());
            layoutControls(body()->rect());
        }
        return PageScaffold::eventFilter(watched, event);
    }
    virtual void layoutControls(const QRect&) {}
public:
    ~MissionMapPage() override { done.complete(false); }

protected:

    MapView* view_;
    QWidget* overlay_;
    MissionTiles tiles_;
};

QPushButton* missionPageButton(const QString& key, const QString& icon, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(materialIcon(icon), text, parent);
    b->setObjectName(key);
    b->setMinimumHeight(40);
    return b;
}

class MissionPickPage : public MissionMapPage {
public:
    MissionPickPage(QWidget* owner, const QString& prompt, std::optional<GeoPoint> start)
        : MissionMapPage(prompt, owner), repo_(AppScope::of(owner) ? &AppScope::of(owner)->repo() : nullptr)
    {
        setObjectName(QStringLiteral("mission-pick-page"));
        useDayTiles(true);
        // With a start the map opens close in, at zoom 13; without one it shows a wide view at 7
        // around a fixed point.
        view_->moveTo(start.value_or(GeoPoint{41.4, 14.8}), start ? 13 : 7);
        prompt_ = new QLabel(prompt, body());
        prompt_->setObjectName(QStringLiteral("mission-pick-prompt"));
        prompt_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 6px;")
                                   .arg(cssColour(withOpacity(ScreenColours::now().panel, 220 / 255.0)), cssColour(ScreenColours::now().onPanel)));
        cancel_ = missionPageButton(QStringLiteral("mission-pick-cancel"), QStringLiteral("close"), QStringLiteral("Cancel"), body());
        use_ = missionPageButton(QStringLiteral("mission-pick-use"), QStringLiteral("check"), QStringLiteral("Use this place"), body());
        use_->setEnabled(false);
        connect(cancel_, &QPushButton::clicked, this, [this] { leave(std::nullopt); });
        connect(use_, &QPushButton::clicked, this, [this] {
            if (chosen_) leave(chosen_);
        });
        connect(view_, &MapView::tapped, this, [this](const GeoPoint& p) { choose(p); });
    }
    void setSiteSource(const RecordLookup* repo) { repo_ = repo; }
    // A tap at a point: the nearest registered place within 30 px, else the bare point.
    void choose(const GeoPoint& p)
    {
        PickedPlace place{.point = p};
        // Starts as the limit and shrinks with each closer site: of sites at 25 and 12 px the
        // second wins, and one at exactly 30 px is left out. The distance is measured on screen,
        // so zooming in separates sites that lie close together.
        double best = 30;
        if (repo_)
            for (const LandingSite& site : MissionPositions::landingSites(*repo_)) {
                const std::optional<GeoPoint> at = site.point();
                if (!at) continue;
                const QPointF d = view_->toScreen(*at) - view_->toScreen(p);
                if (const double dist = std::hypot(d.x(), d.y()); dist < best) {
                    best = dist;
                    // The site's own point replaces the tapped one, so the pin lands on the
                    // registered place.
                    place = PickedPlace{.point = *at, .siteId = site.id(), .name = site.displayName()};
                }
            }
        chosen_ = place;
        MapLayer pin{.key = QStringLiteral("pick")};
        pin.markers.append({.point = place.point, .size = {40, 40}, .alignment = Qt::AlignBottom | Qt::AlignHCenter,
                            .key = QStringLiteral("pick-pin"), .paint = [](QPainter& painter, const QRectF& box) {
                                paintMaterialIcon(painter, box, QStringLiteral("place"), ScreenColours::now().emphasis);
                            }});
        view_->setLayers({pin});
        use_->setEnabled(true);
    }
    ~MissionPickPage() override { picked.complete(std::nullopt); }
    void leave(std::optional<PickedPlace> place)
    {
        if (left_) return;
        // Set before the results complete, because completing them can run code that calls leave()
        // again; that second call then does nothing.
        left_ = true;
        // Both results go out before the pop, which may lead to the page's destruction.
        picked.complete(place);
        done.complete(place.has_value());
        popPage(this);
    }
    ModalResult<PickedPlace> picked;

protected:
    void layoutControls(const QRect& r) override
    {
        prompt_->adjustSize();
        prompt_->move(8, 8);
        // On a body 400 wide and 600 high, Cancel starts at (8, 552) and the other button at (232,
        // 552), which leaves 8 px to the edges.
        cancel_->setGeometry(8, r.height() - 48, 120, 40);
        use_->setGeometry(r.width() - 168, r.height() - 48, 160, 40);
    }

private:
    const RecordLookup* repo_;
    QLabel* prompt_;
    QPushButton* cancel_;
    QPushButton* use_;
    std::optional<PickedPlace> chosen_;
    bool left_ = false;
};

struct MissionPickPending {
    // A QPointer, so the entry turns null by itself when the page is destroyed.
    QPointer<MissionPickPage> page;
};

QPointer<MissionPickPage>& missionPickPage(const Repo& store) { return StoreState::of<MissionPickPending>(store).page; }

} // namespace

QCoro::Task<std::optional<PickedPlace>> MissionPlacePick::place(QWidget* from, const Repo& store, QString prompt,
                                                                std::optional<GeoPoint> start, const RecordLookup* sites)
{
    QPointer<MissionPickPage>& pending = missionPickPage(store);
    if (pending) pending->leave(std::nullopt);
    auto* page = new MissionPickPage(from, prompt, start);
    if (sites) page->setSiteSource(sites);
    // Copied before the wait, because the page may be gone by the time the answer is read.
    ModalResult<PickedPlace> picked = page->picked;
    if (!pushPage(from, page)) co_return std::nullopt;
    // Recorded only after a successful push, so a page that was never shown isn't taken for an
    // open pick.
    pending = page;
    const std::optional<PickedPlace> answer = co_await picked;
    co_return answer;
}

QWidget* MissionPlacePick::page(const Repo& store) { return missionPickPage(store); }

MissionHerePosition& MissionHerePosition::of(const Repo& store) { return StoreState::of<MissionHerePosition>(store); }

void MissionHerePosition::set(std::optional<ChatPosition> value)
{
    // Listeners are notified even when the value is the same as before, and also when none clears
    // it.
    value_ = std::move(value);
    Q_EMIT changed();
}

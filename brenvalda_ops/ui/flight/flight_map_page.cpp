/*
 * Shows a recorded flight on a map and plays it back. The replay object holds the position and the
 * play state: button and slider only send it requests, and its changed signal brings the widgets
 * and the map layers up to date through refresh(). The constructor gives the map a rough position,
 * and the first suitable resize frames the whole flight. install() hands the flight detail a
 * function that builds this page and pushes it.
 */
#include "ui/flight/flight_map_page.h"

#include "services/api_client.h"
#include "services/app_services.h"
#include "services/session.h"
#include "ui/flight/flight_detail.h"
#include "ui/map/flight_track_layer.h"
#include "ui/map/map_projection.h"
#include "ui/map/map_tiles.h"
#include "ui/map/map_view.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>
#include <QVBoxLayout>

FlightMapPage::FlightMapPage(const RecordLookup& lookup, const QString& flightLogId, const ServiceClock& clock, MapTileLayer* tiles,
                             QWidget* parent)
    : QWidget(parent), replay_(FlightTrackReplay::of(lookup, flightLogId, clock))
{
    setObjectName(QStringLiteral("flight-map-page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    view_ = new MapView(this);
    view_->setObjectName(QStringLiteral("flight-map-view"));
    view_->setBackground(displayThemeOf(parent).scheme.surface);
    view_->setZoomLimits(4, 21);
    // The layer arrives without a parent, so the view is made its owner. Without tiles the track
    // is drawn on the plain background.
    if (tiles) {
        tiles->setParent(view_);
        view_->setTileLayers({tiles});
    }
    column->addWidget(view_, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    play_ = new QPushButton(this);
    play_->setObjectName(QStringLiteral("flight-map-play"));
    seek_ = new QSlider(Qt::Horizontal, this);
    seek_->setObjectName(QStringLiteral("flight-map-seek"));
    figures_ = new QLabel(this);
    figures_->setObjectName(QStringLiteral("flight-map-figures"));
    bar->addWidget(play_);
    bar->addWidget(seek_, 1);
    bar->addWidget(figures_);
    column->addLayout(bar);
    const bool hasTrack = !replay_->track().empty();
    play_->setEnabled(hasTrack);
    seek_->setEnabled(hasTrack);
    // Slider values are indexes into the track: 120 points give the range 0 to 119. An empty track
    // gives 0 to 0 with both controls disabled.
    seek_->setRange(0, hasTrack ? int(replay_->track().size()) - 1 : 0);

    connect(play_, &QPushButton::clicked, this, [this] { replay_->toggle(); });
    connect(seek_, &QSlider::valueChanged, this, [this](int value) {
        // The slider also reports values that refresh() has set. Comparing with the replay's index
        // keeps that echo from becoming another seek.
        if (value != replay_->index()) replay_->seek(value);
    });
    connect(replay_.get(), &FlightTrackReplay::changed, this, &FlightMapPage::refresh);
    const QList<GeoPoint> bounds = replay_->bounds();
    // A start on the first point, until resizeEvent() can fit all of them. A flight with a single
    // point keeps this view.
    if (!bounds.isEmpty()) view_->moveTo(bounds.front(), 13);
    refresh();
}

// Defined here because deleting the unique_ptr's target needs the complete FlightTrackReplay,
// which the header only declares.
FlightMapPage::~FlightMapPage() = default;

void FlightMapPage::refresh()
{
    play_->setText(replay_->playing() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    if (seek_->value() != replay_->index()) seek_->setValue(int(replay_->index()));
    // current() gives null when there is no position to show, and the line of figures then
    // explains the empty map.
    if (const TrackPoint* fix = replay_->current())
        figures_->setText(FlightTrackReplay::timeText(*fix) + QStringLiteral("  ") + FlightTrackReplay::altitudeText(*fix) +
                          QStringLiteral("  ") + FlightTrackReplay::speedText(*fix));
    else
        figures_->setText(QStringLiteral("No positions were recorded (no GPS on the device, or no permission)."));
    view_->setLayers(flightTrackLayers(*replay_));
}

void FlightMapPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The fit needs a visible view with a real size. fitted_ takes the result of fitPoints(), so
    // an unsuccessful fit is tried again at the next resize, while after a successful one the
    // user's own pan and zoom survive later resizes.
    if (fitted_ || !isVisible() || view_->size().isEmpty()) return;
    const QList<GeoPoint> bounds = replay_->bounds();
    if (bounds.size() > 1) fitted_ = view_->fitPoints(bounds, MapFitOptions{.insets = QMarginsF(48, 48, 48, 48), .maxZoom = 15});
}

void FlightMapPage::install()
{
    // The services are looked up from the asking widget when the map is opened, not when install()
    // runs. Without them nothing opens; without a server client the page opens with no tiles.
    FlightDetailMap::setShowFlight([](QWidget* from, const QString& flightLogId, const QString& title) {
        AppServices* services = AppScope::of(from);
        if (!services) return;
        std::shared_ptr<ApiClient> client = services->session().client();
        auto* tiles = client ? new MapTileLayer(ServerTiles::fetch(client, services->offlineCache())) : nullptr;
        auto* page = new PageScaffold(title, new FlightMapPage(services->repo(), flightLogId, services->clock(), tiles));
        page->setObjectName(QStringLiteral("flight-map"));
        // A page that was not pushed has no owner, so it is deleted here.
        if (!pushPage(from, page)) delete page;
    });
}

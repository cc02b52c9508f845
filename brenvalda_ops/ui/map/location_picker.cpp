/*
 * Lets the user choose a position by moving a map under a fixed pin, and names the place found
 * there. Drags, taps and search hits all end in moved(), which stores the position and, unless the
 * place is already known, starts a timer for a reverse lookup. The lookup runs as a coroutine and
 * writes its answer only if the pin has not moved since. refresh() brings the texts, the tiles and
 * the layout up to date after each change. open() wraps the page in a modal result that ends with
 * a place or with none.
 */
#include "ui/map/location_picker.h"
#include "ui/theme/map_look.h"

#include "planning/geo_formats.h"
#include "services/app_services.h"
#include "services/offline_cache.h"
#include "services/repo.h"
#include "services/service_clock.h"
#include "services/session.h"
#include "ui/widgets/map_view.h"
#include "ui/map/place_search_box.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/page_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

LocationPickerPage::LocationPickerPage(Repo& store, LocationPickerOptions options, QWidget* parent)
    : QWidget(parent), store_(store), options_(std::move(options)), at_(options_.start.value_or(defaultPoint))
{
    setObjectName(QStringLiteral("location-picker"));
    view_ = new MapView(this);
    view_->setBackground(MapLook::current().paper);
    view_->setZoomLimits(2, 19);
    programMove_ = true;
    view_->moveTo(at_, options_.start ? 14 : 6);
    programMove_ = false;
    // Only camera changes that did not come from moveMap() count as the user moving the pin.
    connect(view_, &MapView::cameraChanged, this, [this](const MapCamera& camera) {
        if (!programMove_) moved(camera.centre);
    });
    connect(view_, &MapView::tapped, this, [this](const GeoPoint& point, const QPoint&) {
        // The map is centred first with the camera handler silenced, then the exact tapped point
        // is reported once.
        moveMap(point, view_->zoom());
        moved(point);
    });

    pin_ = new IconLabel(QStringLiteral("place"), 40, MapLook::current().pin, this);
    pin_->setObjectName(QStringLiteral("picker-pin"));
    // Drags and clicks that begin on the pin must reach the map below it.
    pin_->setAttribute(Qt::WA_TransparentForMouseEvents);

    search_ = new PlaceSearchBox(store_, {.hint = QStringLiteral("Search a name or an address"),
                                          .onPick = [this](const PlaceHit& hit) {
                                              // The hit is passed on as a known place, so no
                                              // reverse lookup follows and its name is kept.
                                              moveMap(hit.point, 16);
                                              moved(hit.point, PickedPlace{hit.point, std::nullopt, hit.name, hit.address,
                                                                           hit.city, hit.country});
                                          },
                                          .nearPoint = [this]() -> std::optional<GeoPoint> { return at_; },
                                          .feed = options_.feed, .clock = options_.clock},
                                 this);
    // The box grows with its lists.
    search_->installEventFilter(this);

    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("picker-card"));
    card_->setStyleSheet(QStringLiteral("#picker-card { background: palette(window); border-radius: 14px; }"));
    auto* row = new QHBoxLayout(card_);
    row->setContentsMargins(14, 10, 10, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new QLabel;
    name_->setObjectName(QStringLiteral("picker-name"));
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    detail_ = new QLabel;
    detail_->setObjectName(QStringLiteral("picker-detail"));
    detail_->setWordWrap(true);
    texts->addWidget(name_);
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
    use_ = new QPushButton(materialIcon(QStringLiteral("check")), QStringLiteral("Use this place"));
    use_->setObjectName(QStringLiteral("picker-use"));
    connect(use_, &QPushButton::clicked, this, [this] { Q_EMIT used(result()); });
    row->addWidget(use_);

    refresh();
}

LocationPickerPage::~LocationPickerPage()
{
    // A lookup still waiting for its reply sees the ended token and returns without touching the
    // page.
    life_.end();
    if (timer_) timer_->stop();
    // The view is a child widget and outlives the member tiles_, so it has to let go of the raw
    // layer pointer before tiles_ is destroyed.
    view_->setTileLayers({});
}

const ServiceClock& LocationPickerPage::clock() const
{
    if (options_.clock) return *options_.clock;
    if (AppServices* services = AppScope::of(this)) return services->clock();
    return ServiceClock::system();
}

PlaceFeed LocationPickerPage::currentFeed() const
{
    if (options_.feed) return options_.feed();
    AppServices* services = AppScope::of(this);
    return services ? placeFeedOf(services->session().client()) : PlaceFeed{};
}

bool LocationPickerPage::lookupPending() const { return timer_ && timer_->isActive(); }

void LocationPickerPage::moveMap(const GeoPoint& point, double zoom)
{
    // The flag covers camera signals sent while moveTo() runs; without it they would reach moved()
    // and discard a place known from a search.
    programMove_ = true;
    view_->moveTo(point, zoom);
    programMove_ = false;
}

// Any move drops the former place and restarts the wait, so a lookup starts only after the pin has
// rested. With moves at 0, 300 and 600 ms and the delay of 700 ms, one lookup starts at 1300 ms,
// for the last position.
void LocationPickerPage::moved(const GeoPoint& point, std::optional<PickedPlace> known)
{
    at_ = point;
    picked_ = std::move(known);
    if (timer_) timer_->stop();
    refresh();
    if (picked_) return;
    if (!timer_) {
        timer_ = clock().makeTimer();
        connect(timer_.get(), &ServiceTimer::timeout, this, [this] { lookUp(at_); });
    }
    timer_->start(lookupDelayMillis);
}

// The point is taken by value because at_ can change while the coroutine waits; comparing the two
// afterwards shows whether the reply is still wanted.
QCoro::Task<> LocationPickerPage::lookUp(GeoPoint point)
{
    const PlaceFeed feed = currentFeed();
    if (!feed) co_return;
    looking_ = true;
    refresh();
    // Taken before the wait, since the page itself may be gone when the coroutine resumes.
    const LifeGuard::Token alive = life_.token();
    std::optional<PlaceHit> hit;
    bool answered = false;
    try {
        hit = co_await reversePlace(feed, point);
        answered = true;
    } catch (const std::exception&) {
        // Nothing is shown for a failed lookup: the coordinates stay usable.
    }
    // This check has to come before any use of a member.
    if (!*alive) co_return;
    // A reply for an earlier pin position is dropped.
    if (answered && at_.lat == point.lat && at_.lon == point.lon) {
        // An answer without a hit clears the place, whereas a failed request leaves picked_ as it
        // is.
        if (hit) picked_ = PickedPlace{point, std::nullopt, hit->name, hit->address, hit->city, hit->country};
        else picked_.reset();
    }
    looking_ = false;
    refresh();
}

QString LocationPickerPage::nameLine() const
{
    if (picked_) return picked_->name.isEmpty() ? picked_->address : picked_->name;
    return looking_ ? QStringLiteral("Looking up the address...") : QStringLiteral("Drag the map, click a point or search");
}

QString LocationPickerPage::detailLine() const
{
    QStringList parts;
    if (picked_) {
        // An address equal to the name is already shown in the line above.
        if (!picked_->address.isEmpty() && picked_->address != picked_->name) parts << picked_->address;
        parts << picked_->city << picked_->country;
    }
    parts << GeoFormats::format(at_, GeoFormat::ddm);
    // Removes an empty city or country, so that no separator stands beside a gap; the coordinates
    // always remain.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" \u00b7 "));
}

PickedPlace LocationPickerPage::result() const
{
    // The position comes from the pin, so the result is usable before, during or without a lookup;
    // the texts then stay empty.
    PickedPlace out{at_, std::nullopt, {}, {}, {}, {}};
    if (picked_) {
        out.name = picked_->name;
        out.address = picked_->address;
        out.city = picked_->city;
        out.country = picked_->country;
    }
    return out;
}

void LocationPickerPage::refresh()
{
    // Tried on every refresh until a tile source is found, so a page opened before a client exists
    // can still get its map later. Layers already set on the view are left alone.
    if (!tiles_ && view_->tileLayers().isEmpty()) {
        MapTileLayer::Fetch fetch = options_.tileFetch;
        if (!fetch) {
            AppServices* services = AppScope::of(this);
            std::shared_ptr<ApiClient> client = services ? services->session().client() : nullptr;
            if (client) fetch = ServerTiles::fetch(client, services->offlineCache());
        }
        if (fetch) {
            tiles_ = std::make_unique<MapTileLayer>(fetch);
            connect(tiles_.get(), &MapTileLayer::changed, view_, qOverload<>(&QWidget::update));
            view_->setTileLayers({tiles_.get()});
        }
    }
    const QString name = nameLine();
    name_->setToolTip(name);
    // The label may still be very narrow before its first layout, hence the minimum of 120 pixels;
    // the tooltip holds the full name.
    name_->setText(name_->fontMetrics().elidedText(name, Qt::ElideRight, std::max(120, name_->width())));
    detail_->setText(detailLine());
    place();
}

void LocationPickerPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Placing comes first so the card has its new width before refresh() shortens the name to fit.
    place();
    refresh();
}

bool LocationPickerPage::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the request before the search box does, so placing is queued until after the
    // box has handled it. The page is the call's context, which drops the call if the page is
    // deleted first.
    if (watched == search_ && event->type() == QEvent::LayoutRequest) QMetaObject::invokeMethod(this, [this] { place(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void LocationPickerPage::place()
{
    const QSize s = size();
    view_->setGeometry(rect());
    // On a page of 1000 by 800 the 40 pixel pin covers x 480 to 520 and y 364 to 404, so its lower
    // edge lies 4 pixels below the map's centre.
    pin_->setGeometry(s.width() / 2 - 20, s.height() / 2 - 36, 40, 40);
    // At most 520 pixels wide, with 12 free on each side of a narrower page: 400 gives 376.
    const int w = std::min(520, s.width() - 24);
    const int sh = search_->sizeHint().height();
    search_->setGeometry((s.width() - w) / 2, 12, w, std::max(sh, search_->minimumSizeHint().height()));
    const int cw = std::min(520, s.width() - 24);
    const int ch = card_->sizeHint().height();
    card_->setGeometry((s.width() - cw) / 2, s.height() - 16 - ch, cw, ch);
    // Keeps the search lists above the pin and the card when they grow over them.
    search_->raise();
}

QCoro::Task<std::optional<PickedPlace>> LocationPickerPage::open(QWidget* context, Repo& store, std::optional<GeoPoint> start,
                                                                 QString title, LocationPickerOptions options)
{
    options.start = start;
    auto* page = new LocationPickerPage(store, std::move(options));
    auto* scaffold = new PageScaffold(title, page);
    ModalResult<PickedPlace> result;
    connect(page, &LocationPickerPage::used, scaffold, [result, scaffold](const PickedPlace& place) {
        // The place is completed before the page is popped, because the scaffold's destruction
        // completes the same result with none.
        result.complete(place);
        popPage(scaffold);
    });
    // Covers every other way of leaving the page; the lambda holds its own copy of the result.
    connect(scaffold, &QObject::destroyed, [result] { result.complete(std::nullopt); });
    if (!pushPage(context, scaffold)) co_return std::nullopt;
    co_return co_await result;
}

#include "ui/map/map_pick_state.h"

#include "services/service_clock.h"
#include "ui/map/map_markers.h"
#include "ui/map/pick_on_map.h"
#include "ui/widgets/place_search.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

MapPickState::MapPickState(std::function<Feed()> feed, const ServiceClock& clock, QObject* parent)
    : QObject(parent), feed_(std::move(feed)), timer_(clock.makeTimer())
{
    connect(timer_.get(), &ServiceTimer::timeout, this, [this] {
        if (point_) lookUp(*point_);
    });
    connect(&MapPick::instance(), &MapPick::changed, this, &MapPickState::adopt);
}

MapPickState::~MapPickState() { *alive_ = false; }

void MapPickState::adopt()
{
    const std::shared_ptr<MapPickRequest>& pending = MapPick::instance().request();
    if (pending == request_) return;
    timer_->stop();
    request_ = pending;
    point_ = request_ ? request_->start : std::nullopt;
    place_.reset();
    siteId_.reset();
    busy_ = false;
    if (request_ && point_) {
        Q_EMIT startAt(*point_);
        lookUp(*point_);
    }
    Q_EMIT changed();
}

void MapPickState::tap(const GeoPoint& point)
{
    if (!request_) return;
    point_ = point;
    siteId_.reset();
    place_.reset();
    Q_EMIT changed();
    // Taps in quick succession cost one lookup, for the last point.
    timer_->start(lookupDelayMillis);
}

void MapPickState::pickSite(const QString& siteId, const QString& name, const GeoPoint& point)
{
    if (!request_) return;
    timer_->stop();
    point_ = point;
    siteId_ = siteId;
    place_ = PickedPlace{point, siteId, name, {}, {}, {}};
    busy_ = false;
    Q_EMIT changed();
}

void MapPickState::use()
{
    if (!request_ || !point_) return;
    MapPick::instance().finish(place_ ? *place_ : PickedPlace{*point_, std::nullopt, {}, {}, {}, {}});
}

void MapPickState::cancel() { MapPick::instance().finish(std::nullopt); }

QCoro::Task<> MapPickState::lookUp(GeoPoint point)
{
    const Feed feed = feed_ ? feed_() : Feed{};
    if (!feed) co_return;
    const std::shared_ptr<bool> alive = alive_;
    ++lookups_;
    busy_ = true;
    Q_EMIT changed();
    std::optional<PlaceHit> hit;
    bool answered = false;
    try {
        const PlaceFeed reverse = feed;
        hit = co_await reversePlace(reverse, point);
        answered = true;
    } catch (const std::exception&) {
        // The pick works without a name.
    }
    if (!*alive) co_return;
    // A reply for a point no longer picked, or after a site was picked, is dropped.
    if (answered && request_ && point_ && point_->lat == point.lat && point_->lon == point.lon && !siteId_) {
        if (hit) place_ = PickedPlace{point, std::nullopt, hit->name, hit->address, hit->city, hit->country};
        else place_.reset();
    }
    busy_ = false;
    Q_EMIT changed();
}

QString MapPickState::line(const std::optional<GeoPoint>& point, const std::optional<PickedPlace>& place, bool busy)
{
    if (!point) return QStringLiteral("Tap the map where it is");
    QString text = QString::number(point->lat, 'f', 5) + QStringLiteral(", ") + QString::number(point->lon, 'f', 5);
    if (busy) return text + QStringLiteral("  \u2026");
    if (place) {
        QStringList parts{place->name, place->address, place->city};
        parts.removeAll(QString());
        if (!parts.isEmpty()) text += QStringLiteral("  \u00b7  ") + parts.join(QStringLiteral(", "));
    }
    return text;
}

std::optional<MapLayer> MapPickState::pinLayer() const
{
    if (!request_ || !point_) return std::nullopt;
    MapLayer layer;
    layer.key = QStringLiteral("map-pick");
    layer.markers.append({.point = *point_, .size = {44, 44}, .alignment = Qt::AlignBottom | Qt::AlignHCenter,
                          .key = QStringLiteral("map-pick-pin"),
                          .paint = [](QPainter& p, const QRectF& box) {
                              materialIcon(QStringLiteral("place"), QColor::fromRgba(0xFFFF5A5F)).paint(&p, box.toRect());
                          },
                          .passThrough = true});
    return layer;
}

MapPickBanner::MapPickBanner(MapPickState& state, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("map-pick-banner"));
    setMaximumWidth(520);
    setStyleSheet(QStringLiteral("#map-pick-banner { background: #F00A1424; border: 1px solid #8838D6F5; border-radius: 12px; }"
                                 " QLabel { color: #E6EEF8; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->addWidget(new IconLabel(QStringLiteral("place"), 22, QColor::fromRgba(0xFFFF5A5F), this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(state.request() ? state.request()->title : QString(), this);
    title->setObjectName(QStringLiteral("map-pick-title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto* line = new QLabel(MapPickState::line(state.point(), state.place(), state.busy()), this);
    line->setObjectName(QStringLiteral("map-pick-line"));
    line->setWordWrap(true);
    line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("map-pick-cancel"));
    auto* use = new QPushButton(QStringLiteral("Use"), this);
    use->setObjectName(QStringLiteral("map-pick-use"));
    use->setEnabled(state.point().has_value());
    row->addWidget(cancel);
    row->addWidget(use);
    // The state outlives the banner, which is built again with every change.
    MapPickState* s = &state;
    connect(cancel, &QPushButton::clicked, s, [s] { s->cancel(); });
    connect(use, &QPushButton::clicked, s, [s] { s->use(); });
}

#include "ui/map/flight_track_layer.h"

#include "flight/flight_merge.h"
#include "services/service_clock.h"
#include "util/dates.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

FlightTrackReplay::FlightTrackReplay(std::optional<FlightLog> log, std::vector<TrackPoint> track, const ServiceClock& clock,
                                     QObject* parent)
    : QObject(parent), log_(std::move(log)), track_(std::move(track)), clock_(clock)
{
}

FlightTrackReplay::~FlightTrackReplay() = default;

std::unique_ptr<FlightTrackReplay> FlightTrackReplay::of(const RecordLookup& lookup, const QString& flightId,
                                                         const ServiceClock& clock)
{
    const std::optional<FlightLog> log = LandingSiteLookups::flightLog(lookup, flightId);
    if (!log) return std::make_unique<FlightTrackReplay>(std::nullopt, std::vector<TrackPoint>{}, clock);
    std::vector<TrackPoint> track = log->track();
    const FlightMerge merge = FlightMerge::of(lookup, *log);
    for (const FlightLog& other : merge.recordings()) {
        std::vector<TrackPoint> candidate = other.track();
        if (candidate.size() > track.size()) track = std::move(candidate);
    }
    return std::make_unique<FlightTrackReplay>(log, std::move(track), clock);
}

bool FlightTrackReplay::playing() const { return playing_; }

const TrackPoint* FlightTrackReplay::current() const
{
    return track_.empty() ? nullptr : &track_[std::size_t(index_)];
}

QList<GeoPoint> FlightTrackReplay::line() const
{
    QList<GeoPoint> out;
    out.reserve(qsizetype(track_.size()));
    for (const TrackPoint& p : track_) out.append(p.point());
    return out;
}

QList<ReplayEvent> FlightTrackReplay::events() const
{
    QList<ReplayEvent> out;
    if (!log_) return out;
    for (FlightEvent e : allFlightEvents) {
        const std::optional<QDateTime> at = log_->recorded(e);
        const std::optional<TrackPoint> place = log_->place(e);
        if (at && place) out.append({e, *at, place->point()});
    }
    return out;
}

QList<GeoPoint> FlightTrackReplay::bounds() const
{
    QList<GeoPoint> out = line();
    for (const ReplayEvent& e : events()) out.append(e.place);
    return out;
}

void FlightTrackReplay::seek(qsizetype index)
{
    if (track_.empty()) return;
    index_ = std::clamp<qsizetype>(index, 0, qsizetype(track_.size()) - 1);
    Q_EMIT changed();
}

void FlightTrackReplay::schedule()
{
    if (!timer_) {
        timer_ = clock_.makeTimer();
        connect(timer_.get(), &ServiceTimer::timeout, this, [this] { step(); });
    }
    timer_->start(tickMillis);
}

void FlightTrackReplay::toggle()
{
    if (playing_) {
        playing_ = false;
        if (timer_) timer_->stop();
    } else {
        if (index_ >= qsizetype(track_.size()) - 1) index_ = 0;
        playing_ = true;
        schedule();
    }
    Q_EMIT changed();
}

void FlightTrackReplay::setSpeed(int speed)
{
    speed_ = speed;
    Q_EMIT changed();
}

void FlightTrackReplay::step()
{
    const qsizetype last = qsizetype(track_.size()) - 1;
    if (track_.empty() || index_ >= last) {
        playing_ = false;
        if (timer_) timer_->stop();
    } else {
        const QDateTime target = track_[std::size_t(index_)].time.addMSecs(std::int64_t(speed_) * tickMillis);
        qsizetype i = index_;
        while (i < last && track_[std::size_t(i + 1)].time <= target) ++i;
        // Every tick moves at least one fix, so gaps are jumped and dense stretches never stall.
        index_ = i == index_ ? index_ + 1 : i;
        if (playing_) schedule();
    }
    Q_EMIT changed();
}

std::optional<qsizetype> FlightTrackReplay::nearestTo(const QDateTime& time) const
{
    std::optional<qsizetype> best;
    qint64 bestGap = 0;
    for (std::size_t i = 0; i < track_.size(); ++i) {
        const qint64 gap = std::abs(track_[i].time.msecsTo(time));
        if (!best || gap < bestGap) {
            best = qsizetype(i);
            bestGap = gap;
        }
    }
    return best;
}

QString FlightTrackReplay::timeText(const TrackPoint& fix)
{
    return toLocal(fix.time).toString(QStringLiteral("HH:mm:ss"));
}

QString FlightTrackReplay::altitudeText(const TrackPoint& fix)
{
    return fix.alt ? QString::number(std::lround(*fix.alt * 3.28084)) + QStringLiteral(" ft") : QStringLiteral("--");
}

QString FlightTrackReplay::speedText(const TrackPoint& fix)
{
    return fix.speed ? QString::number(std::lround(*fix.speed * 1.943844)) + QStringLiteral(" kt") : QStringLiteral("--");
}

QList<MapLayer> flightTrackLayers(const FlightTrackReplay& replay, std::function<void(const ReplayEvent&, QPoint)> onEvent)
{
    QList<MapLayer> out;
    const QList<GeoPoint> line = replay.line();
    const QColor cyan(0xFF38D6F5);
    if (line.size() >= 2) {
        MapLayer lines{.key = QStringLiteral("flight-track-lines")};
        QColor halo = cyan;
        halo.setAlphaF(0.28f);
        lines.lines.append(MapPolyline{.points = line, .colour = halo, .width = 18});
        lines.lines.append(MapPolyline{.points = line, .colour = QColor(0xCC000000), .width = 6 + 2 * 2});
        QColor whole = cyan;
        whole.setAlphaF(0.7f);
        lines.lines.append(MapPolyline{.points = line, .colour = whole, .width = 6});
        const QList<GeoPoint> flown = line.mid(0, replay.index() + 1);
        if (flown.size() >= 2) {
            lines.lines.append(MapPolyline{.points = flown, .colour = Qt::white, .width = 8 + 2 * 2.5});
            lines.lines.append(MapPolyline{.points = flown, .colour = cyan, .width = 8});
        }
        out.append(lines);
    }
    MapLayer markers{.key = QStringLiteral("flight-track-markers")};
    const QColor green(0xFF3BE07A);
    for (const ReplayEvent& e : replay.events()) {
        MapMarker m{.point = e.place, .size = {34, 34}, .key = QStringLiteral("track-event-") + key(e.event)};
        m.paint = [green](QPainter& p, const QRectF& box) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(0xFF0A1424));
            p.setPen(QPen(green, 2));
            p.drawEllipse(box.adjusted(2, 2, -2, -2));
        };
        if (onEvent) m.onOptions = [onEvent, e](QPoint global) { onEvent(e, global); };
        markers.markers.append(m);
    }
    if (const TrackPoint* fix = replay.current()) {
        const double course = fix->course.value_or(0);
        MapMarker heli{.point = fix->point(), .size = {40, 40}, .key = QStringLiteral("track-heli")};
        heli.passThrough = true;
        heli.paint = [course](QPainter& p, const QRectF& box) {
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(box.center());
            p.rotate(course);
            QPainterPath arrow;
            arrow.moveTo(0, -15);
            arrow.lineTo(11, 13);
            arrow.lineTo(0, 6);
            arrow.lineTo(-11, 13);
            arrow.closeSubpath();
            p.fillPath(arrow.translated(1.5, 1.5), QColor(0, 0, 0, 120));
            p.fillPath(arrow, QColor(0xFFFFB547));
        };
        markers.markers.append(heli);
    }
    if (!markers.markers.isEmpty()) out.append(markers);
    return out;
}

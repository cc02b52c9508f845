/*
 * Plays a recorded flight back and turns its state into map data. of() picks the log and the
 * track, toggle() starts a timer, and its ticks run step(), which moves index_ along the fixes up
 * to the last one. That index is the shared position from which current(), the flown part of the
 * line and the arrow derive. A change of position, speed or play state emits changed();
 * flightTrackLayers() and replayFeatures() must then be called again, because the lists they
 * return do not follow the replay.
 */
#include "ui/map/flight_track_layer.h"
#include "ui/theme/map_look.h"

#include "flight/flight_merge.h"
#include "services/service_clock.h"
#include "ui/flight/flight_track_map.h"
#include "ui/map/point_menu.h"
#include "ui/widgets/material_icon.h"
#include "util/dates.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// The clock is kept by reference and must outlive the replay, because schedule() asks it for a
// timer only when playback first starts.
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
    // The search starts from the flight's own track, and a candidate must be strictly longer to
    // replace it: against 120 fixes, another recording of 120 changes nothing, one of 121 takes
    // over.
    std::vector<TrackPoint> track = log->track();
    const FlightMerge merge = FlightMerge::of(lookup, *log);
    for (const FlightLog& other : merge.recordings()) {
        std::vector<TrackPoint> candidate = other.track();
        if (candidate.size() > track.size()) track = std::move(candidate);
    }
    // The log stays the requested flight's even when the track came from another recording, so an
    // event's time need not match a fix; nearestTo() bridges that.
    return std::make_unique<FlightTrackReplay>(log, std::move(track), clock);
}

bool FlightTrackReplay::playing() const { return playing_; }

const TrackPoint* FlightTrackReplay::current() const
{
    // The index stays valid while there are fixes: seek() clamps it, step() ends at the last one
    // and toggle() only resets it to 0. The pointer refers into track_ and must not be kept beyond
    // the replay.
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
    // Event places are added because they come from the flight's own log and can lie off a track
    // taken from another recording.
    QList<GeoPoint> out = line();
    for (const ReplayEvent& e : events()) out.append(e.place);
    return out;
}

void FlightTrackReplay::seek(qsizetype index)
{
    if (track_.empty()) return;
    // Positions out of range are pulled to the ends: with 50 fixes, -3 becomes 0 and 80 becomes
    // 49. A running playback goes on from here at its next tick.
    index_ = std::clamp<qsizetype>(index, 0, qsizetype(track_.size()) - 1);
    Q_EMIT changed();
}

void FlightTrackReplay::schedule()
{
    // The timer is made and connected once, at first use; connecting on each call would run step()
    // several times per tick.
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
    // The timer needs no restart: step() reads speed_ afresh, so the new rate applies from the
    // next tick.
    speed_ = speed;
    Q_EMIT changed();
}

void FlightTrackReplay::step()
{
    const qsizetype last = qsizetype(track_.size()) - 1;
    // Reaching the last fix does not stop playback at once; the tick after it comes here and
    // clears playing_.
    if (track_.empty() || index_ >= last) {
        playing_ = false;
        if (timer_) timer_->stop();
    } else {
        // The target is track time: at speed 30 one tick covers 30 * 200 ms = 6 s. From a fix at 0
        // s with others at 2, 4 and 7 s, i advances to the one at 4 s. If the next fix were at 10
        // s, i would stay and the index would move by one.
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
        // msecsTo() is signed, hence the abs: fixes 5 s before and 3 s after the time give 5000
        // and 3000, and the second wins. The whole track is scanned, so the fixes need not be in
        // time order.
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
    // The factor turns metres per second into knots: 50 gives 97.19 and reads "97 kt".
    return fix.speed ? QString::number(std::lround(*fix.speed * 1.943844)) + QStringLiteral(" kt") : QStringLiteral("--");
}

QList<MapLayer> flightTrackLayers(QWidget* context, FlightTrackReplay& replay)
{
    QList<MapLayer> out;
    const QList<GeoPoint> line = replay.line();
    const QColor cyan = MapLook::current().accent;
    if (line.size() >= 2) {
        MapLayer lines{.key = QStringLiteral("flight-track-lines")};
        QColor halo = cyan;
        halo.setAlphaF(0.28f);
        lines.lines.append(MapPolyline{.points = line, .colour = halo, .width = 18});
        // A border is a wider line of its colour underneath.
        lines.lines.append(MapPolyline{.points = line, .colour = mapAlpha(MapLook::current().shadow, 0xCC), .width = 6 + 2 * 2});
        QColor whole = cyan;
        whole.setAlphaF(0.7f);
        lines.lines.append(MapPolyline{.points = line, .colour = whole, .width = 6});
        // The current fix counts as flown, hence the + 1. At index 0 that leaves a single point,
        // and no flown line is drawn.
        const QList<GeoPoint> flown = line.mid(0, replay.index() + 1);
        if (flown.size() >= 2) {
            lines.lines.append(MapPolyline{.points = flown, .colour = MapLook::current().bright, .width = 8 + 2 * 2.5});
            lines.lines.append(MapPolyline{.points = flown, .colour = cyan, .width = 8});
        }
        out.append(lines);
    }
    MapLayer markers{.key = QStringLiteral("flight-track-markers")};
    const QColor green = MapLook::current().green;
    const bool hasTrack = !replay.track().empty();
    // The option callbacks can run after the widget or the replay is gone, so they hold guarded
    // pointers and check them before use.
    QPointer<QWidget> menuContext(context);
    QPointer<FlightTrackReplay> self(&replay);
    for (const ReplayEvent& e : replay.events()) {
        MapMarker m{.point = e.place, .size = {34, 34}, .key = QStringLiteral("track-event-") + key(e.event)};
        const QString symbol = flightTrackSymbol(e.event);
        m.paint = [green, symbol](QPainter& p, const QRectF& box) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(MapLook::current().glass);
            p.setPen(QPen(green, 2));
            p.drawEllipse(box.adjusted(2, 2, -2, -2));
            const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
            const QPixmap icon = materialIconPixmap(symbol, 18, green, dpr);
            p.drawPixmap(QRectF(box.center() - QPointF(9, 9), QSizeF(18, 18)), icon, QRectF(icon.rect()));
        };
        // No plain-tap action: the options open the event's menu.
        if (context)
            m.onOptions = [menuContext, self, e, hasTrack](QPoint global) {
                if (!menuContext) return;
                QList<PointAction> actions;
                if (hasTrack)
                    actions.append({QStringLiteral("Replay from here"), QStringLiteral("play_arrow"),
                                    [self, at = e.at] {
                                        if (!self) return;
                                        if (const auto i = self->nearestTo(at)) self->seek(*i);
                                    },
                                    QStringLiteral("replay-") + key(e.event)});
                PointMenu::show(menuContext, global, label(e.event).toUpper() + QLatin1Char(' ') + hhmm(toLocal(e.at)),
                                std::move(actions));
            };
        markers.markers.append(m);
    }
    if (const TrackPoint* fix = replay.current()) {
        const double course = fix->course.value_or(0);
        MapMarker heli{.point = fix->point(), .size = {40, 40}, .key = QStringLiteral("track-heli")};
        heli.passThrough = true;
        heli.paint = [course](QPainter& p, const QRectF& box) {
            p.setRenderHint(QPainter::Antialiasing);
            // The arrow is laid out around the origin with its nose at y = -15, so the origin
            // moves to the centre before turning. A course of 90 points it right, a missing one
            // straight up.
            p.translate(box.center());
            p.rotate(course);
            QPainterPath arrow;
            arrow.moveTo(0, -15);
            arrow.lineTo(11, 13);
            arrow.lineTo(0, 6);
            arrow.lineTo(-11, 13);
            arrow.closeSubpath();
            p.fillPath(arrow.translated(1.5, 1.5), mapAlpha(MapLook::current().shadow, 120));
            p.fillPath(arrow, MapLook::current().amber);
        };
        markers.markers.append(heli);
    }
    if (!markers.markers.isEmpty()) out.append(markers);
    return out;
}

QList<MapFeature> replayFeatures(const FlightTrackReplay& replay)
{
    QList<MapFeature> out;
    const QList<GeoPoint> line = replay.line();
    // The same limits as in flightTrackLayers(), so both views agree on when the whole and the
    // flown line appear.
    if (line.size() >= 2) {
        out << MapFeature{.kind = QStringLiteral("track"), .line = line, .color = MapLook::current().trail, .width = 6};
        const QList<GeoPoint> flown = line.mid(0, replay.index() + 1);
        if (flown.size() >= 2)
            out << MapFeature{.kind = QStringLiteral("track-flown"), .line = flown, .color = MapLook::current().accent, .width = 9};
    }
    for (const ReplayEvent& e : replay.events())
        out << MapFeature{.kind = QStringLiteral("track-event"), .id = key(e.event), .point = e.place,
                          .color = MapLook::current().green, .label = label(e.event), .r = 7};
    if (const TrackPoint* fix = replay.current())
        out << MapFeature{.kind = QStringLiteral("track-heli"), .point = fix->point(), .color = MapLook::current().amber,
                          .r = 10, .ring = MapLook::current().bright};
    return out;
}


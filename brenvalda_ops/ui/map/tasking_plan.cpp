/*
 * Holds the route being drawn on the map and turns it into a tasking record. The plan is active
 * once it has a helicopter or is in free planning, and its operations change the stored state and
 * tell listeners through changed(). Points added, inserted or set one at a time pass through
 * recognised(), which may fill a LID from the point before, so the order in which they arrive
 * matters. sendTasking() reads the finished plan, patches the repo and only then stops the plan.
 */
#include "ui/map/tasking_plan.h"

#include "flight/flight_log.h"
#include "model/base.h"
#include "model/base_places.h"
#include "model/landing_site.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "services/repo.h"
#include "util/dates.h"

#include <stdexcept>

// Drops the points, the time and both editing ids, so that a later send creates a new tasking
// instead of patching the one edited before.
void TaskingPlan::start(const QString& helicopterId)
{
    helicopterId_ = helicopterId;
    freePlanning_ = false;
    editingRouteId_.reset();
    editingTaskingId_.reset();
    points_.clear();
    when_.reset();
    picking_.reset();
    anyTime_ = false;
    Q_EMIT changed();
}

void TaskingPlan::startPlanning()
{
    start(QString());
    // start() has just stored an empty id. It must go, because active() and sendTasking() take any
    // stored value, even an empty one, as a chosen helicopter.
    helicopterId_.reset();
    freePlanning_ = true;
    Q_EMIT changed();
}

void TaskingPlan::stop()
{
    helicopterId_.reset();
    freePlanning_ = false;
    editingRouteId_.reset();
    editingTaskingId_.reset();
    points_.clear();
    when_.reset();
    Q_EMIT changed();
}

void TaskingPlan::edit(const Tasking& tasking)
{
    helicopterId_ = tasking.helicopterId();
    freePlanning_ = false;
    // This id is what makes sendTasking() patch the existing tasking instead of creating another.
    editingTaskingId_ = tasking.id();
    points_ = tasking.points();
    const std::optional<QDateTime> at = tasking.plannedAt();
    when_ = at ? std::optional(toLocal(*at)) : std::nullopt;
    anyTime_ = tasking.anyTime();
    Q_EMIT changed();
}

void TaskingPlan::editRoute(const QString& routeId, const QList<TaskPoint>& points)
{
    startPlanning();
    points_ = points;
    // Set after startPlanning(), which clears both editing ids.
    editingRouteId_ = routeId;
    Q_EMIT changed();
}

void TaskingPlan::load(const QList<TaskPoint>& points)
{
    // Unlike replaceWith(), this does nothing on an idle plan and takes the points as they are,
    // without asking the resolver for LIDs.
    if (!active()) return;
    points_ = points;
    Q_EMIT changed();
}

TaskPoint TaskingPlan::recognised(const TaskPoint& point, const std::optional<TaskPoint>& previous) const
{
    // A LID that is already there wins over the resolver, and without a resolver the point passes
    // unchanged.
    if (!point.lid.isEmpty() || !lidResolver_) return point;
    return lidResolver_(point, previous);
}

void TaskingPlan::startIfIdle()
{
    if (!active()) startPlanning();
}

void TaskingPlan::add(const TaskPoint& point)
{
    if (!active()) return;
    // A second tap on the same place would make a leg of no length. Only the last point is
    // compared, and exactly, so a route may still return to an earlier place.
    if (!points_.isEmpty() && points_.last().lat == point.lat && points_.last().lon == point.lon) return;
    const std::optional<TaskPoint> previous = points_.isEmpty() ? std::nullopt : std::optional(points_.last());
    points_.append(recognised(point, previous));
    Q_EMIT changed();
}

void TaskingPlan::insert(qsizetype index, const TaskPoint& point)
{
    startIfIdle();
    // An index outside the route is pulled to its nearest end: 9 on a route of three points
    // appends at 3, and -1 inserts at 0.
    const qsizetype at = std::clamp<qsizetype>(index, 0, points_.size());
    const std::optional<TaskPoint> previous = at == 0 ? std::nullopt : std::optional(points_[at - 1]);
    points_.insert(at, recognised(point, previous));
    Q_EMIT changed();
}

void TaskingPlan::replaceWith(const QList<TaskPoint>& points)
{
    startIfIdle();
    points_.clear();
    for (const TaskPoint& p : points) {
        // Taken from the list being rebuilt, so each point is resolved against its predecessor
        // with the LID that one has just received.
        const std::optional<TaskPoint> previous = points_.isEmpty() ? std::nullopt : std::optional(points_.last());
        points_.append(recognised(p, previous));
    }
    Q_EMIT changed();
}

void TaskingPlan::setDeparture(const TaskPoint& point)
{
    startIfIdle();
    const TaskPoint p = recognised(point, std::nullopt);
    if (points_.isEmpty()) points_.append(p);
    else points_[0] = p;
    picking_.reset();
    Q_EMIT changed();
}

void TaskingPlan::setDestination(const TaskPoint& point)
{
    startIfIdle();
    // From two points on the last one is replaced. A single point counts as the departure, so the
    // destination is appended after it.
    if (points_.size() >= 2) {
        points_.last() = recognised(point, points_[points_.size() - 2]);
    } else {
        const std::optional<TaskPoint> previous = points_.isEmpty() ? std::nullopt : std::optional(points_.last());
        points_.append(recognised(point, previous));
    }
    picking_.reset();
    Q_EMIT changed();
}

void TaskingPlan::pick(const std::optional<QString>& target)
{
    picking_ = target && picking_ == target ? std::nullopt : target;
    Q_EMIT changed();
}

void TaskingPlan::move(qsizetype from, qsizetype to)
{
    // The source must exist, while the target is clamped after the point has been taken out. With
    // A B C D, move(0, 2) leaves B C D and inserts at 2, giving B C A D.
    if (from < 0 || from >= points_.size()) return;
    const TaskPoint p = points_.takeAt(from);
    points_.insert(std::clamp<qsizetype>(to, 0, points_.size()), p);
    Q_EMIT changed();
}

void TaskingPlan::removeAt(qsizetype index)
{
    // Also covers undo() on an empty plan, which passes -1.
    if (index < 0 || index >= points_.size()) return;
    points_.removeAt(index);
    Q_EMIT changed();
}

void TaskingPlan::setLid(qsizetype index, const QString& text)
{
    if (index < 0 || index >= points_.size()) return;
    points_[index] = points_[index].withLid(text.trimmed());
    Q_EMIT changed();
}

void TaskingPlan::setWhen(const std::optional<QDateTime>& when, bool anyTime)
{
    when_ = when;
    anyTime_ = anyTime;
    Q_EMIT changed();
}

void TaskingPlan::setHelicopter(const QString& helicopterId)
{
    helicopterId_ = helicopterId;
    Q_EMIT changed();
}

void TaskingPlan::planPoint(const TaskPoint& point)
{
    if (picking_ == QStringLiteral("departure")) {
        setDeparture(point);
    } else if (picking_ == QStringLiteral("destination")) {
        setDestination(point);
    } else {
        // Read before add(), which leaves the pick target alone. The pick is used up even when
        // add() ignores the point as a repeat.
        const bool once = picking_ == QStringLiteral("point");
        add(point);
        if (once) {
            picking_.reset();
            Q_EMIT changed();
        }
    }
}

// Compares the metres each position would add. For points at 0, 10 and 20 km on a line and a new
// one at 12 km, appending adds 8, the first segment 12 + 2 - 10 = 4 and the second 2 + 8 - 10 = 0,
// so the result is 2. On a tie appending beats a segment, and an earlier segment beats a later
// one. With fewer than two points the answer is to append.
qsizetype TaskingPlan::bestInsertIndex(const QList<TaskPoint>& points, const GeoPoint& point)
{
    const qsizetype n = points.size();
    if (n < 2) return n;
    double best = distanceMetres(points.last().point(), point);
    qsizetype index = n;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double extra = distanceMetres(points[i].point(), point) + distanceMetres(point, points[i + 1].point()) -
                             distanceMetres(points[i].point(), points[i + 1].point());
        if (extra < best) {
            best = extra;
            index = i + 1;
        }
    }
    return distanceMetres(point, points.first().point()) < best ? 0 : index;
}

TaskPoint baseTaskPoint(const Base& base, const GeoPoint& position, const RecordLookup* lookup)
{
    TaskPoint p{.lat = position.lat, .lon = position.lon};
    const QString siteId = QStringLiteral("landingSite:base-") + base.id();
    const SyncRecord* site = lookup ? lookup->get(siteId) : nullptr;
    // A deleted site counts as absent: the point then gets the base's name and no site link.
    if (site && !site->isDeleted()) {
        p.name = LandingSite(*site).routeName();
        p.siteId = siteId;
    } else {
        p.name = base.name();
    }
    return p;
}

TaskPoint taskPointAt(const RecordLookup& lookup, const GeoPoint& position)
{
    // Starts at the search radius and shrinks to the nearest hit, so a place at exactly 300 m is
    // not taken.
    double best = 300;
    std::optional<TaskPoint> found;
    for (const LandingSite& site : LandingSiteLookups::landingSites(lookup)) {
        const std::optional<GeoPoint> at = site.point();
        if (!at) continue;
        const double d = distanceMetres(*at, position);
        if (d < best) {
            best = d;
            found = TaskPoint::site(site);
        }
    }
    for (const Base& base : Lookups::bases(lookup)) {
        const std::optional<GeoPoint> at = BasePlaces::of(base);
        if (!at) continue;
        const double d = distanceMetres(*at, position);
        if (d < best) {
            // Bases compete with the best site so far. At 80 m a base displaces a site at 120 m,
            // but at equal distance the site stays.
            best = d;
            found = baseTaskPoint(base, *at, &lookup);
        }
    }
    return found ? *found : TaskPoint{.lat = position.lat, .lon = position.lon};
}

SentTasking sendTasking(Repo& repo, TaskingPlan& plan, const QDateTime& now)
{
    // Both checks come before any write, so a refused plan stays as it was.
    if (!plan.helicopterId()) throw std::invalid_argument("A tasking needs a helicopter");
    if (plan.points().isEmpty()) throw std::invalid_argument("Tap a place on the map first");
    SentTasking sent;
    const std::optional<QDateTime> when = plan.when();
    if (const std::optional<QString> editing = plan.editingTaskingId()) {
        sent = {*editing, false};
        const JsonObject fields = Tasking::fields(*plan.helicopterId(), plan.points(), plan.anyTime(), when);
        FieldChanges changes;
        changes.set(QStringLiteral("points"), fields.at("points"));
        // A patch touches only the fields it names, so a time removed in the plan has to be
        // cleared explicitly.
        if (const Json* at = fields.if_contains("plannedAt")) changes.set(QStringLiteral("plannedAt"), *at);
        else changes.clear(QStringLiteral("plannedAt"));
        // The any-time mark is stored only together with a time, here and for a new tasking.
        if (when && plan.anyTime()) changes.set(QStringLiteral("anyTime"), Json(true));
        else changes.clear(QStringLiteral("anyTime"));
        repo.patch(Tasking::recordType, sent.id, changes);
    } else {
        sent = {TaskingRules::newTaskingId(), true};
        FieldChanges changes = FieldChanges::fromJson(
            Tasking::fields(*plan.helicopterId(), plan.points(), when.has_value() && plan.anyTime(), when));
        if (const std::optional<QString>& me = repo.userId()) changes.set(QStringLiteral("sentBy"), *me);
        changes.set(QStringLiteral("sentAt"), now.toUTC().toString(Qt::ISODateWithMs));
        repo.patch(Tasking::recordType, sent.id, changes);
    }
    // Comes last because it empties the plan; if the patch throws, the route is still there to
    // send again.
    plan.stop();
    return sent;
}

QString sentTaskingMessage(const QString& registration, qsizetype pointCount, const std::optional<QDateTime>& when,
                           bool anyTime)
{
    if (!when) {
        if (pointCount < 2) return QStringLiteral("Fly to sent to ") + registration;
        return QStringLiteral("Route of %1 points sent to %2").arg(pointCount).arg(registration);
    }
    const QDateTime local = toLocal(*when);
    const QString time = anyTime ? QStringLiteral("(any time)") : local.toString(QStringLiteral("HH:mm"));
    // One arg() call fills all three places in a single pass, so a percent sign in the
    // registration is not taken for a place marker.
    return QStringLiteral("Flight of %1 planned for %2 %3 (Flight tab, Preplanned flights)")
        .arg(registration, local.toString(QStringLiteral("dd/MM/yyyy")), time);
}

QString taskingSendLabel(bool hasHelicopter, bool editing, bool hasTime, qsizetype pointCount)
{
    // A new tasking with a time and three points reads "Plan 3 points"; free planning and edits
    // read "Save" whatever the time.
    QString label = hasHelicopter && !editing ? (hasTime ? QStringLiteral("Plan") : QStringLiteral("Send"))
                                              : QStringLiteral("Save");
    if (pointCount >= 2) label += QStringLiteral(" %1 points").arg(pointCount);
    return label;
}

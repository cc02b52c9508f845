#pragma once

// Scheduled line flights (record type "lineFlight"): their routes and stops, statuses, seats
// and fares; the passengers of a flight's manifest as the booking server sends them; the
// company's standard passenger masses; and who may plan the line and see its passengers.

#include "duty/tasking.h"
#include "line/terminal.h"
#include "model/entity.h"
#include "model/duty.h"
#include "model/geo_point.h"
#include "model/leg.h"
#include "model/record_index.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class RecordLookup;
class Person;

// The built-in stops of the line.
namespace LineStops {

struct Row {
    QString id;
    QString name;
    QStringList aliases;
};

// In table order; the first is the home town, served first by the home base's landing site.
const QList<Row>& rows();
// The record id of the home base that comes with the first row.
QString homeBaseId();
const Row* row(const QString& id);
// The display name of a built-in stop; any other key unchanged.
QString name(const QString& id);
// "pt:" + latitude + "," + longitude, four decimals each.
QString pointKey(const GeoPoint& point);
std::optional<GeoPoint> pointOf(const QString& key);

} // namespace LineStops

// A route or trip type: its stops in flying order, with names and looks.
class LineRoute
{
public:
    LineRoute() = default;
    LineRoute(QString id, QString name, QStringList stops, QString dir = {}, QString code = {},
              QMap<QString, QString> names = {}, quint32 color = 0);

    QString id;
    QString name;
    QStringList stops;
    // "cw", "ccw" or "".
    QString dir;
    // The code as stored, possibly empty; code() is the one shown.
    QString storedCode;
    QMap<QString, QString> names;
    quint32 color = 0;

    // The built-in routes in their order.
    static const QList<LineRoute>& builtIns();
    // "shortCw" and "shortCcw" give "short"; else the built-in route with that id.
    static std::optional<LineRoute> tryParse(const Json& value);
    static std::optional<LineRoute> tryParse(const QString& id) { return tryParse(::toJson(id)); }
    // A route from its stored copy; nullopt unless an object with two usable stops.
    static std::optional<LineRoute> fromSnapshot(const QString& id, const Json& value);
    JsonObject snapshot() const;

    QString stopName(const QString& key) const;
    // The stop names joined by " → ".
    QString stopsLine() const;
    // The stored code, else the name in capitals.
    QString code() const;
    QString badge() const;
    QString text() const { return QStringLiteral("LineRoute(") + id + u')'; }

    bool operator==(const LineRoute& other) const { return id == other.id; }
};

enum class LineFlightStatus { draft, open, closed, cancelled, flown };
inline constexpr std::array allLineFlightStatuses{LineFlightStatus::draft, LineFlightStatus::open, LineFlightStatus::closed,
                                                  LineFlightStatus::cancelled, LineFlightStatus::flown};
QString key(LineFlightStatus status);
QString label(LineFlightStatus status);
// "LineFlightStatus." + the value's name.
QString text(LineFlightStatus status);
// draft for any other text.
LineFlightStatus parseLineFlightStatus(std::optional<QStringView> text);
LineFlightStatus parseLineFlightStatus(const Json& value);

class LineFlight : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("lineFlight");
    // Line flights by the UTC day of their departure (dayKey); none without one.
    static const RecordIndexSpec& byDepartureDay();
    // An instant's UTC day as ISO text; "" before year 1 and "~" after 9999, so that the
    // keys sort as the instants do.
    static QString dayKey(const QDateTime& at);

    // UTC; none when "departAt" does not read.
    std::optional<QDateTime> departAt() const;
    std::optional<QDateTime> arriveAt() const;
    // The local day of the departure; "" without one.
    QString date() const;
    std::optional<TaskPoint> from() const { return TaskPoint::fromJson(record()["from"]); }
    std::optional<TaskPoint> to() const { return TaskPoint::fromJson(record()["to"]); }
    LineFlightStatus status() const { return parseLineFlightStatus(record()["status"]); }
    QString helicopterId() const { return text("helicopterId"); }
    std::optional<QString> taskingId() const { return record().str("taskingId"); }
    QString note() const { return text("note"); }
    int maxPax() const { return wholeOr("maxPax"); }
    int bookedAdults() const { return wholeOr("bookedAdults"); }
    int bookedChildren() const { return wholeOr("bookedChildren"); }
    int bookedInfants() const { return wholeOr("bookedInfants"); }
    // Infants sit on a lap.
    int seatsTaken() const { return bookedAdults() + bookedChildren(); }
    // Any adult, child or infant booked.
    bool hasBookings() const { return seatsTaken() >= 1 || bookedInfants() >= 1; }
    QList<int> legSeats() const;
    double paxMassKg() const { return record().real("paxMassKg").value_or(0); }
    std::optional<int> price(PaxCategory category) const;

    // The stored copy of the route when it reads, else the built-in route named by "route".
    std::optional<LineRoute> route() const;
    QString routeLabel() const;
    // What the busiest leg leaves free.
    int seatsFreeOn() const;
    int seatsFree() const { return seatsFreeOn(); }
    // The stops of the route; 0 without a route.
    int stopCount() const;

    struct Fields {
        QDateTime departAt;
        TaskPoint from;
        TaskPoint to;
        QString helicopterId;
        int maxPax = 0;
        LineFlightStatus status = LineFlightStatus::draft;
        std::optional<QDateTime> arriveAt = std::nullopt;
        std::optional<LineRoute> route = std::nullopt;
    };
    // The fields a flight is made or rewritten with, in stored order.
    static JsonObject fields(const Fields& f);

private:
    int wholeOr(FieldKey key) const { return static_cast<int>(record().whole(key).value_or(0)); }
};

namespace LineFlightLookups {

struct Range {
    // Departing at or after from and strictly before to.
    std::optional<QDateTime> from = std::nullopt;
    std::optional<QDateTime> to = std::nullopt;
};
// Not deleted and with a departure, earliest first.
QList<LineFlight> lineFlights(const RecordLookup& lookup, const Range& range = {});
std::optional<LineFlight> lineFlight(const RecordLookup& lookup, const std::optional<QString>& id);

} // namespace LineFlightLookups

// The leg of a line flight that a recorded leg of a duty flies.
struct LineLeg {
    LineFlight flight;
    // The leg within the flight, from 0.
    int index = 0;
};

namespace LineLegLookups {

// The first line flight whose tasking lists the leg among its "legIds", with the leg's place
// there as index.
std::optional<LineLeg> lineLeg(const RecordLookup& lookup, const std::optional<QString>& legId);

// lineLeg of each leg of one duty in turn: whether the duty links legs by hand, and its day's
// planned blocks, are worked out once for all of them, the blocks only when a leg needs them.
class DutyLineLegs {
public:
    DutyLineLegs(const RecordLookup& lookup, Duty duty);
    // What lineLeg gives for the leg; a leg that is not the stored one of this duty is looked
    // up as lineLeg looks it up.
    std::optional<LineLeg> of(const Leg& leg) const;

private:
    struct Planned;
    const RecordLookup& lookup_;
    Duty duty_;
    bool stored_ = false;
    mutable std::optional<QSet<QString>> linkedByHand_;
    mutable std::shared_ptr<const Planned> planned_;
};

} // namespace LineLegLookups

// One booked passenger of a flight's manifest, read strictly: the booking server's answer is
// either whole or refused.
struct ManifestPax {
    QString id;
    QString name;
    PaxCategory category = PaxCategory::adult;
    std::optional<Number> declaredKg;
    Number massKg = 0;
    QString bookingRef;
    QString bookingId;
    int documents = 0;
    std::optional<QString> withAdultId;
    bool checkedIn = false;
    bool noShow = false;
    std::optional<Number> weighedKg;
    std::optional<Number> bagKg;
    std::optional<QString> seat;
    bool special = false;
    QString specialNote;
    int fromStop = 0;
    std::optional<int> toStop;
    bool walkIn = false;
    QString gender;
    QString docType;
    QString docNumber;
    QString docExpiry;
    bool boarded = false;
    QString trip;
    bool returnLeg = false;
    QString ticket;
    QString fare;
    QString userId;

    // nullopt when not a map or "id" is no text; throws RecordFormatError when another key
    // holds a value of the wrong kind.
    static std::optional<ManifestPax> fromJson(const Json& value);
    JsonObject toJson() const;
    // Every passenger of a manifest list that has an id; throws like fromJson.
    static QList<ManifestPax> listFromJson(const Json& value);

    // "AD", "CH" or "INF", with "/" and the gender when one is set.
    QString categoryCode() const;
    // "CI: AB123 · 05/03/2027".
    QString documentLabel() const;
};

struct PaxStandardMasses {
    Number adultKg = 96;
    Number femaleKg = 78;
    Number childKg = 35;
    Number infantKg = 0;
    Number allowanceKg = 10;
    std::optional<QString> confirmedBy;
    std::optional<QString> confirmedAt;

    // The company table as it stands when nothing is stored: read as confirmed.
    static PaxStandardMasses defaults();
    static PaxStandardMasses fromJson(const Json& value);
    JsonObject toJson() const;
    bool isDraft() const { return !confirmedBy || !confirmedAt; }
};

namespace LineFlightLookups {

PaxStandardMasses paxStandardMasses(const RecordLookup& lookup);

} // namespace LineFlightLookups

namespace BookingRules {

// The people managers, creators and software specialists.
bool canPlan(const Person& person);
// Planners, terminal staff, and the crew of a duty of the flight's day flying its helicopter.
bool canSeePassengers(const Person& person, const LineFlight& flight, const RecordLookup& lookup);

} // namespace BookingRules

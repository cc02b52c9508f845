#pragma once

// What the check-in desk of a line flight works out: the cargo of the flight, the seat plan of a
// leg, the passengers on a leg and their load, the change sets sent to the booking service for a
// passenger, and the leg's LID and crew seats the desk must leave alone.

#include "flight/cargo_items.h"
#include "line/booking.h"
#include "line/website.h"
#include "mb/mb_definition.h"
#include "model/field_changes.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <optional>
#include <utility>

class RecordLookup;

enum class CargoKind { other, medicine };
inline constexpr std::array allCargoKinds{CargoKind::other, CargoKind::medicine};
QString key(CargoKind kind);
QString label(CargoKind kind);
// medicine for "medicine", other for anything else.
CargoKind parseCargoKind(std::optional<QStringView> key);

// A piece of cargo of a line flight (the record's list "cargo").
struct CargoItem {
    QString id;
    double kg = 0;
    CargoKind kind = CargoKind::other;
    CargoHold hold = CargoHold::front;
    QString note;
    int from = 0;
    // None: the last stop.
    std::optional<int> to;

    // None unless a map with a text "id" and a numeric "kg".
    static std::optional<CargoItem> fromJson(const Json& value);
    // "kind" left out for other, "note" when empty, "from" when 0, "to" when none.
    JsonObject toJson() const;
    bool onLeg(int leg) const { return from <= leg && (!to || leg < *to); }

    bool operator==(const CargoItem&) const = default;
};

namespace TerminalIds {

// "cargo-" + the current time in microseconds and a counter (0 to 1295), both in base 36.
QString cargo();

} // namespace TerminalIds

// The desk's fields of a line flight record, beside the passenger lists of terminal.h.
namespace LineFlightDesk {

QList<CargoItem> cargo(const Entity& flight);
// front when unset or unknown.
CargoHold bagHold(const Entity& flight);
std::optional<QDateTime> closedAt(const Entity& flight);
std::optional<QDateTime> cancelledAt(const Entity& flight);
QString cancelReason(const Entity& flight);
std::optional<QDateTime> cancelMailSentAt(const Entity& flight);
int cancelMailCount(const Entity& flight);

} // namespace LineFlightDesk

// A passenger waiting for a seat on one leg.
struct SeatNeed {
    QString id;
    PaxCategory category = PaxCategory::adult;
    bool special = false;
    std::optional<QString> withAdultId;
    // Chosen by hand.
    std::optional<QString> seat;
};

// Where the passengers of one leg sit.
struct PaxSeatPlan {
    // Passenger id to station id, in the order given.
    QList<std::pair<QString, QString>> seats;
    // Infant id to the adult whose lap it sits on; infantWith keeps the same pairs in infant order.
    QHash<QString, QString> laps;
    QList<std::pair<QString, QString>> infantWith;
    QStringList unseated;
    // Passengers next to an exit who should not be.
    QStringList exitWarnings;

    bool ok() const { return unseated.isEmpty() && exitWarnings.isEmpty(); }
    std::optional<QString> seatOf(const QString& paxId) const;
    // The passenger's own seat, else the seat of the adult holding the infant.
    std::optional<QString> stationOf(const QString& paxId) const;
    std::optional<QString> paxAt(const QString& stationId) const;
    std::optional<QString> infantOf(const QString& adultId) const;
};

// Free seats by preference; infants on a lap; hand-chosen seats kept; children, special
// passengers and adults holding an infant away from the exits while such seats are free.
PaxSeatPlan planSeats(const QList<SeatNeed>& needs, const MbDefinition& definition, const QSet<QString>& taken);

namespace LineLegSeats {

// The stations the crew's loadsheet of the leg already fills.
QSet<QString> lineLegTakenSeats(const RecordLookup& lookup, const LineFlight& flight, int leg, const MbDefinition& definition);

} // namespace LineLegSeats

namespace LineLegLid {

// The LID of the tasking's leg, else the line activities' or the company's LID presets that
// match the leg's two stop names; "" when none.
QString lineLegLid(const RecordLookup& lookup, const LineFlight& flight, int leg);

} // namespace LineLegLid

namespace TerminalDesk {

// "82 kg", halves away from zero.
QString kg(double value);
// Stops less one, at least one.
int legCount(const QList<LineStopTime>& stops);
bool onLeg(const ManifestPax& pax, int leg);
// On the leg and not a no-show, in manifest order.
QList<ManifestPax> legPassengers(const QList<ManifestPax>& manifest, int leg);
QList<SeatNeed> needsOf(const QList<ManifestPax>& passengers);
// The seat plan of the leg; none without a definition.
std::optional<PaxSeatPlan> legPlan(const RecordLookup& lookup, const LineFlight& flight, int leg,
                                   const std::optional<MbDefinition>& definition, const QList<ManifestPax>& manifest);

struct Counts {
    int checkedIn = 0;
    int noShow = 0;
    int waiting = 0;
};
// A no-show counts only as a no-show, so the three add up.
Counts counts(const QList<ManifestPax>& manifest);

struct LegLoad {
    double booked = 0;
    double onBoard = 0;
    double bags = 0;
    double cargo = 0;
    double difference() const { return onBoard - booked; }
    // The mass on board is off the booked one by half a kilogram or more, either way: the
    // desk shows both in amber.
    bool offBooked() const { return std::abs(difference()) >= 0.5; }
};
LegLoad legLoad(const LineFlight& flight, const QList<ManifestPax>& manifest, int leg);

// Not checked in, no infant, no document on file and no number: the desk asks to see an ID.
bool asksForId(const ManifestPax& pax);
// The quick check-in; the number seen when the ID was asked for, if any.
JsonObject checkIn(const std::optional<QString>& docNumber = std::nullopt);
JsonObject boardingToggle(const ManifestPax& pax);
JsonObject noShow();

// What the full check-in dialog holds when "Checked in" is pressed.
struct CheckInForm {
    QString weighed;
    QString bag;
    QString gender;
    QString docType = QStringLiteral("CI");
    QString docNumber;
    QString docExpiry;
    bool special = false;
    QString note;
    int from = 0;
    std::optional<int> to;

    static CheckInForm of(const ManifestPax& pax);
    // Every key of the dialog in order; null clears.
    JsonObject changes() const;
};

enum class CheckInState { cancelled, closed, notStarted, checkingIn };
CheckInState checkInState(const LineFlight& flight);
QString label(CheckInState state);

// The registrations of the legs' helicopters, each once, joined by " / ".
QString helicopters(const RecordLookup& lookup, const LineFlight& flight);
// The "legHeli" map with the helicopter put on the current leg, or on every leg.
FieldChanges switchLegs(const LineFlight& flight, int legs, int current, const QString& helicopterId, bool allLegs);

} // namespace TerminalDesk

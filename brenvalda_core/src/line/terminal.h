#pragma once

// Passengers of line flights as the check-in desk and the bookings give them, their categories,
// and the duty's own corrections of who boards where.

#include "model/duty.h"
#include "model/field_changes.h"
#include "model/entity.h"
#include "model/person.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

enum class PaxCategory { adult, child, infant };
inline constexpr std::array allPaxCategories{PaxCategory::adult, PaxCategory::child, PaxCategory::infant};
QString key(PaxCategory category);
QString label(PaxCategory category);
// The category with that key (case counts); adult for anything else.
PaxCategory parsePaxCategory(const Json& value);
// Below 2 infant, below 12 child, else (and without an age) adult.
PaxCategory paxCategoryOfAgeYears(std::optional<double> age);

// A passenger added to a mission without a name, counted by kind.
enum class GenericPax { male, female, child, infant };
inline constexpr std::array allGenericPax{GenericPax::male, GenericPax::female, GenericPax::child, GenericPax::infant};
// The code stored under "generic" in the duty entry.
QString key(GenericPax kind);
QString label(GenericPax kind);
std::optional<GenericPax> tryParseGenericPax(const Json& value);
PaxCategory category(GenericPax kind);

// One passenger of a line-flight load.
struct LoadPax {
    // "p1", "p2" … within its list.
    QString key;
    PaxCategory category = PaxCategory::adult;
    double kg = 0;
    double bag = 0;
    std::optional<QString> seat;
    bool special = false;
    std::optional<QString> with;
    // The stop where the passenger boards, from 0, and where they leave (none: the last).
    int from = 0;
    std::optional<int> to;

    // nullopt unless a map with a text "s" and a numeric "kg".
    static std::optional<LoadPax> fromJson(const Json& value);
    // "s", "c", "kg" always; "bag", "seat", "special", "with", "from", "to" only when set.
    JsonObject toJson() const;
    LoadPax withStops(int newFrom, std::optional<int> newTo) const;
    // On the leg from stop i to stop i + 1.
    bool onLeg(int i) const { return from <= i && (!to || i < *to); }

    bool operator==(const LoadPax&) const = default;
};

// The terminal's view of a line flight record.
namespace LineFlightTerminal {

QList<LoadPax> expectedPax(const Entity& flight);
// nullopt while the check-in has not started.
std::optional<QList<LoadPax>> terminalPax(const Entity& flight);
bool checkInClosed(const Entity& flight);
// The terminal's figures replace the booked ones: a passenger list, cargo or a closed check-in.
bool hasTerminalData(const Entity& flight);

} // namespace LineFlightTerminal

// Who works the check-in desk.
namespace PersonTerminal {

// "terminalStaff" is the boolean true.
bool isTerminalStaff(const Entity& person);
// People managers, creators, software specialists and terminal staff.
bool canWorkTerminal(const Person& person);

} // namespace PersonTerminal

// A duty's corrections of line passengers: "lpax." + flight id + "." + passenger key.
namespace LinePaxAdjust {

struct Stops {
    std::optional<int> from;
    std::optional<int> to;
};

QString key(const QString& flightId, const QString& paxId);
std::optional<Stops> of(const std::optional<Duty>& duty, const QString& flightId, const QString& paxId);
bool isOff(const std::optional<Duty>& duty, const QString& flightId, const QString& paxId);
LoadPax apply(const LoadPax& pax, const std::optional<Duty>& duty, const QString& flightId);
// Without the passengers marked off, each adjusted.
QList<LoadPax> applyAll(const QList<LoadPax>& pax, const std::optional<Duty>& duty, const QString& flightId);
bool changed(const std::optional<Duty>& duty, const QString& flightId, const QString& paxId);
// The whole field replaced: cleared when nothing is given.
FieldChanges patch(const QString& flightId, const QString& paxId, std::optional<int> from, std::optional<int> to,
                   bool off = false);
// The stops the crew saw, against the booked passenger: what equals the booking is not stored.
FieldChanges set(const QString& flightId, const LoadPax& booked, int from, std::optional<int> to);
FieldChanges reset(const QString& flightId, const QString& paxId);

} // namespace LinePaxAdjust

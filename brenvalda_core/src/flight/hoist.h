#pragma once

// Hoist cycles of a rescue duty: one duty field "hoist." + key per cycle. Reads the duty and
// builds the field changes that store, reorder and remove cycles; the caller writes them.

#include "model/duty.h"
#include "model/field_changes.h"
#include "model/form_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

struct HoistCycle {
    QString key;
    QDateTime at; // UTC
    bool down = true;
    // "patient:<index>", "other:<text>", a crew role key or any other text.
    std::optional<QString> who;
    // The OFP flight (form record id) the cycle belongs to.
    std::optional<QString> flight;
    // Its place in the hoist log, from 1, once moved by hand.
    std::optional<qint64> ord;

    // nullopt unless the value is a map whose "at" reads as a date-time; only "up" is up.
    static std::optional<HoistCycle> fromJson(const QString& key, const Json& value);
    // "at", "dir", then "who", "flight" and "ord" when set.
    JsonObject toJson() const;

    bool operator==(const HoistCycle&) const = default;
};

namespace HoistCycles {

// In log order: by time, with the cycles moved by hand at their own places.
QList<HoistCycle> of(const Duty& duty);
FieldChanges patch(const QString& key, const HoistCycle& cycle);
// A new cycle at the end of the log, placed after every cycle the duty holds now (also after
// one moved by hand), tied to `flight` when that names one.
HoistCycle appended(const Duty& duty, const QString& key, bool down, const QDateTime& at,
                    const std::optional<QString>& flight);
// Who the sample cycles hoist: the first patient when the duty has any, else its alpine rescuer,
// else its first crew member, else a test person.
QString sampleWho(const Duty& duty, bool hasPatients);
FieldChanges remove(const QString& key);
// Every cycle written again with its new place; empty when `from` names no cycle.
FieldChanges reorder(const Duty& duty, int from, int to);
// "Patient 2", the free text of "other:", "Doctor: Anna Rossi", or the text itself.
QString whoLabel(const RecordLookup& lookup, const Duty& duty, const std::optional<QString>& who);
// Per flight and per person hoisted (in order of first use), {"down": n, "up": n}; cycles of
// no known flight count under the last. None without cycles that name a person or flights.
std::optional<JsonObject> alpineCounts(const Duty& duty, const QList<FormRecord>& flights);
// One map per patient summary: "sex" ("Female" or "Male") and "weight" when known; none
// without patients.
std::optional<QList<JsonObject>> alpinePatients(const RecordLookup& lookup, const Duty& duty);

} // namespace HoistCycles

namespace HoistOfFlight {

// The duty's cycles of one OFP flight, in log order; a cycle of no flight of the duty belongs
// to its last flight.
QList<HoistCycle> ofFlight(const RecordLookup& lookup, const Duty& duty, const QString& flightId);

} // namespace HoistOfFlight

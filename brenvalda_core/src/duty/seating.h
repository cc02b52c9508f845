#pragma once

#include "mb/mb_definition.h"
#include "model/duty.h"
#include "model/helicopter.h"
#include "model/record_lookup.h"
#include "model/roles.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// The proposed placement of a duty's people on the mass-and-balance stations of a flight,
// and the seat plans of each helicopter.

// One person to seat: a crew slot, a patient or an other crew entry.
struct SeatedPerson {
    // Patients only.
    std::optional<int> patient;
    // Crew slot: the userId, else the name, else ""; other entry: its entry key; patient:
    // "patient:" + number.
    QString key;
    std::optional<QString> userId;
    std::optional<QString> name;
    // kg (CrewWeight::kg).
    std::optional<double> weight;
    // The crew slot's role; none for other entries and patients.
    std::optional<CrewRole> role;
    // The role of the "acting." field; a crew slot without one acts in its own role.
    std::optional<CrewRole> acting;

    bool operator==(const SeatedPerson&) const = default;
};

// Station id to the crew role seated there, in plan order.
using SeatPlan = QList<std::pair<QString, CrewRole>>;

// What the loadsheet stores for one station; each part may be absent.
struct SeatChoice {
    std::optional<int> patient;
    std::optional<CrewRole> role;
    std::optional<QString> userId;
};
using StoredLoads = QList<std::pair<QString, SeatChoice>>;

// What the loadsheet passes besides the duty and the definition.
struct SeatingInputs {
    // Other crew entries that are not on board (crew slots are never left out).
    QSet<QString> excluded;
    // The patients to seat beyond the stretcher stations.
    QList<int> patients;
    SeatPlan plan;
    // The stations the loadsheet already stores, in stored order.
    StoredLoads stored;
};

struct CrewSeating {
    // Station id to person, in the order of placement.
    QList<std::pair<QString, SeatedPerson>> seats;
    // The people for whom no station was free.
    QList<SeatedPerson> unseated;

    // Who sits on the station; nullptr when nobody does.
    const SeatedPerson* at(const QString& stationId) const;

    // The acting commander on "pic" and copilot on "sic", stored stations kept, the other crew
    // roles on their plan seats (else the model's default seats), then everyone else on the
    // free seats in fill order, then on free equipment stations. Stretchers stay empty.
    static CrewSeating of(const Duty& duty, const MbDefinition& definition, const RecordLookup& lookup,
                          const QString& model, const SeatingInputs& inputs = {});
    // "acting." + person key (the crew entry's userId, else its name): the role the person
    // acts in on the duty.
    static QString actingKey(const QString& personKey);
};

namespace HelicopterSeating {

// The seat plan for an activity and configuration from the field "seating"; entries whose
// value names no crew role are dropped.
SeatPlan seatingFor(const Helicopter& helicopter, const QString& activityId, const QString& configId);
// The whole new value of "seating" with the plan stored (an empty plan removes the
// configuration, and an activity left without configurations goes too).
JsonObject seatingWith(const Helicopter& helicopter, const QString& activityId, const QString& configId,
                       const SeatPlan& plan);

} // namespace HelicopterSeating

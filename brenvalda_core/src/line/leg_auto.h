#pragma once

// The values an OFP leg takes from other data when nobody typed them: passengers on board, fuel
// at the start, whether it was flown at night, where it took off and landed, its helicopter.
// Only reads; nightPatch gives the changes the caller writes.

#include "model/field_changes.h"
#include "model/geo_point.h"
#include "model/duty.h"
#include "model/leg.h"
#include "line/terminal.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class RecordLookup;
namespace LineLegLookups {
class DutyLineLegs;
}

enum class LegSource { terminal, booked, mission, previous, recorded, fuel };
inline constexpr std::array allLegSources{LegSource::terminal, LegSource::booked, LegSource::mission,
                                          LegSource::previous, LegSource::recorded, LegSource::fuel};
// "from the terminal check-in" and the others.
QString label(LegSource source);

// A leg as the forms print it.
struct ResolvedLeg {
    int adults = 0;
    int children = 0;
    int infants = 0;
    std::optional<double> fob;
    bool operator==(const ResolvedLeg&) const = default;
};

struct LegPax {
    int adults = 0;
    int children = 0;
    int infants = 0;
    LegSource source = LegSource::mission;
    bool operator==(const LegPax&) const = default;
};

struct LegFuel {
    double value = 0;
    LegSource source = LegSource::fuel;
    bool operator==(const LegFuel&) const = default;
};

namespace LegAuto {

// The mission passengers of one duty's legs, read once for all of them: its medical crew, the
// other people and patients who may be aboard and the duty's legs in order.
class DutyPax {
public:
    DutyPax(const RecordLookup& lookup, Duty duty);
    // With the duty's crew as the caller read it.
    DutyPax(const RecordLookup& lookup, Duty duty, const QList<CrewSeat>& crew);
    const Duty& duty() const { return duty_; }
    // What missionPax gives for the leg.
    std::optional<LegPax> mission(const QString& legId) const;
    // What pax gives for a leg of this duty.
    std::optional<LegPax> pax(const Leg& leg) const;

private:
    struct Aboard {
        QString member;
        PaxCategory category;
    };
    const RecordLookup& lookup_;
    Duty duty_;
    int medicalCrew_ = 0;
    QList<Aboard> candidates_;
    QStringList legIds_;
    std::shared_ptr<const LineLegLookups::DutyLineLegs> lineLegs_;
};

// `now` stands in for a leg without times when the helicopter's last fuel is looked up; the
// local time when not given.
ResolvedLeg resolve(const RecordLookup& lookup, const Leg& leg, const std::optional<QDateTime>& now = std::nullopt);
// The end fuel of the leg before, else the recording's fuel at engine on, else the helicopter's
// last known fuel before the leg.
std::optional<LegFuel> fob(const RecordLookup& lookup, const Leg& leg, const std::optional<QDateTime>& now = std::nullopt);
std::optional<LegPax> pax(const RecordLookup& lookup, const Leg& leg);
// The duty's medical crew, the other people and the patients aboard the leg.
std::optional<LegPax> missionPax(const RecordLookup& lookup, const Duty& duty, const QString& legId);
// The helicopter of the leg's OFP form, else of its duty.
std::optional<QString> helicopterOf(const RecordLookup& lookup, const Leg& leg);
// Where the leg took off (landing false) or landed.
std::optional<GeoPoint> place(const RecordLookup& lookup, const Leg& leg, bool landing);
// True when the sun stood more than 6 degrees below the horizon at the take-off or the landing;
// none when neither has a known time and place.
std::optional<bool> night(const RecordLookup& lookup, const Leg& leg);
// {"night", "nightAuto": true} when the worked-out value is new; none for a value set by hand.
std::optional<FieldChanges> nightPatch(const RecordLookup& lookup, const Leg& leg);

} // namespace LegAuto

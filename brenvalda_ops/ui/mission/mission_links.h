#pragma once

// What the Mission tab works on (the duty and the recorded flight, found automatically or
// linked by hand), the time picker of its cards and the small controls they share.

#include "flight/flight_log.h"
#include "model/duty.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPushButton>

#include <functional>
#include <optional>

class FlightRecorder;
class QLabel;
class RecordLookup;
class Repo;
class UiPrefs;

struct MissionLinks {
    std::optional<Duty> duty;
    std::optional<FlightLog> flight;
    // Not chosen by hand (found automatically, or none found).
    bool autoDuty = true;
    bool autoFlight = true;

    // The duty: the linked one while open, else the recorder's current duty of the signed-in
    // person (at now), else for people managers the newest open duty of today or twelve hours
    // ago. The flight: the linked one, else the one being recorded.
    static MissionLinks of(const Repo& repo, const FlightRecorder* recorder, const UiPrefs* prefs, const QDateTime& now);
    // The flight-plan flight of the duty's leg that carries the linked recorded flight.
    std::optional<QString> ofpFlightId(const RecordLookup& lookup) const;
};

namespace MissionControls {

// A time of day on the calendar date of initial (now when none), seconds zero; none when
// cancelled. The date never changes.
QCoro::Task<std::optional<QDateTime>> pickEventTime(QWidget* context, std::optional<QDateTime> initial, QDateTime now);
// The filled button of the cards, 56 high with its label in 17-point bold.
QPushButton* bigButton(const QString& icon, const QString& label, std::function<void()> onPressed, bool tonal);
// "Set to now" with the update icon.
QPushButton* setToNowButton(std::function<void()> onPressed);
// The green check of what the system filled in itself.
QLabel* autoTick(int size, const QString& tooltip);

} // namespace MissionControls

namespace HoistWho {

// Who hung on the hook of a hoist cycle, from a sheet of the duty's filled seats, its patients
// and "Somebody else": a crew role key, "patient:<i>" or "other:<text>"; none when dismissed,
// cancelled, left empty or when the context left the screen before the name was asked.
QCoro::Task<std::optional<QString>> pick(QWidget* context, const RecordLookup& lookup, Duty duty);

} // namespace HoistWho

#pragma once

// The device's UI preferences. The display mode ("ui.display"), the chosen activity
// ("ui.activity") and the creator's act-as-all-roles choice ("ui.creatorAllRoles") live in
// the store's meta entries; the Duty tab's day, shift, extra duty and mission kind and the
// linked duty and flight are held in memory. Every setter notifies.

#include "model/activity.h"
#include "model/shift.h"
#include "services/display_mode.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class Repo;

class UiPrefs : public QObject {
    Q_OBJECT

public:
    // Reads the stored preferences of the store.
    explicit UiPrefs(Repo& repo, QObject* parent = nullptr);

    DisplayMode displayMode() const { return displayMode_; }
    // Stores the mode's name in "ui.display", then notifies.
    void setDisplayMode(DisplayMode mode);

    bool creatorActsAsAllRoles() const { return creatorAllRoles_; }
    void setCreatorActsAsAllRoles(bool on);

    // The Duty tab's choices.
    const std::optional<QString>& activityId() const { return activityId_; }
    void setActivity(const std::optional<QString>& activityId);
    const std::optional<QDate>& missionDate() const { return missionDate_; }
    void setMissionDate(const std::optional<QDate>& date);
    const std::optional<Shift>& missionShift() const { return missionShift_; }
    // Also clears the chosen extra duty.
    void setMissionShift(const std::optional<Shift>& shift);
    const std::optional<QString>& missionExtra() const { return missionExtra_; }
    void setMissionExtra(const std::optional<QString>& rosterId);
    // The mission kind shown on the Duty tab (none: base duties) and the day for which the
    // Duty tab last applied the roster's choice; written directly by the Duty tab.
    std::optional<QString> missionKind;
    std::optional<QDate> preselectedDate;
    // What the Duty tab last remembered of the signed-in person's current and open duties.
    bool todayRemembered = false;
    std::optional<QString> lastDutyId;
    std::optional<QString> lastDutyKey;
    QSet<QString> openDutyIds;

    // The chosen activity when it is active and not deleted, else the first activity of the
    // signed-in person's home base, else the first activity; none without activities.
    std::optional<Activity> activityFor(const Repo& repo) const;
    // missionShift when set, else night from the settings "nightStartHour" (default 20) until
    // "dayStartHour" (default 8), else day; at the store's wall-clock time unless given.
    Shift shiftFor(const Repo& repo, std::optional<QDateTime> now = std::nullopt) const;
    // missionDate when set, else the current duty day by "dayStartHour" (default 8).
    QDate dateFor(const Repo& repo, std::optional<QDateTime> now = std::nullopt) const;

    // The linked duty and flight, and the mission messages set aside from the active missions.
    const std::optional<QString>& linkedDuty() const { return linkedDuty_; }
    const std::optional<QString>& linkedFlight() const { return linkedFlight_; }
    // Also clears the linked flight.
    void linkDuty(const std::optional<QString>& dutyId);
    void linkFlight(const std::optional<QString>& flightId);
    const QSet<QString>& setAsideMissions() const { return setAside_; }
    void setMissionSetAside(const QString& messageId, bool setAside);

Q_SIGNALS:
    void changed();

private:
    Repo& repo_;
    DisplayMode displayMode_ = DisplayMode::automatic;
    bool creatorAllRoles_ = true;
    std::optional<QString> activityId_;
    std::optional<QDate> missionDate_;
    std::optional<Shift> missionShift_;
    std::optional<QString> missionExtra_;
    std::optional<QString> linkedDuty_;
    std::optional<QString> linkedFlight_;
    QSet<QString> setAside_;
};

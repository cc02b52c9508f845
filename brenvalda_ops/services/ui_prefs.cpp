/*
 * Keeps the interface's choices and works out the activity, shift and date to show when none is
 * chosen. Setters change the member first, then the store where the choice is kept there, and emit
 * changed last, so listeners read the new value. They emit even when the value stays the same, so
 * a slot on changed must not call a setter unconditionally.
 */
#include "services/ui_prefs.h"

#include "model/lookups.h"
#include "model/settings.h"
#include "services/repo.h"
#include "util/dates.h"

#include <QTimeZone>

namespace {

const QString kMetaDisplay = QStringLiteral("ui.display");
const QString kMetaActivity = QStringLiteral("ui.activity");
const QString kMetaCreatorAllRoles = QStringLiteral("ui.creatorAllRoles");

QDateTime localNow(const Repo& repo, const std::optional<QDateTime>& now)
{
    return toLocal(now ? *now : QDateTime::fromMSecsSinceEpoch(repo.wallMillis(), QTimeZone::utc()));
}

} // namespace

// Without a stored entry the creator acts as all roles, and an empty activity id counts as none.
// Members are set directly, so loading neither writes to the store nor notifies.
UiPrefs::UiPrefs(Repo& repo, QObject* parent) : QObject(parent), repo_(repo)
{
    displayMode_ = displayModeFromKey(repo_.metaText(kMetaDisplay).value_or(QString()));
    creatorAllRoles_ = repo_.metaBool(kMetaCreatorAllRoles).value_or(true);
    if (std::optional<QString> id = repo_.metaText(kMetaActivity); id && !id->isEmpty()) activityId_ = id;
}

void UiPrefs::setDisplayMode(DisplayMode mode)
{
    displayMode_ = mode;
    repo_.setMeta(kMetaDisplay, key(mode));
    Q_EMIT changed();
}

void UiPrefs::setCreatorActsAsAllRoles(bool on)
{
    creatorAllRoles_ = on;
    repo_.setMeta(kMetaCreatorAllRoles, on);
    Q_EMIT changed();
}

void UiPrefs::setActivity(const std::optional<QString>& activityId)
{
    // An empty id means no choice, as in the constructor; the entry is then removed, so the next
    // start finds none either.
    activityId_ = activityId && !activityId->isEmpty() ? activityId : std::nullopt;
    if (activityId_) repo_.setMeta(kMetaActivity, *activityId_);
    else repo_.removeMeta(kMetaActivity);
    Q_EMIT changed();
}

void UiPrefs::setMissionDate(const std::optional<QDate>& date)
{
    missionDate_ = date;
    Q_EMIT changed();
}

void UiPrefs::setMissionShift(const std::optional<Shift>& shift)
{
    missionShift_ = shift;
    missionExtra_.reset();
    Q_EMIT changed();
}

void UiPrefs::setMissionExtra(const std::optional<QString>& rosterId)
{
    missionExtra_ = rosterId;
    Q_EMIT changed();
}

std::optional<Activity> UiPrefs::activityFor(const Repo& repo) const
{
    // A choice that is not active is passed over but stays in activityId_, so it applies again
    // once the activity is active.
    if (std::optional<Activity> chosen = Lookups::activity(repo, activityId_); chosen && chosen->active())
        return chosen;
    if (const std::optional<QString>& me = repo.userId()) {
        if (std::optional<Person> person = Lookups::person(repo, me); person && !person->homeBaseId().isEmpty()) {
            const QList<Activity> home = Lookups::activities(repo, {.baseId = person->homeBaseId()});
            if (!home.isEmpty()) return home.first();
        }
    }
    const QList<Activity> all = Lookups::activities(repo);
    if (all.isEmpty()) return std::nullopt;
    return all.first();
}

Shift UiPrefs::shiftFor(const Repo& repo, std::optional<QDateTime> now) const
{
    if (missionShift_) return *missionShift_;
    const QDateTime local = localNow(repo, now);
    const double hour = hoursOfDay(local.time());
    // The company's hours are whole hours, read as everywhere else.
    const double nightStart = GlobalSettings::nightStartHour(repo);
    const double dayStart = GlobalSettings::dayStartHour(repo);
    // Joined by "or" because the night runs over midnight: with 20 and 8, the hours 20.0 and 3.5
    // are night, 8.0 and 19.5 are day. The start hour belongs to the shift it opens.
    return hour >= nightStart || hour < dayStart ? Shift::night : Shift::day;
}

QDate UiPrefs::dateFor(const Repo& repo, std::optional<QDateTime> now) const
{
    if (missionDate_) return *missionDate_;
    // dutyDate gives the day as ISO text; text that is no ISO date would yield an invalid QDate.
    return QDate::fromString(GlobalSettings::dutyDate(repo, localNow(repo, now)), Qt::ISODate);
}

void UiPrefs::linkDuty(const std::optional<QString>& dutyId)
{
    linkedDuty_ = dutyId;
    // Link the duty before the flight: the other order loses the flight, even when the same duty
    // is linked again.
    linkedFlight_.reset();
    Q_EMIT changed();
}

void UiPrefs::linkFlight(const std::optional<QString>& flightId)
{
    linkedFlight_ = flightId;
    Q_EMIT changed();
}

void UiPrefs::setMissionSetAside(const QString& messageId, bool setAside)
{
    if (setAside) setAside_.insert(messageId);
    else setAside_.remove(messageId);
    Q_EMIT changed();
}

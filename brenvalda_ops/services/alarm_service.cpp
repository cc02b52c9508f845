/*
 * Polls the server for crew alarms in a coroutine and turns each answer into two lists, the alarms
 * ringing now and the ids already answered. Changes to what rings go through update(), which
 * decides from those lists and the unread missions whether the device sounds and with which text.
 * Answering silences an alarm first and posts its acknowledgement afterwards; ids not yet
 * delivered stay pending and go out at the start of a later round. Coroutines check a life token
 * after an await before touching members, and the loop also stops once its generation number is
 * outdated.
 */
#include "services/alarm_service.h"

#include "services/alarm_api.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/repo.h"
#include "services/service_clock.h"
#include "services/session.h"
#include "services/store_state.h"

#include "duty/alarm_tones.h"
#include "model/activity.h"
#include "model/json_members.h"
#include "model/lookups.h"

#include <QHash>
#include <QPointer>

namespace {

struct AlarmServiceCurrent {
    QPointer<AlarmService> service;
};

struct AlarmSendsState {
    QSet<QString> ids;
    QHash<QString, int> inFlight;
};

AlarmSendsState& alarmSendsState(const Repo& store) { return StoreState::of<AlarmSendsState>(store); }

QStringList alarmServiceSplit(const std::optional<QString>& text)
{
    if (!text) return {};
    // Skipping empty parts makes an empty saved text restore as no ids instead of one empty id.
    return text->split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

namespace AlarmSends {

// Sends are counted per key, so two overlapping sends for one duty need two end() calls before the
// key counts as idle.
int begin(const Repo& store, const QString& key)
{
    int& count = alarmSendsState(store).inFlight[key];
    return ++count;
}

// Records the confirmed id in the same call that lowers the count, so the poll loop recognises an
// own alarm by one or the other. A count of 2 becomes 1; a count of 1, or a missing key, leaves no
// entry.
void end(const Repo& store, const QString& key, const std::optional<QString>& alarmId)
{
    AlarmSendsState& state = alarmSendsState(store);
    if (alarmId) state.ids.insert(*alarmId);
    const auto it = state.inFlight.find(key);
    const int count = it == state.inFlight.end() ? 1 : *it;
    if (count == 1 || count - 1 < 0) state.inFlight.remove(key);
    else state.inFlight[key] = count - 1;
}

const QSet<QString>& ids(const Repo& store) { return alarmSendsState(store).ids; }

int inFlight(const Repo& store, const QString& key) { return alarmSendsState(store).inFlight.value(key, 0); }

} // namespace AlarmSends

// An id already present keeps its old place, so adding it again does not save it from
// keepNewest().
void AlarmIdSet::add(const QString& id)
{
    if (set_.contains(id)) return;
    set_.insert(id);
    order_.append(id);
}

void AlarmIdSet::remove(const QString& id)
{
    if (!set_.remove(id)) return;
    order_.removeOne(id);
}

// Drops from the front, where the oldest ids are: with 103 ids and a count of 100 the first three
// go.
void AlarmIdSet::keepNewest(int count)
{
    while (order_.size() > count) set_.remove(order_.takeFirst());
}

void AlarmIdSet::clear()
{
    order_.clear();
    set_.clear();
}

AlarmService::AlarmService(Session& session, Repo& repo, AlarmServiceOptions options, QObject* parent)
    : QObject(parent), session_(session), repo_(repo), store_(&repo), clock_(options.clock ? *options.clock : ServiceClock::system())
{
    device_ = options.makeDevice ? options.makeDevice() : std::make_unique<AlarmDevice>(AlarmDeviceOptions{.clock = &clock_});
}

AlarmService::~AlarmService()
{
    dispose();
    guard_.end();
}

// Null before start() and after dispose().
AlarmService* AlarmService::current(const Repo& store) { return StoreState::of<AlarmServiceCurrent>(store).service; }

// Grows by 2 s per failure up to 30 s: 3 failures give 6000 ms, 15 or more give 30000 ms. A
// refused sign-in waits the full 30 s from the first time.
std::int64_t AlarmService::pauseAfter(int failures, bool unauthorized)
{
    if (unauthorized) return unauthorizedMillis;
    return std::min<std::int64_t>(2'000LL * failures, 30'000);
}

bool AlarmService::ready() const
{
    return session_.client() && session_.token() && repo_.userId();
}

// Works once per object: dispose() is final, and a later start() does nothing.
void AlarmService::start()
{
    if (started_ || disposed_) return;
    started_ = true;
    StoreState::of<AlarmServiceCurrent>(repo_).service = this;
    // The lambda takes its values as parameters, not captures: parameters are copied into the
    // coroutine frame, while captures would vanish with the temporary closure at the first
    // suspension.
    [](AlarmService* self, LifeGuard::Token alive) -> QCoro::Task<> {
        QCoro::Task<> preparing = self->device_->prepare();
        co_await std::move(preparing);
        if (*alive) Q_EMIT self->changed();
    }(this, guard_.token());
    repoConnection_ = connect(&repo_, &Repo::changed, this, &AlarmService::checkTone);
    const std::uint64_t generation = ++generation_;
    loop(generation);
    checkTone();
}

void AlarmService::dispose()
{
    if (disposed_) return;
    disposed_ = true;
    started_ = false;
    // A loop suspended in a request or sleep sees the new number when it resumes and ends.
    ++generation_;
    if (store_) {
        QPointer<AlarmService>& current = StoreState::of<AlarmServiceCurrent>(*store_).service;
        // Another service started on the same store may have taken this place; its pointer must
        // stay.
        if (current == this) current = nullptr;
    }
    disconnect(repoConnection_);
    if (sounding_) {
        sounding_ = false;
        device_->stop();
    }
}

void AlarmService::restore()
{
    answered_.clear();
    pendingAcks_.clear();
    for (const QString& id : alarmServiceSplit(repo_.metaText(answeredKey))) answered_.add(id);
    for (const QString& id : alarmServiceSplit(repo_.metaText(pendingKey))) pendingAcks_.add(id);
}

// Only the answered list is trimmed. Pending ids are all kept, since each is still owed to the
// server. Ids are joined with commas, so an id must not contain one.
void AlarmService::persist()
{
    answered_.keepNewest(keptAnswered);
    repo_.setMeta(answeredKey, answered_.list().join(QLatin1Char(',')));
    repo_.setMeta(pendingKey, pendingAcks_.list().join(QLatin1Char(',')));
}

QCoro::Task<> AlarmService::loop(std::uint64_t generation)
{
    const LifeGuard::Token alive = guard_.token();
    // If the saved lists cannot be read, polling goes on with what was restored.
    try {
        restore();
    } catch (...) {
    }
    int failures = 0;
    // The token comes first in the condition, because the other two read members that are gone
    // once the service is destroyed.
    while (*alive && started_ && generation_ == generation) {
        // Waiting for a signed-in user is not a failure, so the pause stays at 5 s and does not
        // grow.
        if (!ready()) {
            co_await sleepFor(clock_, idleMillis);
            continue;
        }
        bool unauthorized = false;
        try {
            const std::shared_ptr<ApiClient> client = session_.client();
            takeNativeAcks();
            // Acknowledgements go out before the wait, which may stay open for long.
            QCoro::Task<> acks = sendAcks(client);
            co_await std::move(acks);
            if (!*alive || generation_ != generation) co_return;
            QStringList ringingIds;
            for (const CrewAlarm& a : ringing_) ringingIds << a.id;
            QCoro::Task<JsonObject> waiting = AlarmApi::waitAlarms(client, seq_, ringingIds);
            const JsonObject answer = co_await std::move(waiting);
            if (!*alive || generation_ != generation) co_return;
            ++answers_;
            // The cursor lives only in memory and begins at 0 in a new run; the restored answered
            // list keeps alarms from ringing again if the server reports them anew.
            if (const auto seq = JsonMembers::whole<std::int64_t>(answer, "seq")) seq_ = *seq;
            if (const Json* stopped = answer.if_contains("stopped"); stopped && stopped->is_array()) {
                QSet<QString> ids;
                for (const Json& id : stopped->as_array())
                    ids.insert(id.is_string() ? toQString(id.as_string()) : JsonText::serialize(id));
                // Stopped alarms leave before new ones are added, so an id in both lists can ring
                // again.
                ringing_.removeIf([&](const CrewAlarm& a) { return ids.contains(a.id); });
            }
            if (const Json* alarms = answer.if_contains("alarms"); alarms && alarms->is_array()) {
                for (const Json& entry : alarms->as_array()) {
                    const std::optional<CrewAlarm> alarm = CrewAlarm::fromJson(entry);
                    if (!alarm || answered_.contains(alarm->id)) continue;
                    if (std::any_of(ringing_.begin(), ringing_.end(), [&](const CrewAlarm& r) { return r.id == alarm->id; }))
                        continue;
                    // Never rung by one's own alarm, nor by one this device is sending.
                    if (alarm->byId == repo_.userId() || AlarmSends::ids(repo_).contains(alarm->id) ||
                        (!alarm->dutyId.isEmpty() && AlarmSends::inFlight(repo_, alarm->dutyId) > 0)) {
                        // Marked as answered without an acknowledgement, so it stays silent in
                        // later polls even after the send has ended.
                        answered_.add(alarm->id);
                        continue;
                    }
                    ringing_.append(*alarm);
                }
            }
            update();
            failures = 0;
            continue;
        } catch (const ApiException& e) {
            // Only the status is noted here, since co_await is not allowed inside a catch block;
            // the pause follows below.
            unauthorized = e.status() == 401;
        } catch (...) {
        }
        if (!*alive || generation_ != generation) co_return;
        ++failures;
        co_await sleepFor(clock_, pauseAfter(failures, unauthorized));
    }
}

QCoro::Task<> AlarmService::sendAcks(std::shared_ptr<ApiClient> client)
{
    if (pendingAcks_.isEmpty()) co_return;
    const LifeGuard::Token alive = guard_.token();
    // A copy, because answer() can change the pending list while a post is awaited.
    const QStringList ids = pendingAcks_.list();
    for (const QString& id : ids) {
        if (!*alive || !started_) co_return;
        // acking_ is shared with answer(), so one id is not posted twice at the same time.
        if (acking_.contains(id)) continue;
        acking_.insert(id);
        try {
            QCoro::Task<JsonObject> posting = AlarmApi::ackAlarm(client, id);
            co_await std::move(posting);
            if (!*alive) co_return;
            acking_.remove(id);
            pendingAcks_.remove(id);
        } catch (const ApiException& e) {
            // Other API errors leave the id pending and the loop moves on to the next id; errors
            // of another kind are rethrown and count as a failed poll round.
            if (!*alive) co_return;
            acking_.remove(id);
            // The server no longer knows it: nothing left to tell.
            if (e.status() == 404) pendingAcks_.remove(id);
        } catch (...) {
            if (*alive) acking_.remove(id);
            throw;
        }
    }
    persist();
}

// Treats acknowledgements made outside the application like answers given here. It runs before
// sendAcks(), so they are posted in the same round.
void AlarmService::takeNativeAcks()
{
    const QStringList ids = device_->takeAcks();
    if (ids.isEmpty()) return;
    for (const QString& id : ids) {
        answered_.add(id);
        pendingAcks_.add(id);
        ringing_.removeIf([&](const CrewAlarm& a) { return a.id == id; });
    }
    update();
    persist();
}

void AlarmService::update()
{
    Q_EMIT changed();
    if (!ringing_.isEmpty()) {
        // The alarm that arrived last supplies the title and text for all that ring.
        const CrewAlarm& last = ringing_.last();
        const std::optional<Activity> activity = Lookups::activity(repo_, last.activityId);
        const QString title = activity ? QStringLiteral("Mission alarm · ") + activity->displayName() : QStringLiteral("Mission alarm");
        QString body = last.text;
        if (!last.byName.isEmpty()) body += QStringLiteral(" (") + last.byName + QLatin1Char(')');
        // Two stealth alarms alone ring quietly; one full alarm or one unread mission beside them
        // makes the device ring aloud.
        const bool quiet = missions_.isEmpty() &&
                           std::all_of(ringing_.begin(), ringing_.end(), [](const CrewAlarm& a) { return a.stealth; });
        device_->start(quiet, body, title);
        sounding_ = true;
    } else if (!missions_.isEmpty() && started_) {
        // Missions can be set before start(); they are kept then and sound at the first update()
        // after it.
        device_->start(false, missionBody_, missionTitle_);
        sounding_ = true;
    } else if (sounding_) {
        sounding_ = false;
        device_->stop();
    }
}

// The alarm is taken by value, since its entry in ringing_ is removed before the first await.
QCoro::Task<> AlarmService::answer(CrewAlarm alarm)
{
    const LifeGuard::Token alive = guard_.token();
    const QString id = alarm.id;
    answered_.add(id);
    device_->answered(id);
    ringing_.removeIf([&](const CrewAlarm& a) { return a.id == id; });
    update();
    // Saved before the post, so the acknowledgement survives a failed request or a closed program.
    pendingAcks_.add(id);
    persist();
    const std::shared_ptr<ApiClient> client = session_.client();
    if (!client || acking_.contains(id)) co_return;
    acking_.insert(id);
    try {
        QCoro::Task<JsonObject> posting = AlarmApi::ackAlarm(client, id);
        co_await std::move(posting);
        if (!*alive) co_return;
        pendingAcks_.remove(id);
        persist();
    } catch (...) {
        // Stays pending; the poll loop sends it later.
    }
    if (*alive) acking_.remove(id);
}

QCoro::Task<> AlarmService::answerAll()
{
    const LifeGuard::Token alive = guard_.token();
    // A copy, as answer() removes entries from ringing_; alarms arriving meanwhile are not
    // answered.
    const QList<CrewAlarm> all = ringing_;
    for (const CrewAlarm& alarm : all) {
        if (!*alive) co_return;
        QCoro::Task<> answering = answer(alarm);
        co_await std::move(answering);
    }
}

void AlarmService::ringMissions(const QStringList& ids, const QString& title, const QString& body)
{
    // With a and b ringing, a list of a and c rings again because c is new, and an empty list ends
    // it. A list of only a is stored without a new ring, and the title and body stay as they were.
    const bool added = std::any_of(ids.begin(), ids.end(), [this](const QString& id) { return !missions_.contains(id); });
    const bool ended = ids.isEmpty() && !missions_.isEmpty();
    missions_ = ids;
    if (!added && !ended) return;
    missionTitle_ = title;
    missionBody_ = body;
    update();
}

// Only the device is muted: the ringing list and pending acknowledgements stay as they are.
void AlarmService::mute()
{
    device_->mute(muteMinutes);
    Q_EMIT changed();
}

void AlarmService::unmute()
{
    device_->mute(0);
    Q_EMIT changed();
}

// Runs at start and on every store change, so it must return cheaply when nothing is due.
void AlarmService::checkTone()
{
    if (!started_) return;
    const SyncRecord* me = repo_.userId() ? repo_.get(*repo_.userId()) : nullptr;
    const Json none;
    const QString toneId = AlarmTones::idOf(me ? (*me)[u"alarmTone"] : none);
    const QString quietId = AlarmTones::quietIdOf(me ? (*me)[u"quietAlarmTone"] : none);
    const std::int64_t now = clock_.nowMillis();
    // Unchanged tones are passed to the device again only after an hour: a store change 59 minutes
    // after the last check does nothing, one at 61 minutes calls useTone() again.
    if (toneId_ == toneId && quietToneId_ == quietId && toneCheckedAt_ && now - *toneCheckedAt_ < toneCheckMillis) return;
    toneId_ = toneId;
    quietToneId_ = quietId;
    toneCheckedAt_ = now;
    device_->useTone(session_.client(), toneId, quietId);
}

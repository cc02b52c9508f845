#pragma once

// The one receiver of crew alarms per signed-in user on a device: it keeps one request waiting
// at the server's alarms wait, rings what arrives through its AlarmDevice, keeps the list of
// alarms that ring now, sends the user's acknowledgements and keeps them (in the store's meta)
// until the server has them, and mutes on request. The alarm overlay owns it.

#include "services/alarm_device.h"
#include "services/life_guard.h"

#include "comms/alarm.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class Repo;
class ServiceClock;
class Session;

// The alarms this device is sending, kept with the program's store: the crew alarm panel
// brackets each send, so the sender's own device never rings for it.
namespace AlarmSends {
int begin(const Repo& store, const QString& key);
void end(const Repo& store, const QString& key, const std::optional<QString>& alarmId);
// Alarms this device sent and the server confirmed.
const QSet<QString>& ids(const Repo& store);
// Sends under way for the key (a duty id).
int inFlight(const Repo& store, const QString& key);
} // namespace AlarmSends

// An ordered set: insertion order kept.
class AlarmIdSet {
public:
    bool contains(const QString& id) const { return set_.contains(id); }
    void add(const QString& id);
    void remove(const QString& id);
    void keepNewest(int count);
    const QStringList& list() const { return order_; }
    bool isEmpty() const { return order_.isEmpty(); }
    void clear();

private:
    QStringList order_;
    QSet<QString> set_;
};

struct AlarmServiceOptions {
    // Makes the service's own device; a plain device when empty.
    std::function<std::unique_ptr<AlarmDevice>()> makeDevice{};
    // The system clock when null.
    const ServiceClock* clock = nullptr;
};

class AlarmService : public QObject {
    Q_OBJECT

public:
    static constexpr int keptAnswered = 100;
    static constexpr std::int64_t idleMillis = 5'000;
    static constexpr std::int64_t unauthorizedMillis = 30'000;
    static constexpr std::int64_t toneCheckMillis = 60LL * 60 * 1000;
    static constexpr int muteMinutes = 30;
    static inline const QString answeredKey = QStringLiteral("alarm.answered");
    static inline const QString pendingKey = QStringLiteral("alarm.pendingAcks");

    AlarmService(Session& session, Repo& repo, AlarmServiceOptions options = {}, QObject* parent = nullptr);
    ~AlarmService() override;

    // The started service of the store's program, for the mission alert and the mission actions.
    static AlarmService* current(const Repo& store);

    void start();
    void dispose();
    bool isStarted() const { return started_; }

    const QList<CrewAlarm>& ringing() const { return ringing_; }
    QCoro::Task<> answer(CrewAlarm alarm);
    QCoro::Task<> answerAll();
    void mute();
    void unmute();
    std::optional<QDateTime> mutedUntil() const { return device_->mutedUntil(); }
    // The operation centre's missions the person has not read: they ring as a full alarm does
    // until none is left. A mission new to the list rings again (and brings the window forward).
    void ringMissions(const QStringList& ids, const QString& title, const QString& body);
    const QStringList& missionsRinging() const { return missions_; }

    AlarmDevice& device() const { return *device_; }
    std::int64_t cursor() const { return seq_; }
    const AlarmIdSet& answered() const { return answered_; }
    const AlarmIdSet& pendingAcks() const { return pendingAcks_; }
    // Poll answers taken since the start.
    int answers() const { return answers_; }
    // The pause after that many failures in a row.
    static std::int64_t pauseAfter(int failures, bool unauthorized);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loop(std::uint64_t generation);
    QCoro::Task<> sendAcks(std::shared_ptr<ApiClient> client);
    void takeNativeAcks();
    void update();
    void restore();
    void persist();
    void checkTone();
    bool ready() const;

    Session& session_;
    Repo& repo_;
    // The store may go before the service (its window's services go before the window's
    // widgets); the store's pointer to this service then went with it.
    QPointer<Repo> store_;
    const ServiceClock& clock_;
    std::unique_ptr<AlarmDevice> device_;
    QList<CrewAlarm> ringing_;
    QStringList missions_;
    QString missionTitle_;
    QString missionBody_;
    AlarmIdSet answered_;
    AlarmIdSet pendingAcks_;
    QSet<QString> acking_;
    std::int64_t seq_ = 0;
    std::uint64_t generation_ = 0;
    bool started_ = false;
    bool sounding_ = false;
    bool disposed_ = false;
    int answers_ = 0;
    std::optional<QString> toneId_;
    std::optional<QString> quietToneId_;
    std::optional<std::int64_t> toneCheckedAt_;
    QMetaObject::Connection repoConnection_;
    LifeGuard guard_;
};

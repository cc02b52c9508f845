#pragma once

// Keeps one request waiting at the server's chat watch ("/api/comms/wait"): when chat records
// changed after the device's synchronisation cursor, one synchronisation runs at once (and is
// waited for, then 300 ms pass, before the next wait goes out, so a run still under way is not
// asked for again and again). A run already under way is waited for first, and is enough when it
// took the cursor to the server's sequence of the answer. The waiting and the pauses after
// failures are the shared long poll's.

#include "services/life_guard.h"
#include "services/long_poll.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class ServiceClock;
class Session;
class SyncService;

class CommsWatch : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t afterSyncPauseMillis = 300;

    CommsWatch(Session& session, SyncService& sync, const ServiceClock& clock, QObject* parent = nullptr);
    ~CommsWatch() override;

    void start();
    void stop();
    bool isRunning() const { return poll_->isRunning(); }
    const LongPoll& poll() const { return *poll_; }
    // Synchronisations the watch has run.
    int syncs() const { return syncs_; }

private:
    QCoro::Task<JsonObject> request();
    bool ready() const;

    Session& session_;
    SyncService& sync_;
    const ServiceClock& clock_;
    std::unique_ptr<LongPoll> poll_;
    // The server of the last answer: cursors belong to one server.
    QString answeredBy_;
    bool running_ = false;
    bool syncOwed_ = false;
    // The server's sequence in the answer that owes the synchronisation.
    std::optional<std::int64_t> owedSeq_;
    int syncs_ = 0;
    LifeGuard guard_;
};

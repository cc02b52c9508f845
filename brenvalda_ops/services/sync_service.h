#pragma once

// Exchanges the store's changes with the company server. A run uploads the queued blobs,
// posts the outbox with the last server sequence ("/api/sync") and applies the answer to the
// store in one go; a failed run leaves the local data untouched, sets offline (no server
// reached) or error (with the server's text) and is retried by the next timer. Timers: a run
// every 20 s, the server check ("/api/info") every 120 s, a run 600 ms after a local change
// and 100 ms after a request (kick), and on every connectivity change and resume.

#include "model/sync_record.h"
#include "services/life_guard.h"
#include "services/service_clock.h"
#include "util/json.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Repo;
class Session;
class ApiClient;
class StringPool;

enum class SyncState { idle, syncing, offline, error, signedOut };

// What the last run exchanged (for the status views and the benchmark).
struct SyncRunStats {
    int blobsUploaded = 0;
    int posted = 0;   // outbox records sent
    int acked = 0;
    int received = 0; // records merged from the server
    int rounds = 0;   // "/api/sync" posts
};

QString key(SyncState state);

class SyncService : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t periodMillis = 20'000;
    static constexpr std::int64_t serverCheckMillis = 120'000;
    static constexpr std::int64_t requestDelayMillis = 100;
    static constexpr std::int64_t changeDelayMillis = 600;
    static constexpr std::size_t defaultMaxPatches = 5000;
    static constexpr std::size_t defaultMaxBodyBytes = 16u << 20;

    SyncService(Repo& repo, Session& session, const ServiceClock& clock = ServiceClock::system(),
                QObject* parent = nullptr);
    ~SyncService() override;

    Repo& repo() const { return repo_; }
    SyncState state() const { return state_; }
    // Why the store cannot save changes now (a full disk), for the person; empty while it can.
    // The changes stay in memory and the store retries.
    const QString& writeProblem() const { return writeProblem_; }
    // The text of the last failure (error and offline).
    const QString& errorText() const { return errorText_; }
    // The end of the last successful run; none before the first.
    const std::optional<QDateTime>& lastSync() const { return lastSync_; }
    // The "app" object of the last server information; empty until known.
    const JsonObject& app() const { return app_; }

    // The one-line status text.
    QString label() const;
    // "last updated " and hh:mm for a run today, else day/month hh:mm; "" before the first.
    QString lastUpdatedText() const;
    // A remark while requests go to another server of the group than the signed-in one.
    QString serverNote() const;

    // Hooks into the store and the session and starts the timers, the first server check and
    // the first run.
    void start();
    void stop();

    // One run: the state is syncing (or signedOut without a client, token or user) before it
    // returns; during a run it asks for one more run after it and completes when that one
    // ends. Failures set the state; they are never raised.
    QCoro::Task<> syncNow();
    // Completes when the run under way, if any, has ended; asks for none.
    QCoro::Task<> runUnderWay();
    // One run after the delay, replacing a pending one.
    void kick(std::int64_t delayMillis = requestDelayMillis);
    void connectivityChanged() { kick(); }
    void resumed() { kick(); }
    // GET "/api/info": the "app" object, the server group, the limits.
    QCoro::Task<> checkServer();

    bool isRunning() const { return running_; }
    const SyncRunStats& lastRun() const { return lastRun_; }

Q_SIGNALS:
    void changed();
    void runFinished();

private:
    bool canSync() const;
    void setState(SyncState state, const QString& error = {});
    QCoro::Task<> runLoop();
    QCoro::Task<> runOnce();
    QCoro::Task<> uploadBlobs(std::shared_ptr<ApiClient> client);
    QCoro::Task<> exchange(std::shared_ptr<ApiClient> client);
    // The next outbox records to post, before the post cuts them to the server's request size.
    std::vector<SyncRecord> nextPatches();
    void sessionChanged();

    Repo& repo_;
    Session& session_;
    const ServiceClock& clock_;
    SyncState state_ = SyncState::signedOut;
    QString errorText_;
    std::optional<QDateTime> lastSync_;
    JsonObject app_;
    SyncRunStats lastRun_;
    SyncRunStats currentRun_;
    std::size_t maxPatches_ = defaultMaxPatches;
    // Shares field keys, types and authors between the records of every answer.
    std::unique_ptr<StringPool> strings_;
    std::size_t maxBodyBytes_ = defaultMaxBodyBytes;
    bool started_ = false;
    bool running_ = false;
    bool more_ = false;
    std::uint64_t startedRuns_ = 0;
    std::uint64_t finishedRuns_ = 0;
    std::unique_ptr<ServiceTimer> periodic_;
    std::unique_ptr<ServiceTimer> serverCheck_;
    std::unique_ptr<ServiceTimer> debounce_;
    QString writeProblem_;
    LifeGuard guard_;
};

// The current time of the screens: the store's wall clock (device time plus the server clock
// offset) as a UTC date-time.
QDateTime pollNow(const Repo& repo);

namespace SyncTexts {
inline const QString badAnswer = QStringLiteral("The server's answer could not be read");
// The status line while the local database refuses writes (the banner says why).
inline const QString cannotSave = QStringLiteral("Changes cannot be saved on this device");
} // namespace SyncTexts

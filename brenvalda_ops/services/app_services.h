#pragma once

// The services of the running program, built once at start in this order and kept for its
// whole life: local store, session, synchronisation, UI preferences, what the server holds of
// the person's cards, the sections opened on screens, version, updater, flight recorder (set by its own subsystem), offline
// cache (built once the recorder is set, or on first use where none is). Screens reach them
// through AppScope.

#include "services/life_guard.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QWidget;
class DeviceSensors;
class AppUpdater;
class CardCache;
class OfflineCache;
class Repo;
class SecretStore;
struct SectionMemory;
class ServiceClock;
class ServiceTimer;
class Session;
class SyncService;
class UiPrefs;
class UpdateInstaller;

struct AppServicesOptions {
    // The database file; "brenvalda_ops.db" in the application-support directory when empty.
    QString databasePath{};
    // Folder of the offline cache; "offline" in the application's cache directory when empty.
    QString cacheFolder{};
    // Protected storage for the token; the system keychain when none.
    SecretStore* secrets = nullptr;
    const ServiceClock* clock = nullptr;
    std::shared_ptr<QNetworkAccessManager> network{};
    UpdateInstaller* installer = nullptr;
    // The running version; the build's own when empty.
    QString version{};
    // Follow the platform's connectivity changes and the application's resume.
    bool watchPlatform = true;
    // The device's position and motion sensors for the flight recorder; the platform's when empty.
    std::function<std::unique_ptr<DeviceSensors>()> sensors{};
    // Work for this thread while the store loads on another (RepoOptions::whileLoading).
    std::function<void()> whileStoreLoads{};
};

class AppServices : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t prefetchDelayMillis = 15'000;
    static constexpr std::int64_t prefetchPeriodMillis = 30LL * 60 * 1000;

    // Throws StoreError when the database cannot be used.
    explicit AppServices(AppServicesOptions options = {}, QObject* parent = nullptr);
    ~AppServices() override;

    Repo& repo() const { return *repo_; }
    Session& session() const { return *session_; }
    SyncService& sync() const { return *sync_; }
    UiPrefs& uiPrefs() const { return *uiPrefs_; }
    const QString& version() const { return version_; }
    AppUpdater& updater() const { return *updater_; }
    OfflineCache& offlineCache() const;
    // What the server holds of the signed-in person's cards.
    CardCache& cardCache() const { return *cardCache_; }
    const std::shared_ptr<QNetworkAccessManager>& network() const { return network_; }
    const ServiceClock& clock() const { return *clock_; }
    // The sections the person opened on screens while this program runs.
    SectionMemory& sectionMemory() const { return *sectionMemory_; }

    // The flight recorder of its own subsystem; owned from then on. The offline cache follows it.
    void setFlightRecorder(QObject* recorder);
    QObject* flightRecorder() const { return flightRecorder_; }
    // The sensors the options name; nullptr for the platform's.
    std::unique_ptr<DeviceSensors> makeSensors() const;

    // What the periodic offline prefetch does (offline map packs and the like); its failures
    // are ignored.
    void setOfflinePrefetch(std::function<QCoro::Task<>()> prefetch) { prefetch_ = std::move(prefetch); }

    // Reads the sign-in back, signs in with a sign-in link of the command line, starts the
    // synchronisation and, 15 s later, the offline prefetch, which repeats every 30 minutes.
    QCoro::Task<> start(QStringList arguments);
    // Why the command line's sign-in link did not work; empty otherwise.
    const QString& startNotice() const { return startNotice_; }

    // -1, 0 or 1 from the first three numbers of two version texts split at ".", "+" or "-"
    // (missing or unreadable numbers count as 0).
    static int compareVersions(const QString& a, const QString& b);
    // "windows" on Windows, the platform's own name elsewhere.
    static QString platformKey();

Q_SIGNALS:
    void started();

private:
    QCoro::Task<> runPrefetch();
    void watchPlatform();

    AppServicesOptions options_;
    const ServiceClock* clock_;
    std::shared_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<SecretStore> ownSecrets_;
    std::unique_ptr<Repo> repo_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<SyncService> sync_;
    std::unique_ptr<UiPrefs> uiPrefs_;
    QString version_;
    std::unique_ptr<AppUpdater> updater_;
    QPointer<QObject> flightRecorder_;
    mutable std::unique_ptr<OfflineCache> offlineCache_;
    std::unique_ptr<CardCache> cardCache_;
    std::unique_ptr<SectionMemory> sectionMemory_;
    std::unique_ptr<ServiceTimer> prefetchTimer_;
    std::function<QCoro::Task<>()> prefetch_;
    QString startNotice_;
    LifeGuard guard_;
};

// The services of the window a widget lives in.
namespace AppScope {

// Makes the services, and their memory of opened sections, reachable from the widget and
// everything inside it.
void install(QWidget* root, AppServices* services);
// The services of the nearest widget up the parent chain that has them; nullptr when none.
AppServices* of(const QWidget* widget);
// The same; Qt widgets have no rebuild dependency to register.
inline AppServices* read(const QWidget* widget) { return of(widget); }

} // namespace AppScope

// The store of the widget's services (AppContext.repo). The widget must live under an
// installed scope.
Repo& appRepo(const QWidget* widget);

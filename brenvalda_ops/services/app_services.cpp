/*
 * Builds the long-lived services of the application, starts them, takes them down in order and
 * lets widgets find them. The constructor creates the store first and then what depends on it;
 * start restores the session, follows a sign-in link if one was given, and then sets
 * synchronisation and the prefetch timer going. The destructor ends the life guard first, so that
 * a suspended start stops at its next check, and closes the store last. Widgets reach the object
 * through a property set on their root widget.
 */
#include "services/app_services.h"

#include "services/app_updater.h"
#include "services/card_cache.h"
#include "services/device_sensors.h"
#include "services/offline_cache.h"
#include "services/repo.h"
#include "services/section_memory.h"
#include "services/secret_store.h"
#include "services/service_clock.h"
#include "services/session.h"
#include "services/store/record_loader.h"
#include "services/sync_service.h"
#include "services/ui_prefs.h"
#include "services/widget_property.h"
#include "util/build_info.h"

#include <QDir>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QVariant>
#include <QWidget>

#include <array>
#include <stdexcept>

namespace {

const char* const kScopeProperty = "brenvaldaAppServices";

std::array<int, 3> versionNumbers(const QString& text)
{
    // Splits at dots, plus and minus and reads three numbers: "1.4.2-beta" gives 1, 4, 2, and "2"
    // gives 2, 0, 0. A part that is no number, like "v2", counts as 0.
    static const QRegularExpression separators(QStringLiteral("[.+-]"));
    const QStringList parts = text.trimmed().split(separators);
    std::array<int, 3> numbers{0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int n = parts[i].trimmed().toInt(&ok);
        numbers[static_cast<std::size_t>(i)] = ok ? n : 0;
    }
    return numbers;
}

} // namespace

AppServices::AppServices(AppServicesOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)),
      clock_(options_.clock ? options_.clock : &ServiceClock::system()),
      network_(options_.network ? options_.network : std::make_shared<QNetworkAccessManager>())
{
    RecordLoader::keepLargeBlocksApart();
    SecretStore* secrets = options_.secrets;
    if (!secrets) {
        ownSecrets_ = std::make_unique<KeychainSecretStore>();
        secrets = ownSecrets_.get();
    }
    const ServiceClock* clock = clock_;

    // The session and the synchronisation below are built on objects made before them, so this
    // order has to stay.
    repo_ = std::make_unique<Repo>(RepoOptions{
        .path = options_.databasePath, .wall = [clock] { return clock->nowMillis(); }, .whileLoading = options_.whileStoreLoads});
    session_ = std::make_unique<Session>(*repo_, SessionOptions{.secrets = secrets, .network = network_, .clock = clock_});
    sync_ = std::make_unique<SyncService>(*repo_, *session_, *clock_);
    uiPrefs_ = std::make_unique<UiPrefs>(*repo_);
    cardCache_ = std::make_unique<CardCache>();
    sectionMemory_ = std::make_unique<SectionMemory>();
    const auto followOwner = [this] {
        cardCache_->setOwner(session_->serverAddress().value_or(QString()) + u' ' + session_->userId().value_or(QString()));
    };
    // Called once by hand, since the signal reports later changes only. The cache is the
    // connection's context, so destroying it in the destructor also ends these calls.
    followOwner();
    connect(session_.get(), &Session::changed, cardCache_.get(), followOwner);
    version_ = options_.version.isEmpty() ? QString::fromLatin1(BuildInfo::versionLabel) : options_.version;
    updater_ = std::make_unique<AppUpdater>(AppUpdaterOptions{.currentVersion = version_,
                                                              .network = network_,
                                                              .clock = clock_,
                                                              .installer = options_.installer});
    // The flight recorder comes next, set by its subsystem (setFlightRecorder), and the offline
    // cache after it.

    prefetchTimer_ = clock_->makeTimer();
    connect(prefetchTimer_.get(), &ServiceTimer::timeout, this, [this] {
        // Restarted before the round runs, so the period counts from one start to the next and not
        // from the end of a round.
        prefetchTimer_->start(prefetchPeriodMillis);
        runPrefetch();
    });
    if (options_.watchPlatform) watchPlatform();
}

AppServices::~AppServices()
{
    // start checks its token after each wait and returns once this has ended it. The recorder is a
    // child of this object but is deleted by hand below, because QObject would delete it only
    // after the store is gone.
    guard_.end();
    prefetchTimer_.reset();
    // Users of the store go first; the store writes what is queued as it closes.
    delete flightRecorder_.data();
    offlineCache_.reset();
    cardCache_.reset();
    updater_.reset();
    uiPrefs_.reset();
    sync_.reset();
    session_.reset();
    repo_.reset();
}

std::unique_ptr<DeviceSensors> AppServices::makeSensors() const
{
    return options_.sensors ? options_.sensors() : nullptr;
}

void AppServices::setFlightRecorder(QObject* recorder)
{
    // Without this check, setting the same recorder again would delete the very object about to be
    // used.
    if (flightRecorder_ == recorder) return;
    delete flightRecorder_.data();
    flightRecorder_ = recorder;
    if (recorder) recorder->setParent(this);
    // Next in the start order.
    offlineCache();
}

OfflineCache& AppServices::offlineCache() const
{
    if (!offlineCache_) {
        const QString folder = options_.cacheFolder.isEmpty()
                                   ? QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath("offline")
                                   : options_.cacheFolder;
        offlineCache_ = std::make_unique<OfflineCache>(folder, clock_);
    }
    return *offlineCache_;
}

void AppServices::watchPlatform()
{
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        if (QNetworkInformation* info = QNetworkInformation::instance())
            connect(info, &QNetworkInformation::reachabilityChanged, this, [this] { sync_->connectivityChanged(); });
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this, previous = app->applicationState()](Qt::ApplicationState state) mutable {
                    // Only a change into the active state counts: inactive to active calls
                    // resumed, active to active does not.
                    if (state == Qt::ApplicationActive && previous != Qt::ApplicationActive) sync_->resumed();
                    previous = state;
                });
    }
}

QCoro::Task<> AppServices::start(QStringList arguments)
{
    const LifeGuard::Token alive = guard_.token();
    co_await session_->restore();
    if (!*alive) co_return;
    QString link;
    for (const QString& argument : arguments) {
        // "--signin=" is 9 characters long; a bare link is taken as well, and the first argument
        // that parses wins.
        const QString text = argument.startsWith(QLatin1String("--signin=")) ? argument.mid(9) : argument;
        if (Session::parseSignInLink(text)) {
            link = text;
            break;
        }
    }
    if (!link.isEmpty()) {
        const QString text = link;
        // A sign-in refused or cut off does not stop the start: its text is kept as the notice and
        // the services run without it.
        try {
            co_await session_->signInWithLink(text);
        } catch (const ApiException& e) {
            if (*alive) startNotice_ = e.message();
        } catch (const NetworkError& e) {
            if (*alive) startNotice_ = e.message();
        }
        if (!*alive) co_return;
    }
    // Comes after restore and the link, so synchronisation begins with the session settled.
    sync_->start();
    prefetchTimer_->start(prefetchDelayMillis);
    // Beside the first screen's work: damage where opening does not read.
    repo_->checkFile();
    Q_EMIT started();
}

QCoro::Task<> AppServices::runPrefetch()
{
    if (!prefetch_) co_return;
    // The copy keeps the function and its captures alive while the task is suspended, even if
    // prefetch_ is replaced meanwhile. Nothing of this object is touched after the wait, so no
    // life token is needed.
    const std::function<QCoro::Task<>()> prefetch = prefetch_;
    try {
        co_await prefetch();
    } catch (const std::exception&) {
        // The next round tries again.
    }
}

int AppServices::compareVersions(const QString& a, const QString& b)
{
    const std::array<int, 3> x = versionNumbers(a);
    const std::array<int, 3> y = versionNumbers(b);
    // Numbers are compared, not text: "1.10.0" is newer than "1.9.3" because 10 > 9 in the second
    // place. Suffixes do not count, so "1.4.2-beta" equals "1.4.2".
    for (std::size_t i = 0; i < 3; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

QString AppServices::platformKey()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

void AppScope::install(QWidget* root, AppServices* services)
{
    // The property holds a plain pointer without ownership, so the services must outlive lookups
    // from under this root. It is stored as QObject*, the type that of() reads back.
    root->setProperty(kScopeProperty, QVariant::fromValue(static_cast<QObject*>(services)));
    SectionMemory::install(root, &services->sectionMemory());
}

AppServices* AppScope::of(const QWidget* widget)
{
    // With no property found the variant is empty and the result null, which appRepo turns into an
    // exception.
    return qobject_cast<AppServices*>(nearestWidgetProperty(widget, kScopeProperty).value<QObject*>());
}

Repo& appRepo(const QWidget* widget)
{
    AppServices* services = AppScope::of(widget);
    if (!services) throw std::logic_error("appRepo: the widget lives under no application scope");
    return services->repo();
}

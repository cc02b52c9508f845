// The application library's entry, called once by the host program.
#include "services/app_services.h"
#include "services/flight_recorder_setup.h"
#include "services/my_location/my_location.h"
#include "services/offline_maps/map_pack.h"
#include "services/platform/app_entry.h"
#include "services/platform/plugin_registry.h"
#include "services/repo.h"
#include "services/sync_service.h"
#include "services/store/store_file.h"
#include "services/store/store_lock.h"
#include "planning/fpl.h"
#include "pcsc_reader.h"
#include "ui/admin/heli_model_page.h"
#include "ui/base/building_page.h"
#include "ui/base/scans/native_colmap.h"
#include "ui/shell/banners.h"
#include "ui/alarm/alarm_overlay.h"
#include "ui/alarm/alarm_setup.h"
#include "ui/comms/comms_services.h"
#include "ui/engine/engine_screen.h"
#include "ui/map/planned_layers.h"
#include "ui/map/terrain3d_view.h"
#include "ui/map/weather_views.h"
#include "ui/people/card_scanner.h"
#include "ui/skills/course_passwords.h"
#include "ui/skills/course_sheet.h"
#include "ui/shell/desktop_presence.h"
#include "ui/shell/root_app.h"
#include "ui/shell/window_actions.h"
#include "ui/widgets/image_cache.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr qsizetype kImageCacheBytes = qsizetype(256) * 1024 * 1024;
constexpr int kImageCacheImages = 2000;

QStringList argumentList(int argc, const char* const* argv)
{
    QStringList out;
    for (int i = 0; i < argc; ++i) out << QString::fromUtf8(argv[i] ? argv[i] : "");
    return out;
}

// Shown instead of the application when the local database cannot be opened; the file is
// left as it is.
QWidget* storeProblemPage(QWidget* parent, const QString& message)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("app-store-problem"));
    auto* layout = new QVBoxLayout(page);
    auto* text = new QLabel(message, page);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return page;
}

// The engine teardown's web view is the host's.
class HostEngineViews : public EngineWebViews {
public:
    explicit HostEngineViews(WebViewFactory* factory) : factory_(factory) {}
    std::optional<QString> version() const override { return factory_->version(); }
    QWidget* create(QWidget* parent, const QColor& background, const QString& html, QString* error) override
    {
        return factory_->createLocalPage(parent, background, html, error);
    }

private:
    WebViewFactory* factory_;
};

// The 3D page's base map and terrain: the offline packs' tiles.
QCoro::Task<> serveTerrain3dTiles(AppServices* services)
{
    QPointer<PackManager> packs = co_await OfflineMaps::of(*services);
    Terrain3dView::setTiles([packs](const QString& kind, int z, int x, int y) -> std::optional<QByteArray> {
        if (!packs) return std::nullopt;
        return packs->tile(kind, PackTileKey{z, x, y});
    });
}

} // namespace

extern "C" Q_DECL_EXPORT int brenvalda_app_main(HostContext* host, int argc, const char* const* argv)
{
    if (!host || !host->window) return 1;
    const QStringList arguments = argumentList(argc, argv);
    ImageCache::shared().setLimits(kImageCacheBytes, kImageCacheImages);
    // The reporting office that takes flight plans no company office serves.
    AroOffice::setDefaultEmail(QSettings().value(QStringLiteral("flightPlan/defaultOfficeEmail")).toString());
    // The photogrammetry program's download: where it is looked up, and the one archive (with
    // its digest) an administrator allows to be installed.
    {
        const QSettings settings;
        ColmapReleaseSource colmap;
        colmap.api = settings.value(QStringLiteral("scans/colmapReleaseApi"), colmap.api).toString();
        colmap.asset = settings.value(QStringLiteral("scans/colmapAsset")).toString();
        colmap.sha256 = settings.value(QStringLiteral("scans/colmapSha256")).toString();
        NativeColmap::setReleaseSource(colmap);
    }

    AppServices* services = nullptr;
    try {
        services = new AppServices(AppServicesOptions{});
    } catch (const StoreError& e) {
        if (e.kind() == StoreError::Kind::InUse) {
            // One program per store: the running one comes forward and this start ends.
            const bool raised = StoreLock::askHolderToRaise(e.path());
            qWarning("%s%s", qUtf8Printable(e.message()), raised ? "" : " (it did not answer)");
            return 2;
        }
        host->window->setCentralWidget(storeProblemPage(host->window, e.message()));
        return 0;
    }
    // Identity chips: the computer's smart-card readers, where it has any. The driver goes with
    // the window, like everything else the application made.
    auto* smartCardReaders = new PcscTagDriver;
    NfcTagDriver::setShared(smartCardReaders);
    QObject::connect(host->window, &QObject::destroyed, [smartCardReaders] {
        NfcTagDriver::setShared(nullptr);
        delete smartCardReaders;
    });
    // Skills and courses: platform passwords in the system keychain.
    static KeychainCoursePasswords coursePasswords;
    CoursePasswordStore::install(&coursePasswords);
    FlightRecorder* recorder = FlightRecorderSetup::make(*services);
    services->setFlightRecorder(recorder);
    recorder->load();
    // Map tools: a position share still valid from the last run resumes at once.
    MyLocation::of(*services);
    // The map: the Flight tab's planned flights open it on their flight.
    PlannedMap::installFlightTabHook(&services->repo());
    // Offline maps: packs unused for a month go, the operating regions' packs are kept.
    services->setOfflinePrefetch([services] { return OfflineMaps::prefetch(*services); });
    if (WebViewFactory* web = host->plugins ? host->plugins->find<WebViewFactory>(PluginNames::webView) : nullptr; web && web->available()) {
        EngineScreen::setWebViews(std::make_shared<HostEngineViews>(web));
        Terrain3dView::setWebViews(web);
        HeliModelPage::install(web);
        serveTerrain3dTiles(services);
        // The outside pages an administrator set: the weather service and a base's buildings.
        WindyViews::setWebViews(web);
        BuildingLinks::webViewFactory() = [web](const QUrl& address, QWidget* parent) -> QWidget* {
            std::unique_ptr<WebViewFactory::WebPage> page = web->createWebPage(parent, {}, nullptr);
            if (!page) return nullptr;
            if (!page->load(address)) {
                delete page->widget();
                return nullptr;
            }
            // The handle may go: the view stays with its parent.
            return page->widget();
        };
    }
    // The card scanner reads its frames through the host's text channel.
    CardScannerPlatform::textPlugins() = host->plugins;
    MainWindowControl* control = host->plugins ? host->plugins->find<MainWindowControl>(PluginNames::mainWindow) : nullptr;
    if (control)
        QObject::connect(&services->repo(), &Repo::raiseRequested, host->window, [control] { control->raiseAndAlert(); });

    RootOptions options;
    options.shell.banners = [services] {
        return new Shell::Banners({.session = services->session(), .sync = services->sync(), .repo = services->repo(),
                                   .updater = services->updater(), .version = services->version()});
    };
    // The tray, the desktop's notifications and the close of the window while alarms are watched.
    auto* desktop = new DesktopPresence(host->window);
    options.shellServices = [services, desktop](QWidget* shell) {
        startCommsServices(*services, shell, [desktop](const QString& from, const QString& text) {
            desktop->messageArrived(from, text);
        });
    };
    options.alarmOverlay = [services, control, desktop](QWidget* page, const QString&) {
        AlarmOverlay* overlay = makeAlarmOverlay(*services, page, [control] {
            if (control) control->raiseAndAlert();
        });
        desktop->watch(&overlay->service());
        return overlay;
    };
    auto* root = new RootApp(services->session(), services->sync(), services->uiPrefs(), services->repo(),
                             std::move(options), host->window);
    root->setObjectName(QStringLiteral("app-root"));
    AppScope::install(root, services);
    host->window->setCentralWidget(root);
    installWindowActions(host->window, {.quit = [desktop] { desktop->requestQuit(); },
                                        .refresh = [services] { services->sync().syncNow(); },
                                        .preferences = [root] {
                                            if (root->shell()) root->shell()->select(QStringLiteral("settings"));
                                        }});

    // The services go with the window, after its widgets (a screen may still write to the
    // store while it closes).
    QObject::connect(host->window, &QObject::destroyed, [services] { delete services; });
    services->start(arguments);
    return 0;
}

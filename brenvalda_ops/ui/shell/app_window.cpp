#include "ui/shell/app_window.h"

#include "services/app_services.h"
#include "services/flight_recorder_setup.h"
#include "services/my_location/my_location.h"
#include "services/offline_maps/map_pack.h"
#include "services/platform/plugin_registry.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/store_state.h"
#include "services/sync_service.h"
#include "pcsc_reader.h"
#include "ui/admin/heli_model_page.h"
#include "ui/alarm/alarm_overlay.h"
#include "ui/alarm/alarm_setup.h"
#include "ui/base/building_page.h"
#include "ui/engine/engine_screen.h"
#include "ui/map/planned_layers.h"
#include "ui/map/terrain3d_view.h"
#include "ui/map/weather_views.h"
#include "ui/people/card_scanner.h"
#include "ui/shell/banners.h"
#include "ui/shell/desktop_presence.h"
#include "ui/shell/root_app.h"
#include "ui/shell/window_actions.h"
#include "ui/skills/course_access_card.h"
#include "ui/skills/course_passwords.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/material_icon.h"

#include <QMainWindow>
#include <QPointer>

namespace {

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
    Terrain3dView::setTiles(services->repo(), [packs](const QString& kind, int z, int x, int y) -> std::optional<QByteArray> {
        if (!packs) return std::nullopt;
        return packs->tile(kind, PackTileKey{z, x, y});
    });
}

} // namespace

namespace appWindowSetup {

// The services that hang on the host and the store, set up before the window's widgets.
void installDeviceServices(QMainWindow* window, AppServices* services)
{
    // Identity chips: the computer's smart-card readers, where it has any. The driver goes with
    // the window, like everything else the application made.
    auto* smartCardReaders = new PcscTagDriver;
    NfcTagDriver::setShared(smartCardReaders);
    QObject::connect(window, &QObject::destroyed, [smartCardReaders] {
        NfcTagDriver::setShared(nullptr);
        delete smartCardReaders;
    });
    // Skills and courses: platform passwords in the system keychain.
    struct AppCoursePasswords {
        KeychainCoursePasswords keychain = KeychainCoursePasswords();
    };
    CoursePasswordStore::install(services->repo(), &StoreState::of<AppCoursePasswords>(services->repo()).keychain);
    FlightRecorder* recorder = FlightRecorderSetup::make(*services);
    services->setFlightRecorder(recorder);
    recorder->load();
    // Map tools: a position share still valid from the last run resumes at once.
    MyLocation::of(*services);
    // The map: the Flight tab's planned flights open it on their flight.
    PlannedMap::installFlightTabHook(services->repo());
    // Offline maps: packs unused for a month go, the operating regions' packs are kept.
    services->setOfflinePrefetch([services] { return OfflineMaps::prefetch(*services); });
}

// The pages drawn by the host's web view, when it has one.
void installWebViews(PluginRegistry* plugins, AppServices* services)
{
    WebViewFactory* web = plugins ? plugins->find<WebViewFactory>(PluginNames::webView) : nullptr;
    if (!web || !web->available()) return;
    EngineScreen::setWebViews(services->repo(), std::make_shared<HostEngineViews>(web));
    Terrain3dView::setWebViews(services->repo(), web);
    HeliModelPage::install(services->repo(), web);
    serveTerrain3dTiles(services);
    // The outside pages an administrator set: the weather service and a base's buildings.
    WindyViews::setWebViews(services->repo(), web);
    BuildingLinks::setWebViewFactory(services->repo(), [web](const QUrl& address, QWidget* parent) -> QWidget* {
        std::unique_ptr<WebViewFactory::WebPage> page = web->createWebPage(parent, {}, nullptr);
        if (!page) return nullptr;
        if (!page->load(address)) {
            delete page->widget();
            return nullptr;
        }
        // The handle may go: the view stays with its parent.
        return page->widget();
    });
}

// The root's banners, the shell's services and the alarm overlay; the tray and the desktop's
// notifications follow the messages and the alarms watched.
RootOptions rootOptions(AppServices* services, MainWindowControl* control, DesktopPresence* desktop)
{
    RootOptions options;
    options.shell.marksAfterFirstFrame = true;
    options.shell.banners = [services] {
        return new Shell::Banners({.session = services->session(), .sync = services->sync(), .repo = services->repo(),
                                   .updater = services->updater(), .version = services->version()});
    };
    options.shellServices = [services, desktop](QWidget* shell) { desktop->startShellServices(*services, shell); };
    options.alarmOverlay = [services, control, desktop](QWidget* page, const QString&) {
        AlarmOverlay* overlay = makeAlarmOverlay(*services, page, [control] {
            if (control) control->raiseAndAlert();
        });
        desktop->watch(&overlay->service());
        return overlay;
    };
    return options;
}

} // namespace appWindowSetup

namespace AppWindow {

void prepareWhileStoreLoads()
{
    AppFonts::ready();
    makeShellFonts();
    makeShellIconFonts();
}

RootApp* install(QMainWindow* window, PluginRegistry* plugins, AppServices* services, const QStringList& arguments)
{
    appWindowSetup::installDeviceServices(window, services);
    appWindowSetup::installWebViews(plugins, services);
    // The card scanner reads its frames through the host's text channel.
    CardScannerPlatform::textPlugins(services->repo()) = plugins;
    MainWindowControl* control = plugins ? plugins->find<MainWindowControl>(PluginNames::mainWindow) : nullptr;
    if (control)
        QObject::connect(&services->repo(), &Repo::raiseRequested, window, [control] { control->raiseAndAlert(); });

    // The tray, the desktop's notifications and the close of the window while alarms are watched.
    DesktopPresenceOptions presence;
    if (control)
        presence.attention = [window, control] {
            // A window kept in the tray comes back first.
            if (!window->isVisible()) window->show();
            control->raiseAndAlert();
        };
    auto* desktop = new DesktopPresence(window, std::move(presence));
    auto* root = new RootApp(services->session(), services->sync(), services->uiPrefs(), services->repo(),
                             appWindowSetup::rootOptions(services, control, desktop), window);
    root->setObjectName(QStringLiteral("app-root"));
    AppScope::install(root, services);
    window->setCentralWidget(root);
    installWindowActions(window, {.quit = [desktop] { desktop->requestQuit(); },
                                        .refresh = [services] { services->sync().syncNow(); },
                                        .preferences = [root] {
                                            if (root->shell()) root->shell()->select(QStringLiteral("settings"));
                                        }});

    // The services go with the window, after its widgets (a screen may still write to the
    // store while it closes).
    QObject::connect(window, &QObject::destroyed, [services] { delete services; });
    // A start's sign-in link that failed (used, expired) is explained on the sign-in page.
    QObject::connect(services, &AppServices::started, root, [root, services, arguments] {
        if (services->startNotice().isEmpty()) return;
        const std::optional<SignInLink> link = Session::signInLinkIn(arguments);
        root->showSignInProblem(services->startNotice(), link ? link->server : QString());
    });
    services->start(arguments);
    return root;
}

} // namespace AppWindow

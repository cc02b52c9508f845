// The application library's entry, called once by the host program.
#include "app_main.h"
#include "services/app_services.h"
#include "services/platform/app_entry.h"
#include "services/store/store_file.h"
#include "services/store/store_lock.h"
#include "planning/fpl.h"
#include "ui/base/scans/native_colmap.h"
#include "ui/shell/app_window.h"
#include "ui/shell/store_problem_page.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/brand_image.h"
#include "ui/widgets/image_cache.h"

#include <QMainWindow>
#include <QSettings>
#include <QStringList>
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

// What a start needs of the host, kept by value: the host's context lives only for its call.
struct StartContext {
    QMainWindow* window;
    PluginRegistry* plugins;
    QStringList arguments;
};

int startApplication(const StartContext& start);

// Shown instead of the application when the local database cannot be opened; the file is
// left as it is unless the person sets it aside, which starts the program again.
QWidget* storeProblemPage(const StartContext& start, const StoreError& error)
{
    QMainWindow* window = start.window;
    return new StoreProblemPage(error,
                                {.setAside = [start, path = error.path()]() -> QString {
                                     try {
                                         StoreFile::setAside(path);
                                     } catch (const StoreError& e) {
                                         return e.message();
                                     }
                                     // After the click: the new start replaces this page.
                                     QMetaObject::invokeMethod(start.window, [start] { startApplication(start); },
                                                               Qt::QueuedConnection);
                                     return {};
                                 },
                                 .quit = [window] { window->close(); }},
                                window);
}

int startApplication(const StartContext& start)
{
    AppServices* services = nullptr;
    try {
        services = new AppServices(AppServicesOptions{.whileStoreLoads = AppWindow::prepareWhileStoreLoads});
    } catch (const StoreError& e) {
        if (e.kind() == StoreError::Kind::InUse) {
            // One program per store: the running one comes forward and this start ends.
            if (StoreLock::askHolderToRaise(e.path()))
                qInfo("Brenvalda Ops is already running: its window was brought to the front.");
            else
                qWarning("%s It did not come forward: look for its window, or end it and start again.",
                         qUtf8Printable(e.message()));
            return kAppAlreadyRunning;
        }
        start.window->setCentralWidget(storeProblemPage(start, e));
        return 0;
    }
    // The photogrammetry program's download: where it is looked up, and the one archive (with
    // its digest) an administrator allows to be installed.
    {
        const QSettings settings;
        ColmapReleaseSource colmap;
        colmap.api = settings.value(QStringLiteral("scans/colmapReleaseApi"), colmap.api).toString();
        colmap.asset = settings.value(QStringLiteral("scans/colmapAsset")).toString();
        colmap.sha256 = settings.value(QStringLiteral("scans/colmapSha256")).toString();
        NativeColmap::setReleaseSource(services->repo(), colmap);
    }
    AppWindow::install(start.window, start.plugins, services, start.arguments);
    return 0;
}

} // namespace

int runApplication(HostContext* host, int argc, const char* const* argv)
{
    if (!host || !host->window) return 1;
    const QStringList arguments = argumentList(argc, argv);
    ImageCache::shared().setLimits(kImageCacheBytes, kImageCacheImages);
    // The reporting office that takes flight plans no company office serves.
    AroOffice::setDefaultEmail(QSettings().value(QStringLiteral("flightPlan/defaultOfficeEmail")).toString());
    // Read beside the store's load; however this start ends, that reading is over first (a
    // refused start ends the process, and a thread still reading fonts then aborts it).
    AppFonts::prepare();
    BrandImage::prepare();
    struct ReadsOverAtEnd {
        ~ReadsOverAtEnd()
        {
            AppFonts::ready();
            BrandImage::ready();
        }
    } readsOverAtEnd;
    return startApplication({host->window, host->plugins, arguments});
}

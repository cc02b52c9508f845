// The application library's entry, called once by the host program.
#include "app_main.h"
#include "services/app_services.h"
#include "services/platform/app_entry.h"
#include "services/store/store_file.h"
#include "services/store/store_lock.h"
#include "planning/fpl.h"
#include "ui/base/scans/native_colmap.h"
#include "ui/shell/app_window.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/brand_image.h"
#include "ui/widgets/image_cache.h"

#include <QLabel>
#include <QMainWindow>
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
        host->window->setCentralWidget(storeProblemPage(host->window, e.message()));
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
    AppWindow::install(host->window, host->plugins, services, arguments);
    return 0;
}

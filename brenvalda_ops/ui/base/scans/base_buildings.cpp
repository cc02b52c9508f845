/*
 * Takes the user from a base to its building scans through two coroutines, which share one way of
 * getting a scan client and one way of opening the detail screen. Opening first settles what the
 * base's own data can answer, then asks the server, and ends in a message, a detail screen or a
 * sheet to choose from. Starting asks for a name, creates the scan on the server and opens it. The
 * widget both work on may be destroyed while they wait, so they check a guarded pointer after a
 * server call or a dialog before they use it again.
 */
#include "ui/base/scans/base_buildings.h"

#include "model/base.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/scan_api.h"
#include "ui/base/scans/scan_detail_screen.h"
#include "ui/map/map_bases.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/modal_result.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/server_call.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// What both entry points need once there is a connection; canManage is read once, when the scope
// is made, and passed on to the screen.
struct BaseBuildingsScope {
    std::shared_ptr<ScanApi> api;
    bool canManage = false;
};

// Empty without app services or without a session client, which the callers turn into the message
// about the connection. Each call makes a new ScanApi with a network manager of its own.
std::optional<BaseBuildingsScope> baseBuildingsScope(QWidget* context)
{
    AppServices* services = AppScope::of(context);
    if (!services || !services->session().client()) return std::nullopt;
    BaseBuildingsScope scope;
    scope.api = std::make_shared<ScanApi>(services->repo(), services->session().client(), std::make_shared<QNetworkAccessManager>());
    scope.canManage = canScanBuildings(services->repo().signedInPerson());
    return scope;
}

// Pushes the detail screen and waits until it is closed.
QCoro::Task<> baseBuildingsOpen(QWidget* context, const BaseBuildingsScope& scope, const BuildingScan& scan)
{
    // The close handler is set before the page is pushed, so that a close cannot come before there
    // is something to record it.
    auto* screen = new ScanDetailScreen(scope.api, scan, scope.canManage);
    ModalResult<bool> closed;
    screen->onClosed = [closed](bool deleted) { closed.complete(deleted); };
    // Without a pushed page there is no close to wait for.
    if (!pushPage(context, screen)) co_return;
    co_await closed;
}

} // namespace

bool canScanBuildings(const std::optional<Person>& person)
{
    return BaseRules::canManage(person);
}

QCoro::Task<> openBaseBuildings(QWidget* context, Base base, OpenBaseBuildingsOptions options)
{
    QPointer<QWidget> guard(context);
    std::optional<SiteBuilding> building;
    // The main building is passed over even when it is asked for, and it is the default of the
    // options. With buildingId "main", or an id that matches nothing, building stays empty and the
    // choice among all finished scans follows below.
    for (const SiteBuilding& b : MapBases::buildingsOf(base, GeoPoint{0, 0}))
        if (b.id != QLatin1String("main") && b.id == options.buildingId) {
            building = b;
            break;
        }
    if (building) {
        // These two answers need only the base's data, so they come before the scope and are given
        // without a connection too.
        if (!canHoldScan(building->kind)) {
            showMessage(context, building->name + QStringLiteral(" is only marked on the map."));
            co_return;
        }
        if (building->scanId.isEmpty()) {
            showMessage(context, building->name + QStringLiteral(" has no 3D scan yet. Add its photos on the Base page."));
            co_return;
        }
    }
    // Kept in this coroutine for its whole run: baseBuildingsOpen takes the scope by reference and
    // uses it until its screen is closed.
    const std::optional<BaseBuildingsScope> scope = baseBuildingsScope(context);
    if (!scope) {
        showMessage(context, QStringLiteral("The buildings need a connection to the server."));
        co_return;
    }
    const QString baseName = base.record().str(u"name").value_or(QString());
    const QString notLoaded = QStringLiteral("The buildings could not be loaded: ");
    if (building) {
        const CallResult<BuildingScan> scan = co_await tryCall(scope->api->get(building->scanId));
        if (!guard) co_return;
        if (!scan) co_return showMessage(context, notLoaded + scan.error(), {.error = true});
        // Only a finished scan is opened from here; another one is answered with its name and its
        // status in lower case.
        if (isDone(scan->status)) {
            co_await baseBuildingsOpen(context, *scope, *scan);
        } else {
            showMessage(context, building->name + QStringLiteral(": ") + label(scan->status).toLower() + u'.');
        }
        co_return;
    }
    const CallResult<QList<BuildingScan>> all = co_await tryCall(scope->api->list(base.id()));
    if (!guard) co_return;
    if (!all) co_return showMessage(context, notLoaded + all.error(), {.error = true});
    // Unfinished scans are left out, so a base whose scans are all still under way gets the same
    // message as one without scans.
    QList<BuildingScan> finished;
    for (const BuildingScan& s : *all)
        if (isDone(s.status)) finished.append(s);
    if (finished.isEmpty()) {
        showMessage(context, scope->canManage
                                 ? QStringLiteral("No building of ") + baseName +
                                       QStringLiteral(" has been scanned yet: scan it from the Base page.")
                                 : QStringLiteral("No building of ") + baseName + QStringLiteral(" has been scanned yet."));
        co_return;
    }
    // With one finished scan there is nothing to choose.
    if (finished.size() == 1) {
        co_await baseBuildingsOpen(context, *scope, finished.front());
        co_return;
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("base-buildings-sheet"));
    auto* column = new QVBoxLayout(content);
    auto* title = new QLabel(QStringLiteral("Buildings of ") + baseName);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    // Made before the lines are filled in, because each line's click closes this sheet.
    auto* sheet = new BottomSheet(context, content, {});
    for (qsizetype i = 0; i < finished.size(); ++i) {
        const BuildingScan& s = finished[i];
        auto* line = new QPushButton(materialIcon(QStringLiteral("view_in_ar")),
                                     s.name + u'\n' + QString::number(s.roomCount) + QStringLiteral(" room(s)"));
        line->setObjectName(QStringLiteral("building-") + s.id);
        line->setFlat(true);
        // The sheet's result is the line's position in finished, which stays unchanged until it is
        // used as the index below.
        QObject::connect(line, &QPushButton::clicked, sheet, [sheet, i] { sheet->close(QVariant::fromValue(static_cast<int>(i))); });
        column->addWidget(line);
    }
    const std::optional<QVariant> chosen = co_await sheet->open();
    // Nothing is opened when the sheet ends without a picked line: no result, or an invalid one.
    if (!guard || !chosen || !chosen->isValid()) co_return;
    co_await baseBuildingsOpen(context, *scope, finished[chosen->toInt()]);
}

QCoro::Task<> startBuildingScan(QWidget* context, Base base)
{
    QPointer<QWidget> guard(context);
    const std::optional<BaseBuildingsScope> scope = baseBuildingsScope(context);
    if (!scope) {
        showMessage(context, QStringLiteral("The buildings need a connection to the server."));
        co_return;
    }
    // The base's own name is suggested, so that a base with one building needs no typing.
    const AskTextOptions options{.initial = base.record().str(u"name").value_or(QString())};
    const QString title = QStringLiteral("Name of the building");
    const std::optional<QString> name = co_await askText(context, title, options);
    // A cancelled dialog or an empty name ends here without a message, before anything is created
    // on the server.
    if (!guard || !name || name->isEmpty()) co_return;
    const CallResult<BuildingScan> scan = co_await tryCall(scope->api->create(base.id(), *name));
    if (!guard) co_return;
    if (!scan) co_return showMessage(context, QStringLiteral("The scan could not be started: ") + scan.error(), {.error = true});
    // Opened whatever its status, unlike in openBaseBuildings, since a new scan still has its
    // photos to come.
    co_await baseBuildingsOpen(context, *scope, *scan);
}

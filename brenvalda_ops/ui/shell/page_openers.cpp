/*
 * Fills a PageOpeners with functions that open the program's concrete pages, so that a widget can
 * ask for a page without including its header. Each function is given the widget the request comes
 * from and uses it to find the shell or the services, to push a page or as the parent. The
 * functions capture nothing from here, so the result can be copied and kept freely.
 */
#include "ui/widgets/page_openers.h"

#include "services/app_services.h"
#include "services/flight_recorder.h"
#include "ui/flight/flight_screen.h"
#include "model/base.h"
#include "ui/base/scans/base_buildings.h"
#include "ui/forms/form_editor.h"
#include "ui/fuel/base_tanks_screen.h"
#include "ui/map/flight_plan_page.h"
#include "ui/map/map_screen.h"
#include "ui/map/pick_on_map.h"
#include "ui/map/terrain3d_view.h"
#include "ui/mission/mission_edit_page.h"
#include "ui/mission/new_mission_page.h"
#include "ui/paychecks/paychecks_screen.h"
#include "ui/paychecks/vehicles_screen.h"
#include "ui/people/person_detail.h"
#include "ui/procedures/procedure_view.h"
#include "ui/profile/id_card_section.h"
#include "ui/shell/shell_view.h"
#include "ui/skills/course_sheet.h"
#include "ui/stay/stay_screen.h"
#include "ui/terminal/terminal_dialogs.h"
#include "ui/widgets/page_stack.h"

#include <QPointer>

PageOpeners programPageOpeners()
{
    PageOpeners o;
    o.section = [](QWidget* from, const QString& sectionId) {
        // Starts at the widget itself and climbs through its parents; the nearest shell makes the
        // selection and ends the search. A widget outside a shell reaches the top and nothing
        // happens.
        for (QWidget* w = from; w; w = w->parentWidget())
            if (auto* shell = qobject_cast<Shell::ShellView*>(w)) return shell->select(sectionId);
    };
    o.flightOnMap = [](QWidget* from, const QString& flightLogId, const QString& title) {
        // The store comes from the services around the widget, as the caller passes none. Without
        // services the request is dropped.
        if (AppServices* services = AppScope::of(from)) MapScreen::showFlight(from, services->repo(), flightLogId, title);
    };
    o.recordedFlight = [](QWidget* from, Repo& repo, const QString& flightLogId) {
        AppServices* services = AppScope::of(from);
        // The flight opens even without a recorder: null is passed when there are no services or
        // when their recorder is not a FlightRecorder.
        openFlight(from, repo, services ? qobject_cast<FlightRecorder*>(services->flightRecorder()) : nullptr, flightLogId);
    };
    o.procedure = [](QWidget* from, Repo& repo, const Procedure& procedure) { showProcedure(from, repo, procedure); };
    o.aroFlightPlan = [](QWidget* from, Repo& repo, QString taskingId) { return openAroFlightPlan(from, repo, std::move(taskingId)); };
    o.placeOnMap = &MapPick::place;
    o.bookPassenger = [](QWidget* from, Repo& repo, std::shared_ptr<ApiClient> client, QList<ManifestPax> adults, QString flightId) {
        return PassengerDialog::ask(from, repo, std::move(client), std::move(adults), std::move(flightId), true);
    };
    o.course = &showCourse;
    o.person = [](QWidget* from, Repo& repo, const QString& personId) {
        pushPage(from, new PersonDetail(PeopleServices{.repo = &repo}, personId));
    };
    o.stays = [](QWidget* from, Repo& repo) { pushPage(from, new StayScreen(repo)); };
    o.form = [](QWidget* from, Repo& repo, const QString& formId) { return pushPage(from, new FormEditorScreen(repo, formId)); };
    o.idCard = &showIdCardDialog;
    o.paycheckFolderTile = &paycheckFolderTile;
    o.vehicles = [](QWidget* from, Repo& repo) { pushPage(from, new VehiclesScreen(repo)); };
    o.baseBuildings = [](QWidget* from, const Base& base, const QString& buildingId) {
        // An empty id means the main building, so "" opens "main" and any other id is passed on
        // unchanged.
        openBaseBuildings(from, base, {.buildingId = buildingId.isEmpty() ? QStringLiteral("main") : buildingId});
    };
    o.baseTanks = [](QWidget* from, Repo& repo) { pushPage(from, new BaseTanksScreen(repo)); };
    o.procedureTerrain3d = [](QWidget* parent, const Repo& store, GeoPoint centre, double zoom, JsonObject procedures,
                              std::function<void()> onFailure) -> ProcedureTerrain {
        // Without terrain the caller gets an empty result and has to check for it; onFailure is
        // not called in this case.
        if (!Terrain3dView::available(store)) return {};
        // An empty GeoJSON collection, given for both the overlay and the features so that the
        // procedures are the only input with content.
        const JsonObject none{{"type", "FeatureCollection"}, {"features", JsonArray{}}};
        Terrain3dEvents events;
        // The error text is dropped, and onFailure may be empty, so it is tested before the call.
        events.onError = [onFailure = std::move(onFailure)](const QString&) {
            if (onFailure) onFailure();
        };
        auto* view = new Terrain3dView(store, {.center = centre, .zoom = zoom, .bearing = 0, .pitch = 62},
                                       {.kml = none, .features = none, .procedures = std::move(procedures), .day = false},
                                       std::move(events), parent);
        view->setObjectName(QStringLiteral("procedure-terrain-3d"));
        // The returned update function can outlive the view. The QPointer is null once the view is
        // destroyed, and an update then does nothing.
        QPointer<Terrain3dView> guard(view);
        // Each update sends the whole set of inputs again, with the empty collections and day kept
        // as at the start, so only the procedures change.
        return {view, [guard, none](JsonObject procedures) {
                    if (guard) guard->setInputs({.kml = none, .features = none, .procedures = std::move(procedures), .day = false});
                }};
    };
    o.missionEditor = [](QWidget* from, Repo& repo, const ChatMessage& message) {
        pushPage(from, new MissionEditPage(repo, message, {.scope = from}));
    };
    o.newMission = [](QWidget* from, Repo& repo, std::optional<QString> onBehalfOf, std::function<void(const QString&)> onSent) {
        NewMissionPage* page = NewMissionPage::open(from, repo, std::move(onBehalfOf));
        // Connected only when a page was opened and there is something to call. With from as the
        // context object, the connection ends when that widget is destroyed, so onSent is not
        // called after it.
        if (page && onSent) QObject::connect(page, &NewMissionPage::sent, from, std::move(onSent));
    };
    return o;
}

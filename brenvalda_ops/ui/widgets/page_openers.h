#pragma once

// How a screen opens a page of another feature without including that feature: it calls the
// opener here, and ui/shell/page_openers.cpp fills them all in, in one place. An opener left
// empty opens nothing; a screen hides what would call it.

#include "model/geo_point.h"
#include "ui/widgets/picked_place.h"
#include "util/json.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class Base;
class ChatMessage;
class Procedure;
class QWidget;
class Repo;
class Session;
class SyncRecord;
struct ManifestPax;
struct SkillNode;

// A 3D terrain view made for another feature, and how to hand it new procedures.
struct ProcedureTerrain {
    QWidget* widget = nullptr;
    std::function<void(JsonObject procedures)> setProcedures;
};

struct PageOpeners {
    // The navigation entry with this id, in the shell around the widget.
    std::function<void(QWidget* from, const QString& sectionId)> section;
    // The map replaying a recorded flight, under a title.
    std::function<void(QWidget* from, const QString& flightLogId, const QString& title)> flightOnMap;
    // The detail page of one recorded flight, pushed onto the window's page stack.
    std::function<void(QWidget* from, Repo& repo, const QString& flightLogId)> recordedFlight;
    // The read-only view of one procedure.
    std::function<void(QWidget* from, Repo& repo, const Procedure& procedure)> procedure;
    // The flight plan page of a planned flight; completes when the page is closed.
    std::function<QCoro::Task<>(QWidget* from, Repo& repo, QString taskingId)> aroFlightPlan;
    // One place the user picks on the map under a title; none when cancelled.
    std::function<QCoro::Task<std::optional<PickedPlace>>(QWidget* from, Repo& store, QString title,
                                                          std::optional<GeoPoint> start)>
        placeOnMap;
    // The office's booking of a passenger on a line flight (new, registered on the website or of
    // the company), beside the adults already on it; the booking to send, none when cancelled.
    std::function<QCoro::Task<std::optional<JsonObject>>(QWidget* from, Repo& repo, std::shared_ptr<ApiClient> client,
                                                         QList<ManifestPax> adults, QString flightId)>
        bookPassenger;
    // The sheet of one skill or course of one person; completes when it closes.
    std::function<QCoro::Task<>(QWidget* from, Repo& repo, QString personId, SkillNode node)> course;
    // The editor of the mission sheet of an operation-centre mission message.
    std::function<void(QWidget* from, Repo& repo, const ChatMessage& message)> missionEditor;
    // A new operation-centre mission on behalf of the centre (none: the signed-in person);
    // onSent gets the chat the mission went into, while from lives.
    std::function<void(QWidget* from, Repo& repo, std::optional<QString> onBehalfOf, std::function<void(const QString& chatId)> onSent)>
        newMission;
    // The page of one person, pushed onto the window's page stack.
    std::function<void(QWidget* from, Repo& repo, const QString& personId)> person;
    // The places to stay (hotels), pushed onto the window's page stack.
    std::function<void(QWidget* from, Repo& repo)> stays;
    // The editor of one form record, pushed onto the window's page stack; false when not.
    std::function<bool(QWidget* from, Repo& repo, const QString& formId)> form;
    // The tile that leads to a person's paychecks folder; an empty widget for whom may not see it.
    std::function<QWidget*(Repo& repo, const SyncRecord& person)> paycheckFolderTile;
    // The signed-in person's vehicles, pushed onto the window's page stack.
    std::function<void(QWidget* from, Repo& repo)> vehicles;
    // The identity card of one person with an account, as the server keeps it.
    std::function<QCoro::Task<>(QWidget* from, Session* session, QString name, QString userId)> idCard;
    // The buildings of a base (its scans, plans and model), opened at one building.
    std::function<void(QWidget* from, const Base& base, const QString& buildingId)> baseBuildings;
    // The fuel tanks of the bases, pushed onto the window's page stack.
    std::function<void(QWidget* from, Repo& repo)> baseTanks;
    // The 3D terrain view of procedures (a GeoJSON collection) at a camera, in the night look
    // with nothing else on it; onFailure when its page cannot start. Left empty, or answering
    // no widget, where the platform has no 3D view.
    std::function<ProcedureTerrain(QWidget* parent, const Repo& store, GeoPoint centre, double zoom, JsonObject procedures,
                                   std::function<void()> onFailure)>
        procedureTerrain3d;
};

// The application's openers, made on first use by the shell's programPageOpeners(), so that a
// screen shown on its own (a detached window, a test) opens what it does in the shell. A test
// may replace one for the application's life.
PageOpeners& pageOpeners();
PageOpeners programPageOpeners();

// The place picked on the map; none when cancelled or when nothing can ask the map.
QCoro::Task<std::optional<PickedPlace>> pickPlaceOnMap(QWidget* from, Repo& store, QString title, std::optional<GeoPoint> start);

// The form editor of the record; false when nothing could open it.
bool openForm(QWidget* from, Repo& repo, const QString& formId);
// The page of the person; nothing when nothing can open it.
void openPerson(QWidget* from, Repo& repo, const QString& personId);
// The person's paychecks folder tile; an empty widget when nothing can make it.
QWidget* makePaycheckFolderTile(Repo& repo, const SyncRecord& person);
// The identity card dialog of a person; nothing when nothing can show it.
QCoro::Task<> showIdCard(QWidget* from, Session* session, QString name, QString userId);

#pragma once

#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>

// The route families of the server, one file each.

class SyncRecord;

namespace DevServer {

class LockedDb;
class Routes;
class Server;

void addInfoRoutes(Routes& routes, Server& server);
void addAccountRoutes(Routes& routes, Server& server);
void addSyncRoutes(Routes& routes, Server& server);
void addBlobRoutes(Routes& routes, Server& server);
void addLongPollRoutes(Routes& routes, Server& server);
void addTileRoutes(Routes& routes, Server& server);
void addPositionRoutes(Routes& routes, Server& server);
void addBookingRoutes(Routes& routes, Server& server);
void addCalendarRoutes(Routes& routes, Server& server);
void addAlarmToneRoutes(Routes& routes, Server& server);
void addPeopleRoutes(Routes& routes, Server& server);
// The check-in desk.
void addTerminalRoutes(Routes& routes, Server& server);
// Crew alarms
void addAlarmRoutes(Routes& routes, Server& server);
void addAdminRoutes(Routes& routes, Server& server);
void addBackupRoutes(Routes& routes, Server& server);
// A full backup made for a person of the company, as POST /api/backups makes it; gives the
// file's name. Throws HttpError when the server has no data folder.
std::string makeFullBackup(Server& server, const SyncRecord& caller, const std::string& sessionId,
                           const std::function<bool()>& cancelled = {});
// How many days after the last saved copy the company is warned (POST /api/backups/settings).
void setBackupWarnDays(Server& server, LockedDb& db, std::int64_t days, const std::string& by);
void addPartnerRoutes(Routes& routes, Server& server);
void addConfigRoutes(Routes& routes, Server& server);
// Duty tab: closing or clearing the data of a day.
void addDutyCloseRoutes(Routes& routes, Server& server);
// The day folders' documents and the purge of a day.
void addDocumentRoutes(Routes& routes, Server& server);
// The "path" of every live "document" record, records that do not read left out.
QStringList liveDocumentPaths(Server& server);
void addFormRoutes(Routes& routes, Server& server);
// Map: the forecast stand-in of the pressure centres.
void addForecastRoutes(Routes& routes, Server& server);
// The automatic roster.
void addRosterRoutes(Routes& routes, Server& server);
// Map tools: offline map information, place search, aerodromes and webcams.
void addMapToolRoutes(Routes& routes, Server& server);
// Calls: starting them, their actions and the relay of their connection set-up.
void addCallRoutes(Routes& routes, Server& server);
// Skills and courses: partner course launch and certificate links.
void addCourseRoutes(Routes& routes, Server& server);
// Building scans: photos, the model build and the room plans.
void addScanRoutes(Routes& routes, Server& server);
// Stays: a hotel's booking e-mail.
void addStayRoutes(Routes& routes, Server& server);
// Requests to the aviation authority: sending one by certified mail.
void addAuthorityRoutes(Routes& routes, Server& server);
// The server has a certified-mail (PEC) account: the configuration holds its password.
bool authorityPecReady(LockedDb& db);
// Offline map packs: tiles in batches.
void addOfflinePackRoutes(Routes& routes, Server& server);
// The company manuals: uploads, versions, settings and the authority's approval.
void addManualRoutes(Routes& routes, Server& server);
// Line bookings by the office: booking, check-in ticks, documents, moves, cancellations, notices.
void addLineBookingRoutes(Routes& routes, Server& server);
// Identity and health cards: photos and number, kept on the server only.
void addIdCardRoutes(Routes& routes, Server& server);
// Paychecks: the PDF of an accepted month.
void addPaycheckPdfRoutes(Routes& routes, Server& server);
// Day folders: the files the office adds by hand, and the file paths of the day folders that
// the reader may open (the live documents' and the stored ones), all or those under a folder.
void addDayFileRoutes(Routes& routes, Server& server);
QStringList storedDayFilePaths(LockedDb& db);
QStringList dayFolderFilePaths(Server& server, const std::string& readerId, const QString& under = {});

} // namespace DevServer

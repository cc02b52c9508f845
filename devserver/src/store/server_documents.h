#pragma once

// What the server writes for the form screens. The documents: the record "doc:<formId>" that
// says a form's PDF is in its day folder ("<base>/<activity>/<date>/<file name>"), and the PDF
// itself, made with the program's own form code the first time it is asked for and then kept
// (so is the PDF of a document whose form the closing of its day removes). And the weather of
// a duty.

#include "store/database.h"

#include "util/json.h"

#include "forms/form_catalog.h"
#include "model/record_lookup.h"

#include <QString>

#include <optional>
#include <string>

namespace DevServer {

class Server;

namespace ServerDocuments {

// Writes the form's document record again: "formId", "activityId", "version" one higher,
// "generatedAt" now, "outdated" false, "error" cleared, "path" and "fileName". The PDF of the
// earlier version is dropped. {"id", "version"}; nullopt when the form is missing or deleted.
std::optional<JsonObject> generate(Server& server, LockedDb& db, const QString& formId, const std::string& by);
// The same, reading the records from a copy of the store that holds what the store holds (the
// demo's, which answers a form's many lookups from memory), as made at that moment when one is
// given (the demo's past days) instead of now.
std::optional<JsonObject> generate(Server& server, LockedDb& db, const RecordLookup& records, const QString& formId,
                                   const std::string& by, std::optional<std::int64_t> atMillis = std::nullopt);
// The live document with that path.
std::optional<DocumentRec> documentAt(const RecordLookup& records, const QString& path);
// The PDF of the live document with that path; nullopt when none has it or its form is gone
// before it was made.
std::optional<std::string> pdfAt(Server& server, LockedDb& db, const QString& path);
std::optional<std::string> pdfAt(Server& server, LockedDb& db, const RecordLookup& records, const QString& path);
// Makes and keeps the PDF of the form's document now (before the form goes). The records read
// as the store holds them now: several forms kept in a row share one lookup.
void keep(Server& server, LockedDb& db, const QString& formId);
void keep(Server& server, LockedDb& db, const RecordLookup& records, const QString& formId);

// The duty's weather fetched again into the record its "meteoId" names (else "meteo:<dutyId>",
// which the duty then names), for the base's stations. This stand-in has no weather service:
// the demo company's reports are made up (DemoWeather); any other data set's record says that
// nothing could be fetched. {"meteoId", "fetchedAt"}; nullopt without the duty. At that moment
// when one is given (a past duty's briefing in the demo), else now.
std::optional<JsonObject> refreshWeather(Server& server, LockedDb& db, const QString& dutyId, const std::string& by,
                                         std::optional<std::int64_t> atMillis = std::nullopt);

} // namespace ServerDocuments

} // namespace DevServer

#pragma once

// Who may call the administration routes: the signed-in caller's own "user" record, active,
// read from the stored records and never from the request.

#include "http/http_routes.h"
#include "store/database.h"

#include "model/person.h"

#include <functional>
#include <optional>
#include <string>

namespace DevServer::AdminAccess {

// The caller's person, when the record exists, is not removed and is active.
std::optional<SyncRecord> callerRecord(LockedDb& db, const std::string& userId);
// Throws HttpError 403 with the refusal unless the caller is an active person allowed by the test.
SyncRecord require(LockedDb& db, const Request& request, const std::function<bool(const Person&)>& allowed,
                   const std::string& refusal);
// The stored "user" record of that id (removed ones too); none when missing or of another type.
std::optional<SyncRecord> personRecord(LockedDb& db, const std::string& id);
// Where logins and sign-in links of the person go: the private e-mail, else the company one;
// empty when that is not one plain address (isPlainMailAddress).
std::string mailAddressOf(const SyncRecord& person);

} // namespace DevServer::AdminAccess

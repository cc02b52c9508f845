#pragma once

// The administration routes' reading of their caller: the signed-in caller's own "user" record,
// active, read from the stored records and never from the request. The routes' rights are
// stated where they are registered (RouteRight, route_caller.h).

#include "http/http_routes.h"
#include "store/database.h"

#include "model/person.h"

#include <functional>
#include <optional>
#include <string>

namespace DevServer::AdminAccess {

// The caller's person, when the record exists, is not removed and is active.
std::optional<SyncRecord> callerRecord(LockedDb& db, const std::string& userId);
// The stored "user" record of that id (removed ones too); none when missing or of another type.
std::optional<SyncRecord> personRecord(LockedDb& db, const std::string& id);
// Where logins and sign-in links of the person go: the private e-mail, else the company one;
// empty when that is not one plain address (isPlainMailAddress).
std::string mailAddressOf(const SyncRecord& person);

} // namespace DevServer::AdminAccess

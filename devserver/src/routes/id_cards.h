#pragma once

// A person's own writes of their identity and health card (PUT /api/id-card/me/<side> and
// /api/id-card/me/number), called by those routes and by the demo company. Each throws
// HttpError with the refusal.

#include "store/database.h"

#include <string>

namespace DevServer::IdCards {

// Stores the JPEG photo of the card's "front", "rear" or "health" side.
void storePhoto(LockedDb& db, const std::string& userId, const std::string& side, const std::string& jpeg);
// Stores the card's number as typed.
void storeNumber(LockedDb& db, const std::string& userId, const std::string& number);

} // namespace DevServer::IdCards

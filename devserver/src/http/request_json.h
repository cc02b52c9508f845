#pragma once

// Reading request bodies and their members; anything of the wrong shape is a 400 that says what.

#include "util/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace DevServer::RequestJson {

JsonObject parseObject(std::string_view body);

std::string requireText(const JsonObject& object, std::string_view key, std::size_t maxLength);
std::optional<std::string> optionalText(const JsonObject& object, std::string_view key, std::size_t maxLength);
std::int64_t optionalInteger(const JsonObject& object, std::string_view key, std::int64_t fallback,
                             std::int64_t min, std::int64_t max);
const JsonArray& requireArray(const JsonObject& object, std::string_view key);
// A flag; absent or null reads as the fallback.
bool optionalFlag(const JsonObject& object, std::string_view key, bool fallback);
bool requireFlag(const JsonObject& object, std::string_view key);

// Whether a text holds no control characters (ids, user names, device names).
bool isPlainText(std::string_view text);

} // namespace DevServer::RequestJson

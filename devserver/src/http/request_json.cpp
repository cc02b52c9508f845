/*
 * Parses a request body into a JSON object and then reads single members from it by key, checking
 * the type and the limits of each. parseObject comes first: it refuses malformed text, anything
 * but an object, and numbers that cannot be written out again. The member readers take that object
 * and throw a 400 naming the key when a value has the wrong shape, so callers get either a usable
 * value or an exception.
 */
#include "http/request_json.h"

#include "http/http_error.h"

#include "model/json_members.h"

#include <cmath>
#include <vector>

namespace DevServer::RequestJson {

namespace {

std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

HttpError notAFlag(std::string_view key) { return badRequest(quoted(key) + " must be true or false"); }

// Whether every number of the value is one JSON can hold: the JSON library reads an exponent
// past the range of a real as infinity (1e999) or as not a number (0e999), which no JSON text
// can carry again, into the answers of everyone a record goes to.
bool finiteThroughout(const Json& value)
{
    // A list of open values replaces recursion, so deep nesting does not use up the call stack.
    // The pointers stay valid because the tree is not changed during the walk.
    std::vector<const Json*> open{&value};
    while (!open.empty()) {
        const Json* v = open.back();
        open.pop_back();
        if (const double* real = v->if_double(); real && !std::isfinite(*real)) return false;
        if (const JsonArray* list = v->if_array())
            for (const Json& item : *list) open.push_back(&item);
        if (const JsonObject* map = v->if_object())
            for (const auto& member : *map) open.push_back(&member.value());
    }
    return true;
}

} // namespace

JsonObject parseObject(std::string_view body)
{
    std::optional<Json> value = JsonText::tryParse(body);
    if (!value) throw badRequest("The request body is not valid JSON");
    if (!value->is_object()) throw badRequest("The request body must be a JSON object");
    if (!finiteThroughout(*value)) throw badRequest("The request body holds a number too large for a real");
    return std::move(value->as_object());
}

std::string requireText(const JsonObject& object, std::string_view key, std::size_t maxLength)
{
    // A null member gives no text here and so counts as missing, while an empty string is
    // accepted.
    std::optional<std::string> text = optionalText(object, key, maxLength);
    if (!text) throw badRequest(quoted(key) + " is missing");
    return *text;
}

std::optional<std::string> optionalText(const JsonObject& object, std::string_view key, std::size_t maxLength)
{
    const Json& value = JsonMembers::member(object, key);
    if (value.is_null()) return std::nullopt;
    const JsonString* text = value.if_string();
    if (!text) throw badRequest(quoted(key) + " must be a text");
    // The limit is inclusive and counts bytes, not characters: with a limit of 3, "abc" passes,
    // but two accented letters of two UTF-8 bytes each do not.
    if (text->size() > maxLength)
        throw badRequest(quoted(key) + " is too long (at most " + std::to_string(maxLength) + " bytes)");
    return std::string(*text);
}

std::int64_t optionalInteger(const JsonObject& object, std::string_view key, std::int64_t fallback,
                             std::int64_t min, std::int64_t max)
{
    const Json& value = JsonMembers::member(object, key);
    if (value.is_null()) return fallback;
    std::int64_t number = 0;
    if (value.is_int64()) {
        number = value.as_int64();
    } else if (value.is_uint64() && value.as_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) {
        // The parser gives numbers in different forms, so each is brought to a signed 64-bit
        // value. A real counts when it has no fraction: 5.0 gives 5, 2.5 is refused. Its magnitude
        // must stay below 9.0e18, which is under 2^63, so the cast below cannot overflow.
        number = static_cast<std::int64_t>(value.as_uint64());
    } else if (value.is_double() && std::abs(value.as_double()) < 9.0e18
               && value.as_double() == std::trunc(value.as_double())) {
        number = static_cast<std::int64_t>(value.as_double());
    } else {
        throw badRequest(quoted(key) + " must be a whole number");
    }
    // Both ends are allowed. The fallback returned above does not pass through this check.
    if (number < min || number > max)
        throw badRequest(quoted(key) + " must lie between " + std::to_string(min) + " and " + std::to_string(max));
    return number;
}

const JsonArray& requireArray(const JsonObject& object, std::string_view key)
{
    const Json& value = JsonMembers::required(object, key, [](std::string_view k) { return badRequest(quoted(k) + " is missing"); });
    if (!value.is_array()) throw badRequest(quoted(key) + " must be a list");
    // The reference points into the caller's object, so that object must outlive its use.
    return value.as_array();
}

bool optionalFlag(const JsonObject& object, std::string_view key, bool fallback)
{
    return JsonMembers::strictFlag(object, key, notAFlag).value_or(fallback);
}

bool requireFlag(const JsonObject& object, std::string_view key)
{
    if (const std::optional<bool> flag = JsonMembers::strictFlag(object, key, notAFlag)) return *flag;
    // With no flag to return, the message is the same as for a wrong type.
    throw notAFlag(key);
}

bool isPlainText(std::string_view text)
{
    // Read as unsigned, UTF-8 bytes from 0x80 up are not mistaken for negative values below 0x20.
    // An empty text passes.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

} // namespace DevServer::RequestJson

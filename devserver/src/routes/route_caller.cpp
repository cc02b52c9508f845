/*
 * Resolves a user id to a person through the record lookup and turns a missing person or right
 * into a 403. The Request overloads only pass on the signed-in user's id, so both forms judge
 * alike. guarded wraps a handler so that the right is decided before it runs.
 */
#include "routes/route_caller.h"

#include "http/http_error.h"
#include "server.h"
#include "store/store_lookup.h"

namespace DevServer {

std::optional<Person> callerPerson(const RecordLookup& lookup, const Request& request)
{
    return callerPerson(lookup, request.signedIn().userId);
}

std::optional<Person> callerPerson(const RecordLookup& lookup, const std::string& userId)
{
    const SyncRecord* record = lookup.get(QString::fromStdString(userId));
    if (!record || record->type != Person::recordType || record->isDeleted()) return std::nullopt;
    return Person(*record);
}

Person requireCaller(const RecordLookup& lookup, const Request& request)
{
    std::optional<Person> me = callerPerson(lookup, request);
    if (!me) throw HttpError(403, "unknown user");
    return *me;
}

Person requireRight(const RecordLookup& lookup, const Request& request, const std::function<bool(const Person&)>& right,
                    const std::string& refusal)
{
    return requireRight(lookup, request.signedIn().userId, right, refusal);
}

Person requireRight(const RecordLookup& lookup, const std::string& userId, const std::function<bool(const Person&)>& right,
                    const std::string& refusal)
{
    std::optional<Person> me = callerPerson(lookup, userId);
    if (!me || !right(*me)) throw HttpError(403, refusal);
    return *me;
}

Routes::Handler guarded(Server& server, RouteRight right, Routes::Handler handler)
{
    return [&server, right = std::move(right), handler = std::move(handler)](const Request& request) {
        {
            // This scope ends the database lock before the handler starts, because handlers such
            // as the administration routes' take the lock themselves. Unlike requireRight, an
            // inactive person is refused here even when the right would admit them.
            auto db = server.database().lock();
            const StoreLookup lookup(db);
            const std::optional<Person> me = callerPerson(lookup, request);
            if (!me || !me->active() || !right.admits(*me)) throw HttpError(403, right.refusal);
        }
        return handler(request);
    };
}

} // namespace DevServer

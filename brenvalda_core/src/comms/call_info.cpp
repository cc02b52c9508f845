/*
 * Answers questions about one call from the JSON object it holds, and decides from those answers
 * what a device does with the call. Nothing is cached, so each list accessor builds a new list.
 * The rules combine these accessors and treat a call with a base id differently from one without.
 */
#include "comms/call_info.h"

#include "model/json_members.h"

#include <algorithm>

QString CallInfo::id() const { return JsonMembers::stringOr(raw_, "id"); }
QString CallInfo::by() const { return JsonMembers::stringOr(raw_, "by"); }
std::optional<QString> CallInfo::baseId() const { return JsonMembers::string(raw_, "baseId"); }

bool CallInfo::video() const { return JsonMembers::flag(raw_, "video"); }

std::optional<QString> CallInfo::speaker() const { return JsonMembers::string(raw_, "speaker"); }
// Whatever is not null counts as answered, even an empty text; ended() works the same way.
bool CallInfo::answered() const { return !JsonMembers::member(raw_, "answeredAt").is_null(); }
bool CallInfo::ended() const { return !JsonMembers::member(raw_, "endedAt").is_null(); }

// Entries without a text device and userId are skipped. The entries d1:u1, d2:u2, d1:u3 give
// d1:u3, d2:u2.
QList<QPair<QString, QString>> CallInfo::members() const
{
    QList<QPair<QString, QString>> out;
    for (const Json& entry : JsonMembers::list(raw_, "members")) {
        if (!entry.is_object()) continue;
        const std::optional<QString> device = JsonMembers::string(entry.as_object(), "device");
        const std::optional<QString> user = JsonMembers::string(entry.as_object(), "userId");
        if (!device || !user) continue;
        // A device listed twice keeps its first place and its latest user.
        const auto it = std::find_if(out.begin(), out.end(), [&](const auto& m) { return m.first == *device; });
        if (it != out.end())
            it->second = *user;
        else
            out.push_back({*device, *user});
    }
    return out;
}

// Reads the raw entries, not members(), so one listening entry is enough for a user with several
// devices.
QSet<QString> CallInfo::listeners() const
{
    QSet<QString> out;
    for (const Json& entry : JsonMembers::list(raw_, "members")) {
        if (!entry.is_object()) continue;
        const std::optional<QString> user = JsonMembers::string(entry.as_object(), "userId");
        if (user && JsonMembers::flag(entry.as_object(), "listen")) out.insert(*user);
    }
    return out;
}

QStringList CallInfo::ring() const { return JsonMembers::strings(raw_, "ring"); }
QStringList CallInfo::invited() const { return JsonMembers::strings(raw_, "invited"); }
QStringList CallInfo::declined() const { return JsonMembers::strings(raw_, "declined"); }

QString CallInfo::userOf(const QString& device) const
{
    for (const auto& [d, user] : members())
        if (d == device) return user;
    return {};
}

// The result points into the given list, so it must not outlive that list or a change to it.
const CallInfo* CallRules::incoming(const QList<CallInfo>& calls, const std::optional<QString>& user, bool inCall)
{
    if (!user || inCall) return nullptr;
    for (const CallInfo& call : calls) {
        if (call.by() == *user || call.declined().contains(*user)) continue;
        // Kept in a variable because members() returns a new list each time, and begin and end
        // must belong to the same one.
        const auto members = call.members();
        if (std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.second == *user; })) continue;
        // Being invited counts for base calls only; being rung counts for both kinds.
        if (call.ring().contains(*user) || (call.isBaseCall() && call.invited().contains(*user))) return &call;
    }
    return nullptr;
}

// On a base call a rung user talks until the call is answered and only listens afterwards;
// everyone else only listens from the start.
bool CallRules::listenOnly(const CallInfo& call, const std::optional<QString>& user)
{
    if (!call.isBaseCall()) return false;
    if (user && call.ring().contains(*user)) return call.answered();
    return true;
}

bool CallRules::mayTalk(const std::optional<CallInfo>& current, bool listening, const std::optional<QString>& user)
{
    if (!current || listening) return false;
    if (!current->isBaseCall()) return true;
    const std::optional<QString> speaker = current->speaker();
    if (!speaker) return true;
    // While someone holds the floor, only that user and the one who started the call may talk.
    return user && (*speaker == *user || current->by() == *user);
}

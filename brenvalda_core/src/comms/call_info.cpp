#include "comms/call_info.h"

#include "model/json_members.h"

#include <algorithm>

namespace {

bool callInfoPresent(const JsonObject& raw, std::string_view key)
{
    const Json* value = raw.if_contains(key);
    return value && !value->is_null();
}

QStringList callInfoTexts(const JsonObject& raw, std::string_view key)
{
    QStringList out;
    const Json* value = raw.if_contains(key);
    if (!value || !value->is_array()) return out;
    for (const Json& entry : value->as_array())
        if (const std::optional<QString> text = jsonText(entry)) out.push_back(*text);
    return out;
}

} // namespace

QString CallInfo::id() const { return JsonMembers::stringOr(raw_, "id"); }
QString CallInfo::by() const { return JsonMembers::stringOr(raw_, "by"); }
std::optional<QString> CallInfo::baseId() const { return JsonMembers::string(raw_, "baseId"); }

bool CallInfo::video() const
{
    const Json* value = raw_.if_contains("video");
    return value && value->is_bool() && value->as_bool();
}

std::optional<QString> CallInfo::speaker() const { return JsonMembers::string(raw_, "speaker"); }
bool CallInfo::answered() const { return callInfoPresent(raw_, "answeredAt"); }
bool CallInfo::ended() const { return callInfoPresent(raw_, "endedAt"); }

QList<QPair<QString, QString>> CallInfo::members() const
{
    QList<QPair<QString, QString>> out;
    const Json* value = raw_.if_contains("members");
    if (!value || !value->is_array()) return out;
    for (const Json& entry : value->as_array()) {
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

QSet<QString> CallInfo::listeners() const
{
    QSet<QString> out;
    const Json* value = raw_.if_contains("members");
    if (!value || !value->is_array()) return out;
    for (const Json& entry : value->as_array()) {
        if (!entry.is_object()) continue;
        const Json* listen = entry.as_object().if_contains("listen");
        const std::optional<QString> user = JsonMembers::string(entry.as_object(), "userId");
        if (user && listen && listen->is_bool() && listen->as_bool()) out.insert(*user);
    }
    return out;
}

QStringList CallInfo::ring() const { return callInfoTexts(raw_, "ring"); }
QStringList CallInfo::invited() const { return callInfoTexts(raw_, "invited"); }
QStringList CallInfo::declined() const { return callInfoTexts(raw_, "declined"); }

QString CallInfo::userOf(const QString& device) const
{
    for (const auto& [d, user] : members())
        if (d == device) return user;
    return {};
}

const CallInfo* CallRules::incoming(const QList<CallInfo>& calls, const std::optional<QString>& user, bool inCall)
{
    if (!user || inCall) return nullptr;
    for (const CallInfo& call : calls) {
        if (call.by() == *user || call.declined().contains(*user)) continue;
        const auto members = call.members();
        if (std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.second == *user; })) continue;
        if (call.ring().contains(*user) || (call.isBaseCall() && call.invited().contains(*user))) return &call;
    }
    return nullptr;
}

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
    return user && (*speaker == *user || current->by() == *user);
}

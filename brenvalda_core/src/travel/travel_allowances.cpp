#include "travel/travel_allowances.h"

#include "model/lookups.h"
#include "model/person.h"

#include <algorithm>

namespace TravelAllowances {

QList<UserRole> roles()
{
    QList<UserRole> out;
    for (const UserRole r : allUserRoles)
        if (r != UserRole::creator && r != UserRole::coc) out.append(r);
    return out;
}

} // namespace TravelAllowances

namespace TravelLookups {

QList<std::pair<QString, Number>> travelAllowancePresets(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    const Json* field = settings ? &(*settings)["travelAllowances"] : nullptr;
    if (!field || !field->is_object())
        return {{QStringLiteral("pilot"), Number(150)}, {QStringLiteral("copilot"), Number(125)}};
    QList<std::pair<QString, Number>> out;
    for (const auto& e : field->get_object()) {
        const QString key = QString::fromUtf8(e.key().data(), static_cast<qsizetype>(e.key().size()));
        std::optional<Number> n;
        if (const auto* s = e.value().if_string())
            n = Numbers::parse(QString::fromUtf8(s->data(), static_cast<qsizetype>(s->size())));
        else
            n = Numbers::fromJson(e.value());
        if (n) out.append({key, *n});
    }
    return out;
}

std::optional<Number> travelAllowancePreset(const RecordLookup& lookup, const std::optional<Person>& person)
{
    if (!person) return std::nullopt;
    const auto presets = travelAllowancePresets(lookup);
    std::optional<Number> best;
    for (const UserRole role : person->roles()) {
        const auto it = std::find_if(presets.begin(), presets.end(), [&](const auto& p) { return p.first == key(role); });
        if (it != presets.end() && (!best || it->second.toDouble() > best->toDouble())) best = it->second;
    }
    return best;
}

} // namespace TravelLookups

/*
 * Turns a stored type or helicopter into a list of configurations with the preferred id, and
 * writes edited lists back as patches. Update and remove load such a target, change its list by
 * configuration id and pass the whole list to save, which sends it as one patch. Reset works on
 * the helicopter's own stored entries instead. A write to a record that the lookup does not find
 * ends without a patch.
 */
#include "ui/admin/mb_config_target.h"

#include "model/lookups.h"

ConfigTarget ConfigTarget::type(const HeliType& type)
{
    ConfigTarget t;
    t.kind = QStringLiteral("type");
    t.recordId = type.id();
    t.configurations = type.configs();
    if (const auto c = type.config()) t.preferredId = c->id;
    return t;
}

ConfigTarget ConfigTarget::helicopter(const Helicopter& helicopter)
{
    ConfigTarget t;
    t.kind = QStringLiteral("helicopter");
    t.recordId = helicopter.id();
    t.configurations = helicopter.configs();
    if (const auto c = helicopter.config()) t.preferredId = c->id;
    // Without a type, typeName and typeConfigIds stay empty, and inherited() then answers false
    // for every id.
    if (const auto& type = helicopter.type()) {
        t.typeName = type->name();
        for (const HeliConfig& c : type->configs()) t.typeConfigIds.insert(c.id);
    }
    for (const HeliConfig& c : t.configurations) t.changedKeys.insert(c.id, helicopter.changedFromType(c.id));
    return t;
}

std::optional<ConfigTarget> ConfigTarget::load(const RecordLookup& lookup, const QString& kind, const QString& recordId)
{
    if (kind == QLatin1String("type")) {
        const auto type = Lookups::heliType(lookup, recordId);
        return type ? std::optional(ConfigTarget::type(*type)) : std::nullopt;
    }
    // Any kind other than "type" is looked up as a helicopter; save() splits the same way.
    const auto heli = Lookups::helicopter(lookup, recordId);
    return heli ? std::optional(ConfigTarget::helicopter(*heli)) : std::nullopt;
}

std::optional<HeliConfig> ConfigTarget::config() const
{
    // A preferred id that matches nothing in the list falls through to the first entry: preferred
    // "b" with the list a, c gives a.
    if (const auto c = byId(preferredId)) return c;
    if (configurations.isEmpty()) return std::nullopt;
    return configurations.first();
}

std::optional<HeliConfig> ConfigTarget::byId(const std::optional<QString>& id) const
{
    if (!id) return std::nullopt;
    for (const HeliConfig& c : configurations)
        if (c.id == *id) return c;
    return std::nullopt;
}

JsonArray helicopterConfigEntries(const QList<HeliConfig>& list, const std::optional<HeliType>& type)
{
    if (type) return Helicopter::entriesFor(list, type);
    JsonArray out;
    for (const HeliConfig& c : list) out.emplace_back(c.toJson());
    return out;
}

void ConfigTarget::save(RecordLookup& lookup, const QString& kind, const QString& recordId, const QList<HeliConfig>& list,
                        const std::optional<QString>& preferred)
{
    FieldChanges changes;
    if (kind == QLatin1String("type")) {
        const auto type = Lookups::heliType(lookup, recordId);
        if (!type) return;
        JsonArray configs;
        for (const HeliConfig& c : list) configs.emplace_back(c.toJson());
        changes.set(QStringLiteral("configs"), configs);
        // A missing field and an empty text both count as nothing stored.
        const bool storedPreferred = !type->record().str("preferredConfig").value_or(QString()).isEmpty();
        // With the list a, b, no preferred argument and nothing stored, a becomes preferred. With
        // b stored, the field is left out of the patch and b stays.
        if (preferred) changes.set(QStringLiteral("preferredConfig"), toJson(*preferred));
        else if (!storedPreferred && !list.isEmpty()) changes.set(QStringLiteral("preferredConfig"), toJson(list.first().id));
        lookup.patch(HeliType::recordType, recordId, changes);
        return;
    }
    const auto heli = Lookups::helicopter(lookup, recordId);
    if (!heli) return;
    // The entries are worked out against the type the helicopter has at this moment, not the one
    // it had when the caller's list was built.
    changes.set(QStringLiteral("configs"), helicopterConfigEntries(list, heli->type()));
    if (preferred) changes.set(QStringLiteral("preferredConfig"), toJson(*preferred));
    else if (!heli->preferredConfigId() && !list.isEmpty()) changes.set(QStringLiteral("preferredConfig"), toJson(list.first().id));
    lookup.patch(Helicopter::recordType, recordId, changes);
}

void ConfigTarget::update(RecordLookup& lookup, const QString& kind, const QString& recordId, const HeliConfig& config)
{
    const auto target = load(lookup, kind, recordId);
    if (!target) return;
    QList<HeliConfig> list = target->configurations;
    // The whole configuration is replaced, not merged. An id that is no longer in the list matches
    // nothing, so a removed configuration does not come back through a late edit.
    for (HeliConfig& c : list)
        if (c.id == config.id) c = config;
    save(lookup, kind, recordId, list);
}

void ConfigTarget::reset(RecordLookup& lookup, const QString& helicopterId, const QString& configId)
{
    const auto heli = Lookups::helicopter(lookup, helicopterId);
    if (!heli) return;
    JsonArray kept;
    for (const JsonObject& e : heli->ownEntries()) {
        const auto* id = e.if_contains("id");
        // An entry with no id, or with one that is not a string, cannot match and is kept.
        if (id && id->is_string() && toQString(id->as_string()) == configId) continue;
        kept.emplace_back(e);
    }
    lookup.patch(Helicopter::recordType, helicopterId, {{QStringLiteral("configs"), kept}});
}

void ConfigTarget::remove(RecordLookup& lookup, const QString& kind, const QString& recordId, const QString& configId)
{
    const auto target = load(lookup, kind, recordId);
    if (!target) return;
    QList<HeliConfig> list;
    for (const HeliConfig& c : target->configurations)
        if (c.id != configId) list.append(c);
    std::optional<QString> preferred;
    // Removing a from a, b, c while a is preferred passes b on; otherwise the argument stays empty
    // and save() decides.
    if (target->preferredId == configId && !list.isEmpty()) preferred = list.first().id;
    save(lookup, kind, recordId, list, preferred);
}

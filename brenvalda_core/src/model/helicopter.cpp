/*
 * Works out which configurations a helicopter has and which mb values apply to it. With a type,
 * the helicopter inherits the type's configurations and its own "configs" list holds differences:
 * overrides, hidden marks and additions. configs() merges the two, and entriesFor() goes the other
 * way, reducing a full list to such entries, so the entry format must change in both together.
 * config() then picks one configuration and lays the installed kits over it.
 */
#include "model/helicopter.h"

#include "model/json_members.h"

namespace {

std::optional<QString> idOf(const JsonObject& entry) { return JsonMembers::str(entry, "id"); }

// Returns a pointer into the caller's list, which must outlive it; with duplicate ids the first
// entry wins. An entry without an id never matches, not even an empty id.
const JsonObject* entryWithId(const QList<JsonObject>& entries, const QString& id)
{
    for (const JsonObject& e : entries)
        if (idOf(e) == id) return &e;
    return nullptr;
}

const HeliConfig* configWithId(const QList<HeliConfig>& configs, const QString& id)
{
    for (const HeliConfig& c : configs)
        if (c.id == id) return &c;
    return nullptr;
}

QString sameJson(const Json& value) { return toQString(JsonText::serializeStd(value)); }

// Upper case with everything but A-Z and 0-9 removed.
QString modelKey(const QString& text)
{
    QString out;
    // "AW 169" and "aw-169" both give "AW169", so spelling differences do not matter to the model
    // and kit searches.
    for (QChar c : text.toUpper())
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) out.append(c);
    return out;
}

} // namespace

HeliConfig HeliConfig::fromJson(const JsonObject& map)
{
    return HeliConfig{JsonMembers::text(map, "id"), JsonMembers::text(map, "name"), JsonMembers::map(map, "mb"),
                      JsonMembers::flag(map, "estimate")};
}

JsonObject HeliConfig::toJson() const
{
    JsonObject out{{"id", ::toJson(id)}, {"name", ::toJson(name)}, {"mb", mb}};
    if (estimate) out["estimate"] = true;
    return out;
}

// Only the members set in changes are replaced; the id has no counterpart there and stays, so the
// copy still matches its stored entry.
HeliConfig HeliConfig::copyWith(const Changes& changes) const
{
    HeliConfig copy = *this;
    if (changes.name) copy.name = *changes.name;
    if (changes.mb) copy.mb = *changes.mb;
    if (changes.estimate) copy.estimate = *changes.estimate;
    return copy;
}

QList<HeliConfig> HeliType::configs() const
{
    QList<HeliConfig> out;
    for (const Json& item : record().list("configs"))
        if (const auto* map = item.if_object()) out.append(HeliConfig::fromJson(*map));
    return out;
}

std::optional<HeliConfig> HeliType::config() const
{
    const QList<HeliConfig> all = configs();
    if (all.isEmpty()) return std::nullopt;
    // A preferred id that names no configuration is passed over, and the first in stored order is
    // used.
    if (const auto preferred = preferredConfigId())
        if (const HeliConfig* c = configWithId(all, *preferred)) return *c;
    return all.first();
}

// Zero and negative numbers count as not filled in, so callers get a usable figure or nothing.
std::optional<double> HeliType::positive(FieldKey key) const
{
    const auto v = record().real(key);
    if (v && *v > 0) return v;
    return std::nullopt;
}

QString Helicopter::regMarks() const { return registration().remove(u'-'); }

QString Helicopter::model() const
{
    if (type_)
        if (const QString n = type_->name(); !n.isEmpty()) return n;
    return text("model");
}

QString Helicopter::label() const
{
    const QString m = model();
    return m.isEmpty() ? registration() : registration() + QStringLiteral(" (") + m + u')';
}

QList<JsonObject> Helicopter::ownEntries() const
{
    QList<JsonObject> out;
    for (const Json& item : record().list("configs"))
        if (const auto* map = item.if_object()) out.append(*map);
    return out;
}

// Without a type the own entries are complete configurations. With one, the type's order comes
// first, each configuration patched by the entry of the same id, and the helicopter's additions
// follow.
QList<HeliConfig> Helicopter::configs() const
{
    const QList<JsonObject> own = ownEntries();
    QList<HeliConfig> out;
    if (!type_) {
        for (const JsonObject& e : own) out.append(HeliConfig::fromJson(e));
        // Tests the stored list as well as the result, so the single configuration built from the
        // record's "mb" and "configuration" appears only when nothing is stored under "configs".
        if (out.isEmpty() && record().list("configs").empty()) {
            const JsonObject& mb = record().map("mb");
            const QString configuration = text("configuration");
            if (!mb.empty() || !configuration.isEmpty())
                out.append(HeliConfig{QStringLiteral("default"),
                                      configuration.isEmpty() ? QStringLiteral("Standard") : configuration, mb, false});
        }
        return out;
    }

    const QList<HeliConfig> typeConfigs = type_->configs();
    for (const HeliConfig& tc : typeConfigs) {
        const JsonObject* entry = entryWithId(own, tc.id);
        if (!entry) {
            out.append(tc);
            continue;
        }
        if (JsonMembers::flag(*entry, "hidden")) continue;
        HeliConfig c = tc;
        if (const auto* n = JsonMembers::member(*entry, "name").if_string(); n && !n->empty()) c.name = toQString(*n);
        // Merged member by member: type values the entry does not name stay in force, and later
        // changes to them on the type still reach this helicopter.
        for (const auto& m : JsonMembers::map(*entry, "mb")) c.mb[m.key()] = m.value();
        // Presence decides, not the value, because a stored false must be able to override the
        // type's true.
        if (entry->contains("estimate")) c.estimate = JsonMembers::flag(*entry, "estimate");
        out.append(std::move(c));
    }
    for (const JsonObject& e : own) {
        const auto id = idOf(e).value_or(QString());
        // A hidden entry whose configuration left the type hides nothing and is no
        // configuration of its own.
        if (configWithId(typeConfigs, id) || JsonMembers::flag(e, "hidden")) continue;
        out.append(HeliConfig::fromJson(e));
    }
    return out;
}

std::optional<QString> Helicopter::preferredConfigId() const
{
    if (const auto own = record().str("preferredConfig")) return own;
    if (type_) return type_->preferredConfigId();
    return std::nullopt;
}

// Tries the asked id, then the preferred one, then the first. An unknown id is therefore no error,
// and nullopt means there are no configurations at all.
std::optional<HeliConfig> Helicopter::config(const std::optional<QString>& id) const
{
    const QList<HeliConfig> all = configs();
    if (all.isEmpty()) return std::nullopt;
    const HeliConfig* chosen = id ? configWithId(all, *id) : nullptr;
    if (!chosen)
        if (const auto preferred = preferredConfigId()) chosen = configWithId(all, *preferred);
    HeliConfig out = chosen ? *chosen : all.first();
    // Kits go on last and into the copy only, so their values win over type and helicopter alike:
    // with the kit "aw169-gw4800" installed, mtom reads 4800 in whichever configuration was
    // chosen, while configs() still shows the value without it.
    if (const QList<HeliKit> kits = HeliKits::installed(model(), kitIds()); !kits.isEmpty())
        out.mb = HeliKits::apply(std::move(out.mb), kits);
    return out;
}

QString Helicopter::configurationName() const
{
    if (const auto c = config(); c && !c->name.isEmpty()) return c->name;
    return text("configuration");
}

QStringList Helicopter::changedFromType(const QString& configId) const
{
    // The temporary list is gone after this test, so the pointer may only be checked for null.
    if (!type_ || !configWithId(type_->configs(), configId)) return {};
    const QList<JsonObject> own = ownEntries();
    const JsonObject* entry = entryWithId(own, configId);
    if (!entry) return {};
    QStringList keys;
    // Lists the stored keys without comparing values; entriesFor() leaves equal values out, which
    // is what makes a stored key mean a change.
    for (const auto& m : JsonMembers::map(*entry, "mb")) keys.append(toQString(std::string_view(m.key())));
    return keys;
}

// If the type has c1 with mtom 4600 and c2, and configs holds only c1 with mtom 4700, the result
// is a hidden entry for c2 and an entry for c1 whose mb is just mtom 4700. Without a type the
// result is empty.
JsonArray Helicopter::entriesFor(const QList<HeliConfig>& configs, const std::optional<HeliType>& type)
{
    JsonArray out;
    if (!type) return out;
    const QList<HeliConfig> typeConfigs = type->configs();
    for (const HeliConfig& tc : typeConfigs)
        if (!configWithId(configs, tc.id)) out.push_back(JsonObject{{"id", toJson(tc.id)}, {"hidden", true}});
    for (const HeliConfig& c : configs) {
        const HeliConfig* tc = configWithId(typeConfigs, c.id);
        if (!tc) {
            out.push_back(c.toJson());
            continue;
        }
        JsonObject changedMb;
        for (const auto& m : c.mb) {
            const Json* typed = tc->mb.if_contains(m.key());
            if (!typed || sameJson(*typed) != sameJson(m.value())) changedMb[m.key()] = m.value();
        }
        // An unchanged configuration gets no entry, so it keeps following the type.
        if (c.name == tc->name && c.estimate == tc->estimate && changedMb.empty()) continue;
        JsonObject entry{{"id", toJson(c.id)}};
        if (c.name != tc->name) entry["name"] = toJson(c.name);
        if (c.estimate != tc->estimate) entry["estimate"] = c.estimate;
        entry["mb"] = std::move(changedMb);
        out.push_back(std::move(entry));
    }
    return out;
}

const QList<HeliModel>& HeliModels::all()
{
    static const QList<HeliModel> models{
        {QStringLiteral("aw169"), QStringLiteral("Leonardo AW169")},
        {QStringLiteral("aw139"), QStringLiteral("Leonardo AW139")},
    };
    return models;
}

std::optional<HeliModel> HeliModels::forType(const std::optional<QString>& model3d, const QString& typeName)
{
    // "none" is an explicit choice of no model and must be tested before the search by name, which
    // could still find one.
    if (model3d == u"none") return std::nullopt;
    const auto find = [](const QString& id) -> std::optional<HeliModel> {
        for (const HeliModel& m : all())
            if (m.id == id) return m;
        return std::nullopt;
    };
    if (model3d)
        if (auto m = find(*model3d)) return m;
    // The whole name must match here: "AW 139" becomes "aw139" and is found, "Leonardo AW139"
    // becomes "leonardoaw139" and is not.
    return find(modelKey(typeName).toLower());
}

const QList<HeliKit>& HeliKits::all()
{
    // The changed values follow from the kits' names; the supplements give no others here.
    static const QList<HeliKit> kits{
        {QStringLiteral("aw169-gw4800"), QStringLiteral("AW169"), QStringLiteral("Increased Gross Weight 4800 kg"), {}, {},
         JsonObject{{"mtom", 4800}}},
        {QStringLiteral("aw139-gw6800"), QStringLiteral("AW139"), QStringLiteral("Increased Gross Weight 6800 kg"), {}, {},
         JsonObject{{"mtom", 6800}}},
    };
    return kits;
}

QList<HeliKit> HeliKits::forModel(const QString& model)
{
    const QString wanted = modelKey(model);
    QList<HeliKit> out;
    // Containment, unlike the 3D model search, lets a maker's name stand in front: "Leonardo
    // AW139" gets the AW139 kits.
    for (const HeliKit& k : all())
        if (wanted.contains(modelKey(k.model))) out.append(k);
    return out;
}

QList<HeliKit> HeliKits::installed(const QString& model, const QStringList& ids)
{
    QList<HeliKit> out = forModel(model);
    // Starting from the model's kits ignores ids that belong to another model, and keeps table
    // order whatever the order of ids.
    out.removeIf([&](const HeliKit& k) { return !ids.contains(k.id); });
    return out;
}

JsonObject HeliKits::apply(JsonObject mb, const QList<HeliKit>& kits)
{
    // Where two kits change the same member, the later one in the list wins.
    for (const HeliKit& k : kits)
        for (const auto& m : k.changes) mb[m.key()] = m.value();
    return mb;
}

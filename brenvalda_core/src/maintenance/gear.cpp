/*
 * Reads user-defined equipment types and their items, and works out what needs attention. A type
 * record lists its fields; an item stores one value per field under a key made from the field id,
 * so nearly every read of an item needs its type first. GearRules turns expiry dates and the
 * status into flags sorted by gravity, and GearLookups gathers these flags over the live items.
 * Parsing is lenient: malformed entries are skipped or get a default instead of failing the whole
 * record.
 */
#include "maintenance/gear.h"

#include "model/access.h"
#include "model/base_places.h"
#include "model/enum_table.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "util/dates.h"
#include "util/names.h"

#include <algorithm>

namespace {

struct GearRow {
    const char* key;
    const char* label;
};
// The rows follow the order of GearFieldKind, because key() and label() pick a row by the kind's
// position. The keys are also what toJson() stores: after renaming one, fields saved with the old
// key would parse as plain text.
constexpr GearRow gearFieldKindRows[] = {
    {"text", "Text"},           {"number", "Number"},
    {"date", "Date"},           {"expiry", "Expiration date"},
    {"itemNumber", "Item number (automatic)"}, {"position", "Position (base or map point)"},
    {"status", "Status"},       {"notes", "Notes"},
    {"choice", "Drop-down list"}, {"helicopter", "Helicopter"}};
constexpr GearRow gearStatusRows[] = {{"ok", "OK"}, {"defective", "Defective"}, {"dueRevision", "Due for revision"}};

// Sort key for an item that has no number although its type is known: 1,073,741,824, so it lands
// behind the items with ordinary numbers.
constexpr qint64 gearUnnumbered = 1LL << 30;

} // namespace

QString key(GearFieldKind kind) { return QString::fromLatin1(gearFieldKindRows[EnumTable::row(kind)].key); }
QString label(GearFieldKind kind) { return QString::fromLatin1(gearFieldKindRows[EnumTable::row(kind)].label); }
QString key(GearStatus status) { return QString::fromLatin1(gearStatusRows[EnumTable::row(status)].key); }
QString label(GearStatus status) { return QString::fromLatin1(gearStatusRows[EnumTable::row(status)].label); }

GearFieldKind parseGearFieldKind(const Json& value)
{
    const auto text = jsonText(value);
    return text ? EnumTable::byKey(*text, allGearFieldKinds, gearFieldKindRows).value_or(GearFieldKind::text)
                : GearFieldKind::text;
}

std::optional<GearStatus> tryParseGearStatus(const Json& value)
{
    const auto text = jsonText(value);
    if (!text) return std::nullopt;
    // Unlike a field kind, an unknown status gets no default; reading it as "ok" would hide that
    // nothing valid was recorded.
    return EnumTable::byKey(*text, allGearStatuses, gearStatusRows);
}

std::optional<GearField> GearField::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    const auto id = jsonText(JsonMembers::member(*m, "id"));
    // Item values are stored under the field id, so an entry without one could not be tied to any
    // value and is dropped.
    if (!id || id->isEmpty()) return std::nullopt;
    GearField field;
    field.id = *id;
    const QString label = JsonMembers::trimmed(*m, "label");
    field.label = label.isEmpty() ? *id : label;
    field.kind = parseGearFieldKind(JsonMembers::member(*m, "kind"));
    // A missing or negative number leaves the default of 30 days. Zero is accepted and means that
    // the warning appears only on the expiry day itself.
    if (const auto n = Numbers::fromJson(JsonMembers::member(*m, "warnDays")); n && n->toDouble() >= 0)
        field.warnDays = int(n->toInt());
    // Options are trimmed and blank ones dropped; duplicates stay, in stored order.
    if (const auto* options = JsonMembers::member(*m, "options").if_array())
        for (const Json& o : *options)
            if (const auto text = jsonText(o); text && !text->trimmed().isEmpty()) field.options.append(text->trimmed());
    return field;
}

JsonObject GearField::toJson() const
{
    JsonObject out{{"id", ::toJson(id)}, {"label", ::toJson(label)}, {"kind", ::toJson(key(kind))}};
    // Warning days and options are written only for the kind that uses them. An expiry field with
    // 10 days that is switched to text and saved loses the 10; switched back after a reload, it
    // starts from 30 again.
    if (kind == GearFieldKind::expiry) out["warnDays"] = warnDays;
    if (kind == GearFieldKind::choice) {
        JsonArray list;
        for (const QString& o : options) list.emplace_back(::toJson(o));
        out["options"] = std::move(list);
    }
    return out;
}

GearField GearField::copyWith(const Changes& changes) const
{
    // The id is carried over and cannot be changed here, so values that items already hold under
    // it stay attached after a rename.
    GearField copy = *this;
    if (changes.label) copy.label = *changes.label;
    if (changes.kind) copy.kind = *changes.kind;
    if (changes.warnDays) copy.warnDays = *changes.warnDays;
    if (changes.options) copy.options = *changes.options;
    return copy;
}

std::optional<GearPosition> GearPosition::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    // A base id wins over coordinates: when both are stored, the coordinates are ignored.
    if (const auto base = jsonText(JsonMembers::member(*m, "baseId")); base && !base->isEmpty()) return GearPosition{*base, {}};
    const auto lat = Numbers::fromJson(JsonMembers::member(*m, "lat"));
    const auto lon = Numbers::fromJson(JsonMembers::member(*m, "lon"));
    // One coordinate alone is no position.
    if (!lat || !lon) return std::nullopt;
    return GearPosition{std::nullopt, GeoPoint{lat->toDouble(), lon->toDouble()}};
}

JsonObject GearPosition::toJson() const
{
    if (baseId) return JsonObject{{"baseId", ::toJson(*baseId)}};
    const GeoPoint p = point.value_or(GeoPoint{});
    return JsonObject{{"lat", p.lat}, {"lon", p.lon}};
}

QString GearType::name() const
{
    const QString n = trimmed("name");
    return n.isEmpty() ? QStringLiteral("Gear") : n;
}

QList<GearField> GearType::fields() const
{
    QList<GearField> out;
    for (const Json& e : record().list("fields"))
        if (auto f = GearField::fromJson(e)) out.append(*f);
    return out;
}

std::optional<GearField> GearType::field(GearFieldKind kind) const
{
    // The first field of the kind wins, so status, item number and position are read from one
    // field even if a type defines several. The list is a temporary that lives as long as the
    // loop, which is why the match can be moved out of it.
    for (GearField& f : fields())
        if (f.kind == kind) return std::move(f);
    return std::nullopt;
}

FieldChanges GearType::fieldsJson(const QList<GearField>& fields)
{
    JsonArray list;
    for (const GearField& f : fields) list.emplace_back(f.toJson());
    FieldChanges changes;
    // The whole list goes under one key, so callers must pass every field they want to keep, not
    // just the changed one.
    changes.set(QStringLiteral("fields"), Json(std::move(list)));
    return changes;
}

QString GearType::newFieldId(const QList<GearField>& fields)
{
    QString base = slugify(QStringLiteral("Field"));
    if (base.isEmpty()) base = QStringLiteral("field");
    const auto taken = [&](const QString& id) {
        return std::any_of(fields.begin(), fields.end(), [&](const GearField& f) { return f.id == id; });
    };
    QString id = base;
    // Counting starts at 2 because the bare base is the first choice. With base "field" and the
    // ids "field" and "field-2" taken, the result is "field-3".
    for (int n = 2; taken(id); ++n) id = base + QStringLiteral("-%1").arg(n);
    return id;
}

std::optional<GearStatus> GearItem::status(const GearType& type) const
{
    const auto f = type.field(GearFieldKind::status);
    return f ? tryParseGearStatus(value(f->id)) : std::nullopt;
}

std::optional<qint64> GearItem::itemNo(const GearType& type) const
{
    const auto f = type.field(GearFieldKind::itemNumber);
    if (!f) return std::nullopt;
    return record().whole(valueKey(f->id));
}

std::optional<GearPosition> GearItem::position(const GearType& type) const
{
    const auto f = type.field(GearFieldKind::position);
    return f ? GearPosition::fromJson(value(f->id)) : std::nullopt;
}

QString GearItem::label(const GearType& type) const
{
    QStringList parts;
    // Number and first filled text field make up the label: number 7 and a field "Serial" holding
    // "A12" give "#7 · Serial A12". With neither, the type's name stands in.
    if (const auto n = itemNo(type)) parts.append(QStringLiteral("#%1").arg(*n));
    for (const GearField& f : type.fields())
        if (f.kind == GearFieldKind::text && !text(f.id).trimmed().isEmpty()) {
            parts.append(f.label + u' ' + text(f.id).trimmed());
            break;
        }
    return parts.isEmpty() ? type.name() : parts.join(QStringLiteral(" · "));
}

QList<GearFlag> GearRules::flags(const GearType& type, const GearItem& item, const QString& day)
{
    QList<GearFlag> out;
    const auto today = tryParseIsoDay(day);
    // An unreadable day skips the expiry checks only; the status below is still reported.
    if (today)
        for (const GearField& f : type.fields()) {
            if (f.kind != GearFieldKind::expiry) continue;
            // Calendar days between the written dates, so a clock change makes no difference.
            const auto date = tryParseIsoDay(item.text(f.id));
            if (!date) continue;
            // Negative once the date has passed. With 30 warning days, d = 31 gives no flag, 30
            // gives "expires in 30 days", 0 gives "expires today" and -1 gives the expired alert.
            const qint64 d = today->daysTo(*date);
            if (d < 0)
                out.append({GearSeverity::alert, f.label + QStringLiteral(": expired ") + date->toString(QStringLiteral("dd/MM/yyyy"))});
            else if (d <= f.warnDays)
                out.append({GearSeverity::caution, f.label + QStringLiteral(": ") +
                                                       (d == 0   ? QStringLiteral("expires today")
                                                        : d == 1 ? QStringLiteral("expires tomorrow")
                                                                 : QStringLiteral("expires in %1 days").arg(d))});
        }
    if (const auto s = item.status(type)) {
        if (*s == GearStatus::defective) out.append({GearSeverity::alert, QStringLiteral("Defective")});
        else if (*s == GearStatus::dueRevision) out.append({GearSeverity::caution, QStringLiteral("Due for revision")});
    }
    // The comparison relies on the declared order of GearSeverity. The sort must be stable to keep
    // flags of equal gravity in the order they were added.
    std::stable_sort(out.begin(), out.end(), [](const GearFlag& a, const GearFlag& b) { return a.severity > b.severity; });
    return out;
}

std::optional<GearSeverity> GearRules::worst(const GearType& type, const GearItem& item, const QString& day)
{
    const auto f = flags(type, item, day);
    if (f.isEmpty()) return std::nullopt;
    // flags() returns the gravest first, so no search is needed.
    return f.first().severity;
}

bool GearRules::canEdit(const Person& person)
{
    return PersonAccess::can(person.record(), Access::managePeople) || person.hasRole(UserRole::softwareSpecialist);
}

std::optional<GearType> GearLookups::gearType(const RecordLookup& lookup, const QString& id)
{
    const SyncRecord* r = lookup.get(id);
    // Ids are looked up across record types, so the type is checked before the record is wrapped.
    if (!r || r->type != GearType::recordType || r->isDeleted()) return std::nullopt;
    return GearType(*r);
}

std::optional<GearItem> GearLookups::gearItem(const RecordLookup& lookup, const QString& id)
{
    const SyncRecord* r = lookup.get(id);
    if (!r || r->type != GearItem::recordType || r->isDeleted()) return std::nullopt;
    return GearItem(*r);
}

QList<GearType> GearLookups::gearTypes(const RecordLookup& lookup)
{
    QList<GearType> out;
    for (const SyncRecord* r : lookup.ofType(GearType::recordType))
        if (!r->isDeleted()) out.append(GearType(*r));
    // Types with the same order value are sorted by name without regard to case.
    std::stable_sort(out.begin(), out.end(), [](const GearType& a, const GearType& b) {
        if (a.order() != b.order()) return a.order() < b.order();
        return a.name().toLower() < b.name().toLower();
    });
    return out;
}

QList<GearItem> GearLookups::gearItems(const RecordLookup& lookup, const std::optional<QString>& typeId)
{
    // The number is worked out once per item and kept beside it, so the sort does not look up the
    // type again for each comparison.
    QList<std::pair<qint64, GearItem>> keyed;
    for (const SyncRecord* r : lookup.ofType(GearItem::recordType)) {
        if (r->isDeleted()) continue;
        const GearItem item(*r);
        if (typeId && item.typeId() != *typeId) continue;
        const auto type = gearType(lookup, item.typeId());
        // An item whose type is gone or deleted gets 0 and so sorts ahead of items numbered from
        // 1. Without a type filter the numbers of different types mix: 1, 1, 2, 3.
        keyed.append({type ? item.itemNo(*type).value_or(gearUnnumbered) : 0, item});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<GearItem> out;
    for (const auto& [k, item] : keyed) out.append(item);
    return out;
}

QList<GearLookups::GearAttention> GearLookups::gearAttention(const RecordLookup& lookup, const QString& day)
{
    QList<GearAttention> out;
    for (const GearItem& item : gearItems(lookup)) {
        const auto type = gearType(lookup, item.typeId());
        if (!type) continue;
        auto f = GearRules::flags(*type, item, day);
        // Items without flags are left out, and the sort below depends on that when it calls
        // first() on each list.
        if (!f.isEmpty()) out.append({std::move(f), item, *type});
    }
    // Items are ranked by their gravest flag; equal ones keep the number order from gearItems().
    std::stable_sort(out.begin(), out.end(), [](const GearAttention& a, const GearAttention& b) {
        return a.flags.first().severity > b.flags.first().severity;
    });
    return out;
}

std::optional<GeoPoint> GearLookups::gearPoint(const RecordLookup& lookup, const GearItem& item)
{
    const auto type = gearType(lookup, item.typeId());
    if (!type) return std::nullopt;
    const auto position = item.position(*type);
    if (!position) return std::nullopt;
    if (position->baseId) {
        const auto base = Lookups::base(lookup, position->baseId);
        // An item placed at a base takes the base's location. If the base is not found there is no
        // point at all.
        return base ? BasePlaces::of(*base) : std::nullopt;
    }
    return position->point;
}

FieldChanges GearLookups::newGearFields(const RecordLookup& lookup, const QString& typeId)
{
    FieldChanges changes;
    changes.set(QStringLiteral("typeId"), typeId);
    // A type that is not found or has no item number field yields just the type id.
    if (const auto type = gearType(lookup, typeId))
        if (const auto f = type->field(GearFieldKind::itemNumber))
            changes.set(GearItem::valueKey(f->id), Json(nextGearNumber(lookup, typeId)));
    return changes;
}

qint64 GearLookups::nextGearNumber(const RecordLookup& lookup, const QString& typeId)
{
    const auto type = gearType(lookup, typeId);
    if (!type) return 1;
    const auto f = type->field(GearFieldKind::itemNumber);
    if (!f) return 1;
    // One above the highest number in use, without filling gaps: live items 1 and 3 and a deleted
    // item 5 give 6. With no numbers yet the result is 1.
    qint64 highest = 0;
    // Removed items keep their numbers taken.
    for (const SyncRecord* r : lookup.ofType(GearItem::recordType))
        if (r->str("typeId") == typeId) highest = std::max(highest, r->whole(GearItem::valueKey(f->id)).value_or(0));
    return highest + 1;
}

/*
 * Reads and rewrites the boolean settings kept per category under "categorySettings" in the
 * settings record. Reads and writes both go through one helper that turns a missing record, a
 * missing category or an entry that is no object into an empty map, so a read ends at the
 * setting's default. A write only builds the new field value; nothing is stored here.
 */
#include "duty/activity_category.h"

#include "model/access.h"
#include "model/enum_table.h"
#include "model/lookups.h"

namespace {

// The stored settings map of a category; empty when none.
const JsonObject& of(const RecordLookup& lookup, ActivityCategory category)
{
    // Static because a reference to it is returned and must outlive the call.
    static const JsonObject empty;
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    if (!settings) return empty;
    const QByteArray k = key(category).toLatin1();
    const Json* entry = settings->map("categorySettings").if_contains(toStdView(k));
    return entry && entry->is_object() ? entry->get_object() : empty;
}

} // namespace

bool CategorySetting::defaultFor(ActivityCategory category) const
{
    for (const auto& [c, value] : defaults)
        if (c == category) return value;
    return fallback;
}

const QList<CategorySetting>& CategorySettings::all()
{
    static const QList<CategorySetting> settings{
        {QStringLiteral("showLid"), QStringLiteral("Show the LID number on the Flight tab"),
         QStringLiteral("The LID of the leg is shown next to the recorded flight."),
         {{ActivityCategory::offshore, false}, {ActivityCategory::hems, false}}, true},
    };
    return settings;
}

// Relies on "showLid" being the first entry of the list.
const CategorySetting& CategorySettings::showLid() { return all().front(); }

bool CategorySettings::valueOf(const RecordLookup& lookup, ActivityCategory category, const CategorySetting& setting)
{
    const QByteArray k = setting.key.toUtf8();
    const Json* stored = of(lookup, category).if_contains(toStdView(k));
    // A stored value of another type, such as the text "true", is ignored and the default applies.
    if (stored && stored->is_bool()) return stored->get_bool();
    return setting.defaultFor(category);
}

JsonObject CategorySettings::withValue(const RecordLookup& lookup, ActivityCategory category,
                                       const CategorySetting& setting, bool value)
{
    JsonObject out;
    // The result replaces the whole field, so the other categories' maps must be copied along: a
    // change for hems keeps what is stored for offshore.
    for (ActivityCategory c : allActivityCategories) {
        const JsonObject& stored = of(lookup, c);
        if (!stored.empty()) out[toStdView(key(c).toLatin1())] = stored;
    }
    const QByteArray categoryKey = key(category).toLatin1();
    // Starting from the copied map keeps the category's other settings; with nothing stored it
    // starts empty.
    JsonObject own;
    if (const Json* copied = out.if_contains(toStdView(categoryKey))) own = copied->get_object();
    own[toStdView(setting.key.toUtf8())] = value;
    out[toStdView(categoryKey)] = std::move(own);
    return out;
}

bool canEditCategorySettings(const std::optional<Person>& person)
{
    return person && PersonAccess::can(person->record(), Access::managePeople);
}

#pragma once

#include "model/activity.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

// One company setting that is chosen per category.
struct CategorySetting {
    QString key;
    QString title;
    QString description;
    QList<std::pair<ActivityCategory, bool>> defaults;
    // The value for the categories without an entry in defaults.
    bool fallback = false;

    bool defaultFor(ActivityCategory category) const;
};

namespace CategorySettings {

// The settings that exist, in order.
const QList<CategorySetting>& all();
// "showLid": whether the Flight tab shows the LID of the leg.
const CategorySetting& showLid();

// The stored value when it is a boolean, else the setting's default for the category.
bool valueOf(const RecordLookup& lookup, ActivityCategory category, const CategorySetting& setting);
// The whole new value of the settings field "categorySettings" with the setting changed for
// the category: the stored non-empty maps of the known categories, in category order, with
// the change laid over the category's map. The caller patches the settings record.
JsonObject withValue(const RecordLookup& lookup, ActivityCategory category, const CategorySetting& setting, bool value);

} // namespace CategorySettings

// Only people who may manage people change category settings.
bool canEditCategorySettings(const std::optional<Person>& person);

#pragma once

#include "model/person.h"
#include "model/record_lookup.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

// The kind of operation an activity belongs to; it decides which category settings apply.
enum class ActivityCategory { line, offshore, hems };

inline constexpr std::array allActivityCategories{ActivityCategory::line, ActivityCategory::offshore,
                                                  ActivityCategory::hems};

QString key(ActivityCategory category);
QString label(ActivityCategory category);
// The category whose key equals the text exactly (case counts); nullopt otherwise.
std::optional<ActivityCategory> tryParseActivityCategory(std::optional<QStringView> text);
inline std::optional<ActivityCategory> tryParseActivityCategory(const std::optional<QString>& text)
{
    return text ? tryParseActivityCategory(QStringView(*text)) : std::nullopt;
}
// The category a name suggests, ignoring case: "hems" first, then "offshore" or "hofo",
// then "line" or "passenger"; nullopt for none of these.
std::optional<ActivityCategory> guessActivityCategory(QStringView text);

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

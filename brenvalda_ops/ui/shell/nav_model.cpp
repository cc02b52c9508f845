/*
 * Holds the fixed names and icons of the section groups, the lookups in a section list, and the
 * preferred section per group with its JSON form. Preferences are kept as group key and section
 * id, not as indexes, so they survive a reordered section list; indexFor() turns them back into an
 * index.
 */
#include "ui/shell/nav_model.h"

#include "util/json.h"

#include <algorithm>

namespace Shell {

namespace {

struct GroupRow {
    const char* key;
    const char* label;
    const char* caption;
    const char* icon;
};

// row() uses the enum value as the index, so the rows must stand in the order of Group's values.
// The keys are also written into saved preferences, and changing one would orphan the choices
// stored under it.
constexpr GroupRow kRows[] = {
    {"you", "You", "YOU", "person"},
    {"crew", "Crew and bases", "CREW", "groups"},
    {"ops", "Aircraft and ops", "OPS", "flight"},
    {"maintenance", "Maintenance", "MX", "build"},
    {"docs", "Documents", "DOCS", "description"},
    {"ato", "ATO", "ATO", "school"},
    {"safety", "Safety and training", "SAFETY", "health_and_safety"},
    {"system", "System", "SYSTEM", "settings"},
    {"map", "Map", "MAP", "map"},
};

const GroupRow& row(Group group) { return kRows[static_cast<int>(group)]; }

} // namespace

QString key(Group group) { return QString::fromLatin1(row(group).key); }
QString label(Group group) { return QString::fromUtf8(row(group).label); }
QString caption(Group group) { return QString::fromLatin1(row(group).caption); }
QString iconName(Group group) { return QString::fromLatin1(row(group).icon); }

std::optional<Group> tryParseGroup(const QString& text)
{
    // The match is exact, including case.
    for (Group g : kGroups)
        if (key(g) == text) return g;
    return std::nullopt;
}

int primaryCount(const QList<Section>& sections)
{
    // Counts the leading run alone: primary, primary, other, primary gives 2.
    for (int i = 0; i < sections.size(); ++i)
        if (!sections[i].primary) return i;
    return static_cast<int>(sections.size());
}

int indexOf(const QList<Section>& sections, const QString& id)
{
    for (int i = 0; i < sections.size(); ++i)
        if (sections[i].id == id) return i;
    return -1;
}

NavPrefs NavPrefs::fromJson(const QString& text)
{
    NavPrefs prefs;
    const auto json = JsonText::tryParse(toStdView(text.toUtf8()));
    // Text that is not a JSON object gives empty preferences rather than an error.
    if (!json || !json->is_object()) return prefs;
    for (const auto& member : json->as_object()) {
        const auto id = jsonText(member.value());
        // Keys are not checked against the known groups, so an unfamiliar one is kept and written
        // out again by toJson().
        if (id && !id->isEmpty()) prefs.byGroup_.insert(toQString(std::string_view(member.key())), *id);
    }
    return prefs;
}

QString NavPrefs::toJson() const
{
    JsonObject object;
    for (auto it = byGroup_.cbegin(); it != byGroup_.cend(); ++it)
        object[toStdView(it.key().toUtf8())] = ::toJson(it.value());
    return QString::fromUtf8(JsonText::serialize(Json(std::move(object))));
}

std::optional<QString> NavPrefs::preferred(Group group) const
{
    const auto it = byGroup_.constFind(key(group));
    if (it == byGroup_.constEnd()) return std::nullopt;
    return *it;
}

void NavPrefs::set(Group group, const QString& sectionId) { byGroup_.insert(key(group), sectionId); }

int NavPrefs::indexFor(Group group, const QList<Section>& sections, const QList<int>& candidates) const
{
    if (candidates.isEmpty()) return -1;
    // A preference counts only among the candidates. If its section is not there, the lowest index
    // is used and the stored choice stays as it is.
    if (const auto id = preferred(group))
        for (int index : candidates)
            if (index >= 0 && index < sections.size() && sections[index].id == *id) return index;
    // The candidates may be sorted by label, so the smallest index is taken, not the first entry:
    // 7, 4, 9 without a matching preference gives 4.
    return *std::min_element(candidates.begin(), candidates.end());
}

} // namespace Shell

/*
 * Reads a checklist's sections and lines out of its JSON record and works out the crew kind of a
 * duty. Checklist::sections hands the stored list to firstOfEachId, which lets fromJson read each
 * entry, and a section reads its own items the same way. An entry without an id that cleanId
 * accepts is dropped while its neighbours stay. Nothing is cached, so each call to sections reads
 * the record anew.
 */
#include "maintenance/checklists.h"

#include "model/enum_table.h"
#include "model/json_members.h"

#include <QSet>

namespace {

struct ChecklistsRow {
    const char* key;
    const char* label;
};
// Rows must stay in the order of the enumerators, since key and label index them by the crew's
// row.
constexpr ChecklistsRow crewRows[] = {{"", "Any crew"}, {"multi", "Multi pilot"}, {"single", "Single pilot"}};

} // namespace

QString key(ChecklistCrew crew) { return QString::fromLatin1(crewRows[EnumTable::row(crew)].key); }
QString label(ChecklistCrew crew) { return QString::fromLatin1(crewRows[EnumTable::row(crew)].label); }

std::optional<ChecklistCrew> checklistCrewOf(const std::optional<Duty>& duty)
{
    if (!duty) return std::nullopt;
    int pilots = 0;
    for (CrewRole role : {CrewRole::commander, CrewRole::copilot}) {
        const auto slot = duty->slot(role);
        if (slot && !slot->isEmpty()) ++pilots;
    }
    if (pilots == 0) return std::nullopt;
    return pilots == 1 ? ChecklistCrew::single : ChecklistCrew::multi;
}

namespace {

// The entries that read, only the first of each id.
template <typename Entry>
QList<Entry> firstOfEachId(const Json& list)
{
    QList<Entry> out;
    QSet<QString> ids;
    if (const auto* entries = list.if_array())
        for (const Json& e : *entries)
            if (auto entry = Entry::fromJson(e); entry && !ids.contains(entry->id)) {
                // The id is noted before the move below, after which the entry can't be relied on.
                // Ids a, b, a leave the first a and b.
                ids.insert(entry->id);
                out.append(std::move(*entry));
            }
    return out;
}

} // namespace

std::optional<ChecklistItem> ChecklistItem::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    auto id = Checklists::cleanId(JsonMembers::member(*m, "id"));
    if (!id) return std::nullopt;
    return ChecklistItem{*id, JsonMembers::trimmed(*m, "text")};
}

std::optional<ChecklistSection> ChecklistSection::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    auto id = Checklists::cleanId(JsonMembers::member(*m, "id"));
    if (!id) return std::nullopt;
    return ChecklistSection{*id, JsonMembers::trimmed(*m, "title"), firstOfEachId<ChecklistItem>(JsonMembers::member(*m, "items"))};
}

QList<ChecklistSection> Checklist::sections() const { return firstOfEachId<ChecklistSection>(record()["sections"]); }

std::optional<QString> Checklists::cleanId(const Json& value)
{
    const auto text = jsonText(value);
    if (!text) return std::nullopt;
    const QString id = text->trimmed();
    if (id.isEmpty() || id.size() > 64) return std::nullopt;
    // isLetterOrNumber accepts letters of any script, so the bound of 128 is what narrows them to
    // ASCII: "pre-start_2" passes, "é1" (233) and "pre start" fail.
    for (const QChar c : id)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-') return std::nullopt;
    return id;
}

QString Checklists::keyPart(const QString& checklistId)
{
    // The match is case-sensitive: "checklist:a1" gives "a1", "Checklist:a1" stays whole.
    static const QString prefix = QStringLiteral("checklist:");
    return checklistId.startsWith(prefix) ? checklistId.mid(prefix.size()) : checklistId;
}

#pragma once

#include "model/duty.h"
#include "model/entity.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The crew kind a checklist is written for; any's key is the empty text.
enum class ChecklistCrew { any, multi, single };

inline constexpr std::array allChecklistCrews{ChecklistCrew::any, ChecklistCrew::multi, ChecklistCrew::single};

QString key(ChecklistCrew crew);
QString label(ChecklistCrew crew);
// The crew kind of a duty from its commander and copilot seats: one filled gives single,
// both multi; nullopt without a duty or with neither.
std::optional<ChecklistCrew> checklistCrewOf(const std::optional<Duty>& duty);

// One line of a checklist section.
struct ChecklistItem {
    QString id;
    // The check, trimmed.
    QString text;

    // nullopt unless a map with a valid "id" (Checklists::cleanId).
    static std::optional<ChecklistItem> fromJson(const Json& value);
    bool operator==(const ChecklistItem&) const = default;
};

// A section of a checklist with its lines, only the first line of each id.
struct ChecklistSection {
    QString id;
    // Trimmed; "" when absent.
    QString title;
    QList<ChecklistItem> items;

    // nullopt unless a map with a valid "id".
    static std::optional<ChecklistSection> fromJson(const Json& value);
    bool operator==(const ChecklistSection&) const = default;
};

// A checklist (record type "checklist", id "checklist:" + key).
class Checklist : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("checklist");

    // The sections of the list "sections" that read, only the first of each id, in order.
    QList<ChecklistSection> sections() const;
};

namespace Checklists {

// The trimmed text when it has 1 to 64 characters, each an ASCII letter, digit, "_" or "-".
std::optional<QString> cleanId(const Json& value);
// The id without a leading "checklist:"; other ids unchanged.
QString keyPart(const QString& checklistId);

} // namespace Checklists

#pragma once

// What the equipment lists show and change: the icon a type's name suggests, an item's place
// as text, the line under a type, the look of an item's row, the kinds a field may take and
// the edits of a type's field list.

#include "maintenance/gear.h"
#include "model/field_changes.h"

#include <QList>
#include <QString>

#include <optional>

class RecordLookup;

namespace GearLists {

// The Material icon name for a type name, from the keywords of its words; a storage box
// when none matches.
QString gearTypeIcon(const QString& typeName);
// "No position", the base's name, "Unknown base", or "45.46420, 9.19000".
QString gearPlace(const RecordLookup& lookup, const std::optional<GearPosition>& position);
// "1 item", "3 items · 1 to check".
QString typeLine(const RecordLookup& lookup, const GearType& type, const QString& today);

enum class GearTone { alert, caution, ok, neutral };

struct GearItemRow {
    GearTone dot = GearTone::neutral;
    QString title;
    QString subtitle;
    // No tag when empty.
    QString tag;
    GearTone tagTone = GearTone::neutral;
};
GearItemRow itemRow(const RecordLookup& lookup, const GearType& type, const GearItem& item, const QString& today);
// The attention row's subtitle: every flag, then the place.
QString attentionSubtitle(const RecordLookup& lookup, const GearLookups::GearAttention& entry);
GearTone toneOf(GearSeverity severity);
GearTone toneOf(std::optional<GearStatus> status);

// The kinds the field at index may take: all but the unique ones another field has.
QList<GearFieldKind> offeredKinds(const QList<GearField>& fields, int index);
QList<GearField> addField(const QList<GearField>& fields);
QList<GearField> replaceField(const QList<GearField>& fields, int index, const GearField& field);
QList<GearField> moveField(const QList<GearField>& fields, int index, int by);
QList<GearField> removeField(const QList<GearField>& fields, int index);
// A label edit: the trimmed text, the old label when nothing is left.
GearField withLabel(const GearField& field, const QString& text);
// Options from the text: one per line, trimmed, empty lines dropped.
GearField withOptions(const GearField& field, const QString& text);
// Warning days from the text: the old value unless a whole number.
GearField withWarnDays(const GearField& field, const QString& text);

// The record of a new type and of a new item.
FieldChanges newTypeFields(int order);
FieldChanges newItemFields(const RecordLookup& lookup, const QString& typeId);
// The value an item field's text stores: trimmed text, a number, a whole number, or null.
Json valueOf(GearFieldKind kind, const QString& text);

} // namespace GearLists

/*
 * Declares equipment whose fields are defined by data rather than by code. GearType holds the list
 * of GearField definitions, GearItem holds the values keyed by field id, and the item's typed
 * getters take the type as a parameter to find the right field. Callers must therefore pass the
 * type that the item's typeId() names. The rules build on these getters, and the lookups resolve
 * the type for each item themselves.
 */
#pragma once

#include "model/entity.h"
#include "model/field_changes.h"
#include "model/geo_point.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <tuple>

class Person;
class RecordLookup;

// A new kind also needs an entry in the array below and a row at the same position in the table in
// gear.cpp.
enum class GearFieldKind { text, number, date, expiry, itemNumber, position, status, notes, choice, helicopter };
inline constexpr std::array allGearFieldKinds{GearFieldKind::text,     GearFieldKind::number,     GearFieldKind::date,
                                              GearFieldKind::expiry,   GearFieldKind::itemNumber, GearFieldKind::position,
                                              GearFieldKind::status,   GearFieldKind::notes,      GearFieldKind::choice,
                                              GearFieldKind::helicopter};
enum class GearStatus { ok, defective, dueRevision };
inline constexpr std::array allGearStatuses{GearStatus::ok, GearStatus::defective, GearStatus::dueRevision};
// Increasing gravity.
enum class GearSeverity { caution, alert };

QString key(GearFieldKind kind);
QString label(GearFieldKind kind);
QString key(GearStatus status);
QString label(GearStatus status);
// Text when absent or unknown.
GearFieldKind parseGearFieldKind(const Json& value);
std::optional<GearStatus> tryParseGearStatus(const Json& value);

struct GearField {
    QString id;
    QString label;
    GearFieldKind kind = GearFieldKind::text;
    // How many days before the date an expiry field starts to warn; other kinds ignore it.
    int warnDays = 30;
    // The choices of a drop-down field, stored for that kind only.
    QStringList options;

    static std::optional<GearField> fromJson(const Json& value);
    JsonObject toJson() const;
    // A member left unset keeps the field's current value. An options list that is set but empty
    // clears the options.
    struct Changes {
        std::optional<QString> label;
        std::optional<GearFieldKind> kind;
        std::optional<int> warnDays;
        std::optional<QStringList> options;
    };
    GearField copyWith(const Changes& changes) const;
    bool operator==(const GearField&) const = default;
};

// fromJson() fills exactly one of the two members. When both are set, the base takes precedence in
// toJson() and in gearPoint().
struct GearPosition {
    std::optional<QString> baseId;
    std::optional<GeoPoint> point;

    static std::optional<GearPosition> fromJson(const Json& value);
    JsonObject toJson() const;
};

struct GearFlag {
    GearSeverity severity;
    QString text;
    bool operator==(const GearFlag&) const = default;
};

// An equipment type with its own fields (record type "gearType").
class GearType : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("gearType");

    QString name() const;
    QList<GearField> fields() const;
    // The first field of this kind, or none if the type has no such field.
    std::optional<GearField> field(GearFieldKind kind) const;
    static FieldChanges fieldsJson(const QList<GearField>& fields);
    static QString newFieldId(const QList<GearField>& fields);
};

// A piece of equipment (record type "gear").
class GearItem : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("gear");
    // The prefix keeps type-defined fields apart from the record's own: a field with the id
    // "typeId" is stored as "f.typeId" and cannot overwrite the item's type.
    static QString valueKey(const QString& fieldId) { return QStringLiteral("f.") + fieldId; }

    // The qualifier is needed because the text() below hides the inherited one; without it this
    // would read "f.typeId".
    QString typeId() const { return Entity::text("typeId"); }
    const Json& value(const QString& fieldId) const { return record()[valueKey(fieldId)]; }
    QString text(const QString& fieldId) const { return record().str(valueKey(fieldId)).value_or(QString()); }
    std::optional<GearStatus> status(const GearType& type) const;
    std::optional<qint64> itemNo(const GearType& type) const;
    std::optional<GearPosition> position(const GearType& type) const;
    QString label(const GearType& type) const;
};

namespace GearRules {

// Alerts first; expiries in field order, then the status.
QList<GearFlag> flags(const GearType& type, const GearItem& item, const QString& day);
std::optional<GearSeverity> worst(const GearType& type, const GearItem& item, const QString& day);
bool canEdit(const Person& person);

} // namespace GearRules

namespace GearLookups {

// As built by gearAttention(), flags is never empty and its first entry is the gravest.
struct GearAttention {
    QList<GearFlag> flags;
    GearItem item;
    GearType type;
};

std::optional<GearType> gearType(const RecordLookup& lookup, const QString& id);
std::optional<GearItem> gearItem(const RecordLookup& lookup, const QString& id);
QList<GearType> gearTypes(const RecordLookup& lookup);
// Without a type id, the items of all types are returned, including those whose type no longer
// exists.
QList<GearItem> gearItems(const RecordLookup& lookup, const std::optional<QString>& typeId = std::nullopt);
QList<GearAttention> gearAttention(const RecordLookup& lookup, const QString& day);
std::optional<GeoPoint> gearPoint(const RecordLookup& lookup, const GearItem& item);
FieldChanges newGearFields(const RecordLookup& lookup, const QString& typeId);
qint64 nextGearNumber(const RecordLookup& lookup, const QString& typeId);

} // namespace GearLookups

#pragma once

#include "model/entity.h"
#include "model/field_changes.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

class Person;
class RecordLookup;

// A new id for MEL items, defects and maintenance records: microseconds since the epoch and
// a random number below 2^30, both in base 36, without separator or padding.
QString newUid();

// MEL repair categories.
enum class MelCategory { a, b, c, d };
inline constexpr std::array allMelCategories{MelCategory::a, MelCategory::b, MelCategory::c, MelCategory::d};

QString key(MelCategory category);
QString label(MelCategory category);
// The default repair interval; nullopt for A, whose interval is stated in the remarks.
std::optional<int> defaultDays(MelCategory category);
// By key; C for anything else, lower-case letters included.
MelCategory parseMelCategory(const Json& value);

// An item of a helicopter type's minimum equipment list (record type "melItem").
class MelItem : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("melItem");
    static QString newId() { return QStringLiteral("melItem:") + newUid(); }

    QString typeId() const { return text("typeId"); }
    QString ata() const { return text("ata"); }
    QString itemNo() const { return text("itemNo"); }
    QString title() const { return text("title"); }
    MelCategory category() const;
    // "[Sample]", the item number (else "ATA " and the chapter) and the title.
    QString label() const;
    // "limitDays", else the category's default.
    std::optional<int> limitDays() const;
    std::optional<int> requiredCount() const;
    std::optional<int> installed() const;
    bool noRelief() const { return record().flag("noRelief"); }
    QString remarks() const { return text("remarks"); }
    QString operationsProc() const { return text("operationsProc"); }
    QString maintenanceProc() const { return text("maintenanceProc"); }
};

// A defect reported on a machine (record type "defect").
class Defect : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("defect");
    static QString newId() { return QStringLiteral("defect:") + newUid(); }
    // The changes that close a defect at that time; the note only when not empty.
    static FieldChanges close(const Person& person, const QString& note, const QDateTime& now);

    QString machineId() const { return text("machineId"); }
    QString description() const { return text("description"); }
    QString ata() const { return text("ata"); }
    std::optional<QString> melItemId() const { return nonEmpty("melItemId"); }
    // At least 1; 1 when absent or unreadable.
    int inoperative() const;
    // "deferredOn", else the local day of the report, else "".
    QString deferredOn() const;
    QString reportedAt() const { return text("reportedAt"); }
    // In local time.
    std::optional<QDateTime> reportedTime() const;
    QString reportedByName() const { return text("reportedByName"); }
    QString measure() const { return text("measure"); }
    bool isOpen() const { return !isDeleted() && text("status") != QStringLiteral("closed"); }
};

// In increasing gravity.
enum class MelLevel { ok, deferred, notAssessed, noGo };
inline constexpr std::array allMelLevels{MelLevel::ok, MelLevel::deferred, MelLevel::notAssessed, MelLevel::noGo};
QString label(MelLevel level);

struct DefectCheck {
    Defect defect;
    std::optional<MelItem> item;
    MelLevel level;
    QString text;
};

struct MachineStatus {
    QList<DefectCheck> checks;
    // The gravest level; ok without checks.
    MelLevel level() const;
};

namespace MelRules {

// Whole days from the day to the due date; 0 when either is no date.
int daysLeft(const QString& due, const QString& day);
MachineStatus assess(const QList<Defect>& defects, const QHash<QString, MelItem>& melItems, const QString& day);
bool canReport(const Person& person);
bool canAssess(const Person& person);

} // namespace MelRules

namespace MelLookups {

// The items that are not removed, by record id.
QHash<QString, MelItem> melItems(const RecordLookup& lookup);
// Newest report first.
QList<Defect> defects(const RecordLookup& lookup, const std::optional<QString>& machineId = std::nullopt,
                      bool openOnly = false);
MachineStatus melStatus(const RecordLookup& lookup, const QString& machineId, const QString& day);

} // namespace MelLookups

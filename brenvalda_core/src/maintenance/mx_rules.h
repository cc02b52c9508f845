#pragma once

// The rules the maintenance screens share: who may edit and configure, daily checks, the
// machines that can have defects, the typed hours, the expiry texts and counts, the
// thresholds dialog's clamping, the repaired list and the grid of machine cards.

#include "maintenance/daily_check.h"
#include "maintenance/maintenance_plan.h"
#include "maintenance/mel.h"
#include "model/entity.h"
#include "model/field_changes.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Person;
class RecordLookup;

namespace MxRules {
// Technician, the right to manage people, or an administrator.
bool canEdit(const Person& person);
// The right to manage people, or an administrator.
bool canConfigure(const Person& person);
} // namespace MxRules

namespace MaintenanceRules {
// Daily checks and releases: technicians and creators.
bool canConfirm(const Person& person);
} // namespace MaintenanceRules

// Whole hours without decimals, others with one: 1250, 1250.4.
QString mxHours(double hours);

// A helicopter of the fleet or an aircraft of the hangar, as defects see it.
struct Machine {
    QString id;
    QString label;
    QString typeId; // "" for hangar aircraft
    bool operator==(const Machine&) const = default;
};

namespace MachineLookup {
// Helicopters in service, then hangar aircraft in service.
QList<Machine> machines(const RecordLookup& lookup);
} // namespace MachineLookup

struct WrapGridLayout {
    int columns = 1;
    double childWidth = 0;
};
// Columns from the width, clamped to 1..6; every child as wide as the others.
WrapGridLayout wrapGridLayout(double width, double minWidth, double spacing);

// An item with its assessment.
struct MxEntry {
    MxItem item;
    MxStatus status;
};

namespace MxTexts {
// Category, source, date and hour limits, and the projected day when hours come first.
QString expirySubtitle(const MxItem& item, const MxStatus& status);
// The tooltip of a timeline mark.
QString markDetail(const MxItem& item, const MxStatus& status);
} // namespace MxTexts

namespace MxExpiries {
// The open expiries of a helicopter with their assessment, critical first, then by next due day.
QList<MxEntry> entries(const RecordLookup& lookup, const QString& helicopterId, const MxUsage& usage,
                       const MxThresholds& thresholds, const QString& today);
MxLevel worst(const QList<MxEntry>& entries);
// MxPlan::usage of every helicopter with flights or a reading, from one pass over the flights.
QHash<QString, MxUsage> usages(const RecordLookup& lookup, const QString& today);
// Open expiries of helicopters in service that are not ok today.
int attention(const RecordLookup& lookup, const MxThresholds& thresholds, const QString& today);
} // namespace MxExpiries

namespace MxThresholdForm {
// The six field names in dialog order.
const QStringList& fieldNames();
// The starting text of a field: whole days, whole percentages, hours with a fraction shown.
QString text(const MxWarn& warn, const QString& field);
// Typed texts over the current values: unreadable fields keep them; days rounded, shares
// limited to 0.05..1, orange never behind red.
MxWarn read(const MxWarn& current, const QHash<QString, QString>& texts);
} // namespace MxThresholdForm

namespace MxParts {
// Parts of all helicopters whose status reads "to order".
int attention(const RecordLookup& lookup);
std::optional<MxPartStatus> next(MxPartStatus status);
} // namespace MxParts

struct MxRepairedEntry {
    QString date; // ISO day or ""
    QString icon;
    QString title;
    QString text;
};

namespace MxRepaired {
// Closed defects, done items and fitted parts, newest first, undated last.
QList<MxRepairedEntry> entries(const RecordLookup& lookup);
} // namespace MxRepaired

namespace MelList {
// The registration of the helicopter, or the id itself when there is no such record.
QString heliName(const RecordLookup& lookup, const QString& helicopterId);
// Number, title and ATA joined by blanks contain the query, any case.
bool matches(const MelItem& item, const QString& query);
// ATA, units, category or "No go", type name.
QString subtitle(const MelItem& item, const QString& typeName);
// Machines whose state today is not assessed or no-go.
int badge(const RecordLookup& lookup, const QString& today);
// MEL items for a machine's type: those for all machines and those of the type, by number.
QList<MelItem> offeredItems(const RecordLookup& lookup, const QString& typeId);
} // namespace MelList

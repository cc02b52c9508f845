/*
 * Judges whether a machine may be dispatched with its open defects, by comparing them with the MEL
 * items they are linked to. MelLookups::melStatus() gathers the open defects of one machine and
 * the MEL items that are not deleted, and MelRules::assess() turns each defect into a check with a
 * level and a reason. MachineStatus::level() then reduces the checks to the gravest one. The code
 * also supplies newUid(), the defect closing fields and the role checks for reporting and
 * assessing.
 */
#include "maintenance/mel.h"

#include "model/enum_table.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "model/sample_data.h"
#include "util/dates.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>
#include <chrono>

namespace {

struct MelCategoryRow {
    const char* key;
    int days;
};
// 0 days: the interval stated in the remarks.
constexpr MelCategoryRow melCategoryRows[] = {{"A", 0}, {"B", 3}, {"C", 10}, {"D", 120}};
// Picked by the row of the MelLevel, so the order here has to follow that enum.
constexpr const char* melLevelLabels[] = {"Serviceable", "Dispatch with MEL", "Not assessed", "No-go"};

// Keeps an absent number apart from a stored 0, which limitDays() and assess() depend on.
std::optional<int> melWholeOf(const SyncRecord& record, const char* key)
{
    const auto n = record.whole(key);
    if (!n) return std::nullopt;
    return int(*n);
}

// Day/month/year of an ISO day; the text unchanged when it is no date.
QString melDayText(const QString& iso)
{
    const auto day = tryParseIsoDay(iso);
    return day ? day->toString(QStringLiteral("dd/MM/yyyy")) : iso;
}

} // namespace

// Joins the microseconds since the epoch and a random number below 2^30, both in base 36. The
// random part keeps ids made in the same microsecond apart, by chance rather than by a check.
QString newUid()
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const quint32 random = QRandomGenerator::global()->bounded(1u << 30);
    return QString::number(qint64(micros), 36) + QString::number(random, 36);
}

QString key(MelCategory category) { return QString::fromLatin1(melCategoryRows[EnumTable::row(category)].key); }
QString label(MelCategory category) { return key(category); }

// Turns the table's 0 into no value, so category A has no default interval while B gives 3 days.
std::optional<int> defaultDays(MelCategory category)
{
    const int days = melCategoryRows[EnumTable::row(category)].days;
    return days > 0 ? std::optional<int>(days) : std::nullopt;
}

// Missing or unknown values count as category C, which means a 10 day interval unless the item
// sets its own.
MelCategory parseMelCategory(const Json& value)
{
    const auto text = jsonText(value);
    if (!text) return MelCategory::c;
    return EnumTable::byKey(*text, allMelCategories, melCategoryRows).value_or(MelCategory::c);
}

QString label(MelLevel level) { return QString::fromLatin1(melLevelLabels[EnumTable::row(level)]); }

MelCategory MelItem::category() const { return parseMelCategory(record()["category"]); }

// The ATA chapter stands in only when the item number is blank: a sample with no number, ATA 32
// and title "Light" reads "[Sample] ATA 32 Light".
QString MelItem::label() const
{
    QStringList parts;
    if (record().flag("sample")) parts.append(QStringLiteral("[Sample]"));
    if (!itemNo().trimmed().isEmpty()) parts.append(itemNo().trimmed());
    else if (!ata().trimmed().isEmpty()) parts.append(QStringLiteral("ATA ") + ata().trimmed());
    if (!title().trimmed().isEmpty()) parts.append(title().trimmed());
    return parts.join(u' ').trimmed();
}

std::optional<int> MelItem::limitDays() const
{
    // The item's own limit wins over its category, even when it is 0, which makes the deferral end
    // on the day it starts.
    if (auto days = melWholeOf(record(), "limitDays")) return days;
    return defaultDays(category());
}

std::optional<int> MelItem::requiredCount() const { return melWholeOf(record(), "required"); }
std::optional<int> MelItem::installed() const { return melWholeOf(record(), "installed"); }

FieldChanges Defect::close(const Person& person, const QString& note, const QDateTime& now)
{
    FieldChanges changes;
    changes.set(QStringLiteral("status"), QStringLiteral("closed"));
    changes.set(QStringLiteral("closedBy"), person.id());
    changes.set(QStringLiteral("closedByName"), person.formName());
    // Stored in UTC, so readers have to convert to local time before taking the day.
    changes.set(QStringLiteral("closedAt"), now.toUTC().toString(Qt::ISODateWithMs));
    if (!note.isEmpty()) changes.set(QStringLiteral("closeNote"), note);
    return changes;
}

// Counts at least one unit, so every linked open defect weighs in the spare count of assess().
int Defect::inoperative() const { return std::max(1, melWholeOf(record(), "inoperative").value_or(1)); }

std::optional<QDateTime> Defect::reportedTime() const
{
    const QDateTime time = QDateTime::fromString(reportedAt(), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return toLocal(time);
}

// Prefers the stored day and falls back to the local day of the report. An empty result means
// there is no day to count an interval from.
QString Defect::deferredOn() const
{
    if (auto on = record().str("deferredOn")) return *on;
    if (auto time = reportedTime()) return isoDate(*time);
    return {};
}

MelLevel MachineStatus::level() const
{
    // A machine without checks is ok, since nothing raises the starting level.
    MelLevel worst = MelLevel::ok;
    for (const DefectCheck& c : checks) worst = std::max(worst, c.level);
    return worst;
}

// Negative once the due day has passed: due 3 May seen from 5 May gives -2. Either date being
// unreadable gives 0, the same as due today.
int MelRules::daysLeft(const QString& due, const QString& day)
{
    const auto to = tryParseIsoDay(due);
    const auto from = tryParseIsoDay(day);
    if (!to || !from) return 0;
    return int(from->daysTo(*to));
}

MachineStatus MelRules::assess(const QList<Defect>& defects, const QHash<QString, MelItem>& melItems, const QString& day)
{
    QList<Defect> open;
    for (const Defect& d : defects)
        if (d.isOpen()) open.append(d);
    QHash<QString, int> counts;
    // Units are summed per MEL item before any defect is judged, because separate defects can use
    // up the same spares. Links to unknown items are left out and reported in the second pass.
    for (const Defect& d : open)
        if (const auto id = d.melItemId(); id && melItems.contains(*id)) counts[*id] += d.inoperative();

    MachineStatus status;
    for (const Defect& d : open) {
        const auto id = d.melItemId();
        if (!id) {
            status.checks.append({d, std::nullopt, MelLevel::notAssessed, QStringLiteral("Not yet compared with the MEL.")});
            continue;
        }
        const auto found = melItems.constFind(*id);
        if (found == melItems.constEnd()) {
            status.checks.append({d, std::nullopt, MelLevel::notAssessed, QStringLiteral("The linked MEL item no longer exists.")});
            continue;
        }
        const MelItem& item = *found;
        const QString cat = label(item.category());
        const QString itemLabel = item.itemNo().isEmpty() ? QStringLiteral("MEL") : QStringLiteral("MEL ") + item.itemNo();
        // Tested before interval and count, since neither can permit dispatch with such an item.
        if (item.noRelief()) {
            status.checks.append({d, item, MelLevel::noGo, itemLabel + QStringLiteral(": no dispatch with this item inoperative.")});
            continue;
        }
        QString due;
        if (const auto days = item.limitDays()) {
            const QString start = d.deferredOn();
            if (!start.isEmpty()) {
                const auto from = tryParseIsoDay(start);
                // The deferral day itself is not counted: category B deferred on 1 May is due on 4
                // May. It is still deferred on 4 May with 0 days left, and a no-go from 5 May.
                due = from ? isoDate(from->addDays(*days)) : QString();
            }
        }
        const std::optional<int> left = due.isEmpty() ? std::nullopt : std::optional<int>(daysLeft(due, day));
        std::optional<int> spare;
        // The count is tested only when both numbers are known. Fewer installed than required
        // gives 0 spare rather than a negative number.
        if (item.installed() && item.requiredCount()) spare = std::max(*item.installed() - *item.requiredCount(), 0);
        // This is the total for the item, not for this defect. With 2 installed and 1 required,
        // two defects of one unit each give 2 against 1 spare, so both become a no-go.
        const int count = counts.value(*id);
        if (!spare || *spare >= count) {
            if (!left || *left >= 0) {
                const QString until = due.isEmpty() ? QStringLiteral("interval as stated in the remarks")
                                                    : QStringLiteral("until ") + melDayText(due);
                status.checks.append({d, item, MelLevel::deferred, itemLabel + QStringLiteral(": category ") + cat + QStringLiteral(", ") + until + u'.'});
            } else {
                status.checks.append({d, item, MelLevel::noGo,
                                      itemLabel + QStringLiteral(": repair interval (category ") + cat +
                                          QStringLiteral(") expired on ") + melDayText(due) + u'.'});
            }
        } else {
            // Reached only when spare has a value, which means both optionals dereferenced here
            // are set.
            status.checks.append({d, item, MelLevel::noGo,
                                  itemLabel + QStringLiteral(": %1 of %2 inoperative, %3 required.")
                                                  .arg(count)
                                                  .arg(*item.installed())
                                                  .arg(*item.requiredCount())});
        }
    }
    return status;
}

bool MelRules::canReport(const Person& person)
{
    return person.hasRole(UserRole::technician) || person.hasRole(UserRole::tcm) || person.isAdmin();
}

// Narrower than canReport(): the tcm role alone lets a person report a defect but not assess it.
bool MelRules::canAssess(const Person& person) { return person.hasRole(UserRole::technician) || person.isAdmin(); }

QHash<QString, MelItem> MelLookups::melItems(const RecordLookup& lookup)
{
    QHash<QString, MelItem> out;
    // Keyed by record id, which is what a defect's melItemId() refers to. Leaving out deleted
    // items is what makes assess() report a link to one as no longer existing.
    for (const SyncRecord* r : lookup.ofType(MelItem::recordType))
        if (!r->isDeleted()) out.insert(r->id, MelItem(*r));
    return out;
}

QList<Defect> MelLookups::defects(const RecordLookup& lookup, const std::optional<QString>& machineId, bool openOnly)
{
    QList<Defect> out;
    for (const SyncRecord* r : lookup.ofType(Defect::recordType)) {
        if (r->isDeleted()) continue;
        const Defect d(*r);
        if (machineId && d.machineId() != *machineId) continue;
        if (openOnly && !d.isOpen()) continue;
        out.append(d);
    }
    // Compares the timestamps as text, newest first; defects with the same time keep their lookup
    // order.
    std::stable_sort(out.begin(), out.end(), [](const Defect& a, const Defect& b) { return a.reportedAt() > b.reportedAt(); });
    return out;
}

MachineStatus MelLookups::melStatus(const RecordLookup& lookup, const QString& machineId, const QString& day)
{
    return MelRules::assess(defects(lookup, machineId, true), melItems(lookup), day);
}

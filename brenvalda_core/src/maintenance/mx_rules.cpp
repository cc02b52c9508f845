/*
 * Answers permission questions and turns the records of a RecordLookup into sorted lists, counts
 * and display texts, without changing a record. For the expiry count, usages first sums the flight
 * hours per helicopter, MxPlan::assess rates each item with those sums, and attention counts what
 * is not ok. Days travel as ISO text, so comparing two strings compares the dates, and an empty
 * day sorts before every real one. The threshold form works both ways: text fills the fields and
 * read turns the typed texts back into values that keep their order.
 */
#include "maintenance/mx_rules.h"

#include "flight/flight_log.h"
#include "model/access.h"
#include "model/hangar.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "model/number.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace {

// The local calendar day of a timestamp, which can differ from the day written in it when it
// carries another offset. Empty when the text cannot be parsed, so callers must test for that.
QString mxRulesDayOf(const QString& stamp)
{
    const QDateTime time = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    return time.isValid() ? localIsoDay(time) : QString();
}

} // namespace

// Everyone who passes canConfigure passes here too; the technician role is the only addition.
bool MxRules::canEdit(const Person& person)
{
    return person.hasRole(UserRole::technician) || PersonAccess::can(person.record(), Access::managePeople) ||
           person.isAdmin();
}

bool MxRules::canConfigure(const Person& person)
{
    return PersonAccess::can(person.record(), Access::managePeople) || person.isAdmin();
}

// Only the two roles count: the right to manage people or being an administrator is not enough by
// itself.
bool MaintenanceRules::canConfirm(const Person& person)
{
    return person.hasRole(UserRole::technician) || person.hasRole(UserRole::creator);
}

QString mxHours(double hours)
{
    // Only an exactly whole value loses its decimal: 1250 gives "1250", while 1250.04 is not whole
    // and gives "1250.0".
    if (hours == std::floor(hours)) return QString::number(qint64(hours));
    return QString::number(hours, 'f', 1);
}

QList<Machine> MachineLookup::machines(const RecordLookup& lookup)
{
    QList<Machine> out;
    for (const Helicopter& h : Lookups::helicopters(lookup)) {
        const QString model = h.model();
        // A helicopter without a model shows its bare registration, without empty brackets.
        out.append({h.id(), model.isEmpty() ? h.registration() : h.registration() + QStringLiteral(" (") + model + u')',
                    h.typeId().value_or(QString())});
    }
    // The empty type id makes MelList::offeredItems return just the items that name no type.
    for (const Aircraft& a : HangarLookups::aircraftList(lookup)) out.append({a.id(), a.label(), QString()});
    return out;
}

WrapGridLayout wrapGridLayout(double width, double minWidth, double spacing)
{
    // n columns need n * minWidth + (n - 1) * spacing, hence the spacing added on both sides of
    // the division. Width 1000, minimum 300 and spacing 16 give 1016 / 316 = 3.2, so 3 columns of
    // (1000 - 32) / 3 = 322.7 each. The lower clamp keeps one column when not even one child fits;
    // that child is then narrower than minWidth.
    const int columns = std::clamp(int(std::floor((width + spacing) / (minWidth + spacing))), 1, 6);
    return {columns, std::max(0.0, (width - (columns - 1) * spacing) / columns)};
}

QString MxTexts::expirySubtitle(const MxItem& item, const MxStatus& s)
{
    QStringList parts{label(item.category())};
    if (item.source() == MxSource::camo) parts << QStringLiteral("CAMO");
    if (const auto due = item.dueDate()) {
        parts << formDate(*due);
        // Day 0 still counts as remaining and reads "0 days"; from -1 on the sign is dropped and
        // the text says overdue.
        if (s.daysLeft)
            parts << (*s.daysLeft < 0 ? QString::number(-*s.daysLeft) + QStringLiteral(" days overdue")
                                      : QString::number(*s.daysLeft) + QStringLiteral(" days"));
    }
    if (const auto dueHours = item.dueHours()) {
        parts << mxHours(*dueHours) + QStringLiteral(" h");
        // Unlike the days, zero hours left already counts as used up: 2.5 reads "2.5 h left", 0
        // reads "over by 0 h" and -3 reads "over by 3 h".
        if (s.hoursLeft)
            parts << (*s.hoursLeft > 0 ? mxHours(*s.hoursLeft) + QStringLiteral(" h left")
                                       : QStringLiteral("over by ") + mxHours(-*s.hoursLeft) + QStringLiteral(" h"));
    }
    // The projection is shown only when the hour limit comes first; markDetail shows it whenever
    // there is one.
    if (s.projectedDate && s.dueBy == u"hours")
        parts << QStringLiteral("about ") + formDate(*s.projectedDate) + QStringLiteral(" at the recent pace");
    return parts.join(QStringLiteral(" · "));
}

QString MxTexts::markDetail(const MxItem& item, const MxStatus& s)
{
    QStringList lines{item.label()};
    if (const auto due = item.dueDate()) {
        QString line = QStringLiteral("Date: ") + formDate(*due);
        if (s.daysLeft)
            line += *s.daysLeft < 0 ? QStringLiteral(" (") + QString::number(-*s.daysLeft) + QStringLiteral(" days overdue)")
                                    : QStringLiteral(" (") + QString::number(*s.daysLeft) + QStringLiteral(" days)");
        lines << line;
    }
    if (const auto dueHours = item.dueHours()) {
        QString line = QStringLiteral("Hours: ") + mxHours(*dueHours) + QStringLiteral(" h");
        if (s.hoursLeft) line += QStringLiteral(" (") + mxHours(*s.hoursLeft) + QStringLiteral(" h left)");
        lines << line;
    }
    if (s.projectedDate) lines << QStringLiteral("At the recent pace: ") + formDate(*s.projectedDate);
    lines << label(s.level);
    return lines.join(u'\n');
}

QList<MxEntry> MxExpiries::entries(const RecordLookup& lookup, const QString& helicopterId, const MxUsage& usage,
                                   const MxThresholds& thresholds, const QString& today)
{
    QList<MxEntry> out;
    for (const MxItem& item : MaintenancePlanLookups::mxItems(
             lookup, false, {.helicopterId = helicopterId, .kind = QStringLiteral("expiry")}))
        out.append({item, MxPlan::assess(item, usage, thresholds, today)});
    // Graver levels come first, which relies on MxLevel being declared in rising gravity. Within a
    // level the earliest next date leads, and "9999" puts items without one behind every dated
    // item. The stable sort leaves ties in the order of the lookup.
    std::stable_sort(out.begin(), out.end(), [](const MxEntry& a, const MxEntry& b) {
        if (a.status.level != b.status.level) return a.status.level > b.status.level;
        return a.status.nextDate.value_or(QStringLiteral("9999")) < b.status.nextDate.value_or(QStringLiteral("9999"));
    });
    return out;
}

MxLevel MxExpiries::worst(const QList<MxEntry>& entries)
{
    // Starting at ok makes ok the result for an empty list.
    MxLevel level = MxLevel::ok;
    for (const MxEntry& e : entries) level = std::max(level, e.status.level);
    return level;
}

QHash<QString, MxUsage> MxExpiries::usages(const RecordLookup& lookup, const QString& today)
{
    // The same sums as MxPlan::usage, for all helicopters at once: the shell counts on every build.
    const QDate day = tryParseIsoDay(today).value_or(QDate::currentDate());
    // This day itself is excluded below and today is included, so the window holds exactly 30
    // days, matching the division by 30 at the end.
    const QString periodStart = isoDate(day.addDays(-30));
    struct Sums {
        const SyncRecord* reading = nullptr;
        double since = 0;
        double recent = 0;
    };
    QHash<QString, Sums> sums;
    // Only flights after the earliest reading or within the pace's days count: the day index
    // gives those without reading the years before.
    QString from = periodStart;
    for (const SyncRecord* r : lookup.ofType(MxHours::recordType))
        if (!r->isDeleted()) {
            // The rest of the record id after the prefix is the helicopter id, the same key the
            // flights use below. The entry is created here even if no flight follows, so a
            // helicopter with just a reading still appears in the result.
            sums[r->id.mid(QStringLiteral("mxHours:").size())].reading = r;
            // A reading without a date yields "", which is below any day and so removes the lower
            // bound for all flights.
            from = std::min(from, r->str("date").value_or(QString()));
        }
    // Flights still packed are read from a copy of the fields the sums read: unpacking each
    // flight of the month, tracks and all, held every rebuild of the shell while flights arrived.
    static const std::vector<std::string> sumReads{"_deleted", "mergedInto", "helicopterId", "t.*", "startedAt"};
    // A deque leaves its elements in place when it grows at the end, so references to earlier
    // copies stay valid. Whoever makes the loop below read another flight field must also add it
    // to sumReads.
    std::deque<SyncRecord> copies;
    for (const FlightLog& flight : LandingSiteLookups::flightLogsBetween(lookup, from, today, sumReads, copies)) {
        const auto minutes = flight.minutes();
        const QString heli = flight.helicopterId().value_or(QString());
        if (!minutes || heli.isEmpty()) continue;
        Sums& s = sums[heli];
        const QString date = flight.date();
        // Flights on the day of the reading are not added, only later ones up to today. With a
        // reading of 1200 h and flights of 90 minutes on that day and two days later, since
        // becomes 1.5 and the total 1201.5 h. Without a reading since stays 0.
        if (s.reading && date > s.reading->str("date").value_or(QString()) && date <= today) s.since += *minutes / 60.0;
        if (date > periodStart && date <= today) s.recent += *minutes / 60.0;
    }
    QHash<QString, MxUsage> out;
    // Each usage holds the reading plus the hours flown since, the average hours per day over the
    // 30 days, and whether a reading exists. 15 recent hours give a pace of 0.5 a day.
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        out.insert(it.key(), {(it->reading ? MxHours(*it->reading).hours() : 0) + it->since, it->recent / 30, it->reading != nullptr});
    return out;
}

int MxExpiries::attention(const RecordLookup& lookup, const MxThresholds& thresholds, const QString& today)
{
    // Usages and items are collected once before the loop, so the flights are not summed again for
    // each helicopter.
    const QHash<QString, MxUsage> usage = usages(lookup, today);
    QHash<QString, QList<MxItem>> items;
    for (const MxItem& item : MaintenancePlanLookups::mxItems(lookup, false, {.kind = QStringLiteral("expiry")}))
        items[item.helicopterId()].append(item);
    int count = 0;
    // Going through the helicopters rather than the items leaves out expiries whose helicopter is
    // not in this list. A helicopter without sums is assessed with a default MxUsage.
    for (const Helicopter& h : Lookups::helicopters(lookup))
        for (const MxItem& item : items.value(h.id()))
            if (MxPlan::assess(item, usage.value(h.id()), thresholds, today).level != MxLevel::ok) ++count;
    return count;
}

const QStringList& MxThresholdForm::fieldNames()
{
    // These names are also the keys that text compares with and read looks up, so a renamed field
    // must change in all three places.
    static const QStringList names{QStringLiteral("daysSoon"),  QStringLiteral("daysCritical"),
                                   QStringLiteral("usedSoon"),  QStringLiteral("usedCritical"),
                                   QStringLiteral("hoursSoon"), QStringLiteral("hoursCritical")};
    return names;
}

QString MxThresholdForm::text(const MxWarn& w, const QString& field)
{
    const auto hoursText = [](double h) {
        // Whole hours get a forced decimal, 25 as "25.0"; others keep their own digits, 12.25 as
        // "12.25".
        return h == std::floor(h) ? QString::number(h, 'f', 1) : QString::number(h);
    };
    if (field == u"daysSoon") return QString::number(w.daysSoon);
    if (field == u"daysCritical") return QString::number(w.daysCritical);
    if (field == u"usedSoon") return QString::number(qRound(w.usedSoon * 100));
    if (field == u"usedCritical") return QString::number(qRound(w.usedCritical * 100));
    if (field == u"hoursSoon") return hoursText(w.hoursSoon);
    if (field == u"hoursCritical") return hoursText(w.hoursCritical);
    return {};
}

MxWarn MxThresholdForm::read(const MxWarn& current, const QHash<QString, QString>& texts)
{
    const auto value = [&](const QString& field, double fallback) {
        return Numbers::parseReal(texts.value(field)).value_or(fallback);
    };
    MxWarn w;
    w.daysSoon = int(std::round(value(QStringLiteral("daysSoon"), current.daysSoon)));
    w.daysCritical = int(std::round(value(QStringLiteral("daysCritical"), current.daysCritical)));
    // Shares are typed as percentages, so the fallback is multiplied by 100 to pass through the
    // same division. Typed 90 gives 0.9, and typed 2 gives 0.02, which is raised to 0.05.
    w.usedSoon = std::clamp(value(QStringLiteral("usedSoon"), current.usedSoon * 100) / 100, 0.05, 1.0);
    w.usedCritical = std::clamp(value(QStringLiteral("usedCritical"), current.usedCritical * 100) / 100, 0.05, 1.0);
    w.hoursSoon = value(QStringLiteral("hoursSoon"), current.hoursSoon);
    w.hoursCritical = value(QStringLiteral("hoursCritical"), current.hoursCritical);
    // The used share grows towards the limit while days and hours left shrink, hence the opposite
    // comparisons. In each pair the critical value stands and the soon value moves: 5 days soon
    // with 10 critical becomes 10 for both. This must run after the rounding and clamping, which
    // could otherwise upset the order again.
    if (w.usedSoon > w.usedCritical) w.usedSoon = w.usedCritical;
    if (w.daysSoon < w.daysCritical) w.daysSoon = w.daysCritical;
    if (w.hoursSoon < w.hoursCritical) w.hoursSoon = w.hoursCritical;
    return w;
}

int MxParts::attention(const RecordLookup& lookup)
{
    int count = 0;
    for (const MxPart& p : MaintenancePlanLookups::mxParts(lookup))
        if (p.status() == MxPartStatus::toOrder) ++count;
    return count;
}

std::optional<MxPartStatus> MxParts::next(MxPartStatus status)
{
    const auto it = std::find(allMxPartStatuses.begin(), allMxPartStatuses.end(), status);
    // The order of allMxPartStatuses is the order of the steps. The last status has no successor,
    // and testing for the end first keeps it + 1 within the array.
    if (it == allMxPartStatuses.end() || it + 1 == allMxPartStatuses.end()) return std::nullopt;
    return *(it + 1);
}

QString MelList::heliName(const RecordLookup& lookup, const QString& helicopterId)
{
    const SyncRecord* r = lookup.get(helicopterId);
    // An id that belongs to another record type, such as a hangar aircraft, is returned unchanged.
    // A helicopter without a registration gives "".
    if (!r || r->type != Helicopter::recordType) return helicopterId;
    return r->str("registration").value_or(QString());
}

QList<MxRepairedEntry> MxRepaired::entries(const RecordLookup& lookup)
{
    QList<MxRepairedEntry> out;
    for (const Defect& d : MelLookups::defects(lookup)) {
        if (d.record().str("status") != u"closed") continue;
        const QString day = mxRulesDayOf(d.record().str("closedAt").value_or(QString()));
        // A closed defect without a readable closing time is left out, while fitted parts below
        // are listed without a date.
        if (day.isEmpty()) continue;
        QString text = MelList::heliName(lookup, d.machineId()) + QStringLiteral(" · defect solved");
        if (const QString by = d.record().str("closedByName").value_or(QString()); !by.isEmpty()) text += " by " + by;
        out.append({day, QStringLiteral("build"), d.description(), text});
    }
    for (const MxItem& item : MaintenancePlanLookups::mxItems(lookup, true)) {
        QString text = MelList::heliName(lookup, item.helicopterId()) + QStringLiteral(" · ") +
                       (item.kind() == u"programmed" ? QStringLiteral("work done") : QStringLiteral("expiry renewed"));
        if (const QString by = item.record().str("doneByName").value_or(QString()); !by.isEmpty()) text += " by " + by;
        out.append({item.record().str("doneOn").value_or(QString()), QStringLiteral("check_circle"), item.label(), text});
    }
    for (const MxPart& part : MaintenancePlanLookups::mxParts(lookup))
        if (part.status() == MxPartStatus::fitted)
            out.append({QString(), QStringLiteral("settings"), part.label(),
                        MelList::heliName(lookup, part.helicopterId()) + QStringLiteral(" · part fitted")});
    // Descending text order puts the empty dates last. Entries of the same day keep the order of
    // appending: defects, then items, then parts.
    std::stable_sort(out.begin(), out.end(), [](const MxRepairedEntry& a, const MxRepairedEntry& b) { return a.date > b.date; });
    return out;
}

bool MelList::matches(const MelItem& item, const QString& query)
{
    const QString q = query.trimmed();
    if (q.isEmpty()) return true;
    // Searching the joined text lets a query span two fields: "1 gen" finds item 24-1 titled
    // "Generator".
    return (item.itemNo() + u' ' + item.title() + u' ' + item.ata()).contains(q, Qt::CaseInsensitive);
}

QString MelList::subtitle(const MelItem& item, const QString& typeName)
{
    QStringList parts;
    if (!item.ata().isEmpty()) parts << QStringLiteral("ATA ") + item.ata();
    const auto installed = item.installed();
    const auto required = item.requiredCount();
    // One known number is enough to show the pair, with a dash for the other: "2 installed / -
    // required".
    if (installed || required)
        parts << (installed ? QString::number(*installed) : QStringLiteral("-")) + QStringLiteral(" installed / ") +
                     (required ? QString::number(*required) : QStringLiteral("-")) + QStringLiteral(" required");
    // An item without relief has no usable interval, so "No go" takes the place of category and
    // days.
    if (item.noRelief()) {
        parts << QStringLiteral("No go");
    } else {
        QString category = QStringLiteral("Category ") + label(item.category());
        if (const auto days = item.limitDays()) category += QStringLiteral(" (") + QString::number(*days) + QStringLiteral(" days)");
        parts << category;
    }
    if (!typeName.isEmpty()) parts << typeName;
    return parts.join(QStringLiteral(" · "));
}

int MelList::badge(const RecordLookup& lookup, const QString& today)
{
    // One pass over the defects and the MEL for all machines.
    const QHash<QString, MelItem> items = MelLookups::melItems(lookup);
    QHash<QString, QList<Defect>> open;
    for (const Defect& d : MelLookups::defects(lookup, std::nullopt, true)) open[d.machineId()].append(d);
    int count = 0;
    for (const Machine& m : MachineLookup::machines(lookup)) {
        // Each machine is assessed once over all its open defects and so counts at most once.
        // Without open defects it gets an empty list, whose level is ok.
        const MelLevel level = MelRules::assess(open.value(m.id), items, today).level();
        if (level == MelLevel::notAssessed || level == MelLevel::noGo) ++count;
    }
    return count;
}

QList<MelItem> MelList::offeredItems(const RecordLookup& lookup, const QString& typeId)
{
    QList<MelItem> out;
    for (const MelItem& item : MelLookups::melItems(lookup))
        if (item.typeId().isEmpty() || item.typeId() == typeId) out.append(item);
    // The hash yields its items in no fixed order. The record id breaks ties between equal item
    // numbers, so the list comes out the same each time.
    std::stable_sort(out.begin(), out.end(), [](const MelItem& a, const MelItem& b) {
        return a.itemNo() != b.itemNo() ? a.itemNo() < b.itemNo() : a.id() < b.id();
    });
    return out;
}

/*
 * Turns stored maintenance records into typed values, works out what is due and how urgent it is,
 * and builds a helicopter's daily release. For due status, MxPlan::usage() derives current hours
 * and daily pace from a reading and the flight logs, and MxPlan::assess() weighs them with one
 * item's limits against the MxThresholds of its category. For a release, releaseDefects() gives
 * the defect lines, signRefusal() is to be asked first, and sign() then builds the fields. The
 * methods that mark or sign return FieldChanges and write nothing themselves, so the caller has to
 * apply them.
 */
#include "maintenance/maintenance_plan.h"

#include "flight/flight_log.h"
#include "maintenance/mel.h"
#include "model/enum_table.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "skills/skills.h"
#include "util/dates.h"

#include <algorithm>
#include <cmath>

namespace {

// Pairs the key stored in records with the text shown to users. The label can be reworded freely,
// but changing a key makes records already stored under it parse as the fallback.
struct MxPlanRow {
    const char* key;
    const char* label;
};
constexpr MxPlanRow mxCategoryRows[] = {
    {"inspection", "Inspection"}, {"component", "Component life"}, {"directive", "Directive / bulletin"}, {"other", "Other"}};
constexpr MxPlanRow mxSourceRows[] = {{"technician", "Technician"}, {"camo", "CAMO"}};
constexpr MxPlanRow mxPartStatusRows[] = {{"needed", "Needed (CAMO plan)"}, {"toOrder", "To order"}, {"ordered", "Ordered"},
                                          {"arrived", "Arrived"}, {"fitted", "Fitted"}};
constexpr const char* mxLevelLabels[] = {"OK", "Due soon", "Critical"};

// Missing, non-text and unknown values all give the fallback, so a damaged field never stops a
// record from loading. The shared N makes the call fail to compile when the values array and the
// row table differ in length.
template <typename E, std::size_t N>
E mxPlanParse(const Json& value, const std::array<E, N>& values, const MxPlanRow (&rows)[N], E fallback)
{
    const auto text = jsonText(value);
    return text ? EnumTable::byKey(*text, values, rows).value_or(fallback) : fallback;
}

// Returns the stored text only when it parses as a date. assess() compares these strings directly,
// so malformed text must count as no date rather than take part in the ordering.
std::optional<QString> mxPlanDateField(const SyncRecord& record, const char* key)
{
    const auto text = record.str(key);
    if (!text || !tryParseIsoDate(*text)) return std::nullopt;
    return text;
}

QString mxPlanSampleLabel(const SyncRecord& record, const QString& text)
{
    return record.flag("sample") ? QStringLiteral("[Sample] ") + text : text;
}

// Gives the local day of a timestamp, so one stored in UTC just before midnight can belong to the
// next day. Unreadable text gives an empty string, which matches no real date in releaseDefects().
QString mxPlanDayOf(const QString& text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? localIsoDay(time) : QString();
}

} // namespace

QString key(MxCategory category) { return QString::fromLatin1(mxCategoryRows[EnumTable::row(category)].key); }
QString label(MxCategory category) { return QString::fromLatin1(mxCategoryRows[EnumTable::row(category)].label); }
QString key(MxSource source) { return QString::fromLatin1(mxSourceRows[EnumTable::row(source)].key); }
QString label(MxSource source) { return QString::fromLatin1(mxSourceRows[EnumTable::row(source)].label); }
QString key(MxPartStatus status) { return QString::fromLatin1(mxPartStatusRows[EnumTable::row(status)].key); }
QString label(MxPartStatus status) { return QString::fromLatin1(mxPartStatusRows[EnumTable::row(status)].label); }
QString label(MxLevel level) { return QString::fromLatin1(mxLevelLabels[EnumTable::row(level)]); }

MxCategory parseMxCategory(const Json& value) { return mxPlanParse(value, allMxCategories, mxCategoryRows, MxCategory::other); }
MxSource parseMxSource(const Json& value) { return mxPlanParse(value, allMxSources, mxSourceRows, MxSource::technician); }
MxPartStatus parseMxPartStatus(const Json& value)
{
    return mxPlanParse(value, allMxPartStatuses, mxPartStatusRows, MxPartStatus::toOrder);
}

QString MxItem::newId() { return QStringLiteral("mxItem:") + newUid(); }
QString MxPart::newId() { return QStringLiteral("mxPart:") + newUid(); }
QString MxSite::newId() { return QStringLiteral("mxSite:") + newUid(); }

// Copies the person's name as it is now, so the record keeps that name even if the person is
// renamed later.
FieldChanges MxItem::markDone(const Person& by, const QDateTime& now)
{
    FieldChanges changes;
    changes.set(QStringLiteral("done"), Json(true));
    changes.set(QStringLiteral("doneOn"), todayIso(now));
    changes.set(QStringLiteral("doneByName"), by.formName());
    return changes;
}

// Anything but "programmed" reads as "expiry", including a missing field, so callers meet just
// these two values and mxItems() can filter on them.
QString MxItem::kind() const
{
    return text("kind") == u"programmed" ? QStringLiteral("programmed") : QStringLiteral("expiry");
}

QString MxItem::label() const { return mxPlanSampleLabel(record(), title()); }
std::optional<QString> MxItem::dueDate() const { return mxPlanDateField(record(), "dueDate"); }
std::optional<QString> MxItem::plannedDate() const { return mxPlanDateField(record(), "plannedDate"); }

QString MxPart::label() const { return mxPlanSampleLabel(record(), name()); }

int MxPart::quantity() const
{
    const auto n = record().whole("quantity");
    // Clamps while the value is still 64 bits wide, so a huge number cannot wrap when narrowed to
    // int: 0 becomes 1 and 20000 becomes 9999.
    return n ? int(std::clamp<qint64>(*n, 1, 9999)) : 1;
}

QString MxSite::level() const { return text("level") == u"major" ? QStringLiteral("major") : QStringLiteral("minor"); }

QStringList MxSite::capabilities() const
{
    QStringList out;
    for (const QString& c : record().strings("capabilities"))
        if (!c.trimmed().isEmpty()) out.append(c.trimmed());
    return out;
}

// Starts from the defaults and overwrites key by key, so one bad entry does not discard the
// others. A value that is no object leaves all the defaults in place.
MxWarn MxWarn::fromJson(const Json& value)
{
    MxWarn warn;
    const auto* m = value.if_object();
    if (!m) return warn;
    const auto read = [&](const char* key, auto& target) {
        const auto n = Numbers::fromJson(JsonMembers::member(*m, key));
        // Zero is accepted as a real limit; a negative or non-numeric value keeps the default.
        if (!n || n->toDouble() < 0) return;
        // target is deduced as a reference, so decay_t strips it before the comparison. This lets
        // one lambda fill both the int day limits and the double limits.
        if constexpr (std::is_same_v<std::decay_t<decltype(target)>, int>) target = int(n->toInt());
        else target = n->toDouble();
    };
    read("daysSoon", warn.daysSoon);
    read("daysCritical", warn.daysCritical);
    read("usedSoon", warn.usedSoon);
    read("usedCritical", warn.usedCritical);
    read("hoursSoon", warn.hoursSoon);
    read("hoursCritical", warn.hoursCritical);
    return warn;
}

JsonObject MxWarn::toJson() const
{
    return JsonObject{{"daysSoon", daysSoon},   {"daysCritical", daysCritical}, {"usedSoon", usedSoon},
                      {"usedCritical", usedCritical}, {"hoursSoon", hoursSoon}, {"hoursCritical", hoursCritical}};
}

MxThresholds MxThresholds::fromSettings(const SyncRecord* settings)
{
    MxThresholds out;
    if (!settings) return out;
    const auto* warn = (*settings)["mxWarn"].if_object();
    if (!warn) return out;
    // Walks the known categories rather than the stored keys, so unknown keys are ignored. A
    // category without an object gets no entry, and of() then yields a default MxWarn for it.
    for (MxCategory c : allMxCategories) {
        // The bytes need a named variable because the string_view on the next line points into
        // them.
        const QByteArray k = key(c).toLatin1();
        const Json& entry = JsonMembers::member(*warn, std::string_view(k.constData(), std::size_t(k.size())));
        if (entry.is_object()) out.byCategory.insert(key(c), MxWarn::fromJson(entry));
    }
    return out;
}

// Writes only the categories that have an entry, so the ones left on defaults stay absent and
// still read back as defaults.
JsonObject MxThresholds::toJson() const
{
    JsonObject out;
    for (MxCategory c : allMxCategories)
        if (const auto it = byCategory.constFind(key(c)); it != byCategory.constEnd()) out[key(c).toStdString()] = it->toJson();
    return out;
}

// Needs a known reading and a positive pace, which also rules out dividing by zero. Part days
// round up: 10 hours left at 3 hours a day is 3.33, so the date is 4 days after today. Hours
// already used up give today itself.
std::optional<QString> MxUsage::projectedDate(const QString& today, double hoursLeft) const
{
    if (!known || !(perDay > 0)) return std::nullopt;
    if (hoursLeft <= 0) return today;
    const auto day = tryParseIsoDay(today);
    if (!day) return std::nullopt;
    return isoDate(day->addDays(qint64(std::ceil(hoursLeft / perDay))));
}

MxUsage MxPlan::usage(const RecordLookup& lookup, const QString& helicopterId, const QString& today)
{
    const SyncRecord* reading = lookup.get(MxHours::idFor(helicopterId));
    // The record is fetched by id alone, so its type is checked too. A deleted or foreign record
    // counts as no reading.
    if (reading && (reading->isDeleted() || reading->type != MxHours::recordType)) reading = nullptr;
    const auto dayOf = tryParseIsoDay(today);
    const QDate day = dayOf ? *dayOf : QDate::currentDate();
    // The comparison below excludes this day and includes today, so exactly 30 days count towards
    // the pace: for 31 March the start is 1 March and flights from 2 to 31 March are added.
    const QString periodStart = isoDate(day.addDays(-30));
    const QString readingDate = reading ? reading->str("date").value_or(QString()) : QString();
    double since = 0;
    double recent = 0;
    // The flights after the reading or within the pace's days, from the day index.
    const QString from = reading ? std::min(readingDate, periodStart) : periodStart;
    for (const FlightLog& flight : LandingSiteLookups::flightLogsBetween(lookup, from, today)) {
        const auto minutes = flight.minutes();
        if (!minutes || flight.helicopterId() != helicopterId) continue;
        const QString date = flight.date();
        // Flights on the reading's own day are taken as already included in it. A reading of 1200
        // hours on 10 March plus a 90 minute flight on 11 March gives 1201.5.
        if (reading && date > readingDate && date <= today) since += *minutes / 60.0;
        if (date > periodStart && date <= today) recent += *minutes / 60.0;
    }
    // Without a reading, hours stays 0 and known is false, which makes assess() skip the hour
    // limits. The pace is still filled in; it is divided by 30 whether or not each day had a
    // flight.
    return MxUsage{(reading ? MxHours(*reading).hours() : 0) + since, recent / 30, reading != nullptr};
}

// Judges the calendar limit and the hour limit separately, then keeps the graver level and the
// earlier date. An item with neither limit stays ok with no next date.
MxStatus MxPlan::assess(const MxItem& item, const MxUsage& usage, const MxThresholds& thresholds, const QString& today)
{
    const MxWarn warn = thresholds.of(item.category());
    MxStatus status;
    const auto due = item.dueDate();
    if (due) {
        const int left = MelRules::daysLeft(*due, today);
        status.daysLeft = left;
        // Critical is tested first, so it wins when the settings make the two limits overlap.
        // Overdue items have negative days left and so fall under it for any limit of 0 or more.
        status.level = left <= warn.daysCritical ? MxLevel::critical : left <= warn.daysSoon ? MxLevel::soon : MxLevel::ok;
    }
    if (const auto dueHours = item.dueHours(); dueHours && usage.known) {
        const double left = *dueHours - usage.hours;
        status.hoursLeft = left;
        std::optional<double> used;
        // The used share needs a start below the due hours; otherwise the divisor would be zero or
        // negative and the remaining hours are judged instead.
        if (const auto start = item.startHours(); start && *start < *dueHours) used = (usage.hours - *start) / (*dueHours - *start);
        MxLevel byHours;
        // Reaching the limit is critical whatever the thresholds say. Before that, the used share
        // takes precedence over the hours left: from 900 to 1000 hours, at 985 the share is 0.85,
        // which is soon by the default 0.8, although 15 hours left would still be ok by the
        // default 10.
        if (left <= 0) byHours = MxLevel::critical;
        else if (used) byHours = *used >= warn.usedCritical ? MxLevel::critical : *used >= warn.usedSoon ? MxLevel::soon : MxLevel::ok;
        else byHours = left <= warn.hoursCritical ? MxLevel::critical : left <= warn.hoursSoon ? MxLevel::soon : MxLevel::ok;
        status.projectedDate = usage.projectedDate(today, left);
        // Relies on MxLevel being declared in rising gravity, so reordering the enum would change
        // the result.
        status.level = std::max(status.level, byHours);
    }
    // ISO dates sort as text in calendar order. On a tie the calendar date is named as the cause,
    // and without a projected date the due date stands alone.
    if (due && (!status.projectedDate || *due <= *status.projectedDate)) {
        status.nextDate = due;
        status.dueBy = QStringLiteral("date");
    } else if (status.projectedDate) {
        status.nextDate = status.projectedDate;
        status.dueBy = QStringLiteral("hours");
    }
    return status;
}

std::optional<MxReleaseDefect> MxReleaseDefect::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    return MxReleaseDefect{JsonMembers::text(*m, "id"), JsonMembers::text(*m, "text"), JsonMembers::flag(*m, "solved")};
}

JsonObject MxReleaseDefect::toJson() const
{
    // The leading :: is needed because the member toJson() hides the free function of the same
    // name.
    return JsonObject{{"id", ::toJson(id)}, {"text", ::toJson(text)}, {"solved", solved}};
}

QString MxCa::codeOf(const Person& person)
{
    const auto holding = SkillsOfPerson::skill(person, QStringLiteral("ca"));
    return holding && holding->code ? *holding->code : QString();
}

bool MxCa::validOn(const Person& person, const QString& date)
{
    const auto holding = SkillsOfPerson::skill(person, QStringLiteral("ca"));
    // Compares only the day part, so an authorisation taken on 10 May covers a release dated 10
    // May but not one dated 9 May.
    if (!holding || holding->taken.left(10) > date.left(10)) return false;
    const SkillStatus s = holding->status(date);
    return s != SkillStatus::none && s != SkillStatus::expired;
}

// A person without the holding gets false as well, so signRefusal() tests validity first to give
// the fitting reason.
bool MxCa::grantedByOthers(const Person& person)
{
    const FieldValue* holding = person.record().field(SkillHolding::key(QStringLiteral("ca")));
    return holding && holding->b != person.id();
}

// sign() does not repeat these checks, so call this first and go on only when the result is empty.
QString MxRelease::signRefusal(const Person& signer, const QString& date)
{
    if (!MxCa::validOn(signer, date)) {
        const auto day = tryParseIsoDay(date);
        return QStringLiteral("No certifying staff authorisation valid on ") +
               (day ? day->toString(QStringLiteral("dd/MM/yyyy")) : date) + QStringLiteral(": the release cannot be signed.");
    }
    if (!MxCa::grantedByOthers(signer))
        return QStringLiteral("Your certifying staff authorisation was not granted by the office: the release cannot be signed.");
    return {};
}

FieldChanges MxRelease::sign(const Person& signer, const QString& date, const QList<MxReleaseDefect>& defects,
                             const QString& helicopterId, const std::optional<QString>& notes, const QDateTime& now)
{
    FieldChanges changes;
    // The id is made of helicopter and date, so signing again on a day whose release was deleted
    // reuses that record, and this brings it back.
    changes.set(QStringLiteral("_deleted"), Json(false));
    changes.set(QStringLiteral("helicopterId"), helicopterId);
    changes.set(QStringLiteral("date"), date);
    changes.set(QStringLiteral("time"), toLocal(now).toString(QStringLiteral("HH:mm")));
    changes.set(QStringLiteral("signedBy"), signer.id());
    changes.set(QStringLiteral("signedByName"), signer.formName());
    // The code and the name are copied at signing, so the release keeps them when the person's
    // record changes later.
    changes.set(QStringLiteral("caCode"), MxCa::codeOf(signer));
    JsonArray list;
    for (const MxReleaseDefect& d : defects) list.emplace_back(d.toJson());
    changes.set(QStringLiteral("defects"), Json(std::move(list)));
    if (notes && !notes->trimmed().isEmpty()) changes.set(QStringLiteral("notes"), *notes);
    return changes;
}

QList<MxReleaseDefect> MxRelease::defects() const
{
    QList<MxReleaseDefect> out;
    for (const Json& e : record().list("defects"))
        if (auto d = MxReleaseDefect::fromJson(e)) out.append(*d);
    return out;
}

QList<MxItem> MaintenancePlanLookups::mxItems(const RecordLookup& lookup, bool done, const MxItemsOptions& options)
{
    QList<MxItem> out;
    for (const SyncRecord* r : lookup.ofType(MxItem::recordType)) {
        // isDone() is false for deleted records, so without this check they would show up in the
        // list of items still to do.
        if (r->isDeleted()) continue;
        const MxItem item(*r);
        if (item.isDone() != done) continue;
        if (options.kind && item.kind() != *options.kind) continue;
        if (options.helicopterId && item.helicopterId() != *options.helicopterId) continue;
        out.append(item);
    }
    return out;
}

QList<MxPart> MaintenancePlanLookups::mxParts(const RecordLookup& lookup, const std::optional<QString>& helicopterId)
{
    QList<MxPart> out;
    for (const SyncRecord* r : lookup.ofType(MxPart::recordType))
        if (!r->isDeleted() && (!helicopterId || MxPart(*r).helicopterId() == *helicopterId)) out.append(MxPart(*r));
    return out;
}

QList<MxSite> MaintenancePlanLookups::mxSites(const RecordLookup& lookup)
{
    QList<MxSite> out;
    for (const SyncRecord* r : lookup.ofType(MxSite::recordType))
        if (!r->isDeleted()) out.append(MxSite(*r));
    // Sites whose names differ only in case compare equal, and the stable sort keeps them in
    // lookup order.
    std::stable_sort(out.begin(), out.end(), [](const MxSite& a, const MxSite& b) { return a.name().toLower() < b.name().toLower(); });
    return out;
}

std::optional<MxRelease> MaintenancePlanLookups::mxRelease(const RecordLookup& lookup, const QString& helicopterId,
                                                           const QString& date)
{
    if (helicopterId.isEmpty()) return std::nullopt;
    const SyncRecord* r = lookup.get(MxRelease::idFor(helicopterId, date));
    if (!r || r->type != MxRelease::recordType || r->isDeleted()) return std::nullopt;
    return MxRelease(*r);
}

QList<MxReleaseDefect> MaintenancePlanLookups::releaseDefects(const RecordLookup& lookup, const QString& helicopterId,
                                                              const QString& date)
{
    QList<MxReleaseDefect> out;
    for (const Defect& d : MelLookups::defects(lookup, helicopterId)) {
        const bool closed = d.record().str("status") == QStringLiteral("closed");
        // An open defect is listed whatever the date. One reported on 3 May and closed on 5 May
        // appears for those two days but not for 4 May.
        if (closed && mxPlanDayOf(d.reportedAt()) != date && mxPlanDayOf(d.record().str("closedAt").value_or(QString())) != date)
            continue;
        const QString description = d.description();
        out.append({d.id(), d.ata().isEmpty() ? description : QStringLiteral("ATA ") + d.ata() + QStringLiteral(": ") + description,
                    closed});
    }
    return out;
}

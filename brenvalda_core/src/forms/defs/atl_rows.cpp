/*
 * Builds the flight lines, daily check line and defect lines that the technical log page shows. A
 * leg becomes a row in two stages: its own times and fuel first, then the passengers and fuel that
 * LegAuto works out through the record lookup. The daily check passes from a lookup to one
 * sentence and then to a read-only form field. Defect lines come from a shared list of source
 * functions, run in list order and joined.
 */
#include "forms/defs/atl_rows.h"

#include "line/leg_auto.h"
#include "maintenance/mel.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <algorithm>

namespace {

std::optional<QString> atlRawTime(const Leg& leg, const char* key)
{
    return leg.record().str(key);
}

// The result points into the caller's string, so that string must outlive the view. A missing text
// stays missing instead of becoming an empty view.
std::optional<QStringView> atlView(const std::optional<QString>& text)
{
    return text ? std::optional<QStringView>(*text) : std::nullopt;
}

} // namespace

AtlLegRow AtlLegRow::timesOf(const Leg& leg)
{
    AtlLegRow row;
    row.lid = leg.lid();
    row.from = leg.from();
    row.to = leg.to();
    // The raw texts stay in named locals because the views passed on below point into them.
    // Minutes are worked out from these raw texts, not from the normalized ones stored in the row.
    const auto off = atlRawTime(leg, "blockOff");
    const auto tko = atlRawTime(leg, "takeoff");
    const auto ldg = atlRawTime(leg, "landing");
    const auto on = atlRawTime(leg, "blockOn");
    row.blockOff = normalizeTime(atlView(off));
    row.takeoff = normalizeTime(atlView(tko));
    row.landing = normalizeTime(atlView(ldg));
    row.blockOn = normalizeTime(atlView(on));
    row.flightMinutes = minutesBetween(atlView(tko), atlView(ldg));
    row.blockMinutes = minutesBetween(atlView(off), atlView(on));
    row.landings = leg.landings();
    row.fob = leg.fob();
    return row;
}

AtlLegRow AtlLegRow::of(const Leg& leg, const RecordLookup& lookup)
{
    AtlLegRow row = timesOf(leg);
    const ResolvedLeg resolved = LegAuto::resolve(lookup, leg);
    row.pax = resolved.adults + resolved.children + resolved.infants;
    // The resolved fuel replaces the leg's own figure only when there is one; otherwise the value
    // set by timesOf stays.
    if (resolved.fob) row.fob = resolved.fob;
    return row;
}

QList<AtlLegRow> AtlLegRow::ofDuty(const RecordLookup& lookup, const QString& dutyId)
{
    QList<AtlLegRow> rows;
    for (const Leg& leg : Lookups::legsOfDuty(lookup, dutyId)) rows.append(of(leg, lookup));
    return rows;
}

std::pair<int, int> AtlLegRow::totals(const QList<AtlLegRow>& rows)
{
    std::pair<int, int> sum{0, 0};
    for (const AtlLegRow& r : rows) {
        sum.first += r.flightMinutes.value_or(0);
        sum.second += r.blockMinutes.value_or(0);
    }
    return sum;
}

// Zero minutes is still formatted as a duration; only a missing value gives the empty string.
QString AtlLegRow::duration(const std::optional<int>& minutes) { return minutes ? formatDuration(*minutes) : QString(); }

std::optional<DailyCheck> DailyCheckFields::of(const FormContext& ctx)
{
    const auto heli = ctx.helicopter();
    if (!heli) return std::nullopt;
    auto check = MaintenanceLookups::dailyCheck(ctx.lookup(), heli->id(), ctx.date());
    // No helicopter, no check and a check not yet done all give the same empty result, so callers
    // cannot tell them apart.
    if (!check || !check->done()) return std::nullopt;
    return check;
}

std::optional<QString> DailyCheckFields::line(const FormContext& ctx)
{
    const auto check = of(ctx);
    if (!check) return std::nullopt;
    QStringList parts{QStringLiteral("Done")};
    if (!check->doneByName().isEmpty()) parts << QStringLiteral("by") << check->doneByName();
    if (const auto t = check->doneTime()) parts << QStringLiteral("at") << hhmm(*t);
    return parts.join(QLatin1Char(' '));
}

FieldDef DailyCheckFields::field()
{
    FieldDef f;
    f.key = QStringLiteral("dailyCheck");
    f.label = QStringLiteral("Daily check (Maintenance tab)");
    f.kind = FieldKind::info;
    f.required = true;
    f.computed = true;
    f.derive = [](const FormContext& ctx) {
        const auto l = line(ctx);
        return l ? toJson(*l) : Json(nullptr);
    };
    return f;
}

QList<AtlDefectRow> AtlDefects::maintenanceDefects(const FormContext& ctx)
{
    const auto heli = ctx.helicopter();
    const QString date = ctx.date();
    if (!heli || date.isEmpty()) return {};
    QList<Defect> open = MelLookups::defects(ctx.lookup(), heli->id(), true);
    // Reversed before numbering, so M1 is the last entry the lookup returned.
    std::reverse(open.begin(), open.end());
    QList<AtlDefectRow> rows;
    for (const Defect& d : open) {
        const QString day = d.deferredOn();
        // Compares the dates as text, which follows the calendar only while both are ISO dates:
        // "2024-03-09" sorts before "2024-03-10". A defect deferred on the form's own date is
        // kept.
        if (day.isEmpty() || day > date) continue;
        const QString report = d.ata().isEmpty() ? d.description() : QStringLiteral("ATA ") + d.ata() + QStringLiteral(" - ") + d.description();
        // The number comes from the rows kept so far, so skipped defects leave no gaps: if the
        // second of three is skipped, the others become M1 and M2.
        rows << AtlDefectRow{.number = QStringLiteral("M") + QString::number(rows.size() + 1),
                             .report = report,
                             .reportDate = formDate(day),
                             .reportSignature = d.reportedByName(),
                             .measures = d.measure()};
    }
    return rows;
}

QList<AtlDefects::Source>& AtlDefects::sources()
{
    // Created on the first call and shared by all callers. The reference is mutable, so a source
    // appended here adds its rows after the maintenance defects.
    static QList<Source> list{&AtlDefects::maintenanceDefects};
    return list;
}

QList<AtlDefectRow> AtlDefects::of(const FormContext& ctx)
{
    QList<AtlDefectRow> rows;
    for (const Source& source : sources()) rows.append(source(ctx));
    return rows;
}

/*
 * Collects the figures of the FMS pages from a leg's records: build() hands the result of inputs()
 * to FmsSetup, and inputs() calls massBalance() when the leg's loadsheet has a context. Absent
 * records leave their values unset instead of stopping the build, so the pages can be made before
 * the first leg exists.
 */
#include "forms/fms_loadsheet.h"

#include "forms/form_catalog.h"
#include "forms/loadsheet_form.h"
#include "mb/mb_compute.h"
#include "mb/mb_definition.h"
#include "model/ids.h"
#include "model/record_lookup.h"

#include <algorithm>

std::optional<FmsMassBalance> FmsLoadsheet::massBalance(const FormContext& ctx)
{
    // The scope is held to the end of the function, so that the computation and the station loop
    // both run inside it.
    const FormContext::EvaluationScope scope(ctx);
    const auto def = LoadsheetForm::definition(ctx);
    if (!def) return std::nullopt;
    const MbResult r = computeMassBalance(*def, LoadsheetForm::input(ctx, *def));

    FmsMassBalance mb;
    mb.emptyKg = r.empty.mass;
    mb.emptyArmMm = r.empty.arm;
    mb.picKg = r.pic.mass;
    mb.sicKg = r.sic.mass;
    mb.baggageKg = r.baggage.mass;
    mb.fobKg = r.fob.mass;
    mb.aumKg = r.aum.mass;
    // Station by station as the sheet holds them: a patient's mass counts for the stretcher,
    // never for the row the stretcher sits in.
    const qsizetype rows = std::min(def->rows.size(), r.rows.size());
    // The count is capped at the shorter of the two row lists, which keeps the index into the
    // definition in range. The masses themselves come from the station loads, not from the
    // computed rows.
    for (qsizetype i = 0; i < rows; ++i) {
        const MbRow& row = def->rows[i];
        double own = 0;
        for (const MbStation& station : row.stations) {
            const auto load = StationLoad::fromJson(ctx.value(LoadsheetForm::stationKey(station.id)));
            const auto kg = load ? LoadsheetForm::loadKg(ctx, *load, *def) : std::nullopt;
            // A station without a load or without a known mass adds nothing. With 80 kg on a seat
            // and 75 kg on a stretcher in one row, the row gets 80 and the stretcher total grows
            // by 75.
            if (!kg) continue;
            (station.kind == MbStationKind::stretcher ? mb.stretcherKg : own) += *kg;
        }
        mb.rows.append({row.label, own});
    }
    return mb;
}

FmsInputs FmsLoadsheet::inputs(const RecordLookup& lookup, const std::optional<GeoPoint>& position,
                               const std::optional<Helicopter>& helicopter, const std::optional<Leg>& leg,
                               const SyncRecord* meteo, const std::optional<QDateTime>& now)
{
    FmsInputs in;
    in.kind = fmsKindOf(helicopter ? helicopter->model() : QString());
    in.position = position;
    // Before the first leg the duty's weather is known all the same: the record's first report.
    if (!leg) {
        in.metar = firstMetar(meteo, QString());
        return in;
    }
    in.from = leg->from().trimmed();
    in.to = leg->to().trimmed();
    in.legFob = leg->fob();
    in.metar = firstMetar(meteo, in.from);
    // There is no context when the leg is deleted or its duty cannot be found; the mass and
    // balance then stays unset while route, fuel and METAR are kept.
    if (const auto ctx = formContext(lookup, Ids::scopedForm(QStringLiteral("loadsheet"), leg->id()), now))
        in.massBalance = massBalance(*ctx);
    return in;
}

FmsSetup FmsLoadsheet::build(const RecordLookup& lookup, const std::optional<GeoPoint>& position,
                             const std::optional<Helicopter>& helicopter, const std::optional<Leg>& leg,
                             const SyncRecord* meteo, const std::optional<QDateTime>& now)
{
    return FmsSetup::build(inputs(lookup, position, helicopter, leg, meteo, now));
}

/*
 * Adds up masses and moments, a moment being mass times arm, and divides at the end to get each
 * C.G. computeMassBalance first builds the loadsheet lines and sums them into the all-up mass,
 * then takes the fuel out again and puts back what is left at each step of the burn. Exceeded
 * limits are added to the warnings on the way and don't stop the calculation.
 */
#include "mb/mb_compute.h"

#include <algorithm>
#include <cmath>

namespace {

MbLine mbLine(const QString& label, double mass, double arm) { return {label, mass, arm, mass * arm}; }

// The arm of a sum is its moment divided by its mass, not the mean of the arms: 2000 kg at 5000
// and 100 kg at 3000 give 10300000 / 2100, about 4904.8.
MbLine mbSum(const QString& label, const QList<MbLine>& lines)
{
    MbLine s{label, 0, 0, 0};
    for (const MbLine& l : lines) {
        s.mass += l.mass;
        s.moment += l.moment;
    }
    s.arm = s.mass == 0 ? 0 : s.moment / s.mass;
    return s;
}

QString mbWhole(double v) { return QString::number(static_cast<qint64>(std::llround(v))); }

QString mbOneDecimal(double v) { return QString::number(v, 'f', 1); }

} // namespace

QString MbFormat::plain(double value)
{
    // Below 9.0e15 a double holds whole numbers exactly and the cast fits, so 2850.0 prints as
    // "2850". NaN and infinity take the other path.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

MbResult computeMassBalance(const MbDefinition& d, const MbInput& in)
{
    MbResult r;
    auto kgAt = [&](const QString& id) { return in.stationKg.value(id, 0.0); };

    r.empty = {QStringLiteral("Equipped Empty Weight"), d.emptyMass, d.emptyArm(), d.emptyMoment};
    r.pic = mbLine(QStringLiteral("PIC"), in.picKg, d.pilotArm);
    r.sic = mbLine(QStringLiteral("SIC/TCM"), in.sicKg, d.copilotArm);
    r.dom = mbSum(QStringLiteral("Dry Operating Mass"), {r.empty, r.pic, r.sic});
    // The lateral moment is built from the empty mass, the two pilots and the stations; baggage,
    // fuel and the other lines add mass but no lateral moment.
    double latMoment = d.emptyLatMoment + in.picKg * d.pilotBl + in.sicKg * d.copilotBl;

    for (const MbRow& row : d.rows) {
        double mass = 0;
        double moment = 0;
        for (const MbStation& s : row.stations) {
            const double kg = kgAt(s.id);
            mass += kg;
            moment += kg * s.armIn(row);
            latMoment += kg * s.bl;
            if (s.maxKg && kg > *s.maxKg)
                r.warnings.append(s.label + ": " + mbWhole(kg) + " kg exceeds the limit of " + MbFormat::plain(*s.maxKg) + " kg");
        }
        // An unloaded row shows its own arm, as there is no mass to divide by.
        r.rows.append({row.label, mass, mass == 0 ? row.arm : moment / mass, moment});
    }

    const double bagMass = in.bagFrontKg + in.bagRearKg;
    const double bagMoment = in.bagFrontKg * d.baggageFrontArm + in.bagRearKg * d.baggageRearArm;
    r.baggage = {QStringLiteral("Baggage"), bagMass, bagMass == 0 ? d.baggageFrontArm : bagMoment / bagMass, bagMoment};
    if (bagMass > d.baggageMaxKg)
        r.warnings.append("Baggage " + mbWhole(bagMass) + " kg exceeds " + MbFormat::plain(d.baggageMaxKg) + " kg");

    r.floats = in.floats ? mbLine(QStringLiteral("floats"), d.floatsMass, d.floatsArm) : MbLine{QStringLiteral("floats"), 0, 0, 0};
    r.liferafts = in.liferafts ? mbLine(QStringLiteral("life rafts"), d.liferaftsMass, d.liferaftsArm)
                               : MbLine{QStringLiteral("life rafts"), 0, 0, 0};
    r.fob = mbLine(QStringLiteral("F.O.B."), in.fob, d.fuelArmFor(in.fob));
    if (in.lmcKg != 0) r.lmc = mbLine(QStringLiteral("L.M.C."), in.lmcKg, in.lmcArm.value_or(d.fuelArmFor(in.fob)));
    if (std::fabs(in.lmcKg) > 50)
        r.warnings.append("L.M.C. " + MbFormat::plain(in.lmcKg) + " kg is more than the allowed 50 kg");

    // The dry operating mass already holds the empty mass and both pilots, so their lines are not
    // added again.
    QList<MbLine> all{r.dom};
    all.append(r.rows);
    all.append({r.baggage, r.floats, r.liferafts, r.fob});
    if (r.lmc) all.append(*r.lmc);
    r.aum = mbSum(QStringLiteral("A.U.M."), all);
    if (d.mtw > 0 && r.aum.mass > d.mtw)
        r.warnings.append("A.U.M. " + mbOneDecimal(r.aum.mass) + " kg exceeds MTW " + MbFormat::plain(d.mtw) + " kg");

    r.taxiFuel = in.taxiFuel;
    // Clamped at 0 so that step 0 gets an entry, which the dereference of the first step further
    // down needs.
    const double takeoffFuel = std::max(0.0, in.fob - in.taxiFuel);
    // The fuel leaves with its moment because its arm depends on the amount; each step adds the
    // remaining fuel back at the arm for that amount.
    const double dryMass = r.aum.mass - r.fob.mass;
    const double dryMoment = r.aum.moment - r.fob.moment;
    // 300 kg/h in steps of 20 min burns 100 kg a step, so 280 kg at take-off gives 280, 180, 80
    // and then empty entries.
    const double burnPerStep = d.fuelConsumptionKgH * d.fuelStepMinutes / 60.0;

    for (int i = 0; i <= std::max(0, d.fuelSteps); ++i) {
        const double fuel = takeoffFuel - i * burnPerStep;
        if (fuel < 0) {
            r.steps.append(std::nullopt);
            continue;
        }
        MbFuelStep s;
        s.minutes = i * d.fuelStepMinutes;
        s.fuel = fuel;
        s.mass = dryMass + fuel;
        const double moment = dryMoment + fuel * d.fuelArmFor(fuel);
        s.cg = s.mass == 0 ? 0 : moment / s.mass;
        // The lateral moment stays the same while the mass falls, so an offset grows as fuel
        // burns.
        s.latCg = s.mass == 0 ? 0 : latMoment / s.mass;
        s.margin = d.mtom - s.mass;
        s.inLimits = d.inLimits(s.mass, s.cg);
        s.latInLimits = d.inLatLimits(s.mass, s.latCg);
        r.steps.append(s);
    }

    const MbFuelStep& first = *r.steps.first();
    r.tom = first.mass;
    r.cg = first.cg;
    r.latCg = first.latCg;
    if (d.mtom > 0 && r.tom > d.mtom)
        r.warnings.append("T.O.M. " + mbOneDecimal(r.tom) + " kg exceeds MTOM " + MbFormat::plain(d.mtom) + " kg");

    for (const auto& step : r.steps) {
        if (!step) continue;
        if (!step->inLimits)
            r.warnings.append(step->minutes == 0 ? QStringLiteral("C.G. at take-off is outside the limits")
                                                 : "C.G. after " + QString::number(step->minutes) + " min is outside the limits");
        if (!step->latInLimits)
            r.warnings.append(step->minutes == 0
                                  ? QStringLiteral("Lateral C.G. at take-off is outside the limits")
                                  : "Lateral C.G. after " + QString::number(step->minutes) + " min is outside the limits");
    }

    // Rounded down to whole minutes: 382 kg at 300 kg/h gives 76.
    r.enduranceMin = d.fuelConsumptionKgH <= 0 ? 0 : static_cast<int>(std::floor(takeoffFuel / d.fuelConsumptionKgH * 60));

    r.crewCount = (in.picKg > 0 ? 1 : 0) + (in.sicKg > 0 ? 1 : 0);
    r.crewKg = in.picKg + in.sicKg;
    for (const MbStation& s : d.stations()) {
        const double kg = kgAt(s.id);
        // A passenger of 0 kg still counts, a crew member needs more than 0, and a station in both
        // sets counts as a passenger.
        if (in.paxStations.contains(s.id) && kg >= 0) {
            ++r.paxCount;
            r.paxKg += kg;
        } else if (in.crewStations.contains(s.id) && kg > 0) {
            ++r.crewCount;
            r.crewKg += kg;
        }
    }
    return r;
}

#include "flight/fuel_uplift_values.h"

#include "flight/flight_fuel.h"
#include "model/access.h"
#include "model/lookups.h"
#include "model/number.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <cmath>

namespace FuelUpliftTexts {

QString fuelTime(const FuelUplift& uplift, const QDateTime& now)
{
    const auto time = uplift.time();
    if (!time) return {};
    if (isoDate(*time) == todayIso(now)) return QStringLiteral("today ") + hhmm(*time);
    return formDate(isoDate(*time)) + u' ' + hhmm(*time);
}

QString wholeKg(double kg) { return QString::number(std::llround(kg)); }

QString plainNumber(double value)
{
    if (value == std::floor(value) && std::abs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString registrationOf(const RecordLookup& lookup, const FuelUplift& uplift)
{
    const auto heli = Lookups::helicopter(lookup, uplift.helicopterId());
    return heli ? heli->registration() : QStringLiteral("?");
}

QString tileSubtitle(const RecordLookup& lookup, const FuelUplift& uplift)
{
    QStringList parts;
    if (const auto after = uplift.fobAfter()) parts << QStringLiteral("on board ") + wholeKg(*after) + QStringLiteral(" kg");
    if (const auto kg = uplift.kg()) parts << QStringLiteral("uplift ") + wholeKg(*kg) + QStringLiteral(" kg");
    if (!uplift.hasValues()) parts << QStringLiteral("values missing");
    if (!uplift.photoId()) parts << QStringLiteral("no photo");
    if (const auto who = Lookups::person(lookup, uplift.recordedBy()); who && !uplift.recordedBy().isEmpty())
        parts << who->fullName();
    return parts.join(QStringLiteral(" · "));
}

} // namespace FuelUpliftTexts

FuelUpliftValues FuelUpliftValues::of(const RecordLookup& lookup, const FuelUplift& uplift, const QDateTime& now)
{
    FuelUpliftValues v;
    v.time = uplift.time().value_or(now);
    const QString heli = uplift.helicopterId().value_or(QString());
    if (!heli.isEmpty()) {
        const auto earlier = FlightFuel::startSource(
            lookup, heli, {.before = v.time.addSecs(-1), .exceptUpliftId = uplift.id(), .now = now});
        if (earlier) {
            v.earlierKg = earlier->kg;
            v.earlierSource = earlier->text;
        }
    }
    if (const auto b = uplift.fobBefore()) v.before = b;
    else if (v.earlierKg) {
        v.before = double(*v.earlierKg);
        v.beforeAutomatic = true;
    }
    v.kg = uplift.kg();
    if (v.before && v.kg) v.computedAfter = *v.before + *v.kg;
    if (const auto a = uplift.fobAfter()) v.after = a;
    else if (v.computedAfter) {
        v.after = v.computedAfter;
        v.afterAutomatic = true;
    }
    return v;
}

QString FuelUpliftValues::kgText(std::optional<double> kg)
{
    if (!kg) return {};
    if (*kg == std::floor(*kg)) return QString::number(qint64(*kg));
    return QString::number(std::round(*kg * 10) / 10, 'f', 1);
}

namespace FuelUpliftRecord {

bool mayRecord(const std::optional<Person>& person)
{
    return person && PersonAccess::can(person->record(), Access::recordFuel);
}

bool mayEdit(const std::optional<Person>& person) { return person && (mayRecord(person) || person->isSecretary()); }

std::optional<QString> defaultHelicopter(const RecordLookup& lookup, const Person& person,
                                         const std::optional<QString>& dutyHelicopterId, const QDateTime& now)
{
    if (dutyHelicopterId && !dutyHelicopterId->isEmpty()) return dutyHelicopterId;
    for (const FuelUplift& u : Lookups::fuelUplifts(lookup))
        if (u.recordedBy() == person.id()) return u.helicopterId().value_or(QString());
    const QList<Helicopter> helis = Lookups::helicopters(lookup);
    const QString home = person.homeBaseId();
    const QString day = currentDutyDate({.now = now});
    for (const Helicopter& h : helis) {
        if (home.isEmpty()) return h.id();
        const QString at = HelicopterLocation::heliBaseId(lookup, h, {.date = day});
        if (at.isEmpty() || at == home) return h.id();
    }
    return std::nullopt;
}

QString atText(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

FieldChanges newFields(const RecordLookup& lookup, const Person& person, const std::optional<QString>& helicopterId,
                       const QDateTime& now)
{
    const QString heli = helicopterId.value_or(QString());
    QString base = heli.isEmpty() ? QString()
                                  : HelicopterLocation::heliBaseId(lookup, Lookups::helicopter(lookup, heli),
                                                                   {.date = currentDutyDate({.now = now})});
    if (base.isEmpty()) base = person.homeBaseId();
    return {{QStringLiteral("helicopterId"), toJson(heli)},
            {QStringLiteral("baseId"), toJson(base)},
            {QStringLiteral("at"), toJson(atText(now))},
            {QStringLiteral("recordedBy"), toJson(person.id())}};
}

FieldChanges helicopterFields(const RecordLookup& lookup, const QString& helicopterId, const QDateTime& now)
{
    const QString base = HelicopterLocation::heliBaseId(lookup, Lookups::helicopter(lookup, helicopterId),
                                                        {.date = currentDutyDate({.now = now})});
    return {{QStringLiteral("helicopterId"), toJson(helicopterId)}, {QStringLiteral("baseId"), toJson(base)}};
}

FieldChanges sampleFields(const FuelUplift& uplift)
{
    FieldChanges c;
    const SyncRecord& r = uplift.record();
    if (!r.real("liters")) c.set(QStringLiteral("liters"), Json(400));
    if (!r.real("density")) c.set(QStringLiteral("density"), Json(0.8));
    if (!r.real("fobAfter")) c.set(QStringLiteral("fobAfter"), Json(1500));
    if (uplift.notes().trimmed().isEmpty()) c.set(QStringLiteral("notes"), QStringLiteral("[Sample] Fuel uplift"));
    return c;
}

QString withDay(const QDateTime& time, const QDate& day)
{
    const QDateTime local = toLocal(time);
    return atText(QDateTime(day, QTime(local.time().hour(), local.time().minute()), localZone()));
}

QString withTime(const QDateTime& time, const QTime& clock)
{
    const QDateTime local = toLocal(time);
    return atText(QDateTime(local.date(), QTime(clock.hour(), clock.minute()), localZone()));
}

} // namespace FuelUpliftRecord

std::optional<FuelUplift> Lookups::lastFuelUplift(const RecordLookup& lookup, const std::optional<QString>& helicopterId)
{
    if (!helicopterId) return std::nullopt;
    const QList<FuelUplift> all = fuelUplifts(lookup, {.helicopterId = helicopterId});
    if (all.isEmpty()) return std::nullopt;
    return all.first();
}

namespace FuelSuggestionText {

FuelSuggestion of(const RecordLookup& lookup, const std::optional<QString>& helicopterId,
                  const std::optional<FuelUplift>& taken, const QString& fobText, const QDateTime& now)
{
    using namespace FuelUpliftTexts;
    const auto heli = Lookups::helicopter(lookup, helicopterId);
    const auto last = heli ? Lookups::lastFuelUplift(lookup, heli->id()) : std::nullopt;
    FuelSuggestion s;
    if (taken) {
        const auto who = Lookups::person(lookup, taken->recordedBy());
        s.text = QStringLiteral("F.O.B. ") + fobText + QStringLiteral(" kg taken from the fuel uplift of ") +
                 fuelTime(*taken, now) + QStringLiteral(" (") + (who ? who->fullName() : QStringLiteral("?")) + u')';
        s.taken = true;
    } else if (!last) {
        s.text = QStringLiteral("No fuel uplift recorded for ") + (heli ? heli->registration() : QStringLiteral("this helicopter")) +
                 QStringLiteral(" yet.");
    } else {
        QStringList pieces;
        if (const auto a = last->fobAfter()) pieces << wholeKg(*a) + QStringLiteral(" kg on board");
        if (const auto kg = last->kg()) pieces << QStringLiteral("uplift ") + wholeKg(*kg) + QStringLiteral(" kg");
        if (!last->hasValues()) pieces << QStringLiteral("values only on the photo");
        s.text = QStringLiteral("Last fuel uplift ") + heli->registration() + QStringLiteral(": ") + fuelTime(*last, now) +
                 QStringLiteral(" - ") + pieces.join(QStringLiteral(", "));
    }
    if (last) s.shown = taken ? taken : last;
    return s;
}

FieldChanges choiceFields(double kg, const QString& upliftId)
{
    return {{QStringLiteral("f.fob"), Json(kg)},
            {QStringLiteral("f.fobSource"), Json(JsonObject{{"id", toJson(upliftId)}, {"kg", kg}})}};
}

} // namespace FuelSuggestionText

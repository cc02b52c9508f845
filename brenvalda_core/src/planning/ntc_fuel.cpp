/*
 * Holds a fixed table of fuel plan columns and picks one by aerodrome code and, at LIBP, by
 * helicopter model. forHelicopter() resolves the helicopter and its base, then hands their codes
 * and model to forBase(), which returns a copy of the matching column. A step that finds nothing
 * ends in an empty result.
 */
#include "planning/ntc_fuel.h"

#include "model/record_lookup.h"
#include "model/base.h"
#include "model/helicopter.h"
#include "model/lookups.h"
#include "planning/model_text.h"

#include <QSet>

std::optional<int> NtcFuelColumn::part(const QString& key) const
{
    if (key == QLatin1String("fuel.startTaxi")) return startTaxi;
    if (key == QLatin1String("fuel.trip")) return trip;
    if (key == QLatin1String("fuel.contingency")) return contingency;
    if (key == QLatin1String("fuel.alternate")) return alternate;
    if (key == QLatin1String("fuel.finalReserve")) return finalReserve;
    if (key == QLatin1String("fuel.extra")) return 0;
    if (key == QLatin1String("fuel.discretionary")) return discretionary;
    return std::nullopt;
}

namespace NtcFuel {

const QList<NtcFuelColumn>& columns()
{
    // The figures are positional and follow the member order of the struct: in the first row 60 is
    // startTaxi, 300 trip and 30 contingency. The ids are repeated as literals in forBase().
    static const QList<NtcFuelColumn> c{
        {"lirn", "LIRN / LIRI", 60, 300, 30, 0, 150, 0, 10, "Fuel planned for one hour of flight"},
        {"libp-109", "LIBP 109", 20, 150, 15, 40, 95, 0, 10, "Medevac ABMR"},
        {"libp-169", "LIBP 169", 25, 220, 22, 65, 150, 0, 68, "Medevac ABMR"},
        {"lina", "LINA (Valdorno)", 60, 220, 22, 0, 150, 0, 78, "LINA-LINI-LIYS-LINA"},
    };
    return c;
}

namespace {
std::optional<NtcFuelColumn> byId(const char* id)
{
    for (const NtcFuelColumn& c : columns())
        if (c.id == QLatin1String(id)) return c;
    return std::nullopt;
}
} // namespace

std::optional<NtcFuelColumn> forBase(const QStringList& icaos, const QString& model)
{
    QSet<QString> codes;
    for (const QString& c : icaos) codes.insert(c.trimmed().toUpper());
    const QString clean = ModelText::key(model);
    // The order of these tests decides for a base with several codes: one listing both LIRN and
    // LIBP gets the "lirn" column.
    if (codes.contains(QStringLiteral("LIRN")) || codes.contains(QStringLiteral("LIRI"))) return byId("lirn");
    // The cleaned model makes "AW 109" match as "AW109". Every other model, an empty one included,
    // gets "libp-169".
    if (codes.contains(QStringLiteral("LIBP"))) return byId(clean.contains(QLatin1String("109")) ? "libp-109" : "libp-169");
    if (codes.contains(QStringLiteral("LIBF")) || codes.contains(QStringLiteral("LINA"))) return byId("lina");
    return std::nullopt;
}

std::optional<NtcFuelColumn> forHelicopter(const RecordLookup& lookup, const QString& helicopterId,
                                           const std::optional<QString>& baseId)
{
    const auto heli = Lookups::helicopter(lookup, helicopterId);
    if (!heli) return std::nullopt;
    const auto base = Lookups::base(lookup, baseId ? *baseId : HelicopterLocation::heliBaseId(lookup, heli));
    if (!base) return std::nullopt;
    return forBase(base->icaos(), heli->model());
}

} // namespace NtcFuel

#include "flight/leg_merge.h"

#include "util/dates.h"

bool LegMerge::suggest(const Leg& first, const Leg& second)
{
    const auto gap = minutesBetween(first.landing(), second.takeoff());
    return gap && *gap >= 0 && *gap <= 3 && first.paxAdults() == second.paxAdults()
        && first.paxChildren() == second.paxChildren() && first.paxInfants() == second.paxInfants();
}

FieldChanges LegMerge::values(const Leg& first, const Leg& second)
{
    FieldChanges out;
    out.set(QStringLiteral("to"), second.to());
    if (second.record().has("landing")) out.set(QStringLiteral("landing"), second.record()["landing"]);
    if (second.record().has("blockOn")) out.set(QStringLiteral("blockOn"), second.record()["blockOn"]);
    out.set(QStringLiteral("landings"), Json(first.landings()));
    if (second.night()) out.set(QStringLiteral("night"), Json(true));
    QStringList merged = first.record().strings("merged");
    merged.append(second.id());
    out.set(QStringLiteral("merged"), toJson(merged));
    return out;
}

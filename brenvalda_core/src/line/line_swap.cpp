#include "line/line_swap.h"

namespace {

bool isClockKey(QStringView key)
{
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    return key.size() == 5 && digit(key[0]) && digit(key[1]) && key[2] == u':' && digit(key[3]) && digit(key[4]);
}

std::optional<QString> stampOf(const SyncRecord& rec, FieldKey key)
{
    const FieldValue* field = rec.field(key);
    if (!field || field->t.isEmpty()) return std::nullopt;
    return field->t;
}

} // namespace

QList<HeliTime> RosterHelicopterTimes::helicopterTimes(const Roster& roster)
{
    QList<HeliTime> out;
    for (const auto& change : roster.record().map("heliAt")) {
        const QString time = toQString(std::string_view(change.key()));
        const auto heli = jsonText(change.value());
        if (isClockKey(time) && heli && !heli->isEmpty()) out.append(HeliTime{time, *heli});
    }
    return out;
}

HeliAt RosterHelicopterTimes::helicopterAt(const Roster& roster, const QString& time)
{
    const HeliTime* best = nullptr;
    const QList<HeliTime> times = helicopterTimes(roster);
    for (const HeliTime& t : times)
        if (t.time <= time && (!best || t.time > best->time)) best = &t;
    if (best) return HeliAt{best->helicopterId, stampOf(roster.record(), "heliAt")};
    return HeliAt{roster.helicopterId(), stampOf(roster.record(), "helicopterId")};
}

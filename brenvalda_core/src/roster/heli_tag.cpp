/*
 * Works out the helicopter badge of a shift and the texts shown on it. HeliTag::of settles the
 * case once, with a move ahead of the shift's own helicopter and that ahead of the first change in
 * time. The text methods then read only the filled fields and need no lookup.
 */
#include "roster/heli_tag.h"

#include "model/lookups.h"

#include <algorithm>

namespace RosterHelicopters {

QList<HeliTime> changesOf(const Roster& roster)
{
    QList<HeliTime> out = RosterHelicopterTimes::helicopterTimes(roster);
    // Times compare as text, which is clock order only while hours have two digits. The stable
    // sort leaves changes with equal times in the order they came.
    std::stable_sort(out.begin(), out.end(), [](const HeliTime& a, const HeliTime& b) { return a.time < b.time; });
    return out;
}

QString registrationOr(const RecordLookup& lookup, const QString& helicopterId, const QString& fallback)
{
    const auto heli = Lookups::helicopter(lookup, helicopterId);
    return heli ? heli->registration() : fallback;
}

} // namespace RosterHelicopters

QString HeliTag::shownLabel() const
{
    QString shown = label;
    if (small) shown.remove(u'-');
    return shown;
}

QString HeliTag::text() const
{
    const QString plain = shownLabel();
    // For "AB-CD" from North this reads "AB-CD <- North", or "ABCD <North" in the small form.
    if (isMove()) return small ? plain + QStringLiteral(" <") + *fromBase : label + QStringLiteral(" <- ") + *fromBase;
    if (maintenance || changes.isEmpty()) return plain;
    return plain + QStringLiteral(" +") + QString::number(changes.size());
}

QString HeliTag::tooltip() const
{
    if (isMove()) return label + QStringLiteral(": ") + *fromBase + QStringLiteral(" -> ") + toBase.value_or(QString());
    if (maintenance) return label + QStringLiteral(" in maintenance");
    QStringList lines{label};
    lines += changes;
    return lines.join(u'\n');
}

std::optional<HeliTag> HeliTag::of(const RecordLookup& lookup, const std::optional<Roster>& roster,
                                   const std::optional<HeliMove>& move, bool small)
{
    if (!roster) return std::nullopt;
    HeliTag tag;
    tag.small = small;
    if (move) {
        tag.label = RosterHelicopters::registrationOr(lookup, move->heliId, QStringLiteral("?"));
        const auto from = Lookups::base(lookup, move->fromBaseId);
        const auto to = Lookups::base(lookup, move->toBaseId);
        // The fallback also keeps fromBase set, and isMove depends on that: an unknown base still
        // shows as a move.
        tag.fromBase = from ? from->name() : QStringLiteral("another base");
        tag.toBase = to ? to->name() : QStringLiteral("this base");
        return tag;
    }
    const QList<HeliTime> changes = RosterHelicopters::changesOf(*roster);
    for (const HeliTime& c : changes)
        tag.changes.append(QStringLiteral("from ") + c.time + u' ' +
                           RosterHelicopters::registrationOr(lookup, c.helicopterId, QStringLiteral("?")));
    const std::optional<Helicopter> own = Lookups::helicopter(lookup, roster->helicopterId());
    if (own) {
        tag.label = own->registration();
    } else if (!changes.isEmpty()) {
        tag.label = RosterHelicopters::registrationOr(lookup, changes.first().helicopterId, QStringLiteral("?"));
        // The first change is now the label, so its line goes. Changes at 08:00 and 14:00 leave
        // one line, and the text ends in "+1".
        tag.changes.removeFirst();
    } else {
        return std::nullopt;
    }
    return tag;
}

/*
 * Summarises a set of draft roster entries for display before they are decided on. decision()
 * first collects the people and their proposed days, then uses these to word the summary, shorten
 * the name list and keep only the relevant rule warnings. ofPerson() does a smaller version for
 * one person.
 */
#include "roster/draft_decision.h"

#include "model/lookups.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QSet>

#include <algorithm>

namespace RosterDrafts {

DraftDecision decision(const RecordLookup& lookup, const QList<DraftEntry>& entries, const QList<RuleBreak>& breaks)
{
    constexpr qsizetype shownNames = 12;
    constexpr qsizetype shownWarnings = 5;
    DraftDecision out;
    QSet<QString> proposedDays;
    for (const DraftEntry& e : entries) {
        out.asked += static_cast<int>(e.people.size());
        for (const QString& id : e.people) {
            if (!out.personIds.contains(id)) out.personIds.append(id);
            // Person and date are joined into one key so that the filter below keeps a warning
            // only when both match. A warning for the same person on another day is dropped.
            proposedDays.insert(id + u'|' + e.date);
        }
    }
    out.summary = QStringLiteral("%1 with %2 people.").arg(counted(entries.size(), QStringLiteral("proposed shift"))).arg(out.personIds.size());

    QStringList names;
    // Unknown people are not named and people who share a full name appear once, so there can be
    // fewer names than the summary counts.
    for (const QString& id : out.personIds)
        if (const auto p = Lookups::person(lookup, id); p && !names.contains(p->fullName())) names.append(p->fullName());
    std::sort(names.begin(), names.end());
    out.names = names.mid(0, shownNames).join(QStringLiteral(", "));
    // With 14 names, 12 are shown, followed by " and 2 more".
    if (names.size() > shownNames) out.names += QStringLiteral(" and %1 more").arg(names.size() - shownNames);

    for (const RuleBreak& b : breaks)
        if (proposedDays.contains(b.personId + u'|' + b.date)) out.breaks.append(b);
    if (out.breaks.isEmpty()) return out;
    out.warnings = counted(out.breaks.size(), QStringLiteral("rule warning"));
    for (qsizetype i = 0; i < std::min(shownWarnings, out.breaks.size()); ++i) {
        const RuleBreak& b = out.breaks[i];
        const auto p = Lookups::person(lookup, b.personId);
        out.warningLines.append((p ? p->fullName() : QString()) + QStringLiteral(", ") + formDate(b.date) + QStringLiteral(": ") + b.text);
    }
    // The remainder gets its own line: 7 warnings give 5 lines and then "and 2 more".
    if (out.breaks.size() > shownWarnings) out.warningLines.append(QStringLiteral("and %1 more").arg(out.breaks.size() - shownWarnings));
    return out;
}

PersonProposals ofPerson(const RecordLookup& lookup, const QList<DraftEntry>& entries, const QString& personId)
{
    PersonProposals out;
    QStringList texts;
    for (const DraftEntry& e : entries) {
        if (!e.people.contains(personId)) continue;
        // The whole entry is kept, including the other people it names.
        out.entries.append(e);
        const auto activity = Lookups::activity(lookup, e.activityId);
        texts.append(formDate(e.date) + u' ' + (activity ? activity->displayName() : QString()) + u' ' + label(e.shift).toLower());
    }
    out.text = QString::number(out.entries.size()) + QStringLiteral(" proposed shifts: ") + texts.join(QStringLiteral(", "));
    return out;
}

} // namespace RosterDrafts

/*
 * Drafts a roster for a range of days and turns the draft into field changes. plan() goes through
 * days, activities, shifts and seats in turn and gives each seat the best candidate at that
 * moment; an earlier pick is never revised. It writes nothing: filled shifts go to entries and
 * unfilled seats to gaps. draftFields() then makes the changes that replace a previous draft.
 */
#include "roster/roster_autoplan.h"

#include "model/activity.h"
#include "model/base.h"
#include "model/day_status.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/roles.h"
#include "model/roster.h"
#include "roster/roster_planner.h"
#include "roster/roster_rules.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

struct AutoplanSeat {
    TeamSlot slot;
    QList<UserRole> roles;
};

// One matching role is enough. A seat with no roles fits nobody and ends up as a gap.
bool autoplanFits(const Person& person, const QList<UserRole>& roles)
{
    for (UserRole role : roles)
        if (person.hasRole(role)) return true;
    return false;
}

} // namespace

namespace RosterAutoPlan {

AutoRosterPlan plan(const RecordLookup& lookup, const QString& from, const QString& to,
                    const std::optional<QStringList>& baseIds)
{
    AutoRosterPlan out;
    const QDate first = QDate::fromString(from, Qt::ISODate);
    const QDate last = QDate::fromString(to, Qt::ISODate);
    if (!first.isValid() || !last.isValid() || last < first) return out;

    QList<Activity> activities;
    for (const Base& base : Lookups::bases(lookup)) {
        // No list means all bases, whereas an empty list means none.
        if (baseIds && !baseIds->contains(base.id())) continue;
        activities += Lookups::activities(lookup, {.baseId = base.id()});
    }
    const QList<Person> people = Lookups::people(lookup);
    // Planned duty days, as the rules count them: "<person>|<day>".
    QSet<QString> planned;
    // Counts only the picks of this run; duties already in the roster do not weigh on the share.
    QHash<QString, int> share;

    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const QString iso = day.toString(Qt::ISODate);
        // Holds everyone on a roster that day and then each new pick, so a person gets at most one
        // new seat a day, across all activities and shifts.
        QSet<QString> busy;
        for (const Roster& roster : Lookups::rostersOn(lookup, iso))
            for (const QString& id : roster.people()) busy.insert(id);
        const std::optional<DayStatus> status = DayStatusLookups::dayStatus(lookup, iso);

        for (const Activity& activity : activities) {
            for (Shift shift : activity.shifts()) {
                const std::optional<Roster> existing = Lookups::roster(lookup, activity.id(), iso, shift);
                // What is already in the roster stays.
                if (existing && !existing->people().isEmpty()) continue;
                QStringList chosen;
                JsonObject team;
                for (TeamSlot slot : teamSlotsOf(activity.crewRoles())) {
                    if (slot == TeamSlot::other) continue;
                    const QList<UserRole> roles = userRoles(slot);
                    QList<Person> candidates;
                    for (const Person& p : people) {
                        if (!autoplanFits(p, roles) || busy.contains(p.id()) || chosen.contains(p.id())) continue;
                        // Any status the person has for the day rules them out, whatever it is.
                        if (status && !status->isDeleted() && status->of(p.id())) continue;
                        const OperationalPrefs prefs(p);
                        // A must-off day excludes the person, while a prefer-off day only moves
                        // them back in the sort below.
                        if (prefs.mustOff().contains(iso)) continue;
                        candidates.append(p);
                    }
                    // A fair share: fewest planned days first, then those who did not ask to be off.
                    std::stable_sort(candidates.begin(), candidates.end(), [&](const Person& a, const Person& b) {
                        // With 2 planned days against 3, the first person leads even if they
                        // prefer to be off; the wish decides only between equal counts. Further
                        // ties keep the order of the people list.
                        const int sa = share.value(a.id()), sb = share.value(b.id());
                        if (sa != sb) return sa < sb;
                        return !OperationalPrefs(a).preferOff().contains(iso) && OperationalPrefs(b).preferOff().contains(iso);
                    });
                    std::optional<QString> pick;
                    for (const Person& c : candidates) {
                        // The rules are tried as if the candidate already worked this day,
                        // together with the run's earlier picks, which the store does not know.
                        // Breaks of other people do not count against the candidate.
                        QSet<QString> extra = planned;
                        extra.insert(c.id() + u'|' + iso);
                        bool breaks = false;
                        for (const RuleBreak& b : RosterRuleLookups::ruleBreaks(lookup, iso, iso, extra))
                            if (b.personId == c.id()) breaks = true;
                        if (breaks) continue;
                        pick = c.id();
                        break;
                    }
                    if (!pick) {
                        out.gaps.append(iso + QStringLiteral(" · ") + activity.displayName() + QStringLiteral(" · ") +
                                        label(shift).toLower() + QStringLiteral(" shift · ") + label(slot));
                        // The remaining seats are still tried, so a shift can be stored partly
                        // filled.
                        continue;
                    }
                    chosen.append(*pick);
                    team[key(slot).toStdString()] = toJson(*pick);
                    // The pick has to enter busy, planned and share before the next seat, or the
                    // person could be seated twice, escape the rules or look less loaded than they
                    // are.
                    busy.insert(*pick);
                    planned.insert(*pick + u'|' + iso);
                    share[*pick] += 1;
                }
                if (chosen.isEmpty()) continue;
                JsonArray list;
                for (const QString& id : chosen) list.push_back(toJson(id));
                JsonObject value;
                value["people"] = std::move(list);
                value["team"] = std::move(team);
                // The phone goes to the person in the first seat that could be filled, in the
                // order of teamSlotsOf.
                value["phone"] = toJson(chosen.first());
                out.entries.insert(RosterDraft::entryKey(activity.id(), iso, shift), Json(std::move(value)));
            }
        }
    }
    return out;
}

FieldChanges draftFields(const AutoRosterPlan& plan, const QString& from, const QString& to, const SyncRecord* previous)
{
    FieldChanges changes;
    changes.set(QStringLiteral("from"), from);
    changes.set(QStringLiteral("to"), to);
    JsonArray gaps;
    for (const QString& g : plan.gaps) gaps.push_back(toJson(g));
    changes.set(QStringLiteral("gaps"), Json(std::move(gaps)));
    // Brings the draft record back if it had been deleted.
    changes.set(QStringLiteral("_deleted"), Json(false));
    // Entries only the previous draft had are cleared, or they would live on beside the new ones.
    // With A and B before and B and C now, A is cleared and B and C are set.
    if (previous)
        for (const auto& entry : previous->withPrefix(u"e.")) {
            // The prefix is put back so that the key can be compared with those from
            // RosterDraft::entryKey.
            const QString k = QStringLiteral("e.") + toQString(std::string_view(entry.key()));
            if (!plan.entries.contains(k)) changes.clear(k);
        }
    for (auto it = plan.entries.cbegin(); it != plan.entries.cend(); ++it) changes.set(it.key(), it.value());
    return changes;
}

} // namespace RosterAutoPlan

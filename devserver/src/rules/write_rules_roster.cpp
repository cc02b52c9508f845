// Write rules of the roster board: shifts, team rosters, events and labels, day states, the
// roster draft and the activities the roster is made of.

#include "rules/write_rule_areas.h"
#include "rules/write_rule_kit.h"

#include "line/booking.h"
#include "line/line_swap.h"
#include "model/activity.h"
#include "roster/roster_planner.h"
#include "travel/travel.h"

#include <QSet>

namespace DevServer {

namespace RosterWriteRulesDetail {

using namespace WriteRuleKit;

const char* const rosterEditText = "only people who may edit the roster may change it";

// Painting a line day plan feeds the day's roster of a line activity: its keys as they are, and
// the trips.
bool rosterLineFeed(const WriteRequest& w)
{
    static const QSet<QString> feedKeys{"baseId", "activityId", "date", "shift", "routeId", "lineTrips", "lineFeed"};
    if (!w.writer || !BookingRules::canPlan(*w.writer) || !w.patch.field(u"lineTrips") || removes(w)) return false;
    if (!onlyFields(w, [](const QString& key) { return feedKeys.contains(key) || key.startsWith(u'_'); })) return false;
    // A day's keys never move.
    for (const char* key : {"baseId", "activityId", "date", "shift"})
        if (w.stored && w.patch.field(QLatin1String(key)) && w.stored->str(key) != w.merged.str(key)) return false;
    const QString activity = w.merged.str("activityId").value_or(QString());
    for (const Activity& a : LineHelicopterLookups::lineActivities(w.lookup))
        if (a.id() == activity) return true;
    return false;
}

QString rosterShiftRule(const WriteRequest& w)
{
    return managesBases(w) || rosterLineFeed(w) ? QString() : QString::fromLatin1(rosterEditText);
}

QString rosterBoardRule(const WriteRequest& w) { return managesBases(w) ? QString() : QString::fromLatin1(rosterEditText); }

// The travel desk sets where people stay ("s.<person>") and marks people travelling; the rest of
// a day's state is the roster's.
QString rosterDayStatusRule(const WriteRequest& w)
{
    if (managesBases(w)) return {};
    const QString refused = QStringLiteral("only people who may edit the roster may change day states");
    const bool travel = w.writer && PersonTravel::canManageTravel(*w.writer);
    const bool desk = w.writer && PersonTravel::isTravelDesk(*w.writer);
    for (const auto& entry : w.patch.fields()) {
        if (entry.key == u"date" || entry.key.startsWith(u"s.")) {
            if (!travel) return refused;
            continue;
        }
        const bool travelling = entry.value.v.is_null() || entry.value.v == Json("travelling");
        const std::optional<QString> was = w.stored ? w.stored->str(entry.key) : std::nullopt;
        if (!desk || !entry.key.startsWith(u"p.") || !travelling || (was && *was != u"travelling")) return refused;
    }
    return {};
}

QString rosterActivityRule(const WriteRequest& w)
{
    if (!managesBases(w)) return QStringLiteral("only those who manage the bases may change activities");
    return folderRefusal(w);
}

} // namespace RosterWriteRulesDetail

void addRosterWriteRules(WriteRules& rules)
{
    using namespace RosterWriteRulesDetail;
    rules.add(QStringLiteral("roster"), rosterShiftRule);
    for (const char* type : {"teamRoster", "rosterEvent", "rosterLabel"}) rules.add(QString::fromLatin1(type), rosterBoardRule);
    rules.add(QStringLiteral("dayStatus"), rosterDayStatusRule);
    rules.add(QStringLiteral("rosterDraft"), [](const WriteRequest& w) {
        return RosterDraftRules::canReview(w.writer) ? QString() : QStringLiteral("only people managers may change the roster draft");
    });
    rules.add(Activity::recordType, rosterActivityRule);
}

} // namespace DevServer

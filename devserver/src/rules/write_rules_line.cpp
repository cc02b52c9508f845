// Write rules of the line services: line flights (the booking service's counters, the
// check-in desk's fields, the planners' rest), terminals and preset routes.

#include "rules/write_rule_areas.h"
#include "rules/write_rule_kit.h"

#include "duty/duty_rules.h"
#include "duty/preset_route.h"
#include "line/booking.h"
#include "line/line_terminal.h"

#include <QSet>

namespace DevServer {

namespace LineWriteRulesDetail {

using namespace WriteRuleKit;

// The booking service keeps the counters and passenger lists; the check-in desk its own
// fields; the rest of a line flight is the planners'.
QString lineLineFlightRule(const WriteRequest& w)
{
    static const QSet<QString> bookingOnly{
        "bookedAdults", "bookedChildren", "bookedInfants", "paxMassKg",  "bookedUpdatedAt", "legSeats",
        "seatsFlag",    "seatsHeli",      "timetableValues", "baseId",   "expectedPax",     "terminalPax",
        "cancelReason", "cancelledBy",    "cancelledAt",   "cancelMailSentAt", "cancelMailCount"};
    static const QSet<QString> deskFields{"cargo", "bagHold", "terminalClosedAt", "terminalClosedBy", "legHeli"};
    const bool plans = w.writer && BookingRules::canPlan(*w.writer);
    for (const auto& entry : w.patch.fields()) {
        const QString& key = entry.key;
        if (bookingOnly.contains(key)) return "only the booking service may change " + quoted(key);
        if (deskFields.contains(key)) {
            if (!w.writer || !PersonTerminal::canWorkTerminal(*w.writer)) return "only the check-in desk may change " + quoted(key);
            continue;
        }
        if (!plans) return QStringLiteral("only those who plan the line may change line flights");
        if (key.startsWith(u"decisionHandled.")) {
            const auto* mark = entry.value.v.if_object();
            const Json* by = mark ? mark->if_contains("by") : nullptr;
            if (by && (!by->is_string() || toQString(by->as_string()) != w.writerId))
                return quoted(key) + " must name the signed-in user";
        } else if (key == u"_deleted" && entry.value.v == Json(true) && w.stored && LineFlight(*w.stored).hasBookings()) {
            // The device's counters may be stale; the stored ones are the booking service's.
            return QStringLiteral("a line flight with bookings cannot be removed: cancel it instead");
        }
    }
    return {};
}

} // namespace LineWriteRulesDetail

void addLineWriteRules(WriteRules& rules)
{
    using namespace LineWriteRulesDetail;
    rules.add(LineFlight::recordType, lineLineFlightRule);
    rules.add(LineTerminal::recordType, [](const WriteRequest& w) {
        return managesBases(w) ? QString() : QStringLiteral("only those who manage the bases may change terminals");
    });
    // Routes, sectors and trips are planned by the crews and those who edit the roster.
    rules.add(PresetRoute::recordType, [](const WriteRequest& w) {
        return w.writer && DutyRules::canWrite(*w.writer)
                   ? QString()
                   : QStringLiteral("only the crews and those who edit the roster may change preset routes");
    });
}

} // namespace DevServer

#pragma once

// Asking the company server for an automatic roster: which days and bases, the call, and the
// synchronisation that brings the draft in. The review of the draft is the board's.

#include "util/dates.h"
#include "util/json.h"

#include <QDate>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ApiClient;
class QWidget;
class Repo;

// What planning needs of the application: its store, the server client of the sign-in (none
// while nobody is signed in) and one synchronisation run.
struct RosterPlanServices {
    Repo* repo = nullptr;
    std::shared_ptr<ApiClient> client;
    std::function<QCoro::Task<>()> syncNow;

    // The services of the widget's application scope.
    static RosterPlanServices of(const QWidget* widget);
};

namespace RosterDraftUi {

// Longest wait for the planner's answer.
inline constexpr std::int64_t planWaitMillis = 120'000;

// POST /api/roster/plan; baseIds is left out when none is given.
QCoro::Task<JsonObject> requestPlan(std::shared_ptr<ApiClient> client, QString from, QString to,
                                    std::optional<QStringList> baseIds);

// The range the picker opens on: the whole month after today's.
std::pair<QDate, QDate> initialRange(QDate today);

// A range of days, none when dismissed. The dialog is "roster-range-picker".
QCoro::Task<std::optional<std::pair<QDate, QDate>>> pickRange(QWidget* context, QString help, QString confirm,
                                                              QDate first, QDate last, QDate from, QDate to);

// The whole exchange: range, bases, the call and the synchronisation; true when the server planned.
QCoro::Task<bool> planRoster(QWidget* context, RosterPlanServices services, QDate today = localNow().date());

// "<entries> shifts planned", with ", <gaps> positions could not be filled" when gaps > 0.
QString plannedText(const JsonObject& reply);

} // namespace RosterDraftUi

#pragma once

// What a planner does with a line flight as a whole: moving or cancelling its passengers (with
// an extra flight for an overbooking), cancelling the flight, and the e-mails to the passengers
// the server drafts and sends. The passengers' dialog is resolve_dialog, the panel of seats and
// these actions in the flight detail flight_actions_panel, and the banner of coming flights
// whose seats no longer fit their bookings swap_issues_banner.

#include "line/booking.h"
#include "util/json.h"

#include <QCoroTask>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class QLineEdit;
class QWidget;
class Repo;

namespace FlightResolve {

// "–" for none; else local "05/03/2024 07:05".
QString when(const std::optional<QDateTime>& time);

// A reason among the notice reasons, which fills the text, and the text itself.
QWidget* reasonPicker(QLineEdit* text);
// The trimmed reason; none when the planner went back.
QCoro::Task<std::optional<QString>> askReason(QWidget* context, QString initial);

// How the office and the check-in desk ask before cancelling a line flight.
struct CancelFlightAsk {
    QString key;
    // What follows "<route>, <n> booked. " for the passengers.
    QString consequence;
    // A choice among the notice reasons above the text (the office); else a plain text field.
    bool reasonChoice = false;
    QString reason;
};
// "Cancel this flight?" with the route, the number booked and the reason, "Keep the flight" or
// "Cancel the flight"; the reason trimmed once the person cancels it, none otherwise.
QCoro::Task<std::optional<QString>> askCancelFlight(QWidget* context, LineFlight flight, CancelFlightAsk ask);

// One choice among options; the disabled ones are shown but cannot be chosen.
struct Option {
    QString key;
    QString text;
    bool enabled = true;
};
QCoro::Task<std::optional<QString>> choose(QWidget* context, QString name, QString title, QList<Option> options,
                                           QString emptyText = {});

using DraftLoader = std::function<QCoro::Task<JsonObject>()>;
using MailSender = std::function<QCoro::Task<JsonObject>(QString subject, QString text)>;
// What a mail preview says where the screens differ, and the first part of its control keys.
struct MailPreviewTexts {
    QString title;
    QString noRecipients = QStringLiteral("No passenger with an e-mail is affected.");
    QString key = QStringLiteral("notice-mail");
};
// The server's draft, edited and confirmed, then sent; reports how many went out. True once
// the server took the e-mail.
QCoro::Task<bool> mailPreview(QWidget* context, DraftLoader loader, MailSender sender, MailPreviewTexts texts);

// Whether the passenger is on board over leg i of a flight with that many legs.
bool flies(const ManifestPax& passenger, int leg, int legCount);

QCoro::Task<> showResolveSheet(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client, LineFlight flight,
                               QSet<int> legs = {}, QString reason = {});
QCoro::Task<> cancelLineFlightFlow(QWidget* context, std::shared_ptr<ApiClient> client, LineFlight flight, QString reason = {});
QCoro::Task<> mailCancelledFlight(QWidget* context, std::shared_ptr<ApiClient> client, LineFlight flight);

} // namespace FlightResolve

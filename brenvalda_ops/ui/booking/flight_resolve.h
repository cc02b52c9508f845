#pragma once

// What a planner does with a line flight as a whole: moving or cancelling its passengers (with
// an extra flight for an overbooking), cancelling the flight, and the e-mails to the passengers
// the server drafts and sends; the panel of seats and these actions in the flight detail, and
// the banner of coming flights whose seats no longer fit their bookings.

#include "line/booking.h"
#include "util/json.h"

#include <QCoroTask>
#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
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
// The server's draft, edited and confirmed, then sent; reports how many went out.
QCoro::Task<> mailPreview(QWidget* context, DraftLoader loader, MailSender sender, QString title);

// Whether the passenger is on board over leg i of a flight with that many legs.
bool flies(const ManifestPax& passenger, int leg, int legCount);

QCoro::Task<> showResolveSheet(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client, LineFlight flight,
                               QSet<int> legs = {}, QString reason = {});
QCoro::Task<> cancelLineFlightFlow(QWidget* context, std::shared_ptr<ApiClient> client, LineFlight flight, QString reason = {});
QCoro::Task<> mailCancelledFlight(QWidget* context, std::shared_ptr<ApiClient> client, LineFlight flight);

} // namespace FlightResolve

// The passengers of one flight as the server sent them, to move or cancel.
class ResolveDialog : public QDialog {
    Q_OBJECT
public:
    ResolveDialog(QWidget* context, Repo& repo, std::shared_ptr<ApiClient> client, LineFlight flight, QList<ManifestPax> passengers,
                  QSet<QString> picked, QString reason);
    ~ResolveDialog() override;

    const QStringList& picked() const { return picked_; }
    bool busy() const { return busy_; }
    void toggle(const ManifestPax& passenger, bool ticked);
    int seatsPicked() const;
    QCoro::Task<> run(QString action, QString reason = {}, std::optional<QString> toFlightId = std::nullopt);
    QCoro::Task<> moveTo();
    QCoro::Task<> extraFlight();
    QCoro::Task<> cancelSelected();

    // While the server works on a move or cancellation the dialog stays: the mail step needs it.
    void reject() override;

private:
    void redraw();

    Repo& repo_;
    std::shared_ptr<ApiClient> client_;
    LineFlight flight_;
    QList<ManifestPax> passengers_;
    QPointer<QWidget> context_;
    QStringList picked_;
    QString reason_;
    bool busy_ = false;
    QVBoxLayout* rows_ = nullptr;
    QList<QWidget*> controls_;
    QPushButton* move_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "HELICOPTER AND SEATS" of the flight detail, for planners; no room for anybody else.
class FlightActionsPanel : public QFrame {
    Q_OBJECT
public:
    FlightActionsPanel(Repo& repo, std::shared_ptr<ApiClient> client, const LineFlight& flight, QWidget* parent = nullptr);
    bool offered() const { return offered_; }

private:
    bool offered_ = false;
};

// Coming flights whose seats no longer fit their bookings; a row opens its flight.
class SwapIssuesBanner : public QFrame {
    Q_OBJECT
public:
    SwapIssuesBanner(const Repo& repo, std::function<void(const LineFlight&)> onOpen, QWidget* parent = nullptr);
    bool offered() const { return offered_; }

private:
    bool offered_ = false;
};

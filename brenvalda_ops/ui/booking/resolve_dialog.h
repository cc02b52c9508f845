#pragma once

// Moving or cancelling the passengers of a line flight (with an extra flight for an
// overbooking), then the e-mail to them.

#include "line/booking.h"
#include "services/life_guard.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class ApiClient;
class QPushButton;
class QVBoxLayout;
class Repo;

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
    LifeGuard life_;
};

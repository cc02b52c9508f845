#pragma once

// One trip with everything that belongs to it: who travels, route, dates and facts, files,
// the company's answer, the bookings, the costs and the viewer's actions. Rebuilt on every
// change of the store.

#include <QCoro/QCoroTask>

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class Repo;
class RepoBuilder;
class Trip;
struct PaycheckCost;

class TripView : public QWidget {
    Q_OBJECT
public:
    TripView(Repo& repo, QString tripId, std::function<void()> onRemoved = {}, QWidget* parent = nullptr);
    QString tripId() const { return tripId_; }
    RepoBuilder* builder() const { return builder_; }

    // The viewer's actions, as the buttons run them.
    QCoro::Task<> accept();
    QCoro::Task<> deny();
    QCoro::Task<> removeOrWithdraw();
    void edit();
    void addBooking(int means);
    QCoro::Task<> editCost(std::optional<PaycheckCost> cost);
    QCoro::Task<> editAllowance();

private:
    struct TripFacts;
    QWidget* build();
    QWidget* tripCard(const TripFacts& f);
    QWidget* tripFacts(const Trip& trip);
    QWidget* tripProposalCard(const TripFacts& f);
    QWidget* tripDeniedCard(const TripFacts& f);
    QWidget* tripDecisionRow();
    QWidget* tripBookingsCard(const TripFacts& f);
    QWidget* tripEditRow(bool manager);
    QWidget* tripFooter(const TripFacts& f);
    QWidget* costsCard(const Trip& trip, bool manager);
    QCoro::Task<> addFile();
    QCoro::Task<> removeFile(QString blob, QString name);
    QCoro::Task<> removeBooking(QString bookingId, QString title);

    Repo& repo_;
    QString tripId_;
    std::function<void()> onRemoved_;
    RepoBuilder* builder_;
};

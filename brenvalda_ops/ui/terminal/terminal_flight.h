#pragma once

// The check-in page of one line flight: the manifest from the booking service, the passengers
// with their check-in, the helicopter and seats of the leg in view, the load with the cargo and
// the closing of the check-in, and the cancellation. Passenger changes go to the server and the
// manifest is fetched again after each; the helicopter of a leg, the cargo, the bag hold and the
// closing are fields of the flight record.

#include "line/terminal_desk.h"
#include "services/life_guard.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class QToolButton;
class QVBoxLayout;
class RebuildGate;
class Repo;
class Session;

class TerminalFlight : public QWidget {
    Q_OBJECT
public:
    enum class Fetch { none, pending, failed, done };

    TerminalFlight(Repo& repo, Session* session, const LineFlight& flight, QWidget* parent = nullptr);
    ~TerminalFlight() override;

    QString flightId() const { return flightId_; }
    Fetch fetchState() const { return fetch_; }
    const QList<ManifestPax>& manifest() const { return manifest_; }
    int currentLeg() const { return leg_; }
    const std::optional<QString>& preview() const { return preview_; }
    // The seat plan of the leg in view, as the page shows it.
    std::optional<PaxSeatPlan> plan() const;

    void reload();
    // Sends one change set of a passenger; fetches the manifest again on success.
    QCoro::Task<bool> set(ManifestPax passenger, JsonObject changes);
    void selectLeg(int leg);
    void previewHelicopter(const std::optional<QString>& helicopterId);
    void switchHelicopter(bool allLegs);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void draw();
    void scheduleDraw();
    void onStore();
    std::shared_ptr<ApiClient> client() const;
    // Says so when the server could not take a change of the passenger.
    bool changeable(const ManifestPax& passenger);
    QWidget* passengersPanel(const LineFlight& flight, const QList<LineStopTime>& stops, const std::optional<PaxSeatPlan>& plan,
                             const std::optional<MbDefinition>& definition);
    QWidget* paxRow(const ManifestPax& p, const QList<LineStopTime>& stops, const std::optional<PaxSeatPlan>& plan,
                    const std::optional<MbDefinition>& definition);
    QWidget* legacyPanel(const LineFlight& flight, int legs);
    QWidget* heliHeader(const LineFlight& flight, int legs);
    QWidget* heliLine(const LineFlight& flight, const std::optional<QString>& id, const QColor& colour, const QString& name,
                      const QString& prefix);
    QToolButton* heliPick(const LineFlight& flight, const std::optional<QString>& current, const std::function<bool(const QString&)>& inMx);
    QWidget* loadsheetHeliWarning(const LineFlight& flight, const std::optional<QString>& current);
    QWidget* heliPreview(const LineFlight& flight, int legs, bool inMaintenance);
    // One chip per leg of the line, the leg shown checked.
    QWidget* legChips(const QList<LineStopTime>& stops, int legs);
    QWidget* seatsPanel(const LineFlight& flight, const QList<LineStopTime>& stops, int legs, const std::optional<PaxSeatPlan>& plan,
                        const std::optional<MbDefinition>& definition);
    QWidget* loadPanel(const LineFlight& flight, const QList<LineStopTime>& stops);
    QWidget* bagHoldRow(const LineFlight& flight);
    QWidget* cargoRow(const CargoItem& item, const QList<LineStopTime>& stops);
    QWidget* checkInCloseRow(const LineFlight& flight);
    QWidget* cancelBlock(const LineFlight& flight);
    QCoro::Task<> present(ManifestPax passenger);
    QCoro::Task<> edit(ManifestPax passenger, QList<LineStopTime> stops);
    QCoro::Task<> addWalkIn();
    QCoro::Task<> removeWalkIn(ManifestPax passenger);
    QCoro::Task<> pickSeat(QString stationId);
    QCoro::Task<> dragSeat(QString from, QString to);
    QCoro::Task<> warnExit(ManifestPax passenger, QString stationId);
    QCoro::Task<> addCargo(QList<LineStopTime> stops);
    QCoro::Task<> removeCargo(CargoItem item);
    QCoro::Task<> cancelFlight();
    QCoro::Task<> mailPassengers();

    Repo& repo_;
    Session* session_;
    QString flightId_;
    std::optional<QString> bookedUpdatedAt_;
    Fetch fetch_ = Fetch::none;
    QList<ManifestPax> manifest_;
    QString error_;
    int generation_ = 0;
    int leg_ = 0;
    std::optional<QString> preview_;
    bool started_ = false;
    RebuildGate* gate_ = nullptr;
    std::optional<bool> builtWide_;
    QVBoxLayout* layout_ = nullptr;
    QPointer<QWidget> body_;
    LifeGuard life_;
};

#pragma once

#include "line/booking.h"
#include "services/life_guard.h"
#include "ui/booking/booking_format.h"

#include <QWidget>

#include <memory>
#include <optional>

struct DisplayTheme;
class Repo;
class Session;

// One line flight with its manifest. The manifest is fetched when the detail opens, when the
// flight's bookings change and on "Reload"; it is never stored on the device.
class FlightDetail : public QWidget {
    Q_OBJECT
public:
    enum class Fetch { none, pending, failed, done };

    FlightDetail(Repo& repo, Session* session, const LineFlight& flight, QWidget* parent = nullptr);
    ~FlightDetail() override;
    QString flightId() const { return flightId_; }
    // The flight as the store now has it; fetches again when its bookings changed.
    void setFlight(const LineFlight& flight);
    void reload();
    Fetch fetchState() const { return fetch_; }
    const BookingManifest& manifest() const { return manifest_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void draw();
    QWidget* flightPanel(const LineFlight& flight);
    QWidget* planPanel(const LineFlight& flight, bool canPlan);
    QWidget* passengersPanel();
    void addStaffBookingRows(BookingPanel* panel, const LineFlight& f);
    void addPassengerTotal(BookingPanel* panel, const DisplayTheme& theme, double total);
    QWidget* passengerRow(const ManifestPax& pax, bool canRemove);
    void checkIn(const QString& passengerId, bool ticked);

    Repo& repo_;
    Session* session_;
    QString flightId_;
    std::optional<QString> bookedUpdatedAt_;
    Fetch fetch_ = Fetch::none;
    // The flight was made on this device and the server had not numbered it yet when its list
    // was asked for.
    bool unsent_ = false;
    BookingManifest manifest_;
    QString error_;
    int generation_ = 0;
    bool twoColumns_ = false;
    bool shown_ = false;
    QWidget* body_ = nullptr;
    LifeGuard life_;
};

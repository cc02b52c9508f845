#pragma once

// The booking tab of the line screen: the line flights on a month calendar, the flights of the
// chosen day as tiles, and the detail of one flight with its passenger manifest as the server
// holds it; a switch turns the tab into the passenger view of the flights on sale.

#include "line/booking.h"
#include "ui/booking/booking_flight_list.h"
#include "ui/booking/flight_detail.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class RebuildGate;
class Repo;
class Session;

class BookingScreen : public QWidget {
    Q_OBJECT
public:
    explicit BookingScreen(Repo& repo, Session* session = nullptr, QWidget* parent = nullptr);

    bool passengerView() const { return passengerView_; }
    void toggle();
    void open(const LineFlight& flight);
    bool wide() const;
    BookingFlightList* list() const { return list_; }
    FlightDetail* detail() const { return detail_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void replaceContent(QWidget* next);
    QWidget* flightPage();
    QWidget* listBody(bool isWide);
    void showWideDetail(const std::optional<LineFlight>& shown);
    void scheduleRefresh();

    Repo& repo_;
    Session* session_;
    bool passengerView_ = false;
    // Store changes redraw once the person lets go of what they press or open.
    RebuildGate* gate_ = nullptr;
    std::optional<bool> builtWide_;
    std::optional<QString> selected_;
    // Narrow layout: the flight open on its own page.
    std::optional<QString> pageFlight_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    QPointer<BookingFlightList> list_;
    QPointer<FlightDetail> detail_;
};

#pragma once

// The booking tab of the line screen: the line flights on a month calendar, the flights of the
// chosen day as tiles, and the detail of one flight with its passenger manifest as the server
// holds it; a switch turns the tab into the passenger view of the flights on sale.

#include "line/booking.h"
#include "ui/booking/booking_format.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

struct DisplayTheme;
class ApiClient;
class QHBoxLayout;
class QStackedLayout;
class QVBoxLayout;
class RebuildGate;
class Repo;
class Session;
class StandardMassesCard;

// Where a screen of the tab finds the server: the given session, else the window's services.
std::shared_ptr<ApiClient> bookingClient(const QWidget* where, Session* session);

// Booked against offered seats, as a ring.
class BookingSeatGauge : public QWidget {
    Q_OBJECT
public:
    BookingSeatGauge(int booked, int seats, QWidget* parent = nullptr);
    bool full() const { return seats_ >= 1 && booked_ >= seats_; }
    QSize sizeHint() const override { return {46, 46}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int booked_;
    int seats_;
};

// The calendar and the day's flights; keeps the chosen day while it lives.
class BookingFlightList : public QWidget {
    Q_OBJECT
public:
    BookingFlightList(Repo& repo, std::function<void(const LineFlight&)> onOpen, std::function<void()> onPassengerView,
                      QWidget* parent = nullptr, Session* session = nullptr);
    // Draws the given flights (by departure), highlighting one.
    void show(const QList<LineFlight>& flights, const std::optional<QString>& highlight);
    void pick(const QDate& day);
    void go(int months);
    QDate day() const { return day_; }
    QDate month() const { return month_; }
    StandardMassesCard* masses() const { return masses_; }
    class TimetableCard* timetable() const { return timetable_; }
    class LinePricingCard* pricing() const { return pricing_; }

private:
    void redraw();
    QHBoxLayout* listHeader(const DisplayTheme& theme, bool canPlan, const QList<LineFlight>& ofDay);
    QWidget* flightTile(const DisplayTheme& theme, const LineFlight& f);
    void updateSettings(bool canPlan);
    QWidget* calendar(const QMap<QDate, QList<LineFlight>>& byDay);
    QHBoxLayout* calendarHeader();
    QWidget* dayCell(const DisplayTheme& theme, const QDate& date, const QList<LineFlight>& flights, const QDate& now);

    Repo& repo_;
    Session* session_ = nullptr;
    std::function<void(const LineFlight&)> onOpen_;
    std::function<void()> onPassengerView_;
    QList<LineFlight> flights_;
    std::optional<QString> highlight_;
    bool started_ = false;
    QDate day_;
    QDate month_;
    QVBoxLayout* dynamic_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* settings_ = nullptr;
    StandardMassesCard* masses_ = nullptr;
    class TimetableCard* timetable_ = nullptr;
    class LinePricingCard* pricing_ = nullptr;
};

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
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The flights on sale as the public website shows them.
class PassengerView : public QWidget {
    Q_OBJECT
public:
    PassengerView(Repo& repo, std::function<void()> switchBack, QWidget* parent = nullptr);
};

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

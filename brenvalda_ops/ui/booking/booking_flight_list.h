/*
 * Holds the calendar's state and the widgets drawn from it; the public calls that change the state
 * redraw at once.
 */
#pragma once

#include "line/booking.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

struct DisplayTheme;
class LinePricingCard;
class QHBoxLayout;
class QVBoxLayout;
class Repo;
class Session;
class StandardMassesCard;
class TimetableCard;

// The calendar and the day's flights; keeps the chosen day while it lives.
class BookingFlightList : public QWidget {
    Q_OBJECT
public:
    BookingFlightList(Repo& repo, std::function<void(const LineFlight&)> onOpen, std::function<void()> onPassengerView,
                      QWidget* parent = nullptr, Session* session = nullptr);
    // Draws the given flights (by departure), highlighting one.
    void show(const QList<LineFlight>& flights, const std::optional<QString>& highlight);
    void pick(const QDate& day);
    // Steps by the given number of months, backwards when negative.
    void go(int months);
    QDate day() const { return day_; }
    QDate month() const { return month_; }
    // Null until a redraw first finds that the signed-in person plans; the same goes for the next
    // two accessors.
    StandardMassesCard* masses() const { return masses_; }
    TimetableCard* timetable() const { return timetable_; }
    LinePricingCard* pricing() const { return pricing_; }

private:
    void redraw();
    QHBoxLayout* listHeader(const DisplayTheme& theme, bool canPlan, const QList<LineFlight>& ofDay);
    QWidget* flightTile(const DisplayTheme& theme, const LineFlight& f);
    void updateSettings(bool canPlan);
    QWidget* calendar(const QMap<QDate, QList<LineFlight>>& byDay);
    QHBoxLayout* calendarHeader();
    QWidget* dayCell(const DisplayTheme& theme, const QDate& date, const QList<LineFlight>& flights, const QDate& now);

    Repo& repo_;
    // May be null; bookingClient then turns to the window's services.
    Session* session_ = nullptr;
    std::function<void(const LineFlight&)> onOpen_;
    std::function<void()> onPassengerView_;
    // A copy, so that pick and go can redraw without asking the owner for the flights again.
    QList<LineFlight> flights_;
    std::optional<QString> highlight_;
    // Set by the first show, which alone chooses the starting day.
    bool started_ = false;
    QDate day_;
    // The 1st of the month on view, independent of day_ once go has turned the page.
    QDate month_;
    QVBoxLayout* dynamic_ = nullptr;
    QWidget* content_ = nullptr;
    // Lives beside content_, not in it, and so outlasts a redraw.
    QWidget* settings_ = nullptr;
    StandardMassesCard* masses_ = nullptr;
    TimetableCard* timetable_ = nullptr;
    LinePricingCard* pricing_ = nullptr;
};

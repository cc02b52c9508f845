#pragma once

// One activity's shift on one day, changed by hand: who is on it, their slot or roles and own
// hours, the base phone, the guests, the helicopter (with its changes during the shift,
// roster_helicopter_row) and the route (roster_route_row). Every write goes to the shift's
// roster record with its key fields first.

#include "model/activity.h"
#include "model/field_changes.h"
#include "model/shift.h"

#include "ui/widgets/card_frame.h"
#include <QString>

#include <QCoroTask>

#include <optional>

class Person;
class Repo;
class Roster;
struct RosterGuest;
class QVBoxLayout;

class RosterDayCard : public CardFrame {
    Q_OBJECT
public:
    RosterDayCard(Repo& repo, QString activityId, QString date, Shift shift, QWidget* parent = nullptr);

    QString rosterId() const;

private:
    void build();
    void addHeading(QVBoxLayout* v, const Activity& activity);
    QWidget* personLine(const Roster& roster, const Person& p, const std::optional<QString>& phoneHolder);
    QWidget* guestLine(const RosterGuest& g);
    QCoro::Task<> add();
    QCoro::Task<> editTime(QString personId);
    QCoro::Task<> removePerson(QString personId);
    QCoro::Task<> removeGuest(QString guestId, QString name);
    void patch(const FieldChanges& changes);

    Repo& repo_;
    QString activityId_;
    QString date_;
    Shift shift_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};

// The day card of a shift and the extra duties of its day, in one window that follows the
// store; opened from a shift cell of the board.
QWidget* openRosterDay(QWidget* from, Repo& repo, const QString& activityId, const QString& date, Shift shift);

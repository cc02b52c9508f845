#pragma once

// One day of a paycheck month: the services (planned and added by hand), the per-diem, the
// company's pay of the day, the trips, the costs with their receipts and the notes.

#include "personnel/paycheck.h"

#include <QWidget>

#include <functional>

class Repo;
class BuiltPage;

class PaycheckDayScreen : public QWidget {
    Q_OBJECT
public:
    PaycheckDayScreen(Repo& repo, const QString& userId, const QString& date, QWidget* parent = nullptr);
    QString date() const { return date_; }

private:
    struct DayFacts;
    QWidget* build(BuiltPage* page);
    void addDayStepActions(BuiltPage* page);
    QWidget* dayLockLine(const DayFacts& f);
    QWidget* dayServicesCard(const DayFacts& f);
    QWidget* dayServiceChips(const DayFacts& f);
    QWidget* dayPayCard(const DayFacts& f);
    QWidget* dayDrivingCard(const DayFacts& f);
    QWidget* dayTripRow(const DayFacts& f, const PaycheckTrip& trip);
    QWidget* dayCostsCard(const DayFacts& f);
    QWidget* dayNotesCard(const DayFacts& f);
    void step(int delta);
    void save(const PaycheckDay& day);

    Repo& repo_;
    QString userId_;
    QString date_;
    BuiltPage* page_;
};

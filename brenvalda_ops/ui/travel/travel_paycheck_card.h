#pragma once

// The travel desk's trips of one person and month on that person's paycheck: the allowances
// and one row per trip, each opening the trip's page. Nothing at all when there is no trip.

#include <QWidget>

class Repo;

class TravelPaycheckCard : public QWidget {
    Q_OBJECT
public:
    // month: yyyy-mm.
    TravelPaycheckCard(Repo& repo, const QString& userId, const QString& month, QWidget* parent = nullptr);
};

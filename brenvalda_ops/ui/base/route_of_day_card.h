#pragma once

// The card of the day's route where the crew sees it, from which one button writes the legs of
// the flight plan.

#include "ui/widgets/card_frame.h"
#include <QString>

class Repo;
class QVBoxLayout;

// The route of the day for a duty; shows nothing without one.
class RouteOfDayCard : public CardFrame {
    Q_OBJECT
public:
    RouteOfDayCard(Repo& repo, QString dutyId, QWidget* parent = nullptr);

private:
    void build();
    void addToFlightPlan();

    Repo& repo_;
    QString dutyId_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};

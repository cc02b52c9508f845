#pragma once

// The panel of seats and of the planner's actions on a line flight in the flight detail.

#include "line/booking.h"

#include <QFrame>

#include <memory>

class ApiClient;
class Repo;

// "HELICOPTER AND SEATS" of the flight detail, for planners; no room for anybody else.
class FlightActionsPanel : public QFrame {
    Q_OBJECT
public:
    FlightActionsPanel(Repo& repo, std::shared_ptr<ApiClient> client, const LineFlight& flight, QWidget* parent = nullptr);
    bool offered() const { return offered_; }

private:
    bool offered_ = false;
};

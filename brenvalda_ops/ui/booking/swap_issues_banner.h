#pragma once

// The banner of coming flights whose seats no longer fit their bookings.

#include "line/booking.h"

#include <QFrame>

#include <functional>

class Repo;

// Coming flights whose seats no longer fit their bookings; a row opens its flight.
class SwapIssuesBanner : public QFrame {
    Q_OBJECT
public:
    SwapIssuesBanner(const Repo& repo, std::function<void(const LineFlight&)> onOpen, QWidget* parent = nullptr);
    bool offered() const { return offered_; }

private:
    bool offered_ = false;
};

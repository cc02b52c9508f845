#pragma once

#include <QWidget>

class Repo;

// The body of the "Hangar" tab and page: the fleet view.
class HelicoptersAdminBody : public QWidget {
    Q_OBJECT
public:
    explicit HelicoptersAdminBody(Repo& repo, QWidget* parent = nullptr);

    // Where the fleet view stands ("admin-fleet-slot").
    QWidget* fleetSlot() const { return slot_; }

private:
    QWidget* slot_;
};

#pragma once

// The entry to the administration on narrow windows: "Admin" with its one tab "Hangar", whose
// body is the fleet view. On wide windows the shell opens the hangar body itself.

#include <QWidget>

class QTabBar;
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

class AdminScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminScreen(Repo& repo, QWidget* parent = nullptr);

    QTabBar* tabs() const { return tabs_; }

private:
    QTabBar* tabs_;
    class PageScaffold* scaffold_;
};

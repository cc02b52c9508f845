#pragma once

// The technicians' day board: one card per helicopter in service with its daily check, MEL
// state, open defects and daily release, and one per hangar aircraft.

#include <QDate>
#include <QWidget>

class Repo;
class MxScreen;

class MaintenanceScreen : public QWidget {
    Q_OBJECT
public:
    explicit MaintenanceScreen(Repo& repo, QWidget* parent = nullptr);
    // A technician is signed in and a helicopter in service has no done check today.
    static bool attention(const Repo& repo);
    MxScreen* screen() const { return screen_; }
    QString shownDate() const;

private:
    void shift(int days);
    MxScreen* screen_;
    QDate shown_;
};

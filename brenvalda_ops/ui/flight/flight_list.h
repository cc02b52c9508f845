#pragma once

// The flights of the signed-in user, newest first, one row each; a row opens the flight.

#include <QPointer>
#include <QTimer>
#include <QWidget>

class FlightRecorder;
class QVBoxLayout;
class Repo;

class MyFlightsScreen : public QWidget {
    Q_OBJECT
public:
    MyFlightsScreen(Repo& repo, FlightRecorder* recorder, QWidget* parent = nullptr);
    void rebuild();

private:
    Repo& repo_;
    QPointer<FlightRecorder> recorder_;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    QTimer rebuildSoon_;
};

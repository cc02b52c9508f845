#pragma once

// One recorded flight: its date and helicopter, who recorded it, its times and event tiles.
// Its recorder or a people manager corrects it here or deletes it; anyone else only reads.

#include "flight/flight_log.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class FlightRecorder;
class QVBoxLayout;
class Repo;

class FlightDetailScreen : public QWidget {
    Q_OBJECT
public:
    FlightDetailScreen(Repo& repo, FlightRecorder* recorder, QString flightLogId, QWidget* parent = nullptr);

    const QString& flightLogId() const { return id_; }
    // The signed-in person recorded the flight or manages people.
    static bool mayEdit(const Repo& repo, const FlightLog& log);
    void rebuild();

private:
    void deleteFlight();

    Repo& repo_;
    QPointer<FlightRecorder> recorder_;
    QString id_;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
    QTimer rebuildSoon_;
};

#pragma once

// The list row of one recorded flight: date and helicopter, block times, route, flight time,
// how many recordings make it, and marks for an open site question, an OFP leg and the sync
// state. A click opens the flight.

#include "flight/flight_log.h"

#include <QFrame>

#include <functional>

class Repo;

// The subtitle parts of a tile, joined by "  ·  ".
QString flightLogTileSubtitle(const Repo& repo, const FlightLog& log);
// Date, two blanks and the registration; "No helicopter" without a helicopter record.
QString flightLogTileTitle(const Repo& repo, const FlightLog& log);

class FlightLogTile : public QFrame {
    Q_OBJECT
public:
    FlightLogTile(const Repo& repo, const FlightLog& log, bool active, std::function<void(const QString&)> open,
                  QWidget* parent = nullptr);

    // "record" while the active recording runs, else "folder".
    const QString& leadingSymbol() const { return leading_; }
    // The trailing marks in order: "help", "description", "cloud_upload" or "cloud_done".
    const QStringList& marks() const { return marks_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString id_;
    QString leading_;
    QStringList marks_;
    std::function<void(const QString&)> open_;
};

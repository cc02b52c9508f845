#pragma once

// The page on which a planner changes one line flight: its route or end sites, departure,
// flight time, helicopter, seats, fares, sale status, crew flight plan and note; and removes a
// flight without bookings.

#include "line/booking.h"
#include "ui/widgets/page_scaffold.h"

#include <QDateTime>
#include <QString>

#include <QCoroTask>

#include <optional>

class QVBoxLayout;
class Repo;

class LineFlightEditor : public PageScaffold {
    Q_OBJECT
public:
    LineFlightEditor(Repo& repo, const LineFlight& flight, QWidget* parent = nullptr);

    // false when a check failed: its message is shown and nothing is written.
    bool save();
    QDateTime depart() const { return depart_; }
    void setDepart(const QDateTime& local) { depart_ = local; rebuild(); }

private:
    void rebuild();
    QWidget* routeSegments();
    QWidget* routeEnds(bool wide);
    QWidget* departureRow(bool wide);
    QWidget* helicopterRow(bool wide);
    QWidget* faresRow();
    QWidget* websiteStatusRow();
    QWidget* taskingField();
    QWidget* noteField();
    std::optional<LineRoute> route() const;
    QCoro::Task<> remove();
    void pickDate();
    void pickTime();

    Repo& repo_;
    LineFlight flight_;
    QDateTime depart_;
    int minutes_ = 30;
    std::optional<QString> fromSite_;
    std::optional<QString> toSite_;
    std::optional<QString> helicopterId_;
    std::optional<QString> taskingId_;
    LineFlightStatus status_ = LineFlightStatus::draft;
    QString routeId_;
    QString maxPax_;
    QString adult_;
    QString child_;
    QString infant_;
    QString note_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};

// Pushes the editor of the flight as a page over the one holding from.
void editLineFlight(QWidget* from, Repo& repo, const LineFlight& flight);

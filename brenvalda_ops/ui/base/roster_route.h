#pragma once

// The route of a shift where the crew sees it: the mark on a roster cell and the card of the
// day's route, from which one button writes the legs of the flight plan.

#include "duty/preset_route.h"
#include "model/duty.h"

#include <QFrame>
#include <QLabel>
#include <QString>

class Repo;
class QVBoxLayout;

// The route icon with the hint "Route: <name> (<label>)".
class RouteMark : public QLabel {
    Q_OBJECT
public:
    explicit RouteMark(const PresetRoute& route, QWidget* parent = nullptr);
    static QString tipOf(const PresetRoute& route);
};

namespace RosterRouteText {
// The points as "1.  LID 12  A" for landings and "      via B" for via points.
QStringList pointLines(const PresetRoute& route);
// "A → B" of the points' labels.
QString label(const PresetRoute& route);
} // namespace RosterRouteText

// The route of the day for a duty; shows nothing without one.
class RouteOfDayCard : public QFrame {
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

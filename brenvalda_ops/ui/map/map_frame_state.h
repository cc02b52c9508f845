#pragma once

// The operational map's framing: the first fit (once the map is laid out and the fleet
// answered: the page's own subject, else the region of the person's duty, else everything
// drawn), the fit to the region of a duty that begins, and the jump to the helicopter asked for
// or to the duty helicopter as it takes off. A camera move that goes first keeps the first fit
// away.

#include "model/geo_point.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class MapHost;
class MapView;
class Repo;

class MapFrameState : public QObject {
    Q_OBJECT

public:
    // The points of what a page shows (a replayed flight, a route), fitted up to maxZoom.
    struct Subject {
        QList<GeoPoint> points;
        double maxZoom = 10;
    };

    // focusHelicopterId is centred on as soon as its position is known; subject gives the
    // page's subject when it has one.
    MapFrameState(Repo& repo, MapHost& host, MapView& view, std::optional<QString> focusHelicopterId,
                  std::function<std::optional<Subject>()> subject, QObject* parent = nullptr);

    bool fitted() const { return fitted_; }
    // A camera move the user asked for went first: the first fit must not follow it.
    void skipFirstFit() { jumped_ = true; }
    // The map's first camera move is made elsewhere (a question's or a mission's start).
    void takeFirstMove();
    // A build with all it drew: the first fit when it is due, and the duty's region checked.
    void built(const QList<GeoPoint>& all, bool fleetPolled);
    // The fleet answered: the jumps to a helicopter, and the duty's region checked.
    void fleetAnswered();

private:
    void autoFocus();
    void checkDutyFrame();
    QList<GeoPoint> dutyFrame() const;
    std::optional<QString> currentDutyId() const;

    Repo& repo_;
    MapHost& host_;
    MapView& view_;
    std::function<std::optional<Subject>()> subject_;
    bool fitted_ = false;
    bool jumped_ = false;
    std::optional<QString> frameDutyId_;
    bool frameDutyKnown_ = false;
    std::optional<QString> pendingFocusId_;
    bool dutyHeliAirborne_ = false;
};

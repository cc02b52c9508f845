#pragma once

// The operational map's selection: the aircraft or base selected (drawn in full and marked) and
// its card at the foot of the map; the card of a flight planned for later, when one is
// selected, takes its place.

#include "model/geo_point.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

struct BasePlace;
struct Craft;
class GlassCard;
class MapHost;
class MapView;
class Repo;

class MapFocusState : public QObject {
    Q_OBJECT

public:
    // What the cards take from the other controllers of the map.
    struct Parts {
        // The card of the flight planned for later that is selected; nullptr without one.
        std::function<QWidget*(const QDateTime& now)> plannedCard;
        // The rows of an aircraft's tasking, below its card.
        std::function<QList<QWidget*>(const Craft& craft, QWidget* card)> taskingRows;
        // May move bases and place buildings.
        std::function<bool()> mayManage;
    };

    MapFocusState(Repo& repo, MapHost& host, MapView& view, Parts parts, QObject* parent = nullptr);

    const std::optional<QString>& id() const { return id_; }
    // Selects (the empty optional selects nothing) and rebuilds the map.
    void set(std::optional<QString> id);
    // Selects nothing, leaving the rebuild to the caller.
    void clear() { id_.reset(); }
    // Selected, and centred (zoom 9 at least) once the map is laid out.
    void focusOn(const GeoPoint& point, const QString& id);
    // An aircraft's tap: selected, and centred where it is drawn (its fix, else its base).
    void tapCraft(const Craft& craft);

    // Among the host's controls.
    void buildCard(const QDateTime& now, const std::optional<QString>& dutyHelicopterId);
    void placeCard();

private:
    GlassCard* craftCard(const Craft& craft, const QDateTime& now);
    GlassCard* baseCard(const BasePlace& place, const QDateTime& now, const std::optional<QString>& dutyHelicopterId);

    Repo& repo_;
    MapHost& host_;
    MapView& view_;
    Parts parts_;
    std::optional<QString> id_;
    QPointer<QWidget> card_;
};

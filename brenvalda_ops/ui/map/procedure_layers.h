#pragma once

// The flight procedures on the operational map: those of the helicopter type the map follows,
// for the phase shown (departures on the ground, arrivals in the air, unless a phase is
// chosen), drawn as sectors, legs and fixes; a tapped procedure opens its page. The list is
// worked out again only when the store or the type changes, and then the approach pictures
// are fetched for offline use.

#include "ui/widgets/map_layers.h"
#include "ui/procedures/procedure_map.h"
#include "util/json.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QDateTime;
class QWidget;
class Repo;

enum class ProcedureMode { automatic, departure, arrival };

class MapProcedureLayers : public QObject {
    Q_OBJECT
public:
    // The screen's own, made on first use; it goes with the screen.
    static MapProcedureLayers* of(QWidget* screen, Repo& repo);

    MapProcedureLayers(QWidget* screen, Repo& repo);

    ProcedureMode mode() const { return mode_; }
    void setMode(ProcedureMode mode) { mode_ = mode; }
    // Arrivals when chosen, or automatically while the flight recorder says airborne.
    ProcedureShow shown() const;
    // The procedures of the phase shown; the duty of the time given picks the automatic type.
    QList<Procedure> procedures(const QDateTime& now);
    QList<MapLayer> layers(double zoom, const QDateTime& now);
    // The same procedures for the 3D page, slimmed; worked out again only when the store, the
    // phase or the number of procedures changes.
    const std::optional<JsonObject>& procedures3d(const QDateTime& now);
    // Opens the procedure a 3D tap names; nothing when it is gone.
    void open(const QString& id);
    // Times the list was worked out anew.
    int refreshes() const { return refreshes_; }

private:
    void refresh(const QDateTime& now);
    bool airborne() const;

    QWidget* screen_;
    Repo& repo_;
    ProcedureMode mode_ = ProcedureMode::automatic;
    std::optional<std::pair<std::uint64_t, std::optional<QString>>> key_;
    // Shared with the markers drawn from it, so that a tap after a refresh still has its record.
    std::shared_ptr<const MapProcedureList> list_;
    int refreshes_ = 0;
    std::optional<QString> key3d_;
    std::optional<JsonObject> procedures3d_;
};

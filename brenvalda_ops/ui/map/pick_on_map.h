#pragma once

// Asking the user for one place on the map, and the "Pick on the map" button that does it.
// While a host (the shell) can show the operational map, the question goes to that map, which
// comes forward with a banner; without a host the full-screen place picker opens instead.

#include "model/geo_point.h"
#include "ui/mission/mission_map_host.h"
#include "ui/widgets/modal_result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QWidget;
class Repo;

// One question to the map; answered once, none when cancelled.
struct MapPickRequest {
    QString title;
    std::optional<GeoPoint> start;
    ModalResult<PickedPlace> answer;
};

class MapPick : public QObject {
    Q_OBJECT
public:
    // The questions of the store's windows.
    static MapPick& of(const Repo& store);

    // Hosts that can bring the map forward.
    int hosts() const { return hosts_; }
    bool hosted() const { return hosts_ > 0; }
    void addHost() { ++hosts_; }
    void removeHost() { hosts_ = std::max(0, hosts_ - 1); }

    // The pending question, or none.
    const std::shared_ptr<MapPickRequest>& request() const { return request_; }

    // Hosted: any pending question is answered with none, then this one waits for the map.
    // Not hosted: the location picker opens over the current page. None when cancelled.
    static QCoro::Task<std::optional<PickedPlace>> place(QWidget* context, Repo& store, QString title,
                                                         std::optional<GeoPoint> start);
    // The same, answered with the point alone.
    static QCoro::Task<std::optional<GeoPoint>> point(QWidget* context, Repo& store, QString title,
                                                      std::optional<GeoPoint> start);
    // Answers the pending question (none: cancelled); nothing when none is pending.
    void finish(std::optional<PickedPlace> place);

Q_SIGNALS:
    void changed();

private:
    int hosts_ = 0;
    std::shared_ptr<MapPickRequest> request_;
};

// A text button "Pick on the map" with a place icon. The title and start are read when it is
// pressed (the name in a field may have changed); `picked` runs only while the button lives.
QPushButton* pickOnMapButton(Repo& store, std::function<QString()> title, std::function<std::optional<GeoPoint>()> start,
                             std::function<void(const PickedPlace&)> picked, QWidget* parent = nullptr);

#pragma once

// The operational map serving a request of MissionEdit: which request it serves, the focus
// serial last followed on its controller, its layers, taps, hover and removal, and the editing
// header, tool menu, hint and people list shown in place of the other controls.

#include "model/geo_point.h"
#include "ui/widgets/map_layers.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class MapFrameState;
class MapHost;
class MapView;
class MissionEdit;
class MissionMapController;
struct MissionEditRequest;

class MapEditState : public QObject {
    Q_OBJECT
public:
    // relayout places the controls again once the people list is laid out.
    MapEditState(MissionEdit& edits, MapHost& host, MapView& view, MapFrameState& frame, std::function<void()> relayout,
                 QObject* parent = nullptr);

    bool served() const { return request_ != nullptr; }
    const std::shared_ptr<MissionEditRequest>& request() const { return request_; }
    MissionMapController* controller() const;
    int seenFocus() const { return seenFocus_; }

    // The map's widgets of the served request; dropped when the request changes.
    struct Controls {
        QPointer<QWidget> header;
        QPointer<QWidget> menu;
        QPointer<QWidget> hint;
        QPointer<QWidget> people;
        int peopleCount = -1;
        void clear();
    };
    Controls controls;

    // A tap and a secondary tap (the nearest item removed) of the served request; false when
    // none is served.
    bool tap(const GeoPoint& point);
    bool removeNear(const GeoPoint& point);
    QList<MapLayer> layers();
    // Among the host's widgets; kept across builds, so that the tool menu is not taken away
    // under the pointer.
    void buildControls();
    void placeControls();

    // Takes the pending request of MissionEdit (nothing when it is the one served); the owner
    // calls it once after connecting, and it follows MissionEdit from then on.
    void adopt();

Q_SIGNALS:
    // A new request is served: the map leaves its other modes.
    void started();
    // The new request's position, for the map to go to after the next frame.
    void startAt(GeoPoint point);
    // The controller asked for a focus not yet followed.
    void focusAt(GeoPoint point);
    void changed();

private:
    void moved();

    MissionEdit& edits_;
    MapHost& host_;
    MapView& view_;
    MapFrameState& frame_;
    std::function<void()> relayout_;

    std::shared_ptr<MissionEditRequest> request_;
    int seenFocus_ = 0;
    QMetaObject::Connection listening_;
};

